#include "WriteAll.h"
#include "Backups.h"
#include "FailureText.h"
#include "LanguageEngine.h"
#include "MessageNumbers.h"
#include "ModuleLinks.h"
#include "ParameterTrees.h"
#include "PumpedWait.h"
#include "WritePreview.h"

#include <algorithm>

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

bool TWriteAll::sendFn57PreStep()
{
    ModuleLink *l = links_.Active();
    if (!l || !l->SendsFn57PreStep() || l->SetFN_NN(0x57, 1))
        return true;
    noteSendFailure(l, LinkFailure::Step::Fn57PreStep);
    return false;
}

bool TWriteAll::sendWriteEndMark()
{
    ModuleLink *l = links_.Active();
    if (!l || !l->SendsWriteEndMark())
        return true;
    LastWrite.EndMark = true;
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

std::optional<std::array<uint8_t, 4>> TWriteAll::PinToSend() const
{
    if (!trees_.PinEnabled || !trees_.PinValid())
        return std::nullopt;
    if (trees_.PinFromTemplate)
        return trees_.PinDigits;
    std::array<uint8_t, 4> typed{};
    for (int i = 0; i < 4; ++i)
        typed[size_t(i)] = uint8_t(trees_.PinText[i].unicode() - u'0');
    if (typed == trees_.PinDigits)
        return std::nullopt;
    return typed;
}

std::optional<std::array<uint8_t, 4>> TWriteAll::sendPin()
{
    if (!trees_.PinEnabled)
        return std::nullopt;
    if (!trees_.PinValid()) {
        TranslatedMessageBox(dialogs_, WideMess(61) + " (" + trees_.PinText + ")", Dialogs::Kind::Error, Dialogs::Ok);
        return std::nullopt;
    }
    const std::optional<std::array<uint8_t, 4>> pin = PinToSend();
    if (!pin)
        return std::nullopt;
    if (!trees_.PinFromTemplate &&
        TranslatedMessageBox(dialogs_, WideMess(60) + " " + trees_.PinText, Dialogs::Kind::Confirmation,
                             Dialogs::Yes | Dialogs::No) != Dialogs::Yes)
        return std::nullopt;
    SetPINOnLink((*pin)[0], (*pin)[1], (*pin)[2], (*pin)[3]);
    LastWrite.Pin = pin;
    return pin;
}

void TWriteAll::pause(int ms) const
{
    if (!capture_.Capturing())
        PumpedSleep(ms);
}

void TWriteAll::WriteAll(bool fromDefaults)
{
    // One operation at a time on the link: asked for during a poll, a ping or a reading, the
    // write follows it, and never runs inside its waits.
    LinkOperations &operations = links_.Operations();
    if (!operations.Free()) {
        operations.WhenFree([this, fromDefaults] { WriteAll(fromDefaults); });
        return;
    }
    const LinkOperations::Scope write(operations, LinkOperations::Kind::Write);
    writeAll(fromDefaults);
}

void TWriteAll::writeAll(bool fromDefaults)
{
    LastWrite = {};
    WriteFailureCause = {};
    const bool capturing = capture_.Capturing();
    // "Set default" backed the settings up before its own command.
    if (!capturing && !fromDefaults && !safety_.BackUpBeforeWrite())
        return;
    ModuleLink *const link = links_.Active();
    links_.ResetReadingFlags();
    window_.SetWindowEnabled(false);
    if (!capturing) {
        window_.SetProgressTitle(WideMess(47));
        dialogs_.showProgress(true);
    }
    trees_.VT.endEdit();
    trees_.VST2.endEdit();

    bool preStepTaken = true;
    if (car_.AutoSelected()) {
        preStepTaken = sendFn57PreStep();
        pause(20);
    }

    bool written = true;
    bool cutShort = false;
    bool endMarkLost = false;
    TFnMap intended;
    std::optional<std::array<uint8_t, 4>> pinSent;
    if (!preStepTaken && !capturing) {
        // A module that did not take the pre-step takes nothing after it: the write stops here.
        SettingsToWrite = int(std::count_if(trees_.FnMap.Entries.begin(), trees_.FnMap.Entries.end(),
                                             [](const TFnMapEntry &e) { return WrittenFromMap(e.Fn); }));
        SettingsWritten = 0;
        trees_.StoreTreesToMap();
        intended = trees_.FnMap;
        written = false;
        cutShort = true;
    } else if (!capturing && !fromDefaults) {
        pinSent = sendPin();
        trees_.StoreTreesToMap();
        car_.ApplyCarChoice();
        intended = trees_.FnMap;
        written = WriteMapToModule();
        // The module may have gone before the map began (while the PIN went).
        cutShort = link && (!written || links_.Active() != link);
        written = written && !cutShort;
    }

    // A module that went or fell silent during the map gets no end mark: it would only wait out
    // the same limit once more.
    if (written && !sendWriteEndMark()) {
        written = false;
        endMarkLost = true;
    }

    if (!capturing)
        dialogs_.showProgress(false);
    window_.SetWindowEnabled(true);
    if (cutShort) {
        if (pinSent)
            for (uint8_t i = 0; i < 4; ++i)
                intended.SetMapValue(uint8_t(i + 1), (*pinSent)[i]);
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
        if (const QString kept = safety_.WriteCutShort(intended, pinSent.has_value()); !kept.isEmpty())
            text += u'\n' + kept;
        TranslatedMessageBox(dialogs_, text, Dialogs::Kind::Error, Dialogs::Ok);
    }
    if (endMarkLost)
        TranslatedMessageBox(dialogs_, FailureText(WriteFailureCause) + u'\n' + WideMess(EndMarkNotTakenMessage).arg(SettingsWritten),
                             Dialogs::Kind::Error, Dialogs::Ok);
    if (!capturing && written) {
        if (!fromDefaults)
            emit writtenForCheck();
        window_.StartConnectReading();
    }
}

bool TWriteAll::WriteMapToModule()
{
    WriteFailure = 0;
    WriteFailureCause = {};
    SettingsToWrite = int(std::count_if(trees_.FnMap.Entries.begin(), trees_.FnMap.Entries.end(),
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
    // The map as it was when the write began: the sends pump events, and a function list that
    // arrives meanwhile (another module) rebuilds the map under the loop.
    const TFnMap map = trees_.FnMap;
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
        if (!link->SetFN_NN(e.Fn, e.Value))
            return failAt(e);
        LastWrite.Map[i] = e;
        ++SettingsWritten;
        pause(10);
    }
    return true;
}

void TWriteAll::RestoreDefaults()
{
    if (links_.ActiveReadingRuns())
        return;
    if (TranslatedMessageBox(dialogs_, WideMess(27), Dialogs::Kind::Confirmation, Dialogs::Yes | Dialogs::No) !=
        Dialogs::Yes)
        return;
    if (!safety_.BackUpBeforeWrite())
        return;
    if (!links_.Operations().Free()) {
        links_.Operations().WhenFree([this] { restoreDefaults(); });
        return;
    }
    restoreDefaults();
}

void TWriteAll::restoreDefaults()
{
    {
        const LinkOperations::Scope write(links_.Operations(), LinkOperations::Kind::Write);
        window_.SetWindowEnabled(false);
        if (ModuleLink *l = links_.Active())
            l->RestoreRZ4MDefaults();
        window_.SetWindowEnabled(true);
    }
    WriteAll(true);
}
