#pragma once
// What every command on a module runs in: the virtual devices when asked for, the loader's
// messages, and a session with its progress on the terminal.
#include "ConsoleDialogs.h"
#include "LanguageEngine.h"
#include "ModuleSession.h"
#include "RzTool.h"
#include "Simulation.h"

#include <functional>
#include <memory>
#include <utility>

namespace ModuleRun {

constexpr const char *UsbPasswordVariable = "RZ4M_USB_PASSWORD";

inline QString &SimulationStateError()
{
    static QString error;
    return error;
}

// Starts the virtual devices when asked to, and stops them with the run; with --sim-state they
// start from that file and are written back to it.
class SimulationScope {
public:
    bool start(const ToolArgs &args, QString *error)
    {
        if (!args.hasSimulate)
            return true;
        started_ = StartSimulation(args.simulate, error, args.simState);
        return started_;
    }
    ~SimulationScope()
    {
        if (!started_)
            return;
        if (QString why; !SaveSimulationState(&why))
            SimulationStateError() = why;
        StopSimulation();
    }

private:
    bool started_ = false;
};

// The module's USB password: from the environment (benches), else asked on the terminal without
// echo. The environment's is given once and the terminal asked three times, so a wrong password
// ends the run instead of asking for ever. Never printed.
inline std::function<std::optional<QString>()> PasswordSource(ToolIo &io)
{
    const QString fromEnvironment = qEnvironmentVariable(UsbPasswordVariable);
    if (!fromEnvironment.isEmpty())
        return [fromEnvironment, given = false]() mutable -> std::optional<QString> {
            if (std::exchange(given, true))
                return std::nullopt;
            return fromEnvironment;
        };
    if (!io.readSecret)
        return {};
    return [&io, asked = 0]() mutable -> std::optional<QString> {
        if (++asked > 3)
            return std::nullopt;
        QString prompt = WideMess(65).isEmpty() ? QStringLiteral("USB password:") : WideMess(65).trimmed();
        if (!prompt.endsWith(u':'))
            prompt += u':';
        return io.readSecret(QStringLiteral("\r\x1b[K") + prompt + u' ');
    };
}

// A session with its progress shown as one updating line on a terminal.
struct Run {
    ConsoleDialogs dialogs;
    std::unique_ptr<ModuleSession> session;

    Run(const ToolArgs &args, ToolIo &io)
    {
        session = std::make_unique<ModuleSession>(dialogs);
        session->Flows.Writer.SetChangedOnly(args.changedOnly);
        dialogs.password = PasswordSource(io);
        if (io.errIsTerminal)
            session->onProgress = [&io](const QString &title, const QString &detail) {
                io.printError(QStringLiteral("\r\x1b[K") + title + (detail.isEmpty() ? QString() : ' ' + detail));
            };
        for (const QString &problem : session->DescriptionProblems)
            io.printError("Functions.csv: " + problem + '\n');
    }
};

// Loader messages first; then the devices, before any component looks for them.
inline bool Prepare(const ToolArgs &args, ToolIo &io, SimulationScope &sim)
{
    LoadToolMessages();
    QString error;
    if (!sim.start(args, &error)) {
        io.printError(error + '\n');
        return false;
    }
    return true;
}

} // namespace ModuleRun
