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
