// Program entry of the loader: one instance, the main window and the windows after it,
// and the message loop. "--simulate [profile]" runs it on virtual devices.
#include "DeferredDialogs.h"
#include "Logging.h"
#include "Main.h"
#include "ProgramCommandLine.h"
#include "ProgressDialog.h"
#include "SingleInstance.h"
#include "QtDialogs.h"
#include "Simulation.h"

#include "Rz4mConfig.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>

// Start-up measurements wait for lcStart's "main window shown" (QT_LOGGING_RULES="rz4m.start.debug=true").
namespace {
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
    const QCommandLineOption simStateOption(
        QStringLiteral("sim-state"),
        QStringLiteral("With --simulate: the virtual devices start from FILE when it exists and are written back to it "
                       "at exit, so they remember their settings between runs."),
        QStringLiteral("FILE"));
    commandLine.parser.addOption(simStateOption);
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
    const QString simState = commandLine.parser.value(simStateOption);
    if (commandLine.parser.isSet(simStateOption) && (!simulate || simState.isEmpty()))
        return commandLine.usageError(simulate ? QStringLiteral("--sim-state needs a file name")
                                               : QStringLiteral("--sim-state is given only with --simulate"));

    SingleInstance instance(SingleInstance::DefaultKey());
    if (!instance.Acquire()) {
        // A second start ends here; it says so rather than vanish without a word.
        if (instance.RaisedRunning()) {
            std::fprintf(stderr, "RZ4M is already running: its window was raised.\n");
            return 0;
        }
        std::fprintf(stderr, "RZ4M is already running but did not answer; close it or end it first.\n");
        return 1;
    }

    // The virtual devices must be on the bus before the device component is created.
    if (simulate) {
        const QString profile = positional.value(0);
        QString error;
        if (!StartSimulation(profile, &error, simState)) {
            QMessageBox::critical(nullptr, QStringLiteral("RZ4M"), error);
            return 1;
        }
    }

    DeferredDialogs late;
    TForm1 form(late);
    QtDialogs dialogs(&form);
    late.setTarget(&dialogs);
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
    // What start-up had to say (a faulty Functions.csv) appears over the window, once it is up.
    QTimer::singleShot(0, &form, [&late] { late.showPending(); });
    const int code = app.exec();
    // The virtual devices remember what was written to them.
    if (QString error; !SaveSimulationState(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return code == 0 ? 1 : code;
    }
    return code;
}
