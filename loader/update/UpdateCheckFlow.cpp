#include "UpdateCheckFlow.h"
#include "Logging.h"
#include "InstalledData.h"
#include "AppSettings.h"
#include "FileUtil.h"

#include <QFile>

UpdateCheckFlow::UpdateCheckFlow(CompactCarList &fullCarList, UpdateCheckHost &host, QObject *parent)
    : QObject(parent)
    , fullCarList_(fullCarList)
    , host_(host)
{
    DataFolder = GetDataFolder();
    BaseUrl = UpdateBaseUrl();
    UpdateCheckTimer.setObjectName("UpdateCheckTimer");
    UpdateCheckTimer.setInterval(1);
    UpdateCheckTimer.setSingleShot(true);
    connect(&UpdateCheckTimer, &QTimer::timeout, this, &UpdateCheckFlow::UpdateCheckTimerTimer);
}

UpdateCheckFlow::~UpdateCheckFlow()
{
    // A check still running ends on its own time and then cleans up after itself.
    if (thread_) {
        connect(thread_, &QThread::finished, thread_, &QObject::deleteLater);
        if (thread_->isFinished())
            thread_->deleteLater();
    }
}

bool UpdateCheckFlow::AutoUpdateSetting()
{
    return ReadSetting("Settings", "AutoUpdate", "0") == "1";
}

void UpdateCheckFlow::AutoUpdateBoxClicked(bool checked)
{
    if (!WriteSetting("Settings", "AutoUpdate", checked ? "1" : "0"))
        qCWarning(lcUpdate, "AutoUpdate could not be stored in %s", qUtf8Printable(SettingsFilePath()));
    if (checked)
        UpdateCheckTimer.start();
}

void UpdateCheckFlow::UpdateCheckTimerTimer()
{
    UpdateCheckTimer.stop();
    StartCheck();
}

bool UpdateCheckFlow::StartCheck()
{
    if (running_) {
        qCInfo(lcUpdate, "update check refused: one is still running");
        return false;
    }
    auto *thread = new TUpdateThread;
    thread->BaseUrl = BaseUrl;
    thread->DataFolder = DataFolder;
    thread->Timeouts = Timeouts;
    // One handler reads the result and then lets the thread go: a deletion scheduled by a handler
    // of its own could run first and lose a successful result.
    connect(thread, &QThread::finished, this, [this, thread] {
        const bool success = thread->Success();
        qCInfo(lcUpdate, "update check: %s", qUtf8Printable(thread->Outcome()));
        thread->deleteLater();
        thread_ = nullptr;
        UpdateThreadDone(success);
    });
    thread_ = thread;
    running_ = true;
    thread->start();
    return true;
}

void UpdateCheckFlow::UpdateThreadDone(bool success)
{
    running_ = false;
    if (success) {
        if (!ComparisonDone)
            ComparisonPending = true;
        if (host_.AutoUpdateChecked()) {
            const QString download = DataFolder + "CANDATA_FULL_DWNLD.csv";
            const QString inUse = DataFolder + "CANDATA_FULL.csv";
            // A list still loading from the start would land on the one loaded here.
            emit carListAboutToReload();
            if (LoadCarList(download, fullCarList_)) {
                // Copy through a temporary file, so a failed copy leaves the list in use whole.
                QFile in(download);
                QString error;
                if (!in.open(QIODevice::ReadOnly) || !WriteFileAtomically(inUse, in.readAll(), &error))
                    qCWarning(lcUpdate, "car list not stored as %s: %s", qUtf8Printable(inUse), qUtf8Printable(error));
                else
                    qCInfo(lcUpdate, "downloaded car list in use as %s", qUtf8Printable(inUse));
            } else {
                qCInfo(lcUpdate, "downloaded car list rejected; the previous list stays");
                LoadCarList(DataFileOrInstalled(inUse), fullCarList_);
            }
            emit carListReloaded();
        }
    }
    emit CheckFinished(success);
}

void UpdateCheckFlow::ReadingCompleted()
{
    if (!ComparisonPending)
        return;
    ComparisonPending = false;
    emit versionCheckDue();
}

void UpdateCheckFlow::CompareVersions()
{
    ComparisonDone = true;
    QFile f(DataFolder + "Updates.txt");
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return;
    const TUpdateOffers offers
        = CompareUpdateVersions(SplitTextLines(f.readAll()), LoaderVersionNumber, host_.ModuleFirmware());
    if (offers.any())
        host_.ShowOffers(offers);
}
