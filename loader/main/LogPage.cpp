/*
 * Builds the Log page: a status group of lamps, the trace text box, a hidden testing panel, a
 * bottom row of buttons and check boxes, and the read-on-connect check box. Each lamp made through
 * lamp() is stored under its number, and Lamp(n) finds it later for the connection code. Every
 * widget gets a fixed object name.
 */
#include "LogPage.h"

#include "LedWidget.h"
#include "NamedWidgets.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Pairs a lamp number with its caption for the table-driven groups.
struct LampRow {
    int lamp;
    const char *text;
};

QLabel *label(const char *name, const char *text, QWidget *parent)
{
    return Named<QLabel>(QString::fromLatin1(name), QString::fromLatin1(text), parent);
}
} // namespace

LogPage::LogPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LogPage"));
    // All thirty slots exist before any lamp is built, so lamp() can fill them by index in any
    // order.
    for (int n = 1; n <= 30; ++n)
        lamps.append(nullptr);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->setSpacing(4);
    page->addWidget(buildStatusGroup());

    traceMemo = new QPlainTextEdit(this);
    traceMemo->setObjectName(QStringLiteral("Memo1"));
    traceMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    traceMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    page->addWidget(traceMemo, 1);

    page->addWidget(buildTestingPanel());
    page->addLayout(buildBottomRow());

    readCanOnConnectCheck = new QCheckBox(QStringLiteral("Read DRW-CAN settings on connect"), this);
    readCanOnConnectCheck->setObjectName(QStringLiteral("TntCheckBox27"));
    readCanOnConnectCheck->setChecked(true);
    page->addWidget(readCanOnConnectCheck);
}

LedWidget *LogPage::lamp(int n, QWidget *parent, const char *caption, QColor colour)
{
    auto *led = new LedWidget(QStringLiteral("VrUserLed%1").arg(n), parent, colour);
    led->setText(QString::fromLatin1(caption));
    // n must be from 1 to 30. A number used twice is overwritten, and the earlier lamp stays on
    // the page but leaves the table.
    lamps[n - 1] = led;
    return led;
}

QWidget *LogPage::buildStatusGroup()
{
    auto *status = Named<QGroupBox>(QStringLiteral("StatusGroup"), QStringLiteral("Status"), this);
    auto *statusLayout = new QGridLayout(status);
    statusLayout->setContentsMargins(6, 4, 6, 6);
    statusLayout->setHorizontalSpacing(6);
    // Modem flags and modem control span both rows on the left; the TCP engine sits above the
    // module flags in the third column.
    statusLayout->addWidget(buildModemFlags(status), 0, 0, 2, 1);
    statusLayout->addWidget(buildModemControl(status), 0, 1, 2, 1);
    statusLayout->addWidget(buildTcpEngine(status), 0, 2);
    statusLayout->addWidget(buildModuleFlags(status), 1, 2);
    return status;
}

QWidget *LogPage::buildModemFlags(QWidget *status)
{
    // MC55i Flags: one lamp per flag bit.
    auto *flags = Named<QGroupBox>(QStringLiteral("McFlagsGroup"), QStringLiteral("MC55i Flags"), status);
    auto *flagsLayout = new QVBoxLayout(flags);
    flagsLayout->setSpacing(2);
    // Lamps 1 to 7, one per row from the top.
    const LampRow flagRows[] = {{1, "Powered Up"}, {2, "Present"},      {3, "Setted Up"}, {4, "GSM Attached"},
                                {5, "Opening conn"}, {6, "Connected"}, {7, "TCP Sending"}};
    for (const LampRow &r : flagRows)
        flagsLayout->addWidget(lamp(r.lamp, flags, r.text));
    flagsLayout->addStretch(1);
    return flags;
}

QWidget *LogPage::buildModemControl(QWidget *status)
{
    // MC55i Control: request and process lamp of each modem operation.
    auto *control = Named<QGroupBox>(QStringLiteral("McControlGroup"), QStringLiteral("MC55i Control"), status);
    auto *controlLayout = new QGridLayout(control);
    controlLayout->setVerticalSpacing(2);
    controlLayout->addWidget(label("RequestLabel", "Request", control), 0, 1);
    controlLayout->addWidget(label("ProcessLabel", "Process", control), 0, 2);
    const struct {
        const char *name, *text;
    } operations[] = {{"CheckPresentLabel", "CheckPresent"}, {"SetupLabel", "Setup"},
                      {"GetFlagsLabel", "GetFlags"},         {"ResetLabel", "Reset"},
                      {"ConnectLabel", "Connect"},           {"TcpSendLabel", "TCP send"},
                      {"ReadDataLabel", "Read Data"},        {"DisconnectLabel", "Disconnect"}};
    // Row i+1 holds operation i with its green request lamp 8+2i and its amber process lamp 9+2i.
    // Reset, with i 3, gets lamps 14 and 15, and the eight rows together use lamps 8 to 23.
    for (int i = 0; i < 8; ++i) {
        controlLayout->addWidget(label(operations[i].name, operations[i].text, control), i + 1, 0);
        controlLayout->addWidget(lamp(8 + 2 * i, control), i + 1, 1, Qt::AlignHCenter);
        controlLayout->addWidget(lamp(9 + 2 * i, control, "", QColor(255, 200, 0)), i + 1, 2, Qt::AlignHCenter);
    }
    // Row 9, below the last operation, takes the spare height so that the rows stay packed at the
    // top.
    controlLayout->setRowStretch(9, 1);
    return control;
}

QWidget *LogPage::buildTcpEngine(QWidget *status)
{
    // TCP Engine: four lamps and two counters.
    auto *tcp = Named<QGroupBox>(QStringLiteral("TcpEngineGroup"), QStringLiteral("TCP Engine"), status);
    auto *tcpLayout = new QGridLayout(tcp);
    tcpLayout->setVerticalSpacing(2);
    // Lamps 24 to 27, each spanning both columns above the two counter rows.
    const LampRow tcpRows[] = {{24, "Connecting"}, {25, "Connected"}, {26, "Sending"}, {27, "MessageSent"}};
    int row = 0;
    for (const LampRow &r : tcpRows)
        tcpLayout->addWidget(lamp(r.lamp, tcp, r.text), row++, 0, 1, 2);
    // The counters start at 0; their labels are kept as members so they can be updated.
    messagesWaitingLabel = label("Label31", "0", tcp);
    messagesSentLabel = label("Label33", "0", tcp);
    tcpLayout->addWidget(label("BuffMessLabel", "Buff mess cnt:", tcp), row, 0);
    tcpLayout->addWidget(messagesWaitingLabel, row++, 1);
    tcpLayout->addWidget(label("SentMessLabel", "Sent mess cnt:", tcp), row, 0);
    tcpLayout->addWidget(messagesSentLabel, row++, 1);
    return tcp;
}

QWidget *LogPage::buildModuleFlags(QWidget *status)
{
    // LMT2 Flags: the module's own status bits and the GSM signal level.
    auto *lmt = Named<QGroupBox>(QStringLiteral("Lmt2FlagsGroup"), QStringLiteral("LMT2 Flags"), status);
    auto *lmtLayout = new QVBoxLayout(lmt);
    lmtLayout->setSpacing(2);
    // Lamps 28 to 30 complete the numbering; Error is red.
    lmtLayout->addWidget(lamp(28, lmt, "Busy"));
    lmtLayout->addWidget(lamp(29, lmt, "Monitoring"));
    lmtLayout->addWidget(lamp(30, lmt, "Error", QColor(230, 0, 0)));
    lmtLayout->addWidget(label("GsmSignalLabel", "GSM signal", lmt));
    // Fifteen segments, which by its size hint makes the bar 62 pixels wide.
    signalLevelBar = new LevelBar(QStringLiteral("VrLevelBar1"), 15, lmt);
    lmtLayout->addWidget(signalLevelBar);
    return lmt;
}

QWidget *LogPage::buildTestingPanel()
{
    TestingPanel = new QWidget(this);
    TestingPanel->setObjectName(QStringLiteral("Panel4"));
    auto *testing = new QHBoxLayout(TestingPanel);
    testing->setContentsMargins(0, 0, 0, 0);
    testingNumberList = new QListWidget(TestingPanel);
    testingNumberList->setObjectName(QStringLiteral("ListBox1"));
    testingNumberList->setMaximumHeight(56);
    testingNumberEdit = new QLineEdit(TestingPanel);
    testingNumberEdit->setObjectName(QStringLiteral("Edit1"));
    // The limit of 11 characters matches the placeholder's length.
    testingNumberEdit->setMaxLength(11);
    testingNumberEdit->setPlaceholderText(QStringLiteral("37060000000"));
    addTestingNumberButton = new QPushButton(QStringLiteral("Prideti nr"), TestingPanel);
    addTestingNumberButton->setObjectName(QStringLiteral("Button3"));
    testing->addWidget(testingNumberList, 1);
    testing->addWidget(testingNumberEdit);
    testing->addWidget(addTestingNumberButton);
    // Built hidden; TestingPanel is a public member, so the owner decides when it shows.
    TestingPanel->hide();
    return TestingPanel;
}

QLayout *LogPage::buildBottomRow()
{
    // The layout has no parent; addLayout in the constructor takes it over.
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(5);
    readSettingsButton = new QPushButton(QStringLiteral("Read settings"), this);
    readSettingsButton->setObjectName(QStringLiteral("TntButton19"));
    lockCheck = new QCheckBox(QStringLiteral("Lock"), this);
    lockCheck->setObjectName(QStringLiteral("CheckBox1"));
    registersToLogCheck = new QCheckBox(QStringLiteral("Put Registers into LOG"), this);
    registersToLogCheck->setObjectName(QStringLiteral("CheckBox12"));
    ClearLogButton = Named<QPushButton>(QStringLiteral("ClearLogButton"), QStringLiteral("Clear"), this);
    bottom->addWidget(readSettingsButton);
    bottom->addWidget(lockCheck);
    bottom->addWidget(registersToLogCheck);
    bottom->addStretch(1);
    bottom->addWidget(ClearLogButton);
    return bottom;
}

LedWidget *LogPage::Lamp(int n) const
{
    // Numbers outside 1 to 30 give null; once the constructor has run, every number inside has a
    // lamp.
    return n >= 1 && n <= lamps.size() ? lamps[n - 1] : nullptr;
}
