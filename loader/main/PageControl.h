#pragma once
// The page control of the main window: tabs drawn by us, each filled with the window's
// background colour and its caption centred on one line, 4 pixels lower than the middle.
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>

class OwnerDrawTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit OwnerDrawTabBar(QWidget *parent = nullptr);
    bool ownerDraw = false;

    // The caption of a tab as drawn: one line, or up to three when the captions of all visible
    // tabs on one line would not fit into width (the widest captions wrap first).
    QStringList CaptionLines(int index, int width) const;
    // The width the tabs have: the page control's.
    int availableWidth = 0;

protected:
    void paintEvent(QPaintEvent *) override;
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;

private:
    int captionWidth(const QStringList &lines) const;
    static QStringList splitInto(const QString &text, int lines, const QFontMetrics &fm);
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

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayoutTabs();
    OwnerDrawTabBar *tabs;
};
