#pragma once
// A virtual module on the simulated bus, the trees from the project's Functions.csv and the
// loader's device side with its settings flows, without connection supervision: the tests start
// each reading themselves, as the window's connect-time reading would.
#include "DescriptionFixture.h"
#include "DeviceSide.h"
#include "HidController.h"
#include "PumpedWait.h"
#include "Simulation.h"
#include "TestSettingsWindow.h"
#include "VirtualHid.h"
#include "VirtualModule.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>

struct BusCommand {
    int code;
    std::vector<int> bytes; // the bytes after the code
};

class SimulatedModuleFixture : public ::testing::Test {
protected:
    TParameterTrees trees;
    ScriptedDialogs dialogs;
    VirtualModule *module = nullptr;
    TestSettingsWindow settingsWindow;
    // What a write asks first, set before SetUp; nullptr for the flows' own backups.
    TWriteSafety *writeSafety = nullptr;
    std::unique_ptr<DeviceSide> side;
    // Parts of side.
    TRZ4M *rz = nullptr;
    ModuleLinks *links = nullptr;
    TSettingsFlows *flows = nullptr;
    int readingsStarted = 0;
    bool moduleReported = false;
    int readOutsFinished = 0;
    bool lastReadOutOk = false;

    // Functions the module reports: a short list keeps the device-paced tests short.
    static std::vector<uint8_t> ShortFunctionList()
    {
        return {0x01, 0x02, 0x03, 0x04, 0x06, 0x07, 0x10, 0x12, 0x18, 0x19, 0x1C,
                0x22, 0x23, 0x24, 0x2A, 0x2F, 0x30, 0x31, 0x22, 0x71, 0x72, 0x82, 0x91};
    }

    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(StartSimulation(QString(), &error)) << error.toStdString();
        module = CurrentSimulation().Modules.value(0);
        ASSERT_NE(module, nullptr);
        SetFunctionList(ShortFunctionList());
        trees.LoadFunctionsDescription(DataFile("Functions.csv"), dialogs);
        ASSERT_TRUE(dialogs.messages.isEmpty());

        BuildSide();
    }

    // The device side over the module's transport (nullptr: USB HID, the simulated bus here),
    // once the module is connected and has reported its own settings.
    void BuildSide(ReportTransport *moduleTransport = nullptr)
    {
        side.reset();
        moduleReported = false;
        side = std::make_unique<DeviceSide>(trees, dialogs, settingsWindow, settingsWindow, writeSafety, nullptr,
                                            moduleTransport);
        rz = &side->Device;
        links = &side->Links;
        flows = &side->Flows;
        settingsWindow.startReading = [this] { StartReading(); };
        QObject::connect(&flows->ReadOut, &TReadOut::finished, [this](bool ok) {
            ++readOutsFinished;
            lastReadOutOk = ok;
        });
        // The module reports its own settings as it comes up (the profile's last is the APN); a
        // reading started before that would meet them and fail, as the window's would.
        QObject::connect(rz, &TRZ4M::OnAPN, [this] { moduleReported = true; });
        ASSERT_TRUE(WaitUntil([this] { return rz->isConnected() && moduleReported; }, 3000));
    }

    void TearDown() override
    {
        side.reset();
        StopSimulation();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    void SetFunctionList(const std::vector<uint8_t> &fns)
    {
        auto &list = module->Profile().FunctionList;
        list.fill(0);
        for (size_t i = 0; i < fns.size() && i < list.size(); ++i)
            list[i] = fns[i];
    }

    // The connect-time reading of the main window: the read sequence, whose last function-list
    // page starts the read-out.
    void StartReading()
    {
        ++readingsStarted;
        rz->StartReadSequence();
    }

    // Reads everything and waits until the trees are rebuilt.
    bool ReadAll(int limitMs = 15000)
    {
        const int before = readOutsFinished;
        StartReading();
        return WaitUntil([&] { return readOutsFinished > before; }, limitMs) && lastReadOutOk;
    }

    // Bus commands the module received since the last ClearReceived, optionally of one code.
    std::vector<BusCommand> BusCommands(int code = -1) const
    {
        std::vector<BusCommand> out;
        for (const QByteArray &r : module->Received()) {
            if (r.size() < 13 || uint8_t(r[1]) != 0x10)
                continue;
            BusCommand c{uint8_t(r[3]), {}};
            for (int i = 4; i < 13; ++i)
                c.bytes.push_back(uint8_t(r[i]));
            if (code < 0 || c.code == code)
                out.push_back(c);
        }
        return out;
    }

    ParamNode *FunctionNode(ParamTree &tree, int fn)
    {
        ParamNode *found = nullptr;
        tree.forEach([&](ParamNode *n) {
            if (!found && n->isFunction() && n->Data.Number == fn)
                found = n;
        });
        return found;
    }
    ParamNode *FlagNode(int fn, int mask)
    {
        ParamNode *found = nullptr;
        trees.VT().forEach([&](ParamNode *n) {
            if (!found && n->Data.IsFlag && n->Data.Number == fn && n->Data.AssignedFn1 == mask)
                found = n;
        });
        return found;
    }
};
