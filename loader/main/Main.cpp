/*
 * Builds the main window, runs its start-up and handles its closing. The constructor builds the
 * widgets and then runs FormCreate. FormCreate reports data-folder and settings-file problems,
 * sets the tabs, creates the settings and car flows, reads the access switches, connects the
 * device and starts the language flow. Problems found before the chosen language is in place are
 * queued in startProblems and shown once LanguageFlow reports start-up finished. Closing goes
 * through closeEvent, which may ask about unsaved edits, then FormCloseQuery, then FormClose; the
 * closed flag keeps that sequence to a single run.
 */
#include "Main.h"
#include "Logging.h"

#include "AppSettings.h"
#include "BaseLinkFlow.h"
#include "THFLatcher.h"
#include "CarPageView.h"
#include "CarSelection.h"
#include "ConnectionSupervision.h"
#include "ConnectionWidgets.h"
#include "Dialogs.h"
#include "EngineStartPage.h"
#include "Hints.h"
#include "InstalledData.h"
#include "LanguageEngine.h"
#include "MessageNumbers.h"
#include "LanguageFlow.h"
#include "LedWidget.h"
#include "NamedWidgets.h"
#include "LogPage.h"
#include "ModuleLinks.h"
#include "ModuleStack.h"
#include "PageControl.h"
#include "ProgressDialog.h"
#include "ParameterTrees.h"
#include "ParamTreeView.h"
#include "PumpedWait.h"
#include "TRZ4M.h"
#include "ReadOut.h"
#include "SettingsFlows.h"
#include "SettingsPages.h"
#include "StatusTrace.h"
#include "Templates.h"
#include "CarPageUpdateHost.h"
#include "WriteAll.h"
#include "WindowHistory.h"
#include "WriteReview.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

// BuildWidgets must come first: FormCreate and the flows it creates reach pageControl, Log, the
// labels and the buttons it makes.
TForm1::TForm1(Dialogs &dialogs, Options options) : QWidget(nullptr), dialogs(dialogs), options(options)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("RZ4M Loader"));
    BuildWidgets();
    FormCreate();
    // The windows that follow the main one.
    Progress = new ProgressDialog(this);
}

TForm1::~TForm1()
{
    delete Progress;
}

void TForm1::FormCreate()
{
    // The data folder is made at start (Settings.ini, backups and the car list live there): an
    // installer's first choice of language is kept from the first start on.
    if (QString why; !MakeDataFolder(&why)) {
        // The lambda keeps copies of folder and why and builds the message only when it is shown,
        // so WideMess gives the text in whatever language is then in place.
        const QString folder = QDir::toNativeSeparators(GetDataFolder());
        qCWarning(lcMain, "data folder %s not made: %s", qUtf8Printable(folder), qUtf8Printable(why));
        SayStartProblem([folder, why] { return WideMess(DataFolderNotMadeMessage).arg(folder, why); });
    }
    // An unreadable settings file is reported but left alone, so its contents survive this run.
    if (!SettingsFileReadable()) {
        const QString file = QDir::toNativeSeparators(SettingsFilePath());
        qCWarning(lcMain, "%s is not readable text: kept as it is, settings are not saved", qUtf8Printable(file));
        SayStartProblem([file] { return WideMess(SettingsUnreadableMessage).arg(file); });
    }
    // 1. The language files are not loaded yet.
    LanguageEngine::SetLanguagesLoaded(false);
    // 2. The engine-start tab appears when the module reports its settings.
    pageControl->setTabVisible(EngineStartPageIndex, false);
    // 3.
    pageControl->SetOwnerDraw(true);
    // 4.
    ApplySmallScreenLayout();
    // 5.
    SwitchOnHints(QCoreApplication::instance());
    // 6.
    CreateSettingsFlows();
    // 7.-8.
    CreateCarFlows();
    // 9. TraceLog belongs to StatusTrace.
    // 10.
    pageControl->setCurrentIndex(CarPageIndex);
    // 11.
    const AccessSwitches access =
        AccessFromCode(ReadSetting(QStringLiteral("Settings"), QStringLiteral("Code"), QStringLiteral("0")));
    // The three switches come from AccessFromCode applied to the "Code" setting, which defaults to
    // "0", and stay fixed for the window's life.
    Restricted = access.Restricted;
    OpenPagesAtStart = access.OpenPagesAtStart;
    TestingNumbers = access.TestingNumbers;
    // 12. The testing numbers live on the Log page, so their mode keeps it.
    if (Restricted && !TestingNumbers)
        pageControl->setTabVisible(LogPageIndex, false);
    // In the testing mode the panel on the Log page is shown and filled from the saved numbers;
    // step 12 keeps that page visible in this mode.
    if (TestingNumbers) {
        Log->TestingPanel->show();
        LoadTestingNumbers();
    }
    // 15.-16. The device's events to the window; 13. (lampTimer) runs since the stack was built.
    ConnectDevice();
    // 14.
    if (!OpenPagesAtStart)
        Connection->ShowSettingsControls(false);
    // 17. The base component is built with the device (ModuleStack).
    // 18.
    Language = new LanguageFlow(this, languageCombo, dialogs, *this, options.languageFile, this);
    Language->languageLoadTimer.setParent(Language);
    // What was found wrong at start is said once the chosen language is in place.
    connect(Language, &LanguageFlow::startUpFinished, this, [this] {
        // Data files that are not the installed copies get a line in the log and on the Log page.
        // languageStarted is set before the queue is drained, so a problem reported during the
        // loop is shown at once rather than queued. std::exchange empties startProblems, so each
        // queued text is shown only once.
        NoteDataFileInUse(functionsInUse);
        NoteDataFileInUse(Language->languageFile());
        languageStarted = true;
        qCDebug(lcStart, "languages in place");
        const QList<std::function<QString()>> problems = std::exchange(startProblems, {});
        for (const auto &text : problems)
            TranslatedMessageBox(dialogs, text(), Dialogs::Kind::Error, Dialogs::Ok);
    });
    // Started only after the handler is connected, so a finish signalled during start is not
    // missed.
    Language->start();
}

void TForm1::SayStartProblem(std::function<QString()> text)
{
    // Before the language is in place the text is kept for later; after that it is shown at once.
    if (languageStarted)
        TranslatedMessageBox(dialogs, text(), Dialogs::Kind::Error, Dialogs::Ok);
    else
        startProblems.append(std::move(text));
}

void TForm1::NoteDataFileInUse(const QString &path)
{
    const QFileInfo used(path);
    const QFileInfo installed(InstalledDataFolder() + used.fileName());
    // No note when the path is not an existing file or is the installed file itself. For example,
    // with the current directory C:/work holding Functions.csv and the installed folder D:/inst/,
    // the two absolute paths differ, so a note is written.
    if (!used.isFile() || used.absoluteFilePath() == installed.absoluteFilePath())
        return;
    const QString note = WideMess(DataFileInUseNote)
                             .arg(QDir::toNativeSeparators(used.absoluteFilePath()),
                                  QDir::toNativeSeparators(installed.absoluteFilePath()));
    qCInfo(lcMain).noquote() << note;
    Log->traceMemo->appendPlainText(note);
}

bool TForm1::IsModuleConnected() const
{
    // A module counts as connected while the links have an active one.
    return Links->Active() != nullptr;
}

void TForm1::ShowStatusText(const QString &text)
{
    moduleLabel->setText(text);
}

void TForm1::SelectTreeLanguage(const QString &languageName)
{
    Trees->SelectDescriptionLanguage(languageName);
}

void TForm1::RebuildComposedTexts()
{
    Trees->RefreshMessageTexts();
    Car->RefreshLanguage();
}

void TForm1::RelayoutForTexts()
{
    // The translation gave the status line its design text back.
    Connection->ShowIdentity();
    PasswordPromptLabel->setText(WideMess(PasswordPromptMessage));
    CaptionFitRelayout();
}

void TForm1::NoteIncompleteLanguage(const QString &note)
{
    LanguageNoteLabel->setText(note);
    LanguageNoteLabel->setToolTip(note);
    LanguageNoteLabel->show();
}

QList<QWidget *> TForm1::FormsToTranslate() const
{
    return QApplication::topLevelWidgets();
}

void TForm1::LoadTestingNumbers()
{
    // Slots PhoneNumber1 to PhoneNumber3 are read, and only values of exactly 11 characters are
    // listed. The list can therefore hold fewer than three entries.
    for (int i = 1; i <= 3; ++i) {
        const QString n =
            ReadSetting(QStringLiteral("Settings"), QStringLiteral("PhoneNumber%1").arg(i), QString());
        if (n.size() == 11)
            Log->testingNumberList->addItem(n);
    }
}

void TForm1::SaveTestingNumbers()
{
    for (int i = 1; i <= 3; ++i) {
        // All three slots are always written. A slot beyond the list's count gets an empty string,
        // which clears a number that was removed, and list items past the third are not saved.
        const QString n = i <= Log->testingNumberList->count() ? Log->testingNumberList->item(i - 1)->text() : QString();
        WriteSetting(QStringLiteral("Settings"), QStringLiteral("PhoneNumber%1").arg(i), n);
    }
}

bool TForm1::TraceToMemoAllowed() const
{
    // Lines also reach the memo while the Log page itself is shown: that is where they are read.
    const int page = pageControl->currentIndex();
    // The restricted mode never lets lines into the memo; otherwise they are allowed only on the
    // car and Log pages.
    return !Restricted && (page == CarPageIndex || page == LogPageIndex);
}

bool TForm1::FormCloseQuery()
{
    // The lamp timer is stopped and the device and latcher are marked as closing before FormClose
    // disconnects their signals. This query always allows the close.
    Connection->lampTimer->stop();
    Device->setClosing(true);
    if (Latcher)
        Latcher->setClosing(true);   // ends the base's waits too
    return true;
}

void TForm1::FormClose()
{
    Connection->PauseMs(100);
    disconnect(Device, &TRZ4M::OnState, nullptr, nullptr);
    Connection->PauseMs(100);
    disconnect(Device, &TRZ4M::OnUsart, nullptr, nullptr);
    // Geometry is stored only in the normal layout and when the window is not minimized, so a
    // minimized or scrolled frame is not restored next time.
    if (!ScreenLayout.scroll && !isMinimized())
        WriteSetting(QStringLiteral("Settings"), QStringLiteral("WindowGeometry"), GeometryText(geometry()));
    if (TestingNumbers)
        SaveTestingNumbers();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // Once FormClose has run, later close events are accepted without asking or cleaning up again.
    if (closed) {
        event->accept();
        return;
    }
    // Edits not written are not lost without a word: write them, drop them, or stay.
    if (!closeAfterCheck && HasUnsavedEdits()) {
        const int answer = dialogs.messageBox(Dialogs::Kind::Confirmation, WideMess(36), WideMess(UnsavedEditsMessage),
                                               Dialogs::Yes | Dialogs::No | Dialogs::Cancel, WideMess(WriteButtonMessage),
                                               WideMess(DiscardButtonMessage), WideMess(40));
        if (answer == Dialogs::Cancel) {
            event->ignore();
            return;
        }
        if (answer == Dialogs::Yes) {
            event->ignore();
            closeAfterCheck = SaveSettings();
            return;
        }
    }
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    closed = true;
    FormClose();
    event->accept();
}

void TForm1::ShowPasswordRetry(bool visible)
{
    // The prompt text is set again on each call so it follows the current language. The password
    // prompt and button replace the connect prompt while they are visible.
    PasswordPromptLabel->setText(WideMess(PasswordPromptMessage));
    PasswordPromptLabel->setVisible(visible);
    ConnectPromptLabel->setVisible(!visible);
    PasswordButton->setVisible(visible);
}

void TForm1::WindowActivated()
{
    // On activation, focus is taken away from whichever child widget held it.
    if (QWidget *w = focusWidget())
        w->clearFocus();
}

void TForm1::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        WindowActivated();
    // The base handler still runs for every change event, including activation.
    QWidget::changeEvent(event);
}
