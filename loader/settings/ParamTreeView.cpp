/*
 * Draws and edits one parameter tree. ParamTreeView owns a ParamTreeModel and a ParamTreeDelegate,
 * and ValueSpinBox is the cell editor. The delegate paints rows itself (colours, check or radio
 * indicator, collapsed summary), sizes wrapped captions, toggles indicators, and checks typed
 * values through TParameterTrees before committing them. The view copies each node's Expanded and
 * Shown state into Qt's rows and writes user expand and collapse back to the tree. It also offers
 * revert, undo and redo actions, and refits column widths after data changes, resets and resizes.
 */
#include "ParamTreeView.h"
#include "ParamTreeModel.h"
#include "ParameterTrees.h"

#include "LanguageEngine.h"
#include "MessageNumbers.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <cmath>

namespace {
const QColor ChapterColour(232, 116, 0);
const QColor FunctionColour(255, 242, 230);
const QColor LiveColour(203, 241, 254);
const QColor SilverColour(192, 192, 192);
const QColor SummaryColour(128, 128, 128);
const QColor GridColour(224, 224, 224);
// Side of the check or radio indicator in pixels; indicatorRect, paint and CaptionWidth all use
// it, so layout and painting agree.
constexpr int IndicatorSize = 13;
} // namespace

// ---- spin box ----

ValueSpinBox::ValueSpinBox(QWidget *parent) : QDoubleSpinBox(parent)
{
    setDecimals(1);
    // With keyboard tracking off, value changes wait for Enter or focus loss instead of firing on
    // each keystroke.
    setKeyboardTracking(false);
    setFrame(false);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

QValidator::State ValueSpinBox::validate(QString &input, int &pos) const
{
    // Invalid becomes Intermediate, so a text outside the range stays in the box instead of being
    // rejected keystroke by keystroke. The delegate's problem check then shows it red and refuses
    // it on Enter.
    const QValidator::State state = QDoubleSpinBox::validate(input, pos);
    return state == QValidator::Invalid ? QValidator::Intermediate : state;
}

void ValueSpinBox::SetRangeText(const QString &range)
{
    range_ = range;
    // Reapplies the current problem so that, when there is no problem, the tooltip shows the new
    // range.
    ShowProblem(problem_);
}

void ValueSpinBox::ShowProblem(const QString &problem)
{
    problem_ = problem;
    QPalette p = palette();
    // Red text while a problem is set, else the application's normal text colour. The line edit
    // gets the palette too, since it draws the text.
    p.setColor(QPalette::Text, problem.isEmpty() ? QApplication::palette().color(QPalette::Text) : QColor(Qt::red));
    setPalette(p);
    lineEdit()->setPalette(p);
    setToolTip(problem.isEmpty() ? range_ : problem);
}

// ---- delegate ----

ParamTreeDelegate::ParamTreeDelegate(ParamTreeModel &model, QTreeView &view)
    : QStyledItemDelegate(&view), model_(model), view_(view)
{
    // Forgets the tracked editor once Qt closes it, so commitAndCloseEditor never touches a closed
    // editor.
    connect(this, &QAbstractItemDelegate::closeEditor, this, [this](QWidget *e) {
        if (editor_ == e)
            editor_ = nullptr;
    });
}

QRect ParamTreeDelegate::indicatorRect(const QRect &cell)
{
    // The vertical centring uses at most DefaultRowHeight, so on a tall wrapped row the box stays
    // beside the first line, (DefaultRowHeight - 13) / 2 below the top.
    return QRect(cell.left() + 3, cell.top() + (qMin(cell.height(), DefaultRowHeight) - IndicatorSize) / 2,
                 IndicatorSize, IndicatorSize);
}

int ParamTreeDelegate::rowHeight(const ParamNode *node) const
{
    const int width = view_.columnWidth(0);
    const QString text = model_.trees().CellText(node, 0);
    const QFontMetrics fm = view_.fontMetrics();
    int height = DefaultRowHeight;
    // Estimated wrap for parameter rows with width - 78 pixels per line. A 300-pixel caption in a
    // 178-pixel column gives 300 / 100 + 1 = 4 rows. Columns narrower than 79 keep one row, which
    // also avoids dividing by zero.
    if (node->isParameter() && width >= 79)
        height = (fm.horizontalAdvance(text) / (width - 78) + 1) * DefaultRowHeight;
    // That estimate ignores where the words break and how deep the row is indented, so a wrapped
    // caption could be cut: a row is at least as tall as its wrapped caption as paint lays it out.
    if (node->MultiLine) {
        const int textWidth = CaptionWidth(node, width);
        if (textWidth > 0) {
            // Lays the caption out in a very tall box with word wrap, so the height divided by the
            // line spacing counts the lines paint will draw.
            const int lines =
                fm.boundingRect(QRect(0, 0, textWidth, 1 << 20), Qt::TextWordWrap, text).height() / fm.lineSpacing();
            if (lines > 1)
                height = qMax(height, lines * fm.lineSpacing() + DefaultRowHeight - fm.lineSpacing());
        }
    }
    return height;
}

int ParamTreeDelegate::CaptionWidth(const ParamNode *node, int columnWidth) const
{
    // Column 0's cell starts after the indentation; paint leaves 3 pixels each side and, with a
    // box, the box and 5 pixels after it.
    const int depth = node->level() + (view_.rootIsDecorated() ? 1 : 0);
    int width = columnWidth - view_.indentation() * depth - 6;
    if (node->Check != CheckType::None)
        width -= IndicatorSize + 4;
    return width;
}

QSize ParamTreeDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const ParamNode *n = model_.nodeAt(index);
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    // Only the width comes from the base hint; the height follows rowHeight, so it matches the
    // wrapping that paint does.
    s.setHeight(n ? rowHeight(n) : DefaultRowHeight);
    return s;
}

void ParamTreeDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const ParamNode *n = model_.nodeAt(index);
    if (!n)
        return;
    const TParameterTrees &trees = model_.trees();
    const TDescriptionNode &d = n->Data;
    const int column = index.column();
    QRect cell = option.rect;

    QColor background;
    QColor text = option.palette.color(QPalette::Text);
    QFont font = option.font;
    // Colour precedence: the chapter or plain-function background, then the edited mark, then the
    // live colour on a live flag's column 1, then selection for rows that are not chapters. A
    // selected chapter keeps its colours.
    if (n->isChapter()) {
        background = ChapterColour;
        text = Qt::white;
        font.setBold(true);
    } else if (n->level() == 1 && d.AssignedFn1 == 0 && d.AssignedFn2 == 0) {
        background = FunctionColour;
    }
    if (n->Edited)
        background = EditedRowColour();
    if (d.IsFlag && column == 1 && d.LiveOn)
        background = LiveColour;
    const bool selected = option.state & QStyle::State_Selected;
    if (selected && !n->isChapter()) {
        background = option.palette.color(QPalette::Highlight);
        text = option.palette.color(QPalette::HighlightedText);
    }
    // The values of an assigned parameter whose option is unchecked are greyed; an unavailable
    // setting then overrides any text colour.
    if (n->isParameter() && column > 0 && (d.AssignedFn1 != 0 || d.AssignedFn2 != 0) && !n->Checked)
        text = SilverColour;
    // A setting the module does not have.
    const bool available = trees.Available(n);
    if (!available)
        text = option.palette.color(QPalette::Disabled, QPalette::Text);

    painter->save();
    if (background.isValid())
        painter->fillRect(cell, background);
    painter->setPen(GridColour);
    // Bottom and right lines form the grid between rows and columns.
    painter->drawLine(cell.bottomLeft(), cell.bottomRight());
    painter->drawLine(cell.topRight(), cell.bottomRight());

    QRect textRect = cell.adjusted(3, 0, -3, 0);
    if (column == 0 && n->Check != CheckType::None) {
        QStyleOptionButton box;
        box.rect = indicatorRect(cell);
        // The indicator looks disabled exactly when editorEvent and setData would refuse the
        // toggle: a disabled node or a setting the module lacks.
        box.state = (n->Checked ? QStyle::State_On : QStyle::State_Off) |
                    (n->Enabled && available ? QStyle::State_Enabled : QStyle::State_None);
        const QWidget *w = option.widget;
        QStyle *style = w ? w->style() : QApplication::style();
        style->drawPrimitive(n->Check == CheckType::Radio ? QStyle::PE_IndicatorRadioButton
                                                          : QStyle::PE_IndicatorCheckBox,
                             &box, painter, w);
        // The text begins 5 pixels after the box, the same space that CaptionWidth subtracts.
        textRect.setLeft(box.rect.right() + 5);
    }

    const QString caption = trees.CellText(n, column);
    painter->setFont(font);
    painter->setPen(text);
    // Only column 0 of a MultiLine node wraps, which is the case rowHeight sized the row for.
    const bool wrap = column == 0 && n->MultiLine;
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | (wrap ? Qt::TextWordWrap : 0), caption);

    // A collapsed function shows a grey italic summary four spaces after its caption, elided to
    // the cell. Nothing is drawn when no width remains.
    if (column == 0 && n->isFunction() && !n->Expanded) {
        const QString summary = trees.CollapsedSummary(n);
        if (!summary.isEmpty()) {
            const QFontMetrics fm(font);
            const int x = textRect.left() + fm.horizontalAdvance(caption + "    ");
            QFont italic = font;
            italic.setItalic(true);
            painter->setFont(italic);
            painter->setPen(SummaryColour);
            const QRect r(x, cell.top(), cell.right() - x, cell.height());
            if (r.width() > 0)
                painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                                  QFontMetrics(italic).elidedText(summary, Qt::ElideRight, r.width()));
        }
    }
    painter->restore();
}

bool ParamTreeDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    const ParamNode *n = model_.nodeAt(index);
    // Checks toggle here rather than through an editor, only in column 0 of an enabled, available
    // node with an indicator. Every other event goes to the base delegate.
    if (n && index.column() == 0 && n->Check != CheckType::None && n->Enabled && model_.trees().Available(n)) {
        bool toggle = false;
        if (event->type() == QEvent::MouseButtonRelease) {
            auto *me = static_cast<QMouseEvent *>(event);
            // Only a left-button release counts, inside the indicator grown by 2 pixels on each
            // side.
            toggle = me->button() == Qt::LeftButton &&
                     indicatorRect(option.rect).adjusted(-2, -2, 2, 2).contains(me->position().toPoint());
        } else if (event->type() == QEvent::KeyPress) {
            toggle = static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space;
        }
        if (toggle) {
            // A radio is only ever set on, since setChecked unchecks its siblings; a check box
            // flips.
            const bool on = n->Check == CheckType::Radio ? true : !n->Checked;
            model->setData(index, on, ParamTreeModel::CheckedRole);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

int ValueSpinBox::DecimalsFor(double step)
{
    // One decimal at least, as many as the step needs (0.05 needs two): fewer would round the
    // range and the start value, and Enter would store the rounded value.
    constexpr int MostDecimals = 6;
    double scale = 10;
    // Tries 1 to 5 decimals and stops at the first where step times 10^d is whole within a
    // relative 1e-6. For 0.05, one decimal gives 0.5 and two give 5, so the result is 2. A finer
    // step, or a zero step, ends at 6.
    for (int decimals = 1; decimals < MostDecimals; ++decimals, scale *= 10) {
        const double scaled = std::abs(step) * scale;
        if (std::abs(scaled - std::round(scaled)) < 1e-6 * scaled)
            return decimals;
    }
    return MostDecimals;
}

QWidget *ParamTreeDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const ParamNode *n = model_.nodeAt(index);
    // No widget for a cell TParameterTrees will not edit, so Qt opens nothing there.
    if (!n || !model_.trees().CanEdit(n, index.column()))
        return nullptr;
    const TParameterTrees &trees = model_.trees();
    const auto range = trees.EditRangeFor(n, index.column());
    auto *spin = new ValueSpinBox(parent);
    // Decimals first: setting them rounds the range and the value already set.
    spin->setDecimals(ValueSpinBox::DecimalsFor(range.step));
    spin->setRange(range.minimum, range.maximum);
    spin->setSingleStep(range.step);
    spin->setValue(range.value);
    if (const QString unit = trees.UnitText(n, index.column()); !unit.isEmpty())
        spin->setSuffix(u' ' + unit);
    spin->SetRangeText(trees.RangeText(n, index.column()));
    // Red while the text typed so far cannot be stored.
    connect(spin, &QDoubleSpinBox::textChanged, spin, [this, spin] { spin->ShowProblem(problemOf(spin)); });
    // Remembers the one open editor and its index; problemOf, eventFilter and commitAndCloseEditor
    // rely on them.
    editor_ = spin;
    editorIndex_ = index;
    return spin;
}

QString ParamTreeDelegate::problemOf(const ValueSpinBox *spin) const
{
    const ParamNode *n = model_.nodeAt(editorIndex_);
    // cleanText leaves out the suffix, so the unit never reaches the check.
    const QString text = spin->cleanText();
    // An empty box takes the minimum.
    return n && !text.trimmed().isEmpty() ? model_.trees().CellProblemText(n, editorIndex_.column(), text) : QString();
}

bool ParamTreeDelegate::eventFilter(QObject *object, QEvent *event)
{
    auto *spin = qobject_cast<ValueSpinBox *>(object);
    if (spin && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter with a problem is swallowed: the editor stays open, the text turns red and the
        // reason is shown, instead of a commit that would be refused.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const QString problem = problemOf(spin);
            if (!problem.isEmpty()) {
                spin->ShowProblem(problem);
                emit inputRefused(editorIndex_, problem);
                return true;
            }
        }
    }
    // Other keys, and Enter on a valid text, go to the base filter, which commits and closes on
    // Enter.
    return QStyledItemDelegate::eventFilter(object, event);
}

void ParamTreeDelegate::setEditorData(QWidget *, const QModelIndex &) const
{
    // The start value is set once, when the editor is made.
}

void ParamTreeDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *spin = qobject_cast<ValueSpinBox *>(editor);
    if (!spin)
        return;
    // The text as typed (or as the arrows left it); an empty box takes the minimum.
    const QString text = spin->cleanText().trimmed().isEmpty() ? TParameterTrees::FormatNumber(spin->minimum())
                                                                : spin->cleanText();
    // A refused text reports its problem through inputRefused; setModelData is const in Qt's
    // interface, hence the cast in order to emit.
    if (!model->setData(index, text, Qt::EditRole))
        emit const_cast<ParamTreeDelegate *>(this)->inputRefused(index, problemOf(spin));
}

void ParamTreeDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                             const QModelIndex &) const
{
    // The editor covers the whole cell, including the full height of a wrapped row.
    editor->setGeometry(option.rect);
}

void ParamTreeDelegate::commitAndCloseEditor()
{
    // editor_ is cleared before the signals, so the closeEditor handler and any nested call see no
    // open editor. With no editor open, nothing happens.
    if (QWidget *e = editor_) {
        editor_ = nullptr;
        emit commitData(e);
        emit closeEditor(e, QAbstractItemDelegate::NoHint);
    }
}

// ---- view ----

ParamTreeView::ParamTreeView(TParameterTrees &trees, ParamTree &tree, QWidget *parent)
    : QTreeView(parent), tree_(tree)
{
    setObjectName(tree.name());
    // The model and the delegate both have the view as parent, so they are deleted with it.
    model_ = new ParamTreeModel(trees, tree, this);
    setModel(model_);
    delegate_ = new ParamTreeDelegate(*model_, *this);
    setItemDelegate(delegate_);
    setUniformRowHeights(false);
    setAllColumnsShowFocus(true);
    setMouseTracking(true);
    // Editing starts on a click on an already selected cell or on the edit key; indicators toggle
    // through editorEvent instead.
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);

    QHeaderView *h = header();
    h->setSectionsMovable(true);
    h->setSectionResizeMode(QHeaderView::Interactive);
    h->setStretchLastSection(false);
    h->setFixedHeight(20);
    setColumnWidth(1, 75);
    setColumnWidth(2, 75);
    // Texts of the value columns change with readings and languages: fit once they settle.
    fitTimer_ = new QTimer(this);
    fitTimer_->setSingleShot(true);
    // A zero-interval single shot folds the many signals from one action into one fitColumns call
    // once the event loop runs.
    fitTimer_->setInterval(0);
    connect(fitTimer_, &QTimer::timeout, this, &ParamTreeView::fitColumns);
    connect(model_, &QAbstractItemModel::dataChanged, fitTimer_, qOverload<>(&QTimer::start));
    connect(model_, &QAbstractItemModel::modelReset, fitTimer_, qOverload<>(&QTimer::start));
    connect(&trees, &TParameterTrees::languageChanged, fitTimer_, qOverload<>(&QTimer::start));

    connect(h, &QHeaderView::sectionResized, this, [this](int section) {
        if (section == 0)
            scheduleDelayedItemsLayout(); // parameter rows grow and shrink with the "Name" column
    });
    // A user expand or collapse is written to the node. setExpanded emits only on a change, so the
    // syncNode that follows finds the view already agreeing and the round trip ends.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex &i) {
        if (ParamNode *n = model_->nodeAt(i))
            tree_.setExpanded(n, true);
    });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex &i) {
        if (ParamNode *n = model_->nodeAt(i))
            tree_.setExpanded(n, false);
    });
    connect(&tree_, &ParamTree::expandedChanged, this, [this](ParamNode *n) { syncNode(n); });
    connect(&tree_, &ParamTree::visibilityChanged, this, [this](ParamNode *n) { syncNode(n); });
    // A model reset drops Qt's expanded and hidden rows, so every node's state is applied again.
    connect(&tree_, &ParamTree::rebuilt, this, [this] { syncAll(); });
    connect(&tree_, &ParamTree::endEditRequested, delegate_, &ParamTreeDelegate::commitAndCloseEditor);
    connect(model_, &ParamTreeModel::repaintRequested, viewport(), qOverload<>(&QWidget::update));
    // Row heights depend on cell texts, so each data change lays the rows out again.
    connect(model_, &QAbstractItemModel::dataChanged, this, [this] { scheduleDelayedItemsLayout(); });
    // Only the tree named VST2 edits on a single click. It checks flags first, so unavailable and
    // read-only cells stay closed.
    if (tree.name() == "VST2") {
        // The car page's tree edits on a single click.
        connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &i) {
            if (model_->flags(i) & Qt::ItemIsEditable)
                edit(i);
        });
    }
    // setUpEditing must come before retranslate and updateActions, which use the actions it
    // creates.
    setUpEditing(trees);
    retranslate();
    updateActions();
    syncAll();
}

void ParamTreeView::setUpEditing(TParameterTrees &trees)
{
    // Editing: back to the module's value, undo and redo, every edit put back; in the row's menu
    // and as shortcuts while the tree (or its editor) has the focus.
    auto action = [this](const QList<QKeySequence> &keys, auto slot) {
        auto *a = new QAction(this);
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    revertAction_ = action({QKeySequence(Qt::CTRL | Qt::Key_Backspace)}, [this] {
        if (ParamNode *n = model_->nodeAt(currentIndex()))
            model_->trees().RevertToModule(n);
    });
    undoAction_ = action({QKeySequence::Undo}, [this] { model_->trees().Undo(); });
    // Redo takes the platform's bindings, plus Ctrl+Shift+Z when the platform lacks it, without
    // listing it twice.
    QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
    if (!redoKeys.contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)))
        redoKeys << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    redoAction_ = action(redoKeys, [this] { model_->trees().Redo(); });
    // No shortcut, so undoing every edit is reached only from the row menu.
    undoAllAction_ = action({}, [this] { model_->trees().RevertAllToModule(); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu *menu = rowMenu(pos);
        menu->popup(viewport()->mapToGlobal(pos));
    });
    connect(&trees.History(), &EditHistory::changed, this, &ParamTreeView::updateActions);
    connect(&trees, &TParameterTrees::editMarksChanged, this, &ParamTreeView::updateActions);
    // Revert depends on the current row, so a change of the current index refreshes the actions
    // too.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &ParamTreeView::updateActions);
    connect(&trees, &TParameterTrees::languageChanged, this, &ParamTreeView::retranslate);
    // A refused value is said where it was typed, and stays readable in the cell's tooltip.
    connect(delegate_, &ParamTreeDelegate::inputRefused, this, [this](const QModelIndex &i, const QString &problem) {
        // The problem is kept in lastRefusal_ and shown as a tooltip under the cell; the next data
        // change forgets it.
        lastRefusal_ = problem;
        QToolTip::showText(viewport()->mapToGlobal(visualRect(i).bottomLeft()), problem, viewport());
    });
    connect(model_, &QAbstractItemModel::dataChanged, this, [this] { lastRefusal_.clear(); });
}

void ParamTreeView::retranslate()
{
    revertAction_->setText(WideMess(BackToModuleValueMessage));
    undoAction_->setText(WideMess(UndoEditMessage));
    redoAction_->setText(WideMess(RedoEditMessage));
    undoAllAction_->setText(WideMess(UndoAllEditsMessage));
}

void ParamTreeView::updateActions()
{
    TParameterTrees &trees = model_->trees();
    const ParamNode *n = model_->nodeAt(currentIndex());
    // Revert needs an edited current row, undo and redo follow the history, and undo-all needs any
    // edited node.
    revertAction_->setEnabled(n && n->Edited);
    undoAction_->setEnabled(trees.History().CanUndo());
    redoAction_->setEnabled(trees.History().CanRedo());
    undoAllAction_->setEnabled(trees.AnyEdited());
}

QMenu *ParamTreeView::rowMenu(const QPoint &pos)
{
    const QModelIndex i = indexAt(pos);
    // A right click on a row makes it current so that revert acts on it; on empty space the
    // current row stays as it was.
    if (i.isValid())
        setCurrentIndex(i);
    updateActions();
    auto *menu = new QMenu(this);
    // A new menu for each request, deleted when it closes; the actions themselves are shared and
    // belong to the view.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(revertAction_);
    menu->addSeparator();
    menu->addAction(undoAction_);
    menu->addAction(redoAction_);
    menu->addSeparator();
    menu->addAction(undoAllAction_);
    return menu;
}

bool ParamTreeView::editNode(ParamNode *node, int column)
{
    const QModelIndex i = model_->indexOf(node, column);
    if (!i.isValid() || !(model_->flags(i) & Qt::ItemIsEditable))
        return false;
    setCurrentIndex(i);
    edit(i);
    // Success means an editor actually opened, since edit() opens nothing when createEditor
    // returns no widget.
    return delegate_->activeEditor() != nullptr;
}

void ParamTreeView::syncNode(ParamNode *n)
{
    const QModelIndex i = model_->indexOf(n);
    if (!i.isValid())
        return;
    // The view is changed only where it differs from the node, so syncing emits no redundant
    // expanded or collapsed signals.
    if (isExpanded(i) != n->Expanded)
        setExpanded(i, n->Expanded);
    // isRowHidden equal to Shown() means the two disagree: hidden but should show, or visible but
    // should hide.
    if (isRowHidden(i.row(), i.parent()) == n->Shown())
        setRowHidden(i.row(), i.parent(), !n->Shown());
}

void ParamTreeView::syncAll()
{
    tree_.forEach([this](ParamNode *n) { syncNode(n); });
}

QString ParamTreeView::emptyText() const
{
    // Only an empty tree shows text, TParameterTrees' description problem text, drawn over the
    // empty viewport after the base paint.
    return tree_.root()->childCount() == 0 ? model_->trees().DescriptionProblemText() : QString();
}

void ParamTreeView::paintEvent(QPaintEvent *event)
{
    QTreeView::paintEvent(event);
    const QString text = emptyText();
    if (text.isEmpty())
        return;
    QPainter p(viewport());
    p.setPen(palette().color(QPalette::PlaceholderText));
    p.drawText(viewport()->rect().adjusted(20, 20, -20, -20), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
               text);
}

void ParamTreeView::fitColumns()
{
    // The value columns share at least the 150 pixels beside "Name" and widen to their widest
    // text, so no value is cut while "Name" has room to give; the tree never scrolls sideways.
    const QFontMetrics fm(font());
    // Entry 0 is unused; the value columns start from their header widths, so the titles are never
    // cut.
    int widest[3] = {0, fm.horizontalAdvance(model_->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString()),
                     fm.horizontalAdvance(model_->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString())};
    const TParameterTrees &trees = model_->trees();
    tree_.forEach([&](ParamNode *n) {
        if (n->isParameter())
            for (int c = 1; c <= 2; ++c)
                widest[c] = qMax(widest[c], fm.horizontalAdvance(trees.CellText(n, c)));
    });
    // Each value column gets its widest text plus 12 pixels, and at least 75.
    int value1 = qMax(75, widest[1] + 12), value2 = qMax(75, widest[2] + 12);
    const int width = viewport()->width();
    // "Name" keeps at least half of a narrow tree; the value columns give way beyond that.
    const int room = qMax(150, width - qMax(width / 2, 150));
    // The excess comes out of column 2 first, down to 75, then out of column 1, also not below 75.
    // For 200 + 100 in 200 pixels: the excess is 100, column 2 gives 25 and drops to 75, and
    // column 1 gives 75 and drops to 125.
    if (value1 + value2 > room) {
        const int over = value1 + value2 - room;
        const int cut2 = qMin(over, value2 - 75);
        value2 -= cut2;
        value1 = qMax(75, value1 - (over - cut2));
    }
    // "Name" is as wide as its longest caption on one line, or what is left: on a wide window the
    // values stay next to their names and "Parameter 2" takes the rest.
    int nameNeeded = 0;
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics boldMetrics(bold);
    tree_.forEach([&](ParamNode *n) {
        const QString caption = trees.CellText(n, 0);
        const int text = (n->isChapter() ? boldMetrics : fm).horizontalAdvance(caption);
        // Adds the indent, margin and box space that CaptionWidth takes out of a 150-pixel column,
        // so deeper rows and rows with a box need more width.
        nameNeeded = qMax(nameNeeded, text + 150 - delegate_->CaptionWidth(n, 150));
    });
    // Name gets its needed width plus 24, capped by what the value columns leave, and at least 40.
    // Column 2 then takes any viewport width left over.
    const int name = qMax(40, qMin(width - value1 - value2, nameNeeded + 24));
    setColumnWidth(1, value1);
    setColumnWidth(2, qMax(value2, width - name - value1));
    setColumnWidth(0, name);
}

void ParamTreeView::resizeEvent(QResizeEvent *event)
{
    QTreeView::resizeEvent(event);
    // Refits directly rather than through the zero timer, so the widths follow the viewport during
    // the resize.
    fitColumns();
}
