#include "WriteReview.h"
#include "Logging.h"

#include "AppSettings.h"
#include "CarPageView.h"
#include "CarSelection.h"
#include "Dialogs.h"
#include "LanguageEngine.h"
#include "MessageNumbers.h"
#include "ParameterTrees.h"
#include "WriteAll.h"
#include "WritePreview.h"

#include <QComboBox>

namespace {

const QString SettingsSection = QStringLiteral("Settings");

// The module's learned car as the "Btr:" label shows it, and whether it has one.
QString LearnedCar(const TFnMap &module, bool *learned)
{
    const int group = module.find(0x06), subgroup = module.find(0x07);
    *learned = group >= 0 && module[group].Value != 0xFF;
    if (!*learned)
        return WideMess(62);
    QString text = QString::number(module[group].Value);
    if (subgroup >= 0 && module[subgroup].Value != 0xFF)
        text += u'/' + QString::number(module[subgroup].Value);
    return text;
}

} // namespace

WriteReview::WriteReview(TParameterTrees &trees, TWriteAll &writer, const CarSelectionFlow &car, Dialogs &dialogs,
                         QObject *parent)
    : QObject(parent), trees_(trees), writer_(writer), car_(car), dialogs_(dialogs)
{
    connect(&writer_, &TWriteAll::writtenForCheck, this, [this] {
        written_ = writer_.LastWrite;
        pending_ = true;
    });
}

bool WriteReview::ConfirmSave()
{
    if (ReadSetting(SettingsSection, QString::fromLatin1(AskKey), QStringLiteral("1")) == QLatin1String("0"))
        return true;
    // Without a reading there is nothing to compare with ("Save" shows only after one).
    if (!trees_.ModuleMapValid)
        return true;
    trees_.VT.endEdit();
    trees_.VST2.endEdit();

    // The map as the write would send it: the trees, then the car page's staged values.
    TFnMap after = trees_.StoredMap();
    const CarSelectionFlow::PlannedStep plan = car_.Plan();
    for (const auto &[fn, value] : plan.staged)
        after.SetMapValue(fn, value);
    std::optional<WritePreview::CarChange> car;
    bool learned = false;
    const QString learnedCar = LearnedCar(trees_.ModuleMap, &learned);
    if (plan.command == CarSelectionFlow::PlannedStep::ResetCar && learned) {
        car = WritePreview::CarChange{learnedCar, WideMess(CarAutoMessage)};
    } else if (plan.command == CarSelectionFlow::PlannedStep::SetCar) {
        const QString pair = QString::number(plan.group) + u'/' + QString::number(plan.subgroup);
        if (pair != learnedCar) {
            const CarPageView &view = car_.View();
            const QString name = QStringList{view.MakeComboBox->currentText(), view.ModelComboBox->currentText(),
                                             view.YearComboBox->currentText()}
                                     .join(u' ')
                                     .simplified();
            car = WritePreview::CarChange{learnedCar, name.isEmpty() ? pair : name + " (" + pair + ')'};
        }
    }
    const WritePreview preview(trees_, trees_.ModuleMap, after,
                               WritePreview::PinChanges(writer_.PinToSend(), trees_.ModuleMap), car);
    if (preview.NothingChanges()) {
        TranslatedMessageBox(dialogs_, WideMess(NothingChangedMessage), Dialogs::Kind::Information, Dialogs::Ok);
        return false;
    }
    bool dontAskAgain = false;
    const int answer = dialogs_.tableBox(Dialogs::Kind::Confirmation, WideMess(WritePreviewTitleMessage),
                                         WideMess(WritePreviewTextMessage), {WritePreview::Headers(), preview.TableRows()},
                                         Dialogs::Yes | Dialogs::No, WideMess(WriteButtonMessage), WideMess(40),
                                         WideMess(DontAskAgainMessage), &dontAskAgain);
    if (answer != Dialogs::Yes)
        return false;
    if (dontAskAgain)
        WriteSetting(SettingsSection, QString::fromLatin1(AskKey), QStringLiteral("0"));
    return true;
}

void WriteReview::ReadingSucceeded()
{
    if (!std::exchange(pending_, false))
        return;
    const ReadBackCheck check(written_, trees_.FnMap);
    if (check.Compared == 0) {
        ReadingFailed();
        return;
    }
    qCInfo(lcSettings, "check: %d settings compared, %d differ", int(check.Compared), int(check.Differences.size()));
    if (check.Passed()) {
        TranslatedMessageBox(dialogs_, WideMess(CheckPassedMessage).arg(check.Compared), Dialogs::Kind::Information,
                             Dialogs::Ok);
        return;
    }
    const SettingTexts texts(trees_);
    Dialogs::Table table{{WideMess(SettingNumberColumnMessage), WideMess(SettingNameColumnMessage),
                          WideMess(WrittenColumnMessage), WideMess(ModuleValueColumnMessage)},
                         {}};
    for (const ReadBackCheck::Difference &d : check.Differences) {
        if (d.Pin) {
            table.rows << QStringList{QString(), WideMess(PinMessage), QString(), WideMess(OtherPinMessage)};
            continue;
        }
        for (const SettingRow &row : texts.Rows(d.Fn, d.Wanted, d.Held))
            table.rows << row.cells();
    }
    dialogs_.tableBox(Dialogs::Kind::Error, WideMess(WriteCheckTitleMessage),
                      WideMess(CheckDiffersMessage).arg(check.Differences.size()).arg(check.Compared), table,
                      Dialogs::Ok, QString(), QString(), QString(), nullptr);
}

void WriteReview::ReadingFailed()
{
    if (!std::exchange(pending_, false))
        return;
    qCInfo(lcSettings, "check failed: no reading after the write");
    TranslatedMessageBox(dialogs_, WideMess(CheckFailedMessage), Dialogs::Kind::Error, Dialogs::Ok);
}
