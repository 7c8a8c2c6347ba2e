#pragma once
// The main window's side of the update check: the start timer, the "Update car list
// automatically" box, the completion handler, and the version comparison after a reading.
#include "CarList.h"
#include "TUpdateThreadUnit.h"
#include "VersionCheck.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <optional>

class TUpdateOfferDialog;

class UpdateCheckFlow : public QObject {
    Q_OBJECT
public:
    // fullCarList: the main window's full car list, replaced when an accepted list arrives.
    UpdateCheckFlow(CompactCarList &fullCarList, QObject *parent = nullptr);
    ~UpdateCheckFlow() override;

    // Hooks the main window sets.
    std::function<bool()> autoUpdateChecked;                // state of "Update car list automatically"
    std::function<void()> carListReloaded;                  // set the program-list flag, start ApplyParamsTimer
    std::function<void()> beforeCarListReload;              // end the start-up load of the list first
    std::function<void()> versionCheckDue;                  // set the version-check flag, start ApplyParamsTimer
    std::function<std::optional<int>()> moduleFirmware;     // FirmwareVersion while a module is connected
    std::function<QString()> windowCaption;                 // the main window's caption now
    // Shows the offers; by default through the offer dialog (created on first use).
    std::function<void(const TUpdateOffers &)> showOffers;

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

    TUpdateOfferDialog *OfferDialog();

signals:
    void CheckFinished(bool success);

private:
    CompactCarList &fullCarList_;
    bool running_ = false;
    QPointer<TUpdateThread> thread_; // the running check; its finished handler deletes it
    QPointer<TUpdateOfferDialog> dialog_;
};

class CarSelectionFlow;
// The update check's ties to the car page: its full car list, the "Update car list
// automatically" box (set from Settings.ini without running the handler), and the deferred work.
void ConnectUpdateToCarPage(UpdateCheckFlow &update, CarSelectionFlow &carPage);
