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
// many models the list already has; repeated years share one text. The text is read twice: the
// first pass finds the makes, models and years and how many bytes each model's rows take, and
// places the models in make order; the second writes every row straight into its model's place.
// So the rows of a model lie together without a link each, and nothing is moved afterwards.
class CarListBuilder {
public:
    using Text = std::string_view;

    explicit CarListBuilder(CompactCarList &list) : list_(list)
    {
        list_.clear();
        modelSlots_.assign(16384, kEmpty);
    }

    void addLine(Text raw);
    // Ends a pass over the lines: after the first the rows' places are known, after the second
    // the list is complete.
    void endPass();
    bool writing() const { return writing_; }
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
    void addRow();
    static void splitMakeModel(Text field, Text &make, Text &model);
    void appendPairs(Text column);
    void appendValues(Text column);
    void writeRecord(uint32_t year);
    void placeModels();
    void finish();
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
    Text field(int pos) const { return (pos >= 1 && size_t(pos) <= fields_.size()) ? fields_[size_t(pos - 1)] : Text(); }

    CompactCarList &list_;
    bool writing_ = false; // the second pass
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
    // By model number in order of first appearance: its make, its name's text, the bytes of its
    // rows (first pass), then where its next row goes and where its place ends (second pass), and
    // how many rows it has.
    std::vector<uint32_t> modelMake_, modelText_, modelBytes_, modelNext_, modelEnd_, modelCount_;
    std::vector<uint32_t> modelPlace_; // a model's number in make order
    TextMap<uint32_t> yearIds_;
    uint32_t firstUnsharedYear_ = kEmpty, nextUnsharedYear_ = 0; // years beyond the lookup
    std::string record_, pairs_, values_; // the row being written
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
