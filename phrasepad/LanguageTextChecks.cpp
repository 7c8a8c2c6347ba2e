/*
 * Checks texts before they are stored in a language file, and maps the new-language dialog's
 * charset list to charset numbers. CheckPhrase and CheckLanguageName first look for characters
 * that would break a line of the file. Both then fall back to CheckCodePage, which tries the
 * conversion with WideToAnsi and, when it fails, points at the refused character. Every refusal is
 * built by RefusalAt, which gives the message, a position and a length to select. CharsetListItems
 * and CharsetListToCharset read the one CharsetList table, so a combo box position maps to the
 * charset at the same position.
 */
#include "LanguageFile.h"
#include <iterator>

namespace {

// Named by the letters a translator needs, in the loader's order. Charsets 255, 238 and 0 all store
// their texts in the Central European code page (as the loader decodes them), so each says so.
const struct {
    // Shown in the combo box as written and converted with fromLatin1, so it must stay within
    // Latin-1.
    const char *item;
    int charset;
} CharsetList[] = {
    {"Central European letters, older files (255)", 255},
    {"Central European: Polish, Czech, Slovak, Hungarian, Romanian (238)", 238},
    {"Baltic: Lithuanian, Latvian, Estonian (186)", 186},
    {"Cyrillic: Russian, Ukrainian, Belarusian, Bulgarian, Serbian (204)", 204},
    {"English and other languages in plain Latin letters (0)", 0},
    {"Greek (161)", 161},
    {"Turkish (162)", 162},
    {"Vietnamese (163)", 163},
};

// Gives a length of 2 when position is the high half of a surrogate pair with a unit after it, so
// the selection covers the whole character; otherwise 1. Position must lie inside text, because
// text.at is called on it.
TextRefusal RefusalAt(const QString &text, qsizetype position, const QString &message)
{
    return {message, position, text.at(position).isHighSurrogate() && position + 1 < text.size() ? 2 : 1};
}

std::optional<TextRefusal> CheckCodePage(const QString &text, const CodePageTable &table, const QString &what)
{
    // WideToAnsi fills bad with the character the conversion refused.
    QChar bad;
    if (WideToAnsi(text, table, &bad))
        return std::nullopt;
    // Only the refused character is known, not where it stood, so its first occurrence is searched
    // for. Position 0 is used when indexOf finds nothing.
    const qsizetype at = text.indexOf(bad);
    return RefusalAt(text, at < 0 ? 0 : at,
                     QStringLiteral("The character \"%1\" (U+%2) cannot be stored in the code page %3 of %4.")
                         .arg(bad)
                         .arg(bad.unicode(), 4, 16, QChar(u'0'))
                         .arg(table.codePage)
                         .arg(what));
}

} // namespace

std::optional<TextRefusal> CheckPhrase(const QString &text, const CodePageTable &table, const QString &languageName,
                                       bool allowTabs)
{
    // CR and LF are refused whatever allowTabs says, and a TAB is refused only when allowTabs is
    // false.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n' || (c == u'\t' && !allowTabs))
            return RefusalAt(text, i, QStringLiteral("A phrase cannot hold a TAB or a line break."));
    }
    // Reached only when no line break or refused TAB was found. The code-page check then names the
    // language in its message.
    return CheckCodePage(text, table, "the language " + languageName);
}

std::optional<TextRefusal> CheckLanguageName(const QString &name, const CodePageTable &table)
{
    // The first offending character decides the refusal. Each character is tested in order for
    // TAB, then for a line break, including the Unicode line and paragraph separators, then for
    // any other control character.
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (c == u'\t')
            return RefusalAt(name, i, QStringLiteral("A language name cannot hold a TAB: it would split the "
                                                     "language's header line in comps.txt."));
        if (c == u'\r' || c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return RefusalAt(name, i, QStringLiteral("A language name cannot hold a line break: it would end the "
                                                     "language's header line in comps.txt."));
        // TAB, CR and LF are also in Other_Control, so they are tested before this line to get
        // their own messages.
        if (c.category() == QChar::Other_Control)
            return RefusalAt(name, i, QStringLiteral("A language name cannot hold the control character U+%1.")
                                          .arg(c.unicode(), 4, 16, QChar(u'0')));
    }
    // Reached only when the name holds no refused character, so a name must also be storable in
    // the given table's code page.
    return CheckCodePage(name, table, "the chosen charset");
}

QStringList CharsetListItems()
{
    QStringList items;
    // Items keep table order, so item i of the combo box matches CharsetListToCharset(i).
    for (const auto &c : CharsetList)
        items << QString::fromLatin1(c.item);
    return items;
}

std::optional<int> CharsetListToCharset(int position)
{
    // Position -1, meaning nothing is selected (as the dialog starts), or a position past the end
    // gives no charset.
    if (position < 0 || position >= int(std::size(CharsetList)))
        return std::nullopt;
    return CharsetList[position].charset;
}
