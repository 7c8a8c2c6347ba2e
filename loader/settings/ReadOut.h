#pragma once
// Program read-out: after the function list is complete, asks one request at a time for the
// FN57 chunks, every function value and every program page, then rebuilds the trees.
#include "ByteHelpers.h"
#include "LinkFailure.h"

#include <functional>

class ModuleLink;
class ModuleLinks;

#include <QObject>
#include <QElapsedTimer>
#include <QTimer>

class TParameterTrees;

class TReadOut : public QObject {
    Q_OBJECT
public:
    // The replies of every link in links reach the handlers below.
    TReadOut(TParameterTrees &trees, ModuleLinks &links, QObject *parent = nullptr);

    bool ReadOutActive() const { return active_; }
    // The last reading's read-out failed (or has not completed yet, see ReadingBegins).
    bool ReadOutFailed() const { return failed_; }
    struct Phase {
        bool pending = false, done = false;
    };
    const Phase &ValuesPhase() const { return valuesPhase_; }
    // Pages of the program list, from the module's program count.
    int ProgramPageCount() const { return programPageCount_; }
    // Chunks of the FN57 list, from the module's first chunk.
    int WriteProgChunkCount() const { return writeProgChunkCount_; }
    // A tick of the read-out is due.
    bool StepDue() const { return readStepTimer_.isActive(); }
    // How long a request waits for its reply (3000 ms).
    void SetReplyTimeout(int ms) { replyTimeoutTimer_.setInterval(ms); }

    void StartReadOut();
    // Active, and nothing will move it on: no tick due and no reply awaited.
    bool Stalled() const { return active_ && !readStepTimer_.isActive() && !replyTimeoutTimer_.isActive(); }
    // Ends a read-out whose reading failed elsewhere (the link's own reading, the link gone).
    void Abort();
    // A reading of the module begins: it counts as failed until its read-out completes (a
    // sequence that ends without starting it read nothing).
    void ReadingBegins() { failed_ = true; }
    // A new attempt: an earlier reading's failure no longer counts.
    void ForgetFailure() { failed_ = false; }
    // Where and why the last read-out failed.
    const LinkFailure &Failure() const { return failure_; }

public slots:
    void ReadStepDue();
    void ReplyTimedOut();

    // Reply handlers (events of the links)
    void OnFunctionListChunk(const ModuleLink &link, int Idx, const ByteVector &Data, bool last);
    void OnFNandNN(uint8_t B1, uint8_t B2);
    void OnReadProgCnt(uint16_t Data);
    void OnReadProg(const ByteVector &Data);
    void OnWriteProg(const ByteVector &Data);
    // Values chunk of the parameters map and the live-state word: straight into the trees.
    void OnParametersMap(uint8_t Idx, const ByteVector &Data);
    void OnZoneStatus(uint32_t Data);

signals:
    // The read-out ended, well or not.
    void finished(bool ok);
    // Progress, on links that show it: the request sent (hidden label requestLabel) and the
    // answer taken (answerLabel).
    void requestShown(const QString &text);
    void answerShown(const QString &text);
    // How far the reading is, for the progress box: "page 7 of 16", "FN24, 31 of 86".
    void progressShown(const QString &text);
    // A line for the base's diagnostic list.
    void diagnosticLine(const QString &line);
    // The car page's lists: the program list starts again, a program page and an FN57 chunk
    // arrive, and each list is complete.
    void programListCleared();
    void programPageRead(const ByteVector &page);
    void fn57ChunkRead(const ByteVector &chunk);
    void programListComplete();
    void fn57ListComplete();

private:
    // The reply the read-out's last request waits for (function number, FN57 chunk index,
    // first program of the page).
    struct Awaited {
        enum Kind { None, Fn57Chunk, Value, ProgramPage } kind = None;
        int key = 0;
    };
    // True, and nothing awaited any more, when kind and key answer the awaited request.
    bool answersAwaited(Awaited::Kind kind, int key);
    void startReplyTimeout() { replyTimeoutTimer_.start(); }
    Awaited awaited_;
    int nextListChunk_ = -1; // the next function-list chunk; -1: none expected or the list is broken
    bool fn57Requested_ = false; // the read-out has asked for FN57 chunks itself
    void fail();
    // The read-out's phases in turn: each asks for its next item and gives true, or ends its
    // phase and gives false; complete() ends the read-out after the last.
    bool askFn57Chunk(ModuleLink &link);
    bool askValue(ModuleLink &link);
    bool askProgramPage(ModuleLink &link);
    void complete(ModuleLink &link);
    void showValueProgress(uint8_t fn);
    // Sends a request of the read-out and keeps it for one resend after a garbled reply.
    void request(std::function<void()> send);
    void replyGarbled();
    LinkFailure awaitedStep() const;
    std::function<void()> lastRequest_;
    bool resent_ = false;
    bool garbled_ = false;
    LinkFailure failure_;

    TParameterTrees &trees_;
    ModuleLinks &links_;
    bool active_ = false;
    bool failed_ = false;
    int pos_ = 0;
    Phase fn57Phase_, valuesPhase_, programsPhase_;
    bool programListReset_ = false;
    int programPageCount_ = 0;
    int writeProgChunkCount_ = 0;
    static constexpr int ReadStepMs = 10;
    QTimer readStepTimer_;     // one-shot, ReadStepMs between an answer and the next request
    // The answer just taken was the read-out's last: the next tick would only complete it.
    bool nothingLeftToAsk() const;
    void stepAfterAnswer();
    QElapsedTimer readingClock_; // for the log: how long a reading took
    QTimer replyTimeoutTimer_; // reply time-out, 3000 ms
};
