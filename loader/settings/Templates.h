#pragma once
// Settings templates (*.tpl): the captured long-form commands and the function map, enciphered
// with RC4 under the SHA-1 of the pass phrase setting.
#include "ByteHelpers.h"
#include "SettingsParts.h"

#include <QByteArray>
#include <QObject>
#include <functional>

class Dialogs;
class TParameterTrees;
struct TFnMap;

// The 16-byte header of a fresh capture: version 4, no records, records of 63 bytes.
QByteArray EmptyTemplateImage();
// Appends the function map to a captured image: functions 1-4 go as 0xFF unless savePin,
// 5-7 unless keepCar (a backup keeps the module's learned car; a template never carries it);
// values unchanged. Writes the map offset and count into the header.
QByteArray AppendMapToTemplate(QByteArray image, const TFnMap &map, bool savePin, bool keepCar = false);

// Templates without a module (the tool's offline commands): nothing is captured, and a loaded
// template's records go nowhere.
class NoModuleCapture : public TemplateCapture {
public:
    bool Capturing() const override { return false; }
    void BeginCapture() override {}
    QByteArray CapturedImage() const override { return {}; }
    void EndCapture() override {}
    void ReplayRecord(const ByteVector &) override {}
};

class TTemplates : public QObject {
    Q_OBJECT
public:
    // capturedWrite: the write-all of "Save", run while the device captures a new template.
    TTemplates(TParameterTrees &trees, Dialogs &dialogs, TemplateCapture &capture,
               std::function<void()> capturedWrite, QObject *parent = nullptr);

    void SaveTemplate();
    void LoadTemplate();
    // The file picker of "Load Template"; empty when cancelled.
    QString PickTemplate();
    // "Load Template" on a file already chosen; announce: the box that says it loaded. False
    // when it did not load (the reason was shown).
    bool LoadTemplateFile(const QString &fileName, bool announce = true);
    // Checks and applies deciphered template bytes; shows what failed and then changes nothing.
    bool TemplateFromBytes(const QByteArray &bytes);
    // Why deciphered bytes cannot load, as the message to show; empty when they can.
    static QString TemplateProblem(const QByteArray &bytes);

    // Where the file dialogs start before any template was picked: templates/ in the data folder.
    QString Folder;
    // The folder of the last template picked (kept in Settings.ini), else Folder.
    QString DialogFolder() const;
    // Whether the folder of a template picked is kept in Settings.ini: the window's, not the tool's.
    bool KeepFolder = true;

signals:
    // A template file was loaded into the trees (for the job history: where a write came from).
    void templateLoaded(const QString &fileName);

public slots:
    // "Save PIN to template"
    void SetSavePin(bool on) { savePin_ = on; }

private:
    void errorBox(const QString &text);
    void RememberFolder(const QString &fileName);
    TParameterTrees &trees_;
    Dialogs &dialogs_;
    TemplateCapture &capture_;
    std::function<void()> capturedWrite_;
    bool savePin_ = false;
};
