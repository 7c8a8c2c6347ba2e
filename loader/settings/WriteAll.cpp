#include "WriteAll.h"
#include "Backups.h"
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
}

void TWriteAll::sendFn57PreStep()
{
    if (ModuleLink *l = links_.Active(); l && l->SendsFn57PreStep())
        l->SetFN_NN(0x57, 1);
}

void TWriteAll::sendWriteEndMark()
{
    if (ModuleLink *l = links_.Active(); l && l->SendsWriteEndMark()) {
        l->SetFN_NN(ReadBackCheck::EndMarkFn, 1);
        LastWrite.EndMark = true;
    }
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
    LastWrite = {};
    const bool capturing = capture_.Capturing();
    // "Set default" backed the settings up before its own command.
    if (!capturing && !fromDefaults && !safety_.BackUpBeforeWrite())
        return;
    ModuleLink *const link = links_.Active();
    links_.ResetReadingFlags();
    window_.SetWindowEnabled(false);
    if (!capturing) {
        emit writeStarted(fromDefaults);
        window_.SetProgressTitle(WideMess(47));
        dialogs_.showProgress(true);
    }
    trees_.VT.endEdit();
    trees_.VST2.endEdit();

    if (car_.AutoSelected()) {
        sendFn57PreStep();
        pause(20);
    }

    bool written = true;
    bool cutShort = false;
    TFnMap intended;
    std::optional<std::array<uint8_t, 4>> pinSent;
    if (!capturing && !fromDefaults) {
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
    if (written)
        sendWriteEndMark();

    if (!capturing)
        dialogs_.showProgress(false);
    window_.SetWindowEnabled(true);
    if (!capturing)
        emit writeEnded(fromDefaults, cutShort);
    if (cutShort) {
        if (pinSent)
            for (uint8_t i = 0; i < 4; ++i)
                intended.SetMapValue(uint8_t(i + 1), (*pinSent)[i]);
        // One box: why it stopped (a module gone before the map began is disconnected too), how
        // far it got, and where its settings were kept.
        QString text = WideMess(WriteFailure ? WriteFailure : int(ModuleDisconnectedMessage)) + u'\n' +
                       WideMess(WriteIncompleteMessage).arg(SettingsWritten).arg(SettingsToWrite);
        if (const QString kept = safety_.WriteCutShort(intended, pinSent.has_value()); !kept.isEmpty())
            text += u'\n' + kept;
        TranslatedMessageBox(dialogs_, text, Dialogs::Kind::Error, Dialogs::Ok);
    }
    if (!capturing && written) {
        if (!fromDefaults)
            emit writtenForCheck();
        window_.StartConnectReading();
    }
}

bool TWriteAll::WriteMapToModule()
{
    WriteFailure = 0;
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
    const auto linkGone = [&] { return links_.Active() != link || !link->Connected(); };
    // The map as it was when the write began: the sends pump events, and a function list that
    // arrives meanwhile (another module) rebuilds the map under the loop.
    const TFnMap map = trees_.FnMap;
    for (int i = 0; i < TFnMap::Size; ++i) {
        const TFnMapEntry e = map[i];
        if (!WrittenFromMap(e.Fn))
            continue;
        if (linkGone())
            return fail(ModuleDisconnectedMessage);
        // A link that reports itself busy gets TimeOutTimer's time to become free.
        if (link->Busy()) {
            TimeOutTimer.start();
            while (link->Busy() && TimeOutTimer.isActive())
                pause(1);
            TimeOutTimer.stop();
            if (link->Busy())
                return fail(66);
        }
        if (!link->SetFN_NN(e.Fn, e.Value))
            return fail(linkGone() ? int(ModuleDisconnectedMessage) : link->WriteFailedMessage());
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
    window_.SetWindowEnabled(false);
    if (ModuleLink *l = links_.Active())
        l->RestoreRZ4MDefaults();
    window_.SetWindowEnabled(true);
    WriteAll(true);
}
