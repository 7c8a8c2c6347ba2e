/*
 * Adapts one ParamTree to Qt's item model. Every index carries its ParamNode in the internal
 * pointer, the row is the node's position among its siblings, and all three columns share one
 * node. Texts, ranges, availability and edits go to TParameterTrees, and the tree's signals become
 * model resets, dataChanged and header updates. Between aboutToRebuild and rebuilt the model
 * reports no rows and no indexes, so views never reach nodes that are being replaced.
 */
#include "ParamTreeModel.h"
#include "LanguageEngine.h"
#include "MessageNumbers.h"
#include "ParameterTrees.h"

ParamTreeModel::ParamTreeModel(TParameterTrees &trees, ParamTree &tree, QObject *parent)
    : QAbstractItemModel(parent), trees_(trees), tree_(tree)
{
    // The resetting_ guard lets repeated aboutToRebuild signals open only one reset and ignores a
    // rebuilt with no reset open, so beginResetModel and endResetModel stay paired.
    connect(&tree_, &ParamTree::aboutToRebuild, this, [this] {
        if (!resetting_) {
            resetting_ = true;
            beginResetModel();
        }
    });
    connect(&tree_, &ParamTree::rebuilt, this, [this] {
        if (resetting_) {
            resetting_ = false;
            endResetModel();
        }
    });
    // Node changes during a rebuild are dropped because the reset refreshes everything. The range
    // spans columns 0 to 2, so the whole row repaints.
    connect(&tree_, &ParamTree::nodeChanged, this, [this](ParamNode *n) {
        if (!resetting_)
            emit dataChanged(indexOf(n, 0), indexOf(n, 2));
    });
    connect(&tree_, &ParamTree::repaintAll, this, &ParamTreeModel::repaintRequested);
    // A language switch changes the column titles and the cell texts, so all three header sections
    // are refreshed and a repaint is asked for.
    connect(&trees_, &TParameterTrees::languageChanged, this, [this] {
        emit headerDataChanged(Qt::Horizontal, 0, 2);
        emit repaintRequested();
    });
}

ParamNode *ParamTreeModel::nodeAt(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<ParamNode *>(index.internalPointer()) : nullptr;
}

QModelIndex ParamTreeModel::indexOf(const ParamNode *node, int column) const
{
    // A null node and the invisible root both map to the invalid index, which Qt treats as the top
    // level.
    if (!node || !node->parent())
        return {};
    return createIndex(node->row(), column, const_cast<ParamNode *>(node));
}

QModelIndex ParamTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    const ParamNode *p = parent.isValid() ? nodeAt(parent) : tree_.root();
    // While resetting, no index is handed out, which matches rowCount returning zero.
    if (resetting_ || row < 0 || row >= p->childCount() || column < 0 || column > 2)
        return {};
    return createIndex(row, column, p->child(row));
}

QModelIndex ParamTreeModel::parent(const QModelIndex &child) const
{
    const ParamNode *n = nodeAt(child);
    // Chapters have the root as parent, and Qt represents that parent as an invalid index.
    if (!n || !n->parent() || n->parent() == tree_.root())
        return {};
    return indexOf(n->parent());
}

int ParamTreeModel::rowCount(const QModelIndex &parent) const
{
    if (resetting_)
        return 0;
    // Only column 0 owns children; otherwise views would hang subtrees under columns 1 and 2 as
    // well.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const ParamNode *p = parent.isValid() ? nodeAt(parent) : tree_.root();
    return p->childCount();
}

int ParamTreeModel::columnCount(const QModelIndex &) const
{
    return 3;
}

QVariant ParamTreeModel::data(const QModelIndex &index, int role) const
{
    const ParamNode *n = nodeAt(index);
    if (!n)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return trees_.CellText(n, index.column());
    case Qt::EditRole:
        return trees_.EditRangeFor(n, index.column()).value;
    // The lines are the hint, then either the not-in-module notice or the editable range, then the
    // module's held value for an edited node. With no lines, an empty QVariant means no tooltip
    // shows.
    case Qt::ToolTipRole: {
        QStringList lines;
        if (const QString h = trees_.HintText(n); !h.isEmpty())
            lines << h;
        if (!trees_.Available(n))
            lines << WideMess(NotInThisModuleMessage);
        else if (trees_.CanEdit(n, index.column()))
            lines << trees_.RangeText(n, index.column());
        if (n->Edited)
            if (const QString held = trees_.ModuleValueText(n); !held.isEmpty())
                lines << WideMess(InTheModuleMessage).arg(held);
        return lines.isEmpty() ? QVariant() : QVariant(lines.join(u'\n'));
    }
    case AvailableRole:
        return trees_.Available(n);
    case EditedRole:
        return n->Edited;
    case NodeRole:
        // Hands out the node pointer itself as void*, so it is usable only while that node exists
        // in the tree.
        return QVariant::fromValue(static_cast<void *>(const_cast<ParamNode *>(n)));
    case CheckKindRole:
        return int(n->Check);
    case CheckedRole:
        return n->Checked;
    case CheckEnabledRole:
        return n->Enabled;
    default:
        return {};
    }
}

bool ParamTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    ParamNode *n = nodeAt(index);
    if (!n)
        return false;
    if (role == CheckedRole) {
        // The check is refused for disabled or unavailable nodes and for nodes without an
        // indicator. Otherwise CheckByUser applies it and true is returned.
        if (!n->Enabled || !trees_.Available(n) || n->Check == CheckType::None)
            return false;
        trees_.CheckByUser(n, value.toBool());
        return true;
    }
    // A typed value outside the range or between two steps is refused, never clamped.
    if (role == Qt::EditRole)
        return trees_.EditCell(n, index.column(), value.toString());
    return false;
}

Qt::ItemFlags ParamTreeModel::flags(const QModelIndex &index) const
{
    const ParamNode *n = nodeAt(index);
    if (!n)
        return Qt::NoItemFlags;
    // A setting the module does not have is shown greyed (by the view) and cannot be changed;
    // its row still opens and shows its hint.
    if (!trees_.Available(n))
        return Qt::ItemIsEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (trees_.CanEdit(n, index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

QString ParamTreeModel::ColumnTitle(int column)
{
    // Falls back to the fixed English titles when the message text is empty. column must be 0 to 2
    // to index design[].
    const QString t = WideMess(57 + column);
    if (!t.isEmpty())
        return t;
    static const char *design[] = {"Name", "Parameter 1", "Parameter 2"};
    return QString::fromLatin1(design[column]);
}

QVariant ParamTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 3)
        return ColumnTitle(section);
    return {};
}
