#pragma once
// The parameter tree widget (VT or VST2): QTreeView over ParamTreeModel with a delegate that
// draws chapters, functions, live flags, radio buttons and the collapsed-function summary,
// and edits values with a spin box that only the arrows and the Up and Down keys change.
#include <QDoubleSpinBox>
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

// Typed characters are dropped: the value moves only by the spin buttons and the arrow keys.
class ValueSpinBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit ValueSpinBox(QWidget *parent = nullptr);
    // The value written back when the edit ends: an empty box gives the minimum.
    double finalValue() const;
    // Decimals that show every multiple of the step exactly.
    static int DecimalsFor(double step);

protected:
    void keyPressEvent(QKeyEvent *event) override;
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

    // Ends an open edit and keeps its value.
    void commitAndCloseEditor();
    QWidget *activeEditor() const { return editor_; }
    // Row height of a node in the current "Name" column width.
    int rowHeight(const ParamNode *node) const;
    // Width left for a row's caption in column 0 of that width.
    int CaptionWidth(const ParamNode *node, int columnWidth) const;

    static QRect indicatorRect(const QRect &cell);

private:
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

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void syncAll();
    QTimer *fitTimer_;
    void syncNode(ParamNode *node);

    ParamTree &tree_;
    ParamTreeModel *model_;
    ParamTreeDelegate *delegate_;
};
