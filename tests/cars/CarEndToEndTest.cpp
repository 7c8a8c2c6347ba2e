// The car page against the virtual module: a full reading fills it, Save sends the choice.
#include "CarPageView.h"
#include "CarSelection.h"
#include "DeviceSide.h"
#include "EngineStartPage.h"
#include "ParameterTrees.h"
#include "PumpedWait.h"
#include "TRZ4M.h"
#include "ScriptedDialogs.h"
#include "TestHttpServer.h"
#include "CarPageUpdateHost.h"
#include "AppSettings.h"
#include "Simulation.h"
#include "VirtualModule.h"
#include "Backups.h"
#include "TestSettingsWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTemporaryDir>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

// What the main window wires for the car page, with the module plugged in directly.
class CarEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(StartSimulation(QString(), &error)) << error.toStdString();
        module = CurrentSimulation().Modules.value(0);
        ASSERT_NE(module, nullptr);
        side = std::make_unique<DeviceSide>(trees, dialogs, window, carStep, &noBackups);
        device = &side->Device;
        links = &side->Links;
        readOut = &side->Flows.ReadOut;
        writeAll = &side->Flows.Writer;
        carHost = std::make_unique<TreesCarPageHost>(trees);
        carFlow = std::make_unique<CarSelectionFlow>(view, *links, *carHost);
        carStep.page = carFlow.get();
        trees.LoadFunctionsDescription(RZ4M_SOURCE_DIR "/data/Functions.csv", dialogs);
        CompactCarList cars;
        ASSERT_TRUE(LoadCarList(RZ4M_SOURCE_DIR "/data/CANDATA_FULL.csv", cars));
        car().UseCarList(std::move(cars));
        ConnectCarPage(trees, car());
        ConnectCarPage(*readOut, car());
        QObject::connect(&engine, &EngineStartPage::tabVisibilityChanged, [this](bool v) { engineTab = v; });

        TRZ4M *d = device;
        QObject::connect(d, &TRZ4M::OnAutoStartParameters, &engine, &EngineStartPage::OnAutoStartParameters);
        QObject::connect(readOut, &TReadOut::finished, [this](bool ok) { readResults.append(ok); });
        // The module reports its own settings as it comes up (the profile's last is the APN); a
        // reading started before that would meet them and fail, as the window's would.
        QObject::connect(d, &TRZ4M::OnAPN, [this] { moduleReported = true; });
        ASSERT_TRUE(WaitUntil([&] { return device->isConnected() && moduleReported; }, 5000));
    }
    bool moduleReported = false;
    void TearDown() override
    {
        carStep.page = nullptr;
        carFlow.reset();
        side.reset();
        StopSimulation();
    }

    // One whole reading, as after a connect; true when it ended well.
    bool read()
    {
        const qsizetype before = readResults.size();
        device->StartReadSequence();
        if (!WaitUntil([&] { return readResults.size() > before; }, 20000))
            return false;
        // The car page's deferred work runs from a 1 ms timer that restarts while events arrive.
        PumpedSleep(20);
        WaitUntil([&] { return !car().RefreshDue(); }, 3000);
        return readResults.last();
    }
    void save()
    {
        module->ClearReceived();
        writeAll->WriteAll(false);
        PumpedSleep(100);
    }
    bool sent(const QByteArray &bytes) const
    {
        for (const QByteArray &r : module->Received())
            if (r.contains(bytes))
                return true;
        return false;
    }

    ScriptedDialogs dialogs;
    VirtualModule *module = nullptr;
    TParameterTrees trees;
    // The window's part; the car page's is the car flow's own.
    TestSettingsWindow window;
    // Writes here go unbacked-up: the backups have tests of their own.
    struct : TWriteSafety {
        bool BackUpBeforeWrite() override { return true; }
        QString WriteCutShort(const WritePlan &) override { return {}; }
        void WriteCompleted(const QString &) override {}
    } noBackups;
    // The write's car step goes to the car page, as the window passes it on: the page is built
    // on the links, after them.
    struct : CarWriteStep {
        CarSelectionFlow *page = nullptr;
        CarChoice Choice() const override { return page ? page->Choice() : CarChoice{}; }
    } carStep;
    std::unique_ptr<DeviceSide> side;
    // Parts of side.
    TRZ4M *device = nullptr;
    ModuleLinks *links = nullptr;
    TReadOut *readOut = nullptr;
    TWriteAll *writeAll = nullptr;
    CarPageView view;
    std::unique_ptr<TreesCarPageHost> carHost;
    std::unique_ptr<CarSelectionFlow> carFlow;
    CarSelectionFlow &car() { return *carFlow; }
    EngineStartPage engine;
    bool engineTab = false;
    QList<bool> readResults;
};

// The window's update host, with the offers kept instead of shown.
struct OfferKeepingHost : CarPageUpdateHost {
    using CarPageUpdateHost::CarPageUpdateHost;
    void ShowOffers(const TUpdateOffers &o) override { offers.append(o); }
    QList<TUpdateOffers> offers;
};

const QByteArray kResetCar("\x10\x03\x14\x59\x02", 5);
const QByteArray kSetCar("\x10\x3f\x50", 3);

TEST_F(CarEndToEnd, ManualChoiceReachesTheModule)
{
    ASSERT_TRUE(read());
    EXPECT_TRUE(view.CurrentRadioButton->isChecked()); // the profile's module has learned 12/4
    EXPECT_TRUE(engineTab || WaitUntil([&] { return engineTab; }, 3000));
    EXPECT_EQ(engine.PeriodComboBox->currentText(), "6");

    view.ManualRadioButton->click();
    view.MakeComboBox->setCurrentIndex(view.MakeComboBox->findText("BMW"));
    view.ModelComboBox->setCurrentIndex(view.ModelComboBox->findText("5 (G30)"));
    ASSERT_EQ(view.ProgramComboBox->currentData().toInt(), 0x2901);
    save();
    EXPECT_TRUE(sent(QByteArray("\x10\x3f\x50\x29\x01", 5)));
    EXPECT_EQ(module->FunctionValue(0x06), 0x29);
    EXPECT_EQ(module->FunctionValue(0x07), 0x01);
    EXPECT_EQ(module->FunctionValue(0x57), 1); // the row's only FN57 value

    view.ManualRadioButton->click();
    view.MakeComboBox->setCurrentIndex(view.MakeComboBox->findText("Audi"));
    ASSERT_EQ(view.Fn57ComboBox->count(), 4); // A4: 1 2 3
    view.Fn57ComboBox->setCurrentIndex(3);
    save();
    EXPECT_EQ(module->FunctionValue(0x06), 12);
    EXPECT_EQ(module->FunctionValue(0x07), 3);
    EXPECT_EQ(module->FunctionValue(0x57), 3);
}

TEST_F(CarEndToEnd, AutoResetsTheCarAndStagesItsValues)
{
    for (quint8 fn : {0x57, 0x82, 0x83, 0x84})
        module->Profile().Values[fn] = 0;
    ASSERT_TRUE(read());
    view.AutoRadioButton->click();
    save();
    EXPECT_TRUE(sent(kResetCar));
    EXPECT_FALSE(sent(kSetCar));
    EXPECT_EQ(module->FunctionValue(0x06), 0xFF); // the learned car is forgotten
    EXPECT_EQ(module->FunctionValue(0x57), 1);
    for (quint8 fn : {0x82, 0x83, 0x84})
        EXPECT_EQ(module->FunctionValue(fn), 2) << int(fn);
}

TEST_F(CarEndToEnd, CurrentKeepsTheLearnedCarAndChangesOnlyFn57)
{
    ASSERT_TRUE(read());
    ASSERT_TRUE(view.CurrentRadioButton->isChecked());
    EXPECT_EQ(view.CurrentFn57ComboBox->count(), 14); // 13 values and the first item
    EXPECT_EQ(view.CurrentFn57ComboBox->currentData().toInt(), 4); // FN57 of the module
    view.CurrentFn57ComboBox->setCurrentIndex(view.CurrentFn57ComboBox->findData(9));
    save();
    EXPECT_FALSE(sent(kResetCar));
    EXPECT_FALSE(sent(kSetCar));
    EXPECT_EQ(module->FunctionValue(0x06), 12);
    EXPECT_EQ(module->FunctionValue(0x07), 4);
    EXPECT_EQ(module->FunctionValue(0x57), 9);
}

TEST_F(CarEndToEnd, ModuleWithoutLearnedCarOrProgramsGivesAutoAndEmptyChoosers)
{
    module->Profile().Values[0x06] = 255;
    module->Profile().Programs.clear();
    ASSERT_TRUE(read());
    EXPECT_TRUE(view.CurrentRadioButton->isHidden());
    EXPECT_TRUE(view.AutoRadioButton->isChecked());
    EXPECT_EQ(view.MakeComboBox->count(), 0);
    EXPECT_EQ(view.ModelComboBox->count(), 0);
    EXPECT_EQ(view.YearComboBox->count(), 0);
}

TEST_F(CarEndToEnd, ServerOffersAfterTheNextReadingAndItsListFillsThePage)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    ASSERT_TRUE(QDir().mkpath(GetDataFolder()));
    ASSERT_TRUE(WriteSetting("Settings", "AutoUpdate", "1"));
    TestHttpServer server(
        {{"/files/HJ9Loader/CANDATA_FULL.csv", {200, "x;NR.;Model;Year;Group/Subgroup;FN57\n;1;Lada Niva;2020;33/7;1 2\n"}},
         {"/files/HJ9Loader/Updates.txt", {200, "rz4ml:v1.21\thttp://example.com/l.exe\nrz4mf:v6.20\thttp://example.com/f.bin\n"}}});
    OfferKeepingHost host{car(), *links, view};
    QList<TUpdateOffers> &offers = host.offers;
    UpdateCheckFlow update(car().FullCarList(), host);
    ConnectUpdateToCarPage(update, car());
    EXPECT_TRUE(view.AutoUpdateCheckBox->isChecked());
    update.BaseUrl = server.base();
    QObject::connect(readOut, &TReadOut::finished, &update, [&](bool ok) {
        if (ok)
            update.ReadingCompleted();
    });

    update.UpdateCheckTimer.start();
    ASSERT_TRUE(WaitUntil([&] { return update.ComparisonPending; }, 20000));
    EXPECT_TRUE(offers.isEmpty()); // the offer waits for a reading
    ASSERT_TRUE(read());
    ASSERT_TRUE(WaitUntil([&] { return !offers.isEmpty(); }, 2000));
    EXPECT_FALSE(offers[0].loaderOffered);
    EXPECT_EQ(offers[0].firmwareLink, "http://example.com/f.bin");
    EXPECT_EQ(view.MakeComboBox->currentText(), "Lada");
    EXPECT_EQ(view.ModelComboBox->currentText(), "Niva");
}

// The start-up load of the list runs on a thread; a downloaded list accepted meanwhile must not
// be overwritten by it when that load ends.
TEST_F(CarEndToEnd, AcceptedDownloadIsNotOverwrittenByTheStartUpLoad)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    ASSERT_TRUE(QDir().mkpath(GetDataFolder()));
    QFile download(GetDataFolder() + "CANDATA_FULL_DWNLD.csv");
    ASSERT_TRUE(download.open(QIODevice::WriteOnly));
    download.write("x;NR.;Model;Year;Group/Subgroup;FN57\n;1;Lada Niva;2020;33/7;1 2\n");
    download.close();
    OfferKeepingHost host{car(), *links, view};
    UpdateCheckFlow update(car().FullCarList(), host);
    ConnectUpdateToCarPage(update, car());
    view.AutoUpdateCheckBox->setChecked(true);

    car().StartLoadingCarList(RZ4M_SOURCE_DIR "/data/CANDATA_FULL.csv");
    update.UpdateThreadDone(true); // a check ends while the list is still loading
    ASSERT_TRUE(QTest::qWaitFor([&] { return !car().CarListLoading(); }, 5000));
    ASSERT_EQ(car().FullCarList().size(), 1);
    EXPECT_EQ(car().FullCarList().MakeName(0), "Lada");
}

} // namespace
