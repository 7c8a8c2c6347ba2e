#pragma once
// Reading CANDATA_FULL.csv into the compact car list: the lines of the text go to the builder,
// which writes the list's blocks and tables row by row.
#include "CarList.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

inline char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Builds the compact list row by row. Makes and models are found through open hash tables of
// their numbers (the names themselves are in the list's text), so a row costs the same however
// many models the list already has; repeated years share one text. Each row record is written
// once, into the current block, with how far back the previous row of its model starts; at the end
// the models are put in make order.
class CarListBuilder {
public:
    using Text = std::string_view;

    explicit CarListBuilder(CompactCarList &list) : list_(list)
    {
        list_.clear();
        modelSlots_.assign(16384, kEmpty);
    }

    void addLine(Text raw);
    // Orders models by make; the list is complete after this.
    void finish();
    const CarListLoadStats &stats() const { return stats_; }

private:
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

    static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
    static constexpr size_t kBlockSize = size_t(1) << CompactCarList::BlockBits;
    void addRow();
    static void splitMakeModel(Text field, Text &make, Text &model);
    void appendPairs(Text column);
    void appendValues(Text column);
    void writeTail(uint32_t year);
    void linkRow(uint32_t modelId, uint32_t ref);
    uint32_t modelOf(Text make, Text model);
    uint32_t addText(Text bytes);
    uint32_t yearOf(Text bytes);
    Text textOf(uint32_t id) const
    {
        const uint32_t first = id > 0 ? list_.textEnd_[id - 1] : 0;
        return Text(list_.text_.constData() + first, list_.textEnd_[id] - first);
    }
    static size_t foldedHash(uint32_t make, Text model);
    void growModelSlots();
    uint32_t storeRecord(uint32_t previous);
    Text field(int pos) const { return (pos >= 1 && size_t(pos) <= fields_.size()) ? fields_[size_t(pos - 1)] : Text(); }

    CompactCarList &list_;
    CarListLoadStats stats_;
    bool haveHeader_ = false;
    Columns col_;
    std::string line_;
    std::vector<Text> fields_;
    std::string key_;
    std::string lastMakeKey_;
    int lastMake_ = -1; // none yet
    TextMap<uint32_t> makes_;
    // Model numbers by the hash of make number and folded name; kEmpty where free.
    std::vector<uint32_t> modelSlots_;
    // By model number in order of first appearance: its make, its name's text, its first and last
    // row and how many rows it has.
    std::vector<uint32_t> modelMake_, modelText_, modelLast_, modelCount_;
    TextMap<uint32_t> yearIds_;
    std::string record_, link_, pairs_, values_; // the row being written
};

// Hands the lines of text to the builder: CR LF, LF and CR each end a line, also across the chunks
// of a file read piece by piece.
class LineFeeder {
public:
    explicit LineFeeder(CarListBuilder &builder) : builder_(builder) {}
    void feed(const char *data, size_t size);
    void finish();

private:
    void hand(std::string_view line);
    CarListBuilder &builder_;
    std::string carry_;
    bool skipLf_ = false;
};
