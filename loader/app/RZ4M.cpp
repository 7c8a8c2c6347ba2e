// Program entry of the loader: one instance, the main window and the windows after it,
// and the message loop. "--simulate [profile]" runs it on virtual devices.
#include "AppSettings.h"
#include "DeferredDialogs.h"
#include "InstalledData.h"
#include "Logging.h"
#include "Main.h"
#include "ProgramCommandLine.h"
#include "ProgressDialog.h"
#include "SingleInstance.h"
#include "QtDialogs.h"
#include "Simulation.h"

#include "Rz4mConfig.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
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

// The executable's folder before the application object exists (that would need a display).
QString ProgramFolder(const char *argv0)
{
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    const QString exe = self.exists() ? self.canonicalFilePath() : QFileInfo(QString::fromLocal8Bit(argv0)).absoluteFilePath();
    return QFileInfo(exe).absolutePath();
}

// What --help says of the files and the environment.
QString HelpNotes(const QString &dataFolder, const QString &logFile, const char *argv0)
{
    return QStringLiteral("Files:\n"
                          "  Data folder: %1\n"
                          "    Settings.ini, the car list, templates/, backups/, and a translator's comps.txt\n"
                          "  Log: %2\n"
                          "    every reading, write, check and update check; at most %3 KiB, the part before in RZ4M.log.1\n"
                          "  Installed data: %4\n"
                          "    comps.txt, Functions.csv and the sample car list, where the places above have none\n"
                          "Environment:\n"
                          "  XDG_DATA_HOME       moves the data folder\n"
                          "  XDG_RUNTIME_DIR     holds the lock that keeps one loader running\n"
                          "  QT_LOGGING_RULES    switches log lines per area, e.g. \"rz4m.device.debug=true\"\n"
                          "  RZ4M_USB_PASSWORD   the modules' USB password for rz4m-tool (benches)\n")
        .arg(QDir::toNativeSeparators(dataFolder), QDir::toNativeSeparators(logFile))
        .arg(DefaultLogFileCap / 1024)
        .arg(QDir::toNativeSeparators(InstalledDataFolder(ProgramFolder(argv0))));
}

// The data folder is made at start; without it the lines go to standard error only.
void StartLog(const QString &dataFolder, const QString &logFile)
{
    QString logError;
    if (dataFolder.isEmpty() || !QDir().mkpath(dataFolder) || !StartLogFile(logFile, DefaultLogFileCap, &logError))
        qCWarning(lcMain, "no log file %s: %s", qUtf8Printable(logFile),
                  qUtf8Printable(logError.isEmpty() ? QStringLiteral("the data folder cannot be made") : logError));
}

// A second start ends here; it says so rather than vanish without a word. The exit code.
int SecondStart(SingleInstance &instance)
{
    if (instance.RaisedRunning()) {
        std::fprintf(stderr, "RZ4M is already running: its window was raised.\n");
        return 0;
    }
    std::fprintf(stderr, "RZ4M is already running but did not answer; close it or end it first.\n");
    return 1;
}

// The window, until it closes; the exit code.
int RunWindow(SingleInstance &instance)
{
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
    return QApplication::exec();
}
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
    const QCommandLineOption verboseOption(
        QStringLiteral("verbose"),
        QStringLiteral("Log the debug lines of every area too (each report to and from the module and the base)."));
    commandLine.parser.addOption(verboseOption);
    const QString dataFolder = GetDataFolder();
    const QString logFile = dataFolder + QStringLiteral("RZ4M.log");
    commandLine.helpNotes = HelpNotes(dataFolder, logFile, argv[0]);
    if (const std::optional<int> answered = commandLine.answerEarly(argc, argv))
        return *answered;
    // Judged before the application object too: a usage error needs no display.
    const bool simulate = commandLine.parser.isSet(simulateOption);
    const QStringList positional = commandLine.parser.positionalArguments();
    if (positional.size() > (simulate ? 1 : 0))
        return commandLine.usageError(simulate ? QStringLiteral("one simulation profile at most")
                                               : QStringLiteral("a profile is given only with --simulate"));
    const QString simState = commandLine.parser.value(simStateOption);
    if (commandLine.parser.isSet(simStateOption) && (!simulate || simState.isEmpty()))
        return commandLine.usageError(simulate ? QStringLiteral("--sim-state needs a file name")
                                               : QStringLiteral("--sim-state is given only with --simulate"));

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("RZ4M"));
    QApplication::setApplicationVersion(QStringLiteral(RZ4M_VERSION));
    // The desktop entry's name ties the window to its menu entry and icon on Wayland.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.rz4m_modules.loader"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/loader-128.png")));

    if (!commandLine.check(QApplication::arguments()))
        return 2;
    if (commandLine.parser.isSet(verboseOption))
        EnableVerboseLogging();
    StartLog(dataFolder, logFile);
    qCInfo(lcMain, "RZ4M %s started%s", RZ4M_VERSION, simulate ? " with virtual devices" : "");

    SingleInstance instance(SingleInstance::DefaultKey());
    if (!instance.Acquire())
        return SecondStart(instance);

    // The virtual devices must be on the bus before the device component is created.
    if (simulate) {
        const QString profile = positional.value(0);
        QString error;
        if (!StartSimulation(profile, &error, simState)) {
            QMessageBox::critical(nullptr, QStringLiteral("RZ4M"), error);
            return 1;
        }
    }

    const int code = RunWindow(instance);
    // The virtual devices remember what was written to them.
    if (QString error; !SaveSimulationState(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return code == 0 ? 1 : code;
    }
    return code;
}
