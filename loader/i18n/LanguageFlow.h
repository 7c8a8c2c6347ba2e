#pragma once
// The main window's language start-up (LoadLanguagesDue) and switch (LanguageChosen). The window
// hands over its language selector and implements LanguageWindow for what stays its own business.
#include "Dialogs.h"
#include "Rz4mConfig.h"

#include <QList>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <memory>

class QTranslator;

class QComboBox;
class QWidget;

// What the language flow needs from the window whose texts it switches.
class LanguageWindow {
public:
    virtual ~LanguageWindow() = default;
    // While a module is connected the status line keeps the module's name.
    virtual bool IsModuleConnected() const = 0;
    // The status line's text while no module is connected (the form's moduleLabel).
    virtual void ShowStatusText(const QString &text) = 0;
    // The parameter tree picks its description language from the language name.
    virtual void SelectTreeLanguage(const QString &languageName) = 0;
    // Texts the window composes from message numbers (tree column titles, "Last events", car lists).
    virtual void RebuildComposedTexts() = 0;
    // Caption-fit relayout after the texts changed.
    virtual void RelayoutForTexts() = 0;
    // Said once per language and run when the chosen language lacks texts (shown in English).
    virtual void NoteIncompleteLanguage(const QString &note) = 0;
    // The forms to translate (the main window: every top-level window of the application).
    virtual QList<QWidget *> FormsToTranslate() const = 0;
};

class LanguageFlow : public QObject {
    Q_OBJECT
public:
    // Appended to the main window's caption; the update check compares the same text.
    static constexpr const char *VersionText = " v" RZ4M_VERSION;

    // form: the main window (Form1); combo: its language selector languageCombo.
    // languageFile: empty for comps.txt beside the executable.
    LanguageFlow(QWidget *form, QComboBox *combo, Dialogs &dialogs, LanguageWindow &window,
                 QString languageFile = QString(), QObject *parent = nullptr);
    ~LanguageFlow() override;

    QTimer languageLoadTimer;
    // Starts languageLoadTimer, whose first tick loads the language file.
    void start() { languageLoadTimer.start(); }

    // Loads comps.txt, fills the selector and applies the saved language (runs once).
    void LoadLanguagesDue();
    // Applies the selector's language; unless forced, nothing when it is the current one already.
    void LanguageChosen(bool forced = false);

    QString languageFile() const { return file; }

    // Qt's locale code for a language name of comps.txt ("Russian" -> "ru"); empty for English
    // and for names it does not know.
    static QString QtLocaleFor(const QString &languageName);
    // A language's name in that language ("Russian" -> "Русский"); the name itself when unknown.
    static QString NativeName(const QString &languageName);
    // Whether Qt's own texts (file dialogs, their questions) are translated now.
    bool QtTranslationsLoaded() const { return qtTranslator != nullptr; }

signals:
    // The start-up tick is over: the languages are loaded and the saved one applied, or the
    // file's error was shown (loaded false).
    void startUpFinished(bool loaded);

private:
    QByteArray LanguageNameFor(const QString &shown) const;
    void ShowNoModuleText();
    void NoteIncompleteLanguage();
    void InstallQtTranslations(const QString &languageName);

    QPointer<QWidget> form;
    QPointer<QComboBox> languageCombo;
    Dialogs &dialogs;
    LanguageWindow &window;
    QString file;
    QList<QByteArray> incompleteNoted;
    std::unique_ptr<QTranslator> qtTranslator;
    QLocale initialLocale;
};
