/*
 * Finds a data file first in a program's own place and falls back to the installed data folder,
 * which is derived from the program's folder. DataFileOrInstalled and DataFilePlaces follow the
 * same two-step order, and LanguageFileToRead puts the data folder's comps.txt ahead of both.
 */
#include "InstalledData.h"
#include "AppSettings.h"
#include "Rz4mConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString InstalledDataFolder(const QString &programFolder)
{
    // Relative to the program, so that an installation moved by DESTDIR or unpacked anywhere works.
    const QDir bin(programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder);
    // cleanPath folds the ".." segments of the configured relative path, and the trailing slash
    // lets callers append a file name directly.
    return QDir::cleanPath(bin.filePath(QStringLiteral(RZ4M_DATA_FROM_BIN))) + '/';
}

QString DataFileOrInstalled(const QString &usual, const QString &programFolder)
{
    if (QFileInfo(usual).isFile())
        return usual;
    const QString installed = InstalledDataFolder(programFolder) + QFileInfo(usual).fileName();
    return QFileInfo(installed).isFile() ? installed : usual;
}

QStringList DataFilePlaces(const QString &usual, const QString &programFolder)
{
    QStringList places{QFileInfo(usual).absoluteFilePath()};
    const QString installed = QFileInfo(InstalledDataFolder(programFolder) + QFileInfo(usual).fileName()).absoluteFilePath();
    // When usual already lies in the installed folder, the list holds that path only once.
    if (!places.contains(installed))
        places << installed;
    return places;
}

QString LanguageFileToRead(const QString &programFolder)
{
    const QString dataFolder = GetDataFolder();
    // An empty data folder is skipped, so a bare "comps.txt" is not looked up in the current
    // directory.
    if (!dataFolder.isEmpty() && QFileInfo(dataFolder + QStringLiteral("comps.txt")).isFile())
        return dataFolder + QStringLiteral("comps.txt");
    const QDir bin(programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder);
    return DataFileOrInstalled(bin.filePath(QStringLiteral("comps.txt")), programFolder);
}
