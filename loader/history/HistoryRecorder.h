#pragma once
// Feeds the job history from the settings flows: a reading that ends, a write's start and end,
// and the reading that checks a write. The one place that knows how the flows tell of a job.
#include "FnMap.h"
#include "JobRecord.h"
#include "ReadBackCheck.h"
#include "WritePlan.h"

#include <QObject>
#include <optional>

class History;
class ModuleLinks;
class TParameterTrees;
class TReadOut;
class TTemplates;
class TWriteAll;

// The car step a write takes, in words (the window's car page); the tool has none.
class CarStepDescription {
public:
    virtual QString CarStepText() const = 0;

protected:
    ~CarStepDescription() = default;
};

class HistoryRecorder : public QObject {
    Q_OBJECT
public:
    HistoryRecorder(History &history, TParameterTrees &trees, ModuleLinks &links, TReadOut &readOut,
                    TWriteAll &writer, TTemplates &templates, QObject *parent = nullptr);

    void SetCarStep(const CarStepDescription *car) { car_ = car; }
    // The next write comes from a history record ("Write these settings again").
    void NoteHistorySource(qint64 recordId);

    // Changes between two maps, functions written by a write-all only, named as the trees name them.
    static QList<JobChange> Changes(const TParameterTrees &trees, const TFnMap &before, const TFnMap &after);
    // A map's settings without the PIN.
    static QList<std::pair<uint8_t, uint8_t>> SettingsOf(const TFnMap &map);

    History &Store;

signals:
    // A record was added or completed.
    void recorded(qint64 id);

private:
    void writeStarted(const WritePlan &plan);
    void writeEnded(const WritePlan &plan, bool cutShort);
    void readingEnded(bool ok);
    void templateLoaded(const QString &fileName);
    bool save(JobRecord &record);
    // The module in use: serial, firmware and link into a fresh record; false without one.
    bool describeModule(JobRecord &record) const;

    TParameterTrees &trees_;
    ModuleLinks &links_;
    TWriteAll &writer_;
    const CarStepDescription *car_ = nullptr;

    QString source_ = QStringLiteral("edits");
    QString sourceFile_;
    // The write that runs: its record so far and the module's settings before it.
    std::optional<JobRecord> writing_;
    TFnMap before_;
    // A write whose check (the next reading) is still to come.
    std::optional<JobRecord> checking_;
    WritePlan written_;
};
