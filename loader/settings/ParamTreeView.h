#pragma once
// The parameter tree widget (VT or VST2): QTreeView over ParamTreeModel with a delegate that
// draws chapters, functions, live flags, radio buttons and the collapsed-function summary,
// and edits values with a spin box that only the arrows and the Up and Down keys change.
#include <QAction>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>

#include <QColor>

// Rows edited and not saved yet, in the colour PhrasePad gives its edited rows.
inline QColor EditedRowColour() { return QColor(255, 230, 250); }

class ParamNode;
class ParamTree;
class ParamTreeModel;
class TParameterTrees;

// The value editor: typed numbers and the arrows; the unit follows the value. A typed text that
// cannot be stored stays as typed, in red, with the reason and the range as its tooltip.
class ValueSpinBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit ValueSpinBox(QWidget *parent = nullptr);
    // Decimals that show every multiple of the step exactly.
    static int DecimalsFor(double step);
    // Empty: the text can be stored. The range shows as the tooltip either way.
    void ShowProblem(const QString &problem);
    const QString &problem() const { return problem_; }
    void SetRangeText(const QString &range);

protected:
    // Anything may be typed; the tree checks it against range and step, and never replaces it.
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &) const override {}

private:
    QString problem_, range_;
};

class ParamTreeDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int DefaultRowHeight = 18;
    ParamTreeDelegate(ParamTreeModel &model, QTreeView &view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    // Enter on a text that cannot be stored keeps the editor open and says why.
    bool eventFilter(QObject *object, QEvent *event) override;

    // Ends an open edit and keeps its value.
    void commitAndCloseEditor();
    QWidget *activeEditor() const { return editor_; }
    // Row height of a node in the current "Name" column width.
    int rowHeight(const ParamNode *node) const;
    // Width left for a row's caption in column 0 of that width.
    int CaptionWidth(const ParamNode *node, int columnWidth) const;

    static QRect indicatorRect(const QRect &cell);

signals:
    // The edit ended on a text the tree refused: the value stays as it was, and this says why.
    void inputRefused(const QModelIndex &index, const QString &problem);

private:
    QString problemOf(const ValueSpinBox *spin) const;
    mutable QPersistentModelIndex editorIndex_;
    ParamTreeModel &model_;
    QTreeView &view_;
    mutable QPointer<QWidget> editor_;
};

class ParamTreeView : public QTreeView {
    Q_OBJECT
public:
    // objectName is the tree's name ("VT" or "VST2"): the language engine finds it by that.
    ParamTreeView(TParameterTrees &trees, ParamTree &tree, QWidget *parent = nullptr);
    ParamTreeModel *paramModel() const { return model_; }
    ParamTreeDelegate *paramDelegate() const { return delegate_; }
    ParamTree &tree() const { return tree_; }
    // Starts the spin box over a cell of the node (tests and the click handling use it).
    bool editNode(ParamNode *node, int column);

    // Value columns as wide as their widest text (at least 75 each), "Name" the rest of the
    // tree's width; "Name" keeps at least half of a narrow tree.
    void fitColumns();
    // What an empty tree shows in its own area: why it is empty (no description, where looked).
    QString emptyText() const;
    // Why the last typed value was refused; empty after a value was taken.
    const QString &lastRefusal() const { return lastRefusal_; }
    QAction *revertAction() const { return revertAction_; }
    QAction *undoAction() const { return undoAction_; }
    QAction *redoAction() const { return redoAction_; }
    QAction *undoAllAction() const { return undoAllAction_; }
    // The menu of the row under pos (viewport coordinates).
    QMenu *rowMenu(const QPoint &pos);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The editing actions (row menu and shortcuts) and how a refused value is said.
    void setUpEditing(TParameterTrees &trees);
    void syncAll();
    void retranslate();
    void updateActions();
    QString lastRefusal_;
    QAction *revertAction_, *undoAction_, *redoAction_, *undoAllAction_;
    QTimer *fitTimer_;
    void syncNode(ParamNode *node);

    ParamTree &tree_;
    ParamTreeModel *model_;
    ParamTreeDelegate *delegate_;
};
