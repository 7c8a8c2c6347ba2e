#include "LanguageFlow.h"
#include "Logging.h"
#include "AppSettings.h"
#include "InstalledData.h"
#include "FormTranslation.h"
#include "LanguageEngine.h"
#include "MessageNumbers.h"
#include "FreeMemory.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QSignalBlocker>

namespace {
// Language names are shown decoded through their own language's code page.
template <class Language>
QString ShownName(const Language &lang)
{
    return AnsiToWide(lang.Name, CodePageForCharset(lang.Charset));
}
} // namespace

LanguageFlow::LanguageFlow(QWidget *form, QComboBox *combo, Dialogs &dialogs, LanguageWindow &window, QString languageFile,
                           QObject *parent)
    : QObject(parent), form(form), languageCombo(combo), dialogs(dialogs), window(window),
      file(languageFile.isEmpty() ? LanguageFileToRead() : languageFile)
{
    languageLoadTimer.setObjectName("Timer3");
    languageLoadTimer.setInterval(100);
    languageLoadTimer.setSingleShot(true);
    connect(&languageLoadTimer, &QTimer::timeout, this, &LanguageFlow::LoadLanguagesDue);
    // Only the person's pick is a change; filling the selector from code is not.
    if (combo)
        connect(combo, &QComboBox::activated, this, [this] { LanguageChosen(false); });
}

// The translator leaves the application when it is destroyed, and the locale is the one before.
LanguageFlow::~LanguageFlow()
{
    QLocale::setDefault(initialLocale);
}

void LanguageFlow::ShowNoModuleText()
{
    if (window.IsModuleConnected())
        return;
    window.ShowStatusText(WideMess(26));
}

void LanguageFlow::LoadLanguagesDue()
{
    languageLoadTimer.stop();
    LanguageFileError error;
    if (!LanguageEngine::LoadLanguageFile(file, &error)) {
        if (error.kind == LanguageFileError::Kind::NotFound)
            error.placesLooked = DataFilePlaces(file);
        const QString text = error.Text();
        qCWarning(lcI18n).noquote() << text;
        TranslatedMessageBox(dialogs, text, Dialogs::Kind::Error, Dialogs::Ok);
        emit startUpFinished(false);
        return;
    }
    LanguageEngine::SetLanguagesLoaded(true);
    if (languageCombo) {
        const QSignalBlocker block(languageCombo);
        languageCombo->clear();
    }
    ShowNoModuleText();
    if (languageCombo) {
        const QSignalBlocker block(languageCombo);
        // Each language by its own name ("Русский"); the file's name stays the item's data.
        for (const LanguageEngine::LanguageHeader &lang : LanguageEngine::LanguageHeaders())
            languageCombo->addItem(NativeName(ShownName(lang)), ShownName(lang));
        // A saved name that no longer names a language leaves the selector empty.
        const QString saved = ReadSetting("Settings", "Language", "English");
        languageCombo->setCurrentIndex(
            languageCombo->findData(saved, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    LanguageChosen(true);
    // Reading the file packed it a piece at a time; that scratch is free now.
    ReturnFreeMemory();
    emit startUpFinished(true);
}

QString LanguageFlow::NativeName(const QString &languageName)
{
    const QString code = QtLocaleFor(languageName);
    if (code.isEmpty())
        return languageName;
    const QString native = QLocale(code).nativeLanguageName();
    return native.isEmpty() ? languageName : native.left(1).toUpper() + native.mid(1);
}

QString LanguageFlow::QtLocaleFor(const QString &languageName)
{
    static const struct {
        const char *name, *locale;
    } known[] = {
        {"russian", "ru"}, {"lithuanian", "lt"}, {"latvian", "lv"}, {"estonian", "et"}, {"polish", "pl"},
        {"ukrainian", "uk"}, {"german", "de"}, {"czech", "cs"}, {"finnish", "fi"}, {"french", "fr"},
        {"spanish", "es"}, {"italian", "it"}, {"hungarian", "hu"}, {"bulgarian", "bg"}, {"greek", "el"},
        {"turkish", "tr"}, {"vietnamese", "vi"},
    };
    const QString lower = languageName.toLower();
    for (const auto &k : known)
        if (lower.contains(QLatin1String(k.name)))
            return QString::fromLatin1(k.locale);
    return {};
}

void LanguageFlow::InstallQtTranslations(const QString &languageName)
{
    if (qtTranslator) {
        QCoreApplication::removeTranslator(qtTranslator.get());
        qtTranslator.reset();
    }
    const QString locale = QtLocaleFor(languageName);
    // Dates and numbers follow the chosen language; English keeps the system's own form.
    QLocale::setDefault(locale.isEmpty() ? initialLocale : QLocale(locale));
    if (locale.isEmpty())
        return;
    // qt_xx names Qt's catalogues for the language (Debian's qt6-translations-l10n).
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load("qt_" + locale, folder) && !translator->load("qtbase_" + locale, folder)) {
        qCInfo(lcI18n) << "no Qt translations for" << locale << "in" << folder;
        return;
    }
    QCoreApplication::installTranslator(translator.get());
    qtTranslator = std::move(translator);
}

void LanguageFlow::NoteIncompleteLanguage()
{
    const LanguageRecord *current = LanguageEngine::CurrentLanguageRecord();
    if (!current || incompleteNoted.contains(current->Name))
        return;
    const int missing = LanguageEngine::MissingTexts(*current);
    if (missing == 0)
        return;
    incompleteNoted.append(current->Name);
    const QString note = WideMess(IncompleteLanguageMessage).arg(missing);
    qCInfo(lcI18n).noquote() << note;
    window.NoteIncompleteLanguage(note);
}

QByteArray LanguageFlow::LanguageNameFor(const QString &shown) const
{
    for (const LanguageEngine::LanguageHeader &lang : LanguageEngine::LanguageHeaders())
        if (ShownName(lang) == shown)
            return lang.Name;
    return {};
}

void LanguageFlow::LanguageChosen(bool forced)
{
    const QString chosen = !languageCombo ? QString()
                           : languageCombo->currentData().isValid() ? languageCombo->currentData().toString()
                                                                    : languageCombo->currentText();
    const LanguageRecord *current = LanguageEngine::CurrentLanguageRecord();
    if (!forced && current && chosen == ShownName(*current))
        return;
    // The result is not checked: with nothing chosen the rest still runs for the current language.
    const QByteArray name = LanguageNameFor(chosen);
    if (!name.isEmpty())
        LanguageEngine::ApplyLanguage(name, window.FormsToTranslate());
    // The page control's font charset has no meaning under Qt: the code page is all there is.
    if (form && !form->windowTitle().endsWith(VersionText))
        form->setWindowTitle(form->windowTitle() + VersionText);
    // A choice that cannot be kept is said, not lost without a word.
    if (QString why; !WriteSetting("Settings", "Language", chosen, &why) &&
                     ReadSetting("Settings", "Language", "English") != chosen)
        TranslatedMessageBox(dialogs,
                             WideMess(CouldNotWriteMessage).arg(QDir::toNativeSeparators(SettingsFilePath()), why),
                             Dialogs::Kind::Error, Dialogs::Ok);
    ShowNoModuleText();
    NoteIncompleteLanguage();
    if (const LanguageRecord *lang = LanguageEngine::CurrentLanguageRecord())
        InstallQtTranslations(QString::fromLatin1(lang->Name));
    window.SelectTreeLanguage(chosen);
    window.RebuildComposedTexts();
    window.RelayoutForTexts();
    if (form)
        if (QWidget *focused = form->focusWidget())
            focused->clearFocus();
}
