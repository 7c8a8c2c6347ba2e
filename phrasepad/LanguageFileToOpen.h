#pragma once
// Which language file PhrasePad opens, and the one it remembers.
#include <QString>
#include <QStringList>

// comps.txt in the executable's folder, else the installed one.
QString DefaultLanguageFilePath();
// The file opened last (PhrasePad.ini in the user's configuration folder), or empty.
QString LastLanguageFile();
void RememberLanguageFile(const QString &path);
// PhrasePad [FILE]: FILE, else the file opened last while it exists, else comps.txt beside the program.
QString LanguageFileToOpen(const QStringList &arguments);

// The user's own comps.txt in the data folder (the loader reads it before the installed one).
QString UserCopyPath(const QString &dataFolder);

struct TEditableFile {
    QString Path;       // the file to open
    QString CopiedFrom; // set when Path is a copy made just now
    QString Error;      // why no copy could be made (Path is then the file asked for)
};
// The file a translator edits when asking for path: path itself when it is theirs to save;
// for a comps.txt in installedFolder, or one that cannot be saved in place, the user's own copy
// in dataFolder, made from path when it is missing. Other files are opened as they are (saved
// elsewhere with Save As).
TEditableFile EditableLanguageFile(const QString &path, const QString &installedFolder, const QString &dataFolder);
