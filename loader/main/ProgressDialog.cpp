/*
 * Shows a frameless, always-on-top box with a bold title, a second line and a MovingBar, and locks
 * the main window while it is up. ShowProgress centres the box, disables the main window and
 * starts the bar's timer. HideProgress, or any other hide through hideEvent, stops the timer and
 * enables the window again. SetStep switches the second line between a step text and message 42,
 * and Step reads it back, treating message 42 as no step.
 */
#include "ProgressDialog.h"

#include "LanguageEngine.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
const QColor BarColour(232, 116, 0);
constexpr int BarSteps = 40;
} // namespace

MovingBar::MovingBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MDHProgress1"));
    setFixedHeight(14);
    timer.setInterval(70);
    connect(&timer, &QTimer::timeout, this, [this] {
        position = (position + 1) % BarSteps;
        update();
    });
}

void MovingBar::start()
{
    position = 0;
    timer.start();
    update();
}

void MovingBar::stop()
{
    timer.stop();
}

void MovingBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(QColor(160, 160, 160));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    // A block a quarter of the width long runs from the left edge out of the right one.
    const int inner = width() - 4;
    const int block = inner / 4;
    // Position 0 puts the block fully left of the inner area and position 39 puts it fully right
    // of it. With the layout's width of 219 pixels, inner is 215 and block is 53. Position 0 gives
    // x -53, position 20 gives x 84 and position 39 gives x 215. The intersection clips whatever
    // lies outside the 2-pixel frame.
    const int x = -block + (inner + block) * position / (BarSteps - 1);
    const QRect r = QRect(2 + x, 2, block, height() - 4).intersected(rect().adjusted(2, 2, -2, -2));
    p.fillRect(r, BarColour);
}

ProgressDialog::ProgressDialog(QWidget *mainWindow)
    // Not a child of the main window: disabling that window must not grey the dialog.
    : QDialog(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool), mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("ProgressForm"));
    setFixedSize(243, 100);
    setModal(false);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 12);
    title = new QLabel(this);
    title->setObjectName(QStringLiteral("TitleLabel"));
    subtitle = new QLabel(this);
    subtitle->setObjectName(QStringLiteral("WaitLabel"));
    for (QLabel *l : {title, subtitle}) {
        l->setAlignment(Qt::AlignCenter);
        layout->addWidget(l);
    }
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    movingBar = new MovingBar(this);
    layout->addWidget(movingBar);
    setStyleSheet(QStringLiteral("ProgressDialog { border: 1px solid rgb(232,116,0); }"));
}

void ProgressDialog::SetTitle(const QString &text)
{
    title->setText(text);
}

void ProgressDialog::SetSubtitle(const QString &text)
{
    subtitle->setText(text);
}

void ProgressDialog::SetStep(const QString &text)
{
    // How far it is says more than "Please wait", on the same line.
    subtitle->setText(text.isEmpty() ? WideMess(42) : text);
}

QString ProgressDialog::Step() const
{
    // Mirrors SetStep: an empty step shows message 42, and message 42 reads back as an empty step.
    return subtitle->text() == WideMess(42) ? QString() : subtitle->text();
}

void ProgressDialog::ShowProgress()
{
    SetSubtitle(WideMess(42));
    if (mainWindow) {
        const QRect g = mainWindow->frameGeometry();
        move(g.center() - QPoint(width() / 2, height() / 2));
        mainWindow->setEnabled(false);
    }
    movingBar->start();
    show();
    raise();
}

void ProgressDialog::HideProgress()
{
    hide();
    movingBar->stop();
    if (mainWindow)
        mainWindow->setEnabled(true);
}

// Any hide, not only HideProgress, stops the bar and enables the main window again.
void ProgressDialog::hideEvent(QHideEvent *e)
{
    movingBar->stop();
    if (mainWindow)
        mainWindow->setEnabled(true);
    QDialog::hideEvent(e);
}
