// The window's construction: its widgets, pages and layout, built before any flow.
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
    // The cable is painted first so that the body, spanning x 20 to 150, covers where the cable
    // starts at (150, 75).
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
    // The grey plug is drawn last, over the cable's end at (212, 130), which lies inside this
    // 200..214 by 122..138 rectangle.
    p.drawRect(QRectF(200, 122, 14, 16));
    return pix;
}
} // namespace

// The content column holds one grid cell shared by the start panel and the pages, with the bottom
// and status panels under it. The scroll area keeps both scroll bars off here;
// ApplySmallScreenLayout turns the vertical one on when the screen is too low. BuildPages has to
// run before StatusTrace is created, because that is where Log is made.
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
    // With a resizable widget the content follows the viewport's size. A scroll bar then only has
    // something to scroll once Content's minimum height exceeds the viewport.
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
    stack->addWidget(BuildStartPanel(), 0, 0);
    // Both widgets sit in cell (0, 0), and the pages are added second, so they lie above the start
    // panel in the same space.
    stack->addWidget(BuildPages(), 0, 0);
    // Stretch 1 gives the shared cell all spare height; the bottom and status panels keep their
    // hinted heights.
    column->addLayout(stack, 1);
    column->addWidget(BuildBottomPanel());
    column->addWidget(BuildStatusPanel());

    // Log must already exist here: it is created in BuildPages, which runs inside the stack
    // construction above.
    Status = new StatusTrace(Log, *this, this);
    connect(Log->ClearLogButton, &QPushButton::clicked, this, [this] { Status->Clear(); });
    connect(Log->addTestingNumberButton, &QPushButton::clicked, this, [this] {
        const QString number = Log->testingNumberEdit->text().trimmed();
        // Only a trimmed text of exactly 11 characters is taken, and the list holds at most 3. For
        // example, " 12345678901 " is added and the edit cleared, while a 10-character text or a
        // fourth number is ignored and stays in the edit.
        if (number.size() == 11 && Log->testingNumberList->count() < 3) {
            Log->testingNumberList->addItem(number);
            Log->testingNumberEdit->clear();
        }
    });
}

// The start panel stacks the picture, the connect prompt, and the hidden base hint, password
// prompt and password button. A stretch of 2 above and 3 below sets this group a little above the
// vertical middle.
QWidget *TForm1::BuildStartPanel()
{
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
    // It shares the connect prompt's 18-point bold font, since it is shown in that prompt's place.
    PasswordPromptLabel->setFont(big);
    PasswordPromptLabel->setAlignment(Qt::AlignCenter);
    PasswordPromptLabel->setWordWrap(true);
    PasswordPromptLabel->hide();
    start->addWidget(PasswordPromptLabel);
    // After a cancelled USB password question: the way to enter it again.
    PasswordButton = Named<QPushButton>(QStringLiteral("PasswordButton"), QStringLiteral("Enter the USB password"), startPanel);
    PasswordButton->hide();
    // With AlignHCenter the button keeps its own width instead of spanning the column.
    start->addWidget(PasswordButton, 0, Qt::AlignHCenter);
    start->addStretch(3);
    return startPanel;
}

// Creates the log page and four empty sheets, names them, and adds them as tabs in the array's
// order, so the tab indexes follow that order (car first, engine start last).
QWidget *TForm1::BuildPages()
{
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
        // The log page may bring its own layout. Every other sheet gets a zero-margin vertical
        // layout, which SetPageContent (it calls layout()->addWidget unguarded) and
        // UpdateSearchBar (it casts to QVBoxLayout) depend on.
        if (!p.sheet->layout()) {
            auto *l = new QVBoxLayout(p.sheet);
            l->setContentsMargins(0, 0, 0, 0);
        }
        pageControl->addTab(p.sheet, QString::fromLatin1(p.caption));
    }
    return pageControl;
}

// The language label and combo stay on the left, and the stretch pushes the three buttons to the
// right edge. The base scan button starts hidden.
QWidget *TForm1::BuildBottomPanel()
{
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
    return bottomPanel;
}

// The status line.
QWidget *TForm1::BuildStatusPanel()
{
    statusPanel = new QWidget(Content);
    statusPanel->setObjectName(QStringLiteral("Panel2"));
    // Without autoFillBackground the grey Window colour set below would not be painted behind the
    // panel.
    statusPanel->setAutoFillBackground(true);
    QPalette statusPal = statusPanel->palette();
    statusPal.setColor(QPalette::Window, QColor(236, 236, 236));
    statusPanel->setPalette(statusPal);
    auto *status = new QHBoxLayout(statusPanel);
    status->setContentsMargins(6, 2, 6, 2);
    status->setSpacing(5);
    monitoringLamp = new LedWidget(QStringLiteral("VrUserLed34"), statusPanel);
    baseConnectedLamp = new LedWidget(QStringLiteral("VrUserLed40"), statusPanel);
    // Only the busy and refused lamps get their own colours, yellow and red; the other two use
    // LedWidget's default.
    baseBusyLamp = new LedWidget(QStringLiteral("VrUserLed41"), statusPanel, QColor(255, 200, 0));
    baseRefusedLamp = new LedWidget(QStringLiteral("VrUserLed42"), statusPanel, QColor(230, 0, 0));
    // All four lamps start hidden, as do the five labels below; only moduleLabel shows at first.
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
    // This stretch of 1 and the following stretch of 1 share the spare width, so the request and
    // answer labels and the base lamps stay at the right edge.
    status->addWidget(LanguageNoteLabel, 1);
    status->addStretch(1);
    status->addWidget(requestLabel);
    status->addWidget(answerLabel);
    status->addWidget(baseConnectedLamp);
    status->addWidget(baseBusyLamp);
    status->addWidget(baseRefusedLamp);
    return statusPanel;
}

// The timer is owned by the window and is not started here. Its object name is how Timer finds it
// later.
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
    // findChild searches all descendants and returns nullptr when no timer has this name. If two
    // timers share a name, which one comes back is not fixed.
    return findChild<QTimer *>(name);
}

// A positive options.screenHeight overrides the real screen. Otherwise the primary screen's height
// is used, or 768 when there is no screen. SmallScreenFor turns that height into the client size
// and whether the content must scroll.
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
        // A minimum height above the viewport's makes the resizable scroll area scroll rather than
        // squeeze the pages.
        Content->setMinimumHeight(ScreenLayout.scrollRange);
        Scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        Scroll->verticalScrollBar()->setTracking(true);
    }
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        // Centres the window on the available area. With an available area of 1920 by 1040 at the
        // origin, its centre is (959, 519); a window of 800 by 600 then moves to (559, 219). This
        // centring also stays in place when no stored geometry is restored below.
        move(avail.center() - QPoint(width() / 2, height() / 2));
        // The size and place the person left the window in, unless the screen needs scrolling.
        if (!ScreenLayout.scroll)
            if (const auto kept = RestoredGeometry(
                    ReadSetting(QStringLiteral("Settings"), QStringLiteral("WindowGeometry"), QString()), avail))
                setGeometry(*kept);
    }
}

// page indexes pageControl's tabs; an out-of-range index yields no sheet and nothing happens. The
// content is reparented to the sheet and appended to the sheet's layout from BuildPages, below
// whatever is already there.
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
    // Rows are only appended and never removed or checked for duplicates: a row registered twice
    // is fitted twice.
    captionRows.append({row, units});
}

void TForm1::CaptionFitRelayout()
{
    // Rows are fitted in the order they were registered.
    for (const CaptionRow &r : captionRows)
        FitCaptionRow(r.row, r.units);
    // Widgets in layouts fit themselves once told their text changed.
    for (QWidget *w : findChildren<QWidget *>())
        w->updateGeometry();
}

// A single SearchBar is shared by the car and settings pages. Each time one of them is shown, the
// bar is moved to the top of that page's layout; it is hidden whenever the page control is hidden
// or another page is current.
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
    // Showing or hiding the page control re-evaluates the search bar, so it never stays visible
    // over a hidden page control. The event itself is passed on unchanged.
    if (watched == pageControl && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        UpdateSearchBar();
    return QWidget::eventFilter(watched, event);
}
