/*
 * Runs the check around a "Save". ConfirmSave shows the plan's change list before anything is
 * sent. The writer's writtenForCheck signal keeps the plan just written and arms a pending check.
 * The next ReadingSucceeded or ReadingFailed uses up that flag once, either comparing the new
 * reading with the plan or reporting that no reading came.
 */
#include "WriteReview.h"
#include "Logging.h"

#include "Dialogs.h"
#include "LanguageEngine.h"
#include "MessageNumbers.h"
#include "ParameterTrees.h"
#include "WriteAll.h"

WriteReview::WriteReview(TParameterTrees &trees, TWriteAll &writer, Dialogs &dialogs, QObject *parent)
    : QObject(parent), trees_(trees), writer_(writer), dialogs_(dialogs)
{
    // The writer's last plan is kept here and the flag set, so the next reading that ends is
    // checked against exactly that plan.
    connect(&writer_, &TWriteAll::writtenForCheck, this, [this] {
        written_ = writer_.LastPlan;
        pending_ = true;
    });
}

bool WriteReview::ConfirmSave(WritePlan &plan)
{
    // Without a reading there is nothing to compare with ("Save" shows only after one).
    if (!trees_.ModuleMapValid())
        return true;
    return ConfirmWritePlan(dialogs_, trees_, plan);
}

void WriteReview::ReadingSucceeded()
{
    // std::exchange clears the flag and returns its old value, so a reading with no write before
    // it returns here, and so does a second reading after one write.
    if (!std::exchange(pending_, false))
        return;
    const ReadBackCheck check(written_, trees_.FnMap());
    // A reading that compared nothing counts as no reading; the flag is set again only so that
    // ReadingFailed passes its own guard and shows the failure box.
    if (check.Compared == 0) {
        pending_ = true;
        ReadingFailed();
        return;
    }
    check.Log();
    if (check.Passed())
        TranslatedMessageBox(dialogs_, WideMess(CheckPassedMessage).arg(check.Compared), Dialogs::Kind::Information,
                             Dialogs::Ok);
    else
        dialogs_.tableBox(Dialogs::Kind::Error, WideMess(WriteCheckTitleMessage),
                          WideMess(CheckDiffersMessage).arg(check.Differences.size()).arg(check.Compared),
                          {ReadBackCheck::Headers(), check.TableRows(trees_)}, Dialogs::Ok, QString(), QString(),
                          QString(), nullptr);
    emit checkShown();
}

void WriteReview::ReadingFailed()
{
    if (!std::exchange(pending_, false))
        return;
    qCInfo(lcSettings, "check failed: no reading after the write");
    TranslatedMessageBox(dialogs_, WideMess(CheckFailedMessage), Dialogs::Kind::Error, Dialogs::Ok);
    emit checkShown();
}
