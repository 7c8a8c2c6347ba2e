#pragma once
// "Save" with a look first and a check after: the plan's change list before anything is sent,
// and the reading that follows a write compared with the plan. Nothing here sends; TWriteAll
// does, and the plan is built in the settings logic.
#include "ReadBackCheck.h"
#include "WritePlan.h"
#include "WritePreview.h"

#include <QObject>
#include <QString>

class Dialogs;
class TParameterTrees;
class TWriteAll;

class WriteReview : public QObject {
    Q_OBJECT
public:
    // Settings.ini, section "Settings": "0" after "Don't ask again" at a preview.
    static constexpr const char *AskKey = PreviewAskKey;

    WriteReview(TParameterTrees &trees, TWriteAll &writer, Dialogs &dialogs, QObject *parent = nullptr);

    // Before "Save" writes: shows what the plan would change, and says so when nothing would.
    // True when the write is to go ahead.
    bool ConfirmSave(WritePlan &plan);

    // The reading that follows a write ended: the check's result, once per write.
    void ReadingSucceeded();
    void ReadingFailed();
    bool CheckPending() const { return pending_; }

signals:
    // The check of a write has had its say (or could not be made).
    void checkShown();

private:
    TParameterTrees &trees_;
    TWriteAll &writer_;
    Dialogs &dialogs_;
    bool pending_ = false;
    WritePlan written_;
};
