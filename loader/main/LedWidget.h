#pragma once
// A status lamp: a small round light, lit or dark, in one colour.
#include <QColor>
#include <QWidget>

class LedWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool active READ isActive WRITE setActive)
public:
    explicit LedWidget(const QString &name, QWidget *parent = nullptr, QColor colour = QColor(0, 200, 0));
    bool isActive() const { return active; }
    void setActive(bool on);
    QSize sizeHint() const override { return {13, 13}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool active = false;
    QColor colour;
};

// The signal level bar: 0..maximum segments lit from the left.
class LevelBar : public QWidget {
    Q_OBJECT
public:
    explicit LevelBar(const QString &name, int maximum, QWidget *parent = nullptr);
    int position() const { return level; }
    void setPosition(int value);
    int maximum() const { return max; }
    QSize sizeHint() const override { return {4 * max + 2, 12}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int level = 0;
    int max;
};
