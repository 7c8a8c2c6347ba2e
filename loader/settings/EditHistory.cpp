/*
 * Keeps edits as before/after snapshots in one list, with done_ counting the applied steps; Undo
 * and Redo move done_ and return the snapshot to put back.
 */
#include "EditHistory.h"

void EditHistory::Record(TreeValues before, TreeValues after)
{
    if (before == after)
        return;
    // Drops every undone step first: after undoing two of five steps, a new Record leaves four.
    steps_.resize(done_);
    steps_.push_back({std::move(before), std::move(after)});
    done_ = steps_.size();
    emit changed();
}

const TreeValues *EditHistory::Undo()
{
    if (!CanUndo())
        return nullptr;
    --done_;
    emit changed();
    return &steps_[done_].before;
}

const TreeValues *EditHistory::Redo()
{
    if (!CanRedo())
        return nullptr;
    ++done_;
    emit changed();
    return &steps_[done_ - 1].after;
}

void EditHistory::Clear()
{
    if (steps_.empty())
        return;
    steps_.clear();
    done_ = 0;
    emit changed();
}
