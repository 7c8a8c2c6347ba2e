#pragma once
// "Save" with a look first and a check after: the change list against the module's last
// reading before anything is sent, and the reading that follows a write compared with what was
// written. Nothing here sends; TWriteAll does.
#include "ReadBackCheck.h"

#include <QObject>
#include <QString>

class CarSelectionFlow;
class Dialogs;
class TParameterTrees;
class TWriteAll;

class WriteReview : public QObject {
    Q_OBJECT
public:
    // Settings.ini, section "Settings": "0" after "Don't ask again" at a preview.
    static constexpr const char *AskKey = "PreviewBeforeWrite";

    WriteReview(TParameterTrees &trees, TWriteAll &writer, const CarSelectionFlow &car, Dialogs &dialogs,
                QObject *parent = nullptr);

    // Before "Save" writes: shows what would change, and says so when nothing would. True when
    // the write is to go ahead.
    bool ConfirmSave();

    // The reading that follows a write ended: the check's result, once per write.
    void ReadingSucceeded();
    void ReadingFailed();
    bool CheckPending() const { return pending_; }

private:
    TParameterTrees &trees_;
    TWriteAll &writer_;
    const CarSelectionFlow &car_;
    Dialogs &dialogs_;
    bool pending_ = false;
    WrittenSettings written_;
};
