#include "WriteAll.h"
#include "Backups.h"
#include "Kalbos.h"
#include "ModuleLinks.h"
#include "ParameterTrees.h"

#include <algorithm>

TWriteAll::TWriteAll(TParameterTrees &trees, TSettingsHooks &hooks, ModuleLinks &links, Dialogs &dialogs,
                     TWriteSafety &safety, QObject *parent)
    : QObject(parent), trees_(trees), hooks_(hooks), links_(links), dialogs_(dialogs), safety_(safety)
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

std::optional<std::array<uint8_t, 4>> TWriteAll::sendPin()
{
    if (!trees_.PinEnabled)
        return std::nullopt;
    const QString pin = trees_.PinText;
    if (!trees_.PinValid()) {
        TranslatedMessageBox(dialogs_, WideMess(61) + " (" + pin + ")", Dialogs::Kind::Error, Dialogs::Ok);
        return std::nullopt;
    }
    const auto &d = trees_.PinDigits;
    if (trees_.PinFromTemplate) {
        SetPINOnLink(d[0], d[1], d[2], d[3]);
        return d;
    }
    std::array<uint8_t, 4> typed{};
    bool differs = false;
    for (int i = 0; i < 4; ++i) {
        typed[size_t(i)] = uint8_t(pin[i].unicode() - u'0');
        differs |= typed[size_t(i)] != d[size_t(i)];
    }
    if (!differs)
        return std::nullopt;
    if (TranslatedMessageBox(dialogs_, WideMess(60) + " " + pin, Dialogs::Kind::Confirmation,
                             Dialogs::Yes | Dialogs::No) != Dialogs::Yes)
        return std::nullopt;
    SetPINOnLink(typed[0], typed[1], typed[2], typed[3]);
    return typed;
}

void TWriteAll::WriteAll(bool fromDefaults)
{
    const bool capturing = hooks_.capturing();
    // "Set default" backed the settings up before its own command.
    if (!capturing && !fromDefaults && !safety_.BackUpBeforeWrite())
        return;
    ModuleLink *const link = links_.Active();
    links_.ResetReadingFlags();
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
    bool cutShort = false;
    TFnMap intended;
    std::optional<std::array<uint8_t, 4>> pinSent;
    if (!capturing && !fromDefaults) {
        pinSent = sendPin();
        trees_.StoreTreesToMap();
        TSettingsHooks::call(hooks_.CarApplyStep);
        intended = trees_.FnMap;
        written = WriteMapToModule();
        // The module may have gone before the map began (while the PIN went).
        cutShort = link && (!written || links_.Active() != link);
        written = written && !cutShort;
    }

    sendWriteEndMark();

    if (!capturing)
        dialogs_.showProgress(false);
    TSettingsHooks::call(hooks_.SetMainWindowEnabled, true);
    if (cutShort) {
        if (pinSent)
            for (uint8_t i = 0; i < 4; ++i)
                intended.SetMapValue(uint8_t(i + 1), (*pinSent)[i]);
        safety_.WriteCutShort(intended, pinSent.has_value(), SettingsWritten, SettingsToWrite);
    }
    if (!capturing && written)
        TSettingsHooks::call(hooks_.StartReadAll);
}

bool TWriteAll::WriteMapToModule()
{
    SettingsToWrite = int(std::count_if(trees_.FnMap.Entries.begin(), trees_.FnMap.Entries.end(),
                                        [](const TFnMapEntry &e) { return e.Fn >= 0x10 && e.Fn <= 0xFE; }));
    SettingsWritten = 0;
    ModuleLink *const link = links_.Active();
    // A link gone (unplugged, out of reach) ends the write: what follows would go nowhere.
    const auto linkGone = [&] { return links_.Active() != link || !link->Connected(); };
    for (const TFnMapEntry &e : trees_.FnMap.Entries) {
        if (e.Fn < 0x10 || e.Fn > 0xFE)
            continue;
        if (!link)
            continue;
        if (linkGone())
            return false;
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
        link->SetFN_NN(e.Fn, e.Value);
        if (linkGone())
            return false;
        ++SettingsWritten;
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
    if (!safety_.BackUpBeforeWrite())
        return;
    TSettingsHooks::call(hooks_.SetMainWindowEnabled, false);
    if (ModuleLink *l = links_.Active())
        l->RestoreRZ4MDefaults();
    TSettingsHooks::call(hooks_.SetMainWindowEnabled, true);
    WriteAll(true);
}
