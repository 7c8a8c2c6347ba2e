#pragma once
// The settings flows of the main window put together: read-out, write-all and defaults,
// templates, over the module links; templates are captured by the TRZ4M. The window (or the
// tool's session) answers for itself and for its car page; the read-out's signals are its to connect.
#include "Backups.h"
#include "ReadOut.h"
#include "SettingsParts.h"
#include "Templates.h"
#include "WriteAll.h"

#include <QObject>

class Dialogs;
class ModuleLinks;
class TParameterTrees;
class TRZ4M;
class TemplatesPage;

// The TRZ4M's template capture (its TemplateFlag and template image).
class DeviceTemplateCapture final : public TemplateCapture {
public:
    explicit DeviceTemplateCapture(TRZ4M &device) : device_(device) {}
    bool Capturing() const override;
    void BeginCapture() override;
    QByteArray CapturedImage() const override;
    void EndCapture() override;
    void ReplayRecord(const ByteVector &record) override;

private:
    TRZ4M &device_;
};

class TSettingsFlows : public QObject {
    Q_OBJECT
public:
    // The read-out hears every link of links. writeSafety: what a write asks first; nullptr for
    // Backups.
    TSettingsFlows(TParameterTrees &trees, Dialogs &dialogs, TRZ4M &rz4m, ModuleLinks &links,
                   WriteAllWindow &window, CarWriteStep &car, TWriteSafety *writeSafety = nullptr,
                   QObject *parent = nullptr);

    DeviceTemplateCapture Capture;
    TReadOut ReadOut;
    // Backups before every write; it reaches Writer and Templates only once they are built.
    TBackupFlow Backups;
    TWriteAll Writer;
    TTemplates Templates;

    // "Save PIN to template", the two template buttons and "Restore backup".
    void ConnectTemplatesPage(TemplatesPage *page);
};
