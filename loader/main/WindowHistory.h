#pragma once
// The job history in the window: the "History" button of the Templates page opens the history
// dialog; "Write these settings again" loads a record's settings and saves them through the
// change list, as "Save" does. "Write this template to each module plugged in" starts its run. The car page tells the history which car step a write takes.
#include "HistoryRecorder.h"

#include <QObject>

class TForm1;
class TemplatesPage;
struct JobRecord;
struct SettingsSheet;

class WindowHistory : public QObject, public CarStepDescription {
    Q_OBJECT
public:
    WindowHistory(TForm1 &window, TemplatesPage &page);

    // The car page's choice in words: make, model, year and program, or the automatic choice.
    QString CarStepText() const override;
    void Open();
    void WriteAgain(const JobRecord &record);
    // "Write this template to each module plugged in": a template picked, then its run.
    void WriteToEachModule();
    // The sheet of the module's current reading.
    SettingsSheet CurrentSheet() const;

private:
    TForm1 &window_;
};
