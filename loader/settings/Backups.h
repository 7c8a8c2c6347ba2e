#pragma once
// Backups of a module's settings: before anything is written to a module, its settings as last
// read go into the data folder's backups/ as a template (PIN included, so the files are the
// owner's alone); a write cut short leaves the settings it was to send there too, and they are
// offered again when the same module is read. "Restore backup" writes one of them back.
#include "FnMap.h"
#include "WritePlan.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class Dialogs;
class ModuleLinks;
class TParameterTrees;
class TTemplates;
class TWriteAll;

// One file of backups/: <serial>-<yyyyMMdd-HHmmss>[-n][-unwritten[-superseded]].tpl
struct TBackupFile {
    QString Path;
    QString Serial;   // as the name holds it (see SafeSerial)
    QDateTime When;   // local time
    int Sequence = 0; // the n of a second file within the same second
    bool Unwritten = false; // settings a write that was cut short was to send
    // Unwritten settings that a later completed write to the module replaced: kept, never offered.
    bool Superseded = false;
    // Orders files of one module: later and later-numbered files sort higher.
    QString OrderKey() const;
};

namespace Backups {
// The data folder's backups/, with its trailing separator.
QString Folder();
// A serial number as it may stand in a file name: letters, digits and '_' (anything else
// becomes '_'), at most 32 characters; "unknown" for none.
QString SafeSerial(const QString &serial);
// The file of a map, enciphered as "Save New Template" writes a template; functions 1 to 4
// (the PIN) go with it when withPin, and always the module's own 5 to 7 (its learned car): a
// backup restores this very module.
QByteArray TemplateFile(const TFnMap &map, bool withPin);
// The map of a backup or unwritten file, when it is whole: a template as this loader writes one
// (no records, 128 functions, nothing after them). Nothing, with *problem saying why, else.
std::optional<TFnMap> ReadFile(const QString &path, QString *problem);
// Marks the unwritten settings of serial made before when as superseded (renames them).
void Supersede(const QString &serial, const QDateTime &when);
// Writes a new file into Folder() named for serial and when (never replacing one); its path, or
// nothing with *error saying why.
std::optional<QString> Store(const QByteArray &file, const QString &serial, const QDateTime &when, bool unwritten,
                             QString *error);
// The file a name describes; nothing for a name of another form.
std::optional<TBackupFile> Describe(const QString &path);
// Every file of Folder(): those of serial first, then the others, each newest first.
QList<TBackupFile> List(const QString &serial);
} // namespace Backups

// What a write asks of the backups before it sends anything and after it was cut short.
class TWriteSafety {
public:
    virtual ~TWriteSafety() = default;
    // Backs up the settings of the module in use; false when that failed (the person was told
    // why) and nothing may be sent.
    virtual bool BackUpBeforeWrite() = 0;
    // The write to the module backed up last stopped short; plan is what it was to send (its
    // PIN when it was sent). Keeps it and says where (or why it could not), for the box that
    // tells of the write.
    virtual QString WriteCutShort(const WritePlan &plan) = 0;
    // A write to the module sent everything: the settings of its earlier interrupted writes
    // are superseded.
    virtual void WriteCompleted(const QString &serial) = 0;
};

class TBackupFlow : public QObject, public TWriteSafety {
    Q_OBJECT
public:
    TBackupFlow(TParameterTrees &trees, ModuleLinks &links, Dialogs &dialogs, TTemplates &templates,
                TWriteAll &writer, QObject *parent = nullptr);

    // A reading ended; a good one is what the next backup holds, named by the module it came from.
    void ReadingEnded(bool ok);

    bool BackUpBeforeWrite() override;
    QString WriteCutShort(const WritePlan &plan) override;
    void WriteCompleted(const QString &serial) override;

    // "Restore backup": this module's backups and the others; the chosen one's change list, and
    // on Yes its plan is written.
    void RestoreBackup();
    // After a reading: the newest settings of a cut-short write to this module, not offered yet
    // and not superseded, are offered once with their change list; Yes writes them.
    void OfferUnwritten();
    // The plan of a backup or unwritten file for the module in use, against its reading.
    WritePlan FilePlan(const TBackupFile &file, const TFnMap &fileMap, bool withOtherModulePin = false) const;

    // The files made last (the tool prints them).
    QString LastBackup;
    QString LastUnwritten;

private:
    struct Reading {
        QString serial;
        TFnMap map;
    };
    QString activeSerial() const;
    void errorBox(const QString &text);
    // Shows the plan's change list and writes it on Yes.
    void confirmAndWrite(WritePlan plan);

    std::optional<Reading> lastReading_;
    QString writeSerial_; // the module of the write that runs
    TParameterTrees &trees_;
    ModuleLinks &links_;
    Dialogs &dialogs_;
    TTemplates &templates_;
    TWriteAll &writer_;
};
