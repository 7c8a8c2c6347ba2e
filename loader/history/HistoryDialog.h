#pragma once
// The history dialog of the Templates page: the connected module's jobs first, a search by serial,
// the changes of the chosen job, its settings sheet (PDF or print) and "Write these settings again".
#include "JobRecord.h"
#include "SettingsSheet.h"

#include <QDialog>
#include <optional>

class Dialogs;
class History;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TParameterTrees;

class HistoryDialog : public QDialog {
    Q_OBJECT
public:
    // connectedSerial: the module in use (its jobs come first); current: the sheet of the
    // module's current reading, when there is one.
    HistoryDialog(History &history, const TParameterTrees &trees, Dialogs &dialogs, const QString &connectedSerial,
                  std::optional<SettingsSheet> current, QWidget *parent = nullptr);

    QLineEdit *searchEdit() const { return search_; }
    QTreeWidget *recordList() const { return records_; }
    QTreeWidget *changeList() const { return changes_; }
    QPushButton *writeAgainButton() const { return writeAgain_; }
    QPushButton *pdfButton() const { return pdf_; }
    QPushButton *printButton() const { return print_; }
    QCheckBox *currentSheetBox() const { return currentSheet_; }
    // The record chosen in the list.
    std::optional<JobRecord> Chosen() const;
    // The sheet "Export PDF" and "Print" would give.
    std::optional<SettingsSheet> Sheet() const;
    void ExportPdf();

signals:
    // "Write these settings again" on a record; the dialog closes.
    void writeAgainRequested(const JobRecord &record);

private:
    void fill();
    void showChanges();
    History &history_;
    const TParameterTrees &trees_;
    Dialogs &dialogs_;
    QString connected_;
    std::optional<SettingsSheet> current_;
    QList<JobRecord> shown_;
    QLineEdit *search_;
    QTreeWidget *records_;
    QTreeWidget *changes_;
    QPushButton *writeAgain_, *pdf_, *print_;
    QCheckBox *currentSheet_;
};
