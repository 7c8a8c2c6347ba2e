#include "Simulation.h"
#include "HidController.h"
#include "VirtualBase.h"
#include "VirtualModule.h"
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

static void InitSimResources()
{
    Q_INIT_RESOURCE(sim);
}

Simulation &CurrentSimulation()
{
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
    sim = Simulation();
}

bool StartSimulation(const QString &profilePath, QString *error)
{
    QString ignored;
    QString &why = error ? *error : ignored;
    const QString path = profilePath.isEmpty() ? DefaultSimProfilePath() : profilePath;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("Cannot open the simulation profile %1: %2").arg(path, file.errorString());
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
    return true;
}
