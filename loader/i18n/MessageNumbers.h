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
    // Failure causes
    FailedStepMessage = 297, // %1 and %2: step and what happened
    StepListPageMessage = 298, // %1: page
    StepFn57ListMessage = 299, // %1: part
    StepProgramCountMessage = 300,
    StepValueMessage = 301, // %1: function number
    StepProgramPageMessage = 302, // %1: page, %2: pages
    StepWriteFnMessage = 303, // %1: function number, %2: value
    StepPinMessage = 304,
    StepEndMarkMessage = 305,
    StepFn57PreStepMessage = 306,
    StepReadBackMessage = 307,
    CauseSilentMessage = 308, // %1: seconds
    CauseBusyMessage = 309, // %1: seconds
    CauseRefusedMessage = 310,
    CauseGarbledMessage = 311,
    CauseDisconnectedMessage = 312,
    CauseOwnMessageMessage = 313,
    CauseBaseSilentMessage = 314, // %1: seconds
    CauseBaseBusyMessage = 315, // %1: seconds
    ReadingChangedNothingMessage = 316,
    EndMarkNotTakenMessage = 317, // %1: settings written
    WrittenNotCheckedMessage = 318, // %1: settings written
};
