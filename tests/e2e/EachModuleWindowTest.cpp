// "Write this template to each module plugged in" in the window: a template picked, then two
// modules plugged in one after the other, each listed with its change list and verdict and
// recorded; "Stop" while waiting ends the run with its summary. With "Write only the settings
// that change" ticked (kept in Settings.ini) only the changed settings reach a module. Pictures
// of the dialog in English and Russian with RZ4M_SHOT_DIR=folder.
#include "LoaderFixture.h"

#include "EachModuleDialog.h"
#include "FormTranslation.h"
#include "History.h"
#include "MessageNumbers.h"
#include "ModuleStack.h"
#include "SettingsPages.h"
#include "Templates.h"
#include "VirtualHid.h"

#include <QCheckBox>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

int FunctionWrites(const VirtualModule &m)
{
    int writes = 0;
    for (const QByteArray &r : m.Received())
        writes += r.size() > 5 && quint8(r[1]) == 0x10 && quint8(r[3]) == 0x14;
    return writes;
}

TEST_F(LoaderTest, EachModulePluggedInIsWrittenCheckedAndRecorded)
{
    TForm1 &form = Start();
    ASSERT_TRUE(WaitForReadingEnd());
    QTemporaryDir dir;
    const QString tpl = dir.filePath("bench.tpl");
    Dialogs.fileAnswers.push_back(tpl);
    form.Templates->SaveTemplate();
    ASSERT_TRUE(QFile::exists(tpl));

    auto *changedOnly = form.findChild<QCheckBox *>(QStringLiteral("WriteChangedOnlyCheckBox"));
    ASSERT_NE(changedOnly, nullptr);
    changedOnly->click();
    EXPECT_EQ(ReadSetting("Settings", "WriteChangedOnly", "0"), "1");

    // Two modules that differ from the template in two settings each.
    ModuleProfile second = Module->Profile();
    second.Serial = QStringLiteral("RZ4M00002");
    auto other = std::make_unique<VirtualModule>(second);
    QList<VirtualModule *> modules{Module, other.get()};
    SimBus::Instance().Unplug(Module);
    ASSERT_TRUE(WaitUntil([&] { return !form.Device->isConnected(); }, 3000));
    for (VirtualModule *m : modules) {
        m->Profile().Values[0x24] = uint8_t(m->Profile().Values[0x24] ^ 1);
        m->Profile().Values[0x25] = uint8_t(m->Profile().Values[0x25] ^ 1);
    }

    Dialogs.fileAnswers.push_back(tpl);
    auto *button = form.findChild<QPushButton *>(QStringLiteral("EachModuleButton"));
    ASSERT_NE(button, nullptr);
    button->click();
    auto *dialog = form.findChild<EachModuleDialog *>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    const int recordsBefore = int(form.Stack->JobHistory.Records().size());
    for (int k = 0; k < 2; ++k) {
        modules[k]->ClearReceived();
        SimBus::Instance().Plug(modules[k]);
        ASSERT_TRUE(WaitUntil([&] { return dialog->Run.Results().size() == k + 1; }, 30000)) << k;
        EXPECT_EQ(dialog->Run.Results()[k].verdict, EachModuleRun::Verdict::Checked) << k;
        // The changes with the car page's steps and the end mark, far from the module's every function.
        EXPECT_LT(FunctionWrites(*modules[k]), 12) << k;
        SimBus::Instance().Unplug(modules[k]);
        ASSERT_TRUE(WaitUntil([&] { return !form.Device->isConnected(); }, 3000));
    }
    dialog->stopButton()->click();
    EXPECT_FALSE(dialog->Run.Running());
    QStringList lines;
    for (int i = 0; i < dialog->list()->count(); ++i)
        lines << dialog->list()->item(i)->text();
    EXPECT_TRUE(lines.contains(WideMess(EachModuleSummaryMessage).arg(2))) << lines.join('\n').toStdString();

    const QList<JobRecord> records = form.Stack->JobHistory.Records();
    QStringList writes;
    for (const JobRecord &r : records.mid(0, int(records.size()) - recordsBefore))
        if (r.JobKind == JobRecord::Kind::Write) {
            EXPECT_TRUE(r.Checked);
            QList<int> fns;
            for (const JobChange &c : r.Changes)
                fns << c.Fn;
            EXPECT_TRUE(fns.contains(0x24) && fns.contains(0x25)) << r.Serial.toStdString();
            writes.prepend(r.Serial);
        }
    EXPECT_EQ(writes.join(' ').toStdString(), (Module->Profile().Serial.trimmed() + QStringLiteral(" RZ4M00002")).toStdString());

    if (const QString shots = qEnvironmentVariable("RZ4M_SHOT_DIR"); !shots.isEmpty())
        for (const QByteArray &language : {QByteArrayLiteral("English"), QByteArrayLiteral("Russian")}) {
            LanguageEngine::ApplyLanguage(language);
            LanguageEngine::ApplyLanguage(language, {dialog});
            dialog->layout()->activate();
            QCoreApplication::sendPostedEvents(); // the language change's relayouts
            dialog->grab().save(QStringLiteral("%1/each-module-%2.png").arg(shots, QString::fromLatin1(language)));
            auto *page = form.findChild<TemplatesPage *>();
            page->resize(520, 300);
            page->grab().save(QStringLiteral("%1/templates-page-%2.png").arg(shots, QString::fromLatin1(language)));
        }
    dialog->stopButton()->click();
}

} // namespace
