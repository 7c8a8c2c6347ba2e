/*
 * Runs one simulation of HID devices per process. StartSimulation reads a JSON profile, or a
 * remembered state file in its place, then builds a VirtualModule for each "modules" entry and an
 * optional VirtualBase, switches HidController to the simulated backend and plugs the devices into
 * SimBus. The object returned by CurrentSimulation holds those devices, the parsed JSON and the
 * state path. SimulationStateJson writes the modules' current function values back into a copy of
 * that JSON, and SaveSimulationState stores the copy at the state path, so a later start given
 * that path resumes from it. StopSimulation deletes the devices and resets the object.
 */
#include "Simulation.h"
#include "FileUtil.h"
#include "HidController.h"
#include "VirtualBase.h"
#include "VirtualModule.h"
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// Registers the compiled-in sim resources before the default profile's resource path is handed
// out.
static void InitSimResources()
{
    Q_INIT_RESOURCE(sim);
}

Simulation &CurrentSimulation()
{
    // Created on first use; every caller shares this one instance for the rest of the process.
    static Simulation simulation;
    return simulation;
}

QString DefaultSimProfilePath()
{
    InitSimResources();
    return QStringLiteral(":/sim/default-module.json");
}

void StopSimulation()
{
    Simulation &sim = CurrentSimulation();
    for (VirtualModule *module : sim.Modules)
        delete module;   // unplugs itself
    for (VirtualHidDevice *device : sim.OtherDevices) {
        SimBus::Instance().Unplug(device);
        delete device;
    }
    // Resetting empties the device lists after their objects are deleted, and it also clears
    // Source and StatePath.
    sim = Simulation();
}

// The state path is used only when it is given and the file exists. If it is given but missing,
// the profile is read instead, yet the path is still stored, so the first save creates the file.
bool StartSimulation(const QString &profilePath, QString *error, const QString &statePath)
{
    QString ignored;
    QString &why = error ? *error : ignored;
    // A remembered state is a profile of its own; without one the devices start afresh.
    const QString path = !statePath.isEmpty() && QFile::exists(statePath) ? statePath
                         : profilePath.isEmpty()                          ? DefaultSimProfilePath()
                                                                          : profilePath;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("Cannot open the simulation profile %1: %2").arg(path, file.errorString());
        return false;
    }
    // A profile describes a few modules; the JSON tree of a huge file would take many times its
    // size in memory, so such a file is refused before it is read.
    constexpr qint64 MaxProfileBytes = 8 * 1024 * 1024;
    if (file.size() > MaxProfileBytes) {
        // The limit is shown in megabytes, 8 * 1024 * 1024 >> 20 = 8.
        why = QStringLiteral("The simulation profile %1 is larger than %2 MB").arg(path).arg(MaxProfileBytes >> 20);
        return false;
    }
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parse);
    if (doc.isNull() || !doc.isObject()) {
        why = QStringLiteral("The simulation profile %1 is not a JSON object: %2")
                  .arg(path, parse.error != QJsonParseError::NoError ? parse.errorString() : QStringLiteral("wrong type"));
        return false;
    }
    const QJsonValue modules = doc.object().value(QLatin1String("modules"));
    // A missing "modules" key is allowed and starts no modules.
    if (!modules.isUndefined() && !modules.isArray()) {
        why = QStringLiteral("The simulation profile %1: \"modules\" must be a list").arg(path);
        return false;
    }
    QList<ModuleProfile> profiles;
    const QJsonArray list = modules.toArray();
    for (int i = 0; i < list.size(); ++i) {
        ModuleProfile profile;
        QString reason;
        if (!list[i].isObject() || !ModuleProfile::FromJson(list[i].toObject(), profile, &reason)) {
            why = QStringLiteral("The simulation profile %1, module %2: %3")
                      .arg(path).arg(i + 1).arg(list[i].isObject() ? reason : QStringLiteral("not an object"));
            return false;
        }
        profiles.append(profile);
    }
    VirtualBase *base = nullptr;
    if (doc.object().contains(QLatin1String("base"))) {
        QString reason;
        base = VirtualBase::FromJson(doc.object().value(QLatin1String("base")), &reason);
        if (!base) {
            why = QStringLiteral("The simulation profile %1, %2").arg(path, reason);
            return false;
        }
    }

    // The old simulation is torn down only after every module and the base have parsed, so a
    // failed start leaves the running devices as they were.
    StopSimulation();
    HidController::useSimulatedBackend();
    for (const ModuleProfile &profile : profiles) {
        auto *module = new VirtualModule(profile);
        CurrentSimulation().Modules.append(module);
        SimBus::Instance().Plug(module);
    }
    if (base) {
        CurrentSimulation().OtherDevices.append(base);
        SimBus::Instance().Plug(base);
    }
    // The whole document is kept so that a saved state repeats everything the profile wrote.
    CurrentSimulation().Source = doc.object();
    CurrentSimulation().StatePath = statePath;
    return true;
}

namespace {
// The profile's function entries with the values the module holds now; everything else of the
// entry (its default, the slot order) stays as written.
QJsonArray FunctionsNow(const QJsonArray &entries, const VirtualModule &module)
{
    // Entries are matched to FunctionList slots by position; only "value" is replaced.
    QJsonArray out;
    for (int i = 0; i < entries.size(); ++i) {
        QJsonObject entry = entries[i].toObject();
        if (i < int(module.Profile().FunctionList.size()))
            entry[QLatin1String("value")] = int(module.FunctionValue(module.Profile().FunctionList[size_t(i)]));
        out.append(entry);
    }
    return out;
}

void StoreMemory(QJsonObject &entry, const VirtualModule &module)
{
    entry[QLatin1String("functions")] = FunctionsNow(entry.value(QLatin1String("functions")).toArray(), module);
}
} // namespace

QJsonObject SimulationStateJson()
{
    Simulation &sim = CurrentSimulation();
    // Works on a copy of the source. Modules are paired by position, and any entries beyond the
    // shorter of the two lists stay as written.
    QJsonObject state = sim.Source;
    QJsonArray modules = state.value(QLatin1String("modules")).toArray();
    for (int i = 0; i < modules.size() && i < sim.Modules.size(); ++i) {
        QJsonObject entry = modules[i].toObject();
        StoreMemory(entry, *sim.Modules[i]);
        modules[i] = entry;
    }
    // A profile without modules does not gain an empty "modules" list.
    if (!modules.isEmpty())
        state[QLatin1String("modules")] = modules;
    for (VirtualHidDevice *device : sim.OtherDevices) {
        auto *base = qobject_cast<VirtualBase *>(device);
        // Only a base whose source entry is an object gets updated; the modules behind it are
        // again paired by position.
        if (!base || !state.value(QLatin1String("base")).isObject())
            continue;
        QJsonObject baseEntry = state.value(QLatin1String("base")).toObject();
        QJsonArray behind = baseEntry.value(QLatin1String("modules")).toArray();
        for (int i = 0; i < behind.size() && i < base->Modules().size(); ++i) {
            QJsonObject entry = behind[i].toObject();
            StoreMemory(entry, *base->Modules()[i].Module);
            behind[i] = entry;
        }
        baseEntry[QLatin1String("modules")] = behind;
        state[QLatin1String("base")] = baseEntry;
    }
    return state;
}

bool SaveSimulationState(QString *error)
{
    const QString path = CurrentSimulation().StatePath;
    // With no state path there is nothing to save, and this counts as success.
    if (path.isEmpty())
        return true;
    QString why;
    if (WriteFileAtomically(path, QJsonDocument(SimulationStateJson()).toJson(QJsonDocument::Indented), &why))
        return true;
    if (error)
        *error = QStringLiteral("Cannot write the simulation state %1: %2").arg(path, why);
    return false;
}
