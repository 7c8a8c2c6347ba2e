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
    LevelBar *VrLevelBar1;
    QLabel *Label31;
    QLabel *Label33;
    QPlainTextEdit *Memo1;
    QPushButton *TntButton19; // "Read settings"
    QCheckBox *CheckBox1;     // "Lock"
    QCheckBox *CheckBox12;    // "Put Registers into LOG"
    QPushButton *ClearLogButton;
    QCheckBox *TntCheckBox27; // "Read DRW-CAN settings on connect"
    // Testing-number list, shown only in the testing access mode.
    QWidget *TestingPanel;
    QListWidget *ListBox1;
    QLineEdit *Edit1;
    QPushButton *Button3; // "Prideti nr"

private:
    QList<LedWidget *> lamps;
};
