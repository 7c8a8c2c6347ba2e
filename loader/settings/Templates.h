#pragma once
// Settings templates (*.tpl): the captured long-form commands and the function map, enciphered
// with RC4 under the SHA-1 of the pass phrase setting.
#include "ByteHelpers.h"

#include <QByteArray>
#include <QObject>
#include <functional>

class Dialogs;
class TParameterTrees;
struct TFnMap;

// The 16-byte header of a fresh capture: version 4, no records, records of 63 bytes.
QByteArray EmptyTemplateImage();
// Appends the function map to a captured image: functions 1-4 go as 0xFF unless savePin,
// 5-7 always do; values unchanged. Writes the map offset and count into the header.
QByteArray AppendMapToTemplate(QByteArray image, const TFnMap &map, bool savePin);

class TTemplates : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // The device component's capture: BeginTemplate, GetTemplate, EndTemplate.
        std::function<void()> BeginTemplate;
        std::function<QByteArray()> GetTemplate;
        std::function<void()> EndTemplate;
        // Hands a block to the device's message parser as if the module had sent it.
        std::function<void(const tduomenys &)> ReplayMessage;
        // The bottom "Save" action (write-all) run while capturing.
        std::function<void()> RunSaveAction;
        // Whether "Save PIN to template" is checked.
        std::function<bool()> SavePinChecked;
    };

    TTemplates(TParameterTrees &trees, Dialogs &dialogs, Hooks hooks, QObject *parent = nullptr);

    void SaveTemplate();
    void LoadTemplate();
    // "Load Template" on a file already chosen; announce: the box that says it loaded. False
    // when it did not load (the reason was shown).
    bool LoadTemplateFile(const QString &fileName, bool announce = true);
    // Checks and applies deciphered template bytes; shows what failed and then changes nothing.
    bool TemplateFromBytes(const QByteArray &bytes);
    // Why deciphered bytes cannot load, as the message to show; empty when they can.
    static QString TemplateProblem(const QByteArray &bytes);

    // Where the file dialogs start before any template was picked: the executable's folder.
    QString Folder;
    // The folder of the last template picked (kept in Settings.ini), else Folder.
    QString DialogFolder() const;
    Hooks Callbacks;

private:
    void errorBox(const QString &text);
    void RememberFolder(const QString &fileName);
    TParameterTrees &trees_;
    Dialogs &dialogs_;
};
