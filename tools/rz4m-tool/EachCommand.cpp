// write TEMPLATE --each: the template to every module plugged in, one after another (directly:
// unplug one, plug in the next; through the base: each module in its reach), each one's change
// list printed, written, checked and recorded, until Ctrl+C or, through the base, until every
// module in reach is written; then a summary.
#include "EachModuleRun.h"
#include "MessageNumbers.h"
#include "ModuleRun.h"
#include "PumpedWait.h"
#include "WritePreview.h"

#include <QFileInfo>
#include <QTimer>
#include <csignal>

using namespace ModuleRun;

namespace {

volatile std::sig_atomic_t interrupted = 0;

void OnInterrupt(int)
{
    interrupted = 1;
}

class ConsoleEachView : public EachModuleView {
public:
    explicit ConsoleEachView(ToolIo &io) : io_(io) {}
    void ShowChangeList(const QString &module, const WritePreview &preview) override
    {
        io_.print(module + u'\n' + preview.Text());
    }
    void ShowLine(const QString &text) override { io_.print(text + u'\n'); }

private:
    ToolIo &io_;
};

} // namespace

int WriteEachCommand(const ToolArgs &args, ToolIo &io)
{
    SimulationScope sim;
    if (!Prepare(args, io, sim))
        return ExitRefused;
    Run run(args, io);
    ModuleSession &s = *run.session;
    ConsoleEachView view(io);
    EachModuleRun each(s.Stack, s.Trees, view, QFileInfo(args.positional[0]).absoluteFilePath());
    // The loader's boxes go to standard error as they come; the session's own handling stays.
    const auto sessionHandler = s.Dialogs.onMessage;
    s.Dialogs.onMessage = [&](const ConsoleDialogs::Shown &m) {
        if (sessionHandler)
            sessionHandler(m);
        if (each.Running() && m.kind == Dialogs::Kind::Error)
            io.printError(m.text + u'\n');
    };
    QString error;
    if (!s.ConnectAndRead(&error)) {
        io.printError(error + '\n');
        return ExitRefused;
    }
    // Ctrl+C ends the run after the module being written.
    interrupted = 0;
    const auto previous = std::signal(SIGINT, OnInterrupt);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &each, [&each] {
        if (interrupted)
            each.Stop();
    });
    watch.start(50);
    each.Start();
    // The run waits for the person plugging modules in, for as long as they go on.
    WaitUntil([&each] { return !each.Running(); }, -1);
    watch.stop();
    std::signal(SIGINT, previous);
    for (const EachModuleRun::Result &r : each.Results())
        if (r.verdict != EachModuleRun::Verdict::Checked && r.verdict != EachModuleRun::Verdict::NothingToChange)
            return ExitRefused;
    return ExitOk;
}
