#pragma once
// The node record of the two parameter trees and the trees themselves, kept apart from any
// widget so the map logic and the description parser run without a window.
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Fields are grouped by size so that the node holds no padding: a big description has thousands.
struct TDescriptionNode {
    QStringList Names;
    QStringList Hints;
    QStringList Fn1Captions;
    QStringList Fn2Captions;
    double Step1 = 0;
    double Step2 = 0;
    uint8_t Number = 0;
    bool IsValueParameter = false;
    bool IsFlag = false;
    uint8_t Min1 = 0, Max1 = 0;
    uint8_t Min2 = 0, Max2 = 0;
    uint8_t AssignedFn1 = 0;
    uint8_t Value1 = 0;
    uint8_t AssignedFn2 = 0;
    uint8_t Value2 = 0;
    bool LiveOn = false;
    uint8_t TableMask = 0;
};

// Description languages: names from the "#LANGUAGE" line and the one in use.
struct TFuncLang {
    QStringList Names;
    uint8_t Current = 0;
};

// Text of a per-language list in language lang; empty when the list is shorter.
QString LangText(const QStringList &list, int lang);

enum class CheckType : uint8_t { None, CheckBox, Radio };

class ParamNode {
public:
    TDescriptionNode Data;
    CheckType Check = CheckType::None;
    bool Checked = false;
    bool Enabled = true;   // a fixed-on flag is disabled
    bool MultiLine = false;
    bool Expanded = false;
    bool Visible = true;
    // Left visible by the search field and "Changed only" (apart from Visible, which the car
    // page's program source decides).
    bool Matched = true;
    // Holds a value that differs from the module's last reading (an edit not saved yet).
    bool Edited = false;
    bool Shown() const { return Visible && Matched; }

    ParamNode *parent() const { return parent_; }
    const std::vector<std::unique_ptr<ParamNode>> &children() const { return children_; }
    int childCount() const { return int(children_.size()); }
    ParamNode *child(int i) const { return children_[size_t(i)].get(); }
    // Position among its siblings, from 0.
    int row() const;
    // 0 chapter, 1 function or flag, 2 parameter; the invisible root is -1.
    int level() const;
    bool isChapter() const { return level() == 0; }
    bool isParameter() const { return level() == 2; }
    // A level-1 node that is no flag.
    bool isFunction() const { return level() == 1 && !Data.IsFlag; }

private:
    friend class ParamTree;
    ParamNode *parent_ = nullptr;
    std::vector<std::unique_ptr<ParamNode>> children_;
};

// One parameter tree (VT or VST2). Changes go through it so views hear of them.
class ParamTree : public QObject {
    Q_OBJECT
public:
    explicit ParamTree(const QString &name, QObject *parent = nullptr);
    const QString &name() const { return name_; }
    ParamNode *root() { return &root_; }
    const ParamNode *root() const { return &root_; }

    void clear();
    ParamNode *addChild(ParamNode *parent);
    // Every node below the root, parents before children, in tree order.
    void forEach(const std::function<void(ParamNode *)> &f);

    // A radio option unchecks its checked siblings; a disabled node keeps its state.
    void setChecked(ParamNode *node, bool checked);
    void setExpanded(ParamNode *node, bool expanded);
    void setVisible(ParamNode *node, bool visible);
    void setMatched(ParamNode *node, bool matched);
    void setAllExpanded(bool expanded);
    // Tells the views that the node's texts or looks changed.
    void touch(ParamNode *node) { emit nodeChanged(node); }
    void repaint() { emit repaintAll(); }
    // Structure edits (loading) are bracketed so models can reset once.
    void beginRebuild() { emit aboutToRebuild(); }
    void endRebuild() { emit rebuilt(); }
    // Closes an open cell editor, keeping its value.
    void endEdit() { emit endEditRequested(); }

signals:
    void aboutToRebuild();
    void rebuilt();
    void nodeChanged(ParamNode *node);
    void expandedChanged(ParamNode *node);
    void visibilityChanged(ParamNode *node);
    void repaintAll();
    void endEditRequested();

private:
    QString name_;
    ParamNode root_;
};
