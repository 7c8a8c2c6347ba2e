// The installer's edits in the trees: typed values checked against range and step, settings put
// back to the module's reading, undo and redo.
#include "LanguageEngine.h"
#include "MessageNumbers.h"
#include "ParameterTrees.h"

#include <algorithm>
#include <cmath>

// Cells that cannot be edited, and text that holds no finite number once the unit is stripped, get
// the default-constructed CellInput. Otherwise the number is turned into whole steps and checked.
// For example, with step 0.5 and unit "V", the text "12.5 V" becomes "12.5", which is 25 steps; if
// 25 lies within Min..Max, 25 is stored.
TParameterTrees::CellInput TParameterTrees::CheckCellText(const ParamNode *node, int column,
                                                          const QString &text) const
{
    CellInput in;
    if (!CanEdit(node, column))
        return in;
    QString t = text.trimmed();
    const QString unit = UnitText(node, column);
    // The unit is optional: it is removed only when it ends the text, so "12.5" and "12.5 V" read
    // alike.
    if (!unit.isEmpty() && t.endsWith(unit))
        t = t.chopped(unit.size()).trimmed();
    double number = 0;
    if (t.isEmpty() || !ReadNumber(t, &number) || !std::isfinite(number))
        return in;
    const TDescriptionNode &d = node->Data;
    const bool second = column == Param2Column;
    const double step = second ? d.Step2 : d.Step1;
    const double lowest = second ? d.Min2 : d.Min1;
    const double highest = second ? d.Max2 : d.Max1;
    // Min, Max and the stored byte are counted in steps, so the typed number is divided by the
    // step before any check.
    const double value = number / step;
    // Shown values are products of a decimal step: allow for the binary rounding of both.
    const double slack = 1e-6 * std::max(1.0, std::abs(value));
    // Taking min and max lets a description give its limits in either order.
    if (value < std::min(lowest, highest) - slack || value > std::max(lowest, highest) + slack) {
        in.problem = CellInput::OutOfRange;
        return in;
    }
    const double whole = std::nearbyint(value);
    if (std::abs(value - whole) > slack) {
        in.problem = CellInput::OffStep;
        return in;
    }
    in.problem = CellInput::Fine;
    // The byte keeps the whole step count; the clamp keeps the conversion within 0..255.
    in.stored = uint8_t(std::clamp(whole, 0.0, 255.0));
    return in;
}

// Rejected text changes nothing and records no undo step; accepted text becomes one undo step from
// the values before the store to those after it.
bool TParameterTrees::EditCell(ParamNode *node, int column, const QString &text)
{
    const CellInput in = CheckCellText(node, column, text);
    if (!in.ok())
        return false;
    TreeValues before = CaptureValues();
    StoreCellValue(treeOf(node), node, column, in.stored);
    history_.Record(std::move(before), CaptureValues());
    return true;
}

// Options of a function the module does not list are ignored. Each accepted check is one undo
// step.
void TParameterTrees::CheckByUser(ParamNode *node, bool checked)
{
    if (!Available(node))
        return;
    TreeValues before = CaptureValues();
    ParamTree &tree = treeOf(node);
    tree.setChecked(node, checked);
    if (node->parent())
        tree.touch(node->parent()); // the collapsed summary follows the checked option
    history_.Record(std::move(before), CaptureValues());
}

// The caption in the current function language serves both as the unit shown after a value and as
// the suffix stripped from typed text.
QString TParameterTrees::UnitText(const ParamNode *node, int column) const
{
    return LangText(column == Param2Column ? node->Data.Fn2Captions : node->Data.Fn1Captions, funcLang_.Current)
        .trimmed();
}

// Both bounds carry the unit when there is one; the step is shown bare.
QString TParameterTrees::RangeText(const ParamNode *node, int column) const
{
    const EditRange r = EditRangeFor(node, column);
    const QString unit = UnitText(node, column);
    auto shown = [&](double v) { return unit.isEmpty() ? FormatNumber(v) : FormatNumber(v) + u' ' + unit; };
    return WideMess(EditRangeMessage).arg(shown(r.minimum), shown(r.maximum), FormatNumber(r.step));
}

// Builds the module's reading of a node as text: empty with no valid reading, for a null node or
// above level 1, and for functions the reading lacks. A flag shows on or off by its bit. A
// function shows its value scaled by its value parameter's step, or as a 1-based option: v=2 gives
// "2) " plus the second child's name, and an out-of-range v shows as a bare number. Options add
// the values of the functions they reference, and all parts are joined with "; ".
QString TParameterTrees::ModuleValueText(const ParamNode *node) const
{
    if (!moduleMapValid_ || !node || node->level() < 1)
        return {};
    const TDescriptionNode &d = node->Data;
    auto held = [this](uint8_t fn, uint8_t *v) {
        const int i = moduleMap_.find(fn);
        // Function 0 stands for no function assigned.
        if (fn == 0 || i < 0)
            return false;
        *v = moduleMap_[i].Value;
        return true;
    };
    uint8_t v = 0;
    if (d.IsFlag)
        return held(d.Number, &v) ? WideMess((v & d.AssignedFn1) ? FlagOnMessage : FlagOffMessage) : QString();
    // A function is its own node at level 1; a deeper node's function is its parent.
    const ParamNode *function = node->level() == 1 ? node : node->parent();
    QStringList parts;
    if (held(function->Data.Number, &v) && function->childCount() > 0) {
        const ParamNode *first = function->child(0);
        if (first->Data.IsValueParameter) {
            const QString unit = UnitText(first, Param1Column);
            parts << (FormatNumber(v * first->Data.Step1) + (unit.isEmpty() ? QString() : u' ' + unit));
        } else if (v >= 1 && v <= function->childCount()) {
            parts << QStringLiteral("%1) %2").arg(v).arg(LangText(function->child(v - 1)->Data.Names, funcLang_.Current));
        } else {
            parts << QString::number(v);
        }
    }
    if (node->isParameter() && !d.IsValueParameter)
        for (int column : {int(Param1Column), int(Param2Column)}) {
            const uint8_t fn = column == Param1Column ? d.AssignedFn1 : d.AssignedFn2;
            const double step = column == Param1Column ? d.Step1 : d.Step2;
            if (held(fn, &v)) {
                const QString unit = UnitText(node, column);
                parts << (FormatNumber(v * step) + (unit.isEmpty() ? QString() : u' ' + unit));
            }
        }
    return parts.join(QStringLiteral("; "));
}

// A map whose entries are all 0 or 0xFF counts as no list yet, so every function is taken as known
// until a real entry appears.
bool TParameterTrees::functionKnown(uint8_t fn) const
{
    // Before a function list arrives nothing is known to be missing.
    for (const TFnMapEntry &e : fnMap_.Entries)
        if (e.Fn != 0 && e.Fn != 0xFF)
            return fnMap_.has(fn);
    return true;
}

bool TParameterTrees::Available(const ParamNode *node) const
{
    // The root and anything above the function level are always available.
    if (!node || node->level() < 1)
        return true;
    const ParamNode *function = node->level() == 1 ? node : node->parent();
    return functionKnown(function->Data.Number);
}

// Collects the Edited marks that RefreshEdits sets, over both trees.
bool TParameterTrees::AnyEdited() const
{
    bool any = false;
    for (const ParamTree *t : {&vt_, &vst2_})
        const_cast<ParamTree *>(t)->forEach([&](ParamNode *n) { any |= n->Edited; });
    return any;
}

// ---- back to the module's value ----

void TParameterTrees::revertFunction(ParamTree &tree, ParamNode *function)
{
    // A function missing from the reading leaves the tree as it is.
    const int i = moduleMap_.find(function->Data.Number);
    if (i < 0)
        return;
    const uint8_t v = moduleMap_[i].Value;
    bool matched = false;
    // A value parameter takes the raw value as its Number. Otherwise v is a 1-based option index:
    // v=3 checks the child at k=2.
    for (int k = 0; k < function->childCount(); ++k) {
        ParamNode *c = function->child(k);
        if (c->Data.IsValueParameter) {
            if (c->Data.Number != v) {
                c->Data.Number = v;
                tree.touch(c);
            }
            matched = true;
            break;
        }
        if (k + 1 == v) {
            tree.setChecked(c, true);
            matched = true;
            break;
        }
    }
    // A value that no option stands for: none is checked, so storing leaves the module's value.
    if (!matched)
        for (const auto &c : function->children())
            if (c->Check == CheckType::Radio)
                tree.setChecked(c.get(), false);
    // Touched in every case so that the function's summary row is redrawn.
    tree.touch(function);
}

// Every parameter in the tree that references fn in either slot takes the module's value. Function
// 0, or one the reading lacks, changes nothing.
void TParameterTrees::revertReferenced(ParamTree &tree, uint8_t fn)
{
    const int i = fn != 0 ? moduleMap_.find(fn) : -1;
    if (i < 0)
        return;
    const uint8_t v = moduleMap_[i].Value;
    tree.forEach([&](ParamNode *n) {
        if (!n->isParameter())
            return;
        bool changed = false;
        if (n->Data.AssignedFn1 == fn && n->Data.Value1 != v) {
            n->Data.Value1 = v;
            changed = true;
        }
        if (n->Data.AssignedFn2 == fn && n->Data.Value2 != v) {
            n->Data.Value2 = v;
            changed = true;
        }
        if (changed)
            tree.touch(n);
    });
}

// Chapters recurse. A flag takes its check from its bit. A function reverts itself and the
// functions its options reference. A parameter reverts its whole function, siblings included, and
// its own references.
void TParameterTrees::revertNode(ParamTree &tree, ParamNode *node)
{
    const TDescriptionNode &d = node->Data;
    if (node->isChapter()) {
        for (const auto &c : node->children())
            revertNode(tree, c.get());
    } else if (node->level() == 1 && d.IsFlag) {
        const int i = moduleMap_.find(d.Number);
        if (i >= 0)
            tree.setChecked(node, (moduleMap_[i].Value & d.AssignedFn1) != 0);
    } else if (node->level() == 1) {
        revertFunction(tree, node);
        for (const auto &c : node->children()) {
            revertReferenced(tree, c->Data.AssignedFn1);
            revertReferenced(tree, c->Data.AssignedFn2);
        }
    } else if (node->isParameter()) {
        revertFunction(tree, node->parent());
        revertReferenced(tree, d.AssignedFn1);
        revertReferenced(tree, d.AssignedFn2);
    }
}

// Needs a valid reading; the whole revert is one undo step.
void TParameterTrees::RevertToModule(ParamNode *node)
{
    if (!moduleMapValid_ || !node)
        return;
    TreeValues before = CaptureValues();
    revertNode(treeOf(node), node);
    history_.Record(std::move(before), CaptureValues());
}

// Every top-level node of both trees is reverted, as one undo step.
void TParameterTrees::RevertAllToModule()
{
    if (!moduleMapValid_)
        return;
    TreeValues before = CaptureValues();
    for (ParamTree *t : {&vt_, &vst2_})
        for (const auto &c : t->root()->children())
            revertNode(*t, c.get());
    history_.Record(std::move(before), CaptureValues());
}

// ---- undo ----

TreeValues TParameterTrees::CaptureValues()
{
    // One entry per node in forEach order, vt_ first, then vst2_. RestoreValues matches entries by
    // that position, so both walks must visit the same nodes in the same order.
    TreeValues values;
    for (ParamTree *t : {&vt_, &vst2_})
        t->forEach([&](ParamNode *n) {
            values.push_back({n->Data.Number, n->Data.Value1, n->Data.Value2, n->Checked});
        });
    return values;
}

void TParameterTrees::RestoreValues(const TreeValues &values)
{
    size_t i = 0;
    for (ParamTree *t : {&vt_, &vst2_})
        t->forEach([&](ParamNode *n) {
            // A snapshot shorter than the trees leaves the remaining nodes untouched.
            if (i >= values.size())
                return;
            const TreeNodeValues &v = values[i++];
            // Unchanged nodes are skipped, so only rows that differ are redrawn along with their
            // parents.
            if (v == TreeNodeValues{n->Data.Number, n->Data.Value1, n->Data.Value2, n->Checked})
                return;
            n->Data.Number = v.Number;
            n->Data.Value1 = v.Value1;
            n->Data.Value2 = v.Value2;
            n->Checked = v.Checked;
            t->touch(n);
            if (n->parent())
                t->touch(n->parent());
        });
}

void TParameterTrees::Undo()
{
    // Open edits in both trees are ended before the history's values replace the nodes' values.
    for (ParamTree *t : {&vt_, &vst2_})
        t->endEdit();
    // Null when there is nothing to undo, and then nothing changes.
    if (const TreeValues *v = history_.Undo())
        RestoreValues(*v);
}

void TParameterTrees::Redo()
{
    for (ParamTree *t : {&vt_, &vst2_})
        t->endEdit();
    if (const TreeValues *v = history_.Redo())
        RestoreValues(*v);
}

// Returns empty for cells that cannot be edited and for acceptable text; every other outcome names
// the range.
QString TParameterTrees::CellProblemText(const ParamNode *node, int column, const QString &text) const
{
    if (!CanEdit(node, column))
        return {};
    const QString range = RangeText(node, column);
    switch (CheckCellText(node, column, text).problem) {
    case CellInput::Fine:
        return {};
    case CellInput::NoNumber:
        return WideMess(NotANumberMessage).arg(range);
    case CellInput::OutOfRange:
        return WideMess(OutOfRangeMessage).arg(range);
    case CellInput::OffStep:
        return WideMess(OffStepMessage).arg(range);
    }
    return {};
}

// Empty unless some description lacked the current function language.
QString TParameterTrees::DescriptionLanguageNote() const
{
    if (missingDescriptionLanguage_.isEmpty())
        return {};
    return WideMess(DescriptionLanguageMissingMessage)
        .arg(missingDescriptionLanguage_, LangText(funcLang_.Names, funcLang_.Current));
}
