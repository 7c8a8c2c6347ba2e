#include "LanguageFile.h"
#include "ByteHelpers.h"
#include "FileUtil.h"
#include <QFile>
#include <QFileInfo>
#include <limits>

namespace {

const struct {
    const char *item;
    int charset;
} CharsetList[] = {
    {"(255) OEM", 255}, {"(238) Easteurope ", 238}, {"(186) Baltic", 186}, {"(204) Cyrilic", 204},
    {"(0)Ansi", 0},     {"(161)Greek", 161},        {"(162)Turkish", 162}, {"(163)Vietnamese", 163},
};

// A decimal integer with an optional sign that fits 32 bits; nothing else.
std::optional<int> ParseDecimal(const QByteArray &s)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    if (i == s.size())
        return std::nullopt;
    long long v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            return std::nullopt;
        v = v * 10 + (s[i] - '0');
        if (v > (long long)std::numeric_limits<int>::max() + 1)
            return std::nullopt;
    }
    v = negative ? -v : v;
    if (v > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(v);
}

QByteArray Field(QByteArray &rest)
{
    QByteArray head;
    SplitFirst(rest, '\t', head);
    return head;
}

} // namespace

bool IsComboBoxClass(const QByteArray &className)
{
    const QByteArray c = className.toLower();
    return c == "tcombobox" || c == "ttntcombobox" || c == "tflatcombobox";
}

bool IsRadioGroupClass(const QByteArray &className)
{
    const QByteArray c = className.toLower();
    return c == "tradiogroup" || c == "ttntradiogroup";
}

QStringList CharsetListItems()
{
    QStringList items;
    for (const auto &c : CharsetList)
        items << QString::fromLatin1(c.item);
    return items;
}

std::optional<int> CharsetListToCharset(int position)
{
    if (position < 0 || position >= int(std::size(CharsetList)))
        return std::nullopt;
    return CharsetList[position].charset;
}

bool LanguageFile::ReadLanguageFile(const QString &path, QString *error)
{
    const QString fileName = QFileInfo(path).fileName();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = "Not found " + fileName;
        return false;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        *error = "Not found " + fileName;
        return false;
    }
    return ReadLanguageBytes(bytes, fileName, error);
}

bool LanguageFile::ReadLanguageBytes(const QByteArray &bytes, const QString &fileName, QString *error)
{
    const QList<QByteArray> lines = SplitTextLines(bytes);
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QByteArray &line = lines[n];
        if (line.isEmpty())
            continue;
        QByteArray rest = line.mid(1);
        bool ok = true;
        switch (line[0]) {
        case '@': {
            Field(rest);
            const QByteArray version = rest.left(rest.indexOf('.') < 0 ? rest.size() : rest.indexOf('.'));
            if (version.contains('3'))
                Generation = TModuleGeneration::LMT3;
            else if (version.contains('2'))
                Generation = TModuleGeneration::LMT2;
            else
                ok = false;
            break;
        }
        case '%': {
            tkalba k;
            k.Name = Field(rest).left(MaxNameLength);
            const auto charset = ParseDecimal(Field(rest));
            if (!charset) {
                Kalbos.clear();
                ok = false;
                break;
            }
            if (k.Name.isEmpty()) {
                ok = false;
                break;
            }
            k.Charset = *charset;
            // Everything after the charset; a value that does not parse leaves 0.
            k.DeviceCodePage = rest.isEmpty() ? 0 : ParseDecimal(rest).value_or(0);
            k.CodePageRow = &CodePageForCharset(k.Charset);
            Kalbos.push_back(std::move(k));
            break;
        }
        case '=': {
            tforma form;
            form.Name = Field(rest).left(MaxNameLength);
            form.Caption = Field(rest);
            ok = !Kalbos.empty() && !form.Name.isEmpty();
            if (ok)
                Kalbos.back().Forms.push_back(std::move(form));
            break;
        }
        case '&': {
            tkomponentas c;
            c.Name = Field(rest).left(MaxNameLength);
            c.ClassName = Field(rest).left(MaxNameLength);
            if (IsComboBoxClass(c.ClassName)) {
                c.Text = rest;
            } else if (IsRadioGroupClass(c.ClassName)) {
                c.Text = Field(rest);
                c.Hint = rest;
            } else {
                c.Text = Field(rest);
                c.Hint = Field(rest);
            }
            ok = !Kalbos.empty() && !Kalbos.back().Forms.empty() && !c.Name.isEmpty() && !c.ClassName.isEmpty();
            if (ok)
                Kalbos.back().Forms.back().Components.push_back(std::move(c));
            break;
        }
        case '$':
            ok = !Kalbos.empty();
            if (ok)
                Kalbos.back().Messages.push_back({Field(rest)});
            break;
        default:
            break;
        }
        if (!ok) {
            *error = fileName + ": error in line " + QString::number(n + 1);
            return false;
        }
    }
    return true;
}

void LanguageFile::PadToReference()
{
    if (Kalbos.empty())
        return;
    const tkalba &first = Kalbos.front();
    for (size_t k = 1; k < Kalbos.size(); ++k) {
        tkalba &lang = Kalbos[k];
        bool added = false;
        if (lang.Forms.size() < first.Forms.size()) {
            lang.Forms.insert(lang.Forms.end(), first.Forms.begin() + lang.Forms.size(), first.Forms.end());
            added = true;
        }
        if (lang.Messages.size() < first.Messages.size()) {
            lang.Messages.insert(lang.Messages.end(), first.Messages.begin() + lang.Messages.size(),
                                 first.Messages.end());
            added = true;
        }
        for (size_t f = 0; f < first.Forms.size(); ++f) {
            auto &mine = lang.Forms[f].Components;
            const auto &ref = first.Forms[f].Components;
            if (mine.size() < ref.size()) {
                mine.insert(mine.end(), ref.begin() + mine.size(), ref.end());
                added = true;
            }
        }
        if (added)
            Prognust.Changed = true;
    }
}

QByteArray LanguageFile::Serialize() const
{
    QByteArray out;
    out += Generation == TModuleGeneration::LMT3 ? "@FileVersion\t3.00\r\n" : "@FileVersion\t2.00\r\n";
    for (const tkalba &k : Kalbos) {
        out += '%' + k.Name + '\t' + QByteArray::number(k.Charset) + '\t' + QByteArray::number(k.DeviceCodePage) + "\r\n";
        for (const tforma &f : k.Forms) {
            out += '=' + f.Name + '\t' + f.Caption + "\r\n";
            for (const tkomponentas &c : f.Components) {
                out += '&' + c.Name + '\t' + c.ClassName + '\t' + c.Text;
                if (!IsComboBoxClass(c.ClassName))
                    out += '\t' + c.Hint;
                out += "\r\n";
            }
        }
        for (const tsoobshenije &m : k.Messages)
            out += '$' + m.Text + "\r\n";
    }
    return out;
}

bool LanguageFile::WriteLanguageFile(const QString &path, QString *error)
{
    QString why;
    if (!WriteFileAtomically(path, Serialize(), &why)) {
        if (error)
            *error = "Could not save " + QFileInfo(path).fileName() + ": " + why;
        return false;
    }
    Prognust.Changed = false;
    return true;
}

std::optional<QString> LanguageFile::AddLanguageSection(const QString &name, std::optional<int> charset,
                                                        std::optional<int> deviceCodePage)
{
    if (name.isEmpty())
        return QStringLiteral("Enter language name");
    for (const tkalba &k : Kalbos)
        if (k.DisplayName() == name)
            return QStringLiteral("Language already exsists");
    if (!charset)
        return QStringLiteral("Select CharSet");
    if (Kalbos.empty())
        return QStringLiteral("The language file has no first language to copy the new language from.");
    const CodePageTable &table = CodePageForCharset(*charset);
    QChar bad;
    const auto bytes = WideToAnsi(name, table, &bad);
    if (!bytes)
        return QStringLiteral("The language name cannot hold the character \"%1\" in code page %2.")
            .arg(bad).arg(table.codePage);
    tkalba k;
    k.Name = bytes->left(MaxNameLength);
    for (const tkalba &other : Kalbos)
        if (other.Name == k.Name)
            return QStringLiteral("Language already exsists");
    k.Charset = *charset;
    k.DeviceCodePage = deviceCodePage.value_or(0);
    k.CodePageRow = &table;
    k.Forms = Kalbos.front().Forms;
    k.Messages = Kalbos.front().Messages;
    Kalbos.push_back(std::move(k));
    return std::nullopt;
}
