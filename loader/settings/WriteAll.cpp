#include "WriteAll.h"
#include "AppSettings.h"
#include "Backups.h"
#include "FailureText.h"
#include "LanguageEngine.h"
#include "Logging.h"
#include "MessageNumbers.h"
#include "ModuleLinks.h"
#include "ParameterTrees.h"
#include "PumpedWait.h"
#include "WritePreview.h"

#include <algorithm>

namespace {
constexpr int SendPauseMs = 10;
}

TWriteAll::TWriteAll(TParameterTrees &trees, ModuleLinks &links, Dialogs &dialogs, TWriteSafety &safety,
                     WriteAllWindow &window, CarWriteStep &car, const TemplateCapture &capture, QObject *parent)
    : QObject(parent), trees_(trees), links_(links), dialogs_(dialogs), safety_(safety), window_(window), car_(car),
      capture_(capture)
{
    TimeOutTimer.setParent(this);
    TimeOutTimer.setObjectName("TimeOutTimer");
    TimeOutTimer.setSingleShot(true);
    TimeOutTimer.setInterval(1000);
    TimeOutTimer.setTimerType(Qt::PreciseTimer);
}

void TWriteAll::noteSendFailure(ModuleLink *link, LinkFailure::Step step, int a, int b)
{
    LinkFailure f = link ? link->SendFailure() : LinkFailure{};
    if (!link || links_.Active() != link || !link->Connected())
        f.what = LinkFailure::What::Disconnected;
    if (!f.Known())
        f.what = LinkFailure::What::Silent, f.limitMs = 5000;
    f.step = step;
    f.a = a;
    f.b = b;
    WriteFailureCause = f;
}

QString TWriteAll::ActiveSerial() const
{
    const ModuleLink *l = links_.Active();
    return l ? l->SerialNumber() : QString();
}

bool TWriteAll::EndMarkFollows() const
{
    const ModuleLink *l = links_.Active();
    return l && l->SendsWriteEndMark();
}

WritePlan TWriteAll::SavePlan()
{
    trees_.VT().endEdit();
    trees_.VST2().endEdit();
    PlanRequest r;
    r.source = trees_.Source() == TParameterTrees::ValueSource::Template ? WritePlan::Source::Template
                                                                        : WritePlan::Source::Edits;
    r.sourceFile = trees_.SourceFile();
    r.serial = ActiveSerial();
    r.reading = trees_.ModuleMapValid() ? trees_.ModuleMap() : TFnMap{};
    r.sourceMap = trees_.SourceMap();
    r.stored = trees_.StoredMap();
    r.storedBaseline = trees_.StoredBaseline();
    r.pinField = trees_.Pin();
    r.car = car_.Choice();
    r.endMarkFollows = EndMarkFollows();
    return BuildWritePlan(r);
}

WritePlan TWriteAll::DefaultsPlan()
{
    PlanRequest r;
    r.source = WritePlan::Source::Defaults;
    r.serial = ActiveSerial();
    r.reading = trees_.ModuleMapValid() ? trees_.ModuleMap() : TFnMap{};
    r.car = car_.Choice();
    r.endMarkFollows = EndMarkFollows();
    return BuildWritePlan(r);
}

bool TWriteAll::sendFn57PreStep()
{
    ModuleLink *l = links_.Active();
    if (!l || !l->SendsFn57PreStep() || l->SetFN_NN(0x57, 1))
        return true;
    noteSendFailure(l, LinkFailure::Step::Fn57PreStep);
    return false;
}

bool TWriteAll::sendWriteEndMark(bool &sent)
{
    ModuleLink *l = links_.Active();
    sent = l && l->SendsWriteEndMark();
    if (!sent)
        return true;
    if (l->SetFN_NN(ReadBackCheck::EndMarkFn, 1))
        return true;
    noteSendFailure(l, LinkFailure::Step::EndMark);
    return false;
}

void TWriteAll::SetPINOnLink(uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4)
{
    if (ModuleLink *l = links_.Active())
        l->SetPIN(b1, b2, b3, b4);
}

std::optional<PinDigits> TWriteAll::confirmPin(const WritePlan &plan)
{
    switch (plan.pinStep) {
    case WritePlan::PinStep::Invalid:
        TranslatedMessageBox(dialogs_, WideMess(61) + " (" + plan.pinText + ")", Dialogs::Kind::Error, Dialogs::Ok);
        return std::nullopt;
    case WritePlan::PinStep::Typed: {
        QString digits;
        for (uint8_t d : *plan.pin)
            digits += QString::number(d);
        if (TranslatedMessageBox(dialogs_, WideMess(60) + " " + digits, Dialogs::Kind::Confirmation,
                                 Dialogs::Yes | Dialogs::No) != Dialogs::Yes)
            return std::nullopt;
        return plan.pin;
    }
    case WritePlan::PinStep::FromFile:
        return plan.pin;
    case WritePlan::PinStep::Keep:
    case WritePlan::PinStep::OtherModule:
        return std::nullopt;
    }
    return std::nullopt;
}

void TWriteAll::sendCarStep(const WritePlan &plan)
{
    ModuleLink *link = links_.Active();
    if (plan.car == WritePlan::CarStep::Reset) {
        if (link)
            link->ResetCar();
        pause(50);
    } else if (plan.car == WritePlan::CarStep::SetCar) {
        if (link)
            link->SetCar(plan.group, plan.subgroup);
        pause(3000);
    }
}

void TWriteAll::pause(int ms) const
{
    if (!capture_.Capturing())
        PumpedSleep(ms);
}

void TWriteAll::WriteAll(bool fromDefaults)
{
    Write(fromDefaults ? DefaultsPlan() : SavePlan());
}

bool TWriteAll::Write(WritePlan plan)
{
    const bool capturing = capture_.Capturing();
    // One operation at a time on the link: asked for during a poll, a ping or a reading, the
    // write follows it, and never runs inside its waits.
    LinkOperations &operations = links_.Operations();
    if (!capturing && !operations.Free()) {
        operations.WhenFree([this, plan] { Write(plan); });
        return false;
    }
    std::optional<LinkOperations::Scope> scope;
    if (!capturing)
        scope.emplace(operations, LinkOperations::Kind::Write);
    WriteFailureCause = {};
    if (!capturing && !mayStart(plan))
        return false;
    ModuleLink *const link = links_.Active();
    const TFnMap toSend = beginWrite(plan, capturing);
    const SendOutcome sent = sendPlan(plan, toSend, link, capturing);

    if (!capturing)
        dialogs_.showProgress(false);
    window_.SetWindowEnabled(true);
    LastPlan = plan;
    if (!capturing && !plan.restoresDefaults)
        qCInfo(lcSettings, "write %s: %d of %d settings sent%s", sent.written ? "done" : "cut short", SettingsWritten,
               SettingsToWrite, sent.pinSent ? ", PIN sent" : "");
    if (!capturing)
        emit writeEnded(plan, sent.cutShort);
    if (sent.cutShort)
        reportCutShort(plan);
    if (sent.endMarkLost)
        TranslatedMessageBox(dialogs_,
                             FailureText(WriteFailureCause) + u'\n' + WideMess(EndMarkNotTakenMessage).arg(SettingsWritten),
                             Dialogs::Kind::Error, Dialogs::Ok);
    if (capturing || !sent.written)
        return false;
    if (link)
        safety_.WriteCompleted(plan.serial);
    if (plan.Checkable())
        emit writtenForCheck();
    // Queued behind this write, which is over once the scope ends.
    scope.reset();
    window_.StartConnectReading();
    return true;
}

bool TWriteAll::mayStart(const WritePlan &plan)
{
    // A plan is for the module it was made for: another one plugged in meanwhile (while the
    // change list was open) gets nothing of it.
    if (links_.Active() && plan.serial != ActiveSerial()) {
        TranslatedMessageBox(dialogs_, WideMess(BackupFailedMessage).arg(WideMess(NoReadingToBackUpMessage)),
                             Dialogs::Kind::Error, Dialogs::Ok);
        return false;
    }
    if (!safety_.BackUpBeforeWrite()) {
        qCInfo(lcSettings, "write not started: no backup of the module's settings");
        return false;
    }
    return true;
}

TFnMap TWriteAll::beginWrite(WritePlan &plan, bool capturing)
{
    links_.ResetReadingFlags();
    window_.SetWindowEnabled(false);
    if (!capturing) {
        emit writeStarted(plan);
        window_.SetProgressTitle(WideMess(47));
        dialogs_.showProgress(true);
    }
    trees_.VT().endEdit();
    trees_.VST2().endEdit();
    plan.changedOnly = changedOnly_ && !capturing && !plan.restoresDefaults;
    const TFnMap toSend = plan.MapToSend();
    qCInfo(lcSettings, "writing %d settings to %s from %s%s%s", int(SentValues(toSend).size()),
           qUtf8Printable(plan.serial), qUtf8Printable(plan.SourceName()),
           plan.sourceFile.isEmpty() ? "" : qUtf8Printable(' ' + plan.sourceFile),
           plan.changedOnly ? " (only those that change)" : "");
    return toSend;
}

TWriteAll::SendOutcome TWriteAll::sendPlan(WritePlan &plan, const TFnMap &toSend, ModuleLink *link, bool capturing)
{
    if (!capturing && plan.restoresDefaults && link)
        link->RestoreRZ4MDefaults();
    bool preStepTaken = true;
    if (plan.fn57PreStep) {
        preStepTaken = sendFn57PreStep();
        pause(20);
    }

    SendOutcome out;
    if (!preStepTaken && !capturing) {
        // A module that did not take the pre-step takes nothing after it: the write stops here.
        SettingsToWrite = int(SentValues(toSend).size());
        SettingsWritten = 0;
        out.written = false;
        out.cutShort = true;
    } else if (!capturing && !plan.restoresDefaults) {
        out.pinSent = confirmPin(plan);
        if (out.pinSent)
            SetPINOnLink((*out.pinSent)[0], (*out.pinSent)[1], (*out.pinSent)[2], (*out.pinSent)[3]);
        sendCarStep(plan);
        out.written = WriteMapToModule(toSend);
        // The module may have gone before the map began (while the PIN or the car went).
        out.cutShort = link && (!out.written || links_.Active() != link);
        out.written = out.written && !out.cutShort;
    }
    // What was sent is what the check expects: a PIN not confirmed stays the module's.
    if (!out.pinSent) {
        plan.pin.reset();
        if (plan.pinStep != WritePlan::PinStep::OtherModule)
            plan.pinStep = WritePlan::PinStep::Keep;
    }

    // A module that went or fell silent during the map gets no end mark: it would only wait out
    // the same limit once more.
    if (out.written && !sendWriteEndMark(plan.endMarkSent)) {
        out.written = false;
        out.endMarkLost = true;
    }
    return out;
}

void TWriteAll::reportCutShort(const WritePlan &plan)
{
    // One box: why it stopped (a module gone before the map began is disconnected too), how
    // far it got, and where its settings were kept.
    // The step and what happened there, where it is known; else the old headline.
    QString text = WriteFailureCause.Known()
                       ? FailureText(WriteFailureCause)
                       : WideMess(WriteFailure ? WriteFailure : int(ModuleDisconnectedMessage));
    // A module that went away is told as such first.
    if (WriteFailureCause.what == LinkFailure::What::Disconnected)
        text = WideMess(ModuleDisconnectedMessage) + u'\n' + text;
    text += u'\n' + WideMess(WriteIncompleteMessage).arg(SettingsWritten).arg(SettingsToWrite);
    if (const QString kept = safety_.WriteCutShort(plan); !kept.isEmpty())
        text += u'\n' + kept;
    TranslatedMessageBox(dialogs_, text, Dialogs::Kind::Error, Dialogs::Ok);
}

bool TWriteAll::WriteMapToModule(const TFnMap &planned)
{
    WriteFailure = 0;
    WriteFailureCause = {};
    SettingsToWrite = int(std::count_if(planned.Entries.begin(), planned.Entries.end(),
                                         [](const TFnMapEntry &e) { return WrittenFromMap(e.Fn); }));
    SettingsWritten = 0;
    ModuleLink *const link = links_.Active();
    if (!link)
        return true;
    // The caller tells why, together with how far the write got.
    const auto fail = [this](int message) {
        WriteFailure = message;
        return false;
    };
    const auto failAt = [&](const TFnMapEntry &e) {
        noteSendFailure(link, LinkFailure::Step::WriteFn, e.Fn, e.Value);
        const bool baseAtFault = WriteFailureCause.what == LinkFailure::What::BaseBusy
                                 || WriteFailureCause.what == LinkFailure::What::BaseSilent;
        return fail(WriteFailureCause.what == LinkFailure::What::Disconnected ? int(ModuleDisconnectedMessage)
                    : baseAtFault                                            ? 66
                                                                             : 33);
    };
    const auto linkGone = [&] { return links_.Active() != link || !link->Connected(); };
    // A copy: the sends pump events, and nothing that arrives meanwhile changes what is sent.
    const TFnMap map = planned;
    for (int i = 0; i < TFnMap::Size; ++i) {
        const TFnMapEntry e = map[i];
        if (!WrittenFromMap(e.Fn))
            continue;
        if (linkGone()) {
            noteSendFailure(link, LinkFailure::Step::WriteFn, e.Fn, e.Value);
            return fail(ModuleDisconnectedMessage);
        }
        // A link that reports itself busy gets TimeOutTimer's time to become free; the wait
        // ends on the busy change, not on a polling pause.
        if (link->Busy() && !capture_.Capturing()) {
            TimeOutTimer.start();
            WaitUntil([&] { return !link->Busy() || linkGone() || !TimeOutTimer.isActive(); }, TimeOutTimer.interval());
            TimeOutTimer.stop();
            if (linkGone())
                return failAt(e);
            if (link->Busy()) {
                WriteFailureCause = {LinkFailure::Step::WriteFn, e.Fn, e.Value, LinkFailure::What::BaseBusy,
                                     TimeOutTimer.interval()};
                return fail(66);
            }
        }
        emit progressShown(WideMess(SettingCountMessage)
                               .arg(QString::asprintf("FN%02X", e.Fn))
                               .arg(SettingsWritten + 1)
                               .arg(SettingsToWrite));
        if (!link->SetFN_NN(e.Fn, e.Value))
            return failAt(e);
        ++SettingsWritten;
        // After the answer, so that the base's next status (busy again) is in before the next send.
        pause(SendPauseMs);
    }
    return true;
}

bool TWriteAll::ChangedOnlySetting()
{
    return ReadSetting(QStringLiteral("Settings"), QStringLiteral("WriteChangedOnly"), QStringLiteral("0"))
           == QLatin1String("1");
}

bool TWriteAll::StoreChangedOnlySetting(bool on, QString *error)
{
    return WriteSetting(QStringLiteral("Settings"), QStringLiteral("WriteChangedOnly"),
                        on ? QStringLiteral("1") : QStringLiteral("0"), error);
}

void TWriteAll::RestoreDefaults()
{
    if (links_.ActiveReadingRuns())
        return;
    // A slip of the Enter key must not reset the module: No is the default answer.
    if (TranslatedMessageBox(dialogs_, WideMess(27), Dialogs::Kind::Confirmation,
                             Dialogs::Yes | Dialogs::No | Dialogs::DefaultNo) != Dialogs::Yes)
        return;
    Write(DefaultsPlan());
}
