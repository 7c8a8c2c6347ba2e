/*
 * Declares the item model that exposes one parameter tree to Qt views, and the custom roles
 * through which the delegate reads node state and writes check changes. It holds references to
 * TParameterTrees and the ParamTree, so both must outlive it.
 */
#pragma once
// Qt's model over one parameter tree: three columns, texts and hints from TParameterTrees.
#include <QAbstractItemModel>

class ParamNode;
class ParamTree;
class TParameterTrees;

class ParamTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // The custom roles start above Qt::UserRole. Besides EditRole, CheckedRole is the only role
    // setData accepts.
    enum Role { NodeRole = Qt::UserRole + 1, CheckKindRole, CheckedRole, CheckEnabledRole, AvailableRole, EditedRole };

    ParamTreeModel(TParameterTrees &trees, ParamTree &tree, QObject *parent = nullptr);

    ParamNode *nodeAt(const QModelIndex &index) const;
    QModelIndex indexOf(const ParamNode *node, int column = 0) const;
    TParameterTrees &trees() const { return trees_; }
    ParamTree &tree() const { return tree_; }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Column titles come from messages 57 to 59; these stand in until a language is applied.
    static QString ColumnTitle(int column);

signals:
    void repaintRequested();

private:
    TParameterTrees &trees_;
    ParamTree &tree_;
    // True between the tree's aboutToRebuild and rebuilt signals; index, rowCount and the
    // nodeChanged handler consult it.
    bool resetting_ = false;
};
