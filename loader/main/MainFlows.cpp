// The flows behind the window and their wiring to its pages, lamps and buttons.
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

void TForm1::CreateSettingsFlows()
{
    Trees = new TParameterTrees(this);
    // Started from a menu the current directory has none: the installed description serves.
    const QString functionsFile = DataFileOrInstalled(options.functionsFile);
    Trees->LoadFunctionsDescription(functionsFile, dialogs);
    if (QFileInfo(functionsFile).isFile())
        qCDebug(lcMain, "settings description %s", qUtf8Printable(QFileInfo(functionsFile).absoluteFilePath()));
    else
        qCWarning(lcMain, "no %s in %s nor in %s: the parameter trees stay empty", qUtf8Printable(functionsFile),
                  qUtf8Printable(QDir::currentPath()), qUtf8Printable(InstalledDataFolder()));
    AlarmSettings = new AlarmSettingsPage(*Trees);
    SetPageContent(SettingsPageIndex, AlarmSettings);
    // Below the tab row, in the page that shows a tree: the tabs stay where they are.
    SearchBar = new TreeSearchBar(*Trees, AlarmSheet);
    pageControl->installEventFilter(this);
    connect(pageControl, &QTabWidget::currentChanged, this, &TForm1::UpdateSearchBar);
    UpdateSearchBar();
    // The templates page is a tab sheet of its own, named as the language file knows it.
    auto *templatesPage = new ::TemplatesPage(*Trees);
    templatesPage->savePinBox()->setObjectName(QStringLiteral("SavePinCheckBox")); // its language file name
    const QString caption = pageControl->tabText(TemplatesPageIndex);
    pageControl->removeTab(TemplatesPageIndex);
    delete TemplatesSheet;
    TemplatesSheet = templatesPage;
    pageControl->insertTab(TemplatesPageIndex, templatesPage, caption);
    SetSettingsEditable(true); // "Save" and "Set default" only with a description

    // The device and base components exist from here on; their events reach the window's
    // handlers at steps 15 and 17.
    Stack = new ModuleStack(*Trees, dialogs, *this, *this, NewConnectionWidgets(), this);
    Device = &Stack->Device;
    Latcher = &Stack->Base;
    Links = &Stack->Links;
    Settings = &Stack->Flows;
    BaseFlow = &Stack->BaseFlow;
    Connection = &Stack->Connection;
    ReadOut = &Settings->ReadOut;
    Writer = &Settings->Writer;
    Templates = &Settings->Templates;
    Settings->ConnectTemplatesPage(templatesPage);
    new WindowHistory(*this, *templatesPage);

    // The read-out's progress lines, and how far a reading or a write is in the progress box.
    const auto showStep = [this](const QString &step) {
        if (Progress)
            Progress->SetStep(step);
    };
    connect(ReadOut, &TReadOut::progressShown, this, showStep);
    connect(Writer, &TWriteAll::progressShown, this, showStep);
    connect(ReadOut, &TReadOut::requestShown, requestLabel, &QLabel::setText);
    connect(ReadOut, &TReadOut::answerShown, answerLabel, &QLabel::setText);

    // One operation at a time on the link: a click during a poll, a ping or a reading is taken
    // once it is over, the change list first.
    connect(saveButton, &QPushButton::clicked, this, [this] { Links->Operations().WhenFree([this] { SaveSettings(); }); });
    connect(defaultsButton, &QPushButton::clicked, this, [this] { Writer->RestoreDefaults(); });
}

void TForm1::CreateCarFlows()
{
    CarView = new CarPageView;
    CarView->SetTreeView(new ParamTreeView(*Trees, Trees->VST2()));
    SetPageContent(CarPageIndex, CarView);
    CarHost = std::make_unique<TreesCarPageHost>(*Trees);
    Car = new CarSelectionFlow(*CarView, *Links, *CarHost, this);
    // In the background: the window does not wait for a large list (the car page does).
    Car->StartLoadingCarList(DataFileOrInstalled(GetDataFolder() + QStringLiteral("CANDATA_FULL.csv")));

    ConnectCarPage(*Trees, *Car);
    ConnectCarPage(*ReadOut, *Car);
    Review = new WriteReview(*Trees, *Writer, dialogs, this);
    connect(Review, &WriteReview::checkShown, this, [this] {
        if (std::exchange(closeAfterCheck, false))
            QTimer::singleShot(0, this, &QWidget::close);
    });

    EngineStart = new ::EngineStartPage;
    SetPageContent(EngineStartPageIndex, EngineStart);
    connect(EngineStart, &::EngineStartPage::tabVisibilityChanged, this,
            [this](bool visible) { pageControl->setTabVisible(EngineStartPageIndex, visible); });

    UpdateHost = std::make_unique<CarPageUpdateHost>(*Car, *Links, *this);
    connect(Car, &CarSelectionFlow::carListUnusable, this, [this](const QString &path) {
        const QString file = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
        SayStartProblem([file] { return WideMess(CarListUnusableMessage).arg(file); });
    });
    Update = new UpdateCheckFlow(Car->FullCarList(), *UpdateHost, this);
    Update->UpdateCheckTimer.setParent(Update);
    ConnectUpdateToCarPage(*Update, *Car);
    Update->UpdateCheckTimer.start();
}

std::unique_ptr<ConnectionWidgets> TForm1::NewConnectionWidgets()
{
    auto view = std::make_unique<ConnectionWidgets>();
    view->window = this;
    view->moduleLabel = moduleLabel;
    view->pingTimeOutLabel = pingTimeOutLabel;
    view->tooOldLabel = tooOldLabel;
    view->scanBaseButton = scanBaseButton;
    view->pageControl = pageControl;
    view->saveButton = saveButton;
    view->defaultsButton = defaultsButton;
    view->readCanOnConnectCheck = Log->readCanOnConnectCheck;
    for (int n = 1; n <= 30; ++n)
        view->Lamps[n] = Log->Lamp(n);
    view->Lamps[34] = monitoringLamp;
    view->Lamps[40] = baseConnectedLamp;
    view->Lamps[41] = baseBusyLamp;
    view->Lamps[42] = baseRefusedLamp;
    return view;
}

void TForm1::ConnectDevice()
{
    // 17. The base's parts of the window.
    ConnectBase();
    connect(Connection, &ConnectionSupervisor::moduleViewsCleared, EngineStart, &::EngineStartPage::ModuleDisconnected);
    connect(Connection, &ConnectionSupervisor::readingSucceeded, this, [this] {
        qCDebug(lcMain, "module read; parameter tree %s", Trees->TreeLoaded() ? "filled" : "without values");
        SetSettingsEditable(true);
        Update->ReadingCompleted();
        Review->ReadingSucceeded();
        // Settings a cut-short write to this module left behind, once the window is free again.
        QTimer::singleShot(0, Settings, [this] { Settings->Backups.OfferUnwritten(); });
    });
    connect(Connection, &ConnectionSupervisor::readingFailed, Review, &WriteReview::ReadingFailed);
    connect(Connection, &ConnectionSupervisor::passwordRetryShown, this, &TForm1::ShowPasswordRetry);
    connect(Connection, &ConnectionSupervisor::progressTitleChanged, this, &TForm1::SetProgressTitle);

    connect(Device, &TRZ4M::OnState, Status, &StatusTrace::OnState);
    connect(Device, &TRZ4M::OnUsart, Status, &StatusTrace::OnUsart);
    // The read-out's events are connected by the settings flows.
    connect(Device, &TRZ4M::OnAutoStartParameters, EngineStart, &::EngineStartPage::OnAutoStartParameters);
    connect(Log->readSettingsButton, &QPushButton::clicked, Connection, &ConnectionSupervisor::StartReadAll);
    connect(PasswordButton, &QPushButton::clicked, Connection, &ConnectionSupervisor::RetryPassword);
}

void TForm1::ConnectBase()
{
    connect(BaseFlow, &BaseLinkFlow::moduleCaptionChanged, this, [this](const QString &text) {
        moduleLabel->setText(text.isEmpty() ? QStringLiteral("No Module") : text); // message 26 before the language file
    });
    connect(BaseFlow, &BaseLinkFlow::tooOldShown, tooOldLabel, &QWidget::setVisible);
    connect(BaseFlow, &BaseLinkFlow::pingTimeOutShown, pingTimeOutLabel, &QWidget::setVisible);
    connect(BaseFlow, &BaseLinkFlow::scanningShown, scanningLabel, &QWidget::setVisible);
    connect(BaseFlow, &BaseLinkFlow::scanFailed, this, [this](const LinkFailure &failure) {
        TranslatedMessageBox(dialogs, BaseLinkFlow::ScanFailureText(failure), Dialogs::Kind::Error, Dialogs::Ok);
    });
    connect(BaseFlow, &BaseLinkFlow::scanButtonShown, scanBaseButton, &QWidget::setVisible);
    connect(BaseFlow, &BaseLinkFlow::scanButtonShown, BaseHintLabel, &QWidget::setVisible);
    // A new scan drops the chosen module: its settings stay in view but take no edits until the
    // next reading has ended.
    connect(scanBaseButton, &QPushButton::clicked, this, [this] { SetSettingsEditable(false); });
    connect(scanBaseButton, &QPushButton::clicked, BaseFlow, &BaseLinkFlow::ScanForAnotherBase);
}
