/*
 * Turns a LinkFailure into text in the chosen language. FailureStepText picks the message for the
 * step and fills in its numbers, FailureCauseText does the same for what happened, with time
 * limits in seconds, and FailureText joins the two into one sentence.
 */
#include "FailureText.h"
#include "LanguageEngine.h"
#include "MessageNumbers.h"

namespace {
// Whole seconds print without decimals, others with one: 3000 gives "3", 1500 gives "1.5".
QString Seconds(int ms)
{
    return ms % 1000 == 0 ? QString::number(ms / 1000) : QString::number(ms / 1000.0, 'f', 1);
}

// Only the low byte is shown, as two uppercase hex digits: 0x12C gives "2C".
QString Hex(int fn)
{
    return QString::asprintf("%02X", fn & 0xFF);
}
} // namespace

QString FailureStepText(const LinkFailure &f)
{
    using S = LinkFailure::Step;
    switch (f.step) {
    case S::None: return QString();
    case S::ListPage: return WideMess(StepListPageMessage).arg(f.a);
    case S::Fn57List: return WideMess(StepFn57ListMessage).arg(f.a);
    case S::ProgramCount: return WideMess(StepProgramCountMessage);
    case S::Value: return WideMess(StepValueMessage).arg(Hex(f.a));
    case S::ProgramPage: return WideMess(StepProgramPageMessage).arg(f.a).arg(f.b);
    case S::WriteFn: return WideMess(StepWriteFnMessage).arg(Hex(f.a)).arg(f.b);
    case S::Pin: return WideMess(StepPinMessage);
    case S::EndMark: return WideMess(StepEndMarkMessage);
    case S::Fn57PreStep: return WideMess(StepFn57PreStepMessage);
    case S::BaseScan: return WideMess(StepBaseScanMessage);
    }
    return QString();
}

QString FailureCauseText(const LinkFailure &f)
{
    using W = LinkFailure::What;
    switch (f.what) {
    case W::None: return QString();
    case W::Silent: return WideMess(CauseSilentMessage).arg(Seconds(f.limitMs));
    case W::Busy: return WideMess(CauseBusyMessage).arg(Seconds(f.limitMs));
    case W::Refused: return WideMess(CauseRefusedMessage);
    case W::Garbled: return WideMess(CauseGarbledMessage);
    case W::Disconnected: return WideMess(CauseDisconnectedMessage);
    case W::OwnMessage: return WideMess(CauseOwnMessageMessage);
    case W::BaseSilent: return WideMess(CauseBaseSilentMessage).arg(Seconds(f.limitMs));
    case W::BaseBusy: return WideMess(CauseBaseBusyMessage).arg(Seconds(f.limitMs));
    }
    return QString();
}

QString FailureText(const LinkFailure &f)
{
    const QString cause = FailureCauseText(f);
    // With no cause, the text is empty even when the step is known.
    if (cause.isEmpty())
        return QString();
    const QString step = FailureStepText(f);
    // The cause alone becomes a sentence: "no answer" gives "No answer.".
    if (step.isEmpty())
        return cause.left(1).toUpper() + cause.mid(1) + u'.';
    return WideMess(FailedStepMessage).arg(step, cause);
}
