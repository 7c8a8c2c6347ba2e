#include "LanguageFileToOpen.h"
#include "InstalledData.h"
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
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "RZ4M", "PhrasePad");
}
} // namespace

QString LastLanguageFile()
{
    return PadSettings().value("LastFile").toString();
}

void RememberLanguageFile(const QString &path)
{
    PadSettings().setValue("LastFile", QFileInfo(path).absoluteFilePath());
}

QString LanguageFileToOpen(const QStringList &arguments)
{
    if (arguments.size() > 1)
        return arguments[1];
    const QString last = LastLanguageFile();
    return !last.isEmpty() && QFileInfo::exists(last) ? last : DefaultLanguageFilePath();
}
