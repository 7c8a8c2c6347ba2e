#include "CarList.h"
#include "Logging.h"
#include "ByteHelpers.h"

#include <QFile>

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

using Text = std::string_view;

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// A decimal byte: digits only (leading zeros allowed), 0..255.
bool parseByte(Text s, uint8_t *out)
{
    if (s.empty())
        return false;
    unsigned v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + unsigned(c - '0');
        if (v > 255)
            return false;
    }
    *out = uint8_t(v);
    return true;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The NR. test: a decimal integer above zero (blanks around it are tolerated).
bool isRowNumber(Text s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty())
        return false;
    bool nonZero = false;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        nonZero |= c != '0';
    }
    return nonZero;
}

bool containsFolded(Text haystack, Text lowerNeedle)
{
    if (lowerNeedle.size() > haystack.size())
        return false;
    for (size_t i = 0; i + lowerNeedle.size() <= haystack.size(); ++i) {
        size_t k = 0;
        while (k < lowerNeedle.size() && asciiLower(haystack[i + k]) == lowerNeedle[k])
            ++k;
        if (k == lowerNeedle.size())
            return true;
    }
    return false;
}

// SplitFirst on a view: head is the text before the first sep, s what follows (nothing when absent).
Text cutFirst(Text &s, char sep)
{
    const size_t at = s.find(sep);
    const Text head = s.substr(0, at);
    s = at == Text::npos ? Text() : s.substr(at + 1);
    return head;
}

// The items of a blank-separated column as the SplitFirst walk yields them: every piece between
// single blanks, except that a trailing blank ends the walk.
template <class F>
void forEachItem(Text rest, F &&f)
{
    while (!rest.empty())
        f(cutFirst(rest, ' '));
}

struct Columns {
    int nr = 0, model = 0, year = 0, grPgr = 0, fn57 = 0; // 1-based; 0 = not in the header
};

struct TextHash {
    using is_transparent = void;
    size_t operator()(Text s) const { return std::hash<Text>{}(s); }
};
struct TextEqual {
    using is_transparent = void;
    bool operator()(Text a, Text b) const { return a == b; }
};
template <class V>
using TextMap = std::unordered_map<std::string, V, TextHash, TextEqual>;

// Builds the list row by row. Makes and models are found through hash maps of their case-folded
// names, so a row costs the same however many models the list already has; repeated years,
// program lists and FN57 lists share one copy, so most rows allocate nothing of their own.
class CarListBuilder {
public:
    explicit CarListBuilder(TCanDataArr &list) : list_(list)
    {
        list_.clear();
        models_.reserve(16384);
    }

    void addLine(Text raw);
    // Puts the rows into their models; the list is complete after this.
    void finish();
    const CarListLoadStats &stats() const { return stats_; }
    // Rows take 50 bytes or more in a real file; fewer only make the row store grow once more.
    void expectBytes(qint64 size) { rows_.reserve(size_t(std::max<qint64>(size, 0) / 50)); }

private:
    void addRow();
    // A row waiting for its model; all rows go into the models at the end, each model's rows in
    // one allocation, rather than each append touching a model somewhere in memory.
    // Year and FN57 list are indices into tables of the distinct ones.
    struct PendingRow {
        int model, year, fn57;
        TRZ4GrPgrArr pairs;
    };
    int modelOf(Text make, Text model);
    int idOf(TextMap<int> &ids, std::vector<QByteArray> &table, Text bytes);
    Text field(int pos) const { return (pos >= 1 && size_t(pos) <= fields_.size()) ? fields_[size_t(pos - 1)] : Text(); }

    TCanDataArr &list_;
    CarListLoadStats stats_;
    bool haveHeader_ = false;
    Columns col_;
    std::string line_;
    std::vector<Text> fields_;
    std::string key_;
    std::string lastMakeKey_;
    int lastMake_ = -1; // none yet
    TextMap<int> makes_;
    TextMap<int> models_; // key: make index, then the folded model name
    std::vector<PendingRow> rows_;
    std::vector<int> rowsPerModel_; // by the order models were first seen
    std::vector<std::pair<int, int>> modelAt_;
    std::vector<QByteArray> years_, fn57Lists_; // distinct texts and FN57 lists; 0 is the empty one
    TextMap<int> yearIds_, fn57Ids_;
    std::vector<TRZ4GrPgr> pairs_;
    std::vector<uint8_t> values_;
};


void CarListBuilder::addLine(Text raw)
{
    // Quotes go before any splitting; ";" separates like a tab.
    line_.resize(raw.size());
    char *out = line_.data();
    for (char c : raw) {
        if (c == '\'' || c == '"')
            continue;
        *out++ = c == ';' ? '\t' : c;
    }
    line_.resize(size_t(out - line_.data()));
    fields_.clear();
    Text rest = line_;
    for (;;) {
        const size_t tab = rest.find('\t');
        fields_.push_back(rest.substr(0, tab));
        if (tab == Text::npos)
            break;
        rest.remove_prefix(tab + 1);
    }
    if (fields_.size() >= 2 && fields_[1].size() == 3 && asciiLower(fields_[1][0]) == 'n'
        && asciiLower(fields_[1][1]) == 'r' && fields_[1][2] == '.') {
        haveHeader_ = true;
        const auto find = [this](Text name) {
            for (size_t i = 0; i < fields_.size(); ++i)
                if (fields_[i] == name)
                    return int(i) + 1;
            return 0;
        };
        col_.nr = find("NR.");
        col_.model = find("Model");
        col_.year = find("Year");
        col_.grPgr = find("Group/Subgroup");
        col_.fn57 = find("FN57");
        return;
    }
    if (haveHeader_ && isRowNumber(field(col_.nr)))
        addRow();
}

void CarListBuilder::addRow()
{
    // Make and model: split at the first blank, or after the second word of the two-word makes.
    Text model = field(col_.model);
    const bool twoWords = containsFolded(model, "alfa romeo") || containsFolded(model, "byd denza");
    const Text whole = model;
    const Text first = cutFirst(model, ' ');
    Text make = first;
    if (twoWords) {
        // The field holds a blank, so the make is the first two words as they stand in it.
        const Text second = cutFirst(model, ' ');
        make = whole.substr(0, first.size() + 1 + second.size());
    }
    PendingRow &row = rows_.emplace_back(PendingRow{modelOf(make, model), idOf(yearIds_, years_, field(col_.year)), 0, {}});

    pairs_.clear();
    forEachItem(field(col_.grPgr), [this](Text item) {
        const Text group = cutFirst(item, '/');
        TRZ4GrPgr pair;
        if (parseByte(group, &pair.Group) && parseByte(item, &pair.Subgroup))
            pairs_.push_back(pair);
        else
            ++stats_.itemsDropped;
    });
    if (!pairs_.empty())
        row.pairs = TRZ4GrPgrArr(pairs_.begin(), pairs_.end());

    values_.clear();
    forEachItem(field(col_.fn57), [this](Text item) {
        // "?" marks are deleted; what is left empty, or "-", is no item.
        char digits[8];
        size_t n = 0;
        bool tooLong = false;
        for (char c : item) {
            if (c == '?')
                continue;
            if (n == sizeof digits) {
                tooLong = true;
                break;
            }
            digits[n++] = c;
        }
        if (tooLong) {
            // Long items are rare: clean them the plain way.
            std::string cleaned;
            for (char c : item)
                if (c != '?')
                    cleaned.push_back(c);
            uint8_t v;
            if (parseByte(cleaned, &v))
                values_.push_back(v);
            else
                ++stats_.itemsDropped;
            return;
        }
        const Text cleaned(digits, n);
        if (cleaned.empty() || cleaned == "-")
            return;
        uint8_t v;
        if (parseByte(cleaned, &v))
            values_.push_back(v);
        else
            ++stats_.itemsDropped;
    });
    row.fn57 = idOf(fn57Ids_, fn57Lists_, Text(reinterpret_cast<const char *>(values_.data()), values_.size()));
    ++stats_.rowsLoaded;
}

int CarListBuilder::modelOf(Text make, Text model)
{
    key_.clear();
    for (char c : make)
        key_.push_back(asciiLower(c));
    // Few makes, and rows of one make often follow each other.
    if (lastMake_ < 0 || key_ != lastMakeKey_) {
        auto m = makes_.find(Text(key_));
        if (m == makes_.end()) {
            m = makes_.emplace(key_, int(list_.size())).first;
            list_.append(TCanData{QByteArray(make.data(), qsizetype(make.size())), {}});
        }
        lastMakeKey_ = key_;
        lastMake_ = m->second;
    }
    const int makeIndex = lastMake_;
    key_.assign(reinterpret_cast<const char *>(&makeIndex), sizeof makeIndex);
    for (char c : model)
        key_.push_back(asciiLower(c));
    auto md = models_.find(Text(key_));
    if (md == models_.end()) {
        auto &models = list_[makeIndex].Models;
        md = models_.emplace(key_, int(modelAt_.size())).first;
        modelAt_.emplace_back(makeIndex, int(models.size()));
        rowsPerModel_.push_back(0);
        models.append(TCanModelData{QByteArray(model.data(), qsizetype(model.size())), {}});
    }
    ++rowsPerModel_[size_t(md->second)];
    return md->second;
}

// Beyond this many distinct texts the lookup stops growing; later ones are kept unshared,
// so a file of all-different rows still loads.
constexpr size_t kLookupLimit = 8192;

int CarListBuilder::idOf(TextMap<int> &ids, std::vector<QByteArray> &table, Text bytes)
{
    if (table.empty())
        table.emplace_back();
    if (bytes.empty())
        return 0;
    if (const auto it = ids.find(bytes); it != ids.end())
        return it->second;
    table.emplace_back(bytes.data(), qsizetype(bytes.size()));
    const int id = int(table.size()) - 1;
    if (ids.size() < kLookupLimit)
        ids.emplace(std::string(bytes), id);
    return id;
}

void CarListBuilder::finish()
{
    for (size_t id = 0; id < modelAt_.size(); ++id)
        list_[modelAt_[id].first].Models[modelAt_[id].second].Params.reserve(rowsPerModel_[id]);
    // FN57 lists are shared as lists, like the years as texts.
    std::vector<QList<uint8_t>> fn57Lists;
    fn57Lists.reserve(fn57Lists_.size());
    for (const QByteArray &bytes : fn57Lists_)
        fn57Lists.emplace_back(bytes.begin(), bytes.end());
    for (PendingRow &row : rows_) {
        const auto [make, model] = modelAt_[size_t(row.model)];
        list_[make].Models[model].Params.append(
            TCanParamData{years_[size_t(row.year)], std::move(row.pairs), fn57Lists[size_t(row.fn57)]});
    }
    rows_ = {};
}

// Hands the lines of text to the builder: CR LF, LF and CR each end a line, also across the chunks
// of a file read piece by piece.
class LineFeeder {
public:
    explicit LineFeeder(CarListBuilder &builder) : builder_(builder) {}
    void feed(const char *data, size_t size)
    {
        size_t i = 0;
        if (skipLf_ && size > 0 && data[0] == '\n')
            i = 1;
        skipLf_ = false;
        size_t start = i;
        for (; i < size; ++i) {
            const char c = data[i];
            if (c != '\r' && c != '\n')
                continue;
            hand(Text(data + start, i - start));
            if (c == '\r') {
                if (i + 1 < size && data[i + 1] == '\n')
                    ++i;
                else if (i + 1 == size)
                    skipLf_ = true;
            }
            start = i + 1;
        }
        if (start < size)
            carry_.append(data + start, size - start);
    }
    void finish()
    {
        if (!carry_.empty())
            builder_.addLine(carry_);
        carry_.clear();
        builder_.finish();
    }

private:
    void hand(Text line)
    {
        if (carry_.empty()) {
            builder_.addLine(line);
            return;
        }
        carry_.append(line);
        builder_.addLine(carry_);
        carry_.clear();
    }
    CarListBuilder &builder_;
    std::string carry_;
    bool skipLf_ = false;
};

} // namespace

bool SameCarName(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    return true;
}

namespace {

// Index of the element named name, appended when missing. Searches from the back: the filtered
// list is built make by make and model by model, so the match is almost always the last one.
template <class T>
qsizetype findOrAppendNamed(QList<T> &items, const QByteArray &name)
{
    for (qsizetype i = items.size() - 1; i >= 0; --i)
        if (SameCarName(items[i].Name, name))
            return i;
    items.append(T{name, {}});
    return items.size() - 1;
}

} // namespace

TCanParamData &FindOrAddCarRow(TCanDataArr &list, const QByteArray &make, const QByteArray &model)
{
    auto &models = list[findOrAppendNamed(list, make)].Models;
    auto &rows = models[findOrAppendNamed(models, model)].Params;
    rows.append(TCanParamData{});
    return rows.last();
}

bool ParseCarList(const QByteArray &text, TCanDataArr &list, CarListLoadStats *stats)
{
    CarListBuilder builder(list);
    builder.expectBytes(text.size());
    LineFeeder lines(builder);
    lines.feed(text.constData(), size_t(text.size()));
    lines.finish();
    if (stats)
        *stats = builder.stats();
    return builder.stats().rowsLoaded > 0;
}

bool LoadCarList(const QString &path, TCanDataArr &list, CarListLoadStats *stats)
{
    QFile f(path);
    if (!f.exists() || !f.open(QIODevice::ReadOnly)) {
        if (stats)
            *stats = {};
        return false;
    }
    CarListBuilder builder(list);
    builder.expectBytes(f.size());
    LineFeeder lines(builder);
    // Piece by piece: the whole file is never in memory beside the list it becomes.
    std::vector<char> chunk(size_t(1) << 16);
    for (;;) {
        const qint64 n = f.read(chunk.data(), qint64(chunk.size()));
        if (n <= 0)
            break;
        lines.feed(chunk.data(), size_t(n));
    }
    lines.finish();
    const CarListLoadStats &s = builder.stats();
    if (s.itemsDropped > 0)
        qCInfo(lcCars, "%s: %d program or FN57 item(s) dropped as not a byte in decimal",
               qUtf8Printable(path), s.itemsDropped);
    if (stats)
        *stats = s;
    return s.rowsLoaded > 0;
}
