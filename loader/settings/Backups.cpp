#include "Backups.h"
#include "AppSettings.h"
#include "Dialogs.h"
#include "FileUtil.h"
#include "LanguageEngine.h"
#include "MessageNumbers.h"
#include "ModuleLinks.h"
#include "ParameterTrees.h"
#include "Rc4.h"
#include "Templates.h"
#include "WriteAll.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>

namespace {
constexpr const char *StampFormat = "yyyyMMdd-HHmmss";
constexpr const char *UnwrittenSuffix = "-unwritten";
// Settings.ini: per module, the newest cut-short write already offered (its OrderKey).
constexpr const char *OfferedSection = "UnwrittenOffered";
constexpr int MaxSerialLength = 32;
} // namespace

QString TBackupFile::OrderKey() const
{
    return When.toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral("%1").arg(Sequence, 4, 10, QLatin1Char('0'));
}

QString Backups::Folder()
{
    return GetDataFolder() + QStringLiteral("backups/");
}

QString Backups::SafeSerial(const QString &serial)
{
    QString safe;
    for (const QChar c : serial.left(MaxSerialLength))
        safe += (c.isLetterOrNumber() && c.unicode() < 128) || c == u'_' ? c : QChar(u'_');
    return safe.isEmpty() ? QStringLiteral("unknown") : safe;
}

QByteArray Backups::TemplateFile(const TFnMap &map, bool withPin)
{
    return Rc4(TemplateKey(TemplatePassPhrase()), AppendMapToTemplate(EmptyTemplateImage(), map, withPin));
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
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString stem = folder + SafeSerial(serial) + u'-' + when.toString(QString::fromLatin1(StampFormat));
    const QString suffix = QString::fromLatin1(unwritten ? UnwrittenSuffix : "") + QStringLiteral(".tpl");
    // A second file within the same second gets a number; none is ever replaced. A name taken
    // meanwhile (another loader, the same module, the same second) moves on to the next number.
    QString path, why;
    for (int n = 1; n < 1000; ++n) {
        path = n == 1 ? stem + suffix : stem + u'-' + QString::number(n) + suffix;
        if (WriteNewPrivateFile(path, file, &why))
            return path;
        if (!QFileInfo::exists(path))
            break; // the write itself failed
    }
    if (error)
        *error = WideMess(CouldNotWriteMessage).arg(QDir::toNativeSeparators(path), why);
    return std::nullopt;
}

std::optional<TBackupFile> Backups::Describe(const QString &path)
{
    static const QRegularExpression name(
        QStringLiteral("^([A-Za-z0-9_]+)-(\\d{8}-\\d{6})(?:-(\\d+))?(-unwritten)?\\.tpl$"));
    const QRegularExpressionMatch m = name.match(QFileInfo(path).fileName());
    if (!m.hasMatch())
        return std::nullopt;
    TBackupFile f;
    f.Path = path;
    f.Serial = m.captured(1);
    f.When = QDateTime::fromString(m.captured(2), QString::fromLatin1(StampFormat));
    f.Sequence = m.captured(3).toInt();
    f.Unwritten = !m.captured(4).isEmpty();
    if (!f.When.isValid())
        return std::nullopt;
    return f;
}

QList<TBackupFile> Backups::List(const QString &serial)
{
    const QString own = SafeSerial(serial);
    QList<TBackupFile> files;
    const QDir folder(Folder());
    for (const QString &name : folder.entryList({QStringLiteral("*.tpl")}, QDir::Files))
        if (std::optional<TBackupFile> f = Describe(folder.filePath(name)))
            files.append(*f);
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
    const ModuleLink *link = links_.Active();
    return link ? link->SerialNumber() : QString();
}

void TBackupFlow::errorBox(const QString &text)
{
    TranslatedMessageBox(dialogs_, text, Dialogs::Kind::Error, Dialogs::Ok);
}

void TBackupFlow::ReadingEnded(bool ok)
{
    if (ok && links_.Active())
        lastReading_ = Reading{activeSerial(), trees_.ModuleMap};
}

bool TBackupFlow::BackUpBeforeWrite()
{
    writeSerial_.clear();
    if (!links_.Active())
        return true; // no module: nothing will be sent
    const QString serial = activeSerial();
    // Only a reading of this very module may stand for its settings.
    if (!lastReading_ || lastReading_->serial != serial) {
        errorBox(WideMess(BackupFailedMessage).arg(WideMess(NoReadingToBackUpMessage)));
        return false;
    }
    QString error;
    const std::optional<QString> path = Backups::Store(Backups::TemplateFile(lastReading_->map, true), serial,
                                                       QDateTime::currentDateTime(), false, &error);
    if (!path) {
        errorBox(WideMess(BackupFailedMessage).arg(error));
        return false;
    }
    LastBackup = *path;
    writeSerial_ = serial;
    return true;
}

QString TBackupFlow::WriteCutShort(const TFnMap &intended, bool withPin)
{
    QString error;
    const std::optional<QString> path = Backups::Store(Backups::TemplateFile(intended, withPin), writeSerial_,
                                                       QDateTime::currentDateTime(), true, &error);
    if (!path)
        return WideMess(UnwrittenNotKeptMessage).arg(error);
    LastUnwritten = *path;
    return WideMess(UnwrittenKeptMessage).arg(QDir::toNativeSeparators(*path));
}

void TBackupFlow::writeTemplateFile(const QString &path)
{
    if (templates_.LoadTemplateFile(path, false))
        writer_.WriteAll(false);
}

void TBackupFlow::OfferUnwritten()
{
    if (!links_.Active())
        return;
    const QString serial = Backups::SafeSerial(activeSerial());
    const QString offered = ReadSetting(QString::fromLatin1(OfferedSection), serial, QString());
    for (const TBackupFile &f : Backups::List(serial)) {
        if (f.Serial != serial)
            break;
        if (!f.Unwritten)
            continue;
        if (f.OrderKey() <= offered)
            return;
        // Asked once: the answer No keeps the file but asks no more about it.
        WriteSetting(QString::fromLatin1(OfferedSection), serial, f.OrderKey());
        const QString text = WideMess(OfferUnwrittenMessage)
                                 .arg(QLocale().toString(f.When, QLocale::ShortFormat), QDir::toNativeSeparators(f.Path));
        if (TranslatedMessageBox(dialogs_, text, Dialogs::Kind::Confirmation, Dialogs::Yes | Dialogs::No) ==
            Dialogs::Yes)
            writeTemplateFile(f.Path);
        return;
    }
}

void TBackupFlow::RestoreBackup()
{
    const QString own = Backups::SafeSerial(activeSerial());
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
    const int chosen = dialogs_.chooseBackup(rows);
    if (chosen >= 0 && chosen < files.size())
        writeTemplateFile(files[chosen].Path);
}
