#pragma once
// Geometry rules of the main window that do not need a window: the small-screen layout and
// the caption fit after a language change.
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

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

// The window's place kept between runs (Settings.ini "WindowGeometry" as "x,y,width,height").
QString GeometryText(const QRect &frame);
// The saved place when it is readable, at least 300 x 300 and shows on the available screen
// area; a size larger than that area shrinks to it and the window moves onto it.
std::optional<QRect> RestoredGeometry(const QString &saved, const QRect &available);

// Fits each captioned control of a row to its caption and places the rest behind it:
// a check box is its text width + 19, a radio button + 25, a label its text width; each
// control starts 5 pixels after the one before it, a unit label 2 pixels after its value box.
// units lists the widgets of the row that are unit labels.
void FitCaptionRow(const QList<QWidget *> &row, const QList<QWidget *> &units = {});
