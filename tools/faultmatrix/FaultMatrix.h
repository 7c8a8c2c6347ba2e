#pragma once
// The fault matrix: rz4m-tool's read and write against the virtual devices with one fault each,
// at a spread of request positions, directly and through the base. Each point runs in a child
// process with a hard deadline; the driver judges each outcome and prints a table.
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <QElapsedTimer>
#include <QPair>

#include <atomic>

class VirtualBase;
class VirtualModule;

namespace FaultMatrix {

enum class Link { Direct, Base };
enum class Operation { Read, Write };
// Whose switch a kind sets.
enum class Target { Module, Base, ModuleBehindBase };
// Complete: the operation must end correctly however the fault slows it down. Either: it may
// complete correctly or fail within the limit.
enum class Expect { Either, Complete };

// Protocol limits the failures are held to.
constexpr int WatchdogMs = 5000;
constexpr int BaseBusyLimitMs = 3000;
constexpr int MarginMs = 1000;
constexpr int ModuleFaultLimitMs = WatchdogMs + MarginMs;
constexpr int BaseFaultLimitMs = BaseBusyLimitMs + WatchdogMs + MarginMs;
constexpr int UnplugLimitMs = 1000;

struct FaultKind {
    const char *Name;
    Link Via;
    Target Device;
    // The switch set from the request position: value = position + Offset. A kind without a
    // switch here (nullptr) sets Fixed for the whole run and has no positions.
    const char *AtRequest;
    int Offset;
    const char *FixedKey;    // a second switch with a fixed value (nullptr: none)
    int FixedValue;
    Expect Outcome;
    int LimitMs;             // a failure must come within this long after the fault struck
    bool WriteOnly;
    // Run and asserted (no hang, no false success) by the CTest subset. Widen it here as the
    // link learns to end its waits.
    bool InCi;
};

// Every kind of the matrix; one table.
const QList<FaultKind> &Kinds();
const FaultKind *KindNamed(const QString &name);

struct Point {
    QString Kind;
    Operation Op = Operation::Read;
    int Position = 0;        // request number of the fault; 0 for a whole-run kind or a probe
    QString Id() const;      // "kind:read:17"
    static bool Parse(const QString &id, Point &point);
};

// What a child reports for one point.
struct PointResult {
    bool Hang = false;       // still running at its hard deadline
    int Exit = -1;           // rz4m-tool's exit code
    qint64 TotalMs = 0;
    qint64 AfterFaultMs = -1; // from the fault's first effect to the end; -1: it never struck
    bool DataOk = false;     // what the tool read (or the module holds after a write) is right
    QString Message;         // first line of the tool's error output
    int Requests = 0;        // requests the faulted device received (probes use it)
    int ModuleRequests = 0;  // requests the module behind the base received
    // Requests before the reading began (the window's scan and pings before it; probes use it).
    int ReadStartRequests = 0;
    int ReadStartModuleRequests = 0;
    bool SaysDisconnected = false; // the tool's error output carries the loader's disconnected message
    bool NamesCause = false; // the error output says what happened (silence, busy, refusal, ...)

    QJsonObject ToJson() const;
    static PointResult FromJson(const QJsonObject &json);
};

// FailedUnsaid: an unplug failed in time, but without saying the module was disconnected.
// FailedUnclear: a failure in time whose message does not say what happened.
enum class Verdict { Completed, FailedInTime, FailedLate, FailedShouldComplete, FailedUnsaid, FailedUnclear, Hang, FalseSuccess };
// What fails the run: a hang, a false success, a late failure, an unplug not told, a failure
// that names no cause.
bool FailsTheRun(Verdict verdict);
// The error output names what happened.
bool NamesCause(const QString &errorOutput);
Verdict Judge(const FaultKind &kind, const PointResult &result);
QString VerdictName(Verdict verdict);

// Runs one point in this process; the profile and template live in dir. *struckAtMs gets the
// time from the start until the fault first struck (another thread may read it).
PointResult RunPoint(const Point &point, const QString &templatePath, const QString &dir,
                     std::atomic<qint64> *struckAtMs);
// The virtual devices of a point, its fault switched on.
struct PointDevices {
    VirtualBase *Base = nullptr;     // through the base only
    VirtualModule *Module = nullptr; // plugged in, or the one behind the base
};
bool StartPoint(const Point &point, const QString &dir, PointDevices &devices, QString *error);
// struckAt gets the clock's time when the point's fault first strikes (-1 until then).
void WatchStrike(const Point &point, const PointDevices &devices, const QElapsedTimer &clock,
                 std::atomic<qint64> &struckAt);
// The module's functions and values, as a reading must bring them.
QList<QPair<int, int>> ExpectedReading();
// After a write the module holds every value the template wrote, and what the car step of a
// template (it holds no learned car: "Auto") stages: FN57 := 1, FN82-FN84 := 2, the car forgotten.
bool WriteIsRight(const VirtualModule &module);
// Saves the template that the write points write (values differ from the target's).
bool SaveSourceTemplate(const QString &path, QString *error);

// Request positions spread over [first, last], both included, at most count of them.
QList<int> Spread(int first, int last, int count);

} // namespace FaultMatrix
