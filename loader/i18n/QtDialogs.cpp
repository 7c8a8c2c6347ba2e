/*
 * Implements the loader's Dialogs interface with Qt widgets: message boxes, one-line prompts, file
 * pickers, a one-column row chooser and a message box that holds a table. The chooser
 * (ListChoiceForm) takes its object names and texts from a Names record, and its two fixed
 * variants are SelectBaseForm and TRestoreForm. QtDialogs creates both choosers once in its
 * constructor and reuses them for each chooseModule or chooseBackup; the other dialogs are created
 * anew for each call. Answers come back as the Dialogs button bits (Ok, Yes, No, Cancel), as a row
 * index or -1, or as an empty string or nullopt when cancelled. showProgress only forwards to a
 * handler installed from outside.
 */
#include "QtDialogs.h"
#include "Logging.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QStyle>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

ListChoiceForm::ListChoiceForm(const Names &names, Pick pick, QSize size, QWidget *parent) : QDialog(parent)
{
    setObjectName(names.form);
    setWindowTitle(names.title);
    // The fixed-size hint and setFixedSize below keep the form at the size the caller passed,
    // whatever the captions are.
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(size);
    HintLabel = new QLabel(QString::fromUtf8(names.hintText), this);
    HintLabel->setObjectName(names.hint);
    HintLabel->setWordWrap(true);
    Grid = new QTableWidget(this);
    Grid->setObjectName(names.grid);
    Grid->setColumnCount(1);
    Grid->horizontalHeader()->hide();
    Grid->verticalHeader()->hide();
    // Rows stay 16 pixels high and are never resized to their contents, so the grid shows the same
    // number of rows for any list.
    Grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Grid->verticalHeader()->setMinimumSectionSize(16);
    Grid->verticalHeader()->setDefaultSectionSize(16);
    // This is only the starting width; setCaptions widens the column for each new list.
    Grid->setColumnWidth(0, size.width());
    Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    auto *buttons = new QDialogButtonBox(this);
    OkButton = buttons->addButton(QString::fromUtf8(names.okText), QDialogButtonBox::AcceptRole);
    OkButton->setObjectName(names.ok);
    // Only the OK caption comes from Names; Cancel takes Qt's standard text.
    CancelButton = buttons->addButton(QDialogButtonBox::Cancel); // Qt's word, in the chosen language
    CancelButton->setObjectName(names.cancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(HintLabel);
    layout->addWidget(Grid, 1);
    layout->addWidget(buttons);
    // A click (or double click) on a row chooses it at once; OK takes the selected row.
    const auto chooseRow = [this](int row, int) {
        // chosen is set before accept(), so chosenRow() already holds the row when exec() returns.
        chosen = row;
        QDialog::accept();
    };
    if (pick == Pick::Click)
        connect(Grid, &QTableWidget::cellClicked, this, chooseRow);
    else
        connect(Grid, &QTableWidget::cellDoubleClicked, this, chooseRow);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // With an empty list there is no current row (-1), so OK does nothing and the form stays
        // open until a row is picked or Cancel is pressed.
        chosen = Grid->currentRow();
        if (chosen >= 0)
            QDialog::accept();
    });
    // Cancel leaves chosen at the -1 that setCaptions set, which choose() does not read anyway.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void ListChoiceForm::setCaptions(const QStringList &captions)
{
    // Resetting chosen on each fill keeps the answer from the previous choose() from leaking into
    // this one.
    chosen = -1;
    Grid->clearContents();
    Grid->setRowCount(int(captions.size()));
    for (int i = 0; i < captions.size(); ++i)
        Grid->setItem(i, 0, new QTableWidgetItem(captions[i]));
    // At least the form's width; longer rows widen the column rather than lose their end.
    int widest = width();
    for (const QString &caption : captions)
        widest = std::max(widest, Grid->fontMetrics().horizontalAdvance(caption) + 12);
    Grid->setColumnWidth(0, widest);
    // Preselecting the first row lets OK or Enter choose it straight away; an empty list gets no
    // current row.
    if (!captions.isEmpty())
        Grid->setCurrentCell(0, 0);
}

int ListChoiceForm::choose(const QStringList &captions, QWidget *over)
{
    setCaptions(captions);
    // Centres the dialog on the given widget's geometry before it is shown.
    if (over)
        move(over->geometry().center() - rect().center());
    // A rejected or closed dialog gives -1; only Accepted reads the stored row.
    if (exec() != QDialog::Accepted)
        return -1;
    return chosenRow();
}

// Room for a line of instruction and OK/Cancel around the design's 263 x 104 grid.
SelectBaseForm::SelectBaseForm(QWidget *parent)
    : ListChoiceForm({"Form7", "Select base", "SelectBaseHint", "Choose the module to work with:", "StringGrid1",
                      "SelectBaseOk", "OK", "SelectBaseCancel"},
                     Pick::Click, QSize(300, 190), parent)
{
}

// Restore picks on a double click, so a single stray click does not choose a backup.
TRestoreForm::TRestoreForm(QWidget *parent)
    : ListChoiceForm({"RestoreForm", "Restore backup", "RestoreHint",
                      "Choose the settings to write to the module. This module's backups come first, newest first.",
                      "RestoreGrid", "RestoreOk", "Restore", "RestoreCancel"},
                     Pick::DoubleClick, QSize(470, 240), parent)
{
}

// Both choosers share the dialogs' parent, so with a window they belong to it and are deleted
// along with it.
QtDialogs::QtDialogs(QWidget *parent) : parent(parent), form7(new SelectBaseForm(parent)), restore(new TRestoreForm(parent)) {}

QtDialogs::~QtDialogs()
{
    // With a parent window the forms go with it; without one they are ours.
    if (!parent) {
        // Without a parent window nothing else deletes the two forms, so the destructor does.
        delete form7;
        delete restore;
    }
}

// Called on each box before exec(), because a window that is not on top would open beneath the
// progress box.
void QtDialogs::KeepAboveProgress(QWidget *box)
{
    // The progress box stays on top while it shows; a question asked meanwhile must not hide behind it.
    box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

int QtDialogs::messageBox(Kind kind, const QString &title, const QString &text, int buttons,
                          const QString &yesText, const QString &noText, const QString &cancelText)
{
    // Said in the log too: a box that opens unasked (at start, in a measurement) is found there.
    qCInfo(lcI18n).noquote() << "message box:" << title << "-" << text;
    QMessageBox box(parent);
    KeepAboveProgress(&box);
    switch (kind) {
    case Kind::Warning: box.setIcon(QMessageBox::Warning); break;
    case Kind::Error: box.setIcon(QMessageBox::Critical); break;
    case Kind::Information: box.setIcon(QMessageBox::Information); break;
    case Kind::Confirmation: box.setIcon(QMessageBox::Question); break;
    case Kind::Custom: break;
    }
    box.setWindowTitle(title);
    box.setText(text);
    // Maps the Dialogs bits onto Qt's; for example, Yes|No gives QMessageBox::Yes|No, and 0 (no
    // bits) gives a lone Ok so the box can still be closed.
    QMessageBox::StandardButtons standard;
    if (buttons & Ok)
        standard |= QMessageBox::Ok;
    if (buttons & Yes)
        standard |= QMessageBox::Yes;
    if (buttons & No)
        standard |= QMessageBox::No;
    if (buttons & Cancel)
        standard |= QMessageBox::Cancel;
    if (!standard)
        standard = QMessageBox::Ok;
    box.setStandardButtons(standard);
    // An empty caption keeps the standard one (no translation loaded yet).
    const auto caption = [&box](QMessageBox::StandardButton which, const QString &t) {
        // The lambda skips a button the box does not hold (button() returns null) or an empty
        // caption.
        if (QAbstractButton *b = box.button(which); b && !t.isEmpty())
            b->setText(t);
    };
    caption(QMessageBox::Yes, yesText);
    caption(QMessageBox::No, noText);
    caption(QMessageBox::Cancel, cancelText);
    // DefaultNo counts only when No is offered; otherwise Qt picks the default button.
    if ((buttons & DefaultNo) && (buttons & No))
        box.setDefaultButton(QMessageBox::No);
    // Escape, the close button or any other result is reported as Cancel.
    switch (box.exec()) {
    case QMessageBox::Ok: return Ok;
    case QMessageBox::Yes: return Yes;
    case QMessageBox::No: return No;
    default: return Cancel;
    }
}

// Shared by askText and askSecret. A cancelled prompt gives nullopt, while an accepted empty line
// gives an empty QString, so callers can tell the two apart.
static std::optional<QString> AskLine(QWidget *parent, const QString &title, const QString &prompt,
                                      QLineEdit::EchoMode echo, const QString &initial)
{
    QInputDialog dialog(parent);
    QtDialogs::KeepAboveProgress(&dialog);
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextEchoMode(echo);
    dialog.setTextValue(initial);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

std::optional<QString> QtDialogs::askText(const QString &title, const QString &prompt, const QString &initial)
{
    return AskLine(parent, title, prompt, QLineEdit::Normal, initial);
}

std::optional<QString> QtDialogs::askSecret(const QString &title, const QString &prompt)
{
    // The secret prompt always starts empty and hides what is typed.
    return AskLine(parent, title, prompt, QLineEdit::Password, QString());
}

// Reads "label|patterns" pairs: "Logs|*.txt;*.log" splits into ["Logs","*.txt;*.log"] and becomes
// "Logs (*.txt *.log)". A label that already contains '(' is kept as it is, and an odd trailing
// piece without patterns is dropped by the i + 1 < size test.
QString QtDialogs::QtFilter(const QString &filter)
{
    // A filter with no '|' is taken to be in Qt's form already and is returned unchanged.
    if (!filter.contains(u'|'))
        return filter;
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns = QString(parts[i + 1]).replace(u';', u' ');
        out << (parts[i].contains(u'(') ? parts[i] : parts[i] + " (" + patterns + ")");
    }
    return out.join(";;");
}

QString QtDialogs::openFileName(const QString &title, const QString &folder, const QString &filter)
{
    // Qt's static picker returns an empty string when cancelled.
    return QFileDialog::getOpenFileName(parent, title, folder, QtFilter(filter));
}

QString QtDialogs::saveFileName(const QString &title, const QString &folder, const QString &filter,
                                const QString &defaultSuffix)
{
    // Built as an object rather than with the static call, so the default suffix and the on-top
    // flag can be set.
    QFileDialog dialog(parent, title, folder, QtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt appends this suffix when the typed name has none.
    dialog.setDefaultSuffix(defaultSuffix);
    KeepAboveProgress(&dialog);
    // Cancel and an empty selection both give an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

int QtDialogs::chooseModule(const QStringList &captions)
{
    // The returned row indexes captions, or is -1.
    return form7->choose(captions, parent);
}

int QtDialogs::chooseBackup(const QStringList &rows)
{
    return restore->choose(rows, parent);
}

void QtDialogs::showProgress(bool visible)
{
    // Without an installed handler the call has no effect.
    if (progressHandler)
        progressHandler(visible);
}

TableBoxForm::TableBoxForm(Dialogs::Kind kind, const QString &title, const QString &text, const Dialogs::Table &table,
                           int buttons, const QString &yesText, const QString &noText, const QString &checkText,
                           QWidget *parent)
    : QDialog(parent)
{
    setObjectName("TableBoxForm");
    setWindowTitle(title);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);

    // Icon and text as the loader's message boxes show them.
    auto *top = new QHBoxLayout;
    // Information is the fallback, which also covers Custom.
    QStyle::StandardPixmap icon = QStyle::SP_MessageBoxInformation;
    switch (kind) {
    case Dialogs::Kind::Warning: icon = QStyle::SP_MessageBoxWarning; break;
    case Dialogs::Kind::Error: icon = QStyle::SP_MessageBoxCritical; break;
    case Dialogs::Kind::Confirmation: icon = QStyle::SP_MessageBoxQuestion; break;
    default: break;
    }
    auto *iconLabel = new QLabel(this);
    iconLabel->setPixmap(style()->standardIcon(icon).pixmap(32, 32));
    iconLabel->setAlignment(Qt::AlignTop);
    auto *textLabel = new QLabel(text, this);
    textLabel->setObjectName("TableBoxText");
    textLabel->setWordWrap(true);
    top->addWidget(iconLabel);
    top->addWidget(textLabel, 1);
    layout->addLayout(top);

    // buildGrid creates grid_, so it must run before the grid is added to the layout.
    buildGrid(table);
    layout->addWidget(grid_, 1);

    // Without check text check_ stays null; tableBox then reports the check as unchecked.
    if (!checkText.isEmpty()) {
        check_ = new QCheckBox(checkText, this);
        check_->setObjectName("TableBoxCheck");
        layout->addWidget(check_);
    }

    auto *box = new QDialogButtonBox(this);
    // Without a caption of ours, Qt's own button in the chosen language.
    const auto add = [&](Dialogs::Button which, const QString &caption, QDialogButtonBox::StandardButton standard,
                         QDialogButtonBox::ButtonRole role) {
        // Buttons whose bit is not in buttons are left out.
        if (!(buttons & which))
            return;
        // Ok is always passed an empty caption, so it always gets Qt's standard text.
        QPushButton *b = caption.isEmpty() ? box->addButton(standard) : box->addButton(caption, role);
        buttons_.append({which, b});
        connect(b, &QPushButton::clicked, this, [this, which] {
            // answer_ is what tableBox returns. Closing the window by other means leaves it at its
            // initial Cancel.
            answer_ = which;
            which == Dialogs::No || which == Dialogs::Cancel ? reject() : accept();
        });
    };
    add(Dialogs::Yes, yesText, QDialogButtonBox::Yes, QDialogButtonBox::YesRole);
    add(Dialogs::No, noText, QDialogButtonBox::No, QDialogButtonBox::NoRole);
    add(Dialogs::Ok, QString(), QDialogButtonBox::Ok, QDialogButtonBox::AcceptRole);
    // With none of Yes, No or Ok asked for, the box would have no button. The Ok bit is added
    // first because add() checks it.
    if (buttons_.isEmpty()) {
        buttons |= Dialogs::Ok;
        add(Dialogs::Ok, QString(), QDialogButtonBox::Ok, QDialogButtonBox::AcceptRole);
    }
    // The cautious answer is the default: Enter never writes by accident.
    if (QPushButton *safe = button(Dialogs::No))
        safe->setDefault(true);
    layout->addWidget(box);
}

void TableBoxForm::buildGrid(const Dialogs::Table &table)
{
    // The size comes from the row count and the header count: cells beyond the last header are not
    // shown, and short rows get empty cells through value(c).
    grid_ = new QTableWidget(int(table.rows.size()), int(table.headers.size()), this);
    grid_->setObjectName("TableBoxGrid");
    grid_->setHorizontalHeaderLabels(table.headers);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::NoSelection);
    grid_->setFocusPolicy(Qt::NoFocus);
    grid_->setWordWrap(true);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int r = 0; r < table.rows.size(); ++r)
        for (int c = 0; c < table.headers.size(); ++c)
            grid_->setItem(r, c, new QTableWidgetItem(table.rows[r].value(c)));
    // Columns as wide as their texts up to a limit; longer texts wrap onto more lines, so the
    // box fits a small screen and nothing is cut.
    constexpr int ColumnLimit = 250;
    grid_->resizeColumnsToContents();
    // The width starts with both frame edges and a vertical scroll bar, so the columns are not
    // covered when rows scroll.
    int width = 2 * grid_->frameWidth() + grid_->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < grid_->columnCount(); ++c) {
        // Widths are the content plus 8, capped at 250; for example, columns of 120 and 400 become
        // 128 and 250.
        grid_->setColumnWidth(c, std::min(grid_->columnWidth(c) + 8, ColumnLimit));
        width += grid_->columnWidth(c);
    }
    // The last column takes any extra width when the dialog is wider than the columns.
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->resizeRowsToContents();
    int height = 2 * grid_->frameWidth() + grid_->horizontalHeader()->sizeHint().height();
    for (int r = 0; r < grid_->rowCount(); ++r)
        height += grid_->rowHeight(r);
    // At least 420 wide; height is 80 to 320, so tall tables scroll. For example, ten 30-pixel
    // rows plus the header come out at 320.
    grid_->setMinimumSize(std::max(width, 420), std::clamp(height, 80, 320));
}

QPushButton *TableBoxForm::button(Dialogs::Button which) const
{
    // Linear search of the buttons added; null when that button was not offered.
    for (const auto &[kind, b] : buttons_)
        if (kind == which)
            return b;
    return nullptr;
}

int QtDialogs::tableBox(Kind kind, const QString &title, const QString &text, const Table &table, int buttons,
                        const QString &yesText, const QString &noText, const QString &checkText, bool *checked)
{
    TableBoxForm form(kind, title, text, table, buttons, yesText, noText, checkText, parent);
    KeepAboveProgress(&form);
    // exec()'s result is ignored, because answer_ already records which button closed it.
    form.exec();
    // checked may be null when the caller does not ask for the check box.
    if (checked)
        *checked = form.checkBox() && form.checkBox()->isChecked();
    return form.answer();
}
