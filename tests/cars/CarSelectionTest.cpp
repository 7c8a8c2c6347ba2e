/*
 * Exercises CarSelectionFlow on a CarPageView. The fixture gives the flow the seven-row kList and
 * writes the host's tree filter bits and the version-check signal into log. programs() plays a
 * module's program list and applies it, filling the make, model, year, program and FN57 choosers.
 * CarStep runs the flow's Choice through BuildWritePlan to show what a write would send. Other
 * tests cover list filtering, the module's paged replies, deferred refresh, background list
 * loading, mode switching, language refresh and which tree nodes each mode shows.
 */
#include "CarPageView.h"
#include "CarSelection.h"
#include "FnMap.h"
#include "ParamTree.h"
#include "FormTranslation.h"
#include "LanguageEngine.h"
#include "ModuleLinks.h"
#include "PumpedWait.h"
#include "RecordingLink.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// Three makes: both A6 rows share 2011, and X5 has two 2014 rows and one from 2018, which the year
// tests rely on.
const char *const kList = "x;NR.;Model;Year;Group/Subgroup;FN57\n"
                          ";1;Audi A4;2008;12/3 12/4 13/1;3 5\n"
                          ";2;Audi A6;2011;12/9;\n"
                          ";3;Audi A6;2011;40/1;\n"
                          ";4;BMW X5;2014;20/1;\n"
                          ";5;BMW X5;2014;20/2;7\n"
                          ";6;BMW X5;2018;20/3;1 2\n"
                          ";7;Kia Rio;2012;99/9;1\n";

QStringList items(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Item data of a chooser. Program items hold group << 8 | subgroup, FN57 items the value to stage.
QList<int> values(const QComboBox *box)
{
    QList<int> out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemData(i).toInt();
    return out;
}

class CarPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        CompactCarList cars;
        ParseCarList(kList, cars);
        flow.UseCarList(std::move(cars));
        link.connected = true;
        QObject::connect(&flow, &CarSelectionFlow::versionComparisonDue, [this] { log << "versions"; });
    }
    // Hands the flow a module's program list and applies it directly, so the choosers are filled
    // when this returns.
    void programs(std::initializer_list<TRZ4GrPgr> pairs)
    {
        flow.ModuleProgramsRead(pairs);
        flow.Apply_gr_pgr();
    }

    QStringList log;
    // The window's part, written into the log.
    struct Host : CarPageHost {
        QStringList &log;
        explicit Host(QStringList &log) : log(log) {}
        void FilterTree(int bits) override { log << QString("filter %1").arg(bits); }
    } host{log};
    RecordingLink link{ModuleLink::Kind::Direct, &log};
    ModuleLinks links{{&link}};
    CarPageView view;
    // Declared after view, links and host, so those are constructed before the flow that is given
    // them.
    CarSelectionFlow flow{view, links, host};

    // What a write sends for the page's choice, as the write plan decides it: the car command and
    // the values staged into a map that holds FN57 and FN82-FN84 at 0.
    QStringList CarStep() const
    {
        PlanRequest r;
        TFnMap map;
        // Indices 0 to 3 hold FN57 and FN82 to FN84 at 0, so any nonzero value in the plan's map
        // was staged by the choice. Fn prints in hex, so FN57 reads "stage 57=3".
        const uint8_t fns[] = {0x57, 0x82, 0x83, 0x84};
        for (int i = 0; i < 4; ++i)
            map[i] = {fns[i], 0};
        r.reading = r.sourceMap = map;
        r.car = flow.Choice();
        const WritePlan plan = BuildWritePlan(r);
        QStringList out;
        if (plan.car == WritePlan::CarStep::Reset)
            out << "ResetCar";
        if (plan.car == WritePlan::CarStep::SetCar)
            out << QString("SetCar %1/%2").arg(plan.group).arg(plan.subgroup);
        for (const TFnMapEntry &e : plan.map.Entries)
            if (e.Fn != 0 && e.Value != 0)
                out << QString("stage %1=%2").arg(e.Fn, 0, 16).arg(e.Value);
        return out;
    }
};

TEST_F(CarPage, FilterKeepsOnlyModuleProgramsInListOrder)
{
    // Module programs 13/1, 20/2, 12/4 and 20/3: A4 keeps 12/4 and 13/1 in the list's order and
    // loses 12/3. Both A6 rows and Kia Rio match nothing and go. X5 keeps its 2014 row for 20/2
    // and its 2018 row for 20/3.
    const TCanDataArr m = FilterCarList(flow.FullCarList(), {{13, 1}, {20, 2}, {12, 4}, {20, 3}});
    ASSERT_EQ(m.size(), 2);
    EXPECT_EQ(m[0].Name, "Audi");
    ASSERT_EQ(m[0].Models.size(), 1); // A6 has no program of the module
    EXPECT_EQ(m[0].Models[0].Params[0].GrPgr, (TRZ4GrPgrArr{{12, 4}, {13, 1}}));
    EXPECT_EQ(m[0].Models[0].Params[0].FN57Values, (QList<uint8_t>{3, 5}));
    EXPECT_EQ(m[1].Models[0].Params.size(), 2);
    EXPECT_TRUE(FilterCarList(flow.FullCarList(), {}).isEmpty());
}

TEST_F(CarPage, CascadeFillsChoosersFromTheFirstMake)
{
    // 12/4 and 13/1 match Audi A4 2008, and 20/1 matches BMW X5 2014; Kia's 99/9 is not offered,
    // so Kia is absent.
    programs({{12, 4}, {13, 1}, {20, 1}});
    EXPECT_EQ(items(view.MakeComboBox), (QStringList{"Audi", "BMW"}));
    EXPECT_EQ(items(view.ModelComboBox), QStringList{"A4"});
    EXPECT_EQ(items(view.YearComboBox), QStringList{"2008"});
    // Worked values: 12/4 gives 0x0C04 and 13/1 gives 0x0D01.
    EXPECT_EQ(values(view.ProgramComboBox), (QList<int>{0x0C04, 0x0D01}));
    EXPECT_FALSE(view.ProgramComboBox->isHidden());
    // The first item is worth 1, followed by the row's values 3 and 5; the first real value is
    // preselected.
    EXPECT_EQ(values(view.Fn57ComboBox), (QList<int>{1, 3, 5}));
    EXPECT_EQ(view.Fn57ComboBox->currentIndex(), 1);
    EXPECT_FALSE(view.Fn57ComboBox->isHidden());

    view.MakeComboBox->setCurrentIndex(1); // the person picks BMW
    EXPECT_EQ(items(view.ModelComboBox), QStringList{"X5"});
    EXPECT_EQ(items(view.YearComboBox), QStringList{"2014"});
    EXPECT_EQ(values(view.ProgramComboBox), QList<int>{0x1401});
    // A single program leaves nothing to choose, so its row hides.
    EXPECT_TRUE(view.ProgramComboBox->isHidden());
    EXPECT_EQ(values(view.Fn57ComboBox), QList<int>{1}); // no FN57 values: only the first item, hidden
    EXPECT_TRUE(view.Fn57ComboBox->isHidden());
}

TEST_F(CarPage, ChoosersStayInPlaceWhenProgramAndFn57RowsHide)
{
    // A fixed size on a shown widget gives real positions. The check box's place is taken with
    // both rows visible and compared after they hide.
    view.resize(527, 600);
    view.show();
    view.ManualRadioButton->click();
    programs({{12, 4}, {13, 1}, {20, 1}});
    ASSERT_FALSE(view.ProgramComboBox->isHidden());
    // Lets the layout settle before the position is read.
    QCoreApplication::processEvents();
    const QPoint check = view.AutoUpdateCheckBox->mapTo(&view, QPoint());
    view.MakeComboBox->setCurrentIndex(1); // BMW: one program, no FN57 values
    ASSERT_TRUE(view.ProgramComboBox->isHidden());
    QCoreApplication::processEvents();
    EXPECT_EQ(view.AutoUpdateCheckBox->mapTo(&view, QPoint()), check);
}

TEST_F(CarPage, SameYearTwiceTheFirstRowWins)
{
    // 20/1 and 20/2 make two BMW X5 2014 rows, so the year appears twice. Picking the second still
    // gives the first row's program 20/1 (0x1401).
    programs({{20, 1}, {20, 2}});
    EXPECT_EQ(items(view.YearComboBox), (QStringList{"2014", "2014"}));
    view.YearComboBox->setCurrentIndex(1);
    EXPECT_EQ(values(view.ProgramComboBox), QList<int>{0x1401});
}

// A module whose programs match no car (or that has none) leaves every chooser empty: Manual
// then sends no SetCar, never one for the previous module's program.
TEST_F(CarPage, NoMatchingProgramsEmptyEveryChooser)
{
    programs({});
    EXPECT_EQ(view.MakeComboBox->count(), 0);
    EXPECT_EQ(view.ModelComboBox->count(), 0);
    EXPECT_EQ(view.YearComboBox->count(), 0);

    programs({{20, 3}});
    ASSERT_EQ(view.ProgramComboBox->count(), 1);
    // Each pass first fills the choosers for BMW X5 2018 with 20/3. It then applies a list that
    // matches nothing or is empty. Manual must then send nothing, so no SetCar 20/3 is left over
    // from the earlier list.
    for (const QList<TRZ4GrPgr> &next : {QList<TRZ4GrPgr>{{77, 7}}, QList<TRZ4GrPgr>{}}) {
        programs({{20, 3}});
        flow.ModuleProgramsRead(next);
        flow.Apply_gr_pgr();
        EXPECT_EQ(view.MakeComboBox->count(), 0);
        EXPECT_EQ(view.ModelComboBox->count(), 0);
        EXPECT_EQ(view.YearComboBox->count(), 0);
        EXPECT_EQ(view.ProgramComboBox->count(), 0);
        flow.SelectMode(ModeManual);
        EXPECT_TRUE(CarStep().isEmpty()) << CarStep().join(", ").toStdString();
    }
}

TEST(ModuleLists, ProgramPagesAndFn57Chunks)
{
    TRZ4GrPgrArr programs;
    // A seven-byte page is refused. An eight-byte page reads as four group/subgroup pairs, of
    // which 0/9 and 255/1 are not kept.
    EXPECT_FALSE(AddProgramPage(programs, {1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(AddProgramPage(programs, {12, 3, 0, 9, 255, 1, 13, 1}));
    EXPECT_EQ(programs, (TRZ4GrPgrArr{{12, 3}, {13, 1}}));

    QList<uint8_t> fn57{99};
    // A one-byte chunk is refused.
    EXPECT_FALSE(AddFn57Chunk(fn57, {0}));
    // A chunk is laid out as [chunk number, total count, up to six values]. Chunks 0 to 2 carry
    // values 0 to 12, filler past the total (the 66s) is ignored, and chunk 3 adds nothing. A
    // chunk numbered 0 starts the list anew: here it drops the 99, and below the 13 values.
    EXPECT_TRUE(AddFn57Chunk(fn57, {0, 13, 0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(AddFn57Chunk(fn57, {1, 13, 6, 7, 8, 9, 10, 11}));
    EXPECT_TRUE(AddFn57Chunk(fn57, {2, 13, 12, 66, 66, 66, 66, 66}));
    EXPECT_TRUE(AddFn57Chunk(fn57, {3, 13, 66, 66, 66, 66, 66, 66}));
    ASSERT_EQ(fn57.size(), 13);
    EXPECT_EQ(fn57.last(), 12);
    EXPECT_TRUE(AddFn57Chunk(fn57, {0, 2, 7, 8}));
    EXPECT_EQ(fn57, (QList<uint8_t>{7, 8}));
}

TEST_F(CarPage, CurrentFn57ChooserCountsFromOne)
{
    // Module values 0, 1 and 4 become items 1, 2 and 5, behind the first item, which is also worth
    // 1.
    flow.ModuleFn57ListRead({0, 1, 4});
    flow.RequestFn57ListRefresh();
    ASSERT_TRUE(WaitUntil([&] { return !flow.RefreshDue(); }, 1000));
    EXPECT_EQ(values(view.CurrentFn57ComboBox), (QList<int>{1, 1, 2, 5}));
    EXPECT_EQ(view.CurrentFn57ComboBox->currentIndex(), 0);
    flow.SelectFn57(5);
    EXPECT_EQ(view.CurrentFn57ComboBox->currentIndex(), 3);
    flow.SelectFn57(9); // no such item: the selection stays
    EXPECT_EQ(view.CurrentFn57ComboBox->currentIndex(), 3);
}

TEST_F(CarPage, DeferredWorkRunsEachFlagOnceInOrder)
{
    // Three requests at once: the version check signals once and the makes fill with Audi for
    // 12/4. The FN57 chooser holds only its first item, since no FN57 list was read.
    flow.ModuleProgramsRead({{12, 4}});
    flow.RequestVersionCheck();
    flow.RequestFn57ListRefresh();
    flow.RequestProgramListRefresh();
    ASSERT_TRUE(WaitUntil([&] { return log.contains("versions"); }, 1000));
    // Extra time shows that no flag runs a second time.
    PumpedSleep(10);
    EXPECT_EQ(log, QStringList{"versions"});
    EXPECT_EQ(view.MakeComboBox->count(), 1);
    EXPECT_EQ(view.CurrentFn57ComboBox->count(), 1);
    EXPECT_FALSE(flow.AnyRefreshPending());
}

#ifdef Q_OS_UNIX
// The car list file as a pipe: the background load waits in it until the test writes the list.
struct HeldCarList {
    QTemporaryDir dir;
    QString path = dir.filePath("CANDATA_FULL.csv");
    // mkfifo turns the path into a named pipe. The loader's read then blocks until release opens
    // the writing end and writes; the file closes when release returns.
    HeldCarList() { EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }
    void release(const QByteArray &text) const
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(text);
    }
};

TEST_F(CarPage, RefreshAfterNewProgramsWaitsForTheListLoadingInTheBackground)
{
    // With the list emptied, the choosers can fill only from the held load.
    flow.UseCarList({});
    const HeldCarList file;
    flow.StartLoadingCarList(file.path);
    flow.ModuleProgramsRead({{12, 4}, {13, 1}, {20, 1}});
    flow.RequestProgramListRefresh();
    flow.ModuleFn57ListRead({0});
    flow.RequestFn57ListRefresh();
    // RefreshDue clears once the timer work has run, yet the program refresh stays pending while
    // the list loads. The FN57 refresh needs no list, so that chooser already holds the first item
    // and the item for value 0.
    ASSERT_TRUE(WaitUntil([&] { return !flow.RefreshDue(); }, 1000));
    PumpedSleep(50); // nothing reads the list meanwhile; the rest of the deferred work has run
    EXPECT_TRUE(flow.CarListLoading());
    EXPECT_TRUE(flow.ProgramListRefreshPending());
    EXPECT_EQ(view.MakeComboBox->count(), 0);
    EXPECT_EQ(view.CurrentFn57ComboBox->count(), 2);

    // Writing the list lets the load end, and the pending program refresh then fills the choosers.
    file.release(kList);
    ASSERT_TRUE(WaitUntil([&] { return view.MakeComboBox->count() > 0; }, 5000));
    EXPECT_FALSE(flow.CarListLoading());
    EXPECT_FALSE(flow.ProgramListRefreshPending());
    EXPECT_EQ(items(view.MakeComboBox), (QStringList{"Audi", "BMW"}));
    EXPECT_EQ(items(view.ModelComboBox), QStringList{"A4"});
    EXPECT_EQ(values(view.ProgramComboBox), (QList<int>{0x0C04, 0x0D01}));
}

// The update check replaces the list; a load from the start still running must end first and
// never land on the newer list afterwards.
TEST_F(CarPage, FinishingTheBackgroundLoadPutsItsListInPlaceOnce)
{
    flow.UseCarList({});
    const HeldCarList file;
    flow.StartLoadingCarList(file.path);
    // release blocks until the pipe is opened for reading, and FinishLoadingCarList blocks until
    // the load ends, so the writer needs its own thread.
    std::thread writer([&file] { file.release(kList); });
    flow.FinishLoadingCarList();
    writer.join();
    EXPECT_FALSE(flow.CarListLoading());
    // kList has three makes: Audi, BMW and Kia.
    EXPECT_EQ(flow.FullCarList().size(), 3);

    CompactCarList newer;
    ParseCarList("x;NR.;Model;Year;Group/Subgroup;FN57\n;1;Kia Rio;2012;99/9;1\n", newer);
    flow.UseCarList(std::move(newer));
    PumpedSleep(20); // lets the load's queued end run: it must not replace the newer list
    ASSERT_EQ(flow.FullCarList().size(), 1);
    EXPECT_EQ(flow.FullCarList().MakeName(0), "Kia");

    // A missing file leaves the list as it was.
    flow.StartLoadingCarList(file.dir.filePath("none.csv"));
    flow.FinishLoadingCarList();
    EXPECT_EQ(flow.FullCarList().size(), 1);
}
#endif

// A list file from which no car can be read is said (with its path); a missing one is not.
TEST_F(CarPage, UnusableCarListIsSaidAndAMissingOneIsNot)
{
    QTemporaryDir dir;
    QSignalSpy unusable(&flow, &CarSelectionFlow::carListUnusable);
    QByteArray randomBytes;
    // 3000 bytes computed from i alone, so every run writes the same file.
    for (int i = 0; i < 3000; ++i)
        randomBytes += char((i * 7919 + 13) % 251);
    // An empty file, those bytes and a header with no row must each raise the signal once.
    const QByteArray files[] = {"", randomBytes, "x;NR.;Model;Year;Group/Subgroup;FN57\n"};
    for (const QByteArray &bytes : files) {
        const QString path = dir.filePath("CANDATA_FULL.csv");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        unusable.clear();
        flow.StartLoadingCarList(path);
        // FinishLoadingCarList has waited for the load, so the spy can be read right away.
        flow.FinishLoadingCarList();
        ASSERT_EQ(unusable.size(), 1) << bytes.left(40).toStdString();
        EXPECT_EQ(unusable[0][0].toString(), path);
    }
    unusable.clear();
    flow.StartLoadingCarList(dir.filePath("none.csv"));
    flow.FinishLoadingCarList();
    EXPECT_TRUE(unusable.isEmpty());
}

TEST_F(CarPage, ModeChoiceAfterReading)
{
    // true: the module has a learned car, so Current is offered and chosen, with the learned panel
    // shown.
    flow.ChooseProgramSource(true);
    EXPECT_FALSE(view.CurrentRadioButton->isHidden());
    EXPECT_TRUE(view.CurrentRadioButton->isChecked());
    EXPECT_FALSE(view.LearnedPanel->isHidden());
    EXPECT_TRUE(view.ManualPanel->isHidden());

    flow.ChooseProgramSource(false); // FN06 = 255
    EXPECT_TRUE(view.CurrentRadioButton->isHidden());
    EXPECT_TRUE(view.AutoRadioButton->isChecked());
    EXPECT_FALSE(view.CurrentRadioButton->isChecked());
    EXPECT_TRUE(view.LearnedPanel->isHidden());
    // Current and then Auto reach the host as filter bits 4 and 1; Manual below gives 2.
    EXPECT_EQ(log, (QStringList{"filter 4", "filter 1"}));

    view.ManualRadioButton->click();
    EXPECT_EQ(flow.Mode(), ModeManual);
    EXPECT_FALSE(view.AutoRadioButton->isChecked());
    EXPECT_FALSE(view.ManualPanel->isHidden());
    EXPECT_FALSE(view.AutoUpdateCheckBox->isHidden());
    EXPECT_EQ(log.last(), "filter 2");
}

struct ApplyCase {
    const char *name;
    int mode;
    QList<TRZ4GrPgr> programs;
    int year; // index in the Year chooser, -1: leave
    QStringList expected;
};
void PrintTo(const ApplyCase &c, std::ostream *os) { *os << c.name; }

class CarApply : public CarPage, public ::testing::WithParamInterface<ApplyCase> {};

TEST_P(CarApply, SendsAndStages)
{
    const ApplyCase &c = GetParam();
    flow.ModuleProgramsRead(c.programs);
    flow.Apply_gr_pgr();
    if (c.year >= 0)
        view.YearComboBox->setCurrentIndex(c.year);
    // FN57 values 2 and 6 become items 3 and 7 behind the first item, so SelectFn57(7) picks the
    // last; only Current stages it.
    flow.ModuleFn57ListRead({2, 6});
    flow.RebuildCurrentFn57();
    flow.SelectFn57(7);
    flow.SelectMode(c.mode);
    EXPECT_EQ(CarStep(), c.expected);
}

// manualSecondFn57Item sends the A4 row's first program 12/4 and stages 3 from the preselected
// FN57 item. In manualWithoutFn57Values the first make, Audi, leads to A6 2011 with 12/9, and its
// lone first item stages 1. auto resets, staging 1 for FN57 and 2 for FN82 to FN84.
INSTANTIATE_TEST_SUITE_P(
    Modes, CarApply,
    ::testing::Values(
        ApplyCase{"auto", ModeAuto, {}, -1,
                  {"ResetCar", "stage 57=1", "stage 82=2", "stage 83=2", "stage 84=2"}},
        ApplyCase{"manualSecondFn57Item", ModeManual, {{12, 4}, {13, 1}}, -1, {"SetCar 12/4", "stage 57=3"}},
        ApplyCase{"manualWithoutFn57Values", ModeManual, {{20, 3}, {12, 9}}, -1, {"SetCar 12/9", "stage 57=1"}},
        ApplyCase{"manualNothingChosen", ModeManual, {}, -1, {}},
        ApplyCase{"currentKeepsLearnedCar", ModeCurrent, {{12, 4}}, -1, {"stage 57=7"}}),
    [](const auto &info) { return std::string(info.param.name); });

// The module counts its FN57 values from 0: its 255 has no item (256 would wrap to 0 when
// written); every item that is offered stages its own value.
TEST_F(CarPage, CurrentFn57ItemsAllFitTheFunctionsByte)
{
    // 254 becomes item 255. 255 would need 256, so it gets no item, which leaves 1, 1 and 255.
    flow.ModuleFn57ListRead({0, 254, 255});
    flow.RebuildCurrentFn57();
    EXPECT_EQ(values(view.CurrentFn57ComboBox), (QList<int>{1, 1, 255}));
    flow.SelectMode(ModeCurrent);
    for (int i = 0; i < view.CurrentFn57ComboBox->count(); ++i) {
        view.CurrentFn57ComboBox->setCurrentIndex(i);
        EXPECT_EQ(CarStep(), QStringList{QString("stage 57=%1").arg(view.CurrentFn57ComboBox->itemData(i).toInt())}) << i;
    }
}

TEST_F(CarPage, CurrentWithoutSelectionStagesOne)
{
    // With no FN57 list read, the chooser's first item stages 1.
    flow.SelectMode(ModeCurrent);
    EXPECT_EQ(CarStep(), QStringList{"stage 57=1"});
}

TEST_F(CarPage, LanguageRefreshKeepsSelectedIndices)
{
    // Switching language rebuilds the item texts. The indices chosen in English, the item count
    // and the number at the end of the program text must survive the switch.
    LanguageFileError error;
    ASSERT_TRUE(LanguageEngine::LoadLanguageFile(RZ4M_SOURCE_DIR "/data/comps.txt", &error)) << error.Text().toStdString();
    ASSERT_TRUE(LanguageEngine::ApplyLanguage("English"));
    programs({{12, 3}, {12, 4}, {13, 1}});
    const QString english = view.ProgramComboBox->itemText(2);
    view.ProgramComboBox->setCurrentIndex(2);
    view.Fn57ComboBox->setCurrentIndex(0);
    flow.ModuleFn57ListRead({1, 2});
    flow.RebuildCurrentFn57();
    view.CurrentFn57ComboBox->setCurrentIndex(2);
    ASSERT_TRUE(LanguageEngine::ApplyLanguage("Russian"));
    flow.RefreshLanguage();
    EXPECT_NE(view.ProgramComboBox->itemText(2), english);
    LanguageEngine::Reset();
    EXPECT_EQ(view.ProgramComboBox->currentIndex(), 2);
    EXPECT_EQ(view.Fn57ComboBox->currentIndex(), 0);
    EXPECT_EQ(view.CurrentFn57ComboBox->currentIndex(), 2);
    EXPECT_EQ(view.ProgramComboBox->count(), 3);
    EXPECT_TRUE(view.ProgramComboBox->itemText(2).endsWith("3"));
}

TEST(CarItems, TextIsMessageThenNumber)
{
    // The number follows the message text, and a -1 number is left out of the text.
    EXPECT_TRUE(CarSelectionFlow::ItemText({86, 12, 0}).endsWith("12"));
    EXPECT_FALSE(CarSelectionFlow::ItemText({88, -1, 1}).contains("-1"));
}

} // namespace

namespace {

// Masks use bit 1 for Auto, 2 for Manual and 4 for Current. The map holds only FN82 and FN85, so
// FN90 and its chapter never show.
TEST(CarTree, ModeShowsFunctionsTheModuleHasWithTheirChapter)
{
    ParamTree tree("VST2");
    const auto add = [&](ParamNode *parent, uint8_t number, uint8_t mask) {
        ParamNode *n = tree.addChild(parent ? parent : tree.root());
        n->Data.Number = number;
        n->Data.TableMask = mask;
        return n;
    };
    ParamNode *can = add(nullptr, 0, 7);
    ParamNode *locks = add(can, 0x82, 3);
    ParamNode *lockA = add(locks, 1, 3);
    ParamNode *lockB = add(locks, 2, 2);
    ParamNode *hood = add(can, 0x85, 4);
    ParamNode *other = add(nullptr, 0, 1);
    ParamNode *absent = add(other, 0x90, 1);
    ParamNode *absentValue = add(absent, 1, 1);
    TFnMap map;
    map[0].Fn = 0x82;
    map[5].Fn = 0x85;

    const auto visible = [&] {
        QList<bool> v;
        for (ParamNode *n : {can, locks, lockA, lockB, hood, other, absent, absentValue})
            v << n->Visible;
        return v;
    };
    // Auto shows locks and lockA (mask 3) but not lockB (mask 2) or the hood (mask 4). Manual adds
    // lockB. Current shows only the hood, under its chapter.
    Set_vst2_node_visibility(tree, map, ModeAuto);
    EXPECT_EQ(visible(), (QList<bool>{true, true, true, false, false, false, false, false}));
    Set_vst2_node_visibility(tree, map, ModeManual);
    EXPECT_EQ(visible(), (QList<bool>{true, true, true, true, false, false, false, false}));
    Set_vst2_node_visibility(tree, map, ModeCurrent);
    EXPECT_EQ(visible(), (QList<bool>{true, false, false, false, true, false, false, false}));
}

} // namespace
