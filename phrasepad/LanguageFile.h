#pragma once
// PhrasePad's copy of comps.txt: every language with its forms, components and messages,
// the reader, the completion from the first language, the writer and new language sections.
#include "asciiTOunicode.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

struct tkomponentas {
    QByteArray Name;      // at most 30 bytes
    QByteArray ClassName; // at most 30 bytes
    QByteArray Text;      // combo boxes: the TAB-separated items
    QByteArray Hint;      // radio groups: the TAB-separated items
};

struct tforma {
    QByteArray Name; // at most 30 bytes
    QByteArray Caption;
    std::vector<tkomponentas> Components;
};

struct tsoobshenije {
    QByteArray Text;
};

struct tkalba {
    QByteArray Name; // at most 30 bytes
    int Charset = 0;
    int DeviceCodePage = 0;
    const CodePageTable *CodePageRow = &CodePage1250;
    std::vector<tforma> Forms;
    std::vector<tsoobshenije> Messages;

    QString DisplayName() const { return AnsiToWide(Name, *CodePageRow); }
};

struct tprognust {
    bool Changed = false;
    QString LanguageFilePath;
};

// Which module generation the file serves: decides the version line and the message hints.
enum class TModuleGeneration { LMT2, LMT3 };

// Names and class names are cut to this many bytes.
constexpr int MaxNameLength = 30;

bool IsComboBoxClass(const QByteArray &className);
bool IsRadioGroupClass(const QByteArray &className);

// The new-language dialog's charset list, in order, and the charset each position stands for.
QStringList CharsetListItems();
std::optional<int> CharsetListToCharset(int position);

class LanguageFile {
public:
    std::vector<tkalba> Kalbos;
    TModuleGeneration Generation = TModuleGeneration::LMT2;
    tprognust Prognust;

    // Appends the file's languages. On failure *error holds the text for the person.
    bool ReadLanguageFile(const QString &path, QString *error);
    // The same from bytes; fileName names the file in error texts.
    bool ReadLanguageBytes(const QByteArray &bytes, const QString &fileName, QString *error);
    // Extends every later language to the first one's forms, components and messages.
    void PadToReference();
    // The whole model as the file's bytes.
    QByteArray Serialize() const;
    // Replaces the file through a temporary one; Changed is cleared only when that worked.
    bool WriteLanguageFile(const QString &path, QString *error);
    // Appends a copy of the first language under a new name. Returns the message to show when refused.
    std::optional<QString> AddLanguageSection(const QString &name, std::optional<int> charset,
                                              std::optional<int> deviceCodePage);
};
