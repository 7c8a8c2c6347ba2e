#include "Main.h"
#include "Logging.h"

#include "AppSettings.h"
#include "BaseLinkFlow.h"
#include "HFLatcherSDK.h"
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
#include "RZ4M_SDK.h"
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

namespace {
// The start picture: a module on its cable.
QPixmap StartPicture()
{
    QPixmap pix(220, 150);
    pix.fill(Qt::white);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath cable;
    cable.moveTo(150, 75);
    cable.cubicTo(190, 75, 170, 130, 212, 130);
    p.setPen(QPen(QColor(70, 70, 70), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(cable);
    p.setPen(QPen(QColor(40, 40, 40), 2));
    p.setBrush(QColor(50, 55, 62));
    p.drawRoundedRect(QRectF(20, 30, 130, 90), 12, 12);
    p.setBrush(QColor(232, 116, 0));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(30, 40, 110, 18), 5, 5);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setBold(true);
    f.setPointSize(16);
    p.setFont(f);
    p.drawText(QRectF(20, 64, 130, 40), Qt::AlignCenter, QStringLiteral("RZ4M"));
    p.setBrush(QColor(0, 200, 0));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(38, 108), 4, 4);
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(200, 122, 14, 16));
    return pix;
}
} // namespace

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

void TForm1::BuildWidgets()
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Scroll = new QScrollArea(this);
    Scroll->setObjectName(QStringLiteral("ScrollBox"));
    Scroll->setFrameShape(QFrame::NoFrame);
    Scroll->setWidgetResizable(true);
    Scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(Scroll);
    Content = new QWidget;
    Content->setObjectName(QStringLiteral("Content"));
    Scroll->setWidget(Content);

    auto *column = new QVBoxLayout(Content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The pages and, behind them, the start picture.
    auto *stack = new QGridLayout;
    startPanel = new QWidget(Content);
    startPanel->setObjectName(QStringLiteral("Panel3"));
    auto *start = new QVBoxLayout(startPanel);
    start->addStretch(2);
    startPicture = new QLabel(startPanel);
    startPicture->setObjectName(QStringLiteral("Image1"));
    startPicture->setPixmap(StartPicture());
    startPicture->setAlignment(Qt::AlignCenter);
    start->addWidget(startPicture);
    ConnectPromptLabel = Named<QLabel>(QStringLiteral("ConnectPromptLabel"), QStringLiteral("Please connect LMT2 module..."), startPanel);
    QFont big = ConnectPromptLabel->font();
    big.setPointSize(18);
    big.setBold(true);
    ConnectPromptLabel->setFont(big);
    ConnectPromptLabel->setAlignment(Qt::AlignCenter);
    ConnectPromptLabel->setWordWrap(true);
    start->addWidget(ConnectPromptLabel);
    // With only a base plugged in: what to do next.
    BaseHintLabel = Named<QLabel>(QStringLiteral("BaseHintLabel"),
                                  QStringLiteral("A programming base is connected: \"Scan for another base\" finds the modules within its reach."),
                                  startPanel);
    BaseHintLabel->setAlignment(Qt::AlignCenter);
    BaseHintLabel->setWordWrap(true);
    BaseHintLabel->hide();
    start->addWidget(BaseHintLabel);
    // After a cancelled USB password question it stands in for the connect prompt: the module is
    // there and waits for its password.
    PasswordPromptLabel = new QLabel(startPanel);
    PasswordPromptLabel->setObjectName(QStringLiteral("PasswordPromptLabel"));
    PasswordPromptLabel->setFont(big);
    PasswordPromptLabel->setAlignment(Qt::AlignCenter);
    PasswordPromptLabel->setWordWrap(true);
    PasswordPromptLabel->hide();
    start->addWidget(PasswordPromptLabel);
    // After a cancelled USB password question: the way to enter it again.
    PasswordButton = Named<QPushButton>(QStringLiteral("PasswordButton"), QStringLiteral("Enter the USB password"), startPanel);
    PasswordButton->hide();
    start->addWidget(PasswordButton, 0, Qt::AlignHCenter);
    start->addStretch(3);
    stack->addWidget(startPanel, 0, 0);

    pageControl = new PageControl(Content);
    Log = new LogPage;
    Log->setMinimumWidth(1); // longer translations squeeze the lamp groups, not widen the window
    CarSheet = new QWidget;
    AlarmSheet = new QWidget;
    TemplatesSheet = new QWidget;
    EngineStartSheet = new QWidget;
    const struct {
        QWidget *sheet;
        const char *name, *caption;
    } pages[] = {
        {CarSheet, "CarPage", "Car selection"},
        {AlarmSheet, "AlarmPage", "Alarm system settings"},
        {TemplatesSheet, "TemplatesPage", "Templates"},
        {Log, "LogPage", "Log"},
        {EngineStartSheet, "EngineStartPage", "Automatic engine start settings"},
    };
    for (const auto &p : pages) {
        p.sheet->setObjectName(QString::fromLatin1(p.name));
        if (!p.sheet->layout()) {
            auto *l = new QVBoxLayout(p.sheet);
            l->setContentsMargins(0, 0, 0, 0);
        }
        pageControl->addTab(p.sheet, QString::fromLatin1(p.caption));
    }
    stack->addWidget(pageControl, 0, 0);
    column->addLayout(stack, 1);

    // Bottom panel.
    bottomPanel = new QWidget(Content);
    bottomPanel->setObjectName(QStringLiteral("Panel1"));
    auto *bottom = new QHBoxLayout(bottomPanel);
    bottom->setContentsMargins(6, 4, 6, 4);
    bottom->setSpacing(5);
    LanguageLabel = Named<QLabel>(QStringLiteral("LanguageLabel"), QStringLiteral("Language:"), bottomPanel);
    languageCombo = new QComboBox(bottomPanel);
    languageCombo->setObjectName(QStringLiteral("ComboBox6"));
    languageCombo->setMinimumWidth(110);
    saveButton = Named<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Save"), bottomPanel);
    defaultsButton = Named<QPushButton>(QStringLiteral("Button11"), QStringLiteral("Set default"), bottomPanel);
    scanBaseButton = Named<QPushButton>(QStringLiteral("TntButton21"), QStringLiteral("Scan for another base"), bottomPanel);
    scanBaseButton->hide();
    bottom->addWidget(LanguageLabel);
    bottom->addWidget(languageCombo);
    bottom->addStretch(1);
    bottom->addWidget(scanBaseButton);
    bottom->addWidget(defaultsButton);
    bottom->addWidget(saveButton);
    column->addWidget(bottomPanel);

    // Status line.
    statusPanel = new QWidget(Content);
    statusPanel->setObjectName(QStringLiteral("Panel2"));
    statusPanel->setAutoFillBackground(true);
    QPalette statusPal = statusPanel->palette();
    statusPal.setColor(QPalette::Window, QColor(236, 236, 236));
    statusPanel->setPalette(statusPal);
    auto *status = new QHBoxLayout(statusPanel);
    status->setContentsMargins(6, 2, 6, 2);
    status->setSpacing(5);
    monitoringLamp = new LedWidget(QStringLiteral("VrUserLed34"), statusPanel);
    baseConnectedLamp = new LedWidget(QStringLiteral("VrUserLed40"), statusPanel);
    baseBusyLamp = new LedWidget(QStringLiteral("VrUserLed41"), statusPanel, QColor(255, 200, 0));
    baseRefusedLamp = new LedWidget(QStringLiteral("VrUserLed42"), statusPanel, QColor(230, 0, 0));
    for (LedWidget *led : {monitoringLamp, baseConnectedLamp, baseBusyLamp, baseRefusedLamp})
        led->hide();
    moduleLabel = Named<QLabel>(QStringLiteral("TntLabel2"), QStringLiteral("No Module"), statusPanel);
    pingTimeOutLabel = Named<QLabel>(QStringLiteral("TntLabel65"), QStringLiteral("(Ping TimeOut)"), statusPanel);
    scanningLabel = Named<QLabel>(QStringLiteral("TntLabel68"), QStringLiteral("Scaning for bases..."), statusPanel);
    tooOldLabel = Named<QLabel>(QStringLiteral("TntLabel78"), QStringLiteral("Please connect LMT2 module..."), statusPanel);
    tooOldLabel->setStyleSheet(QStringLiteral("color: rgb(200,0,0);"));
    requestLabel = Named<QLabel>(QStringLiteral("TntLabel66"), QString(), statusPanel);
    answerLabel = Named<QLabel>(QStringLiteral("TntLabel67"), QString(), statusPanel);
    for (QLabel *l : {pingTimeOutLabel, scanningLabel, tooOldLabel, requestLabel, answerLabel})
        l->hide();
    status->addWidget(monitoringLamp);
    status->addWidget(moduleLabel);
    status->addWidget(pingTimeOutLabel);
    status->addWidget(scanningLabel);
    status->addWidget(tooOldLabel);
    // Says once that the chosen language lacks texts (they show in English).
    LanguageNoteLabel = new QLabel(statusPanel);
    LanguageNoteLabel->setObjectName(QStringLiteral("LanguageNoteLabel"));
    LanguageNoteLabel->setStyleSheet(QStringLiteral("color: rgb(160,80,0);"));
    LanguageNoteLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred); // never widens the window
    LanguageNoteLabel->hide();
    status->addWidget(LanguageNoteLabel, 1);
    status->addStretch(1);
    status->addWidget(requestLabel);
    status->addWidget(answerLabel);
    status->addWidget(baseConnectedLamp);
    status->addWidget(baseBusyLamp);
    status->addWidget(baseRefusedLamp);
    column->addWidget(statusPanel);

    Status = new StatusTrace(Log, *this, this);
    connect(Log->ClearLogButton, &QPushButton::clicked, this, [this] { Status->Clear(); });
    connect(Log->addTestingNumberButton, &QPushButton::clicked, this, [this] {
        const QString number = Log->testingNumberEdit->text().trimmed();
        if (number.size() == 11 && Log->testingNumberList->count() < 3) {
            Log->testingNumberList->addItem(number);
            Log->testingNumberEdit->clear();
        }
    });
}

QTimer *TForm1::AddTimer(const QString &name, int interval, bool singleShot)
{
    auto *t = new QTimer(this);
    t->setObjectName(name);
    t->setInterval(interval);
    t->setSingleShot(singleShot);
    return t;
}

QTimer *TForm1::Timer(const QString &name) const
{
    return findChild<QTimer *>(name);
}

void TForm1::FormCreate()
{
    // The data folder is made at start (Settings.ini, backups and the car list live there): an
    // installer's first choice of language is kept from the first start on.
    if (QString why; !MakeDataFolder(&why)) {
        const QString folder = QDir::toNativeSeparators(GetDataFolder());
        qCWarning(lcMain, "data folder %s not made: %s", qUtf8Printable(folder), qUtf8Printable(why));
        SayStartProblem([folder, why] { return WideMess(DataFolderNotMadeMessage).arg(folder, why); });
    }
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
    Restricted = access.Restricted;
    OpenPagesAtStart = access.OpenPagesAtStart;
    TestingNumbers = access.TestingNumbers;
    // 12. The testing numbers live on the Log page, so their mode keeps it.
    if (Restricted && !TestingNumbers)
        pageControl->setTabVisible(LogPageIndex, false);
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
        NoteDataFileInUse(functionsInUse);
        NoteDataFileInUse(Language->languageFile());
        languageStarted = true;
        const QList<std::function<QString()>> problems = std::exchange(startProblems, {});
        for (const auto &text : problems)
            TranslatedMessageBox(dialogs, text(), Dialogs::Kind::Error, Dialogs::Ok);
    });
    Language->start();
}

void TForm1::SayStartProblem(std::function<QString()> text)
{
    if (languageStarted)
        TranslatedMessageBox(dialogs, text(), Dialogs::Kind::Error, Dialogs::Ok);
    else
        startProblems.append(std::move(text));
}

void TForm1::NoteDataFileInUse(const QString &path)
{
    const QFileInfo used(path);
    const QFileInfo installed(InstalledDataFolder() + used.fileName());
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
    CarView->SetTreeView(new ParamTreeView(*Trees, Trees->VST2));
    SetPageContent(CarPageIndex, CarView);
    CarHost = std::make_unique<TreesCarPageHost>(*Trees);
    Car = new CarSelectionFlow(*CarView, *Links, *CarHost, this);
    Car->ApplyParamsTimer.setParent(Car);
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
    Update = new UpdateCheckFlow(Car->FullCarList, *UpdateHost, this);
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
        qCDebug(lcMain, "module read; parameter tree %s", Trees->TreeLoaded ? "filled" : "without values");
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
    connect(BaseFlow, &BaseLinkFlow::scanButtonShown, scanBaseButton, &QWidget::setVisible);
    connect(BaseFlow, &BaseLinkFlow::scanButtonShown, BaseHintLabel, &QWidget::setVisible);
    // A new scan drops the chosen module: its settings stay in view but take no edits until the
    // next reading has ended.
    connect(scanBaseButton, &QPushButton::clicked, this, [this] { SetSettingsEditable(false); });
    connect(scanBaseButton, &QPushButton::clicked, BaseFlow, &BaseLinkFlow::ScanForAnotherBase);
}

void TForm1::ApplySmallScreenLayout()
{
    int screenHeight = options.screenHeight;
    if (screenHeight <= 0) {
        const QScreen *screen = QGuiApplication::primaryScreen();
        screenHeight = screen ? screen->geometry().height() : 768;
    }
    ScreenLayout = SmallScreenFor(screenHeight);
    resize(ScreenLayout.clientWidth, ScreenLayout.clientHeight);
    if (ScreenLayout.scroll) {
        Content->setMinimumHeight(ScreenLayout.scrollRange);
        Scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        Scroll->verticalScrollBar()->setTracking(true);
    }
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        move(avail.center() - QPoint(width() / 2, height() / 2));
        // The size and place the person left the window in, unless the screen needs scrolling.
        if (!ScreenLayout.scroll)
            if (const auto kept = RestoredGeometry(
                    ReadSetting(QStringLiteral("Settings"), QStringLiteral("WindowGeometry"), QString()), avail))
                setGeometry(*kept);
    }
}

void TForm1::LoadTestingNumbers()
{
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
        const QString n = i <= Log->testingNumberList->count() ? Log->testingNumberList->item(i - 1)->text() : QString();
        WriteSetting(QStringLiteral("Settings"), QStringLiteral("PhoneNumber%1").arg(i), n);
    }
}

void TForm1::SetPageContent(Page page, QWidget *content)
{
    QWidget *sheet = pageControl->widget(page);
    if (!sheet || !content)
        return;
    // A page wider than the window squeezes its rows rather than widening the window.
    content->setMinimumWidth(1);
    content->setParent(sheet);
    sheet->layout()->addWidget(content);
}

void TForm1::RegisterCaptionRow(const QList<QWidget *> &row, const QList<QWidget *> &units)
{
    captionRows.append({row, units});
}

void TForm1::CaptionFitRelayout()
{
    for (const CaptionRow &r : captionRows)
        FitCaptionRow(r.row, r.units);
    // Widgets in layouts fit themselves once told their text changed.
    for (QWidget *w : findChildren<QWidget *>())
        w->updateGeometry();
}

bool TForm1::TraceToMemoAllowed() const
{
    // Lines also reach the memo while the Log page itself is shown: that is where they are read.
    const int page = pageControl->currentIndex();
    return !Restricted && (page == CarPageIndex || page == LogPageIndex);
}

bool TForm1::FormCloseQuery()
{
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
    if (!ScreenLayout.scroll && !isMinimized())
        WriteSetting(QStringLiteral("Settings"), QStringLiteral("WindowGeometry"), GeometryText(geometry()));
    if (TestingNumbers)
        SaveTestingNumbers();
}

void TForm1::closeEvent(QCloseEvent *event)
{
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

void TForm1::SetSettingsEditable(bool editable)
{
    pageControl->setEnabled(editable);
    // Without a description (Functions.csv missing) the trees are empty: there is nothing to write.
    const bool described = Trees->VT.root()->childCount() > 0 || Trees->VST2.root()->childCount() > 0;
    saveButton->setEnabled(editable && described);
    defaultsButton->setEnabled(editable && described);
}

void TForm1::SetWindowEnabled(bool enabled)
{
    setEnabled(enabled);
}

void TForm1::SetProgressTitle(const QString &title)
{
    if (Progress)
        Progress->SetTitle(title);
}

void TForm1::StartConnectReading()
{
    Connection->StartReadAll();
}

CarChoice TForm1::Choice() const
{
    return Car ? Car->Choice() : CarChoice{};
}

bool TForm1::SaveSettings()
{
    WritePlan plan = Writer->SavePlan();
    if (!Review->ConfirmSave(plan))
        return false;
    Latcher->ClearDiagnosticLines();
    return Writer->Write(plan);
}

bool TForm1::HasUnsavedEdits()
{
    if (!Trees->ModuleMapValid || Writer->ActiveSerial().isEmpty() || !saveButton->isEnabled())
        return false;
    return !WritePreview(*Trees, Writer->SavePlan()).NothingChanges();
}

void TForm1::ShowPasswordRetry(bool visible)
{
    PasswordPromptLabel->setText(WideMess(PasswordPromptMessage));
    PasswordPromptLabel->setVisible(visible);
    ConnectPromptLabel->setVisible(!visible);
    PasswordButton->setVisible(visible);
}

void TForm1::UpdateSearchBar()
{
    const int page = pageControl->currentIndex();
    const bool shown = !pageControl->isHidden() && (page == CarPageIndex || page == SettingsPageIndex);
    if (shown)
        if (auto *layout = qobject_cast<QVBoxLayout *>(pageControl->widget(page)->layout());
            layout && layout->indexOf(SearchBar) != 0)
            layout->insertWidget(0, SearchBar);
    SearchBar->setVisible(shown);
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == pageControl && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        UpdateSearchBar();
    return QWidget::eventFilter(watched, event);
}

void TForm1::WindowActivated()
{
    if (QWidget *w = focusWidget())
        w->clearFocus();
}

void TForm1::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        WindowActivated();
    QWidget::changeEvent(event);
}
