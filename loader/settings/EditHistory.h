#pragma once
// Undo and redo of the installer's edits in the parameter trees. Each step keeps the values of
// every node before and after one edit, so undoing puts back exactly what was there, whatever
// the edit touched (an option, a shared assigned value, a whole chapter put back).
// Qt's own undo stack lives in Qt Gui; the settings logic links Qt Core only.
#include <QObject>
#include <cstdint>
#include <vector>

struct TreeNodeValues {
    uint8_t Number = 0, Value1 = 0, Value2 = 0;
    bool Checked = false;
    bool operator==(const TreeNodeValues &) const = default;
};
// The values of the nodes of both trees, in tree order (VT first).
using TreeValues = std::vector<TreeNodeValues>;

class EditHistory : public QObject {
    Q_OBJECT
public:
    explicit EditHistory(QObject *parent = nullptr) : QObject(parent) {}

    // An edit took the trees from before to after; a step that changed nothing is not kept.
    // A new edit drops the steps that were undone.
    void Record(TreeValues before, TreeValues after);
    // The values to put back, or nullptr when there is nothing to undo (redo).
    const TreeValues *Undo();
    const TreeValues *Redo();
    // A new reading (or loaded template) starts a new history.
    void Clear();

    bool CanUndo() const { return done_ > 0; }
    bool CanRedo() const { return done_ < steps_.size(); }
    size_t Steps() const { return steps_.size(); }

signals:
    void changed();

private:
    struct Step {
        TreeValues before, after;
    };
    std::vector<Step> steps_;
    size_t done_ = 0;
};
