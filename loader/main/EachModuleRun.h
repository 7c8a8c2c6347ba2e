#pragma once
// Writing one template to each module plugged in, one after another ("bench mode"): for every
// module its change list, the write (only what changes when the option is on), the check against
// the plan and the job's record (the history hears the write as any other); then the next
// module: unplugged and another plugged in directly, or the next module in the base's reach.
// Stop ends it after the module being written.
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class ModuleStack;
class TParameterTrees;
class WritePreview;

// What the run shows: the window's running list, the tool's output.
class EachModuleView {
public:
    // The module's change list before it is written.
    virtual void ShowChangeList(const QString &module, const WritePreview &preview) = 0;
    // One line of the running list (waiting, a module's verdict, the summary).
    virtual void ShowLine(const QString &text) = 0;

protected:
    ~EachModuleView() = default;
};

class EachModuleRun : public QObject {
    Q_OBJECT
public:
    enum class Verdict { Checked, CheckFailed, NotChecked, Failed, NothingToChange };
    struct Result {
        QString module;
        Verdict verdict = Verdict::Failed;
        QString why;           // Failed: what happened
        int settingsWritten = 0; // NotChecked
    };

    EachModuleRun(ModuleStack &stack, TParameterTrees &trees, EachModuleView &view, QString templatePath,
                  QObject *parent = nullptr);
    ~EachModuleRun() override;

    // Begins with the module in use when it has been read, else waits for one.
    void Start();
    // Ends after the module being written (at once while waiting for one).
    void Stop();
    bool Running() const { return state_ != State::Over; }
    bool Stopping() const { return stopAsked_; }
    const QList<Result> &Results() const { return results_; }
    // Among the modules the base found: the first not written yet; -1 when every one was.
    int NextChoice(const QStringList &captions) const;
    // The base's choice of module while the run waits for one: NextChoice, and the run ends
    // when none is left.
    int ChooseNext(const QStringList &captions);
    // "N modules written" and a line per module with its verdict.
    QStringList Summary() const;
    static QString VerdictText(const Result &r);

signals:
    void finished();

private:
    enum class State { WaitingForModule, Writing, Checking, WaitingForUnplug, Over };
    void readingEnded(bool ok);
    void moduleGone();
    void writeModule();
    void moduleDone(Verdict verdict, const QString &why = QString());
    QString ModuleName() const;
    void nextModule();
    void finish();

    ModuleStack &stack_;
    TParameterTrees &trees_;
    EachModuleView &view_;
    QString templatePath_;
    State state_ = State::Over;
    bool stopAsked_ = false;
    QString module_;         // the module being written, as it is named
    QString baseCaption_;    // through the base: the module chosen
    QSet<QString> written_;  // through the base: the captions of modules done
    QList<Result> results_;
};
