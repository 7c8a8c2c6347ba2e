#pragma once
// The service page "Log": the status lamps of the module's modem and TCP engine, the trace
// log and its buttons, and the testing-number list of the testing access mode.
#include <QWidget>

class LedWidget;
class LevelBar;
class QCheckBox;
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
    QList<LedWidget *> lamps;
};
