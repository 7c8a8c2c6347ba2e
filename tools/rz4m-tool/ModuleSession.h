#pragma once
// The loader's device side without its window: the module component and the base, connection
// supervision, read-out, write-all and templates, built by the window's own ModuleStack. There is
// no car page: the car step is the one the page would choose by itself.
#include "CarList.h"
#include "ConsoleDialogs.h"
#include "ModuleStack.h"
#include "ParameterTrees.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

class ModuleSession : public QObject, private WriteAllWindow, private CarWriteStep {
    Q_OBJECT
public:
    // Every limit of a session; tests shorten them.
    struct Limits {
        int findMs = 5000;      // until a module or a base shows up
        int settleMs = 300;     // for the other link to appear: a module plugged in directly wins
        int readingMs = 120000; // one connect-time reading, start to end
    };

    explicit ModuleSession(ConsoleDialogs &dialogs, Limits limits);
    ModuleSession(ConsoleDialogs &dialogs) : ModuleSession(dialogs, Limits{}) {}
    ~ModuleSession() override;

    // Finds the first module, directly or through the base, and waits for the reading that
    // connecting starts. False with *error as the loader words it.
    bool ConnectAndRead(QString *error);
    // Writes plan, then waits for the reading it starts. False with *error when either failed.
    // A PIN the module may not get ends nothing: the write goes on without it, and its box is
    // kept in PinRefusals.
    bool WriteAndReadBack(const WritePlan &plan, QString *error);
    QStringList PinRefusals;
    // The module (or the base) went away during the last reading waited for, or already while
    // the write-all ran.
    bool LinkLost = false;
    bool LostWhileWriting = false;
    // "Load Template" and "Save New Template" on the given file (the PIN not saved); false with
    // the loader's messages in *error.
    bool LoadTemplate(const QString &path, QString *error);
    bool SaveTemplate(const QString &path, QString *error);

    // What the module reported.
    QString Identity() const;
    QString LinkName() const;
    TRZ4GrPgrArr Programs;
    // What the description in the current directory raised, as the window would show it.
    QStringList DescriptionProblems;
    QList<uint8_t> Fn57List;

    // Progress: the title of the step running and its detail (the read-out's request).
    std::function<void(const QString &title, const QString &detail)> onProgress;

    ConsoleDialogs &Dialogs;
    TParameterTrees Trees;
    // The device side as the window has it, without a window.
    ModuleStack Stack{Trees, Dialogs, *this, *this, nullptr};
    TRZ4M &Device = Stack.Device;
    THFLatcher &Base = Stack.Base;
    ModuleLinks &Links = Stack.Links;
    // Read-out, write-all and templates as the window has them.
    TSettingsFlows &Flows = Stack.Flows;

private:
    // WriteAllWindow: no window to lock; the title goes to the progress output.
    void SetWindowEnabled(bool) override {}
    void SetProgressTitle(const QString &title) override { title_ = title; }
    void StartConnectReading() override { Stack.Connection.StartReadAll(); }
    // CarWriteStep: no car page; its choice is the one the page makes by itself after the
    // reading or the template (a map without a learned car: "Auto", which resets the car).
    CarChoice Choice() const override { return CarChoiceForMap(Trees.SourceMap()); }

    enum class Outcome { Running, Succeeded, Failed };
    // Counts of boxes and questions when an operation began: what came after is its own.
    struct Mark {
        int messages = 0;
        int questions = 0;
        int disconnects = 0;
    };
    // The write-all's box for a PIN that is not sent (message 61).
    static bool IsPinRefusal(const ConsoleDialogs::Shown &m);
    int disconnects_ = 0;
    Mark Begin();
    bool WaitForReading(const Mark &mark, QString *error);
    // The base's scan until a module is chosen; false with *error when the base falls silent or
    // stays busy past its limit.
    bool WaitForScan(const Mark &mark, QString *error);
    // Ends every wait of the module and the base: the run is over.
    void Close();
    QString TooOldText() const;
    // Runs a template action; true when it ended with its information box and no error box.
    bool TemplateAction(void (TTemplates::*action)(), const QString &path, QString *error);

    Limits limits_;
    BaseLinkFlow &baseFlow_ = Stack.BaseFlow;
    QString templatePath_;
    QTimer readingLimit_;
    bool waiting_ = false;
    quint64 moduleAnswers_ = 0;
    bool timedOut_ = false;
    Outcome outcome_ = Outcome::Running;
    bool tooOld_ = false;
    QString title_;
};
