#pragma once
// The service page "Log": the status lamps of the module's modem and TCP engine, the trace
// log and its buttons, and the testing-number list of the testing access mode.
#include <QColor>
#include <QWidget>

class LedWidget;
class LevelBar;
class QCheckBox;
class QLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

class LogPage : public QWidget {
    Q_OBJECT
public:
    explicit LogPage(QWidget *parent = nullptr);

    // Lamps VrUserLed1 .. VrUserLed30 by number.
    LedWidget *Lamp(int n) const;
    LevelBar *signalLevelBar;
    QLabel *messagesWaitingLabel;
    QLabel *messagesSentLabel;
    QPlainTextEdit *traceMemo;
    QPushButton *readSettingsButton; // "Read settings"
    QCheckBox *lockCheck;     // "Lock"
    QCheckBox *registersToLogCheck;    // "Put Registers into LOG"
    QPushButton *ClearLogButton;
    QCheckBox *readCanOnConnectCheck; // "Read DRW-CAN settings on connect"
    // Testing-number list, shown only in the testing access mode.
    QWidget *TestingPanel;
    QListWidget *testingNumberList;
    QLineEdit *testingNumberEdit;
    QPushButton *addTestingNumberButton; // "Prideti nr"

private:
    // The page's parts, top to bottom; the status group holds the modem's, the TCP engine's and
    // the module's lamps.
    QWidget *buildStatusGroup();
    QWidget *buildModemFlags(QWidget *status);
    QWidget *buildModemControl(QWidget *status);
    QWidget *buildTcpEngine(QWidget *status);
    QWidget *buildModuleFlags(QWidget *status);
    QWidget *buildTestingPanel();
    QLayout *buildBottomRow();
    // Lamp n (1 to 30) with its caption.
    LedWidget *lamp(int n, QWidget *parent, const char *caption = "", QColor colour = QColor(0, 200, 0));
    QList<LedWidget *> lamps;
};
