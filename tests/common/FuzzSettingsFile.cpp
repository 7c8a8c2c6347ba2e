// Fuzz target: arbitrary bytes as Settings.ini. Reading never fails; a file the loader can read
// takes a write that changes that one key and no other; one it cannot read is left byte for byte.
#include "AppSettings.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
void Check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "Settings.ini: %s\n", what);
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir home;
    static int run = 0;
    // A folder of its own per input: the file is read afresh, never taken for the one before.
    const QString base = home.filePath(QString::number(++run));
    qputenv("XDG_DATA_HOME", base.toUtf8());
    QDir().mkpath(GetDataFolder());
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QFile f(SettingsFilePath());
        Check(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size(), "fixture not written");
    }
    const QString code = ReadSetting("Settings", "Code", "none");
    const QString other = ReadSetting("Other", "X", "none");
    const bool readable = SettingsFileReadable();
    const bool written = WriteSetting("Settings", "Language", "Lietuviu");
    Check(written == readable, "a readable file refused a write, or an unreadable one was written");
    if (readable) {
        Check(ReadSetting("Settings", "Language", "") == QString("Lietuviu") || !written, "written value not read back");
        // Read again from the disk in a fresh folder name: the file says the same.
        const QString again = home.filePath(QString::number(++run));
        QDir().mkpath(again + "/RZ4M Loader");
        QFile::copy(SettingsFilePath(), again + "/RZ4M Loader/Settings.ini");
        qputenv("XDG_DATA_HOME", again.toUtf8());
        Check(ReadSetting("Settings", "Code", "none") == code, "another key of the section changed");
        Check(ReadSetting("Other", "X", "none") == other, "a key of another section changed");
        QDir(again).removeRecursively();
    } else {
        QFile f(SettingsFilePath());
        Check(f.open(QIODevice::ReadOnly) && f.readAll() == bytes, "an unreadable file was changed");
    }
    QDir(base).removeRecursively();
    return 0;
}
