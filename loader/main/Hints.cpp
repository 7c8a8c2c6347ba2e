/*
 * Changes how each tooltip in the application appears. A proxy style sets the delay before a
 * tooltip wakes up, and an application-wide event filter takes over every tooltip event. The
 * filter wraps long plain text to a fixed width and shows the tooltip with a longer hide time.
 */
#include "Hints.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

namespace {
constexpr int HintPauseMs = 1000;
constexpr int HintHidePauseMs = 30000;
constexpr int HintMaxWidth = 500;

class HintPauseStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *data) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay)
            return HintPauseMs;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

class HintFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ToolTip)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        // Non-widgets, and widgets without a tooltip, keep Qt's own handling.
        if (!widget || widget->toolTip().isEmpty())
            return false;
        QString text = widget->toolTip();
        // Plain text wider than the limit goes into a fixed-width HTML table so that it wraps,
        // escaped so that it still reads as plain text; rich text is left as it is.
        if (!Qt::mightBeRichText(text) && widget->fontMetrics().horizontalAdvance(text) > HintMaxWidth)
            text = QStringLiteral("<table width=\"%1\"><tr><td>%2</td></tr></table>")
                       .arg(HintMaxWidth)
                       .arg(text.toHtmlEscaped());
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), text, widget, QRect(), HintHidePauseMs);
        return true;
    }
};

// The QPointer turns null when the filter is deleted with its application, so a later application
// can install it again.
QPointer<HintFilter> installed;
} // namespace

void SwitchOnHints(QObject *application)
{
    auto *app = qobject_cast<QApplication *>(application);
    if (!app || installed)
        return;
    installed = new HintFilter(app);
    app->installEventFilter(installed);
    // The proxy wraps a new instance of the current style, so the look stays the same and only the
    // delay changes.
    QApplication::setStyle(new HintPauseStyle(QStyleFactory::create(QApplication::style()->name())));
}
