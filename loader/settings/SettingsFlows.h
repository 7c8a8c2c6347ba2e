#pragma once
// The settings flows of the main window put together: read-out, write-all and defaults,
// templates, over the module links; templates are captured by the TRZ4M. The main window fills
// the hooks that belong to it (Timer2, progress title, car page) after construction.
#include "Backups.h"
#include "ReadOut.h"
#include "SettingsLink.h"
#include "Templates.h"
#include "WriteAll.h"

#include <QObject>

class Dialogs;
class ModuleLinks;
class TParameterTrees;
class TRZ4M;
class TemplatesPage;

class TSettingsFlows : public QObject {
    Q_OBJECT
public:
    // Sets TemplateFlag from the device; the read-out hears every link of links.
    TSettingsFlows(TParameterTrees &trees, Dialogs &dialogs, TRZ4M &rz4m, ModuleLinks &links,
                   QObject *parent = nullptr);

    TSettingsHooks Hooks;
    TReadOut ReadOut;
    // Backups before every write; it reaches Writer and Templates only once they are built.
    TBackupFlow Backups;
    TWriteAll Writer;
    TTemplates Templates;

    // "Save PIN to template", the two template buttons and "Restore backup".
    void ConnectTemplatesPage(TemplatesPage *page);

private:
    TRZ4M &rz4m_;
};
