/*
 * Chooses the language file to open: the command-line argument, the remembered last file, or the
 * default. The last file is kept in an INI settings file per user. EditableLanguageFile decides
 * whether a comps.txt is saved where it is or through a copy in the user's data folder.
 */
#include "LanguageFileToOpen.h"
#include "InstalledData.h"
#include "FileUtil.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

QString DefaultLanguageFilePath()
{
    return DataFileOrInstalled(QDir(QCoreApplication::applicationDirPath()).filePath("comps.txt"));
}

namespace {
QSettings PadSettings()
{
    // Each call builds a new QSettings, which writes its changes out when destroyed.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "RZ4M", "PhrasePad");
}
} // namespace

QString LastLanguageFile()
{
    return PadSettings().value("LastFile").toString();
}

void RememberLanguageFile(const QString &path)
{
    // Stored absolute so a relative argument still resolves later.
    PadSettings().setValue("LastFile", QFileInfo(path).absoluteFilePath());
}

QString LanguageFileToOpen(const QStringList &arguments)
{
    // arguments[0] is the program; only the first argument after it is used.
    if (arguments.size() > 1)
        return arguments[1];
    const QString last = LastLanguageFile();
    return !last.isEmpty() && QFileInfo::exists(last) ? last : DefaultLanguageFilePath();
}

QString UserCopyPath(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("comps.txt"));
}

namespace {
// Saving replaces the file through a new one beside it: the folder must take it too.
bool SavableInPlace(const QFileInfo &file)
{
    return file.isWritable() && QFileInfo(file.absolutePath()).isWritable();
}
} // namespace

// For an installed comps.txt with no copy yet, the copy is made and {copy, path, empty} returned;
// an existing copy is opened as it is, not copied again.
TEditableFile EditableLanguageFile(const QString &path, const QString &installedFolder, const QString &dataFolder)
{
    const QFileInfo file(path);
    if (dataFolder.isEmpty() || !file.isFile() || file.fileName().compare("comps.txt", Qt::CaseInsensitive) != 0)
        return {path, {}, {}};
    const QString copy = UserCopyPath(dataFolder);
    if (file == QFileInfo(copy))
        return {path, {}, {}};
    // The installed file belongs to the package: a reinstall would undo work saved there.
    const bool installed =
        !installedFolder.isEmpty() && QFileInfo(file.absolutePath()) == QFileInfo(QDir::cleanPath(installedFolder));
    if (!installed && SavableInPlace(file))
        return {path, {}, {}};
    if (QFileInfo::exists(copy))
        return {copy, {}, {}};
    QString why;
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly)) {
        why = source.errorString();
    } else if (!QDir().mkpath(dataFolder)) {
        why = QStringLiteral("the folder %1 cannot be made").arg(QDir::toNativeSeparators(dataFolder));
    } else if (WriteFileAtomically(copy, source.readAll(), &why)) {
        return {copy, path, {}};
    }
    return {path, {},
            QStringLiteral("%1 cannot be saved where it is, and PhrasePad could not make your own copy %2: %3. "
                           "Use File > Save As to keep your work.")
                .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(copy), why)};
}
