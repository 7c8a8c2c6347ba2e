#include "AppSettings.h"
#include "FileUtil.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>

#ifdef Q_OS_WIN
#include <windows.h>
#include <shlobj.h>
#endif

QString GetDataFolder()
{
#ifdef Q_OS_WIN
    char path[MAX_PATH];
    if (SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, path) != S_OK)
        return {};
    return QString::fromLocal8Bit(path) + "\\RZ4M Loader\\";
#else
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return {};
    return base + "/RZ4M Loader/";
#endif
}

QString SettingsFilePath()
{
    return GetDataFolder() + "Settings.ini";
}

namespace {

// Windows programs read this file too: CRLF lines, keys and sections without regard to case.
QStringList readLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray raw = f.readAll();
    QString text = QString::fromUtf8(raw);
    if (text.contains(QChar::ReplacementCharacter))
        text = QString::fromLatin1(raw);
    text.replace("\r\n", "\n");
    return text.split('\n');
}

bool isSection(const QString &line, QString *name)
{
    const QString t = line.trimmed();
    if (!t.startsWith('[') || !t.endsWith(']'))
        return false;
    *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

bool splitKey(const QString &line, QString *key, QString *value)
{
    const auto eq = line.indexOf('=');
    if (eq <= 0 || line.trimmed().startsWith(';'))
        return false;
    *key = line.left(eq).trimmed();
    *value = line.mid(eq + 1).trimmed();
    return true;
}

} // namespace

QString ReadSetting(const QString &section, const QString &key, const QString &defaultValue)
{
    bool inSection = false;
    for (const QString &line : readLines(SettingsFilePath())) {
        QString name, k, v;
        if (isSection(line, &name))
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
        else if (inSection && splitKey(line, &k, &v) && k.compare(key, Qt::CaseInsensitive) == 0)
            return v;
    }
    return defaultValue;
}

bool WriteSetting(const QString &section, const QString &key, const QString &value, QString *error)
{
    const QString path = SettingsFilePath();
    QStringList lines = readLines(path);
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    const QString entry = key + "=" + value;
    int sectionStart = -1, insertAt = -1;
    bool done = false;
    for (int i = 0; i < lines.size() && !done; ++i) {
        QString name, k, v;
        if (isSection(lines[i], &name)) {
            if (sectionStart >= 0)
                break;
            if (name.compare(section, Qt::CaseInsensitive) == 0)
                sectionStart = insertAt = i + 1;
        } else if (sectionStart >= 0) {
            if (splitKey(lines[i], &k, &v) && k.compare(key, Qt::CaseInsensitive) == 0) {
                lines[i] = entry;
                done = true;
            } else if (!lines[i].trimmed().isEmpty()) {
                insertAt = i + 1;
            }
        }
    }
    if (!done) {
        if (sectionStart < 0) {
            if (!lines.isEmpty())
                lines << QString();
            lines << "[" + section + "]" << entry;
        } else {
            lines.insert(insertAt, entry);
        }
    }
    return WriteFileAtomically(path, (lines.join("\r\n") + "\r\n").toUtf8(), error);
}
