// Input reports: the module frame's status bits, state blocks, messages, bus and zone replies.
#include "TRZ4M.h"
#include "Logging.h"
#include <QMetaMethod>
#include <exception>

namespace {

quint32 Dword(const ByteVector &a, int pos)
{
    return (quint32(a[pos]) << 24) | (quint32(a[pos + 1]) << 16) | (quint32(a[pos + 2]) << 8) | a[pos + 3];
}

quint16 Word(const ByteVector &a, int pos)
{
    return quint16((a[pos] << 8) | a[pos + 1]);
}

ByteVector Slice(const ByteVector &a, int pos, int count)
{
    ByteVector out(count, 0);
    CopyBytes(out, a, 0, count, pos);
    return out;
}

QByteArray TrimTrailingBlanks(QByteArray s)
{
    while (!s.isEmpty() && s.endsWith(' '))
        s.chop(1);
    return s;
}

} // namespace

template <typename Signal>
bool TRZ4M::Assigned(Signal signal) const
{
    return isSignalConnected(QMetaMethod::fromSignal(signal));
}

// ---------------------------------------------------------------- receiving

bool TRZ4M::Garbled(const QByteArray &data)
{
    if (data.size() < InputDataLength)
        return !(data.size() >= 3 && quint8(data[0]) == 0x20);
    const quint8 b0 = quint8(data[0]), b1 = quint8(data[1]), b2 = quint8(data[2]);
    return !(b0 == 0x20 || (b0 == 0x10 && b1 == 0x64) || (b0 == 0x40 && b1 == 0x25 && b2 == 0x64));
}

void TRZ4M::ProcessReport(const QByteArray &data)
{
    m_sinceTraffic.start();
    m_sinceReport.start();
    qCDebug(lcDevice).noquote() << "in " << data.toHex(' ');
    if (Garbled(data)) {
        // The answer the reading waits for may be this one, spoilt: asked once more, as the base
        // link resends; a second spoilt answer at the same step fails the reading.
        if (m_sequenceActive && m_awaitedStepCode) {
            if (!m_stepResent) {
                m_stepResent = true;
                // It was the answer, spoilt: the module is done with the request.
                m_busy = false;
                RestartWatchdog();
                QTimer::singleShot(0, this, [this, code = m_awaitedStepCode, idx = m_awaitedStepIndex] {
                    if (m_sequenceActive && code == m_awaitedStepCode && idx == m_awaitedStepIndex)
                        RequestNext(code, idx);
                });
            } else {
                FailSequence(LinkFailure::What::Garbled);
            }
        }
        emit garbledReport();
    }
    try {
        if (data.size() >= InputDataLength) {
            ByteVector d(InputDataLength);
            std::copy(data.begin(), data.begin() + InputDataLength, d.begin());
            ProcessReportUnguarded(d);
        } else if (data.size() >= 3 && quint8(data[0]) == 0x20) {
            // A short module frame carries no whole content; only its status byte counts.
            TakeStatusBits(quint8(data[2]));
        }
        m_firstReportPending = false;
        ++m_reportCounter;
    } catch (const std::exception &e) {
        // Dropped per report: the link stays up.
        qCWarning(lcDevice) << "module report dropped:" << e.what();
    } catch (...) {
        qCWarning(lcDevice) << "module report dropped: unknown exception";
    }
    AnnounceChanges();
    ++m_reportsSeen;
    PumpOutbox();
}

void TRZ4M::TakeStatusBits(quint8 status)
{
    m_busy = status & 0x80;
    m_moduleError = status & 0x40;
    m_monitoring = status & 0x20;
    m_passwordRequired = status & 0x10;
    AnnounceChanges();
}

void TRZ4M::ProcessReportUnguarded(const ByteVector &d)
{
    const quint8 status = d[2];
    // Only a module frame carries the status byte. Byte 2 of a bus reply is its code (0x38..0x3D)
    // and of a zone reply 0x64: read as status they would light the Error lamp or ask for the
    // password. A reply still ends the module's work on the command, so it clears Busy as before.
    if (d[0] == 0x20)
        TakeStatusBits(status);
    else if ((d[0] == 0x10 && d[1] == 0x64) || (d[0] == 0x40 && d[1] == 0x25 && d[2] == 0x64)) {
        m_busy = false;
        AnnounceChanges();
    }

    if (d[0] == 0x20) {
        const quint8 toggle = status & 3;
        // A new toggle marks a message frame: in monitoring its status keeps the state-block bit,
        // but the message holds d[3] on, and read as a state block it would give a false state
        // and a trace line of message bytes.
        const bool messageFrame = toggle != m_lastMessageToggle && !m_firstReportPending;
        if (m_monitoring && !messageFrame)
            ParseStateBlock(d);
        if (toggle != m_lastMessageToggle) {
            m_lastMessageToggle = toggle;
            if (!m_firstReportPending)
                ParseMessage(Slice(d, 2, 62));
        }
    } else if (d[0] == 0x10 && d[1] == 0x64) {
        ParseBusReply(d);
    } else if (d[0] == 0x40 && d[1] == 0x25 && d[2] == 0x64) {
        emit OnZoneStatus(Dword(d, 3));
    }
}

void TRZ4M::ParseStateBlock(const ByteVector &d)
{
    emit OnState(d[3], d[4], d[5], Word(d, 6), d[8], d[9]);
    if (!Assigned(&TRZ4M::OnUsart))
        return;
    const quint8 toggle = d[10] & 3;
    if (toggle == m_lastUsartToggle)
        return;
    m_lastUsartToggle = toggle;
    const int n = std::min<int>(d[11], 52);
    emit OnUsart(BytesToString(d, 12, n), !(d[10] & 0x40));
}

void TRZ4M::ParseMessage(const ByteVector &m)
{
    // m[0] is the status byte d[2]; d[i] is m[i - 2].
    enum : int { None = -1 };
    struct Row {
        quint8 Code;
        int Width;   // text width; 0 none
    };
    static constexpr Row kWidths[] = {{0x80, 50}, {0x81, 50}, {0x82, 32}, {0x83, 32}, {0x85, 50},
                                      {0x86, 50}, {0x87, 16}, {0x88, 4},  {0x89, 16}, {0x8B, 17},
                                      {0x90, 51}, {0x93, 43}, {0x94, 8},  {0x97, 17}};
    const quint8 code = m[1];
    int width = 0;
    for (const Row &row : kWidths)
        if (row.Code == code)
            width = row.Width;
    const QByteArray text = TrimTrailingBlanks(BytesToString(m, 2, width));
    const auto d = [&m](int i) { return m[i - 2]; };
    const auto wide = [&m] {
        QString w = BytesToWide(m, 3, 48);
        while (w.endsWith(QLatin1Char(' ')))
            w.chop(1);
        return w;
    };
    const quint32 dword = Dword(m, 2);
    const quint16 word = Word(m, 2);

    int step = None;
    // Raises the event when it has a handler. The step is taken either way: a settings message
    // in the middle of a reading ends it as failed whoever listens to the message.
    const auto raise = [&](auto signal, int stepIndex, auto... args) {
        step = stepIndex;
        if (Assigned(signal))
            (this->*signal)(args...);
    };
    switch (code) {
    case 0x80: raise(&TRZ4M::OnConnectionString, 0, text); break;
    case 0x81: raise(&TRZ4M::OnAPN, 0, text); break;
    case 0x82: raise(&TRZ4M::OnUserName, 0, text); break;
    case 0x83: raise(&TRZ4M::OnPassword, 0, text); break;
    case 0x84: raise(&TRZ4M::OnTCPCR, 0, dword); break;
    case 0x85: raise(&TRZ4M::OnConnectionString2, 0, text); break;
    case 0x86: raise(&TRZ4M::OnConnectionString3, 0, text); break;
    case 0x87: raise(&TRZ4M::OnUSBPassword, 0, text); break;
    case 0x88: raise(&TRZ4M::OnReserveAccount, 0, text); break;
    case 0x89: raise(&TRZ4M::OnLMTOwnerName, 0, text); break;
    case 0x8A: raise(&TRZ4M::OnRZ4MCR, 0, dword); break;
    case 0x8B: raise(&TRZ4M::OnPhoneNumber, d(4), d(4), d(5), text.mid(2)); break;
    case 0x8C: raise(&TRZ4M::OnSMSPSTNCR, 0, dword); break;
    case 0x8D: raise(&TRZ4M::OnSMSPhrase, d(4), quint8(1), d(4), wide()); break;
    case 0x8E: raise(&TRZ4M::OnHelpMessage, d(4), d(4), Slice(m, 3, 47)); break;
    case 0x8F: raise(&TRZ4M::OnTCPServerPort, 0, word); break;
    case 0x90: raise(&TRZ4M::OnAdditionalSMSText, d(4), int(d(4)), text.mid(1)); break;
    case 0x91: raise(&TRZ4M::OnMemoryData, None, Slice(m, 0, 62)); break;
    case 0x92: raise(&TRZ4M::OnPageRCRArrived, None, Slice(m, 0, 62)); break;
    case 0x93: raise(&TRZ4M::OnModemData, 0, text); break;
    case 0x94: raise(&TRZ4M::OnSIMpin, 0, text); break;
    case 0x95: raise(&TRZ4M::OnHeartBeatEventId, 0, word); break;
    case 0x96: raise(&TRZ4M::OnPhoneNumberAdditionalCR, d(4), d(4), d(5), QByteArray()); break;
    case 0x97: raise(&TRZ4M::OnAES128Key, d(4), d(4), text.mid(1)); break;
    case 0x98: raise(&TRZ4M::OnAlarmSettings, 0, dword, Dword(m, 6)); break;
    case 0x99: raise(&TRZ4M::OnSMSPhrase, d(4), quint8(2), d(4), wide()); break;
    case 0x9E: raise(&TRZ4M::OnRZ4MFlags, 0, dword); break;
    case 0x9F: raise(&TRZ4M::OnParametersMap, d(4), d(4), Slice(m, 3, 32)); break;
    case 0xA1: raise(&TRZ4M::OnAutoStartParameters, 0, Slice(m, 2, 48)); break;
    default: break;
    }
    if (step != None)
        SequenceStep(code, quint8(step));
}

void TRZ4M::ParseBusReply(const ByteVector &d)
{
    m_replyError = d[11] == 0x65;
    const quint8 code = d[2];
    // A step of the reading refused: what is read after it is not whole.
    if (m_replyError && m_sequenceActive && code == m_awaitedStepCode && !m_sequenceFailure.Known()) {
        m_sequenceFailure = SequenceStepFailure();
        m_sequenceFailure.what = LinkFailure::What::Refused;
    }
    if (code == 0x39 && Assigned(&TRZ4M::OnRZ4MFNMemoryMap)) {
        const quint8 idx = d[11] & 0x7F;
        emit OnRZ4MFNMemoryMap(idx, Slice(d, 3, 8));
        SequenceStep(0x39, idx);
    }
    if (m_replyError)
        return;
    switch (code) {
    case 0x38:
        emit OnFNandNN(d[3], d[4]);
        break;
    case 0x3B:
        if (Assigned(&TRZ4M::OnWriteProg))
            emit OnWriteProg(Slice(d, 3, 8));
        SequenceStep(0x3B, 0);
        break;
    case 0x3C:
        if (Assigned(&TRZ4M::OnReadProgCnt))
            emit OnReadProgCnt(Word(d, 3));
        SequenceStep(0x3C, 0);
        break;
    case 0x3D:
        emit OnReadProg(Slice(d, 3, 8));
        break;
    default:
        break;
    }
}

void TRZ4M::ReplayMessage(const ByteVector &record)
{
    try {
        ParseMessage(Slice(record, 0, 62));
    } catch (const std::exception &e) {
        // The record is skipped, as a bad report is.
        qCWarning(lcDevice) << "template record not replayed:" << e.what();
    } catch (...) {
        qCWarning(lcDevice) << "template record not replayed: unknown exception";
    }
}
