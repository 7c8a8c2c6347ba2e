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
#include "Kalbos.h"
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
    Panel3 = new QWidget(Content);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto *start = new QVBoxLayout(Panel3);
    start->addStretch(2);
    Image1 = new QLabel(Panel3);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(StartPicture());
    Image1->setAlignment(Qt::AlignCenter);
    start->addWidget(Image1);
    ConnectPromptLabel = Named<QLabel>(QStringLiteral("ConnectPromptLabel"), QStringLiteral("Please connect LMT2 module..."), Panel3);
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
                                  Panel3);
    BaseHintLabel->setAlignment(Qt::AlignCenter);
    BaseHintLabel->setWordWrap(true);
    BaseHintLabel->hide();
    start->addWidget(BaseHintLabel);
    // After a cancelled USB password question it stands in for the connect prompt: the module is
    // there and waits for its password.
    PasswordPromptLabel = new QLabel(Panel3);
    PasswordPromptLabel->setObjectName(QStringLiteral("PasswordPromptLabel"));
    PasswordPromptLabel->setFont(big);
    PasswordPromptLabel->setAlignment(Qt::AlignCenter);
    PasswordPromptLabel->setWordWrap(true);
    PasswordPromptLabel->hide();
    start->addWidget(PasswordPromptLabel);
    // After a cancelled USB password question: the way to enter it again.
    PasswordButton = Named<QPushButton>(QStringLiteral("PasswordButton"), QStringLiteral("Enter the USB password"), Panel3);
    PasswordButton->hide();
    start->addWidget(PasswordButton, 0, Qt::AlignHCenter);
    start->addStretch(3);
    stack->addWidget(Panel3, 0, 0);

    PC1 = new PageControl(Content);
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
        PC1->addTab(p.sheet, QString::fromLatin1(p.caption));
    }
    stack->addWidget(PC1, 0, 0);
    column->addLayout(stack, 1);

    // Bottom panel.
    Panel1 = new QWidget(Content);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *bottom = new QHBoxLayout(Panel1);
    bottom->setContentsMargins(6, 4, 6, 4);
    bottom->setSpacing(5);
    LanguageLabel = Named<QLabel>(QStringLiteral("LanguageLabel"), QStringLiteral("Language:"), Panel1);
    ComboBox6 = new QComboBox(Panel1);
    ComboBox6->setObjectName(QStringLiteral("ComboBox6"));
    ComboBox6->setMinimumWidth(110);
    Button1 = Named<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Save"), Panel1);
    Button11 = Named<QPushButton>(QStringLiteral("Button11"), QStringLiteral("Set default"), Panel1);
    TntButton21 = Named<QPushButton>(QStringLiteral("TntButton21"), QStringLiteral("Scan for another base"), Panel1);
    TntButton21->hide();
    bottom->addWidget(LanguageLabel);
    bottom->addWidget(ComboBox6);
    bottom->addStretch(1);
    bottom->addWidget(TntButton21);
    bottom->addWidget(Button11);
    bottom->addWidget(Button1);
    column->addWidget(Panel1);

    // Status line.
    Panel2 = new QWidget(Content);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setAutoFillBackground(true);
    QPalette statusPal = Panel2->palette();
    statusPal.setColor(QPalette::Window, QColor(236, 236, 236));
    Panel2->setPalette(statusPal);
    auto *status = new QHBoxLayout(Panel2);
    status->setContentsMargins(6, 2, 6, 2);
    status->setSpacing(5);
    VrUserLed34 = new LedWidget(QStringLiteral("VrUserLed34"), Panel2);
    VrUserLed40 = new LedWidget(QStringLiteral("VrUserLed40"), Panel2);
    VrUserLed41 = new LedWidget(QStringLiteral("VrUserLed41"), Panel2, QColor(255, 200, 0));
    VrUserLed42 = new LedWidget(QStringLiteral("VrUserLed42"), Panel2, QColor(230, 0, 0));
    for (LedWidget *led : {VrUserLed34, VrUserLed40, VrUserLed41, VrUserLed42})
        led->hide();
    TntLabel2 = Named<QLabel>(QStringLiteral("TntLabel2"), QStringLiteral("No Module"), Panel2);
    TntLabel65 = Named<QLabel>(QStringLiteral("TntLabel65"), QStringLiteral("(Ping TimeOut)"), Panel2);
    TntLabel68 = Named<QLabel>(QStringLiteral("TntLabel68"), QStringLiteral("Scaning for bases..."), Panel2);
    TntLabel78 = Named<QLabel>(QStringLiteral("TntLabel78"), QStringLiteral("Please connect LMT2 module..."), Panel2);
    TntLabel78->setStyleSheet(QStringLiteral("color: rgb(200,0,0);"));
    TntLabel66 = Named<QLabel>(QStringLiteral("TntLabel66"), QString(), Panel2);
    TntLabel67 = Named<QLabel>(QStringLiteral("TntLabel67"), QString(), Panel2);
    for (QLabel *l : {TntLabel65, TntLabel68, TntLabel78, TntLabel66, TntLabel67})
        l->hide();
    status->addWidget(VrUserLed34);
    status->addWidget(TntLabel2);
    status->addWidget(TntLabel65);
    status->addWidget(TntLabel68);
    status->addWidget(TntLabel78);
    // Says once that the chosen language lacks texts (they show in English).
    LanguageNoteLabel = new QLabel(Panel2);
    LanguageNoteLabel->setObjectName(QStringLiteral("LanguageNoteLabel"));
    LanguageNoteLabel->setStyleSheet(QStringLiteral("color: rgb(160,80,0);"));
    LanguageNoteLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred); // never widens the window
    LanguageNoteLabel->hide();
    status->addWidget(LanguageNoteLabel, 1);
    status->addStretch(1);
    status->addWidget(TntLabel66);
    status->addWidget(TntLabel67);
    status->addWidget(VrUserLed40);
    status->addWidget(VrUserLed41);
    status->addWidget(VrUserLed42);
    column->addWidget(Panel2);

    Status = new StatusTrace(Log, *this, this);
    connect(Log->ClearLogButton, &QPushButton::clicked, this, [this] { Status->Clear(); });
    connect(Log->Button3, &QPushButton::clicked, this, [this] {
        const QString number = Log->Edit1->text().trimmed();
        if (number.size() == 11 && Log->ListBox1->count() < 3) {
            Log->ListBox1->addItem(number);
            Log->Edit1->clear();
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
    // 1. The language files are not loaded yet.
    Kalbos::SetLanguagesLoaded(false);
    // 2. The engine-start tab appears when the module reports its settings.
    PC1->setTabVisible(EngineStartPageIndex, false);
    // 3.
    PC1->SetOwnerDraw(true);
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
    PC1->setCurrentIndex(CarPageIndex);
    // 11.
    const AccessSwitches access =
        AccessFromCode(ReadSetting(QStringLiteral("Settings"), QStringLiteral("Code"), QStringLiteral("0")));
    Restricted = access.Restricted;
    OpenPagesAtStart = access.OpenPagesAtStart;
    TestingNumbers = access.TestingNumbers;
    // 12. The testing numbers live on the Log page, so their mode keeps it.
    if (Restricted && !TestingNumbers)
        PC1->setTabVisible(LogPageIndex, false);
    if (TestingNumbers) {
        Log->TestingPanel->show();
        LoadTestingNumbers();
    }
    // 15.-16. The device's events to the window; 13. (Timer1) runs since the stack was built.
    ConnectDevice();
    // 14.
    if (!OpenPagesAtStart)
        Connection->ShowSettingsControls(false);
    // 17. The base component is built with the device (ModuleStack).
    // 18.
    Language = new LanguageFlow(this, ComboBox6, dialogs, *this, options.languageFile, this);
    Language->Timer3.setParent(Language);
    Language->start();
}

bool TForm1::IsModuleConnected() const
{
    return Links->Active() != nullptr;
}

void TForm1::ShowStatusText(const QString &text)
{
    TntLabel2->setText(text);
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
    SearchBar = new TreeSearchBar(*Trees, Content);
    static_cast<QVBoxLayout *>(Content->layout())->insertWidget(0, SearchBar);
    PC1->installEventFilter(this);
    connect(PC1, &QTabWidget::currentChanged, this, &TForm1::UpdateSearchBar);
    UpdateSearchBar();
    // The templates page is a tab sheet of its own, named as the language file knows it.
    auto *templatesPage = new ::TemplatesPage(*Trees);
    templatesPage->savePinBox()->setObjectName(QStringLiteral("SavePinCheckBox")); // its language file name
    const QString caption = PC1->tabText(TemplatesPageIndex);
    PC1->removeTab(TemplatesPageIndex);
    delete TemplatesSheet;
    TemplatesSheet = templatesPage;
    PC1->insertTab(TemplatesPageIndex, templatesPage, caption);
    SetSettingsEditable(true); // "Save" and "Set default" only with a description

    // The device and base components exist from here on; their events reach the window's
    // handlers at steps 15 and 17.
    Stack = new ModuleStack(*Trees, dialogs, *this, *this, NewConnectionWidgets(), this);
    Device = &Stack->Device;
    Latcher = &Stack->Base;
    DirectModule = &Stack->DirectModule;
    BaseModule = &Stack->BaseModule;
    Links = &Stack->Links;
    Settings = &Stack->Flows;
    BaseFlow = &Stack->BaseFlow;
    Connection = &Stack->Connection;
    ReadOut = &Settings->ReadOut;
    Writer = &Settings->Writer;
    Templates = &Settings->Templates;
    Templates->Folder = QCoreApplication::applicationDirPath();
    Settings->ConnectTemplatesPage(templatesPage);

    // The read-out's progress lines.
    connect(ReadOut, &TReadOut::requestShown, TntLabel66, &QLabel::setText);
    connect(ReadOut, &TReadOut::answerShown, TntLabel67, &QLabel::setText);

    connect(Button1, &QPushButton::clicked, this, [this] {
        if (!Review->ConfirmSave())
            return;
        Latcher->ClearListas();
        Writer->WriteAll(false);
    });
    connect(Button11, &QPushButton::clicked, this, [this] { Writer->RestoreDefaults(); });
}

void TForm1::CreateCarFlows()
{
    CarView = new CarPageView;
    CarView->SetTreeView(new ParamTreeView(*Trees, Trees->VST2));
    SetPageContent(CarPageIndex, CarView);
    CarHost = std::make_unique<TreesCarPageHost>(*Trees, Settings->Capture);
    Car = new CarSelectionFlow(*CarView, *Links, *CarHost, this);
    Car->ApplyParamsTimer.setParent(Car);
    // In the background: the window does not wait for a large list (the car page does).
    Car->StartLoadingCarList(DataFileOrInstalled(GetDataFolder() + QStringLiteral("CANDATA_FULL.csv")));

    ConnectCarPage(*Trees, *Car);
    ConnectCarPage(*ReadOut, *Car);
    Review = new WriteReview(*Trees, *Writer, *Car, dialogs, this);

    EngineStart = new ::EngineStartPage;
    SetPageContent(EngineStartPageIndex, EngineStart);
    connect(EngineStart, &::EngineStartPage::tabVisibilityChanged, this,
            [this](bool visible) { PC1->setTabVisible(EngineStartPageIndex, visible); });

    UpdateHost = std::make_unique<CarPageUpdateHost>(*Car, *Links, *this);
    Update = new UpdateCheckFlow(Car->FullCarList, *UpdateHost, this);
    Update->UpdateCheckTimer.setParent(Update);
    ConnectUpdateToCarPage(*Update, *Car);
    Update->UpdateCheckTimer.start();
}

std::unique_ptr<ConnectionWidgets> TForm1::NewConnectionWidgets()
{
    auto view = std::make_unique<ConnectionWidgets>();
    view->window = this;
    view->TntLabel2 = TntLabel2;
    view->TntLabel65 = TntLabel65;
    view->TntLabel78 = TntLabel78;
    view->TntButton21 = TntButton21;
    view->PC1 = PC1;
    view->Button1 = Button1;
    view->Button11 = Button11;
    view->TntCheckBox27 = Log->TntCheckBox27;
    for (int n = 1; n <= 30; ++n)
        view->Lamps[n] = Log->Lamp(n);
    view->Lamps[34] = VrUserLed34;
    view->Lamps[40] = VrUserLed40;
    view->Lamps[41] = VrUserLed41;
    view->Lamps[42] = VrUserLed42;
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
    connect(Log->TntButton19, &QPushButton::clicked, Connection, &ConnectionSupervisor::StartReadAll);
    connect(PasswordButton, &QPushButton::clicked, Connection, &ConnectionSupervisor::RetryPassword);
}

void TForm1::ConnectBase()
{
    connect(BaseFlow, &BaseLinkFlow::moduleCaptionChanged, this, [this](const QString &text) {
        TntLabel2->setText(text.isEmpty() ? QStringLiteral("No Module") : text); // message 26 before the language file
    });
    connect(BaseFlow, &BaseLinkFlow::tooOldShown, TntLabel78, &QWidget::setVisible);
    connect(BaseFlow, &BaseLinkFlow::pingTimeOutShown, TntLabel65, &QWidget::setVisible);
    connect(BaseFlow, &BaseLinkFlow::scanningShown, TntLabel68, &QWidget::setVisible);
    connect(BaseFlow, &BaseLinkFlow::scanButtonShown, TntButton21, &QWidget::setVisible);
    connect(BaseFlow, &BaseLinkFlow::scanButtonShown, BaseHintLabel, &QWidget::setVisible);
    // A new scan drops the chosen module: its settings stay in view but take no edits until the
    // next reading has ended.
    connect(TntButton21, &QPushButton::clicked, this, [this] { SetSettingsEditable(false); });
    connect(TntButton21, &QPushButton::clicked, BaseFlow, &BaseLinkFlow::TntButton21Click);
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
            Log->ListBox1->addItem(n);
    }
}

void TForm1::SaveTestingNumbers()
{
    for (int i = 1; i <= 3; ++i) {
        const QString n = i <= Log->ListBox1->count() ? Log->ListBox1->item(i - 1)->text() : QString();
        WriteSetting(QStringLiteral("Settings"), QStringLiteral("PhoneNumber%1").arg(i), n);
    }
}

void TForm1::SetPageContent(Page page, QWidget *content)
{
    QWidget *sheet = PC1->widget(page);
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
    const int page = PC1->currentIndex();
    return !Restricted && (page == CarPageIndex || page == LogPageIndex);
}

bool TForm1::FormCloseQuery()
{
    Connection->Timer1->stop();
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
    PC1->setEnabled(editable);
    // Without a description (Functions.csv missing) the trees are empty: there is nothing to write.
    const bool described = Trees->VT.root()->childCount() > 0 || Trees->VST2.root()->childCount() > 0;
    Button1->setEnabled(editable && described);
    Button11->setEnabled(editable && described);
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

bool TForm1::AutoSelected() const
{
    return Car && Car->AutoSelected();
}

void TForm1::ApplyCarChoice()
{
    if (Car)
        Car->ApplyStep();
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
    const int page = PC1->currentIndex();
    SearchBar->setVisible(!PC1->isHidden() && (page == CarPageIndex || page == SettingsPageIndex));
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == PC1 && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        UpdateSearchBar();
    return QWidget::eventFilter(watched, event);
}

void TForm1::TntFormActivate()
{
    if (QWidget *w = focusWidget())
        w->clearFocus();
}

void TForm1::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        TntFormActivate();
    QWidget::changeEvent(event);
}
