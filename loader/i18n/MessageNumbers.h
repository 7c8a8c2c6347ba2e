#pragma once
// Numbers of the messages of comps.txt that came after the "Last events" range (up to 255).
// Texts with %1, %2 are filled in with QString::arg.
enum LoaderMessage : int {
    IncompleteLanguageMessage = 256, // %1: how many texts the language lacks
    OtherPassPhraseMessage = 257,    // %1: the pass phrase's key in Settings.ini
    CouldNotWriteMessage = 258,      // %1: file, %2: the system's reason
    CouldNotReadMessage = 259,       // %1: file, %2: the system's reason
    DescriptionNotFoundMessage = 260,   // %1: where Functions.csv was looked for
    DescriptionUnreadableMessage = 261, // %1: Functions.csv
    DescriptionFaultyMessage = 262,     // %1: Functions.csv, %2: line
    WrongPasswordMessage = 263,
    PasswordPromptMessage = 264, // the start screen after a cancelled USB password question
    // module link
    ModuleDisconnectedMessage = 265, // the module (or the base) went away during a reading or a write
    // Change preview before "Save" and the check after writing (safe writing)
    WritePreviewTitleMessage = 266,
    WritePreviewTextMessage = 267,
    SettingNumberColumnMessage = 268,
    SettingNameColumnMessage = 269,
    ModuleValueColumnMessage = 270,
    NewValueColumnMessage = 271,
    WriteButtonMessage = 272,
    DontAskAgainMessage = 273,
    NothingChangedMessage = 274,
    PinChangesMessage = 275,
    CarProgramMessage = 276,
    CarAutoMessage = 277,
    FlagOnMessage = 278,
    FlagOffMessage = 279,
    NotInModuleMessage = 280,
    WriteCheckTitleMessage = 281,
    CheckPassedMessage = 282, // %1: settings compared
    CheckDiffersMessage = 283, // %1: settings held differently, %2: settings compared
    WrittenColumnMessage = 284,
    PinMessage = 285,
    OtherPinMessage = 286,
    CheckFailedMessage = 287,
    // Backups before writing, "Restore backup", writes cut short
    BackupFailedMessage = 288,      // %1: why
    NoReadingToBackUpMessage = 289,
    WriteIncompleteMessage = 290,   // %1: settings written, %2: settings to write
    UnwrittenKeptMessage = 291,     // %1: the template file
    UnwrittenNotKeptMessage = 292,  // %1: why
    OfferUnwrittenMessage = 293,    // %1: date and time, %2: the template file
    NoBackupsMessage = 294,
    UnwrittenBackupMark = 295,
    OtherModuleBackupMark = 296,    // %1: the other module's serial
    // Unusable files
    DataFolderNotMadeMessage = 297,      // %1: the data folder, %2: the system's reason
    SettingsUnreadableMessage = 298,     // %1: Settings.ini
    DescriptionEmptyMessage = 299,       // %1: Functions.csv
    DescriptionColumnMissingMessage = 300, // %1: Functions.csv, %2: the column's name
    DescriptionTooLargeMessage = 301,    // %1: Functions.csv, %2: its size in MB, %3: the limit in MB
    CarListUnusableMessage = 302,        // %1: the car list
    LanguageFileMissingMessage = 303,    // %1: comps.txt, %2: the places looked in
    LanguageFileBadLineMessage = 304,    // %1: the file's name, %2: line, %3: what is wrong, %4: the file
    LanguageHeaderFault = 305,
    LanguageMissingFault = 306,
    FormMissingFault = 307,
    NameMissingFault = 308,
    LanguageFileTooLargeMessage = 309,   // %1: comps.txt, %2: its size in MB, %3: the limit in MB
    DataFileInUseNote = 310,             // %1: the file in use, %2: the installed one
    // Value editing
    BackToModuleValueMessage = 311,
    UndoAllEditsMessage = 312,
    UndoEditMessage = 313,
    RedoEditMessage = 314,
    InTheModuleMessage = 315,       // %1: the module's value of the setting
    EditRangeMessage = 316,         // %1: lowest, %2: highest value, %3: step
    NotANumberMessage = 317,        // %1: the range (EditRangeMessage)
    OutOfRangeMessage = 318,        // %1: the range
    OffStepMessage = 319,           // %1: the range
    NotInThisModuleMessage = 320,
    ReadingPageMessage = 321,       // %1: page, %2: pages
    SettingCountMessage = 322,      // %1: setting (FN24), %2: its place, %3: of how many
    DescriptionLanguageMissingMessage = 323, // %1: the language, %2: the language shown instead
    // Write plan
    PlanTemplateTitleMessage = 324,  // %1: the template's file name
    PlanBackupTitleMessage = 325,    // %1: when the backup was made
    PlanUnwrittenTitleMessage = 326, // %1: when the interrupted write was
    CarForgetsMessage = 327,         // %1: the learned car, as "Btr:" shows it
    AlsoWriteOtherPinMessage = 328,  // %1: the other module's serial
    BackupDamagedMessage = 329,      // %1: the file
    UnsavedEditsMessage = 330,
    DiscardButtonMessage = 331,
    // A reading interrupted by the module's own messages, also when read again
    ReadingInterruptedMessage = 332,
    // History
    HistoryTitleMessage = 333,
    HistorySerialSearchMessage = 334,
    HistoryTimeColumnMessage = 335,
    HistorySerialColumnMessage = 336,
    HistoryJobColumnMessage = 337,
    HistorySourceColumnMessage = 338,
    HistoryResultColumnMessage = 339,
    HistoryCheckColumnMessage = 340,
    JobReadMessage = 341,
    JobWriteMessage = 342,
    JobRestoreMessage = 343,
    JobDefaultsMessage = 344,
    ResultDoneMessage = 345,
    ResultIncompleteMessage = 346,
    ResultFailedMessage = 347,
    CheckHeldMessage = 348,
    CheckDifferedMessage = 349,
    NotCheckedMessage = 350,
    SourceModuleMessage = 351,
    SourceEditsMessage = 352,
    SourceTemplateMessage = 353,
    SourceBackupMessage = 354,
    SourceUnwrittenMessage = 355,
    SourceHistoryMessage = 356,
    HistoryChangesMessage = 357,
    NoChangesMessage = 358,
    WriteAgainMessage = 359,
    ExportPdfMessage = 360,
    PrintMessage = 361,
    CurrentSheetMessage = 362,
    SheetTitleMessage = 363,
    SheetModuleMessage = 364,
    SheetFirmwareMessage = 365,
    SheetDateMessage = 366,
    SheetCarMessage = 367,
    SheetChangedNoteMessage = 368,
    SheetSignatureMessage = 369,
    PdfNotWrittenMessage = 370,
    HistoryUnavailableMessage = 371,
    NoHistoryMessage = 372,
    // Failure causes
    FailedStepMessage = 373, // %1 and %2: step and what happened
    StepListPageMessage = 374, // %1: page
    StepFn57ListMessage = 375, // %1: part
    StepProgramCountMessage = 376,
    StepValueMessage = 377, // %1: function number
    StepProgramPageMessage = 378, // %1: page, %2: pages
    StepWriteFnMessage = 379, // %1: function number, %2: value
    StepPinMessage = 380,
    StepEndMarkMessage = 381,
    StepFn57PreStepMessage = 382,
    StepReadBackMessage = 383,
    CauseSilentMessage = 384, // %1: seconds
    CauseBusyMessage = 385, // %1: seconds
    CauseRefusedMessage = 386,
    CauseGarbledMessage = 387,
    CauseDisconnectedMessage = 388,
    CauseOwnMessageMessage = 389,
    CauseBaseSilentMessage = 390, // %1: seconds
    CauseBaseBusyMessage = 391, // %1: seconds
    ReadingChangedNothingMessage = 392,
    EndMarkNotTakenMessage = 393, // %1: settings written
    WrittenNotCheckedMessage = 394, // %1: settings written
    // Writing one template to each module plugged in.
    EachModuleWaitingMessage = 395,
    EachModuleCheckedMessage = 396, // %1: module
    EachModuleCheckFailedMessage = 397, // %1: module
    EachModuleFailedMessage = 398, // %1: module, %2: why
    EachModuleNothingMessage = 399, // %1: module
    EachModuleSummaryMessage = 400, // %1: count
    EachModuleStoppingMessage = 401,
    EachModuleWritingMessage = 402, // %1: module
    // Failure causes of a base scan
    StepBaseScanMessage = 403,
};
