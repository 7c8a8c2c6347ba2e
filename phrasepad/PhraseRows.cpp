/*
 * Maps the editor's rows to entries of a language file and back. ForEachRow walks each form (its
 * caption, then its components, with combo box lists split at tabs into one row per non-empty
 * item) and then the messages. BuildRows collects the resulting RowData in a vector, while RowList
 * packs them into 8-byte records and keeps list items' index pairs in a side table. RowKey and
 * RowContext name a row. RowView, RowBytes and StoreRowBytes read and write its text, and RowHint
 * and StoreRowHint read and write its hint. Each accessor first checks the row's indexes against
 * the given language, so a row built from one language can be applied to another that lacks the
 * entry.
 */
#include "PhraseRows.h"
#include "ByteHelpers.h"
#include <cstring>

namespace {

// Case-insensitive exact match: comparing the lengths first keeps a longer class name that merely
// starts with one of these names from matching.
bool IsTabSheetClass(QByteArrayView className)
{
    for (const char *name : {"ttnttabsheet", "ttabsheet"}) {
        const qsizetype n = qsizetype(strlen(name));
        if (className.size() == n && qstrnicmp(className.data(), n, name, n) == 0)
            return true;
    }
    return false;
}

bool HasForm(const PadLanguage &lang, const RowData &row)
{
    return row.FormIndex >= 0 && size_t(row.FormIndex) < lang.FormCount();
}

bool HasComponent(const PadLanguage &lang, const RowData &row)
{
    return HasForm(lang, row) && row.ItemIndex >= 0 && size_t(row.ItemIndex) < lang.ComponentCount(size_t(row.FormIndex));
}

bool HasMessage(const PadLanguage &lang, const RowData &row)
{
    // Messages ignore FormIndex; only ItemIndex is checked.
    return row.ItemIndex >= 0 && size_t(row.ItemIndex) < lang.MessageCount();
}

// The item at a list position, empty items counted, as SplitItems gives them.
QByteArrayView ListItemView(QByteArrayView list, int listIndex)
{
    // Skips listIndex tabs and then takes the text up to the next tab. For "a\t\tc", index 1 gives
    // an empty item and index 2 gives "c". Index 3 finds no third tab and gives an empty view, as
    // does index 1 of "a\t".
    qsizetype at = 0;
    for (int i = 0; i < listIndex; ++i) {
        const qsizetype tab = list.indexOf('\t', at);
        if (tab < 0)
            return {};
        at = tab + 1;
    }
    if (at >= list.size())
        return {};
    const qsizetype tab = list.indexOf('\t', at);
    return list.sliced(at, (tab < 0 ? list.size() : tab) - at);
}

// Rows come in a fixed order: per form the caption row, then its components; after all forms, the
// messages. Empty captions and empty messages give no row.
template <typename Add> void ForEachRow(const PadLanguage &lang, Add add)
{
    for (size_t f = 0; f < lang.FormCount(); ++f) {
        if (!lang.CaptionView(f).isEmpty())
            add(RowData{RowData::FormCaption, int(f), 0, 0, false, false});
        for (size_t c = 0; c < lang.ComponentCount(f); ++c) {
            const PadLanguage::ComponentView fields = lang.ComponentFields(f, c);
            const QByteArrayView className = fields.ClassName, text = fields.Text;
            if (IsComboBoxClass(className)) {
                // i counts empty items too, so ListIndex stays the item's place in the list. For
                // example, "x\t\ty" gives rows with ListIndex 0 and 2.
                int i = 0;
                for (qsizetype at = 0; at < text.size(); ++i) {
                    const qsizetype tab = text.indexOf('\t', at);
                    const qsizetype end = tab < 0 ? text.size() : tab;
                    if (end > at)
                        add(RowData{RowData::ListItem, int(f), int(c), i, false, false});
                    at = end + 1;
                }
                continue;
            }
            // Tab sheets never get a hint. A component with no text but a hint gets a HintOnly
            // row, so its hint can still be translated.
            const bool hasHint = !IsTabSheetClass(className);
            if (!text.isEmpty())
                add(RowData{RowData::ComponentText, int(f), int(c), 0, hasHint, false});
            else if (hasHint && !fields.Hint.isEmpty())
                add(RowData{RowData::ComponentText, int(f), int(c), 0, true, true});
        }
    }
    // Messages from FirstHintMessage to LastHintMessage, both included, are flagged as having a
    // hint.
    for (size_t m = 0; m < lang.MessageCount(); ++m)
        if (!lang.MessageView(m).isEmpty())
            add(RowData{RowData::Message, 0, int(m), 0, int(m) >= FirstHintMessage && int(m) <= LastHintMessage, false});
}

} // namespace

std::vector<RowData> BuildRows(const PadLanguage &lang)
{
    std::vector<RowData> rows;
    ForEachRow(lang, [&](const RowData &row) { rows.push_back(row); });
    return rows;
}

// Packs an already built vector, one record per row in the same order.
RowList::RowList(const std::vector<RowData> &rows)
{
    auto data = std::make_shared<Data>();
    data->packed.reserve(rows.size());
    for (const RowData &row : rows)
        data->Append(row);
    data_ = std::move(data);
}

RowList RowList::Build(const PadLanguage &lang)
{
    auto data = std::make_shared<Data>();
    // Upper estimate for components and captions: one row per form plus one per component, plus
    // one per message.
    size_t most = lang.MessageCount();
    for (size_t f = 0; f < lang.FormCount(); ++f)
        most += 1 + lang.ComponentCount(f);
    data->packed.reserve(most); // a list may give more rows than this: then it grows as usual
    ForEachRow(lang, [&](const RowData &row) { data->Append(row); });
    // Drops the unused part of the reservation, since empty captions and texts produce fewer rows
    // than estimated.
    data->packed.shrink_to_fit();
    RowList list;
    list.data_ = std::move(data);
    return list;
}

// Copies share data_, so this usually returns at once. The empty() test also makes a default
// RowList (null data_) equal to one built from no rows, without dereferencing the null pointer.
bool RowList::operator==(const RowList &other) const
{
    if (data_ == other.data_)
        return true;
    if (size() != other.size())
        return false;
    return empty() || (data_->packed == other.data_->packed && data_->items == other.data_->items);
}

// The head's low 2 bits hold Kind, bit 2 is HasHint, bit 3 is HintOnly, and FormIndex sits from
// bit 4 up. For example, a ComponentText with a hint in form 3 gives 2 | 4 | 48 = 54. A list
// item's item field holds its index into items instead of the ItemIndex.
void RowList::Data::Append(const RowData &row)
{
    Packed p;
    p.head = quint32(row.Kind & 3) | (row.HasHint ? 4u : 0u) | (row.HintOnly ? 8u : 0u) | (quint32(row.FormIndex) << 4);
    if (row.Kind == RowData::ListItem) {
        p.item = quint32(items.size());
        items.push_back({row.ItemIndex, row.ListIndex});
    } else {
        p.item = quint32(row.ItemIndex);
    }
    packed.push_back(p);
}

// Reverses Append's packing. ListIndex is only restored for list items and otherwise stays at its
// default 0.
RowData RowList::operator[](size_t row) const
{
    const Packed p = data_->packed[row];
    RowData r;
    r.Kind = int(p.head & 3);
    r.HasHint = p.head & 4;
    r.HintOnly = p.head & 8;
    r.FormIndex = int(p.head >> 4);
    if (r.Kind == RowData::ListItem) {
        r.ItemIndex = data_->items[p.item].first;
        r.ListIndex = data_->items[p.item].second;
    } else {
        r.ItemIndex = int(p.item);
    }
    return r;
}

// For example, message ItemIndex 25 gives "$26", and list item ListIndex 1 of ComboBox6 on Form1
// gives "&Form1.ComboBox6.2". A form or component the language lacks leaves an empty name in the
// key.
QByteArray RowKey(const PadLanguage &lang, const RowData &row)
{
    if (row.Kind == RowData::Message)
        return '$' + QByteArray::number(row.ItemIndex + 1);
    const QByteArray form = HasForm(lang, row) ? lang.Form(size_t(row.FormIndex)).Name : QByteArray();
    if (row.Kind == RowData::FormCaption)
        return '=' + form;
    QByteArray key = '&' + form + '.' +
                     (HasComponent(lang, row) ? lang.Component(size_t(row.FormIndex), size_t(row.ItemIndex)).Name : QByteArray());
    if (row.Kind == RowData::ListItem)
        key += '.' + QByteArray::number(row.ListIndex + 1);
    return key;
}

QString RowContext(const PadLanguage &lang, const RowData &row)
{
    if (row.Kind == RowData::Message)
        return QStringLiteral("Message %1").arg(row.ItemIndex + 1);
    // A missing form or component is shown as "?" rather than failing.
    const QString form = HasForm(lang, row) ? QString::fromLatin1(lang.Form(size_t(row.FormIndex)).Name) : QStringLiteral("?");
    if (row.Kind == RowData::FormCaption)
        return QStringLiteral("%1, window title").arg(form);
    const QString component = HasComponent(lang, row)
                                  ? QString::fromLatin1(lang.Component(size_t(row.FormIndex), size_t(row.ItemIndex)).Name)
                                  : QStringLiteral("?");
    QString where = QStringLiteral("%1 \u203A %2").arg(form, component);
    if (row.Kind == RowData::ListItem)
        where += QStringLiteral(", list item %1").arg(row.ListIndex + 1);
    else if (row.HintOnly)
        where += QStringLiteral(", hint");
    return where;
}

// Rebuilds the list with one item replaced and pads with empty items when listIndex lies past the
// end. For example, "a\tb" with index 3 and "z" gives "a\tb\t\tz", and "a\tb\tc" with index 0
// gives "z\tb\tc".
QByteArray ReplaceListItem(const QByteArray &list, int listIndex, const QByteArray &item)
{
    const QByteArrayList items = SplitItems(list);
    QByteArray out;
    for (int p = 0; p < listIndex; ++p) {
        if (p < items.size())
            out += items[p];
        out += '\t';
    }
    out += item;
    for (int p = listIndex + 1; p < items.size(); ++p)
        out += '\t' + items[p];
    return out;
}

// A HintOnly row reads the component's hint, and a list item reads its slice of the component
// text. The view points into lang's storage.
std::optional<QByteArrayView> RowView(const PadLanguage &lang, const RowData &row)
{
    switch (row.Kind) {
    case RowData::FormCaption:
        if (!HasForm(lang, row))
            return std::nullopt;
        return lang.CaptionView(size_t(row.FormIndex));
    case RowData::Message:
        if (!HasMessage(lang, row))
            return std::nullopt;
        return lang.MessageView(size_t(row.ItemIndex));
    case RowData::ComponentText:
        if (!HasComponent(lang, row))
            return std::nullopt;
        return row.HintOnly ? lang.HintView(size_t(row.FormIndex), size_t(row.ItemIndex))
                            : lang.TextView(size_t(row.FormIndex), size_t(row.ItemIndex));
    case RowData::ListItem:
        if (!HasComponent(lang, row))
            return std::nullopt;
        return ListItemView(lang.TextView(size_t(row.FormIndex), size_t(row.ItemIndex)), row.ListIndex);
    }
    return std::nullopt;
}

// Copies the view's bytes, so the result stays valid after the language changes.
std::optional<QByteArray> RowBytes(const PadLanguage &lang, const RowData &row)
{
    if (const auto view = RowView(lang, row))
        return view->toByteArray();
    return std::nullopt;
}

bool StoreRowBytes(PadLanguage &lang, const RowData &row, const QByteArray &bytes)
{
    switch (row.Kind) {
    case RowData::FormCaption:
        if (!HasForm(lang, row))
            return false;
        lang.SetCaption(size_t(row.FormIndex), bytes);
        return true;
    case RowData::Message:
        if (!HasMessage(lang, row))
            return false;
        lang.SetMessage(size_t(row.ItemIndex), bytes);
        return true;
    case RowData::ComponentText:
    case RowData::ListItem: {
        if (!HasComponent(lang, row))
            return false;
        // The component is copied, changed and written back whole through SetComponent.
        PadComponent c = lang.Component(size_t(row.FormIndex), size_t(row.ItemIndex));
        if (row.Kind == RowData::ListItem)
            c.Text = ReplaceListItem(c.Text, row.ListIndex, bytes);
        else
            (row.HintOnly ? c.Hint : c.Text) = bytes;
        lang.SetComponent(size_t(row.FormIndex), size_t(row.ItemIndex), c);
        return true;
    }
    }
    return false;
}

// A message's hint is everything after its first backslash. A message without a backslash gives an
// empty hint rather than nothing, so a hint can still be asked for and added. Kinds other than
// messages and component texts give nothing.
std::optional<QByteArray> RowHint(const PadLanguage &lang, const RowData &row)
{
    if (row.Kind == RowData::ComponentText) {
        if (HasComponent(lang, row))
            return lang.HintView(size_t(row.FormIndex), size_t(row.ItemIndex)).toByteArray();
    } else if (row.Kind == RowData::Message) {
        if (HasMessage(lang, row)) {
            const QByteArrayView text = lang.MessageView(size_t(row.ItemIndex));
            const qsizetype slash = text.indexOf('\\');
            return slash < 0 ? QByteArray() : text.sliced(slash + 1).toByteArray();
        }
    }
    return std::nullopt;
}

// For a message, the text before the first backslash is kept and all of the rest is replaced. For
// example, "Save\old" with "new" gives "Save\new", and "Save" with "new" becomes "Save\new".
bool StoreRowHint(PadLanguage &lang, const RowData &row, const QByteArray &hint)
{
    if (row.Kind == RowData::ComponentText) {
        if (HasComponent(lang, row)) {
            PadComponent c = lang.Component(size_t(row.FormIndex), size_t(row.ItemIndex));
            c.Hint = hint;
            lang.SetComponent(size_t(row.FormIndex), size_t(row.ItemIndex), c);
            return true;
        }
    } else if (row.Kind == RowData::Message) {
        if (HasMessage(lang, row)) {
            const QByteArray text = lang.Message(size_t(row.ItemIndex));
            const qsizetype slash = text.indexOf('\\');
            lang.SetMessage(size_t(row.ItemIndex), (slash < 0 ? text : text.left(slash)) + '\\' + hint);
            return true;
        }
    }
    return false;
}
