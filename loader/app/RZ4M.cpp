// Program entry of the loader: one instance, the main window and the windows after it,
// and the message loop. "--simulate [profile]" runs it on virtual devices.
#include "Main.h"
#include "ProgramCommandLine.h"
#include "ProgressDialog.h"
#include "SingleInstance.h"
#include "QtDialogs.h"
#include "Simulation.h"

#include "Rz4mConfig.h"

#include <QApplication>
#include <QIcon>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QTimer>

// Start-up measurements wait for its line (QT_LOGGING_RULES="rz4m.start.debug=true").
Q_LOGGING_CATEGORY(lcStart, "rz4m.start", QtInfoMsg)

namespace {
// The main window is created before the dialogs that centre on it ("Select base" among them),
// so it starts with this stand-in, which hands every question to the real dialogs once they exist.
class LateDialogs : public Dialogs {
public:
    Dialogs *target = nullptr;
    int messageBox(Kind kind, const QString &title, const QString &text, int buttons, const QString &yes,
                   const QString &no, const QString &cancel) override
    {
        return target ? target->messageBox(kind, title, text, buttons, yes, no, cancel) : Cancel;
    }
    std::optional<QString> askText(const QString &title, const QString &prompt, const QString &initial) override
    {
        return target ? target->askText(title, prompt, initial) : std::nullopt;
    }
    std::optional<QString> askSecret(const QString &title, const QString &prompt) override
    {
        return target ? target->askSecret(title, prompt) : std::nullopt;
    }
    QString openFileName(const QString &title, const QString &folder, const QString &filter) override
    {
        return target ? target->openFileName(title, folder, filter) : QString();
    }
    QString saveFileName(const QString &title, const QString &folder, const QString &filter,
                         const QString &suffix) override
    {
        return target ? target->saveFileName(title, folder, filter, suffix) : QString();
    }
    int chooseModule(const QStringList &captions) override { return target ? target->chooseModule(captions) : -1; }
    void showProgress(bool visible) override
    {
        if (target)
            target->showProgress(visible);
    }
};
// Says once when the main window has been painted for the first time.
class FirstPaintReport : public QObject {
public:
    explicit FirstPaintReport(QWidget *window) : window_(window) { qApp->installEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Whatever part of the window paints first (its children cover the window itself).
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == window_) {
            qApp->removeEventFilter(this);
            // After this round of painting has reached the screen.
            QTimer::singleShot(0, [] { qCDebug(lcStart, "main window shown"); });
        }
        return false;
    }

private:
    QWidget *window_;
};
} // namespace

int main(int argc, char **argv)
{
    ProgramCommandLine commandLine(QStringLiteral("RZ4M"),
                                   QStringLiteral("RZ4M Loader: reads and writes the settings of RZ4M modules over USB."));
    const QCommandLineOption simulateOption(
        QStringLiteral("simulate"), QStringLiteral("Work with virtual devices instead of USB: the built-in module, "
                                                   "or those of the profile given."));
    commandLine.parser.addOption(simulateOption);
    commandLine.parser.addPositionalArgument(QStringLiteral("profile"),
                                             QStringLiteral("Simulation profile (JSON), only with --simulate."),
                                             QStringLiteral("[profile]"));
    if (const std::optional<int> answered = commandLine.answerEarly(argc, argv))
        return *answered;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("RZ4M"));
    QApplication::setApplicationVersion(QStringLiteral(RZ4M_VERSION));
    // The desktop entry's name ties the window to its menu entry and icon on Wayland.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.rz4m_modules.loader"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/loader-128.png")));

    if (!commandLine.check(QApplication::arguments()))
        return 2;
    const bool simulate = commandLine.parser.isSet(simulateOption);
    const QStringList positional = commandLine.parser.positionalArguments();
    if (positional.size() > (simulate ? 1 : 0))
        return commandLine.usageError(simulate ? QStringLiteral("one simulation profile at most")
                                               : QStringLiteral("a profile is given only with --simulate"));

    SingleInstance instance(SingleInstance::DefaultKey());
    if (!instance.Acquire())
        return 0;

    // The virtual devices must be on the bus before the device component is created.
    if (simulate) {
        const QString profile = positional.value(0);
        QString error;
        if (!StartSimulation(profile, &error)) {
            QMessageBox::critical(nullptr, QStringLiteral("RZ4M"), error);
            return 1;
        }
    }

    LateDialogs late;
    TForm1 form(late);
    QtDialogs dialogs(&form);
    late.target = &dialogs;
    dialogs.setProgressHandler([&form](bool visible) {
        if (visible)
            form.Progress->ShowProgress();
        else
            form.Progress->HideProgress();
    });
    QObject::connect(&instance, &SingleInstance::raiseRequested, &form, [&form] {
        form.showNormal();
        form.raise();
        form.activateWindow();
    });
    FirstPaintReport firstPaint(&form);
    form.show();
    return app.exec();
}
