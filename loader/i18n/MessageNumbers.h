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
    // Backups before writing, "Restore backup", writes cut short
    BackupFailedMessage = 265,      // %1: why
    NoReadingToBackUpMessage = 266,
    WriteIncompleteMessage = 267,   // %1: settings written, %2: settings to write
    UnwrittenKeptMessage = 268,     // %1: the template file
    UnwrittenNotKeptMessage = 269,  // %1: why
    OfferUnwrittenMessage = 270,    // %1: date and time, %2: the template file
    NoBackupsMessage = 271,
    UnwrittenBackupMark = 272,
    OtherModuleBackupMark = 273,    // %1: the other module's serial
};
