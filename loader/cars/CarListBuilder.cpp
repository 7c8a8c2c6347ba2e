#include "CarListBuilder.h"

#include <algorithm>
#include <cstring>

namespace {

using Text = std::string_view;

// What QByteArray::trimmed() drops.
bool isAsciiBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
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

} // namespace

namespace {
// Beyond this many distinct years the lookup stops growing; later ones are kept unshared,
// so a file of all-different rows still loads.
constexpr size_t kLookupLimit = 8192;

void putCount(std::string &out, uint64_t n)
{
    while (n >= 0x80) {
        out.push_back(char(uint8_t(n) | 0x80));
        n >>= 7;
    }
    out.push_back(char(n));
}

uint64_t takeCount(const uint8_t *&p)
{
    uint64_t n = 0;
    for (int shift = 0;; shift += 7) {
        const uint8_t b = *p++;
        n |= uint64_t(b & 0x7F) << shift;
        if (!(b & 0x80))
            return n;
    }
}

// A record starts with its head: the year number above the low six bits, which say whether the
// values are two to a byte and how many pairs (0-2, 3: a count follows) and values (0-6, 7: a
// count follows) there are.
constexpr unsigned kHalvesBit = 5, kPairShift = 3, kPairEscape = 3, kValueEscape = 7, kYearShift = 6;
} // namespace

const uint8_t *CompactCarList::row(const uint8_t *p, Row &r) const
{
    const uint64_t head = takeCount(p);
    r.list_ = this;
    r.year_ = size_t(head >> kYearShift);
    r.halves_ = (head >> kHalvesBit) & 1;
    r.pairCount_ = (head >> kPairShift) & kPairEscape;
    r.valueCount_ = head & kValueEscape;
    if (r.pairCount_ == kPairEscape)
        r.pairCount_ = size_t(takeCount(p));
    if (r.valueCount_ == kValueEscape)
        r.valueCount_ = size_t(takeCount(p));
    r.pairs_ = p;
    r.values_ = p + 2 * r.pairCount_;
    return r.values_ + (r.halves_ ? (r.valueCount_ + 1) / 2 : r.valueCount_);
}

uint32_t CarListBuilder::addText(Text bytes)
{
    list_.text_.append(bytes.data(), qsizetype(bytes.size()));
    list_.textEnd_.push_back(uint32_t(list_.text_.size()));
    return uint32_t(list_.textEnd_.size() - 1);
}

uint32_t CarListBuilder::yearOf(Text bytes)
{
    if (const auto it = yearIds_.find(bytes); it != yearIds_.end())
        return it->second;
    if (writing_) {
        // Not in the lookup: the first pass gave this row the next year of its own.
        return nextUnsharedYear_ < list_.yearText_.size() ? nextUnsharedYear_++ : kEmpty;
    }
    const uint32_t year = uint32_t(list_.yearText_.size());
    if (yearIds_.size() >= kLookupLimit && firstUnsharedYear_ == kEmpty)
        firstUnsharedYear_ = nextUnsharedYear_ = year;
    list_.yearText_.push_back(addText(bytes));
    if (yearIds_.size() < kLookupLimit)
        yearIds_.emplace(std::string(bytes), year);
    return year;
}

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
    if (!haveHeader_)
        return;
    if (std::any_of(line_.begin(), line_.end(), [](char c) { return !isAsciiBlank(c); }))
        ++stats_.dataRows;
    if (isRowNumber(field(col_.nr)))
        addRow();
}

void CarListBuilder::addRow()
{
    Text make, model;
    splitMakeModel(field(col_.model), make, model);
    const uint32_t modelId = modelOf(make, model);
    const uint32_t year = yearOf(field(col_.year));
    // Only when the text changed between the passes: a row the first pass did not see is left out.
    if (modelId == kEmpty || year == kEmpty)
        return;
    appendPairs(field(col_.grPgr));
    appendValues(field(col_.fn57));
    writeRecord(year);
    if (!writing_) {
        // Offsets hold 32 bits: 4 GB of rows, far beyond any real list.
        if (modelBytes_[modelId] + uint64_t(record_.size()) > 0xFFFFFFFFu - 0xFFFFu)
            return;
        modelBytes_[modelId] += uint32_t(record_.size());
    } else {
        if (record_.size() > modelEnd_[modelId] - modelNext_[modelId])
            return;
        std::memcpy(list_.rows_.data() + modelNext_[modelId], record_.data(), record_.size());
        modelNext_[modelId] += uint32_t(record_.size());
        ++modelCount_[modelId];
        ++list_.rowCount_;
    }
    ++stats_.rowsLoaded;
}

// Make and model: split at the first blank, or after the second word of the two-word makes.
void CarListBuilder::splitMakeModel(Text field, Text &make, Text &model)
{
    model = field;
    const bool twoWords = containsFolded(model, "alfa romeo") || containsFolded(model, "byd denza");
    const Text first = cutFirst(model, ' ');
    make = first;
    if (twoWords) {
        // The field holds a blank, so the make is the first two words as they stand in it.
        const Text second = cutFirst(model, ' ');
        make = field.substr(0, first.size() + 1 + second.size());
    }
}

void CarListBuilder::appendPairs(Text column)
{
    std::string &pairs = pairs_;
    pairs.clear();
    forEachItem(column, [this, &pairs](Text item) {
        const Text group = cutFirst(item, '/');
        TRZ4GrPgr pair;
        if (parseByte(group, &pair.Group) && parseByte(item, &pair.Subgroup)) {
            pairs.push_back(char(pair.Group));
            pairs.push_back(char(pair.Subgroup));
        } else {
            ++stats_.itemsDropped;
        }
    });
}

void CarListBuilder::appendValues(Text column)
{
    std::string &values = values_;
    values.clear();
    forEachItem(column, [this, &values](Text item) {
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
                values.push_back(char(v));
            else
                ++stats_.itemsDropped;
            return;
        }
        const Text cleaned(digits, n);
        if (cleaned.empty() || cleaned == "-")
            return;
        uint8_t v;
        if (parseByte(cleaned, &v))
            values.push_back(char(v));
        else
            ++stats_.itemsDropped;
    });
}

// The record: head, counts beyond what the head holds, pairs and values.
void CarListBuilder::writeRecord(uint32_t year)
{
    const size_t pairCount = pairs_.size() / 2, valueCount = values_.size();
    const bool halves =
        valueCount >= 2 && std::all_of(values_.begin(), values_.end(), [](char v) { return uint8_t(v) < 16; });
    const uint64_t head = uint64_t(year) << kYearShift | uint64_t(halves) << kHalvesBit
                          | std::min<uint64_t>(pairCount, kPairEscape) << kPairShift
                          | std::min<uint64_t>(valueCount, kValueEscape);
    record_.clear();
    putCount(record_, head);
    if (pairCount >= kPairEscape)
        putCount(record_, pairCount);
    if (valueCount >= kValueEscape)
        putCount(record_, valueCount);
    record_ += pairs_;
    if (!halves) {
        record_ += values_;
        return;
    }
    for (size_t i = 0; i < valueCount; i += 2)
        record_.push_back(char(values_[i] | (i + 1 < valueCount ? values_[i + 1] << 4 : 0)));
}

size_t CarListBuilder::foldedHash(uint32_t make, Text model)
{
    size_t h = 1469598103934665603ull ^ make;
    for (char c : model)
        h = (h ^ uint8_t(asciiLower(c))) * 1099511628211ull;
    return h;
}

void CarListBuilder::growModelSlots()
{
    std::vector<uint32_t> grown(modelSlots_.size() * 2, kEmpty);
    const size_t mask = grown.size() - 1;
    for (uint32_t id : modelSlots_) {
        if (id == kEmpty)
            continue;
        size_t at = foldedHash(modelMake_[id], textOf(modelText_[id])) & mask;
        while (grown[at] != kEmpty)
            at = (at + 1) & mask;
        grown[at] = id;
    }
    modelSlots_ = std::move(grown);
}

uint32_t CarListBuilder::modelOf(Text make, Text model)
{
    key_.clear();
    for (char c : make)
        key_.push_back(asciiLower(c));
    // Few makes, and rows of one make often follow each other.
    if (lastMake_ < 0 || key_ != lastMakeKey_) {
        auto m = makes_.find(Text(key_));
        if (m == makes_.end()) {
            if (writing_)
                return kEmpty;
            m = makes_.emplace(key_, uint32_t(list_.makeName_.size())).first;
            list_.makeName_.push_back(addText(make));
        }
        lastMakeKey_ = key_;
        lastMake_ = int(m->second);
    }
    const uint32_t makeIndex = uint32_t(lastMake_);
    const size_t mask = modelSlots_.size() - 1;
    size_t at = foldedHash(makeIndex, model) & mask;
    for (; modelSlots_[at] != kEmpty; at = (at + 1) & mask) {
        const uint32_t id = modelSlots_[at];
        const Text name = textOf(modelText_[id]);
        if (modelMake_[id] == makeIndex && name.size() == model.size()
            && std::equal(name.begin(), name.end(), model.begin(),
                          [](char a, char b) { return asciiLower(a) == asciiLower(b); }))
            return id;
    }
    if (writing_)
        return kEmpty;
    const uint32_t id = uint32_t(modelMake_.size());
    modelSlots_[at] = id;
    modelMake_.push_back(makeIndex);
    modelText_.push_back(addText(model));
    modelBytes_.push_back(0);
    modelCount_.push_back(0);
    if (modelMake_.size() * 2 > modelSlots_.size())
        growModelSlots();
    return id;
}

void CarListBuilder::endPass()
{
    if (writing_) {
        finish();
        return;
    }
    placeModels();
    writing_ = true;
    stats_ = {};
    haveHeader_ = false;
    col_ = {};
    lastMake_ = -1;
    nextUnsharedYear_ = firstUnsharedYear_;
}

// Models of one make together, makes in order of first appearance, each make's models in theirs
// (a counting sort by make keeps that order); each model's rows get their place in that order.
void CarListBuilder::placeModels()
{
    const size_t makeCount = list_.makeName_.size(), modelCount = modelMake_.size();
    list_.makeModelsEnd_.assign(makeCount, 0);
    for (uint32_t make : modelMake_)
        ++list_.makeModelsEnd_[make];
    for (size_t m = 1; m < makeCount; ++m)
        list_.makeModelsEnd_[m] += list_.makeModelsEnd_[m - 1];
    std::vector<uint32_t> next(makeCount);
    for (size_t m = 1; m < makeCount; ++m)
        next[m] = list_.makeModelsEnd_[m - 1];
    std::vector<uint32_t> &place = modelPlace_;
    place.resize(modelCount);
    for (size_t id = 0; id < modelCount; ++id)
        place[id] = next[modelMake_[id]]++;
    std::vector<uint32_t> bytesInPlace(modelCount);
    for (size_t id = 0; id < modelCount; ++id)
        bytesInPlace[place[id]] = modelBytes_[id];
    std::vector<uint32_t> start(modelCount);
    uint64_t total = 0;
    for (size_t p = 0; p < modelCount; ++p) {
        start[p] = uint32_t(std::min<uint64_t>(total, 0xFFFFFFFFu));
        total += bytesInPlace[p];
    }
    if (total > 0xFFFFFFFFu) {
        // Beyond 4 GB of rows the later models keep none.
        total = 0;
        for (size_t p = 0; p < modelCount; ++p) {
            if (total + bytesInPlace[p] > 0xFFFFFFFFu)
                bytesInPlace[p] = 0;
            start[p] = uint32_t(total);
            total += bytesInPlace[p];
        }
    }
    list_.rows_.resize(size_t(total));
    modelNext_.resize(modelCount);
    modelEnd_.resize(modelCount);
    list_.modelName_.resize(modelCount);
    list_.modelFirstRow_.resize(modelCount);
    for (size_t id = 0; id < modelCount; ++id) {
        const uint32_t p = place[id];
        modelNext_[id] = start[p];
        modelEnd_[id] = start[p] + bytesInPlace[p];
        list_.modelName_[p] = modelText_[id];
        list_.modelFirstRow_[p] = start[p];
    }
    // Nothing is added from here on: the tables lose their spare room before the rows come.
    modelBytes_ = {};
    modelMake_.shrink_to_fit();
    modelText_.shrink_to_fit();
    modelCount_.shrink_to_fit();
    list_.textEnd_.shrink_to_fit();
    list_.yearText_.shrink_to_fit();
    list_.text_.squeeze();
}

void CarListBuilder::finish()
{
    const size_t modelCount = modelMake_.size();
    list_.modelRowCount_.resize(modelCount);
    for (size_t id = 0; id < modelCount; ++id)
        list_.modelRowCount_[modelPlace_[id]] = modelCount_[id];
    // What loading needed goes before the list is handed on.
    modelSlots_ = {};
    yearIds_ = {};
}

void LineFeeder::feed(const char *data, size_t size)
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

void LineFeeder::finish()
{
    if (!carry_.empty())
        builder_.addLine(carry_);
    carry_.clear();
    skipLf_ = false;
    builder_.endPass();
}

void LineFeeder::hand(Text line)
{
    if (carry_.empty()) {
        builder_.addLine(line);
        return;
    }
    carry_.append(line);
    builder_.addLine(carry_);
    carry_.clear();
}
