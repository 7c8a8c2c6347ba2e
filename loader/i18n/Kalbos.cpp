// Placeholder until the language engine lands: no languages, no texts.
#include "Kalbos.h"

namespace Kalbos {
namespace {
TKalbos languages;
int current = 0;
bool loaded = false;
} // namespace
TKalbos &Languages() { return languages; }
int CurrentLanguage() { return current; }
const CodePageTable &CurrentCodePage() { return CodePage1257; }
int CurrentCharset() { return 0; }
bool LanguagesLoaded() { return loaded; }
void SetLanguagesLoaded(bool l) { loaded = l; }
bool LoadLanguageFile(const QString &, QByteArray *error)
{
    if (error)
        *error = "Not found comps.txt";
    return false;
}
bool ApplyLanguage(const QByteArray &, const QList<QWidget *> &) { return false; }
void Reset() { languages.clear(); current = 0; loaded = false; }
} // namespace Kalbos

QByteArray MessageText(int) { return {}; }
QString WideMess(int n) { return AnsiToWide(MessageText(n), Kalbos::CurrentCodePage()); }
int TranslatedMessageBox(Dialogs &dialogs, const QString &text, Dialogs::Kind kind, int buttons)
{
    return dialogs.messageBox(kind, QString(), text, buttons, QString(), QString(), QString());
}
