#pragma once
// The language engine: one global list of languages read from comps.txt, the applied language,
// numbered messages and the translated message box.
#include "Dialogs.h"
#include "CodePages.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct ComponentRecord {
    QByteArray Name, ClassName, Text, Hint;
};
struct FormRecord {
    QByteArray Name, Caption;
    QList<ComponentRecord> Components;
};
struct LanguageRecord {
    QByteArray Name;
    int Charset = 0;
    int DeviceCodePage = 0;
    QList<FormRecord> Forms;
    QList<QByteArray> Messages;
};
using LanguageList = QList<LanguageRecord>;

// Why a language file could not be taken in.
struct LanguageFileError {
    enum class Kind { None, NotFound, Unreadable, TooLarge, BadLine };
    Kind kind = Kind::None;
    QString path;             // the file; empty for bytes given directly
    int line = 0;             // BadLine: from 1
    int fault = 0;            // BadLine: the message that says what is wrong with the line
    QString reason;           // Unreadable: the system's reason
    qint64 size = 0;          // TooLarge: the file's size
    QStringList placesLooked; // NotFound: every file looked for, when the caller looked in more places
    // The message in the current language (built-in English while none is applied), with the
    // file's path and, for a bad line, its number and what is wrong.
    QString Text() const;
};

namespace LanguageEngine {
// What a language's header line says.
struct LanguageHeader {
    QByteArray Name;
    int Charset = 0;
    int DeviceCodePage = 0;
};
// Every loaded language decoded. The loader itself decodes only the applied language; the first
// call decodes them all and from then on every load keeps this list up to date (tools, checks).
const LanguageList &Languages();
// The loaded languages' headers, in file order, decoding nothing.
QList<LanguageHeader> LanguageHeaders();
// Index of the applied language; 0 before any is applied.
int CurrentLanguage();
// Table of the applied language's charset; Windows 1257 before any language is applied.
const CodePageTable &CurrentCodePage();
int CurrentCharset();
bool LanguagesLoaded();
void SetLanguagesLoaded(bool loaded);
// Language files above this size are refused (and said so) rather than read.
constexpr qint64 LanguageFileLimit = 16 * 1024 * 1024;
// Appends the file's languages, reading it a piece at a time; on failure *error says why. On a
// bad line the records before it stay; a bad language header forgets every language.
bool LoadLanguageFile(const QString &path, LanguageFileError *error);
// The same over the file's bytes already in memory.
bool LoadLanguageBytes(const QByteArray &data, LanguageFileError *error);
// Makes the named language current, its code page with it; false, changing nothing, for a name
// that is not loaded.
bool SelectLanguage(const QByteArray &name);
// A language's form record and a form's component record by name; nullptr when there is none.
const FormRecord *FindForm(const LanguageRecord &lang, const QByteArray &name);
const ComponentRecord *FindRecord(const FormRecord &form, const QByteArray &name);
// Unicode to the current code page, a '?' for what it cannot hold.
QByteArray ToAnsi(const QString &text);
// A TAB-separated item list: a trailing TAB adds no empty item, two trailing TABs add one.
QList<QByteArray> SplitItems(QByteArray text);
// The English texts built into the program from data/comps.txt; they stand in for any message or
// component text that the chosen language lacks.
const LanguageRecord &BuiltInEnglish();
// How many built-in texts (messages and component records) lang lacks; 0 for a complete language.
int MissingTexts(const LanguageRecord &lang);
// The applied language (the first one before any is applied); nullptr while none is loaded.
const LanguageRecord *CurrentLanguageRecord();
// Forgets every language and the applied one (tests and a fresh start).
void Reset();
} // namespace LanguageEngine

// Message n (from 1) of the current language as stored; empty outside 1..count.
QByteArray MessageText(int n);
// The same, decoded through the current code page; built-in English when the language lacks it.
QString WideMess(int n);
// A message box titled and captioned in the current language; returns the pressed Dialogs::Button.
int TranslatedMessageBox(Dialogs &dialogs, const QString &text, Dialogs::Kind kind, int buttons);
