#include "PhraseRows.h"
#include "ByteHelpers.h"

namespace {

bool IsTabSheetClass(const QByteArray &className)
{
    const QByteArray c = className.toLower();
    return c == "ttnttabsheet" || c == "ttabsheet";
}

const PadComponent *ComponentOf(const PadLanguage &lang, const RowData &row)
{
    if (row.FormIndex < 0 || size_t(row.FormIndex) >= lang.Forms.size())
        return nullptr;
    const auto &comps = lang.Forms[row.FormIndex].Components;
    if (row.ItemIndex < 0 || size_t(row.ItemIndex) >= comps.size())
        return nullptr;
    return &comps[row.ItemIndex];
}

PadComponent *ComponentOf(PadLanguage &lang, const RowData &row)
{
    return const_cast<PadComponent *>(ComponentOf(std::as_const(lang), row));
}

const PadMessage *MessageOf(const PadLanguage &lang, const RowData &row)
{
    if (row.ItemIndex < 0 || size_t(row.ItemIndex) >= lang.Messages.size())
        return nullptr;
    return &lang.Messages[row.ItemIndex];
}

} // namespace

std::vector<RowData> BuildRows(const PadLanguage &lang)
{
    std::vector<RowData> rows;
    size_t most = lang.Messages.size();
    for (const PadForm &form : lang.Forms)
        most += 1 + form.Components.size();
    rows.reserve(most); // a list may give more rows than this: then it grows as usual
    for (size_t f = 0; f < lang.Forms.size(); ++f) {
        const PadForm &form = lang.Forms[f];
        if (!form.Caption.isEmpty())
            rows.push_back({RowData::FormCaption, int(f), 0, 0, false, false});
        for (size_t c = 0; c < form.Components.size(); ++c) {
            const PadComponent &comp = form.Components[c];
            if (IsComboBoxClass(comp.ClassName)) {
                const QByteArrayList items = SplitItems(comp.Text);
                for (int i = 0; i < items.size(); ++i)
                    if (!items[i].isEmpty())
                        rows.push_back({RowData::ListItem, int(f), int(c), i, false, false});
                continue;
            }
            const bool hasHint = !IsTabSheetClass(comp.ClassName);
            if (!comp.Text.isEmpty())
                rows.push_back({RowData::ComponentText, int(f), int(c), 0, hasHint, false});
            else if (hasHint && !comp.Hint.isEmpty())
                rows.push_back({RowData::ComponentText, int(f), int(c), 0, true, true});
        }
    }
    for (size_t m = 0; m < lang.Messages.size(); ++m)
        if (!lang.Messages[m].Text.isEmpty())
            rows.push_back({RowData::Message, 0, int(m), 0,
                            int(m) >= FirstHintMessage && int(m) <= LastHintMessage, false});
    return rows;
}

QByteArray RowKey(const PadLanguage &lang, const RowData &row)
{
    if (row.Kind == RowData::Message)
        return '$' + QByteArray::number(row.ItemIndex + 1);
    const QByteArray form =
        row.FormIndex >= 0 && size_t(row.FormIndex) < lang.Forms.size() ? lang.Forms[row.FormIndex].Name : QByteArray();
    if (row.Kind == RowData::FormCaption)
        return '=' + form;
    const PadComponent *c = ComponentOf(lang, row);
    QByteArray key = '&' + form + '.' + (c ? c->Name : QByteArray());
    if (row.Kind == RowData::ListItem)
        key += '.' + QByteArray::number(row.ListIndex + 1);
    return key;
}

QString RowContext(const PadLanguage &lang, const RowData &row)
{
    if (row.Kind == RowData::Message)
        return QStringLiteral("Message %1").arg(row.ItemIndex + 1);
    const bool hasForm = row.FormIndex >= 0 && size_t(row.FormIndex) < lang.Forms.size();
    const QString form = hasForm ? QString::fromLatin1(lang.Forms[row.FormIndex].Name) : QStringLiteral("?");
    if (row.Kind == RowData::FormCaption)
        return QStringLiteral("%1, window title").arg(form);
    const PadComponent *c = ComponentOf(lang, row);
    QString where = QStringLiteral("%1 \u203A %2").arg(form, c ? QString::fromLatin1(c->Name) : QStringLiteral("?"));
    if (row.Kind == RowData::ListItem)
        where += QStringLiteral(", list item %1").arg(row.ListIndex + 1);
    else if (row.HintOnly)
        where += QStringLiteral(", hint");
    return where;
}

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

std::optional<QByteArray> RowBytes(const PadLanguage &lang, const RowData &row)
{
    switch (row.Kind) {
    case RowData::FormCaption:
        if (row.FormIndex < 0 || size_t(row.FormIndex) >= lang.Forms.size())
            return std::nullopt;
        return lang.Forms[row.FormIndex].Caption;
    case RowData::Message:
        if (const PadMessage *m = MessageOf(lang, row))
            return m->Text;
        return std::nullopt;
    case RowData::ComponentText:
        if (const PadComponent *c = ComponentOf(lang, row))
            return row.HintOnly ? c->Hint : c->Text;
        return std::nullopt;
    case RowData::ListItem:
        if (const PadComponent *c = ComponentOf(lang, row)) {
            const QByteArrayList items = SplitItems(c->Text);
            return row.ListIndex >= 0 && row.ListIndex < items.size() ? items[row.ListIndex] : QByteArray();
        }
        return std::nullopt;
    }
    return std::nullopt;
}

bool StoreRowBytes(PadLanguage &lang, const RowData &row, const QByteArray &bytes)
{
    switch (row.Kind) {
    case RowData::FormCaption:
        if (row.FormIndex < 0 || size_t(row.FormIndex) >= lang.Forms.size())
            return false;
        lang.Forms[row.FormIndex].Caption = bytes;
        return true;
    case RowData::Message:
        if (!MessageOf(lang, row))
            return false;
        lang.Messages[row.ItemIndex].Text = bytes;
        return true;
    case RowData::ComponentText:
        if (PadComponent *c = ComponentOf(lang, row)) {
            (row.HintOnly ? c->Hint : c->Text) = bytes;
            return true;
        }
        return false;
    case RowData::ListItem:
        if (PadComponent *c = ComponentOf(lang, row)) {
            c->Text = ReplaceListItem(c->Text, row.ListIndex, bytes);
            return true;
        }
        return false;
    }
    return false;
}

std::optional<QByteArray> RowHint(const PadLanguage &lang, const RowData &row)
{
    if (row.Kind == RowData::ComponentText) {
        if (const PadComponent *c = ComponentOf(lang, row))
            return c->Hint;
    } else if (row.Kind == RowData::Message) {
        if (const PadMessage *m = MessageOf(lang, row)) {
            const qsizetype slash = m->Text.indexOf('\\');
            return slash < 0 ? QByteArray() : m->Text.mid(slash + 1);
        }
    }
    return std::nullopt;
}

bool StoreRowHint(PadLanguage &lang, const RowData &row, const QByteArray &hint)
{
    if (row.Kind == RowData::ComponentText) {
        if (PadComponent *c = ComponentOf(lang, row)) {
            c->Hint = hint;
            return true;
        }
    } else if (row.Kind == RowData::Message) {
        if (MessageOf(lang, row)) {
            QByteArray &text = lang.Messages[row.ItemIndex].Text;
            const qsizetype slash = text.indexOf('\\');
            text = (slash < 0 ? text : text.left(slash)) + '\\' + hint;
            return true;
        }
    }
    return false;
}
