/*
 * Shows one side of the editor in a Qt table. PhraseTreeModel exposes the editor's shown rows as
 * three columns and maps view rows to editor rows through ShownRow and ShownPlace. It turns the
 * editor's visibility signals into layout changes and carries persistent indexes over by editor
 * row. RowCountModel is a model that only has a row count, which the hidden vertical header
 * follows. PhraseDelegate paints cells and edits destination texts in a PhraseTextEdit, growing
 * the edited row through the editor's BeginEdit and EndEdit. PhraseTreeView wires these together
 * and applies the edited row's height to the header. On a commit it checks the text with CheckEdit
 * and keeps the editor open, with the refused character selected, until the text passes.
 */
#include "PhraseTree.h"
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionSlider>

namespace {
// The editor's row of a model index of either tree.
int RowOf(const QModelIndex &index)
{
    // Indexes of any other model give -1.
    const auto *model = qobject_cast<const PhraseTreeModel *>(index.model());
    return model ? model->EditorRow(index) : -1;
}
} // namespace

// A flat list with rows_ rows and one column; it holds no data, since only the count matters to
// the header.
int RowCountModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int RowCountModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant RowCountModel::data(const QModelIndex &, int) const
{
    return QVariant();
}

// An unchanged count does nothing.
void RowCountModel::SetRows(int rows)
{
    // Told of rows added at its end, the header makes them one at a time: a reset makes them in
    // one go. Fewer rows, the header checks every row it keeps for being hidden: it makes them
    // afresh in less time.
    if (rows > rows_) {
        Reset(rows);
    } else if (rows < rows_) {
        // Going to zero takes one reset. Any other shrink resets to 0 first and then to the new
        // count; for example, 1000 to 10 gives two resets.
        if (rows > 0)
            Reset(0);
        Reset(rows);
    }
}

void RowCountModel::Reset(int rows)
{
    beginResetModel();
    rows_ = rows;
    endResetModel();
}

PhraseTreeModel::PhraseTreeModel(PhraseEditor &editor, TSide side, QObject *parent)
    : QAbstractTableModel(parent), editor_(editor), side_(side)
{
    // Starts the counts model at the current number of shown rows.
    rowCounts_.Reset(rowCount());
    connect(&editor_, &PhraseEditor::RowsRebuilt, this, [this](TSide s) {
        if (s != side_)
            return;
        beginResetModel();
        rowCounts_.Reset(rowCount());
        endResetModel();
    });
    connect(&editor_, &PhraseEditor::VisibilityAboutToChange, this, &PhraseTreeModel::VisibilityAboutToChange);
    connect(&editor_, &PhraseEditor::VisibilityChanged, this, &PhraseTreeModel::VisibilityChanged);
    // Every cell is reported as changed, because an edit can change texts in several rows.
    connect(&editor_, &PhraseEditor::TextsChanged, this, [this](TSide s) {
        if (s == side_ && rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    });
}

int PhraseTreeModel::rowCount(const QModelIndex &parent) const
{
    // Only the rows the filters leave shown are counted.
    return parent.isValid() ? 0 : editor_.ShownCount(side_);
}

int PhraseTreeModel::EditorRow(int viewRow) const
{
    return editor_.ShownRow(side_, viewRow);
}

QModelIndex PhraseTreeModel::IndexOfRow(int editorRow, int column) const
{
    // A hidden editor row gives an invalid index.
    const int place = editor_.ShownPlace(side_, editorRow);
    return place >= 0 ? index(place, column) : QModelIndex();
}

void PhraseTreeModel::VisibilityAboutToChange()
{
    // The current row, the selection and an open editor follow their rows; rows now hidden lose them.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The persistent indexes are stored with their editor rows now, while ShownRow still answers
    // for the old layout.
    persistent_ = persistentIndexList();
    persistentRows_.clear();
    for (const QModelIndex &index : persistent_)
        persistentRows_.push_back({EditorRow(index), index.column()});
}

// Each saved editor row is mapped to its new place; rows that are now hidden map to an invalid
// index, which drops them.
void PhraseTreeModel::VisibilityChanged()
{
    QModelIndexList after;
    for (const auto &[row, column] : persistentRows_)
        after << IndexOfRow(row, column);
    changePersistentIndexList(persistent_, after);
    persistent_.clear();
    persistentRows_.clear();
    // The header learns the new count before anyone asks it where the rows are.
    rowCounts_.SetRows(rowCount());
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int PhraseTreeModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant PhraseTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const int row = EditorRow(index);
    if (row < 0)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return editor_.CellText(side_, row, index.column());
    case Qt::BackgroundRole:
        // Only the destination side is coloured. Edited takes priority over kept, and kept over
        // untranslated.
        if (side_ == DestinationSide) {
            if (editor_.IsEdited(row))
                return EditedRowColor();
            if (editor_.IsKept(row))
                return KeptRowColor();
            if (editor_.IsUntranslated(row))
                return UntranslatedRowColor();
        }
        return QVariant();
    case Qt::FontRole:
        // The text of a HintOnly row is shown in italics, because it is a hint, not a text.
        if (index.column() == 2 && editor_.Rows(side_)[row].HintOnly) {
            QFont f;
            f.setItalic(true);
            return f;
        }
        return QVariant();
    case ContextRole:
        return editor_.RowContext(side_, row);
    case Qt::ToolTipRole: {
        QString tip = QStringLiteral("Used in: ") + editor_.RowContext(side_, row);
        // The source row's text may be cut under its context line: the whole of it.
        if (side_ == SourceSide && index.column() == 2)
            tip += QStringLiteral("\n\n") + editor_.CellText(side_, row, 2);
        if (index.column() == 2 && editor_.Rows(side_)[row].HintOnly)
            tip += QStringLiteral("\nHint of a component without text");
        if (side_ == DestinationSide && editor_.IsKept(row))
            tip += QStringLiteral("\nKept as it is: needs no translation");
        return tip;
    }
    case Qt::TextAlignmentRole:
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return QVariant();
}

bool PhraseTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only the destination text column stores edits, and StoreEdit's answer becomes the result.
    if (role != Qt::EditRole || side_ != DestinationSide || index.column() != 2)
        return false;
    return editor_.StoreEdit(EditorRow(index), value.toString());
}

Qt::ItemFlags PhraseTreeModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Whether a cell is editable is left to the editor's CanEdit.
    if (side_ == DestinationSide && index.column() == 2 && editor_.CanEdit(EditorRow(index)))
        f |= Qt::ItemIsEditable;
    return f;
}

PhraseTextEdit::PhraseTextEdit(QWidget *parent) : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    // Tab moves the focus, and the text wraps at the widget's width with no scroll bars, since the
    // row grows to fit it.
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

void PhraseTextEdit::Select(qsizetype position, qsizetype length)
{
    QTextCursor cursor = textCursor();
    cursor.setPosition(int(position));
    cursor.setPosition(int(position + length), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void PhraseTextEdit::keyPressEvent(QKeyEvent *event)
{
    // Return and Enter accept the edit instead of starting a new line, so no line breaks can be
    // typed.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit Accepted();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void PhraseTextEdit::insertFromMimeData(const QMimeData *source)
{
    QString text = source->text();
    // A CR LF pair is replaced first, so it becomes one space rather than two. Each remaining CR,
    // LF or tab is then turned into a space.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar &c : text)
        if (c == u'\r' || c == u'\n' || c == u'\t')
            c = u' ';
    insertPlainText(text);
}

PhraseDelegate::PhraseDelegate(PhraseEditor &editor, TSide side, QObject *parent)
    : QStyledItemDelegate(parent), editor_(editor), side_(side)
{
}

void PhraseDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (side_ == SourceSide && index.column() == 2)
        PaintWithContext(painter, option, index);
    else
        QStyledItemDelegate::paint(painter, option, index);
    // The grid is off, so this draws the light right and bottom lines of every cell.
    painter->save();
    if (index.column() == 1 && editor_.HintPresent(side_, RowOf(index))) {
        // A red question mark: the row has a hint, not only room for one.
        const QVariant bg = index.data(Qt::BackgroundRole);
        // Paints over the cell already drawn, with the selection colour or the row's background,
        // before drawing the mark.
        if (option.state & QStyle::State_Selected)
            painter->fillRect(option.rect, option.palette.highlight());
        else
            painter->fillRect(option.rect, bg.isValid() ? bg.value<QColor>() : option.palette.base().color());
        QFont bold = option.font;
        bold.setBold(true);
        painter->setFont(bold);
        painter->setPen(Qt::red);
        const QFontMetrics fm(bold);
        painter->drawText(QPoint(option.rect.left() + 5, option.rect.top() + 2 + fm.ascent()), QStringLiteral("?"));
    }
    painter->setPen(QColor(0xD0, 0xD0, 0xD0));
    painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
}

void PhraseDelegate::PaintWithContext(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    // The source text under a small line that says where it is used, so that equal texts of
    // different places can be told apart.
    QStyleOptionViewItem opt(option);
    // The item background and selection are drawn with the text cleared, so that the context line
    // and the text can be placed by hand.
    initStyleOption(&opt, index);
    const QString text = opt.text;
    opt.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    painter->save();
    const bool selected = opt.state & QStyle::State_Selected;
    QFont small = opt.font;
    // The context font is 80% of the cell font, but never below 6 points.
    small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.8));
    const QFontMetrics sm(small);
    const QRect area = opt.rect.adjusted(4, 1, -4, -1);
    painter->setFont(small);
    painter->setPen(selected ? opt.palette.highlightedText().color() : QColor(0x60, 0x60, 0x60));
    painter->drawText(area.left(), area.top() + sm.ascent(),
                      sm.elidedText(index.data(ContextRole).toString(), Qt::ElideRight, area.width()));
    painter->setFont(opt.font);
    painter->setPen(selected ? opt.palette.highlightedText().color() : opt.palette.text().color());
    // The text starts one small line lower, under the context line, and wraps to the area's width.
    painter->drawText(area.adjusted(0, sm.height(), 0, 0), int(Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap), text);
    painter->restore();
}

QSize PhraseDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The height comes from the editor, so the edited row gets its grown height and every other
    // row the default.
    return QSize(option.rect.width(), editor_.RowHeight(side_, RowOf(index)));
}

QWidget *PhraseDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    // Only the destination text column can be edited.
    if (side_ != DestinationSide || index.column() != 2)
        return nullptr;
    auto *edit = new PhraseTextEdit(parent);
    edit->Row = RowOf(index);
    connect(edit, &PhraseTextEdit::Accepted, this, [this, edit] {
        // The edit's parent is the view's viewport, whose parent is the view.
        if (auto *view = qobject_cast<PhraseTreeView *>(edit->parentWidget()->parentWidget()))
            view->ForgetRefusal();
        emit const_cast<PhraseDelegate *>(this)->commitData(edit);
        emit const_cast<PhraseDelegate *>(this)->closeEditor(edit, QAbstractItemDelegate::NoHint);
    });
    if (auto *view = qobject_cast<PhraseTreeView *>(parent->parentWidget())) {
        const int row = RowOf(index);
        auto measure = [view](const QString &text) { return view->TextHeight(text); };
        // Without typed text, BeginEdit measures the stored text, so the row grows before the
        // first keystroke.
        editor_.BeginEdit(row, measure);
        // The row keeps growing with what is typed.
        connect(edit, &QPlainTextEdit::textChanged, this,
                [this, edit, row, measure] { editor_.BeginEdit(row, measure, edit->toPlainText()); });
    }
    return edit;
}

void PhraseDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    // Shrinks the row back to its default height before the editor goes away.
    editor_.EndEdit();
    QStyledItemDelegate::destroyEditor(editor, index);
}

void PhraseDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *edit = static_cast<PhraseTextEdit *>(editor);
    edit->setPlainText(index.data(Qt::EditRole).toString());
    // Puts the cursor after the text instead of selecting it.
    edit->moveCursor(QTextCursor::End);
}

void PhraseDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    model->setData(index, static_cast<PhraseTextEdit *>(editor)->toPlainText(), Qt::EditRole);
}

void PhraseDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    // In a very long list the row keeps its height and the editor grows over the rows below it.
    QRect rect = option.rect;
    rect.setHeight(std::max(rect.height(), editor_.RowHeight(side_, RowOf(index))));
    // One pixel less on the right and bottom leaves the delegate's separator lines visible.
    editor->setGeometry(rect.adjusted(0, 0, -1, -1));
}

RowScrollBar::Look RowScrollBar::Shown() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    // A snapshot of what the bar shows: the slider's rectangle, whether it is at its minimum or
    // maximum, and whether there is any range.
    return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
            value() == minimum(), value() == maximum(), minimum() < maximum()};
}

void RowScrollBar::sliderChange(SliderChange change)
{
    // A range change that leaves the bar looking as it did at its last paint is not passed on to
    // QScrollBar.
    if (change == SliderRangeChange && painted_ && *painted_ == Shown())
        return;
    QScrollBar::sliderChange(change);
}

void RowScrollBar::paintEvent(QPaintEvent *event)
{
    painted_ = Shown();
    QScrollBar::paintEvent(event);
}

PhraseTreeView::PhraseTreeView(PhraseEditor &editor, TSide side, QWidget *parent)
    : QTableView(parent), editor_(editor), side_(side), model_(new PhraseTreeModel(editor, side, this))
{
    setVerticalScrollBar(new RowScrollBar(Qt::Vertical, this));
    setModel(model_);
    // The hidden row header follows the count alone: told about a relayout of the rows, it would
    // walk through all of them on every filter keystroke.
    verticalHeader()->setModel(model_->RowCounts());
    setItemDelegate(new PhraseDelegate(editor, side, this));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(PhraseEditor::DefaultRowHeight);
    setShowGrid(false); // the delegate draws the lines
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(true);
    setTextElideMode(Qt::ElideNone);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Editing starts only from Clicked and keyPressEvent.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    horizontalHeader()->setStretchLastSection(false);
    setColumnWidth(0, PositionWidth);
    setColumnWidth(1, MarkerWidth);
    setColumnWidth(2, 400);
    // The source side scrolls 18 pixels per step.
    if (side == SourceSide)
        verticalScrollBar()->setSingleStep(18);

    connect(&editor_, &PhraseEditor::RowHeightsChanged, this, &PhraseTreeView::ApplyRowHeights);
    // The filters move the edited row to another place among the shown rows, or hide it.
    connect(model_, &QAbstractItemModel::layoutChanged, this, &PhraseTreeView::ApplyRowHeights);
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        grownRow_ = -1;
        ApplyRowHeights();
    });
    connect(this, &QAbstractItemView::clicked, this, &PhraseTreeView::Clicked);
    connect(this, &QAbstractItemView::doubleClicked, this, &PhraseTreeView::Clicked);
}

// Puts the previous grown section back to the default height, resets the edited row's neighbours
// if they differ, and grows the edited row's current place. For example, if a filter moves the
// edited row from view row 5 to 3, section 5 is reset, sections 2 and 4 are checked, and section 3
// is grown.
void PhraseTreeView::ApplyRowHeights()
{
    QHeaderView *rows = verticalHeader();
    const int editing = editor_.EditingRow();
    const QModelIndex edited = editing >= 0 ? model_->IndexOfRow(editing, 0) : QModelIndex();
    const int want = edited.isValid() ? edited.row() : -1;
    // The header keeps a grown section with its row when the rows move: it goes back wherever it is.
    if (grownRow_ >= 0 && grownRow_ != want && grownRow_ < model_->rowCount())
        rows->resizeSection(grownRow_, PhraseEditor::DefaultRowHeight);
    for (int row : {want - 1, want + 1})
        if (row >= 0 && row < model_->rowCount() && rows->sectionSize(row) != PhraseEditor::DefaultRowHeight)
            rows->resizeSection(row, PhraseEditor::DefaultRowHeight);
    grownRow_ = want;
    if (want >= 0)
        rows->resizeSection(want, editor_.RowHeight(side_, editing));
}

// Returns true when no editor remains open, and false when a refused text keeps it held.
bool PhraseTreeView::FinishEditing()
{
    if (state() != EditingState)
        return true;
    auto *edit = viewport()->findChild<PhraseTextEdit *>();
    if (!edit)
        return true;
    ForgetRefusal();
    commitData(edit);
    closeEditor(edit, QAbstractItemDelegate::NoHint);
    return state() != EditingState;
}

void PhraseTreeView::commitData(QWidget *editor)
{
    // Cleared first, so a commit that passes lets the following closeEditor close the editor.
    heldEditor_ = nullptr;
    auto *edit = qobject_cast<PhraseTextEdit *>(editor);
    if (edit && side_ == DestinationSide) {
        // On a refusal nothing is committed. The editor is held, and the next closeEditor call is
        // swallowed.
        if (const auto refused = editor_.CheckEdit(edit->Row, edit->toPlainText())) {
            HoldEditor(edit, *refused);
            return;
        }
    }
    QTableView::commitData(editor);
}

void PhraseTreeView::HoldEditor(PhraseTextEdit *edit, const TextRefusal &refusal)
{
    heldEditor_ = edit;
    // Switching to another program moves the focus too: no box then, the text simply waits.
    const bool told = toldEditor_ == edit && toldText_ == edit->toPlainText();
    if (!told && QApplication::activeWindow()) {
        toldEditor_ = edit;
        toldText_ = edit->toPlainText();
        editor_.TellRefusal(refusal);
    }
    // heldEditor_ can only be empty here if a commitData or closeEditor ran while the message was
    // shown; then the editor is left alone.
    if (!heldEditor_)
        return;
    edit->setFocus();
    // Selects the refused character, as TellRefusal's message says.
    edit->Select(refusal.Position, refusal.Length);
    const QModelIndex editing = model_->IndexOfRow(edit->Row, 2);
    if (currentIndex() != editing)
        setCurrentIndex(editing);
}

void PhraseTreeView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Swallows the single close request that follows a refused commit, clearing the hold.
    if (editor && editor == heldEditor_) {
        heldEditor_ = nullptr;
        return;
    }
    QTableView::closeEditor(editor, hint);
}

int PhraseTreeView::TextHeight(const QString &text) const
{
    // The width is the text column minus 8, matching the delegate's 4-pixel margins. A height of 1
    // << 20 leaves the wrapped text unlimited.
    const int width = std::max(1, columnWidth(2) - 8);
    return fontMetrics().boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text).height();
}

void PhraseTreeView::Clicked(const QModelIndex &index)
{
    if (side_ != DestinationSide || !index.isValid())
        return;
    // A click on an editable text cell starts editing, and a click on the marker column of a row
    // with a hint asks for the hint. A double-click does the same.
    if (index.column() == 2 && (model_->flags(index) & Qt::ItemIsEditable) && state() != EditingState)
        edit(index);
    else if (index.column() == 1 && editor_.Rows(side_)[size_t(model_->EditorRow(index))].HasHint)
        emit HintRequested(model_->EditorRow(index));
}

void PhraseTreeView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    switch (event->key()) {
    // F2 is swallowed, so the table's usual edit key does nothing.
    case Qt::Key_F2:
        event->accept();
        return;
    case Qt::Key_F1:
        if (side_ == DestinationSide && current.isValid() && editor_.Rows(side_)[size_t(model_->EditorRow(current))].HasHint)
            emit HintRequested(model_->EditorRow(current));
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter edits the text column of the current view row. While an editor is open, the key
        // goes to the base class.
        if (side_ == DestinationSide && current.isValid() && state() != EditingState) {
            const QModelIndex text = model_->index(current.row(), 2); // the same view row
            if (model_->flags(text) & Qt::ItemIsEditable) {
                setCurrentIndex(text);
                edit(text);
            }
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QTableView::keyPressEvent(event);
}

void PhraseTreeView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    // The text column takes the width left after the position and marker columns and 20 more
    // pixels, but never less than 20.
    setColumnWidth(2, std::max(20, width() - PositionWidth - MarkerWidth - 20));
}
