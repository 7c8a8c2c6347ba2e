#pragma once
// The loader's main window offscreen on the simulated bus with a virtual module, scripted dialogs.
#include "AppSettings.h"
#include "ConnectionSupervision.h"
#include "LanguageEngine.h"
#include "LanguageFlow.h"
#include "Main.h"
#include "Backups.h"
#include "ParamTree.h"
#include "PumpedWait.h"
#include "QtDialogs.h"
#include "TRZ4M.h"
#include "ReadOut.h"
#include "ScriptedDialogs.h"
#include "SignalWait.h"
#include "Simulation.h"
#include "VirtualBase.h"
#include "VirtualModule.h"

#include <QTimer>
#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(GetDataFolder());
        QFile::remove(SettingsFilePath());
        // The window's update check asks this machine, never the real update host.
        WriteSetting("Settings", "UpdateBaseUrl", "http://127.0.0.1:9/files/HJ9Loader/");
    }
    void TearDown() override
    {
        Form.reset();
        StopSimulation();
        LanguageEngine::Reset();
        QFile::remove(SettingsFilePath());
    }

    // Plugs in the default module, changed by the test, and opens the window on it.
    // prepare runs on the window before the module connects.
    TForm1 &Start(const std::function<void(ModuleProfile &)> &change = nullptr,
                  const std::function<void(TForm1 &)> &prepare = nullptr)
    {
        QString error;
        EXPECT_TRUE(StartSimulation(QString(), &error)) << error.toStdString();
        Module = CurrentSimulation().Modules.value(0);
        if (change && Module) {
            change(Module->Profile());
            Module->SetFaults(Module->Profile().Faults);
        }
        TForm1::Options options;
        options.screenHeight = 800;
        options.languageFile = QStringLiteral(RZ4M_SOURCE_DIR "/data/comps.txt");
        options.functionsFile = FunctionsFile;
        Form = std::make_unique<TForm1>(Dialogs, options);
        if (prepare)
            prepare(*Form);
        Form->show();
        EXPECT_TRUE(WaitForSignal(Form->Language, &LanguageFlow::startUpFinished, [] { return LanguageEngine::LanguagesLoaded(); }, 3000)) << "language file read";
        return *Form;
    }

    // The programming base with two modules in its reach, no module plugged in.
    TForm1 &StartWithBase()
    {
        QString error;
        EXPECT_TRUE(StartSimulation(QStringLiteral(RZ4M_SOURCE_DIR "/data/sim/base-two-modules.json"), &error))
            << error.toStdString();
        Base = qobject_cast<VirtualBase *>(CurrentSimulation().OtherDevices.value(0));
        TForm1::Options options;
        options.screenHeight = 800;
        options.languageFile = QStringLiteral(RZ4M_SOURCE_DIR "/data/comps.txt");
        options.functionsFile = FunctionsFile;
        Form = std::make_unique<TForm1>(Dialogs, options);
        Form->show();
        EXPECT_TRUE(WaitForSignal(Form->Language, &LanguageFlow::startUpFinished,
                                  [] { return LanguageEngine::LanguagesLoaded(); }, 3000));
        return *Form;
    }

    bool WaitForReadingEnd(int limitMs = 15000)
    {
        return WaitUntil(
            [this] {
                return Dialogs.progress.size() >= 2 && !Dialogs.progressVisible
                       && !Form->Connection->readingMonitorTimer->isActive();
            },
            limitMs);
    }

    // Runs what the window queued for the event loop so far (a handler's QTimer::singleShot(0)),
    // in the order queued: what follows sees its effects.
    static bool RunWhatIsQueued()
    {
        bool reached = false;
        QTimer::singleShot(0, [&reached] { reached = true; });
        return WaitUntil([&reached] { return reached; }, 5000);
    }

    QString FunctionsFile = QStringLiteral(RZ4M_SOURCE_DIR "/data/Functions.csv");
    ScriptedDialogs Dialogs;
    std::unique_ptr<TForm1> Form;
    VirtualModule *Module = nullptr;
    VirtualBase *Base = nullptr;
};

// With an empty backups folder before and after.
class BackupsLoaderTest : public LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        QDir(Backups::Folder()).removeRecursively();
    }
    void TearDown() override
    {
        LoaderTest::TearDown();
        QDir(Backups::Folder()).removeRecursively();
    }
};

inline ParamNode *FunctionNode(ParamTree &tree, uint8_t fn)
{
    ParamNode *found = nullptr;
    tree.forEach([&](ParamNode *n) {
        if (!found && n->isFunction() && n->Data.Number == fn)
            found = n;
    });
    return found;
}

// The table boxes shown, as the real dialog draws them, into folder/<name>-<tag>.png.
inline void SaveTablePictures(const ScriptedDialogs &dialogs, const QStringList &names, const QString &folder,
                              const QString &tag, QWidget *parent)
{
    ASSERT_EQ(dialogs.tables.size(), names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        const ScriptedDialogs::ShownTable &t = dialogs.tables[i];
        TableBoxForm box(t.kind, t.title, t.text, t.table, t.buttons, t.yesText, t.noText, t.checkText, parent);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        box.grab().save(QStringLiteral("%1/%2-%3.png").arg(folder, names[i], tag));
    }
}
