#include "WriteAll.h"
#include "Kalbos.h"
#include "MessageNumbers.h"
#include "ModuleLinks.h"
#include "ParameterTrees.h"

TWriteAll::TWriteAll(TParameterTrees &trees, TSettingsHooks &hooks, ModuleLinks &links, Dialogs &dialogs,
                     QObject *parent)
    : QObject(parent), trees_(trees), hooks_(hooks), links_(links), dialogs_(dialogs)
{
    TimeOutTimer.setParent(this);
    TimeOutTimer.setObjectName("TimeOutTimer");
    TimeOutTimer.setSingleShot(true);
    TimeOutTimer.setInterval(1000);
}

void TWriteAll::sendFn57PreStep()
{
    if (ModuleLink *l = links_.Active(); l && l->SendsFn57PreStep())
        l->SetFN_NN(0x57, 1);
}

void TWriteAll::sendWriteEndMark()
{
    if (ModuleLink *l = links_.Active(); l && l->SendsWriteEndMark())
        l->SetFN_NN(0x11, 1);
}

void TWriteAll::SetPINOnLink(uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4)
{
    if (ModuleLink *l = links_.Active())
        l->SetPIN(b1, b2, b3, b4);
}

void TWriteAll::sendPin()
{
    if (!trees_.PinEnabled)
        return;
    const QString pin = trees_.PinText;
    if (!trees_.PinValid()) {
        TranslatedMessageBox(dialogs_, WideMess(61) + " (" + pin + ")", Dialogs::Kind::Error, Dialogs::Ok);
        return;
    }
    const auto &d = trees_.PinDigits;
    if (trees_.PinFromTemplate) {
        SetPINOnLink(d[0], d[1], d[2], d[3]);
        return;
    }
    uint8_t typed[4];
    bool differs = false;
    for (int i = 0; i < 4; ++i) {
        typed[i] = uint8_t(pin[i].unicode() - u'0');
        differs |= typed[i] != d[size_t(i)];
    }
    if (!differs)
        return;
    if (TranslatedMessageBox(dialogs_, WideMess(60) + " " + pin, Dialogs::Kind::Confirmation,
                             Dialogs::Yes | Dialogs::No) == Dialogs::Yes)
        SetPINOnLink(typed[0], typed[1], typed[2], typed[3]);
}

void TWriteAll::WriteAll(bool fromDefaults)
{
    links_.ResetReadingFlags();
    const bool capturing = hooks_.capturing();
    TSettingsHooks::call(hooks_.SetMainWindowEnabled, false);
    if (!capturing) {
        TSettingsHooks::call(hooks_.SetProgressTitle, WideMess(47));
        dialogs_.showProgress(true);
    }
    trees_.VT.endEdit();
    trees_.VST2.endEdit();

    if (hooks_.AutoSelected && hooks_.AutoSelected()) {
        sendFn57PreStep();
        hooks_.pause(20);
    }

    bool written = true;
    if (!capturing && !fromDefaults) {
        sendPin();
        trees_.StoreTreesToMap();
        TSettingsHooks::call(hooks_.CarApplyStep);
        written = WriteMapToModule();
    }

    // A module that went or fell silent during the map gets no end mark: it would only wait out
    // the same limit once more.
    if (written)
        sendWriteEndMark();

    if (!capturing)
        dialogs_.showProgress(false);
    TSettingsHooks::call(hooks_.SetMainWindowEnabled, true);
    if (!capturing && written)
        TSettingsHooks::call(hooks_.StartReadAll);
}

bool TWriteAll::WriteMapToModule()
{
    ModuleLink *const link = links_.Active();
    if (!link)
        return true;
    const auto fail = [this](int message) {
        TranslatedMessageBox(dialogs_, WideMess(message), Dialogs::Kind::Error, Dialogs::Ok);
        return false;
    };
    const auto linkGone = [&] { return links_.Active() != link || !link->Connected(); };
    // The map as it was when the write began: the sends pump events, and a function list that
    // arrives meanwhile (another module) rebuilds the map under the loop.
    const auto entries = trees_.FnMap.Entries;
    for (const TFnMapEntry &e : entries) {
        if (e.Fn < 0x10 || e.Fn > 0xFE)
            continue;
        if (linkGone())
            return fail(ModuleDisconnectedMessage);
        // A link that reports itself busy gets TimeOutTimer's time to become free.
        if (link->Busy()) {
            TimeOutTimer.start();
            while (link->Busy() && TimeOutTimer.isActive())
                hooks_.pause(1);
            TimeOutTimer.stop();
            if (link->Busy()) {
                TranslatedMessageBox(dialogs_, WideMess(66), Dialogs::Kind::Error, Dialogs::Ok);
                return false;
            }
        }
        if (!link->SetFN_NN(e.Fn, e.Value))
            return fail(linkGone() ? int(ModuleDisconnectedMessage) : link->WriteFailedMessage());
        hooks_.pause(10);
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
    TSettingsHooks::call(hooks_.SetMainWindowEnabled, false);
    if (ModuleLink *l = links_.Active())
        l->RestoreRZ4MDefaults();
    TSettingsHooks::call(hooks_.SetMainWindowEnabled, true);
    WriteAll(true);
}
