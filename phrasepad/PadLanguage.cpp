/*
 * Stores one language section's records as Entry handles. Each handle is either a byte offset of a
 * line start in the source_ buffer or, with OwnedBit set, an index into owned_ for lines built in
 * memory. Readers fetch the bytes through Line, then split the fields with LineFields or
 * ParseComponent. Setters never touch source_: they build a new line and Replace the entry so that
 * it points into owned_. Each form records the index of its first component in components_, so its
 * components run up to the next form's first component or to the end of the list.
 */
#include "LanguageFile.h"
#include "LanguageLines.h"

using namespace LanguageLines;

// The line of a record: up to its CR or LF in the file, or the whole of a line of its own.
QByteArrayView PadLanguage::Line(Entry entry) const
{
    // The index of an owned entry is the entry with OwnedBit cleared, so 0 | OwnedBit names
    // owned_[0].
    if (entry & OwnedBit)
        return owned_[entry & ~OwnedBit];
    const char *data = source_.constData();
    // Otherwise the entry is a byte offset, and the view points into source_'s buffer.
    return QByteArrayView(data + entry, LineEnd(data, entry, source_.size()) - entry);
}

PadLanguage::Entry PadLanguage::Own(QByteArray line)
{
    owned_.push_back(std::move(line));
    // The new line takes the last slot of owned_; for example, with two owned lines already, the
    // third gets 2 | OwnedBit.
    return Entry(owned_.size() - 1) | OwnedBit;
}

PadLanguage::Entry PadLanguage::Adopt(const PadLanguage &from, Entry entry)
{
    // A source offset can be kept as it is only when both sections read the same buffer. Owned
    // lines, and lines from another buffer, are copied into this section's owned_.
    if (!(entry & OwnedBit) && from.source_.constData() == source_.constData())
        return entry;
    return Own(from.Line(entry).toByteArray());
}

size_t PadLanguage::ComponentCount(size_t form) const
{
    // The last form's components end at components_.size(). For example, forms starting at 0, 4
    // and 9 with 12 components give counts of 4, 5 and 3.
    const size_t end = form + 1 < forms_.size() ? forms_[form + 1].firstComponent : components_.size();
    return end - forms_[form].firstComponent;
}

PadForm PadLanguage::Form(size_t form) const
{
    LineFields rest{Line(forms_[form].line)};
    PadForm f;
    f.Name = rest.Next(MaxNameLength).toByteArray();
    f.Caption = rest.Next().toByteArray();
    return f;
}

QByteArrayView PadLanguage::CaptionView(size_t form) const
{
    LineFields rest{Line(forms_[form].line)};
    // The first field, the name, is skipped, and the caption is returned as a view into the line.
    rest.Next();
    return rest.Next();
}

PadComponent PadLanguage::Component(size_t form, size_t index) const
{
    // ComponentAt maps a form and an index within it to a position in components_. This method
    // copies the fields, while the View methods below return views into the line's storage.
    const ComponentParts c = ParseComponent(Line(components_[ComponentAt(form, index)]));
    return {c.Name.toByteArray(), c.ClassName.toByteArray(), c.Text.toByteArray(), c.Hint.toByteArray()};
}

PadLanguage::ComponentView PadLanguage::ComponentFields(size_t form, size_t index) const
{
    return ParseComponent(Line(components_[ComponentAt(form, index)]));
}

QByteArrayView PadLanguage::ClassNameView(size_t form, size_t index) const
{
    return ParseComponent(Line(components_[ComponentAt(form, index)])).ClassName;
}

QByteArrayView PadLanguage::TextView(size_t form, size_t index) const
{
    return ParseComponent(Line(components_[ComponentAt(form, index)])).Text;
}

QByteArrayView PadLanguage::HintView(size_t form, size_t index) const
{
    return ParseComponent(Line(components_[ComponentAt(form, index)])).Hint;
}

QByteArrayView PadLanguage::MessageView(size_t index) const
{
    LineFields rest{Line(messages_[index])};
    return rest.Next();
}

// A changed record replaces its own line when it has one already: editing a row again and again
// keeps one line.
void PadLanguage::Replace(Entry &entry, QByteArray line)
{
    if (entry & OwnedBit)
        owned_[entry & ~OwnedBit] = std::move(line);
    else
        entry = Own(std::move(line));
}

void PadLanguage::SetCaption(size_t form, const QByteArray &caption)
{
    // The name is read back from the current line and kept, so only the caption changes.
    const PadForm f = Form(form);
    Replace(forms_[form].line, FormLine(f.Name, caption));
}

void PadLanguage::SetComponent(size_t form, size_t index, const PadComponent &c)
{
    Replace(components_[ComponentAt(form, index)], ComponentLine(c.Name, c.ClassName, c.Text, c.Hint));
}

void PadLanguage::SetMessage(size_t index, const QByteArray &text)
{
    Replace(messages_[index], MessageLine(text));
}

void PadLanguage::AppendForm(const PadForm &form)
{
    // A new form starts at the current end of components_, so the components appended after it
    // belong to it.
    forms_.push_back({Own(FormLine(form.Name, form.Caption)), quint32(components_.size())});
}

void PadLanguage::AppendComponent(const PadComponent &c)
{
    // A component appended before any form exists is dropped, since it would belong to no form.
    if (!forms_.empty())
        components_.push_back(Own(ComponentLine(c.Name, c.ClassName, c.Text, c.Hint)));
}

void PadLanguage::AppendMessage(const QByteArray &text)
{
    messages_.push_back(Own(MessageLine(text)));
}
