/*
 * Keeps the car page's choosers in step with the full car list and the connected module. The full
 * list can load on a worker thread, and its result replaces fullCarList_ only on the main thread,
 * in takeLoadedList. Read-out events set flags that a 1 ms timer serves later, and a program
 * refresh waits while a load runs. Apply_gr_pgr narrows the list to the module's programs and runs
 * the Make, Model, Year cascade, which fills the program and FN57 choosers from translatable
 * items. SelectMode switches between Auto, Manual and Current, Choice reads the mode and the
 * selected item data back, and the two ConnectCarPage functions wire trees and read-outs to these
 * slots.
 */
#include "CarSelection.h"
#include "ReadOut.h"
#include "Logging.h"
#include "CarPageView.h"
#include "FnMap.h"
#include "ParamTree.h"
#include "ParameterTrees.h"
#include "LanguageEngine.h"
#include "ModuleLinks.h"
#include "PumpedWait.h"
#include "FreeMemory.h"

#include "SettingsParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QThread>

namespace {

// Chooser texts against list names: A-Z without regard to case, first match wins.
bool sameText(const QString &a, const QString &b)
{
    // The size check comes first, so texts of different length never match. Each UTF-16 unit is
    // then compared with only A to Z folded to lower case: "Audi" and "AUDI" match, while letters
    // outside A to Z must match exactly.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode(), y = b[i].unicode();
        const auto fold = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; };
        if (fold(x) != fold(y))
            return false;
    }
    return true;
}

// List names are stored as bytes and turned into text with the language engine's current code
// page, the same way the choosers show them, so lookups compare against what the person sees.
QString shown(const QByteArray &text)
{
    return AnsiToWide(text, LanguageEngine::CurrentCodePage());
}

// Returns a pointer into items, which stays valid only while that list is not changed or replaced;
// with duplicate names the first one wins.
template <class T>
const T *findShown(const QList<T> &items, const QString &text)
{
    for (const T &item : items)
        if (sameText(shown(item.Name), text))
            return &item;
    return nullptr;
}

void showRow(QWidget *label, QComboBox *box, bool visible)
{
    label->setVisible(visible);
    box->setVisible(visible);
}

} // namespace

// Only the three cascade choosers are connected. refill and fillChooser block their signals, so
// changes made through them do not start these handlers.
CarSelectionFlow::CarSelectionFlow(CarPageView &view, const ModuleLinks &links, CarPageHost &host, QObject *parent)
    : QObject(parent)
    , view_(view)
    , links_(links)
    , host_(host)
{
    // The timer is not single-shot, which is why ApplyParamsTimerTimer stops it first. One
    // millisecond defers the work until the event loop runs again.
    applyParamsTimer_.setParent(this);
    applyParamsTimer_.setObjectName("ApplyParamsTimer");
    applyParamsTimer_.setInterval(1);
    connect(&applyParamsTimer_, &QTimer::timeout, this, &CarSelectionFlow::ApplyParamsTimerTimer);

    connect(view_.MakeComboBox, &QComboBox::currentIndexChanged, this, &CarSelectionFlow::MakeChange);
    connect(view_.ModelComboBox, &QComboBox::currentIndexChanged, this, &CarSelectionFlow::ModelChange);
    connect(view_.YearComboBox, &QComboBox::currentIndexChanged, this, &CarSelectionFlow::YearChange);
    connect(view_.AutoRadioButton, &QRadioButton::clicked, this, [this] { SelectMode(ModeAuto); });
    connect(view_.ManualRadioButton, &QRadioButton::clicked, this, [this] { SelectMode(ModeManual); });
    connect(view_.CurrentRadioButton, &QRadioButton::clicked, this, [this] { SelectMode(ModeCurrent); });
}

// The worker must end before its QThread is deleted. It reads only its captured path and result,
// not the flow.
CarSelectionFlow::~CarSelectionFlow()
{
    if (loading_) {
        loading_->wait();
        delete loading_;
    }
}

// Shared between the worker, which writes it, and the flow, which reads it only after waiting for
// the thread.
struct CarSelectionFlow::LoadResult {
    QString path;
    CompactCarList list;
    bool replace = false;  // a missing file leaves the list as it was
    bool unusable = false; // the file is there, but no car could be read from it
};

void CarSelectionFlow::StartLoadingCarList(const QString &path)
{
    // Any earlier load is taken first, so two loads never run at once, and loading_ and
    // loadResult_ always describe the same load.
    FinishLoadingCarList();
    auto result = std::make_shared<LoadResult>();
    loadResult_ = result;
    result->path = path;
    loading_ = QThread::create([path, result] {
        // A missing file leaves replace false and the old list in place. unusable needs both an
        // existing file and a failed LoadCarList, so a missing file is never reported as unusable.
        result->replace = QFileInfo::exists(path);
        result->unusable = !LoadCarList(path, result->list) && result->replace;
    });
    // Each start gets a new generation, and a finished signal from a load that was already taken
    // carries an old number and is ignored. Example: load 1 is taken early by
    // FinishLoadingCarList, and load 2 starts as generation 2; load 1's late signal carries 1 and
    // does nothing.
    const int generation = ++loadGeneration_;
    // Queued to the main thread; a load that FinishLoadingCarList took already is not taken again.
    connect(loading_, &QThread::finished, this, [this, generation] {
        if (loading_ && loadGeneration_ == generation)
            takeLoadedList();
    });
    loading_->start();
}

void CarSelectionFlow::FinishLoadingCarList()
{
    if (loading_)
        takeLoadedList();
}

void CarSelectionFlow::UseCarList(CompactCarList list)
{
    FinishLoadingCarList();
    fullCarList_ = std::move(list);
}

void CarSelectionFlow::takeLoadedList()
{
    // Waiting first orders the reads of loadResult_ below after the worker's writes.
    loading_->wait();
    delete loading_;
    loading_ = nullptr;
    if (loadResult_->replace)
        fullCarList_ = std::move(loadResult_->list);
    // Copied out before the reset, which may drop the last reference to the result.
    const bool unusable = loadResult_->unusable;
    const QString path = loadResult_->path;
    loadResult_.reset();
    // The load's scratch (lookups, the old list) is free now, but its pages stay with the loading
    // thread's heap until given back.
    ReturnFreeMemory();
    if (unusable) {
        qCWarning(lcCars, "no car could be read from %s", qUtf8Printable(path));
        emit carListUnusable(path);
    }
    // Start-up measurements wait for this line (QT_LOGGING_RULES="rz4m.cars.debug=true").
    qCDebug(lcCars, "car list in place: %lld rows", qlonglong(fullCarList_.RowCount()));
    // A refresh asked for while the list was loading runs now.
    if (programListFlag_)
        applyParamsTimer_.start();
    emit CarListLoaded();
}

void CarSelectionFlow::RequestProgramListRefresh()
{
    programListFlag_ = true;
    // Several requests before the tick are served by one call, since start restarts the same 1 ms
    // countdown.
    applyParamsTimer_.start();
}

void CarSelectionFlow::RequestFn57ListRefresh()
{
    fn57ListFlag_ = true;
    applyParamsTimer_.start();
}

void CarSelectionFlow::RequestVersionCheck()
{
    versionCheckFlag_ = true;
    applyParamsTimer_.start();
}

void CarSelectionFlow::ApplyParamsTimerTimer()
{
    // Stopped first because the timer repeats. Each set flag is then served once, in the order
    // programs, current FN57, version check.
    applyParamsTimer_.stop();
    // The refresh reads the full list: while it is loading the flag stays set for later.
    if (programListFlag_ && !loading_) {
        programListFlag_ = false;
        Apply_gr_pgr();
    }
    if (fn57ListFlag_) {
        fn57ListFlag_ = false;
        RebuildCurrentFn57();
    }
    if (versionCheckFlag_) {
        versionCheckFlag_ = false;
        emit versionComparisonDue();
    }
}

// Refills a cascade chooser without firing its change handler and selects its first item.
// True when it holds something, so that the next step of the cascade runs.
bool CarSelectionFlow::refill(QComboBox *box, const QStringList &texts)
{
    // Because of the blocker, the caller runs the next cascade step itself. Blocking ends when the
    // blocker leaves scope.
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(texts);
    if (box->count() > 0)
        box->setCurrentIndex(0);
    return box->count() > 0;
}

void CarSelectionFlow::Apply_gr_pgr()
{
    // Recomputed from the full list and the module's programs on each refresh, and the makes keep
    // the order of moduleCarList_.
    moduleCarList_ = FilterCarList(fullCarList_, moduleProgramList_);
    QStringList makes;
    for (const TCanData &make : moduleCarList_)
        makes << shown(make.Name);
    if (refill(view_.MakeComboBox, makes)) {
        MakeChange();
        return;
    }
    // No car of this module: the choosers below must not keep the previous module's cars, or
    // Manual would send SetCar for a program this module lacks.
    view_.ModelComboBox->clear();
    view_.YearComboBox->clear();
    // With moduleCarList_ empty no model is found, so YearChange empties the program and FN57
    // choosers and hides both rows.
    YearChange();
}

void CarSelectionFlow::MakeChange()
{
    QStringList models;
    // An unknown make yields no models, so refill returns false and the cascade stops here.
    if (const TCanData *make = findShown(moduleCarList_, view_.MakeComboBox->currentText()))
        for (const TCanModelData &model : make->Models)
            models << shown(model.Name);
    if (refill(view_.ModelComboBox, models))
        ModelChange();
}

const TCanModelData *CarSelectionFlow::chosenModel() const
{
    // Both levels are looked up by their shown text each time; no indices are kept between steps.
    const TCanData *make = findShown(moduleCarList_, view_.MakeComboBox->currentText());
    return make ? findShown(make->Models, view_.ModelComboBox->currentText()) : nullptr;
}

void CarSelectionFlow::ModelChange()
{
    QStringList years;
    if (const TCanModelData *model = chosenModel())
        for (const TCanParamData &row : model->Params)
            years << shown(row.Year);
    if (refill(view_.YearComboBox, years))
        YearChange();
}

void CarSelectionFlow::YearChange()
{
    // Both item lists are emptied first, so a year that matches no row leaves the program and FN57
    // choosers empty.
    programItems_.clear();
    fn57Items_.clear();
    const TCanParamData *chosen = nullptr;
    if (const TCanModelData *model = chosenModel()) {
        const QString year = view_.YearComboBox->currentText();
        // The first row whose year text matches is used, even when several rows share it.
        for (const TCanParamData &row : model->Params)
            if (sameText(shown(row.Year), year)) {
                chosen = &row;
                break;
            }
    }
    if (chosen) {
        int n = 0;
        for (const TRZ4GrPgr &pair : chosen->GrPgr)
            programItems_.append({86, ++n, pair.Group * 256 + pair.Subgroup});
        // A message 88 item with value 1 leads, followed by one item per FN57 value, with the
        // value as both its number and its data.
        fn57Items_.append({88, -1, 1});
        for (uint8_t v : chosen->FN57Values)
            fn57Items_.append({89, v, v});
    }
    fillChooser(view_.ProgramComboBox, programItems_, 0);
    // When values exist, the first of them (index 1) is selected rather than the leading item.
    fillChooser(view_.Fn57ComboBox, fn57Items_, fn57Items_.size() >= 2 ? 1 : 0);
    // A row shows only when it offers a choice, so a single program, or the leading FN57 item
    // alone, keeps its row hidden.
    showRow(view_.ProgramLabel, view_.ProgramComboBox, programItems_.size() >= 2);
    showRow(view_.Fn57Label, view_.Fn57ComboBox, fn57Items_.size() >= 2);
}

void CarSelectionFlow::RebuildCurrentFn57()
{
    currentFn57Items_.clear();
    // A message 90 item with value 1 leads. Each module value v after it is shown and stored as v
    // + 1, so 4 becomes item number 5 with data 5.
    currentFn57Items_.append({90, -1, 1});
    for (uint8_t v : moduleFn57List_) {
        // Counted from 1, the module's 255 would be 256: no byte holds it, and written it would
        // wrap to 0. The item is left out rather than offered.
        if (v == 255) {
            qCWarning(lcCars, "The module's FN57 value 255 cannot be chosen: counted from 1 it is 256");
            continue;
        }
        currentFn57Items_.append({91, v + 1, v + 1});
    }
    fillChooser(view_.CurrentFn57ComboBox, currentFn57Items_, 0);
}

QString CarSelectionFlow::ItemText(const TFlatNameStruct &item)
{
    QString text = WideMess(item.MessageNumber);
    // A number of 0 is still appended; only a negative one leaves the message text alone.
    if (item.Number >= 0)
        text += QString::number(item.Number);
    return text;
}

void CarSelectionFlow::fillChooser(QComboBox *box, const TFlatNameStructArr &items, int select)
{
    const QSignalBlocker block(box);
    box->clear();
    for (const TFlatNameStruct &item : items)
        box->addItem(ItemText(item), item.Value);
    // An index past the end falls back to 0, and an empty chooser to -1. Example: select 3 with
    // two items gives 0.
    box->setCurrentIndex(select < box->count() ? select : (box->count() > 0 ? 0 : -1));
}

void CarSelectionFlow::RefreshLanguage()
{
    const auto refresh = [this](QComboBox *box, const TFlatNameStructArr &items) {
        // The item lists themselves are unchanged, so the old index still names the same item and
        // only the message texts are fetched again; -1 stays without a selection.
        const int selected = box->currentIndex();
        fillChooser(box, items, selected);
        if (selected < 0)
            box->setCurrentIndex(-1);
    };
    refresh(view_.ProgramComboBox, programItems_);
    refresh(view_.Fn57ComboBox, fn57Items_);
    refresh(view_.CurrentFn57ComboBox, currentFn57Items_);
}

void CarSelectionFlow::SelectMode(int modeBits)
{
    // All three buttons are set from modeBits, so a mode chosen from code also shows on the
    // buttons. mode_ is what Choice reads.
    mode_ = modeBits;
    view_.AutoRadioButton->setChecked(modeBits == ModeAuto);
    view_.ManualRadioButton->setChecked(modeBits == ModeManual);
    view_.CurrentRadioButton->setChecked(modeBits == ModeCurrent);
    host_.FilterTree(modeBits);
    view_.ManualPanel->setVisible(modeBits == ModeManual);
    view_.LearnedPanel->setVisible(modeBits == ModeCurrent);
}

void CarSelectionFlow::ChooseProgramSource(bool learnedValid)
{
    // Without a learned car the Current button is hidden and Auto is selected.
    view_.CurrentRadioButton->setVisible(learnedValid);
    SelectMode(learnedValid ? ModeCurrent : ModeAuto);
}

void CarSelectionFlow::SelectFn57(uint8_t value)
{
    // Matched against the item data that RebuildCurrentFn57 stored. A value with no item leaves
    // the selection as it was.
    const int i = view_.CurrentFn57ComboBox->findData(int(value));
    if (i >= 0)
        view_.CurrentFn57ComboBox->setCurrentIndex(i);
}

void CarSelectionFlow::ShowLearned(const QString &text)
{
    view_.BtrValueLabel->setText(text);
}

CarChoice CarSelectionFlow::Choice() const
{
    CarChoice choice;
    // No current item gives an invalid QVariant, and so no value.
    const auto item = [](const QComboBox *box) {
        const QVariant v = box->currentData();
        return v.isValid() ? std::optional<int>(v.toInt()) : std::nullopt;
    };
    switch (mode_) {
    case ModeAuto:
        choice.mode = CarChoice::Mode::Auto;
        break;
    case ModeManual:
        choice.mode = CarChoice::Mode::Manual;
        if (const std::optional<int> pair = item(view_.ProgramComboBox))
            choice.program = std::make_pair(uint8_t(*pair >> 8), uint8_t(*pair));
        choice.fn57 = item(view_.Fn57ComboBox);
        // simplified trims the text and collapses runs of spaces, so an empty chooser text leaves
        // no doubled or trailing space.
        choice.carName = QStringList{view_.MakeComboBox->currentText(), view_.ModelComboBox->currentText(),
                                     view_.YearComboBox->currentText()}
                             .join(u' ')
                             .simplified();
        break;
    case ModeCurrent:
        choice.mode = CarChoice::Mode::Current;
        choice.fn57 = item(view_.CurrentFn57ComboBox);
        break;
    // A mode_ that matches none of the three leaves the choice as CarChoice constructs it by
    // default.
    default:
        break;
    }
    return choice;
}

void TreesCarPageHost::FilterTree(int modeBits)
{
    Set_vst2_node_visibility(trees_.VST2(), trees_.FnMap(), modeBits);
}

void ConnectCarPage(const TParameterTrees &trees, CarSelectionFlow &carPage)
{
    // Each tree event has one page slot: an FN57 selection, the learned text, and the program
    // source at the end of a reading.
    QObject::connect(&trees, &TParameterTrees::fn57Arrived, &carPage, &CarSelectionFlow::SelectFn57);
    QObject::connect(&trees, &TParameterTrees::learnedTextChanged, &carPage, &CarSelectionFlow::ShowLearned);
    QObject::connect(&trees, &TParameterTrees::programSourceDue, &carPage, &CarSelectionFlow::ChooseProgramSource);
}

void ConnectCarPage(TReadOut &readOut, CarSelectionFlow &carPage)
{
    // The read-out fills the flow's private program and FN57 lists, which this friend function may
    // reach. The completion signals only request a refresh, which runs on the next timer tick.
    CollectModuleCarLists(readOut, &carPage, carPage.moduleProgramList_, carPage.moduleFn57List_);
    QObject::connect(&readOut, &TReadOut::programListComplete, &carPage, &CarSelectionFlow::RequestProgramListRefresh);
    QObject::connect(&readOut, &TReadOut::fn57ListComplete, &carPage, &CarSelectionFlow::RequestFn57ListRefresh);
}
