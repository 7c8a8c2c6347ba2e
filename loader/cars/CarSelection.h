#pragma once
// The car page: narrows the full car list to the cars the connected module can serve, lets the
// person choose how the car is set (Auto, Manual, Current), and sends that choice during Save.
#include "ByteHelpers.h"
#include "CarList.h"
#include "ModuleCarLists.h"
#include "SettingsParts.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <memory>

class CarPageView;
class TReadOut;
class ModuleLinks;
class QComboBox;
class QThread;

// A chooser item rebuilt from a message number, so it can follow a language change.
struct TFlatNameStruct {
    int32_t MessageNumber = 0;
    int32_t Number = -1; // shown after the message text; negative: none
    int32_t Value = 0;
};
using TFlatNameStructArr = QList<TFlatNameStruct>;


// What the car page needs from the window: the trees.
class CarPageHost {
public:
    // Shows exactly the car page's tree nodes of the mode (Set_vst2_node_visibility).
    virtual void FilterTree(int modeBits) = 0;

protected:
    ~CarPageHost() = default;
};

class TParameterTrees;
// The car page on the parameter trees.
class TreesCarPageHost final : public CarPageHost {
public:
    explicit TreesCarPageHost(TParameterTrees &trees) : trees_(trees) {}
    void FilterTree(int modeBits) override;

private:
    TParameterTrees &trees_;
};

class CarSelectionFlow : public QObject, public CarWriteStep {
    Q_OBJECT
public:
    // ResetCar and SetCar go over the link in use.
    CarSelectionFlow(CarPageView &view, const ModuleLinks &links, CarPageHost &host, QObject *parent = nullptr);
    ~CarSelectionFlow() override;

    CarPageView &View() const { return view_; }

    // The full car list. The update check reloads it in place (after FinishLoadingCarList).
    const CompactCarList &FullCarList() const { return fullCarList_; }
    CompactCarList &FullCarList() { return fullCarList_; }
    // A list loaded elsewhere becomes the full car list (a running load is finished first).
    void UseCarList(CompactCarList list);
    // Loads the full car list on a thread of its own, so that a large list keeps the window's
    // start short. Until it is in place the refresh after new programs waits for it. The worker
    // touches nothing of the flow: its list replaces the full list on the main thread.
    void StartLoadingCarList(const QString &path);
    bool CarListLoading() const { return loading_ != nullptr; }
    // Waits for a running load and puts its list in place now; returns at once when none runs.
    // Whoever replaces the full list calls this first, so an older list never lands on a newer one.
    void FinishLoadingCarList();
    // The cars of the full list the module's programs serve.
    const TCanDataArr &ModuleCarList() const { return moduleCarList_; }
    // The module's program list and FN57 list, as its read-out collects them (see ConnectCarPage).
    const TRZ4GrPgrArr &ModuleProgramList() const { return moduleProgramList_; }
    const QList<uint8_t> &ModuleFn57List() const { return moduleFn57List_; }
    // A module's whole lists, read elsewhere; the refresh that shows them is the caller's.
    void ModuleProgramsRead(const TRZ4GrPgrArr &programs) { moduleProgramList_ = programs; }
    void ModuleFn57ListRead(const QList<uint8_t> &list) { moduleFn57List_ = list; }

    // Deferred work: device events set a flag and start the timer (1 ms, stops itself).
    bool RefreshDue() const { return applyParamsTimer_.isActive(); }
    bool ProgramListRefreshPending() const { return programListFlag_; }
    bool AnyRefreshPending() const { return programListFlag_ || fn57ListFlag_ || versionCheckFlag_; }
    void RequestProgramListRefresh();
    void RequestFn57ListRefresh();
    void RequestVersionCheck();
    void ApplyParamsTimerTimer();

    // Refresh after new programs: module car list, Make chooser, cascade.
    void Apply_gr_pgr();
    // The cascade, also run when the person changes a chooser.
    void MakeChange();
    void ModelChange();
    void YearChange();
    void RebuildCurrentFn57();

    int Mode() const { return mode_; }
    // Selecting a mode unchecks the others, filters the tree and shows the mode's controls.
    void SelectMode(int modeBits);
    // End of a reading: "Current" when the module holds a learned car, else "Auto".
    void ChooseProgramSource(bool learnedValid);
    // FN57 arrived among the module's values: select the current FN57 item with that value.
    void SelectFn57(uint8_t value);
    // New text of the label after "Btr:".
    void ShowLearned(const QString &text);

    bool AutoSelected() const { return mode_ == ModeAuto; }
    // The choice as the page shows it: the mode, and in Manual the chosen program, car and FN57
    // item, in Current the current FN57 item. What a write sends for it the write plan decides.
    CarChoice Choice() const override;

    // Rebuilds the translated choosers, keeping each selected index when it still fits.
    void RefreshLanguage();

    // Item text: the message immediately followed by the number, when there is one.
    static QString ItemText(const TFlatNameStruct &item);

signals:
    // The background load ended and its list is in FullCarList.
    void CarListLoaded();
    // The car list file is there, but not one car could be read from it.
    void carListUnusable(const QString &path);
    // The deferred version check is due: the update check compares the versions now.
    void versionComparisonDue();

private:
    friend void ConnectCarPage(TReadOut &readOut, CarSelectionFlow &carPage);
    CompactCarList fullCarList_;
    TCanDataArr moduleCarList_;
    TRZ4GrPgrArr moduleProgramList_;
    QList<uint8_t> moduleFn57List_;
    TFlatNameStructArr programItems_;
    TFlatNameStructArr fn57Items_;
    TFlatNameStructArr currentFn57Items_;
    QTimer applyParamsTimer_;
    bool programListFlag_ = false;
    bool fn57ListFlag_ = false;
    bool versionCheckFlag_ = false;

    struct LoadResult;
    void takeLoadedList();
    bool refill(QComboBox *box, const QStringList &texts);
    void fillChooser(QComboBox *box, const TFlatNameStructArr &items, int select);
    const TCanModelData *chosenModel() const;
    CarPageView &view_;
    const ModuleLinks &links_;
    CarPageHost &host_;
    int mode_ = 0;
    QThread *loading_ = nullptr;
    int loadGeneration_ = 0;
    std::shared_ptr<LoadResult> loadResult_;
};

class TReadOut;
// The car page follows the values that reach the trees (FN57, the learned car, the program source).
void ConnectCarPage(const TParameterTrees &trees, CarSelectionFlow &carPage);
// ... and the lists each read-out brings.
void ConnectCarPage(TReadOut &readOut, CarSelectionFlow &carPage);
