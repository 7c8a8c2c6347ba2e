#pragma once
// The main window's side of the update check: the start timer, the "Update car list
// automatically" box, the completion handler, and the version comparison after a reading.
#include "CarList.h"
#include "TUpdateThread.h"
#include "VersionCheck.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <optional>

// What the update check asks of the window.
class UpdateCheckHost {
public:
    // State of "Update car list automatically".
    virtual bool AutoUpdateChecked() const = 0;
    // FirmwareVersion while a module is connected.
    virtual std::optional<int> ModuleFirmware() const = 0;
    // Offers found by the comparison; at least one of them is offered.
    virtual void ShowOffers(const TUpdateOffers &offers) = 0;

protected:
    ~UpdateCheckHost() = default;
};

class UpdateCheckFlow : public QObject {
    Q_OBJECT
public:
    // fullCarList: the main window's full car list, replaced when an accepted list arrives.
    UpdateCheckFlow(CompactCarList &fullCarList, UpdateCheckHost &host, QObject *parent = nullptr);
    ~UpdateCheckFlow() override;

    QString DataFolder;          // with its trailing separator; empty disables the check
    QString BaseUrl;             // server base ending in /files/HJ9Loader/
    UpdateTimeouts Timeouts;

    QTimer UpdateCheckTimer;     // 1 ms, one-shot: starts a check
    bool ComparisonDone = false;
    bool ComparisonPending = false;

    // "AutoUpdate" of Settings.ini: the box is ticked only for exactly "1".
    static bool AutoUpdateSetting();
    // Click on the box: store the choice, and a tick starts a new check.
    void AutoUpdateBoxClicked(bool checked);
    void UpdateCheckTimerTimer();
    // Starts a check; refused (false) while one runs, so two checks never write the same files.
    bool StartCheck();
    bool CheckRunning() const { return running_; }
    // Completion handler, on the main thread after the worker has ended.
    void UpdateThreadDone(bool success);
    // A reading of the module completed without error.
    void ReadingCompleted();
    // Run by ApplyParamsTimer when its version-check flag is set.
    void CompareVersions();

signals:
    void CheckFinished(bool success);
    // An accepted download is about to replace the full car list: a list still loading from the
    // start must land first, or it would land on the new one. Connect directly.
    void carListAboutToReload();
    // The full car list was reloaded after a check with the box ticked.
    void carListReloaded();
    // A reading completed after a successful check: compare the versions (deferred by the car page).
    void versionCheckDue();

private:
    CompactCarList &fullCarList_;
    UpdateCheckHost &host_;
    bool running_ = false;
    QPointer<TUpdateThread> thread_; // the running check; its finished handler deletes it
};
