#include "SettingsFlows.h"
#include "ParameterTrees.h"
#include "RZ4M_SDK.h"

static TTemplates::Hooks DeviceTemplateHooks(TRZ4M &rz4m, TWriteAll &writer)
{
    TTemplates::Hooks h;
    h.BeginTemplate = [&rz4m] { rz4m.BeginTemplate(); };
    h.GetTemplate = [&rz4m] {
        const tduomenys image = rz4m.GetTemplate();
        return QByteArray(reinterpret_cast<const char *>(image.data()), qsizetype(image.size()));
    };
    h.EndTemplate = [&rz4m] { rz4m.EndTemplate(); };
    h.ReplayMessage = [&rz4m](const tduomenys &block) { rz4m.ReplayMessage(block); };
    h.RunSaveAction = [&writer] { writer.WriteAll(false); };
    return h;
}

TSettingsFlows::TSettingsFlows(TParameterTrees &trees, Dialogs &dialogs, TRZ4M &rz4m, ModuleLinks &links,
                               QObject *parent)
    : QObject(parent), ReadOut(trees, Hooks, links, this), Backups(trees, links, dialogs, Templates, Writer, this),
      Writer(trees, Hooks, links, dialogs, Backups, this),
      Templates(trees, dialogs, DeviceTemplateHooks(rz4m, Writer), this), rz4m_(rz4m)
{
    Hooks.TemplateFlag = [this] { return rz4m_.TemplateFlag; };
    connect(&ReadOut, &TReadOut::finished, &Backups, &TBackupFlow::ReadingEnded);
}
