#pragma once
// Geometry rules of the main window that do not need a window: the small-screen layout and
// the caption fit after a language change.
#include <QList>
#include <QSize>

class QWidget;

struct SmallScreenLayout {
    bool scroll = false;     // vertical scroll bar with a fixed range
    int clientWidth = 0;
    int clientHeight = 0;
    int scrollRange = 0;
};

constexpr QSize MainWindowSize(527, 733);

// Below 700 pixels of screen the window scrolls: 20 pixels wider, screen height - 150 high,
// range 660.
SmallScreenLayout SmallScreenFor(int screenHeight);

// Fits each captioned control of a row to its caption and places the rest behind it:
// a check box is its text width + 19, a radio button + 25, a label its text width; each
// control starts 5 pixels after the one before it, a unit label 2 pixels after its value box.
// units lists the widgets of the row that are unit labels.
void FitCaptionRow(const QList<QWidget *> &row, const QList<QWidget *> &units = {});
