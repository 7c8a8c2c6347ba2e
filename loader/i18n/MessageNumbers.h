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
    // Change preview before "Save" and the check after writing (safe writing)
    WritePreviewTitleMessage = 265,
    WritePreviewTextMessage = 266,
    SettingNumberColumnMessage = 267,
    SettingNameColumnMessage = 268,
    ModuleValueColumnMessage = 269,
    NewValueColumnMessage = 270,
    WriteButtonMessage = 271,
    DontAskAgainMessage = 272,
    NothingChangedMessage = 273,
    PinChangesMessage = 274,
    CarProgramMessage = 275,
    CarAutoMessage = 276,
    FlagOnMessage = 277,
    FlagOffMessage = 278,
    NotInModuleMessage = 279,
    WriteCheckTitleMessage = 280,
    CheckPassedMessage = 281, // %1: settings compared
    CheckDiffersMessage = 282, // %1: settings held differently, %2: settings compared
    WrittenColumnMessage = 283,
    PinMessage = 284,
    OtherPinMessage = 285,
    CheckFailedMessage = 286,
};
