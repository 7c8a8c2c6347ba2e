#pragma once
// The progress dialog of every read and write: borderless, on top, a title line, a second
// line and an orange bar that moves every 70 ms. While it shows, the window it belongs to is
// disabled.
#include <QDialog>
#include <QTimer>

class QLabel;

class MovingBar : public QWidget {
    Q_OBJECT
public:
    explicit MovingBar(QWidget *parent = nullptr);
    void start();
    void stop();
    bool isMoving() const { return timer.isActive(); }
    int step() const { return position; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QTimer timer;
    int position = 0;
};

class ProgressDialog : public QDialog {
    Q_OBJECT
public:
    explicit ProgressDialog(QWidget *mainWindow);
    void SetTitle(const QString &title);
    void SetSubtitle(const QString &text);
    // How far the operation is ("page 7 of 16", "FN24, 31 of 86"), in place of "Please wait"
    // (which ShowProgress puts back).
    void SetStep(const QString &text);
    QString Step() const;
    // Centres it on the main window, disables that window, starts the bar; the lower line is
    // message 42 of the current language.
    void ShowProgress();
    // Stops the bar and enables the main window again.
    void HideProgress();
    MovingBar *bar() const { return movingBar; }

protected:
    void hideEvent(QHideEvent *) override;

private:
    QWidget *mainWindow;
    QLabel *title;
    QLabel *subtitle;
    MovingBar *movingBar;
};
