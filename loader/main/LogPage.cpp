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
    const char *label;
    const char *text;
};
} // namespace

LogPage::LogPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LogPage"));
    for (int n = 1; n <= 30; ++n)
        lamps.append(nullptr);
    auto lamp = [this](int n, QWidget *parent, QColor colour = QColor(0, 200, 0)) {
        auto *led = new LedWidget(QStringLiteral("VrUserLed%1").arg(n), parent, colour);
        lamps[n - 1] = led;
        return led;
    };

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->setSpacing(4);

    auto *status = Named<QGroupBox>(QStringLiteral("TntGroupBox1"), QStringLiteral("Status"), this);
    auto *statusLayout = new QGridLayout(status);
    statusLayout->setContentsMargins(6, 4, 6, 6);
    statusLayout->setHorizontalSpacing(6);
    page->addWidget(status);

    // MC55i Flags: one lamp per flag bit.
    auto *flags = Named<QGroupBox>(QStringLiteral("GroupBox1"), QStringLiteral("MC55i Flags"), status);
    auto *flagsLayout = new QGridLayout(flags);
    flagsLayout->setVerticalSpacing(2);
    const LampRow flagRows[] = {{1, "Label1", "Powered Up"}, {2, "Label2", "Present"},
                                {3, "Label3", "Setted Up"},  {4, "Label4", "GSM Attached"},
                                {5, "Label5", "Opening conn"}, {6, "Label6", "Connected"},
                                {7, "Label7", "TCP Sending"}};
    int row = 0;
    for (const LampRow &r : flagRows) {
        flagsLayout->addWidget(lamp(r.lamp, flags), row, 0);
        flagsLayout->addWidget(Named<QLabel>(QString::fromLatin1(r.label), QString::fromLatin1(r.text), flags), row, 1);
        ++row;
    }
    flagsLayout->setRowStretch(row, 1);
    statusLayout->addWidget(flags, 0, 0, 2, 1);

    // MC55i Control: request and process lamp of each modem operation.
    auto *control = Named<QGroupBox>(QStringLiteral("GroupBox2"), QStringLiteral("MC55i Control"), status);
    auto *controlLayout = new QGridLayout(control);
    controlLayout->setVerticalSpacing(2);
    controlLayout->addWidget(Named<QLabel>(QStringLiteral("Label8"), QStringLiteral("Request"), control), 0, 1);
    controlLayout->addWidget(Named<QLabel>(QStringLiteral("Label9"), QStringLiteral("Process"), control), 0, 2);
    const char *operations[] = {"CheckPresent", "Setup",   "GetFlags",  "Reset",
                                "Connect",      "TCP send", "Read Data", "Disconnect"};
    for (int i = 0; i < 8; ++i) {
        controlLayout->addWidget(
            Named<QLabel>(QStringLiteral("Label%1").arg(10 + i), QString::fromLatin1(operations[i]), control), i + 1, 0);
        controlLayout->addWidget(lamp(8 + 2 * i, control), i + 1, 1, Qt::AlignHCenter);
        controlLayout->addWidget(lamp(9 + 2 * i, control, QColor(255, 200, 0)), i + 1, 2, Qt::AlignHCenter);
    }
    statusLayout->addWidget(control, 0, 1, 2, 1);

    // TCP Engine: four lamps and two counters.
    auto *tcp = Named<QGroupBox>(QStringLiteral("GroupBox3"), QStringLiteral("TCP Engine"), status);
    auto *tcpLayout = new QGridLayout(tcp);
    tcpLayout->setVerticalSpacing(2);
    const LampRow tcpRows[] = {{24, "Label18", "Connecting"}, {25, "Label19", "Connected"},
                               {26, "Label20", "Sending"},    {27, "Label21", "MessageSent"}};
    row = 0;
    for (const LampRow &r : tcpRows) {
        tcpLayout->addWidget(lamp(r.lamp, tcp), row, 0);
        tcpLayout->addWidget(Named<QLabel>(QString::fromLatin1(r.label), QString::fromLatin1(r.text), tcp), row, 1, 1, 2);
        ++row;
    }
    Label31 = Named<QLabel>(QStringLiteral("Label31"), QStringLiteral("0"), tcp);
    Label33 = Named<QLabel>(QStringLiteral("Label33"), QStringLiteral("0"), tcp);
    tcpLayout->addWidget(Named<QLabel>(QStringLiteral("Label30"), QStringLiteral("Buff mess cnt:"), tcp), row, 0, 1, 2);
    tcpLayout->addWidget(Label31, row++, 2);
    tcpLayout->addWidget(Named<QLabel>(QStringLiteral("Label32"), QStringLiteral("Sent mess cnt:"), tcp), row, 0, 1, 2);
    tcpLayout->addWidget(Label33, row++, 2);
    statusLayout->addWidget(tcp, 0, 2);

    // LMT2 Flags: the module's own status bits and the GSM signal level.
    auto *lmt = Named<QGroupBox>(QStringLiteral("GroupBox4"), QStringLiteral("LMT2 Flags"), status);
    auto *lmtLayout = new QGridLayout(lmt);
    lmtLayout->setVerticalSpacing(2);
    const LampRow lmtRows[] = {{28, "Label22", "Busy"}, {29, "Label23", "Monitoring"}, {30, "Label24", "Error"}};
    row = 0;
    for (const LampRow &r : lmtRows) {
        lmtLayout->addWidget(lamp(r.lamp, lmt, r.lamp == 30 ? QColor(230, 0, 0) : QColor(0, 200, 0)), row, 0);
        lmtLayout->addWidget(Named<QLabel>(QString::fromLatin1(r.label), QString::fromLatin1(r.text), lmt), row, 1);
        ++row;
    }
    lmtLayout->addWidget(Named<QLabel>(QStringLiteral("Label25"), QStringLiteral("GSM signal"), lmt), row++, 0, 1, 2);
    VrLevelBar1 = new LevelBar(QStringLiteral("VrLevelBar1"), 15, lmt);
    lmtLayout->addWidget(VrLevelBar1, row, 0, 1, 2);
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
    TntButton20 = new QPushButton(QStringLiteral("Clear"), this);
    TntButton20->setObjectName(QStringLiteral("TntButton20"));
    bottom->addWidget(TntButton19);
    bottom->addWidget(CheckBox1);
    bottom->addWidget(CheckBox12);
    bottom->addStretch(1);
    bottom->addWidget(TntButton20);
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
