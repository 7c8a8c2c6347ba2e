/*
 * Keeps backups of module settings as enciphered template files in one folder, each named by
 * serial, time, sequence and state, and runs the backup steps around a write. Store writes a new
 * file and never replaces one; Describe parses a name back into a TBackupFile; List sorts the
 * folder with the given module first and newest first. ReadFile takes a file back only when its
 * size and header match what TemplateFile produces. TBackupFlow keeps the last good reading:
 * BackUpBeforeWrite stores it and notes the write's serial, WriteCutShort stores the intended map
 * under that serial, and WriteCompleted renames earlier unwritten files. OfferUnwritten and
 * RestoreBackup turn a chosen file into a plan that is shown before writing.
 */
#include "Backups.h"
#include "AppSettings.h"
#include "Dialogs.h"
#include "FileUtil.h"
#include "LanguageEngine.h"
#include "Logging.h"
#include "MessageNumbers.h"
#include "ModuleLinks.h"
#include "ParameterTrees.h"
#include "Rc4.h"
#include "Templates.h"
#include "WriteAll.h"
#include "WritePreview.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>

namespace {
// Used both to build names in Store and to parse them in Describe; the regular expression's
// \d{8}-\d{6} has to match this form.
constexpr const char *StampFormat = "yyyyMMdd-HHmmss";
constexpr const char *UnwrittenSuffix = "-unwritten";
constexpr const char *SupersededSuffix = "-superseded";
// A backup as this loader writes it: the header and 128 functions and values, no records.
constexpr qint64 BackupFileSize = 16 + 2 * TFnMap::Size;
// Settings.ini: per module, the newest cut-short write already offered (its OrderKey).
constexpr const char *OfferedSection = "UnwrittenOffered";
// SafeSerial cuts serials to this length; Describe's pattern accepts a serial of any length.
constexpr int MaxSerialLength = 32;
} // namespace

QString TBackupFile::OrderKey() const
{
    // Fixed-width digits make string order equal time order: a file at 12:00:05 with sequence 2
    // ends in "1200050002" and sorts above that second's unnumbered file, which ends in
    // "1200050000".
    return When.toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral("%1").arg(Sequence, 4, 10, QLatin1Char('0'));
}

QString Backups::Folder()
{
    return GetDataFolder() + QStringLiteral("backups/");
}

QString Backups::SafeSerial(const QString &serial)
{
    QString safe;
    // Non-ASCII letters and digits also become '_', so the result always fits Describe's
    // [A-Za-z0-9_]+; for example "AB-12 é" becomes "AB_12__". Different serials can therefore
    // share one name.
    for (const QChar c : serial.left(MaxSerialLength))
        safe += (c.isLetterOrNumber() && c.unicode() < 128) || c == u'_' ? c : QChar(u'_');
    return safe.isEmpty() ? QStringLiteral("unknown") : safe;
}

QByteArray Backups::TemplateFile(const TFnMap &map, bool withPin)
{
    // The map is appended to an empty template image and the whole image is enciphered with the
    // key derived from the pass phrase; ReadFile deciphers with the same key.
    return Rc4(TemplateKey(TemplatePassPhrase()), AppendMapToTemplate(EmptyTemplateImage(), map, withPin, true));
}

std::optional<TFnMap> Backups::ReadFile(const QString &path, QString *problem)
{
    // Builds the damaged-file message for every refusal; an empty why adds nothing after that
    // line.
    const auto refuse = [&](const QString &why) -> std::optional<TFnMap> {
        if (problem)
            *problem = WideMess(BackupDamagedMessage).arg(QDir::toNativeSeparators(path)) +
                       (why.isEmpty() ? QString() : u'\n' + why);
        return std::nullopt;
    };
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return refuse(WideMess(CouldNotReadMessage).arg(QDir::toNativeSeparators(path), f.errorString()));
    // Read no further than a whole file can be: a file of junk is never taken in.
    if (f.size() != BackupFileSize)
        return refuse(QString());
    // The same Rc4 call with the same key deciphers, since RC4 only XORs a key stream.
    const QByteArray plain = Rc4(TemplateKey(TemplatePassPhrase()), f.read(BackupFileSize));
    // The size test also catches a read that returned fewer bytes than the file holds.
    if (plain.size() != BackupFileSize || !TTemplates::TemplateProblem(plain).isEmpty())
        return refuse(QString());
    // Header: byte 1 is the record count, bytes 3–4 are the little-endian offset of the functions,
    // and bytes 5–6 are their count.
    const int records = uint8_t(plain[1]);
    const int offset = uint8_t(plain[3]) | (uint8_t(plain[4]) << 8);
    const int count = uint8_t(plain[5]) | (uint8_t(plain[6]) << 8);
    // With count equal to Size, offset + 2 * count equals the file size only when offset is 16: 16
    // + 2 * 128 = 272, which is BackupFileSize for 128 functions.
    if (records != 0 || count != TFnMap::Size || offset + 2 * count != plain.size())
        return refuse(QString());
    TFnMap map;
    // The Size bytes after offset are the function numbers, and the next Size bytes are their
    // values.
    for (int i = 0; i < TFnMap::Size; ++i)
        map[i] = {uint8_t(plain[offset + i]), uint8_t(plain[offset + TFnMap::Size + i])};
    return map;
}

void Backups::Supersede(const QString &serial, const QDateTime &when)
{
    const QString own = SafeSerial(serial);
    // List puts this module's files first, so the loop ends at the first file of another module.
    for (const TBackupFile &f : List(serial)) {
        if (f.Serial != own)
            break;
        // Only unwritten files not yet superseded and made no later than when are renamed; a file
        // stamped after when is left as it is.
        if (!f.Unwritten || f.Superseded || f.When > when)
            continue;
        // chopped(4) drops ".tpl", so "...-unwritten.tpl" becomes "...-unwritten-superseded.tpl",
        // which Describe reads back with Superseded set.
        const QString to = f.Path.chopped(4) + QString::fromLatin1(SupersededSuffix) + QStringLiteral(".tpl");
        if (!QFile::rename(f.Path, to))
            qCWarning(lcSettings, "could not mark %s as superseded", qUtf8Printable(f.Path));
    }
}

std::optional<QString> Backups::Store(const QByteArray &file, const QString &serial, const QDateTime &when,
                                      bool unwritten, QString *error)
{
    const QString folder = Folder();
    // The folder is the owner's alone as well: the files name the modules.
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        if (error)
            *error = WideMess(CouldNotWriteMessage).arg(QDir::toNativeSeparators(folder), QString());
        return std::nullopt;
    }
    // Set on every call, including for a folder that already existed; a failure here is ignored.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // For serial "AB12" the stem is "<folder>AB12-<stamp>"; an unwritten file adds "-unwritten"
    // before ".tpl".
    const QString stem = folder + SafeSerial(serial) + u'-' + when.toString(QString::fromLatin1(StampFormat));
    const QString suffix = QString::fromLatin1(unwritten ? UnwrittenSuffix : "") + QStringLiteral(".tpl");
    // A second file within the same second gets a number; none is ever replaced. A name taken
    // meanwhile (another loader, the same module, the same second) moves on to the next number.
    QString path, why;
    // The first try carries no number and later tries carry -2, -3 and so on up to -999, so a
    // listed Sequence is either 0 or at least 2.
    for (int n = 1; n < 1000; ++n) {
        path = n == 1 ? stem + suffix : stem + u'-' + QString::number(n) + suffix;
        // When the write fails but the path exists, the name was taken and the next number is
        // tried; when the path does not exist, the failure had another cause and the loop stops
        // with why.
        if (WriteNewPrivateFile(path, file, &why)) {
            qCInfo(lcSettings, "%s kept as %s", unwritten ? "settings not written" : "backup", qUtf8Printable(path));
            return path;
        }
        if (!QFileInfo::exists(path))
            break; // the write itself failed
    }
    // path is the last name that was tried.
    if (error)
        *error = WideMess(CouldNotWriteMessage).arg(QDir::toNativeSeparators(path), why);
    return std::nullopt;
}

std::optional<TBackupFile> Backups::Describe(const QString &path)
{
    // Captures: 1 serial, 2 stamp, 3 sequence, 4 the unwritten part, 5 the superseded part;
    // "-superseded" is accepted only after "-unwritten".
    static const QRegularExpression name(
        QStringLiteral("^([A-Za-z0-9_]+)-(\\d{8}-\\d{6})(?:-(\\d+))?(-unwritten(-superseded)?)?\\.tpl$"));
    const QRegularExpressionMatch m = name.match(QFileInfo(path).fileName());
    if (!m.hasMatch())
        return std::nullopt;
    TBackupFile f;
    f.Path = path;
    f.Serial = m.captured(1);
    f.When = QDateTime::fromString(m.captured(2), QString::fromLatin1(StampFormat));
    // A name without a number captures an empty string, which toInt reads as 0.
    f.Sequence = m.captured(3).toInt();
    f.Unwritten = !m.captured(4).isEmpty();
    f.Superseded = !m.captured(5).isEmpty();
    // A stamp with the right digits but no real time, such as month 13, rejects the name.
    if (!f.When.isValid())
        return std::nullopt;
    return f;
}

QList<TBackupFile> Backups::List(const QString &serial)
{
    const QString own = SafeSerial(serial);
    QList<TBackupFile> files;
    const QDir folder(Folder());
    // Only regular files ending in .tpl are looked at; Describe drops any whose name has another
    // form.
    for (const QString &name : folder.entryList({QStringLiteral("*.tpl")}, QDir::Files))
        if (std::optional<TBackupFile> f = Describe(folder.filePath(name)))
            files.append(*f);
    // This module's files come first, then descending OrderKey; a tie, such as two other modules'
    // files of the same second, is settled by descending path so the order stays strict.
    std::sort(files.begin(), files.end(), [&own](const TBackupFile &a, const TBackupFile &b) {
        const bool aOwn = a.Serial == own, bOwn = b.Serial == own;
        if (aOwn != bOwn)
            return aOwn;
        if (a.OrderKey() != b.OrderKey())
            return a.OrderKey() > b.OrderKey();
        return a.Path > b.Path;
    });
    return files;
}

TBackupFlow::TBackupFlow(TParameterTrees &trees, ModuleLinks &links, Dialogs &dialogs, TTemplates &templates,
                         TWriteAll &writer, QObject *parent)
    : QObject(parent), trees_(trees), links_(links), dialogs_(dialogs), templates_(templates), writer_(writer)
{
}

QString TBackupFlow::activeSerial() const
{
    // With no active module the serial is empty, which SafeSerial turns into "unknown".
    const ModuleLink *link = links_.Active();
    return link ? link->SerialNumber() : QString();
}

void TBackupFlow::errorBox(const QString &text)
{
    TranslatedMessageBox(dialogs_, text, Dialogs::Kind::Error, Dialogs::Ok);
}

void TBackupFlow::ReadingEnded(bool ok)
{
    // A failed reading, or one with no active module, leaves the previous reading as the one the
    // next backup holds.
    if (ok && links_.Active())
        lastReading_ = Reading{activeSerial(), trees_.ModuleMap()};
}

bool TBackupFlow::BackUpBeforeWrite()
{
    // Cleared first, so a refused backup leaves no module named for this write, and a cut-short
    // file would then be stored as "unknown".
    writeSerial_.clear();
    if (!links_.Active())
        return true; // no module: nothing will be sent
    const QString serial = activeSerial();
    // Only a reading of this very module may stand for its settings.
    if (!lastReading_ || lastReading_->serial != serial) {
        // For example, after reading module A and then switching to module B, the write is
        // refused, because A's settings must not stand as B's backup.
        errorBox(WideMess(BackupFailedMessage).arg(WideMess(NoReadingToBackUpMessage)));
        return false;
    }
    QString error;
    // The backup carries the PIN, which is why Store keeps the folder to its owner.
    const std::optional<QString> path = Backups::Store(Backups::TemplateFile(lastReading_->map, true), serial,
                                                       QDateTime::currentDateTime(), false, &error);
    if (!path) {
        errorBox(WideMess(BackupFailedMessage).arg(error));
        return false;
    }
    LastBackup = *path;
    // Names the module of this write, so the unwritten file of a cut-short write carries it even
    // if the active module changes meanwhile.
    writeSerial_ = serial;
    return true;
}

QString TBackupFlow::WriteCutShort(const WritePlan &plan)
{
    // What was to be sent, with the PIN when it went, and the module's own learned car.
    TFnMap intended = plan.map;
    // PIN digit k goes to function k + 1, so the four digits fill functions 1 to 4.
    if (plan.pin)
        for (uint8_t k = 0; k < 4; ++k)
            intended.SetMapValue(uint8_t(k + 1), (*plan.pin)[k]);
    // Functions 5 to 7 come from the plan's reading; find gives -1 for one the reading lacks, and
    // that one keeps the plan's value.
    for (uint8_t fn = 5; fn <= 7; ++fn)
        if (const int i = plan.reading.find(fn); i >= 0)
            intended.SetMapValue(fn, plan.reading[i].Value);
    QString error;
    const std::optional<QString> path = Backups::Store(Backups::TemplateFile(intended, plan.pin.has_value()),
                                                       writeSerial_, QDateTime::currentDateTime(), true, &error);
    if (!path)
        return WideMess(UnwrittenNotKeptMessage).arg(error);
    LastUnwritten = *path;
    return WideMess(UnwrittenKeptMessage).arg(QDir::toNativeSeparators(*path));
}

void TBackupFlow::WriteCompleted(const QString &serial)
{
    // Every unwritten file of this module up to now is marked superseded, so it is never offered
    // again.
    Backups::Supersede(serial, QDateTime::currentDateTime());
}

WritePlan TBackupFlow::FilePlan(const TBackupFile &file, const TFnMap &fileMap, bool withOtherModulePin) const
{
    PlanRequest r;
    // An unwritten file and a normal backup lead to different plan sources.
    r.source = file.Unwritten ? WritePlan::Source::Unwritten : WritePlan::Source::Backup;
    r.serial = activeSerial();
    r.sourceFile = file.Path;
    r.sourceTime = file.When;
    r.sourceSerial = file.Serial;
    // Without a valid reading the plan is compared with an empty map.
    r.reading = trees_.ModuleMapValid() ? trees_.ModuleMap() : TFnMap{};
    r.sourceMap = fileMap;
    r.withOtherModulePin = withOtherModulePin;
    r.endMarkFollows = writer_.EndMarkFollows();
    return BuildWritePlan(r);
}

void TBackupFlow::confirmAndWrite(WritePlan plan)
{
    if (ConfirmWritePlan(dialogs_, trees_, plan))
        writer_.Write(plan);
}

void TBackupFlow::OfferUnwritten()
{
    // The offer needs a reading to show the change list against.
    if (!links_.Active() || !trees_.ModuleMapValid())
        return;
    const QString serial = Backups::SafeSerial(activeSerial());
    // OrderKey of the newest file already offered; it is empty when none was, and any key sorts
    // above that.
    const QString offered = ReadSetting(QString::fromLatin1(OfferedSection), serial, QString());
    for (const TBackupFile &f : Backups::List(serial)) {
        if (f.Serial != serial)
            break;
        if (!f.Unwritten || f.Superseded)
            continue;
        // Files come newest first, so once a key at or below the offered one is reached, all later
        // entries are older and nothing is offered.
        if (f.OrderKey() <= offered)
            return;
        // Only a whole file of this loader is offered; a damaged one stays where it is, unasked.
        QString problem;
        const std::optional<TFnMap> map = Backups::ReadFile(f.Path, &problem);
        if (!map) {
            qCWarning(lcSettings, "%s", qUtf8Printable(problem));
            continue;
        }
        // Asked once: the answer No keeps the file but asks no more about it.
        WriteSetting(QString::fromLatin1(OfferedSection), serial, f.OrderKey());
        // The key was written before asking, so answering No, or closing the box, still counts as
        // offered.
        const QString text = WideMess(OfferUnwrittenMessage)
                                 .arg(QLocale().toString(f.When, QLocale::ShortFormat), QDir::toNativeSeparators(f.Path));
        if (TranslatedMessageBox(dialogs_, text, Dialogs::Kind::Confirmation, Dialogs::Yes | Dialogs::No) ==
            Dialogs::Yes)
            confirmAndWrite(FilePlan(f, *map));
        // At most one file is offered per call: the newest eligible one that reads whole.
        return;
    }
}

void TBackupFlow::RestoreBackup()
{
    const QString own = Backups::SafeSerial(activeSerial());
    // List makes the serial safe itself; own serves only to mark the files of other modules.
    const QList<TBackupFile> files = Backups::List(activeSerial());
    if (files.isEmpty()) {
        TranslatedMessageBox(dialogs_, WideMess(NoBackupsMessage), Dialogs::Kind::Information, Dialogs::Ok);
        return;
    }
    QStringList rows;
    for (const TBackupFile &f : files) {
        QString row = f.When.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (f.Unwritten)
            row += QStringLiteral("   ") + WideMess(UnwrittenBackupMark);
        if (f.Serial != own)
            row += QStringLiteral("   ") + WideMess(OtherModuleBackupMark).arg(f.Serial);
        rows << row;
    }
    // Rows are in the same order as files, so the index picks the file; a negative or out-of-range
    // answer cancels.
    const int chosen = dialogs_.chooseBackup(rows);
    if (chosen < 0 || chosen >= files.size())
        return;
    QString problem;
    // A damaged file is reported in a box here, whereas OfferUnwritten only logs it.
    const std::optional<TFnMap> map = Backups::ReadFile(files[chosen].Path, &problem);
    if (!map) {
        errorBox(problem);
        return;
    }
    confirmAndWrite(FilePlan(files[chosen], *map));
}
