/*
 * Builds and walks the parameter trees and sends every state change through ParamTree, whose
 * setters emit only for values that actually change. Each node owns its children through
 * unique_ptr and keeps a raw parent pointer, and the invisible root anchors the level count.
 */
#include "ParamTree.h"

QString LangText(const QStringList &list, int lang)
{
    return lang >= 0 && lang < list.size() ? list[lang] : QString();
}

int ParamNode::row() const
{
    if (!parent_)
        return 0;
    const auto &siblings = parent_->children_;
    // A linear scan of the parent's list, so finding the row costs one comparison per earlier
    // sibling.
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this)
            return int(i);
    return 0;
}

int ParamNode::level() const
{
    // Starts at -1, so the root gives -1 and a chapter under the root gives 0. A parameter under a
    // function under a chapter counts three parents and gives 2.
    int l = -1;
    for (const ParamNode *p = parent_; p; p = p->parent_)
        ++l;
    return l;
}

ParamTree::ParamTree(const QString &name, QObject *parent) : QObject(parent), name_(name)
{
    setObjectName(name);
}

void ParamTree::clear()
{
    root_.children_.clear();
}

ParamNode *ParamTree::addChild(ParamNode *parent)
{
    auto node = std::make_unique<ParamNode>();
    node->parent_ = parent;
    parent->children_.push_back(std::move(node));
    return parent->children_.back().get();
}

// Depth-first preorder: each child comes before its own children, and siblings come in list order.
static void walk(ParamNode *n, const std::function<void(ParamNode *)> &f)
{
    for (const auto &c : n->children()) {
        f(c.get());
        walk(c.get(), f);
    }
}

void ParamTree::forEach(const std::function<void(ParamNode *)> &f)
{
    walk(&root_, f);
}

void ParamTree::setChecked(ParamNode *node, bool checked)
{
    if (!node->Enabled || node->Check == CheckType::None)
        return;
    // Only checking a radio clears its checked radio siblings. Unchecking leaves the siblings
    // alone, and non-radio siblings are never touched.
    if (checked && node->Check == CheckType::Radio && node->parent()) {
        for (const auto &s : node->parent()->children())
            if (s.get() != node && s->Check == CheckType::Radio && s->Checked) {
                s->Checked = false;
                emit nodeChanged(s.get());
            }
    }
    if (node->Checked != checked) {
        node->Checked = checked;
        emit nodeChanged(node);
    }
}

void ParamTree::setExpanded(ParamNode *node, bool expanded)
{
    if (node->Expanded == expanded)
        return;
    node->Expanded = expanded;
    emit expandedChanged(node);
}

void ParamTree::setVisible(ParamNode *node, bool visible)
{
    if (node->Visible == visible)
        return;
    node->Visible = visible;
    emit visibilityChanged(node);
}

void ParamTree::setMatched(ParamNode *node, bool matched)
{
    if (node->Matched == matched)
        return;
    node->Matched = matched;
    // Matched shares the visibility signal with Visible because a row shows only when Shown()
    // holds both.
    emit visibilityChanged(node);
}

void ParamTree::setAllExpanded(bool expanded)
{
    forEach([&](ParamNode *n) {
        if (n->childCount() > 0)
            setExpanded(n, expanded);
    });
}
