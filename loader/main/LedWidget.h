#pragma once
// A status lamp: a small round light, lit or dark, in one colour, with its caption beside it.
#include <QColor>
#include <QWidget>

class LedWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool active READ isActive WRITE setActive)
    // The language file translates lamps through this property.
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    explicit LedWidget(const QString &name, QWidget *parent = nullptr, QColor colour = QColor(0, 200, 0));
    bool isActive() const { return active; }
    void setActive(bool on);
    QString text() const { return caption; }
    void setText(const QString &text);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool active = false;
    QColor colour;
    QString caption;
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
