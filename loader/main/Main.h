#pragma once
#include <functional>
// TForm1, the loader's main window: creates the flows, owns the widgets and the timers that
// no flow owns, and wires them together. The behaviour lives in the flows.
#include "AccessModes.h"
#include "LanguageFlow.h"
#include "SettingsParts.h"
#include "StatusTrace.h"
#include "WindowLayout.h"

#include <QList>
#include <QWidget>

class Dialogs;
class LedWidget;
class LogPage;
class PageControl;
class ProgressDialog;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;
class AlarmSettingsPage;
class TreeSearchBar;
class CarPageView;
class CarSelectionFlow;
class TreesCarPageHost;
class EngineStartPage;
class UpdateCheckFlow;
class CarPageUpdateHost;
class ConnectionSupervisor;
class ConnectionWidgets;
class LanguageFlow;
class StatusTrace;
class TParameterTrees;
class TReadOut;
class TRZ4M;
class THFLatcher;
class BaseLinkFlow;
class ModuleStack;
class ModuleLinks;
class TSettingsFlows;
class TTemplates;
class TWriteAll;
class WriteReview;

class TForm1 : public QWidget, private LanguageWindow, private WriteAllWindow, private CarWriteStep,
               private TraceMemoWindow {
    Q_OBJECT
public:
    struct Options {
        int screenHeight = 0; // 0: the screen the window opens on
        QString languageFile;  // empty: comps.txt beside the executable
        QString functionsFile = QStringLiteral("Functions.csv"); // opened from the current directory
    };
    enum Page { CarPageIndex = 0, SettingsPageIndex = 1, TemplatesPageIndex = 2, LogPageIndex = 3, EngineStartPageIndex = 4 };

    explicit TForm1(Dialogs &dialogs, Options options);
    explicit TForm1(Dialogs &dialogs) : TForm1(dialogs, Options{}) {}
    ~TForm1() override;

    // Access switches, fixed at start.
    bool Restricted = true;
    bool OpenPagesAtStart = false;
    bool TestingNumbers = false;

    // Widgets, named as the language file knows them.
    QScrollArea *Scroll;
    QWidget *Content;
    PageControl *pageControl;
    QWidget *CarSheet, *AlarmSheet, *TemplatesSheet, *EngineStartSheet; // the Log page is Log
    QWidget *startPanel; // start picture and text, behind the pages
    QLabel *startPicture, *ConnectPromptLabel;
    QLabel *PasswordPromptLabel;
    QPushButton *PasswordButton;
    QLabel *BaseHintLabel;
    QWidget *bottomPanel; // bottom panel
    QLabel *LanguageLabel;
    QComboBox *languageCombo;
    QPushButton *saveButton, *defaultsButton, *scanBaseButton;
    QWidget *statusPanel; // status line
    QLabel *LanguageNoteLabel;
    QLabel *moduleLabel, *pingTimeOutLabel, *scanningLabel, *tooOldLabel, *requestLabel, *answerLabel;
    LedWidget *monitoringLamp, *baseConnectedLamp, *baseBusyLamp, *baseRefusedLamp;
    LogPage *Log;

    // Components and flows, created during start-up.
    TRZ4M *Device = nullptr;
    ConnectionSupervisor *Connection = nullptr;
    StatusTrace *Status = nullptr;
    LanguageFlow *Language = nullptr;
    TParameterTrees *Trees = nullptr;
    TReadOut *ReadOut = nullptr;
    TWriteAll *Writer = nullptr;
    WriteReview *Review = nullptr; // the change list before "Save", the check after it
    TTemplates *Templates = nullptr;
    AlarmSettingsPage *AlarmSettings = nullptr;
    TreeSearchBar *SearchBar = nullptr;
    CarPageView *CarView = nullptr;
    CarSelectionFlow *Car = nullptr;
    std::unique_ptr<TreesCarPageHost> CarHost; // what the car page needs of the window
    ::EngineStartPage *EngineStart = nullptr;
    UpdateCheckFlow *Update = nullptr;
    std::unique_ptr<CarPageUpdateHost> UpdateHost; // what the update check asks of the window
    TSettingsFlows *Settings = nullptr;
    THFLatcher *Latcher = nullptr;
    BaseLinkFlow *BaseFlow = nullptr;
    // The module links and the choice between them.
    ModuleLinks *Links = nullptr;
    // Owns the device, the base, the links, the settings flows, the base flow and supervision.
    ModuleStack *Stack = nullptr;
    ProgressDialog *Progress = nullptr;
    SmallScreenLayout ScreenLayout;

    // Timer of the timer table by name (nullptr when there is none).
    QTimer *Timer(const QString &name) const;
    // A page's content area: a flow's page widget goes in here.
    void SetPageContent(Page page, QWidget *content);
    // Rows of captioned controls that the caption fit places after a language change.
    void RegisterCaptionRow(const QList<QWidget *> &row, const QList<QWidget *> &units = {});
    void CaptionFitRelayout();
    // The search bar shows with the pages, on the two pages that hold a tree.
    void UpdateSearchBar();
    // The settings pages and "Save"/"Set default" take edits (false while a new scan runs);
    // the two buttons stay disabled while the trees have no description.
    void SetSettingsEditable(bool editable);
    // After a cancelled USB password question: the start screen says so and offers to enter it.
    void ShowPasswordRetry(bool visible);
    // Whether trace lines may enter the Log memo now.
    bool TraceToMemoAllowed() const override;

    Dialogs &Dlg() { return dialogs; }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // LanguageWindow
    bool IsModuleConnected() const override;
    void ShowStatusText(const QString &text) override;
    void SelectTreeLanguage(const QString &languageName) override;
    void RebuildComposedTexts() override;
    void RelayoutForTexts() override;
    void NoteIncompleteLanguage(const QString &note) override;
    QList<QWidget *> FormsToTranslate() const override;
    // WriteAllWindow
    void SetWindowEnabled(bool enabled) override;
    void SetProgressTitle(const QString &title) override;
    void StartConnectReading() override;
    // CarWriteStep: the car page's, once it exists
    CarChoice Choice() const override;

    void FormCreate();
    void BuildWidgets();
    // Its parts: the start picture with its prompts, the pages, the bottom panel, the status line.
    QWidget *BuildStartPanel();
    QWidget *BuildPages();
    QWidget *BuildBottomPanel();
    QWidget *BuildStatusPanel();
    void ApplySmallScreenLayout();
    void CreateSettingsFlows();
    void CreateCarFlows();
    // The window's parts that connection supervision drives.
    std::unique_ptr<ConnectionWidgets> NewConnectionWidgets();
    // The window's handlers of the device, supervision and the base flow.
    void ConnectDevice();
    void ConnectBase();
    void LoadTestingNumbers();
    void SaveTestingNumbers();
    bool FormCloseQuery();
    // "Save": the plan of the trees and the car page, its change list, the write. True when it
    // was written.
    bool SaveSettings();
    // Edits (or a template loaded) that no write has sent to the module in use.
    bool HasUnsavedEdits();
    // Closing asked to save first: the window closes once the write's check has had its say.
    bool closeAfterCheck = false;
    void FormClose();
    void WindowActivated();
    QTimer *AddTimer(const QString &name, int interval, bool singleShot);
    // A file found unusable at start is said once the chosen language is applied (at once after).
    void SayStartProblem(std::function<QString()> text);
    // A log line and a Log page line when path is not the installed file of its name.
    void NoteDataFileInUse(const QString &path);

    Dialogs &dialogs;
    bool languageStarted = false;
    QList<std::function<QString()>> startProblems;
    QString functionsInUse;
    Options options;
    bool closed = false;
    struct CaptionRow {
        QList<QWidget *> row, units;
    };
    QList<CaptionRow> captionRows;
};
