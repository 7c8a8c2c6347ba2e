#include "ReadOut.h"
#include "LanguageEngine.h"
#include "MessageNumbers.h"
#include "Logging.h"
#include "ModuleLinks.h"
#include "ParameterTrees.h"

#include <algorithm>

static QString Hex2(int v)
{
    return QString::asprintf("%02X", v & 0xFF);
}

TReadOut::TReadOut(TParameterTrees &trees, ModuleLinks &links, QObject *parent)
    : QObject(parent), trees_(trees), links_(links)
{
    // Children of the flow, so the window finds them by name like its other timers.
    readStepTimer_.setParent(this);
    replyTimeoutTimer_.setParent(this);
    readStepTimer_.setObjectName("NuskTimer");
    readStepTimer_.setSingleShot(true);
    readStepTimer_.setInterval(ReadStepMs);
    replyTimeoutTimer_.setObjectName("NuskaitymoKlaidosTimer");
    replyTimeoutTimer_.setSingleShot(true);
    replyTimeoutTimer_.setInterval(3000);
    replyTimeoutTimer_.setTimerType(Qt::PreciseTimer);
    readStepTimer_.setTimerType(Qt::PreciseTimer);
    connect(&readStepTimer_, &QTimer::timeout, this, &TReadOut::ReadStepDue);
    connect(&replyTimeoutTimer_, &QTimer::timeout, this, &TReadOut::ReplyTimedOut);
    for (ModuleLink *link : links.All()) {
        connect(link, &ModuleLink::FunctionListChunk, this, [this, link](int idx, const ByteVector &data, bool last) {
            OnFunctionListChunk(*link, idx, data, last);
        });
        connect(link, &ModuleLink::FNandNN, this, &TReadOut::OnFNandNN);
        connect(link, &ModuleLink::ReadProgCnt, this, &TReadOut::OnReadProgCnt);
        connect(link, &ModuleLink::ReadProg, this, &TReadOut::OnReadProg);
        connect(link, &ModuleLink::WriteProg, this, &TReadOut::OnWriteProg);
        connect(link, &ModuleLink::ParametersMap, this, &TReadOut::OnParametersMap);
        connect(link, &ModuleLink::ZoneStatus, this, &TReadOut::OnZoneStatus);
        connect(link, &ModuleLink::garbledReply, this, &TReadOut::replyGarbled);
    }
}

void TReadOut::request(std::function<void()> send)
{
    lastRequest_ = std::move(send);
    resent_ = false;
    garbled_ = false;
    lastRequest_();
}

void TReadOut::replyGarbled()
{
    if (!active_ || awaited_.kind == Awaited::None)
        return;
    garbled_ = true;
    if (resent_ || !lastRequest_)
        return;
    // One resend of the request whose answer came spoilt, as the base link does; from the event
    // loop, not from inside the report that brought it.
    resent_ = true;
    startReplyTimeout();
    const Awaited asked = awaited_;
    QTimer::singleShot(0, this, [this, asked] {
        if (active_ && awaited_.kind == asked.kind && awaited_.key == asked.key && lastRequest_)
            lastRequest_();
    });
}

LinkFailure TReadOut::awaitedStep() const
{
    LinkFailure f;
    switch (awaited_.kind) {
    case Awaited::Fn57Chunk: f.step = LinkFailure::Step::Fn57List; f.a = awaited_.key + 1; f.b = writeProgChunkCount_; break;
    case Awaited::Value: f.step = LinkFailure::Step::Value; f.a = awaited_.key; break;
    case Awaited::ProgramPage: f.step = LinkFailure::Step::ProgramPage; f.a = awaited_.key / 4 + 1; f.b = programPageCount_; break;
    case Awaited::None: break;
    }
    return f;
}

void TReadOut::Abort()
{
    readStepTimer_.stop();
    replyTimeoutTimer_.stop();
    if (active_)
        fail();
}

void TReadOut::StartReadOut()
{
    failure_ = {};
    active_ = true;
    readingClock_.start();
    if (const ModuleLink *link = links_.Active())
        qCInfo(lcSettings, "reading started: %s (%s)",
               qUtf8Printable(link->Identity().isEmpty() ? link->SerialNumber() : link->Identity()), qUtf8Printable(link->Name()));
    fn57Phase_ = valuesPhase_ = programsPhase_ = Phase{true, false};
    pos_ = 0;
    awaited_ = Awaited{};
    fn57Requested_ = false;
    // What the car page shows comes from this module: a module without programs must not keep
    // the previous module's list (Manual would send SetCar for a program this one lacks). The
    // program count arrives with this reading's sequence, after this point.
    programListReset_ = false;
    programPageCount_ = 0;
    emit programListCleared();
}

void TReadOut::fail()
{
    awaited_ = Awaited{};
    active_ = false;
    failed_ = true;
    emit finished(false);
}

void TReadOut::ReadStepDue()
{
    readStepTimer_.stop();
    ModuleLink *link = links_.Active();
    if (!link) {
        qCInfo(lcSettings, "reading failed: no module");
        fail();
        return;
    }
    // The module's own read sequence still runs: its last replies bring the FN57 chunk count, and
    // a tick in between would start the values before the FN57 chunks; both walk ReadOutPos, so
    // the late FN57 phase would skip its chunks and ask the values again. Look again shortly.
    if (link->ReadOutWaitsForReading() && links_.AnyReadingRuns()) {
        readStepTimer_.start(ReadStepMs);
        return;
    }
    // The module's own reading failed: its map and counts are not whole, nothing is read on.
    if (active_ && links_.AnyReadingFailed()) {
        fail();
        return;
    }
    if (askFn57Chunk(*link) || askValue(*link) || askProgramPage(*link))
        return;
    complete(*link);
}

bool TReadOut::askFn57Chunk(ModuleLink &link)
{
    if (fn57Phase_.pending && !fn57Phase_.done && writeProgChunkCount_ > 0) {
        if (pos_ < writeProgChunkCount_) {
            if (!replyTimeoutTimer_.isActive())
                startReplyTimeout();
            const int i = pos_++;
            if (link.ShowsReadOutRequests())
                emit requestShown(Hex2(pos_));
            awaited_ = Awaited{Awaited::Fn57Chunk, i};
            fn57Requested_ = true;
            request([&link, i] { link.GetWriteProg(uint8_t(i)); });
            return true;
        }
        fn57Phase_.done = true;
        pos_ = 0;
        emit fn57ListComplete();
    }
    return false;
}

bool TReadOut::askValue(ModuleLink &link)
{
    if (valuesPhase_.pending && !valuesPhase_.done) {
        while (pos_ < TFnMap::Size) {
            const TFnMapEntry e = trees_.FnMap()[pos_++];
            if (e.Fn == 0 || e.Fn == 0xFF)
                continue;
            startReplyTimeout();
            if (link.ShowsReadOutRequests())
                emit requestShown(Hex2(e.Fn));
            showValueProgress(e.Fn);
            awaited_ = Awaited{Awaited::Value, e.Fn};
            request([&link, e] { link.GetFNandNN(e.Fn, e.Value); });
            return true;
        }
        valuesPhase_.done = true;
        pos_ = 0;
    }
    return false;
}

bool TReadOut::askProgramPage(ModuleLink &link)
{
    // A module without programs completes the phase with an empty list, so the car page
    // forgets the previous module's programs.
    if (programsPhase_.pending && !programsPhase_.done) {
        if (pos_ / 4 < programPageCount_) {
            startReplyTimeout();
            const int first = pos_;
            pos_ += 4;
            emit progressShown(WideMess(ReadingPageMessage).arg(first / 4 + 1).arg(programPageCount_));
            if (link.ShowsReadOutRequests())
                emit requestShown("GR - PGR " + Hex2(pos_));
            awaited_ = Awaited{Awaited::ProgramPage, first};
            request([&link, first] { link.GetGrPgr(uint16_t(first)); });
            return true;
        }
        programsPhase_.done = true;
        pos_ = 0;
        emit programListComplete();
    }
    return false;
}

void TReadOut::complete(ModuleLink &link)
{
    link.ReadOutEnded();
    const bool wasActive = active_;
    active_ = false;
    trees_.ApplyMapToTrees();
    if (wasActive) {
        trees_.RememberModuleReading();
        failed_ = false; // every phase of this read-out completed
        qCInfo(lcSettings, "reading done: %d functions, %d program pages in %lld ms", int(std::count_if(
            trees_.FnMap().Entries.begin(), trees_.FnMap().Entries.end(), [](const TFnMapEntry &e) { return e.Fn != 0; })),
            programPageCount_, qlonglong(readingClock_.elapsed()));
        emit finished(true);
    }
}

void TReadOut::ReplyTimedOut()
{
    readStepTimer_.stop();
    replyTimeoutTimer_.stop();
    failure_ = awaitedStep();
    failure_.what = garbled_ ? LinkFailure::What::Garbled : LinkFailure::What::Silent;
    failure_.limitMs = replyTimeoutTimer_.interval();
    // A base still busy with the request is at fault, not the module behind it.
    if (const ModuleLink *link = links_.Active(); !link || !link->Connected())
        failure_.what = LinkFailure::What::Disconnected;
    else if (!garbled_ && link->Busy())
        failure_.what = LinkFailure::What::BaseBusy;
    else if (!garbled_ && link->ModuleKeepsBusy())
        failure_.what = LinkFailure::What::Busy;
    qCInfo(lcSettings, "reading failed: no answer at step %d after %lld ms", pos_, qlonglong(readingClock_.elapsed()));
    fail();
}

void TReadOut::OnFunctionListChunk(const ModuleLink &link, int Idx, const ByteVector &Data, bool last)
{
    // The list counts only when its chunks came in order from 0: with one lost the map would
    // miss functions, so the read-out is not started and the reading fails. The chunk just
    // taken, sent again, changes nothing; so does a chunk that comes once the list is complete or
    // outside the link's reading (a late copy of chunk 0 would wipe the map of a finished reading).
    if (Idx + 1 == nextListChunk_ || active_ || !link.ReadingRuns())
        return;
    if (Idx == 0)
        nextListChunk_ = 0;
    else if (Idx != nextListChunk_)
        nextListChunk_ = -1;
    if (nextListChunk_ < 0)
        return;
    trees_.FunctionListChunk(Idx, Data, link.FunctionsPerChunk());
    nextListChunk_ = Idx + 1;
    const int pages = (TFnMap::Size + link.FunctionsPerChunk() - 1) / qMax(1, link.FunctionsPerChunk());
    emit progressShown(WideMess(ReadingPageMessage).arg(last ? pages : qMin(Idx + 1, pages)).arg(pages));
    if (!last)
        return;
    nextListChunk_ = -1; // the next reading starts again at chunk 0
    StartReadOut();
    // Otherwise the link's reading starts the ticks with its last reply.
    if (link.ReadOutStartsAtListEnd()) {
        emit diagnosticLine("NT - OnFOnRZ4MMemoryMap");
        readStepTimer_.start(ReadStepMs);
    }
}

bool TReadOut::nothingLeftToAsk() const
{
    if (!active_ || (fn57Phase_.pending && !fn57Phase_.done && writeProgChunkCount_ > 0))
        return false;
    if (valuesPhase_.pending && !valuesPhase_.done) {
        for (int i = pos_; i < TFnMap::Size; ++i)
            if (const uint8_t fn = trees_.FnMap()[i].Fn; fn != 0 && fn != 0xFF)
                return false;
        return !(programsPhase_.pending && programPageCount_ > 0);
    }
    return !(programsPhase_.pending && !programsPhase_.done && pos_ / 4 < programPageCount_);
}

void TReadOut::stepAfterAnswer()
{
    // The ticks pace the requests; after the reading's last answer there is nothing to pace, and
    // the reading is done as soon as the event loop comes back.
    readStepTimer_.start(nothingLeftToAsk() ? 0 : ReadStepMs);
}

bool TReadOut::answersAwaited(Awaited::Kind kind, int key)
{
    if (awaited_.kind != kind || awaited_.key != key)
        return false;
    awaited_ = Awaited{};
    return true;
}

void TReadOut::OnFNandNN(uint8_t B1, uint8_t B2)
{
    // Only the answer to the request that waits moves the read-out on: a late or repeated reply
    // (a busy base sends a frame again) would start a second chain of ticks that skips functions
    // and asks for program pages twice.
    if (active_ && !answersAwaited(Awaited::Value, B1))
        return;
    if (trees_.FunctionValue(B1, B2)) {
        replyTimeoutTimer_.stop();
        emit answerShown(Hex2(B1));
    }
    stepAfterAnswer();
    emit diagnosticLine("NT - OnFNanNN");
}

void TReadOut::OnReadProgCnt(uint16_t Data)
{
    programPageCount_ = (Data + 3) / 4;
    // Comes with the reading's own sequence; while a request of the read-out waits, its reply
    // goes on, not a second tick.
    if (awaited_.kind != Awaited::None)
        return;
    replyTimeoutTimer_.stop();
    emit diagnosticLine("NT - OnReadProg");
    readStepTimer_.start(ReadStepMs);
}

void TReadOut::OnReadProg(const ByteVector &Data)
{
    if (Data.size() < 8)
        return;
    // One page per request: a page nobody asked for (or asked for once and sent twice) would
    // put its programs into the list twice.
    if (!answersAwaited(Awaited::ProgramPage, awaited_.key))
        return;
    if (programListReset_) {
        emit programListCleared();
        programListReset_ = false;
    }
    emit programPageRead(Data);
    replyTimeoutTimer_.stop();
    emit answerShown(Hex2(pos_));
    stepAfterAnswer();
    emit diagnosticLine("NT - OnReadProg");
}

void TReadOut::OnWriteProg(const ByteVector &Data)
{
    if (Data.size() < 2)
        return;
    // During the read-out's own phase only the chunk asked for counts; the sequence's chunk 0
    // comes while nothing is awaited.
    const bool asked = answersAwaited(Awaited::Fn57Chunk, Data[0]);
    if (!asked && (awaited_.kind != Awaited::None || fn57Requested_))
        return;
    emit fn57ChunkRead(Data);
    writeProgChunkCount_ = Data[1] / 6 + 1;
    replyTimeoutTimer_.stop();
    if (!links_.AnyReadingRuns()) {
        emit diagnosticLine("NT - OnWriteProg");
        readStepTimer_.start(ReadStepMs);
    }
}

void TReadOut::OnParametersMap(uint8_t Idx, const ByteVector &Data)
{
    trees_.ValuesChunk(Idx, Data);
}

void TReadOut::showValueProgress(uint8_t fn)
{
    int place = 0, count = 0;
    for (int i = 0; i < TFnMap::Size; ++i) {
        const uint8_t f = trees_.FnMap()[i].Fn;
        if (f == 0 || f == 0xFF)
            continue;
        ++count;
        if (i < pos_)
            place = count;
    }
    emit progressShown(WideMess(SettingCountMessage).arg(QString::asprintf("FN%02X", fn)).arg(place).arg(count));
}

void TReadOut::OnZoneStatus(uint32_t Data)
{
    trees_.SetLiveFlagStates(Data);
}
