#pragma once
// The rows of the editor's trees: each row points at one translatable entry by position,
// so the same row shows whichever language its tree currently shows.
#include "LanguageFile.h"
#include <QByteArrayList>
#include <memory>
#include <vector>

struct RowData {
    enum TKind { FormCaption = 0, Message = 1, ComponentText = 2, ListItem = 3 };
    int Kind = FormCaption;
    int FormIndex = 0;
    int ItemIndex = 0;
    int ListIndex = 0;
    bool HasHint = false;
    // A component without text but with a hint: the row shows the hint and only the hint is edited.
    bool HintOnly = false;
};

// Messages 110 to 139 carry a translator's hint after their first backslash in LMT3 files.
constexpr int FirstHintMessage = 109;
constexpr int LastHintMessage = 138;

std::vector<RowData> BuildRows(const PadLanguage &lang);

// The rows of a tree, 8 bytes each: a million-row file's rows are not a million records of 24.
class RowList {
public:
    RowList() = default;
    RowList(const std::vector<RowData> &rows);
    static RowList Build(const PadLanguage &lang);

    size_t size() const { return data_ ? data_->packed.size() : 0; }
    bool empty() const { return size() == 0; }
    RowData operator[](size_t row) const;
    // Copies share the rows: the two sides of a completed file usually have the same ones.
    bool operator==(const RowList &other) const;

private:
    // Kind (2 bits), HasHint, HintOnly, FormIndex (28 bits); ItemIndex, or for a list item the
    // place of its (ItemIndex, ListIndex) in items.
    struct Packed {
        quint32 head;
        quint32 item;
        bool operator==(const Packed &) const = default;
    };
    struct Data {
        std::vector<Packed> packed;
        std::vector<std::pair<int, int>> items;
        void Append(const RowData &row);
    };
    std::shared_ptr<const Data> data_;
};

// Names the row's entry the same way in every language: "$26" message 26, "=Form1" a form's
// caption, "&Form1.Button1" a component, "&Form1.ComboBox6.2" its second list item.
QByteArray RowKey(const PadLanguage &lang, const RowData &row);
// Where the row's text is used, for the person: "Message 26", "Form1 > Button1", ...
QString RowContext(const PadLanguage &lang, const RowData &row);

QByteArray ReplaceListItem(const QByteArray &list, int listIndex, const QByteArray &item);

// The stored bytes of a row in a language; nothing when the language lacks the entry.
std::optional<QByteArray> RowBytes(const PadLanguage &lang, const RowData &row);
// The same without copying: valid until the language changes.
std::optional<QByteArrayView> RowView(const PadLanguage &lang, const RowData &row);
// Stores new bytes at the row's entry; false when the language lacks the entry.
bool StoreRowBytes(PadLanguage &lang, const RowData &row, const QByteArray &bytes);

// The hint of a row (component hint, or the part of a message after its first backslash).
std::optional<QByteArray> RowHint(const PadLanguage &lang, const RowData &row);
bool StoreRowHint(PadLanguage &lang, const RowData &row, const QByteArray &hint);
