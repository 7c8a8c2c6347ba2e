/*
 * A dialog that lists the job history with a serial search and shows the changes of the chosen
 * record below it. fill queries History, puts the records of the connected serial first and keeps
 * them in shown_, whose index matches the row in the upper list. showChanges rebuilds the lower
 * list and turns the buttons on or off for the current row. Chosen maps the current row back to
 * shown_, and Sheet picks either the sheet passed in or one built from the chosen record. Write
 * again closes the dialog before it emits its signal, and PDF and print both use Sheet.
 */
#include "HistoryDialog.h"
#include "Dialogs.h"
#include "History.h"
#include "HistoryTexts.h"
#include "LanguageEngine.h"
#include "MessageNumbers.h"
#include "SheetPrinter.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QVBoxLayout>

HistoryDialog::HistoryDialog(History &history, const TParameterTrees &trees, Dialogs &dialogs,
                             const QString &connectedSerial, std::optional<SettingsSheet> current, QWidget *parent)
    : QDialog(parent), history_(history), trees_(trees), dialogs_(dialogs), connected_(connectedSerial),
      current_(std::move(current))
{
    setObjectName(QStringLiteral("HistoryForm"));
    setWindowTitle(WideMess(HistoryTitleMessage));
    resize(820, 560);

    auto *searchLabel = new QLabel(WideMess(HistorySerialSearchMessage), this);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("HistorySearch"));
    search_->setClearButtonEnabled(true);
    records_ = new QTreeWidget(this);
    records_->setObjectName(QStringLiteral("HistoryList"));
    records_->setRootIsDecorated(false);
    records_->setHeaderLabels(HistoryTexts::Headers());
    records_->setAlternatingRowColors(true);
    changes_ = new QTreeWidget(this);
    changes_->setObjectName(QStringLiteral("HistoryChanges"));
    changes_->setRootIsDecorated(false);
    changes_->setHeaderLabels(WritePreview::Headers());
    auto *changesLabel = new QLabel(WideMess(HistoryChangesMessage), this);

    writeAgain_ = new QPushButton(WideMess(WriteAgainMessage), this);
    writeAgain_->setObjectName(QStringLiteral("WriteAgainButton"));
    pdf_ = new QPushButton(WideMess(ExportPdfMessage), this);
    pdf_->setObjectName(QStringLiteral("ExportPdfButton"));
    print_ = new QPushButton(WideMess(PrintMessage), this);
    print_->setObjectName(QStringLiteral("PrintButton"));
    currentSheet_ = new QCheckBox(WideMess(CurrentSheetMessage), this);
    currentSheet_->setObjectName(QStringLiteral("CurrentSheetCheckBox"));
    // The current sheet can be chosen only when the caller passed one in.
    currentSheet_->setEnabled(current_.has_value());
    auto *close = new QDialogButtonBox(QDialogButtonBox::Close, this);

    auto *top = new QHBoxLayout;
    top->addWidget(searchLabel);
    top->addWidget(search_, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(writeAgain_);
    buttons->addSpacing(16);
    buttons->addWidget(currentSheet_);
    buttons->addWidget(pdf_);
    buttons->addWidget(print_);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(records_, 3);
    layout->addWidget(changesLabel);
    layout->addWidget(changes_, 2);
    layout->addLayout(buttons);

    connect(search_, &QLineEdit::textChanged, this, &HistoryDialog::fill);
    connect(records_, &QTreeWidget::currentItemChanged, this, &HistoryDialog::showChanges);
    connect(currentSheet_, &QCheckBox::toggled, this, &HistoryDialog::showChanges);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Does nothing when no real record is selected, such as the placeholder row.
    connect(writeAgain_, &QPushButton::clicked, this, [this] {
        if (const std::optional<JobRecord> r = Chosen()) {
            // The dialog is accepted before the signal goes out, so a receiver acts with it
            // already closed.
            accept();
            emit writeAgainRequested(*r);
        }
    });
    connect(pdf_, &QPushButton::clicked, this, &HistoryDialog::ExportPdf);
    connect(print_, &QPushButton::clicked, this, [this] {
        if (const std::optional<SettingsSheet> sheet = Sheet())
            SheetPrinter::Print(*sheet, this);
    });
    // The dialog still opens after the error, with an empty list.
    if (!history_.IsOpen())
        TranslatedMessageBox(dialogs_, WideMess(HistoryUnavailableMessage).arg(history_.Error()), Dialogs::Kind::Error,
                             Dialogs::Ok);
    // Fills the list once at start; after that every keystroke in the search field refills it.
    fill();
}

void HistoryDialog::fill()
{
    // The trimmed search text as a substring match with no limit; an empty search lists every
    // record.
    shown_ = HistoryTexts::ConnectedFirst(history_.Records({search_->text().trimmed(), false, -1}), connected_);
    records_->clear();
    for (const JobRecord &r : shown_) {
        auto *item = new QTreeWidgetItem(records_, HistoryTexts::Cells(r));
        // Rows of the module now connected are drawn bold.
        if (!connected_.isEmpty() && r.Serial == connected_)
            for (int c = 0; c < item->columnCount(); ++c) {
                QFont f = item->font(c);
                f.setBold(true);
                item->setFont(c, f);
            }
    }
    // The hint row appears only when the history is empty, not when a search finds nothing. It has
    // no entry in shown_, so Chosen gives nothing for it.
    if (shown_.isEmpty() && search_->text().isEmpty())
        new QTreeWidgetItem(records_, {WideMess(NoHistoryMessage)});
    for (int c = 0; c < records_->columnCount(); ++c)
        records_->resizeColumnToContents(c);
    // Selecting the first row also fires currentItemChanged, which runs showChanges for that row.
    if (!shown_.isEmpty())
        records_->setCurrentItem(records_->topLevelItem(0));
    showChanges();
}

std::optional<JobRecord> HistoryDialog::Chosen() const
{
    const int row = records_->indexOfTopLevelItem(records_->currentItem());
    // Row is -1 when nothing is current; a row beyond shown_ is the hint row.
    if (row < 0 || row >= shown_.size())
        return std::nullopt;
    return shown_[row];
}

std::optional<SettingsSheet> HistoryDialog::Sheet() const
{
    // The checkbox wins over the chosen record.
    if (currentSheet_->isChecked() && current_)
        return current_;
    // A record with no stored settings, such as a failed reading, gives no sheet.
    if (const std::optional<JobRecord> r = Chosen(); r && !r->Settings.isEmpty())
        return SettingsSheet::ForRecord(trees_, *r);
    return std::nullopt;
}

void HistoryDialog::showChanges()
{
    changes_->clear();
    const std::optional<JobRecord> r = Chosen();
    if (r) {
        const QList<SettingRow> rows = HistoryTexts::ChangeRows(trees_, *r);
        for (const SettingRow &row : rows)
            new QTreeWidgetItem(changes_, row.cells());
        if (rows.isEmpty())
            new QTreeWidgetItem(changes_, {QString(), WideMess(NoChangesMessage)});
        for (int c = 0; c < changes_->columnCount(); ++c)
            changes_->resizeColumnToContents(c);
    }
    // Only a write leaves settings worth writing again; a reading's are the module's own.
    writeAgain_->setEnabled(r && !r->Settings.isEmpty() && r->JobKind != JobRecord::Kind::Read);
    // PDF and print follow Sheet, so they stay off until a sheet exists.
    const bool sheet = Sheet().has_value();
    pdf_->setEnabled(sheet);
    print_->setEnabled(sheet);
}

void HistoryDialog::ExportPdf()
{
    const std::optional<SettingsSheet> sheet = Sheet();
    if (!sheet)
        return;
    const std::optional<JobRecord> r = Chosen();
    // Parsed as (checked || no record) ? connected : record serial, since the current sheet
    // belongs to the connected module.
    const QString serial = currentSheet_->isChecked() || !r ? connected_ : r->Serial;
    // The file name carries the serial, e.g. serial AB12 gives …-AB12.pdf in Documents, and
    // "sheet" takes its place when no serial is known.
    const QString suggested = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                  .filePath(QStringLiteral("RZ4M-%1.pdf").arg(serial.isEmpty() ? QStringLiteral("sheet") : serial));
    const QString path = dialogs_.saveFileName(WideMess(ExportPdfMessage), suggested, QStringLiteral("PDF (*.pdf)"),
                                                QStringLiteral("pdf"));
    // An empty path means the save dialog was cancelled.
    if (path.isEmpty())
        return;
    QString error;
    // A failed write shows the error text SheetPrinter returned.
    if (!SheetPrinter::WritePdf(*sheet, path, &error))
        TranslatedMessageBox(dialogs_, WideMess(PdfNotWrittenMessage).arg(error), Dialogs::Kind::Error, Dialogs::Ok);
}
