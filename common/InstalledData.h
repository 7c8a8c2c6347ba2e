#pragma once
// The data files that an installation puts in share/rz4m (comps.txt, Functions.csv, the sample
// car list, simulation profiles). Each program keeps its own places for them (the current
// directory, the executable's folder, the data folder) and falls back to the installed copy
// only where its own place has none, so that a program started from a menu finds them.
#include <QString>
#include <QStringList>

// share/rz4m of the installation that programFolder belongs to (by default the running program's
// folder), with its trailing separator.
QString InstalledDataFolder(const QString &programFolder = QString());

// usual when that file exists; else the installed file of the same name when that one exists;
// else usual again, so that a message about the missing file names the program's own place.
QString DataFileOrInstalled(const QString &usual, const QString &programFolder = QString());

// Every place DataFileOrInstalled looks for usual, in its order (to say where a missing file was
// looked for).
QStringList DataFilePlaces(const QString &usual, const QString &programFolder = QString());
// The language file the programs read: a translator's own copy in the data folder (where
// PhrasePad keeps the copy it edits) first, then comps.txt beside the program, then the installed one.
QString LanguageFileToRead(const QString &programFolder = QString());
