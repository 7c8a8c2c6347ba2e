// The connect-time read sequence and its watchdog.
#include "TRZ4M.h"

namespace {

// Read sequence: function-list pages, FN57 chunk, program count.
struct SequenceRow {
    quint8 Code;
    quint8 LastIndex;
};
constexpr SequenceRow kSequence[3] = {{0x39, 15}, {0x3B, 0}, {0x3C, 0}};

} // namespace

// ---------------------------------------------------------------- read sequence

void TRZ4M::StartReadSequence()
{
    m_sequenceFailure = {};
    m_sequenceFailed = false;
    m_sequenceActive = true;
    AnnounceChanges();
    RestartWatchdog();
    RequestSequenceStep(kSequence[0].Code, 0);
}

void TRZ4M::RequestSequenceStep(quint8 code, quint8 idx)
{
    m_stepResent = false;
    m_awaitedStepCode = code;
    m_awaitedStepIndex = idx;
    RequestNext(code, idx);
}

void TRZ4M::ResetSequenceFlags()
{
    m_sequenceActive = false;
    m_sequenceFailed = false;
    AnnounceChanges();
}

void TRZ4M::RestartWatchdog()
{
    m_watchdog->stop();
    m_watchdog->start();
}

void TRZ4M::SequenceStep(quint8 code, quint8 idx)
{
    int row = -1;
    for (int r = 0; r < 3; ++r) {
        if (kSequence[r].Code == code) {
            row = r;
            break;
        }
    }
    if (row < 0) {
        // The module's own message ends a reading, its read-out as well.
        if (m_sequenceActive)
            FailSequence(LinkFailure::What::OwnMessage);
        else if (!m_sequenceFailure.Known())
            m_sequenceFailure.what = LinkFailure::What::OwnMessage;
        m_sequenceFailed = true;
        m_sequenceActive = false;
        AnnounceChanges();
        return;
    }
    if (!m_sequenceActive)
        return;
    // Only the answer to the request the reading waits for moves it on: a late answer to an
    // earlier reading's request, or a repeated one, would start a second chain of requests. An
    // error answer carries the error mark where the index was.
    if (code != m_awaitedStepCode || (idx != m_awaitedStepIndex && !m_replyError))
        return;
    const quint8 next = quint8(idx + 1);
    if (next <= kSequence[row].LastIndex) {
        RestartWatchdog();
        RequestSequenceStep(kSequence[row].Code, next);
    } else if (row < 2) {
        RestartWatchdog();
        RequestSequenceStep(kSequence[row + 1].Code, 0);
    } else {
        m_watchdog->stop();
        m_sequenceFailed = false;
        m_sequenceActive = false;
        AnnounceChanges();
        SendEndOfBatch();
    }
}

void TRZ4M::WatchdogExpired()
{
    if (!m_sequenceActive) {
        m_watchdog->stop();
        return;
    }
    // Reports that kept coming with the busy bit: busy past the limit; none: silent.
    FailSequence(keepsSayingBusy() ? LinkFailure::What::Busy : LinkFailure::What::Silent, SequenceTimeoutMs);
    SendEndOfBatch();
}

LinkFailure TRZ4M::SequenceStepFailure() const
{
    LinkFailure f;
    switch (m_awaitedStepCode) {
    case 0x39: f.step = LinkFailure::Step::ListPage; f.a = m_awaitedStepIndex + 1; f.b = 16; break;
    case 0x3B: f.step = LinkFailure::Step::Fn57List; f.a = m_awaitedStepIndex + 1; break;
    case 0x3C: f.step = LinkFailure::Step::ProgramCount; break;
    default: break;
    }
    return f;
}

void TRZ4M::FailSequence(LinkFailure::What what, int limitMs)
{
    m_watchdog->stop();
    if (!m_sequenceFailure.Known()) {
        m_sequenceFailure = SequenceStepFailure();
        m_sequenceFailure.what = what;
        m_sequenceFailure.limitMs = limitMs;
    }
    m_sequenceFailed = true;
    m_sequenceActive = false;
    AnnounceChanges();
}
