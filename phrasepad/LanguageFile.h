#pragma once
// PhrasePad's copy of comps.txt: every language with its forms, components and messages,
// the reader, the completion from the first language, the writer and new language sections.
#include "CodePages.h"
#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QStringList>
#include <future>
#include <optional>
#include <set>
#include <vector>

struct PadComponent {
    QByteArray Name;      // at most 30 bytes
    QByteArray ClassName; // at most 30 bytes
    QByteArray Text;      // combo boxes: the TAB-separated items
    QByteArray Hint;      // radio groups: the TAB-separated items
};

// A form's own record; its components are the language's, by position.
struct PadForm {
    QByteArray Name; // at most 30 bytes
    QByteArray Caption;
};

// One language. Its records stay the lines of the file they were read from, found through an index
// of line offsets and decoded when asked for: a million-row file costs a few bytes per row beside
// its own bytes. A record changed or added since is kept as a line of its own.
class PadLanguage {
public:
    QByteArray Name; // at most 30 bytes
    int Charset = 0;
    int DeviceCodePage = 0;
    const CodePageTable *CodePageRow = &CodePage1250;
    // Entries that need no translation in this language (numbers, units, names), by RowKey.
    std::set<QByteArray> Keep;

    QString DisplayName() const { return AnsiToWide(Name, *CodePageRow); }

    size_t FormCount() const { return forms_.size(); }
    size_t ComponentCount(size_t form) const;
    size_t MessageCount() const { return messages_.size(); }
    PadForm Form(size_t form) const;
    PadComponent Component(size_t form, size_t index) const;
    QByteArray Message(size_t index) const { return MessageView(index).toByteArray(); }

    // The same without copying: valid until the language changes.
    struct ComponentView {
        QByteArrayView Name, ClassName, Text, Hint;
    };
    ComponentView ComponentFields(size_t form, size_t index) const;
    QByteArrayView CaptionView(size_t form) const;
    QByteArrayView ClassNameView(size_t form, size_t index) const;
    QByteArrayView TextView(size_t form, size_t index) const;
    QByteArrayView HintView(size_t form, size_t index) const;
    QByteArrayView MessageView(size_t index) const;

    void SetCaption(size_t form, const QByteArray &caption);
    void SetComponent(size_t form, size_t index, const PadComponent &component);
    void SetMessage(size_t index, const QByteArray &text);
    void AppendForm(const PadForm &form);
    // Into the last form.
    void AppendComponent(const PadComponent &component);
    void AppendMessage(const QByteArray &text);
    // The bytes of the file read, where the records not changed since are.
    const QByteArray &SourceBytes() const { return source_; }

private:
    friend class LanguageFile;
    friend class LanguageBytesReader;
    // A record: the offset of its line in source_, or with OwnedBit set the index of its line in owned_.
    using Entry = quint32;
    static constexpr Entry OwnedBit = 0x80000000u;
    struct FormEntry {
        Entry line;
        quint32 firstComponent;
    };
    QByteArrayView Line(Entry entry) const;
    Entry Own(QByteArray line);
    void Replace(Entry &entry, QByteArray line);
    // An entry of another language of the same file, as an entry of this one.
    Entry Adopt(const PadLanguage &from, Entry entry);
    size_t ComponentAt(size_t form, size_t index) const { return forms_[form].firstComponent + index; }

    QByteArray source_; // the bytes of the file read, shared by its languages
    std::vector<FormEntry> forms_;
    std::vector<Entry> components_;
    std::vector<Entry> messages_;
    std::vector<QByteArray> owned_;
};

struct PadFileState {
    bool Changed = false;
    QString LanguageFilePath;
    // SHA-1 of the file as last read or written, to tell when someone else changed it since;
    // worked out on a worker thread, so that opening a large file does not wait for it.
    std::shared_future<QByteArray> DiskFingerprint;
};

// What was wrong with a file that was read anyway.
struct TFileDamage {
    struct BadLine {
        int First, Last; // 1-based line numbers
        QString What;
    };
    std::vector<BadLine> BadLines;
    QList<QByteArray> MissingLanguages; // in the file's language list line, not in the file
    int CutLine = 0;                    // the last line, when it has no line end
    std::vector<std::pair<QString, int>> Filled; // language, entries filled from the first language

    bool Any() const;
    QString Describe(const QString &fileName, const QString &firstLanguage) const;
};

// The comment line PhrasePad writes after the version line: every language's name, TAB-separated.
constexpr const char *LanguageListTag = "#Languages\t";

// The comment line PhrasePad writes after a language's header: the keys of the entries that
// language keeps as they are, TAB-separated. The loader skips it like every line starting with #.
constexpr const char *KeepTag = "#Keep\t";

// Which module generation the file serves: decides the version line and the message hints.
enum class TModuleGeneration { LMT2, LMT3 };

// Names and class names are cut to this many bytes.
constexpr int MaxNameLength = 30;

// Larger files are refused: a record is found by a 31-bit offset.
constexpr qint64 MaxLanguageFileSize = 0x7fffffff;

// Splits at TAB while text remains: one trailing TAB gives no empty item, two give one.
QByteArrayList SplitItems(QByteArray list);

bool IsComboBoxClass(QByteArrayView className);
bool IsRadioGroupClass(QByteArrayView className);

// A character a text cannot take: why, and where it is (in UTF-16 units), so an editor can select it.
struct TextRefusal {
    QString Message;
    qsizetype Position = 0;
    qsizetype Length = 1;
};

// What a phrase or hint cannot hold: a line break would end its record early, a TAB (unless the
// field is a TAB-separated list) would shift the fields after it, and the code page must hold it.
std::optional<TextRefusal> CheckPhrase(const QString &text, const CodePageTable &table, const QString &languageName,
                                       bool allowTabs);
// What a new language's name cannot hold: anything that would break its header line
// (TAB, line breaks, other control characters) and what the chosen code page lacks.
std::optional<TextRefusal> CheckLanguageName(const QString &name, const CodePageTable &table);

// The new-language dialog's charset list, in order, and the charset each position stands for.
QStringList CharsetListItems();
std::optional<int> CharsetListToCharset(int position);

class LanguageFile {
public:
    std::vector<PadLanguage> Languages;
    TModuleGeneration Generation = TModuleGeneration::LMT2;
    PadFileState FileState;

    // Appends the file's languages. On failure *error holds the text for the person. Without damage
    // the first bad line fails the read; with it, bad lines are skipped and listed there.
    bool ReadLanguageFile(const QString &path, QString *error, TFileDamage *damage = nullptr);
    // The same from bytes; fileName names the file in error texts.
    bool ReadLanguageBytes(const QByteArray &bytes, const QString &fileName, QString *error,
                           TFileDamage *damage = nullptr);
    // Extends every later language to the first one's forms, components and messages; returns how many
    // entries each language got. It does not set Changed: nothing is the translator's work yet.
    std::vector<int> PadToReference();
    // True when the file at path is no longer what was last read or written.
    bool ChangedOnDisk(const QString &path) const;
    static QByteArray Fingerprint(const QByteArray &bytes);
    static std::shared_future<QByteArray> FingerprintLater(const QByteArray &bytes);
    // The whole model as the file's bytes.
    QByteArray Serialize() const;
    // Replaces the file through a temporary one; Changed is cleared only when that worked.
    bool WriteLanguageFile(const QString &path, QString *error);
    // Appends a copy of the first language under a new name. Returns the message to show when refused.
    std::optional<QString> AddLanguageSection(const QString &name, std::optional<int> charset,
                                              std::optional<int> deviceCodePage);
};
