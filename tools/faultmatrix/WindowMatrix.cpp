#include "WindowMatrix.h"

#include "BaseLinkFlow.h"
#include "ConnectionSupervision.h"
#include "LanguageEngine.h"
#include "Main.h"
#include "MessageNumbers.h"
#include "ParameterTrees.h"
#include "PumpedWait.h"
#include "RzTool.h"
#include "ScriptedDialogs.h"
#include "Simulation.h"
#include "Templates.h"
#include "VirtualBase.h"
#include "VirtualModule.h"
#include "WriteReview.h"

#include <QDir>
#include <QFile>
#include <QPushButton>

#include <memory>

namespace FaultMatrix {

const QStringList &WindowKinds()
{
    static const QStringList kinds = {"none-direct",  "module-silent", "module-unplug", "module-busy-7000",
                                      "module-refuse", "none-base",    "base-silent",   "base-unplug",
                                      "base-busy-3500", "base-refuse", "behind-silent", "behind-refuse"};
    return kinds;
}

const QStringList &WindowCiKinds()
{
    static const QStringList kinds = {"none-direct", "module-silent", "module-unplug", "module-busy-7000",
                                      "module-refuse", "none-base",   "base-silent",   "behind-silent"};
    return kinds;
}

namespace {

// The scripted dialogs, with the time and text of the first error box the person would see.
class MatrixDialogs : public ScriptedDialogs {
public:
    explicit MatrixDialogs(const QElapsedTimer &clock) : clock_(clock) {}

    int messageBox(Kind kind, const QString &title, const QString &text, int buttons, const QString &yesText,
                   const QString &noText, const QString &cancelText) override
    {
        Note(kind, text);
        return ScriptedDialogs::messageBox(kind, title, text, buttons, yesText, noText, cancelText);
    }
    int tableBox(Kind kind, const QString &title, const QString &text, const Table &table, int buttons,
                 const QString &yesText, const QString &noText, const QString &checkText, bool *checked) override
    {
        Note(kind, text);
        return ScriptedDialogs::tableBox(kind, title, text, table, buttons, yesText, noText, checkText, checked);
    }

    qint64 FirstErrorMs = -1;
    QString FirstErrorText;
    QStringList ErrorTexts;

private:
    void Note(Kind kind, const QString &text)
    {
        if (kind != Kind::Error)
            return;
        if (FirstErrorMs < 0) {
            FirstErrorMs = clock_.elapsed();
            FirstErrorText = text;
        }
        ErrorTexts << text;
    }
    const QElapsedTimer &clock_;
};

bool MapIsRight(const TFnMap &map)
{
    QList<QPair<int, int>> got;
    for (int i = 0; i < TFnMap::Size; ++i)
        if (map[i].Fn != 0 && map[i].Fn != 0xFF)
            got << qMakePair(int(map[i].Fn), int(map[i].Value));
    return got == ExpectedReading();
}

// The time a window point may take to reach a state; the child's own deadline ends a hang.
constexpr int StateMs = 60000;

bool Failed(const MatrixDialogs &dialogs)
{
    return dialogs.FirstErrorMs >= 0;
}

bool ReadingEnded(const MatrixDialogs &dialogs, const TForm1 &form)
{
    return dialogs.progress.size() >= 2 && !dialogs.progressVisible && !form.Connection->readingMonitorTimer->isActive();
}

// From the window's start to the end of the first reading; false when it never got there.
bool ReadInWindow(TForm1 &form, MatrixDialogs &dialogs, const PointDevices &devices, PointResult &result)
{
    const auto failed = [&] { return Failed(dialogs); };
    bool ended = true;
    if (devices.Base) {
        // "Scan for another base" and the first module found; a base that fails first is told.
        dialogs.moduleAnswers = {0};
        ended = WaitUntil([&] { return failed() || form.scanBaseButton->isVisible(); }, StateMs);
        if (ended && !failed())
            form.scanBaseButton->click();
    }
    // What the base took before the module was chosen: a scan that finds nothing keeps pinging in
    // the window, as the scan does; the reading starts with the choice.
    bool chosen = false;
    const auto noteChoice = [&] {
        if (chosen || !devices.Base || !form.BaseFlow->moduleSelected())
            return;
        chosen = true;
        result.ReadStartRequests = devices.Base->RequestCount();
        result.ReadStartModuleRequests = devices.Module->RequestCount();
    };
    if (ended && !failed())
        ended = WaitUntil([&] { noteChoice(); return failed() || ReadingEnded(dialogs, form); }, StateMs);
    return ended;
}

// Loads the template and saves it to the module; false when the write never ended.
bool WriteInWindow(TForm1 &form, MatrixDialogs &dialogs, const QString &templatePath)
{
    const auto failed = [&] { return Failed(dialogs); };
    dialogs.fileAnswers = {templatePath};
    form.Templates->LoadTemplate();
    bool checked = false;
    QObject::connect(form.Review, &WriteReview::checkShown, [&checked] { checked = true; });
    const qsizetype informed = dialogs.messages.size();
    form.saveButton->click();
    // The write ends with the check after its read-back, or with an error box.
    bool ended = WaitUntil([&] { return failed() || (checked && ReadingEnded(dialogs, form)); }, StateMs);
    if (!failed() && dialogs.messages.size() == informed && !checked)
        ended = false;
    return ended;
}

} // namespace

PointResult RunWindowPoint(const Point &point, const QString &templatePath, const QString &dir,
                           std::atomic<qint64> *struckAtMs)
{
    PointResult result;
    // A data folder of its own: backups and unwritten settings of another point are not offered.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir));
    PointDevices devices;
    QString error;
    if (!StartPoint(point, dir, devices, &error)) {
        result.Message = QStringLiteral("cannot start the simulation: ") + error;
        return result;
    }
    QElapsedTimer clock;
    std::atomic<qint64> &struckAt = *struckAtMs;
    WatchStrike(point, devices, clock, struckAt);
    const FaultKind &kind = *KindNamed(point.Kind);

    clock.start();
    MatrixDialogs dialogs(clock);
    TForm1::Options options;
    options.screenHeight = 800;
    options.languageFile = QDir::current().filePath(QStringLiteral("comps.txt"));
    options.functionsFile = QDir::current().filePath(QStringLiteral("Functions.csv"));
    auto form = std::make_unique<TForm1>(dialogs, options);
    form->show();

    const auto failed = [&] { return Failed(dialogs); };
    bool ended = ReadInWindow(*form, dialogs, devices, result);
    const bool readOk = ended && !failed();
    if (readOk && point.Op == Operation::Write)
        ended = WriteInWindow(*form, dialogs, templatePath);
    // After a failure the progress box closes and the window is usable again.
    if (ended && failed())
        ended = WaitUntil([&] { return !dialogs.progressVisible && form->isEnabled(); }, kind.LimitMs + MarginMs);

    result.Hang = !ended;
    result.Exit = ended && !failed() ? ExitOk : ExitRefused;
    result.TotalMs = failed() ? dialogs.FirstErrorMs : clock.elapsed();
    result.AfterFaultMs = struckAt >= 0 ? std::max<qint64>(0, result.TotalMs - struckAt) : -1;
    const QString errors = dialogs.ErrorTexts.join(u'\n');
    result.Message = dialogs.FirstErrorText.simplified();
    if (result.Hang)
        result.Message = dialogs.progressVisible ? QStringLiteral("the progress box stays") : QStringLiteral("the window never ended");
    result.SaysDisconnected = errors.contains(WideMess(ModuleDisconnectedMessage));
    result.NamesCause = NamesCause(errors);
    result.Requests = devices.Base ? devices.Base->RequestCount() : devices.Module->RequestCount();
    result.ModuleRequests = devices.Module->RequestCount();
    if (result.Exit == ExitOk)
        result.DataOk = point.Op == Operation::Read ? MapIsRight(form->Trees->FnMap()) : WriteIsRight(*devices.Module);
    fprintf(stderr, "%s\n", qPrintable(errors));
    form.reset();
    StopSimulation();
    return result;
}

} // namespace FaultMatrix
