/*
 * Builds the big benchmark data set as bytes: a car list drawn from a seeded xorshift stream, a
 * Functions.csv grown by repeating the shipped file's chapters, and a twelve-language comps.txt
 * that starts from the shipped language blocks and is padded with generated forms and messages.
 * CarList owns the only random state, so its bytes depend on the exact order of rng draws, and
 * adding or moving one draw changes every later row. WriteAll reads the two shipped files first,
 * then writes the three outputs in turn and stops at the first failure.
 */
#include "BigData.h"
#include "ByteHelpers.h"
#include "FileUtil.h"
#include "CodePages.h"

#include <QDir>
#include <QFile>
#include <cstdint>
#include <vector>

namespace BigData {

namespace {

// std::mt19937's output is fixed by the standard; the distributions are not, so only rng() % n is used.
class Random {
public:
    explicit Random(uint32_t seed) : state_(seed) {}
    // Returns 0..n-1 from one draw; n must not be 0.
    uint32_t below(uint32_t n) { return next() % n; }
    bool oneIn(uint32_t n) { return below(n) == 0; }

private:
    // xorshift32: small, fast and the same everywhere.
    uint32_t next()
    {
        // The state must start nonzero, since zero maps to zero forever; CarList's seed is
        // nonzero.
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    uint32_t state_;
};

const char *const kMakes[kCarMakes] = {"Audi",    "BMW",     "Mercedes-Benz", "Volkswagen", "Toyota",     "Ford",
                                       "Renault", "Skoda",   "Hyundai",       "Kia",        "Alfa Romeo", "BYD Denza"};
const char *const kFamilies[] = {"Sedan", "Touring", "Coupe", "Cabrio", "Van", "Cross", "Sport", "City", "Pickup", "Wagon"};
const char *const kEngines[] = {"1.4 TSI", "2.0 TDI", "1.6", "3.0 V6", "EV", "1.2 Hybrid", "2.5", "1.8 T"};

// The make is model % kCarMakes and the series k = model / kCarMakes, so (make, k) fixes the model
// and names never repeat within a make; e.g. model 37 gives make 1 (BMW) and k 3, so "S0 Cabrio
// 3.0 V6".
QByteArray modelName(int model)
{
    // 700 models per make: a series number, a body and sometimes an engine.
    const int k = model / kCarMakes;
    QByteArray name = "S" + QByteArray::number(k / 10) + " " + kFamilies[k % 10];
    if (k % 3 == 0)
        name += QByteArray(" ") + kEngines[k % 8];
    return name;
}

QByteArray letterCase(const QByteArray &s, int how)
{
    // how 1 uppercases, 2 lowercases, anything else keeps s.
    return how == 1 ? s.toUpper() : how == 2 ? s.toLower() : s;
}

// Always takes exactly one draw, so the stream does not depend on the prefix.
QByteArray byteItem(uint32_t v, Random &rng)
{
    // Now and then an item with leading zeros: still a byte.
    return (rng.oneIn(300) ? QByteArray("00") : QByteArray()) + QByteArray::number(v);
}

} // namespace

QByteArray CarList(int rows)
{
    // The fixed seed makes every call with the same rows return the same bytes.
    Random rng(20261217);
    // Each row's model, every model about rows / kCarModels times, in shuffled order.
    std::vector<int> rowModel(static_cast<size_t>(rows));
    // Before the shuffle row i holds model i % kCarModels: with 100 000 rows, models 0..7599 get
    // 12 rows and 7600..8399 get 11.
    for (int i = 0; i < rows; ++i)
        rowModel[size_t(i)] = i % kCarModels;
    // Fisher–Yates: each slot i-1 swaps with a random slot below i.
    for (size_t i = rowModel.size(); i > 1; --i)
        std::swap(rowModel[i - 1], rowModel[rng.below(uint32_t(i))]);

    QByteArray text;
    text.reserve(qsizetype(rows) * 64);
    // Two title lines and a header come before the rows; every line ends in CRLF.
    text += "RZ4M car list;;;;;;\r\n";
    text += "Generated test data: make and model, year, CAN programs and FN57 values;;;;;;\r\n";
    text += "Type;NR.;Model;Year;Group/Subgroup;FN57;Notes\r\n";
    for (int i = 0; i < rows; ++i) {
        const int model = rowModel[size_t(i)];
        // A tab row uses tabs between all of its fields.
        const char sep = rng.oneIn(4) ? '\t' : ';';
        // One row in 40 writes make or model in another letter case; they still belong together.
        const int makeCase = rng.oneIn(40) ? 1 + int(rng.below(2)) : 0;
        const int modelCase = rng.oneIn(40) ? 1 + int(rng.below(2)) : 0;
        const QByteArray carName =
            letterCase(kMakes[model % kCarMakes], makeCase) + " " + letterCase(modelName(model), modelCase);
        // From 1995..2022; two rows in three get a range ending 1..8 years later.
        const uint32_t from = 1995 + rng.below(28);
        const QByteArray year = rng.oneIn(3) ? QByteArray::number(from)
                                             : QByteArray::number(from) + "-" + QByteArray::number(from + 1 + rng.below(8));
        QByteArray pairs;
        // 1 to 3 group/subgroup pairs, group 1..250 and subgroup 0..15, the same ranges the filter
        // benchmark draws its programs from.
        for (uint32_t p = 0, n = 1 + rng.below(3); p < n; ++p)
            pairs += (p ? " " : "") + byteItem(1 + rng.below(250), rng) + "/" + byteItem(rng.below(16), rng);
        QByteArray fn57;
        // 0 to 4 values of 1..12; each may get "?" (one in 4) and then " -" (one in 10).
        for (uint32_t v = 0, n = rng.below(5); v < n; ++v) {
            fn57 += (v ? " " : "") + byteItem(1 + rng.below(12), rng);
            if (rng.oneIn(4))
                fn57 += "?";
            if (rng.oneIn(10))
                fn57 += " -";
        }
        // In one row in 20 every field is quoted except the last, the notes.
        const bool quoted = rng.oneIn(20);
        const auto field = [&](const QByteArray &f) { return quoted ? "\"" + f + "\"" : f; };
        text += field("Car") + sep + field(QByteArray::number(i + 1)) + sep + field(carName) + sep + field(year) + sep
                + field(pairs) + sep + field(fn57) + sep + (rng.oneIn(50) ? "checked" : "") + "\r\n";
    }
    return text;
}

QByteArray FunctionsCsv(const QByteArray &shipped)
{
    // The header is every line before the first one starting with #CHAPTER or #COMMENT.
    const QList<QByteArray> lines = SplitTextLines(shipped);
    // Header lines up to the first chapter, then the chapters over and over.
    qsizetype bodyStart = 0;
    while (bodyStart < lines.size() && !lines[bodyStart].startsWith("#CHAPTER") && !lines[bodyStart].startsWith("#COMMENT"))
        ++bodyStart;
    QByteArray out;
    // Only the texts (names and hints) of a repeated chapter are numbered: the other columns
    // (the hexadecimal #TABLE2 above all) must stay what the loader reads.
    QList<qsizetype> textColumns;
    for (qsizetype i = 0; i < bodyStart; ++i) {
        out += lines[i] + "\r\n";
        // Column 0 of #TOPLINE is the tag itself, so text columns are counted from 1.
        if (lines[i].startsWith("#TOPLINE\t")) {
            const QList<QByteArray> columns = lines[i].split('\t');
            for (qsizetype c = 1; c < columns.size(); ++c)
                if (columns[c].startsWith("#NAME") || columns[c].startsWith("#HINT"))
                    textColumns << c;
        }
    }
    // With no body the loop below would never add a line and would not end.
    if (bodyStart == lines.size())
        return out;
    // written starts at the header size and the body is repeated whole, so the total can pass
    // kFunctionsLines by up to one body; e.g. 10 header and 300 body lines give 7 rounds and 2 110
    // lines.
    int written = int(bodyStart);
    for (int round = 1; written < kFunctionsLines; ++round)
        for (qsizetype i = bodyStart; i < lines.size(); ++i, ++written) {
            QList<QByteArray> fields = lines[i].split('\t');
            // Round 1 is numbered too; empty texts and columns a line lacks stay as they are.
            if (fields[0] == "#CHAPTER" || fields[0] == "#COMMENT")
                for (const qsizetype f : textColumns)
                    if (f < fields.size() && !fields[f].isEmpty())
                        fields[f] += " " + QByteArray::number(round);
            out += fields.join('\t') + "\r\n";
        }
    return out;
}

namespace {

struct Language {
    const char *name;
    // The charset number written into the language's header and used to choose its code page.
    int charset;
    const char16_t *word;
    int shippedBlock; // the shipped language whose records it starts with
};

// The shipped file holds English, Russian and Lithuanian; the others start from the one in their code page.
const Language kLanguageTable[kLanguages] = {
    {"English", 0, u"Setting", 0},         {"Russian", 204, u"Настройка", 1},   {"Lithuanian", 186, u"Nustatymas", 2},
    {"Polski", 238, u"Ustawienie", 0},     {"Greek", 161, u"Ρύθμιση", 0},       {"Turkce", 162, u"Ayar", 0},
    {"Viet", 163, u"Cài đặt", 0},          {"Latviesu", 186, u"Iestatījums", 2}, {"Cesky", 238, u"Nastavení", 0},
    {"Bulgarian", 204, u"Настройка", 1},   {"Eesti", 186, u"Seade", 2},         {"Deutsch", 0, u"Einstellung", 0},
};

// Cycled by c % 5.
const char *const kComponentClasses[] = {"TTntLabel", "TTntCheckBox", "TTntButton", "TTntRadioButton", "TTntGroupBox"};

} // namespace

QByteArray LanguageFile(const QByteArray &shipped)
{
    // The shipped languages' records, without their headers.
    QList<QList<QByteArray>> blocks;
    // A '%' line opens a block; lines before the first one, empty lines and '@' lines are dropped.
    for (const QByteArray &line : SplitTextLines(shipped)) {
        if (line.startsWith('%'))
            blocks.append(QList<QByteArray>());
        else if (!blocks.isEmpty() && !line.isEmpty() && !line.startsWith('@'))
            blocks.last().append(line);
    }
    // The most '$' lines any single block holds.
    qsizetype shippedMessages = 0;
    for (const auto &block : blocks)
        shippedMessages = std::max(shippedMessages, qsizetype(std::count_if(block.begin(), block.end(), [](const QByteArray &l) {
                                       return l.startsWith('$');
                                   })));

    constexpr int kForms = 20, kComponents = 75;
    QByteArray out = "@FileVersion\t2.00\r\n";
    for (int l = 0; l < kLanguages; ++l) {
        const Language &lang = kLanguageTable[l];
        // The word in the language's code page; "Setting" when it cannot be converted.
        const QByteArray word =
            WideToAnsi(QString::fromUtf16(lang.word), CodePageForCharset(lang.charset)).value_or(QByteArray("Setting"));
        out += "%" + QByteArray(lang.name) + "\t" + QByteArray::number(lang.charset) + "\t" + QByteArray::number(l) + "\r\n";
        // Counts the header line just written.
        int rows = 1;
        QList<QByteArray> messages;
        // A language whose block index is not among the blocks starts with no shipped records.
        if (lang.shippedBlock < blocks.size()) {
            for (const QByteArray &line : blocks[lang.shippedBlock]) {
                // Messages are held back and written after the forms.
                if (line.startsWith('$')) {
                    messages.append(line);
                    continue;
                }
                out += line + "\r\n";
                ++rows;
            }
        }
        // Languages whose shipped block has fewer messages are filled up, so all count alike.
        while (messages.size() < shippedMessages)
            messages.append("$" + word + " " + QByteArray::number(messages.size() + 1));
        for (int f = 0; f < kForms; ++f) {
            out += "=ExtraForm" + QByteArray::number(f) + "\t" + word + " " + QByteArray::number(f) + "\r\n";
            for (int c = 0; c < kComponents; ++c)
                out += "&Extra" + QByteArray::number(c) + "\t" + kComponentClasses[c % 5] + "\t" + word + " "
                       + QByteArray::number(f * 100 + c) + " of the module\t" + word + " hint " + QByteArray::number(c)
                       + "\r\n";
            // Each form is its '=' line plus 75 components, so 20 forms add 1 520 rows.
            rows += 1 + kComponents;
        }
        // The rows left to reach kLanguageRows; e.g. 300 shipped non-message lines and 200
        // messages give 2500 − 1821 − 200 = 479. A negative count adds nothing.
        const int extraMessages = kLanguageRows - rows - int(shippedMessages);
        for (int m = 0; m < extraMessages; ++m)
            messages.append("$" + word + " message " + QByteArray::number(m));
        for (const QByteArray &m : messages)
            out += m + "\r\n";
    }
    return out;
}

QByteArray ShippedFile(const QString &name)
{
    // An unreadable file yields an empty array, which WriteAll reports as missing.
    QFile f(QStringLiteral(RZ4M_SOURCE_DIR "/data/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteAll(const QString &folder, QString *error)
{
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("cannot create ") + folder;
        return false;
    }
    const QByteArray functions = ShippedFile(QStringLiteral("Functions.csv"));
    const QByteArray comps = ShippedFile(QStringLiteral("comps.txt"));
    if (functions.isEmpty() || comps.isEmpty()) {
        if (error)
            *error = QStringLiteral("the shipped data files are missing from " RZ4M_SOURCE_DIR "/data");
        return false;
    }
    const QDir dir(folder);
    // Files written before a failed one are left in place.
    return WriteFileAtomically(dir.filePath(QStringLiteral("CANDATA_FULL.csv")), CarList(), error)
           && WriteFileAtomically(dir.filePath(QStringLiteral("Functions.csv")), FunctionsCsv(functions), error)
           && WriteFileAtomically(dir.filePath(QStringLiteral("comps.txt")), LanguageFile(comps), error);
}

} // namespace BigData
