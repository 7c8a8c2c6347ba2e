// The trees' search and "Changed only" filter, and the marks of edited rows.
#include "ParameterTrees.h"

namespace {

// Bits of function fn that differ between two maps; 0 when either map lacks it.
uint8_t DiffBits(const TFnMap &a, const TFnMap &b, uint8_t fn)
{
    // For example, values 0x05 and 0x04 give 0x01; a function absent from either map counts as
    // unchanged.
    const int ia = a.find(fn), ib = b.find(fn);
    if (ia < 0 || ib < 0)
        return 0;
    return uint8_t(a[ia].Value ^ b[ib].Value);
}

} // namespace

// The current map becomes the baseline that edit marks compare against, the values count as edits
// again with no source file, and the marks are recomputed.
void TParameterTrees::RememberModuleReading()
{
    moduleMap_ = fnMap_;
    moduleMapValid_ = true;
    source_ = ValueSource::Edits;
    sourceFile_.clear();
    RefreshEdits();
}

// StoreTreesToMap writes into fnMap_, so fnMap_ is kept aside and put back. The caller gets the
// map the trees would store, and fnMap_ is left as it was.
TFnMap TParameterTrees::StoredMap()
{
    const TFnMap kept = fnMap_;
    StoreTreesToMap();
    TFnMap stored = fnMap_;
    fnMap_ = kept;
    return stored;
}

bool TParameterTrees::RefreshEdits()
{
    // Without a reading there is no baseline, and every mark is cleared.
    const TFnMap stored = moduleMapValid_ ? StoredMap() : TFnMap{};
    bool changed = false;
    for (ParamTree *tree : {&vt_, &vst2_})
        tree->forEach([&](ParamNode *n) {
            bool edited = false;
            if (moduleMapValid_) {
                const TDescriptionNode &d = n->Data;
                auto diff = [&](uint8_t fn) { return fn != 0 ? DiffBits(stored, moduleMap_, fn) : uint8_t(0); };
                if (n->level() == 1)
                    edited = d.IsFlag ? (diff(d.Number) & d.AssignedFn1) != 0 : diff(d.Number) != 0;
                else if (n->isParameter()) {
                    const uint8_t parentFn = n->parent()->Data.Number;
                    // An option is marked when its function's value differs only if it is checked,
                    // so the newly chosen option is marked and its unchecked siblings are not.
                    // Referenced functions mark the option either way.
                    edited = (d.IsValueParameter && diff(parentFn)) || diff(d.AssignedFn1) || diff(d.AssignedFn2) ||
                             (n->Checked && !d.IsValueParameter && diff(parentFn));
                }
            }
            if (n->Edited != edited) {
                n->Edited = edited;
                tree->touch(n);
                changed = true;
            }
        });
    // The signal fires only when at least one mark flipped.
    if (changed)
        emit editMarksChanged();
    return changed;
}

// The text and mode are kept in filterText_ and filterChangedOnly_. Functions can also be found by
// code: Number 10 adds "FN0A" to the searched text, and matching ignores case.
void TParameterTrees::ApplyFilter(const QString &text, bool changedOnly)
{
    filterText_ = text.trimmed();
    filterChangedOnly_ = changedOnly;
    const QString wanted = filterText_;
    auto passes = [&](const ParamNode *n) {
        if (changedOnly && !n->Edited)
            return false;
        if (wanted.isEmpty())
            return true;
        QString haystack = CellText(n, NameColumn) + u'\n' + HintText(n);
        if (n->level() == 1)
            haystack += u'\n' + QStringLiteral("FN%1").arg(n->Data.Number, 2, 16, QChar(u'0')).toUpper();
        return haystack.contains(wanted, Qt::CaseInsensitive);
    };
    for (ParamTree *tree : {&vt_, &vst2_}) {
        // A node stays when it passes, when a node below it passes (its chapter and function) or
        // when a node above it passes (the options of a function found).
        std::function<bool(ParamNode *, bool)> walk = [&](ParamNode *n, bool abovePasses) {
            const bool self = passes(n);
            bool below = false;
            for (const auto &c : n->children())
                below |= walk(c.get(), abovePasses || self);
            // A node is shown when it, a descendant or an ancestor passes; only its own pass or a
            // descendant's is reported upward.
            tree->setMatched(n, self || below || abovePasses);
            return self || below;
        };
        for (const auto &c : tree->root()->children())
            walk(c.get(), false);
    }
}
