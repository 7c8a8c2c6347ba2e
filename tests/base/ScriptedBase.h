#pragma once
// A base behind THFLatcher's report writer for tests: records every written report and
// answers through a script, a moment later, as a device would.
#include "HFLatcherSDK.h"

#include <QElapsedTimer>
#include <QList>
#include <QTimer>

#include <functional>
#include <vector>

inline tduomenys Bytes(const std::vector<int> &list, size_t size = 0)
{
    tduomenys b;
    for (int v : list)
        b.push_back(uint8_t(v));
    if (b.size() < size)
        b.resize(size, 0);
    return b;
}

inline tduomenys Written(const QByteArray &report)
{
    return tduomenys(report.begin(), report.end());
}

// A base behind the writer: records every report and answers through a script, asynchronously
// as a device would.
struct ScriptedBase {
    THFLatcher hf;
    QList<QByteArray> writes;
    QList<qint64> writeTimes;
    QElapsedTimer clock;
    std::function<QList<tduomenys>(const tduomenys &frame)> answer;

    ScriptedBase()
    {
        clock.start();
        hf.Connected = true;
        hf.SetReportWriter([this](const QByteArray &report) {
            writes.append(report);
            writeTimes.append(clock.elapsed());
            if (!answer)
                return;
            const tduomenys frame(report.begin() + 1, report.end());
            for (const tduomenys &reply : answer(frame))
                QTimer::singleShot(1, &hf, [this, reply] { hf.ProcessReport(reply); });
        });
    }
};

