#include "AppSettings.h"
#include "FileUtil.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

#include <optional>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif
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

bool MakeDataFolder(QString *error)
{
    const QString folder = GetDataFolder();
    if (folder.isEmpty() || QFileInfo(folder).isDir())
        return true;
    // mkpath gives no reason; the parent that stops it usually does.
    if (QDir().mkpath(folder))
        return true;
    if (error) {
        QString existing = QFileInfo(folder).absolutePath();
        while (!QFileInfo::exists(existing) && existing != QFileInfo(existing).absolutePath())
            existing = QFileInfo(existing).absolutePath();
        const QFileInfo parent(existing);
        *error = !parent.isDir()      ? QStringLiteral("%1 is not a folder").arg(QDir::toNativeSeparators(existing))
                 : !parent.isWritable() ? QStringLiteral("Permission denied")
                                        : QStringLiteral("the folder cannot be made");
    }
    return false;
}

namespace {

// How the file's text is stored, so that a write gives it back the same way.
enum class Encoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Ansi };

// What tells that another program changed the file since it was read.
struct Identity {
    qint64 size = -1;
    qint64 modified = 0, changed = 0, inode = 0;
    bool operator==(const Identity &) const = default;
};

Identity IdentityOf(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec, qint64(st.st_ino)};
#else
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return {info.size(), info.lastModified().toMSecsSinceEpoch(), info.metadataChangeTime().toMSecsSinceEpoch(), 0};
#endif
}

// Windows programs read this file too: CRLF lines, keys and sections without regard to case.
struct SettingsText {
    QString path;
    Identity identity;
    bool readable = true;
    Encoding encoding = Encoding::Utf8;
    QString lineEnd = QStringLiteral("\r\n");
    QStringList lines;
    QHash<QString, QString> values; // "section\nkey", lower case: the first value, as a lookup finds it
};

QMutex mutex; // the update worker reads its address from here too
SettingsText kept;

bool IsSection(const QString &line, QString *name)
{
    const QString t = line.trimmed();
    if (!t.startsWith('[') || !t.endsWith(']'))
        return false;
    *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

bool SplitKey(const QString &line, QString *key, QString *value)
{
    const auto eq = line.indexOf('=');
    if (eq <= 0 || line.trimmed().startsWith(';'))
        return false;
    *key = line.left(eq).trimmed();
    *value = line.mid(eq + 1).trimmed();
    return true;
}

QString LookupKey(const QString &section, const QString &key)
{
    return section.toLower() + u'\n' + key.toLower();
}

// A control character other than TAB and line ends: binary data, not an INI file.
bool IsText(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if ((c.unicode() < 0x20 && c != u'\t' && c != u'\r' && c != u'\n' && c != u'\x1a')
            || c == QChar::ReplacementCharacter)
            return false;
        // Broken UTF-16: a surrogate without its other half.
        if (c.isHighSurrogate() && (i + 1 == text.size() || !text[i + 1].isLowSurrogate()))
            return false;
        if (c.isLowSurrogate() && (i == 0 || !text[i - 1].isHighSurrogate()))
            return false;
    }
    return true;
}

// UTF-16 without a BOM shows as a zero byte in every second place.
std::optional<Encoding> Utf16WithoutBom(const QByteArray &raw)
{
    if (raw.size() < 2 || raw.size() % 2)
        return std::nullopt;
    qsizetype evenZero = 0, oddZero = 0;
    const qsizetype pairs = std::min<qsizetype>(raw.size() / 2, 4096);
    for (qsizetype i = 0; i < pairs; ++i) {
        evenZero += raw[2 * i] == 0;
        oddZero += raw[2 * i + 1] == 0;
    }
    if (oddZero * 10 >= pairs * 9 && evenZero == 0)
        return Encoding::Utf16LE;
    if (evenZero * 10 >= pairs * 9 && oddZero == 0)
        return Encoding::Utf16BE;
    return std::nullopt;
}

QString Decode(const QByteArray &raw, Encoding *encoding)
{
    const auto decode = [&](QStringConverter::Encoding e, qsizetype skip) {
        QStringDecoder decoder(e, QStringConverter::Flag::Stateless);
        QString text = decoder(QByteArrayView(raw).sliced(skip));
        if (decoder.hasError())
            text += QChar::ReplacementCharacter; // said unreadable below
        return text;
    };
    if (raw.startsWith("\xEF\xBB\xBF")) {
        *encoding = Encoding::Utf8Bom;
        return decode(QStringConverter::Utf8, 3);
    }
    if (raw.startsWith("\xFF\xFE")) {
        *encoding = Encoding::Utf16LE;
        return decode(QStringConverter::Utf16LE, 2);
    }
    if (raw.startsWith("\xFE\xFF")) {
        *encoding = Encoding::Utf16BE;
        return decode(QStringConverter::Utf16BE, 2);
    }
    if (const auto utf16 = Utf16WithoutBom(raw)) {
        // Written back with a BOM, so that readers need not guess.
        *encoding = *utf16;
        return decode(*utf16 == Encoding::Utf16LE ? QStringConverter::Utf16LE : QStringConverter::Utf16BE, 0);
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(raw);
    if (!utf8.hasError()) {
        *encoding = Encoding::Utf8;
        return text;
    }
    // The 8-bit text of a Windows program: kept byte for byte.
    *encoding = Encoding::Ansi;
    return QString::fromLatin1(raw);
}

QByteArray Encode(const QString &text, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8: return text.toUtf8();
    case Encoding::Utf8Bom: return "\xEF\xBB\xBF" + text.toUtf8();
    case Encoding::Utf16LE: return "\xFF\xFE" + QStringEncoder(QStringConverter::Utf16LE).encode(text);
    case Encoding::Utf16BE: return "\xFE\xFF" + QStringEncoder(QStringConverter::Utf16BE).encode(text);
    case Encoding::Ansi: break;
    }
    // What 8 bits cannot hold becomes '?', as the Windows program would store it.
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text)
        out.append(c.unicode() < 0x100 ? char(c.unicode()) : '?');
    return out;
}

void Index(SettingsText &s)
{
    // A lookup finds the first of duplicate keys, as a line-by-line search would.
    s.values.clear();
    QString section;
    for (const QString &line : std::as_const(s.lines)) {
        QString name, k, v;
        if (IsSection(line, &name))
            section = name;
        else if (SplitKey(line, &k, &v))
            if (const QString lookup = LookupKey(section, k); !s.values.contains(lookup))
                s.values.insert(lookup, v);
    }
}

// The kept text of the file at path, read again only when the file changed meanwhile.
SettingsText &Current(const QString &path)
{
    const Identity now = IdentityOf(path);
    if (kept.path == path && kept.identity == now)
        return kept;
    kept = SettingsText{};
    kept.path = path;
    kept.identity = now;
    QFile f(path);
    if (now.size < 0 || !f.open(QIODevice::ReadOnly))
        return kept; // no file yet: defaults, and the first write makes it
    const QByteArray raw = f.readAll();
    QString text = Decode(raw, &kept.encoding);
    if (!IsText(text)) {
        kept.readable = false;
        return kept;
    }
    if (!text.contains(QLatin1String("\r\n")) && text.contains(u'\n'))
        kept.lineEnd = QStringLiteral("\n");
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    kept.lines = text.split(u'\n');
    Index(kept);
    return kept;
}

} // namespace

QString ReadSetting(const QString &section, const QString &key, const QString &defaultValue)
{
    const QMutexLocker lock(&mutex);
    const SettingsText &s = Current(SettingsFilePath());
    const auto it = s.values.constFind(LookupKey(section, key));
    return it == s.values.cend() ? defaultValue : *it;
}

bool SettingsFileReadable()
{
    const QMutexLocker lock(&mutex);
    return Current(SettingsFilePath()).readable;
}

bool WriteSetting(const QString &section, const QString &key, const QString &value, QString *error)
{
    const QMutexLocker lock(&mutex);
    const QString path = SettingsFilePath();
    SettingsText &s = Current(path);
    if (!s.readable) {
        if (error)
            *error = QStringLiteral("the file is not text the loader can read; it is kept as it is");
        return false;
    }
    QStringList lines = s.lines;
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    const QString entry = key + "=" + value;
    int sectionStart = -1, insertAt = -1;
    bool done = false;
    for (int i = 0; i < lines.size() && !done; ++i) {
        QString name, k, v;
        if (IsSection(lines[i], &name)) {
            if (sectionStart >= 0)
                break;
            if (name.compare(section, Qt::CaseInsensitive) == 0)
                sectionStart = insertAt = i + 1;
        } else if (sectionStart >= 0) {
            if (SplitKey(lines[i], &k, &v) && k.compare(key, Qt::CaseInsensitive) == 0) {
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
    if (!WriteFileAtomically(path, Encode(lines.join(s.lineEnd) + s.lineEnd, s.encoding), error))
        return false;
    // Read again as written (a text in 8 bits may have lost characters on the way).
    kept = SettingsText{};
    return true;
}
