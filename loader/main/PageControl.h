#pragma once
// The page control of the main window: tabs drawn by us, each filled with the window's
// background colour and its caption centred on one line, 4 pixels lower than the middle.
#include <QTabBar>
#include <QTabWidget>

class OwnerDrawTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit OwnerDrawTabBar(QWidget *parent = nullptr);
    bool ownerDraw = false;

protected:
    void paintEvent(QPaintEvent *) override;
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
};

class PageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit PageControl(QWidget *parent = nullptr);
    // Switches the tabs to our own drawing.
    void SetOwnerDraw(bool on);
    OwnerDrawTabBar *Tabs() const { return tabs; }
    // The caption rectangle of a tab: the tab's rectangle shifted 4 pixels down.
    static QRect CaptionRect(const QRect &tab) { return tab.translated(0, 4); }

private:
    OwnerDrawTabBar *tabs;
};
