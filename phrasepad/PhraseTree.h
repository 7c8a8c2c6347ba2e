#pragma once
// Model, delegate and view of one of the editor's two trees. They show what PhraseEditor says;
// the destination tree also edits texts in place.
#include "PhraseEditor.h"
#include <QAbstractTableModel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>

// Background of rows edited and not saved (the label beside the save button uses it too).
inline QColor EditedRowColor() { return QColor(255, 230, 250); }
inline QColor UntranslatedRowColor() { return QColor(255, 255, 0); }
// Rows the destination language keeps as they are (names, numbers, units).
inline QColor KeptRowColor() { return QColor(214, 236, 214); }

// Where a row's text is used ("Message 26", "Form1 > Button1").
constexpr int ContextRole = Qt::UserRole + 1;

// Only the number of rows a tree shows, for the tree's hidden row header: the header needs no more,
// and told of a change in this count alone it does not go through the rows to see which moved.
class RowCountModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    void SetRows(int rows);
    void Reset(int rows);

private:
    int rows_ = 0;
};

class PhraseTreeModel : public QAbstractTableModel {
    Q_OBJECT
public:
    PhraseTreeModel(PhraseEditor &editor, TSide side, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    TSide Side() const { return side_; }

    // The model holds only the rows that the filters let through; the editor counts all of them.
    int EditorRow(int viewRow) const;
    int EditorRow(const QModelIndex &index) const { return index.isValid() ? EditorRow(index.row()) : -1; }
    // The model index of an editor row; invalid while the filters hide it.
    QModelIndex IndexOfRow(int editorRow, int column) const;
    // What the view's row header is shown: the rows' count, kept with the model's.
    RowCountModel *RowCounts() { return &rowCounts_; }

private:
    // The editor's visibility changes: one relayout of the shown rows, not one call per hidden row.
    // The model reads the editor's list of shown rows; it keeps no copy of its own.
    void VisibilityAboutToChange();
    void VisibilityChanged();

    PhraseEditor &editor_;
    TSide side_;
    QModelIndexList persistent_; // during a change: the indexes that follow their rows
    std::vector<std::pair<int, int>> persistentRows_; // and their editor rows and columns
    RowCountModel rowCounts_;
};

// The in-place editor: wraps like the row, Enter accepts, and it never takes a line break.
class PhraseTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit PhraseTextEdit(QWidget *parent = nullptr);
    int Row = -1; // the destination row it edits
    void Select(qsizetype position, qsizetype length);
signals:
    void Accepted();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
};

class PhraseDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    PhraseDelegate(PhraseEditor &editor, TSide side, QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    void PaintWithContext(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;

    PhraseEditor &editor_;
    TSide side_;
};

// The trees' scroll bar: repaints when what it shows changes. A filter keystroke changes the range
// of a long list, mostly without moving the handle by a pixel.
class RowScrollBar : public QScrollBar {
    Q_OBJECT
public:
    using QScrollBar::QScrollBar;

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Look {
        QRect Handle;
        bool AtStart = false, AtEnd = false, Movable = false;
        bool operator==(const Look &other) const = default;
    };
    Look Shown() const;
    std::optional<Look> painted_;
};

// A table without headers: its rows are of one height except the one being edited, so that a
// million rows cost the view a few bytes each and a filter keystroke no walk through them all.
class PhraseTreeView : public QTableView {
    Q_OBJECT
public:
    static constexpr int PositionWidth = 30;
    static constexpr int MarkerWidth = 25;

    PhraseTreeView(PhraseEditor &editor, TSide side, QWidget *parent = nullptr);
    PhraseTreeModel *Model() const { return model_; }
    TSide Side() const { return side_; }
    // The edited row and its partner grow; every other row has the default height.
    void ApplyRowHeights();
    // Accepts an edit in progress, as leaving the editor would; false when its text was refused
    // and the editor stays open.
    bool FinishEditing();
    // The person asked to accept (Enter, closing): a refusal is told again even if told before.
    void ForgetRefusal() { toldEditor_ = nullptr; }
    // Height that a text needs in the text column, wrapped at its width.
    int TextHeight(const QString &text) const;

signals:
    void HintRequested(int row);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

protected slots:
    // A refused text keeps its editor open with the offending character selected.
    void commitData(QWidget *editor) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void Clicked(const QModelIndex &index);
    void HoldEditor(PhraseTextEdit *edit, const TextRefusal &refusal);

    QPointer<PhraseTextEdit> heldEditor_;
    int grownRow_ = -1; // the view row given the edited row's height
    // One click away both moves the current row and takes the focus: tell a refusal only once.
    QPointer<PhraseTextEdit> toldEditor_;
    QString toldText_;

    PhraseEditor &editor_;
    TSide side_;
    PhraseTreeModel *model_;
};
