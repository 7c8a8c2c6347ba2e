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
struct LampRow {
    int lamp;
    const char *text;
};
} // namespace

LogPage::LogPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LogPage"));
    for (int n = 1; n <= 30; ++n)
        lamps.append(nullptr);
    auto lamp = [this](int n, QWidget *parent, const char *caption = "", QColor colour = QColor(0, 200, 0)) {
        auto *led = new LedWidget(QStringLiteral("VrUserLed%1").arg(n), parent, colour);
        led->setText(QString::fromLatin1(caption));
        lamps[n - 1] = led;
        return led;
    };
    auto label = [](const char *name, const char *text, QWidget *parent) {
        return Named<QLabel>(QString::fromLatin1(name), QString::fromLatin1(text), parent);
    };

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->setSpacing(4);

    auto *status = Named<QGroupBox>(QStringLiteral("StatusGroup"), QStringLiteral("Status"), this);
    auto *statusLayout = new QGridLayout(status);
    statusLayout->setContentsMargins(6, 4, 6, 6);
    statusLayout->setHorizontalSpacing(6);
    page->addWidget(status);

    // MC55i Flags: one lamp per flag bit.
    auto *flags = Named<QGroupBox>(QStringLiteral("McFlagsGroup"), QStringLiteral("MC55i Flags"), status);
    auto *flagsLayout = new QVBoxLayout(flags);
    flagsLayout->setSpacing(2);
    const LampRow flagRows[] = {{1, "Powered Up"}, {2, "Present"},      {3, "Setted Up"}, {4, "GSM Attached"},
                                {5, "Opening conn"}, {6, "Connected"}, {7, "TCP Sending"}};
    for (const LampRow &r : flagRows)
        flagsLayout->addWidget(lamp(r.lamp, flags, r.text));
    flagsLayout->addStretch(1);
    statusLayout->addWidget(flags, 0, 0, 2, 1);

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
    for (int i = 0; i < 8; ++i) {
        controlLayout->addWidget(label(operations[i].name, operations[i].text, control), i + 1, 0);
        controlLayout->addWidget(lamp(8 + 2 * i, control), i + 1, 1, Qt::AlignHCenter);
        controlLayout->addWidget(lamp(9 + 2 * i, control, "", QColor(255, 200, 0)), i + 1, 2, Qt::AlignHCenter);
    }
    controlLayout->setRowStretch(9, 1);
    statusLayout->addWidget(control, 0, 1, 2, 1);

    // TCP Engine: four lamps and two counters.
    auto *tcp = Named<QGroupBox>(QStringLiteral("TcpEngineGroup"), QStringLiteral("TCP Engine"), status);
    auto *tcpLayout = new QGridLayout(tcp);
    tcpLayout->setVerticalSpacing(2);
    const LampRow tcpRows[] = {{24, "Connecting"}, {25, "Connected"}, {26, "Sending"}, {27, "MessageSent"}};
    int row = 0;
    for (const LampRow &r : tcpRows)
        tcpLayout->addWidget(lamp(r.lamp, tcp, r.text), row++, 0, 1, 2);
    Label31 = label("Label31", "0", tcp);
    Label33 = label("Label33", "0", tcp);
    tcpLayout->addWidget(label("BuffMessLabel", "Buff mess cnt:", tcp), row, 0);
    tcpLayout->addWidget(Label31, row++, 1);
    tcpLayout->addWidget(label("SentMessLabel", "Sent mess cnt:", tcp), row, 0);
    tcpLayout->addWidget(Label33, row++, 1);
    statusLayout->addWidget(tcp, 0, 2);

    // LMT2 Flags: the module's own status bits and the GSM signal level.
    auto *lmt = Named<QGroupBox>(QStringLiteral("Lmt2FlagsGroup"), QStringLiteral("LMT2 Flags"), status);
    auto *lmtLayout = new QVBoxLayout(lmt);
    lmtLayout->setSpacing(2);
    lmtLayout->addWidget(lamp(28, lmt, "Busy"));
    lmtLayout->addWidget(lamp(29, lmt, "Monitoring"));
    lmtLayout->addWidget(lamp(30, lmt, "Error", QColor(230, 0, 0)));
    lmtLayout->addWidget(label("GsmSignalLabel", "GSM signal", lmt));
    VrLevelBar1 = new LevelBar(QStringLiteral("VrLevelBar1"), 15, lmt);
    lmtLayout->addWidget(VrLevelBar1);
    statusLayout->addWidget(lmt, 1, 2);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    page->addWidget(Memo1, 1);

    TestingPanel = new QWidget(this);
    TestingPanel->setObjectName(QStringLiteral("Panel4"));
    auto *testing = new QHBoxLayout(TestingPanel);
    testing->setContentsMargins(0, 0, 0, 0);
    ListBox1 = new QListWidget(TestingPanel);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setMaximumHeight(56);
    Edit1 = new QLineEdit(TestingPanel);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(11);
    Edit1->setPlaceholderText(QStringLiteral("37060000000"));
    Button3 = new QPushButton(QStringLiteral("Prideti nr"), TestingPanel);
    Button3->setObjectName(QStringLiteral("Button3"));
    testing->addWidget(ListBox1, 1);
    testing->addWidget(Edit1);
    testing->addWidget(Button3);
    TestingPanel->hide();
    page->addWidget(TestingPanel);

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(5);
    TntButton19 = new QPushButton(QStringLiteral("Read settings"), this);
    TntButton19->setObjectName(QStringLiteral("TntButton19"));
    CheckBox1 = new QCheckBox(QStringLiteral("Lock"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox12 = new QCheckBox(QStringLiteral("Put Registers into LOG"), this);
    CheckBox12->setObjectName(QStringLiteral("CheckBox12"));
    ClearLogButton = Named<QPushButton>(QStringLiteral("ClearLogButton"), QStringLiteral("Clear"), this);
    bottom->addWidget(TntButton19);
    bottom->addWidget(CheckBox1);
    bottom->addWidget(CheckBox12);
    bottom->addStretch(1);
    bottom->addWidget(ClearLogButton);
    page->addLayout(bottom);

    TntCheckBox27 = new QCheckBox(QStringLiteral("Read DRW-CAN settings on connect"), this);
    TntCheckBox27->setObjectName(QStringLiteral("TntCheckBox27"));
    TntCheckBox27->setChecked(true);
    page->addWidget(TntCheckBox27);
}

LedWidget *LogPage::Lamp(int n) const
{
    return n >= 1 && n <= lamps.size() ? lamps[n - 1] : nullptr;
}
