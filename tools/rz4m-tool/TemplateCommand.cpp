// template decode FILE / template encode JSON OUT: settings templates through the loader's own
// cipher, checks and map writer.
#include "ConsoleDialogs.h"
#include "FileUtil.h"
#include "ParameterTrees.h"
#include "Rc4.h"
#include "RzTool.h"
#include "Templates.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

// Records start at this offset in the plain image, after the header. The decode reads header bytes
// 0 (version), 1 (record count), 2 (record size), 3–4 (map offset) and 5–6 (map count).
constexpr int HeaderSize = 16;

// Reads a little-endian 16-bit value from the bytes at at and at+1. For example, bytes 0x34 0x12
// give 0x1234. The caller must keep at+1 inside b.
unsigned Le16(const QByteArray &b, int at)
{
    return uint8_t(b[at]) | (unsigned(uint8_t(b[at + 1])) << 8);
}

// hasPassPhrase, not the text's content, decides whether the command line's pass phrase replaces
// TemplatePassPhrase().
QString PassPhrase(const ToolArgs &args)
{
    return args.hasPassPhrase ? args.passPhrase : TemplatePassPhrase();
}

// Returns one column of the map, in entry order, as plain JSON numbers. Decode calls it twice to
// build the parallel "fn" and "value" lists that TemplateFromJson reads back.
QJsonArray Numbers(const TFnMap &map, bool values)
{
    QJsonArray out;
    for (const TFnMapEntry &e : map.Entries)
        out.append(int(values ? e.Value : e.Fn));
    return out;
}

// Returns false when the file cannot be opened or the read reports an error. bytes is assigned
// only after the open succeeds.
bool ReadAll(const QString &path, QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    bytes = f.readAll();
    return f.error() == QFileDevice::NoError;
}

} // namespace

int TemplateDecodeCommand(const ToolArgs &args, ToolIo &io)
{
    // The result is ignored. Without the language file, ToolMessage(54) falls back to "message
    // 54".
    LoadToolMessages();
    QByteArray cipher;
    if (!ReadAll(args.positional[0], cipher)) {
        io.printError(ToolMessage(54) + " (" + args.positional[0] + ")\n");
        return ExitRefused;
    }
    // A wrong pass phrase still yields bytes here. Only the checks in TemplateFromBytes stand
    // between them and the header reads below.
    const QByteArray plain = Rc4(TemplateKey(PassPhrase(args)), cipher);

    TParameterTrees trees;
    ConsoleDialogs dialogs;
    // The records are listed, not replayed.
    NoModuleCapture noModule;
    // On success the parsed map and PIN flag are read from trees. On failure the texts collected
    // by dialogs are the error output.
    TTemplates templates(trees, dialogs, noModule, {});
    if (!templates.TemplateFromBytes(plain)) {
        io.printError(dialogs.texts().join('\n') + '\n');
        return ExitRefused;
    }

    // The header is indexed only after TemplateFromBytes accepted the image. Record k is the
    // recordSize bytes at 16 + k*recordSize. For example, 3 records of 8 bytes occupy bytes 16 to
    // 39.
    const int count = uint8_t(plain[1]);
    const int recordSize = uint8_t(plain[2]);
    QStringList records;
    for (int k = 0; k < count; ++k)
        records << QString::fromLatin1(plain.mid(HeaderSize + k * recordSize, recordSize).toHex().toUpper());

    // mapOffset and mapCount are for information only. TemplateFromJson ignores them and derives
    // both from the records and map it is given.
    if (args.json) {
        io.printJson(QJsonDocument(QJsonObject{
            {"version", int(uint8_t(plain[0]))},
            {"recordCount", count},
            {"recordSize", recordSize},
            {"mapOffset", int(Le16(plain, 3))},
            {"mapCount", int(Le16(plain, 5))},
            {"records", QJsonArray::fromStringList(records)},
            {"fn", Numbers(trees.FnMap(), false)},
            {"value", Numbers(trees.FnMap(), true)},
        }));
        return ExitOk;
    }
    // The text names the map count before the offset, so bytes 5 and 3 are passed in that order.
    io.print(QStringLiteral("Version %1, %2 record(s) of %3 bytes, map of %4 at offset %5\n")
                 .arg(uint8_t(plain[0]))
                 .arg(count)
                 .arg(recordSize)
                 .arg(Le16(plain, 5))
                 .arg(Le16(plain, 3)));
    for (int k = 0; k < records.size(); ++k)
        io.print(QStringLiteral("Record %1: %2\n").arg(k).arg(records[k]));
    // The text form skips entries whose Fn is 0 or 0xFF. The JSON form lists all TFnMap::Size
    // entries.
    for (int i = 0; i < TFnMap::Size; ++i) {
        const TFnMapEntry &e = trees.FnMap()[i];
        if (e.Fn == 0 || e.Fn == 0xFF)
            continue;
        // Fn prints as two uppercase hex digits. For example, Fn 10 with value 3 prints "FN0A =
        // 3".
        io.print(QStringLiteral("FN%1 = %2\n").arg(QString::number(e.Fn, 16).toUpper(), 2, u'0').arg(e.Value));
    }
    if (trees.TemplateCarriesPin())
        io.print("Carries the PIN\n");
    return ExitOk;
}

// Record count, map offset and map count follow from what the file holds; functions 5 to 7
// never travel in a template, as when the loader saves one.
bool TemplateFromJson(const QJsonObject &o, QByteArray &plain, QString *error)
{
    auto byteField = [&](const char *name, int fallback, int &into) {
        const QJsonValue v = o.value(QLatin1String(name));
        if (v.isUndefined()) {
            into = fallback;
            return true;
        }
        if (!v.isDouble() || v.toDouble() != double(v.toInt()) || v.toInt() < 0 || v.toInt() > 255) {
            *error = QStringLiteral("\"%1\" must be a number from 0 to 255").arg(QLatin1String(name));
            return false;
        }
        into = v.toInt();
        return true;
    };
    // The empty image supplies the default version and record size, and the base that the header
    // bytes below overwrite.
    const QByteArray empty = EmptyTemplateImage();
    int version = 0, recordSize = 0;
    if (!byteField("version", uint8_t(empty[0]), version) || !byteField("recordSize", uint8_t(empty[2]), recordSize))
        return false;

    const QJsonValue recordsValue = o.value(QLatin1String("records"));
    // A missing "records" gives an empty array, so the template has zero records.
    if (!recordsValue.isUndefined() && !recordsValue.isArray()) {
        *error = QStringLiteral("\"records\" must be a list of hexadecimal texts");
        return false;
    }
    const QJsonArray records = recordsValue.toArray();
    // The record count is stored in the single byte image[1].
    if (records.size() > 255) {
        *error = QStringLiteral("a template holds at most 255 records");
        return false;
    }
    QByteArray image = empty;
    image[0] = char(version);
    image[1] = char(records.size());
    image[2] = char(recordSize);
    for (qsizetype k = 0; k < records.size(); ++k) {
        const QString hex = records[k].toString();
        const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
        // fromHex skips characters that are not hex digits, so the round trip is compared. Odd
        // lengths and non-strings are refused. Case is ignored on both sides.
        const bool isHex = records[k].isString() && hex.size() % 2 == 0 &&
                           hex.toLatin1().toUpper() == bytes.toHex().toUpper();
        if (!isHex || bytes.size() != recordSize) {
            *error = QStringLiteral("record %1 must be %2 bytes in hexadecimal").arg(k).arg(recordSize);
            return false;
        }
        image += bytes;
    }

    TFnMap map;
    // Both lists are required, each with exactly TFnMap::Size entries. The first letter of the
    // name chooses the Fn or Value column.
    for (const char *name : {"fn", "value"}) {
        const QJsonValue v = o.value(QLatin1String(name));
        const QJsonArray a = v.toArray();
        if (!v.isArray() || a.size() != TFnMap::Size) {
            *error = QStringLiteral("\"%1\" must be a list of %2 numbers").arg(QLatin1String(name)).arg(TFnMap::Size);
            return false;
        }
        for (int i = 0; i < TFnMap::Size; ++i) {
            const QJsonValue n = a[i];
            if (!n.isDouble() || n.toDouble() != double(n.toInt()) || n.toInt() < 0 || n.toInt() > 255) {
                *error = QStringLiteral("\"%1\" entry %2 must be a number from 0 to 255").arg(QLatin1String(name)).arg(i);
                return false;
            }
            (name[0] == 'f' ? map[i].Fn : map[i].Value) = uint8_t(n.toInt());
        }
    }
    // The PIN digits stay as given: a template without the PIN lists them as 255 already.
    plain = AppendMapToTemplate(image, map, true);
    return true;
}

// Parses the JSON, turns it into a plain image, and encrypts it with the same key derivation as
// decode. Every refusal before the write leaves the target untouched.
int TemplateEncodeCommand(const ToolArgs &args, ToolIo &io)
{
    const QString source = args.positional[0], target = args.positional[1];
    QByteArray json;
    if (!ReadAll(source, json)) {
        io.printError("Cannot read " + source + '\n');
        return ExitRefused;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    // A null document means a syntax error, reported with its offset. Valid JSON that is not an
    // object, such as an array, gets its own message.
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        io.printError(source + ": " +
                      (doc.isNull() ? parseError.errorString() + " at offset " + QString::number(parseError.offset)
                                    : QStringLiteral("a template is a JSON object")) +
                      '\n');
        return ExitRefused;
    }
    QByteArray plain;
    QString error;
    if (!TemplateFromJson(doc.object(), plain, &error)) {
        io.printError(source + ": " + error + '\n');
        return ExitRefused;
    }
    QString writeError;
    if (!WriteFileAtomically(target, Rc4(TemplateKey(PassPhrase(args)), plain), &writeError)) {
        io.printError(writeError + '\n');
        return ExitRefused;
    }
    return ExitOk;
}
