/*
 * Drives the bench run as a state machine over the supervisor's and base flow's signals. A reading
 * of a waiting module leads to Writing, writeModule loads the template and writes its plan, and
 * the next reading result while Checking is compared with that plan. moduleDone then records the
 * verdict and waits for an unplug or scans for the base's next module. While the run lasts,
 * ChooseNext is the base flow's module chooser, so the base picks the first caption not yet
 * written.
 */
#include "EachModuleRun.h"
#include "FailureText.h"
#include "LanguageEngine.h"
#include "Logging.h"
#include "MessageNumbers.h"
#include "ModuleStack.h"
#include "ParameterTrees.h"
#include "ReadBackCheck.h"
#include "WritePreview.h"

#include <QFileInfo>
#include <QTimer>

EachModuleRun::EachModuleRun(ModuleStack &stack, TParameterTrees &trees, EachModuleView &view, QString templatePath,
                             QObject *parent)
    : QObject(parent), stack_(stack), trees_(trees), view_(view), templatePath_(std::move(templatePath))
{
    // From the first scan on, the run chooses the base's next module itself, until it is over.
    stack_.BaseFlow.ModuleChooser = [this](const QStringList &captions) { return ChooseNext(captions); };
    // Success and failure share one handler; the state decides whether a reading names a new
    // module or checks a write.
    connect(&stack_.Connection, &ConnectionSupervisor::readingSucceeded, this, [this] { readingEnded(true); });
    connect(&stack_.Connection, &ConnectionSupervisor::readingFailed, this, [this] { readingEnded(false); });
    connect(&stack_.Connection, &ConnectionSupervisor::moduleViewsCleared, this, &EachModuleRun::moduleGone);
    connect(&stack_.BaseFlow, &BaseLinkFlow::moduleCaptionChanged, this,
            [this](const QString &caption) { baseCaption_ = caption; });
    // A base that falls silent or stays busy while the next module is looked for ends the run:
    // no further module can be reached through it.
    connect(&stack_.BaseFlow, &BaseLinkFlow::scanFailed, this, [this](const LinkFailure &failure) {
        // Only while a module is being looked for does a scan failure end the run; during writing
        // or checking it is ignored here.
        if (state_ != State::WaitingForModule)
            return;
        view_.ShowLine(BaseLinkFlow::ScanFailureText(failure));
        finish();
    });
}

void EachModuleRun::Start()
{
    state_ = State::WaitingForModule;
    stopAsked_ = false;
    results_.clear();
    written_.clear();
    qCInfo(lcSettings, "writing %s to each module plugged in", qUtf8Printable(templatePath_));
    // A module already read is the first one.
    if (stack_.Links.Active() && trees_.ModuleMapValid() && !stack_.Links.ActiveReadingRuns())
        QTimer::singleShot(0, this, [this] { readingEnded(true); });
    else
        view_.ShowLine(WideMess(EachModuleWaitingMessage));
}

void EachModuleRun::Stop()
{
    // Repeated stops, and stops after the end, do nothing.
    if (state_ == State::Over || stopAsked_)
        return;
    stopAsked_ = true;
    // While waiting there is no module in hand, so the run ends now; during Writing or Checking,
    // moduleDone finishes it after the verdict.
    if (state_ == State::WaitingForModule || state_ == State::WaitingForUnplug)
        finish();
    else
        view_.ShowLine(WideMess(EachModuleStoppingMessage));
}

int EachModuleRun::NextChoice(const QStringList &captions) const
{
    // Example: with captions A, B, C and A already written, the result is 1; with all three
    // written it is -1.
    for (int i = 0; i < captions.size(); ++i)
        if (!written_.contains(captions[i]))
            return i;
    return -1;
}

QString EachModuleRun::ModuleName() const
{
    const ModuleLink *link = stack_.Links.Active();
    // A module connected directly is named by product and serial number. Through the base it is
    // named by the caption the scan chose; otherwise by the active link's serial number, or empty
    // without a link.
    if (stack_.Device.isConnected())
        return stack_.Device.productName() + QStringLiteral(" SN:") + stack_.Device.serialNumber();
    if (!baseCaption_.isEmpty())
        return baseCaption_;
    return link ? link->SerialNumber() : QString();
}

void EachModuleRun::readingEnded(bool ok)
{
    if (state_ == State::WaitingForModule) {
        module_ = ModuleName();
        if (!ok) {
            // Its reading failed (the person was told why): nothing was written to it.
            moduleDone(Verdict::Failed, WideMess(ReadingChangedNothingMessage));
            return;
        }
        state_ = State::Writing;
        // After the reading's own operation is over: a write never runs inside it.
        QTimer::singleShot(0, this, [this] {
            LinkOperations &operations = stack_.Links.Operations();
            // When another link operation is still queued, the write waits until the operations
            // are free.
            if (operations.Free())
                writeModule();
            else
                operations.WhenFree([this] { writeModule(); });
        });
    } else if (state_ == State::Checking) {
        TWriteAll &writer = stack_.Flows.Writer;
        if (!ok) {
            moduleDone(Verdict::NotChecked);
            return;
        }
        // The read-back is compared with LastPlan, the plan the writer last used.
        const ReadBackCheck check(writer.LastPlan, trees_.FnMap());
        check.Log();
        moduleDone(check.Passed() ? Verdict::Checked : Verdict::CheckFailed);
    }
}

void EachModuleRun::writeModule()
{
    if (state_ != State::Writing)
        return;
    TSettingsFlows &flows = stack_.Flows;
    if (!flows.Templates.LoadTemplateFile(templatePath_, false)) {
        // The template's own box said why.
        moduleDone(Verdict::Failed, QFileInfo(templatePath_).fileName());
        return;
    }
    const WritePlan plan = flows.Writer.SavePlan();
    const WritePreview preview(trees_, plan);
    view_.ShowChangeList(module_, preview);
    // With nothing to change the module is not written, so no check reading is awaited.
    if (preview.NothingChanges()) {
        moduleDone(Verdict::NothingToChange);
        return;
    }
    view_.ShowLine(WideMess(EachModuleWritingMessage).arg(module_));
    // Checking is set before Write so that the next reading result is taken as the check of this
    // write.
    state_ = State::Checking;
    if (!flows.Writer.Write(plan)) {
        const LinkFailure &cause = flows.Writer.WriteFailureCause;
        // Without a cause: the module went, or the write stopped before sending anything (no
        // backup, another module plugged in meanwhile).
        const bool gone = !stack_.Links.Active();
        moduleDone(Verdict::Failed, cause.Known() ? FailureText(cause)
                                    : gone        ? WideMess(ModuleDisconnectedMessage)
                                                  : WideMess(ReadingChangedNothingMessage));
    }
}

void EachModuleRun::moduleDone(Verdict verdict, const QString &why)
{
    if (state_ == State::Over)
        return;
    const Result r{module_, verdict, why, stack_.Flows.Writer.SettingsWritten};
    results_ << r;
    // Only modules reached through the base join written_, under the caption the base gave; a
    // direct module is not tracked, because the next one must come by replugging.
    if (!baseCaption_.isEmpty() && !stack_.Device.isConnected())
        written_.insert(baseCaption_);
    view_.ShowLine(VerdictText(r));
    qCInfo(lcSettings, "%s", qUtf8Printable(VerdictText(r)));
    if (stopAsked_) {
        finish();
        return;
    }
    // A direct device, or a base that is gone, means the next module must be plugged in;
    // moduleGone then returns the run to waiting.
    if (stack_.Device.isConnected() || !stack_.Base.isConnected()) {
        // Directly: this module goes before the next one counts.
        state_ = State::WaitingForUnplug;
        view_.ShowLine(WideMess(EachModuleWaitingMessage));
        return;
    }
    // Through the base: the next module in its reach, after the operations queued now.
    state_ = State::WaitingForModule;
    baseCaption_.clear();
    // Queued so that operations already queued go first; skipped if the run ended in the meantime.
    QTimer::singleShot(0, this, [this] {
        if (state_ != State::WaitingForModule)
            return;
        stack_.BaseFlow.ScanForAnotherBase();
        stack_.BaseFlow.RZ4MPingTimerTimer();
    });
}

void EachModuleRun::moduleGone()
{
    if (state_ == State::WaitingForUnplug)
        state_ = State::WaitingForModule;
}

int EachModuleRun::ChooseNext(const QStringList &captions)
{
    const int i = NextChoice(captions);
    // Every module in the base's reach is written: the run is over.
    if (i < 0 && state_ == State::WaitingForModule)
        QTimer::singleShot(0, this, [this] { finish(); });
    return i;
}

EachModuleRun::~EachModuleRun()
{
    // The base flow must not call a run that no longer exists.
    stack_.BaseFlow.ModuleChooser = nullptr;
}

void EachModuleRun::finish()
{
    if (state_ == State::Over)
        return;
    state_ = State::Over;
    stack_.BaseFlow.ModuleChooser = nullptr;
    for (const QString &line : Summary())
        view_.ShowLine(line);
    emit finished();
}

QStringList EachModuleRun::Summary() const
{
    // Counts every module whose write was sent, checked or not. Example: Checked, Failed and
    // NotChecked give 2.
    int written = 0;
    for (const Result &r : results_)
        written += r.verdict == Verdict::Checked || r.verdict == Verdict::CheckFailed || r.verdict == Verdict::NotChecked;
    QStringList lines{WideMess(EachModuleSummaryMessage).arg(written)};
    for (const Result &r : results_)
        lines << QStringLiteral("  ") + VerdictText(r);
    return lines;
}

QString EachModuleRun::VerdictText(const Result &r)
{
    switch (r.verdict) {
    case Verdict::Checked:
        return WideMess(EachModuleCheckedMessage).arg(r.module);
    case Verdict::CheckFailed:
        return WideMess(EachModuleCheckFailedMessage).arg(r.module);
    case Verdict::NotChecked:
        return r.module + QStringLiteral(": ") + WideMess(WrittenNotCheckedMessage).arg(r.settingsWritten);
    case Verdict::NothingToChange:
        return WideMess(EachModuleNothingMessage).arg(r.module);
    case Verdict::Failed:
        break;
    }
    // Failed falls through to here and shows its reason beside the module name.
    return WideMess(EachModuleFailedMessage).arg(r.module, r.why);
}
