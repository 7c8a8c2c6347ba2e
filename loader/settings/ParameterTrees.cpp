/*
 * Keeps the VT and VST2 parameter trees and a function map of function numbers and byte values in
 * step with each other. Module data arrives in chunks: FunctionListChunk, whose first chunk
 * forgets the previous module, then ValuesChunk. ApplyMapToTrees writes the map into the trees:
 * referenced functions set option values and flag checks, the other functions pick an option or
 * value under their function row, and a few numbers also feed the PIN field, the learned text and
 * the last event texts. StoreTreesToMap writes the tree state back into the map. The cell helpers
 * turn stored bytes into shown numbers (byte × step) and typed text back into bytes, and an edit
 * is copied to every option of the same tree that keeps its value in the same function.
 */
#include "ParameterTrees.h"
#include "LanguageEngine.h"
#include "CodePages.h"

#include <QLocale>
#include <cmath>

TParameterTrees::TParameterTrees(QObject *parent) : QObject(parent)
{
    vt_.setParent(this);
    vst2_.setParent(this);
    // Edits are marked once the burst of changes that made them is over.
    editsTimer.setSingleShot(true);
    // A single-shot timer with a zero interval fires once the event loop runs again, and each
    // nodeChanged restarts it, so a burst of changes made in one pass ends in one RefreshEdits
    // call.
    editsTimer.setInterval(0);
    connect(&editsTimer, &QTimer::timeout, this, [this] {
        // The filter is applied again only when RefreshEdits reports a change while the
        // changed-only filter is on.
        if (RefreshEdits() && filterChangedOnly_)
            ApplyFilter(filterText_, filterChangedOnly_);
    });
    for (ParamTree *t : {&vt_, &vst2_}) {
        connect(t, &ParamTree::nodeChanged, &editsTimer, qOverload<>(&QTimer::start));
        // A description loaded anew starts without filter marks; the filter in force applies again.
        connect(t, &ParamTree::rebuilt, this, [this] {
            if (FilterActive())
                ApplyFilter(filterText_, filterChangedOnly_);
        });
    }
}

ParamTree &TParameterTrees::treeOf(const ParamNode *node)
{
    // Walks up to the root. Any root that is not VST2's counts as VT, so a node from neither tree
    // maps to VT. The node must not be null.
    const ParamNode *n = node;
    while (n->parent())
        n = n->parent();
    return n == vst2_.root() ? vst2_ : vt_;
}

bool TParameterTrees::isReferenced(uint8_t fn) const
{
    for (uint8_t r : referencedFns_)
        if (r == fn)
            return true;
    return false;
}

void TParameterTrees::addReferenced(uint8_t fn)
{
    // Function 0 is never added, and each function is added at most once.
    if (fn != 0 && !isReferenced(fn))
        referencedFns_.push_back(fn);
}

static QString asciiLower(QString s)
{
    // Only A to Z are changed, by the fixed ASCII offset, so the match below does not follow the
    // locale's case rules.
    for (QChar &c : s)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return s;
}

void TParameterTrees::SelectDescriptionLanguage(const QString &uiLanguageName)
{
    const QString ui = asciiLower(uiLanguageName);
    bool found = false;
    // The first description language whose lowercased name occurs in the lowercased UI name wins,
    // e.g. "english" inside "english (united kingdom)". Empty names are skipped because they would
    // match anything, and only the first 256 count because Current is a byte.
    for (int i = 0; i < funcLang_.Names.size() && i < 256; ++i) {
        const QString n = asciiLower(funcLang_.Names[i]);
        if (!n.isEmpty() && ui.contains(n)) {
            funcLang_.Current = uint8_t(i);
            found = true;
            break;
        }
    }
    // A language the description has no column for: English (else the first language), and the
    // page says so, rather than the trees staying in whatever language came before.
    missingDescriptionLanguage_.clear();
    // The fallback runs only when the description has languages and a UI name was given; otherwise
    // Current keeps its old value and nothing is reported missing.
    if (!found && !funcLang_.Names.isEmpty() && !uiLanguageName.isEmpty()) {
        const qsizetype english = funcLang_.Names.indexOf(QStringLiteral("English"), 0);
        // English at index 0 and English not found both give 0.
        funcLang_.Current = uint8_t(english > 0 && english < 256 ? english : 0);
        missingDescriptionLanguage_ = uiLanguageName;
    }
    languageSelected();
}

void TParameterTrees::SelectDescriptionLanguage(uint8_t index)
{
    // An index past the description's languages falls back to the first one.
    funcLang_.Current = index < funcLang_.Names.size() ? index : 0;
    missingDescriptionLanguage_.clear();
    languageSelected();
}

void TParameterTrees::languageSelected()
{
    emit languageChanged();
    vt_.repaint();
    vst2_.repaint();
}

void TParameterTrees::RefreshMessageTexts()
{
    for (size_t i = 0; i < 3; ++i)
        if (lastEventKnown_[i]) {
            const int code = lastEventCodes_[i];
            // Codes above 18 name their message directly, and lower codes are offset by 67: code 5
            // shows message 72, code 25 shows message 25.
            lastEventTexts_[i] = WideMess(code > 18 ? code : code + 67);
        }
    emit lastEventsChanged();
    emit languageChanged();
}

void TParameterTrees::ResetTrees()
{
    for (ParamTree *t : {&vt_, &vst2_}) {
        t->endEdit();
        t->forEach([t](ParamNode *n) {
            // Levels 0 and 1 collapse, except flag rows; options keep their state.
            if (n->level() < 2 && !n->Data.IsFlag)
                t->setExpanded(n, false);
        });
    }
    // The PIN text and enabled state are cleared; savable is left as it was.
    pin_.text.clear();
    pin_.enabled = false;
    treeLoaded_ = false;
    emit pinFieldChanged();
}

void TParameterTrees::KeepDescriptionState()
{
    // One entry per node in walk order, VT first then VST2. ForgetModule reads the entries back by
    // the same position, so the snapshot fits only trees of the same shape.
    descriptionState_.clear();
    for (ParamTree *t : {&vt_, &vst2_})
        t->forEach([this](ParamNode *n) {
            descriptionState_.push_back({n->Data.Number, n->Data.Value1, n->Data.Value2, n->Checked, n->Data.LiveOn});
        });
}

void TParameterTrees::ForgetModule()
{
    history_.Clear();
    fnMap_ = TFnMap{};
    // i runs across both trees, in the same order the snapshot was taken.
    size_t i = 0;
    for (ParamTree *t : {&vt_, &vst2_}) {
        t->endEdit();
        t->forEach([&](ParamNode *n) {
            // Nodes past the end of a shorter snapshot keep their data.
            if (i >= descriptionState_.size())
                return;
            const NodeState &s = descriptionState_[i++];
            n->Data.Number = s.Number;
            n->Data.Value1 = s.Value1;
            n->Data.Value2 = s.Value2;
            n->Data.LiveOn = s.LiveOn;
            // Only a changed check is touched. The other fields change without a touch, and the
            // repaint below shows them.
            if (n->Checked != s.Checked) {
                n->Checked = s.Checked;
                t->touch(n);
            }
        });
        t->repaint();
    }
    pinDigits_ = {};
    source_ = ValueSource::Edits;
    sourceFile_.clear();
    sourceMap_ = TFnMap{};
    storedBaseline_ = TFnMap{};
    lastEventCodes_ = {};
    lastEventKnown_ = {};
    lastEventTexts_ = {"-", "-", "-"};
    learnedValid_ = false;
    learnedText_.clear();
    emit learnedTextChanged(learnedText_);
    // RefreshMessageTexts then finds no known event and only emits its signals.
    ResetTrees(); // the PIN field, TreeLoaded
    RefreshMessageTexts();
}

// ---- map into the trees ----

void TParameterTrees::ApplyMapToTrees()
{
    history_.Clear(); // the values now come from the module (or a template), not from edits
    // The trees collapse and the PIN field clears first, then both trees take the map. Only after
    // that are sourceMap_ and the stored baseline copied, so the baseline matches what the trees
    // now hold.
    ResetTrees();
    applyMapToTree(vt_);
    applyMapToTree(vst2_);
    sourceMap_ = fnMap_;
    storedBaseline_ = StoredMap();
    emit programSourceDue(learnedValid_);
}

void TParameterTrees::ApplyMap(const TFnMap &map)
{
    fnMap_ = map;
    ApplyMapToTrees();
}

void TParameterTrees::TakeTemplateSource(const QString &fileName)
{
    // Only records where the values came from; the values themselves still come through ApplyMap.
    source_ = ValueSource::Template;
    sourceFile_ = fileName;
}

bool TParameterTrees::TemplateCarriesPin() const
{
    if (source_ != ValueSource::Template)
        return false;
    // Functions 1 to 4 are the PIN digits, as applySpecial reads them.
    for (const TFnMapEntry &e : sourceMap_.Entries)
        if (e.Fn >= 1 && e.Fn <= 4)
            return true;
    return false;
}

void TParameterTrees::applyMapToTree(ParamTree &tree)
{
    for (const TFnMapEntry &e : fnMap_.Entries) {
        if (e.Fn == 0 || e.Fn == 0xFF)
            continue;
        // Referenced functions go into option values and flags; every other function goes through
        // applyFunction.
        if (isReferenced(e.Fn))
            applyReferenced(tree, e.Fn, e.Value);
        else
            applyFunction(tree, e.Fn, e.Value);
    }
    tree.repaint();
}

void TParameterTrees::applyReferenced(ParamTree &tree, uint8_t fn, uint8_t value)
{
    tree.forEach([&](ParamNode *n) {
        TDescriptionNode &d = n->Data;
        if (n->isParameter()) {
            bool changed = false;
            // Every option whose first or second assigned function is fn takes the byte, in any
            // chapter of this tree.
            if (d.AssignedFn1 == fn) {
                d.Value1 = value;
                changed = true;
            }
            if (d.AssignedFn2 == fn) {
                d.Value2 = value;
                changed = true;
            }
            if (changed)
                tree.touch(n);
        } else if (n->level() == 1 && d.IsFlag && d.Number == fn) {
            // A flag row numbered fn is checked when the value has any bit of its mask
            // AssignedFn1. With mask 0x04, value 0x06 checks it and 0x02 clears it. Its chapter
            // opens and the tree counts as loaded.
            treeLoaded_ = true;
            tree.setExpanded(n->parent(), true);
            tree.setChecked(n, (value & d.AssignedFn1) != 0);
        }
    });
}

void TParameterTrees::applySpecial(uint8_t fn, uint8_t value)
{
    switch (fn) {
    case 0x57:
        emit fn57Arrived(value);
        break;
    case 0x71:
    case 0x72:
    case 0x73: {
        // 0x71 to 0x73 fill event slots 0 to 2.
        const int i = fn - 0x71;
        lastEventCodes_[size_t(i)] = value;
        lastEventKnown_[size_t(i)] = true;
        RefreshMessageTexts();
        break;
    }
    case 1:
    case 2:
    case 3:
    case 4:
        pinDigits_[size_t(fn - 1)] = value;
        // Only digit 4 publishes the field, built from the four digits held at that moment: 1, 2,
        // 3, 4 give "1234".
        if (fn == 4) {
            pin_.enabled = true;
            pin_.savable = true;
            pin_.text.clear();
            for (uint8_t d : pinDigits_)
                pin_.text += QString::number(d);
            emit pinFieldChanged();
        }
        break;
    case 6:
        // 0xFF means no learned value and shows message 62.
        learnedValid_ = value != 0xFF;
        learnedText_ = learnedValid_ ? QString::number(value) : WideMess(62);
        emit learnedTextChanged(learnedText_);
        break;
    case 7:
        // Appends to the text that function 6 left, so 12 then 3 reads "12/3". This holds only
        // when 6 comes before 7 among the map entries.
        if (value != 0xFF)
            learnedText_ += "/" + QString::number(value);
        else
            learnedText_ = WideMess(62);
        emit learnedTextChanged(learnedText_);
        break;
    default:
        break;
    }
}

void TParameterTrees::applyFunction(ParamTree &tree, uint8_t fn, uint8_t value)
{
    // Runs once per tree for each non-referenced entry, so every special function is applied twice
    // per map. Function 6 rebuilds the learned text each time, so function 7's suffix does not
    // stack.
    applySpecial(fn, value);
    ParamNode *found = nullptr;
    // The first function row with this number, in walk order, is taken.
    tree.forEach([&](ParamNode *n) {
        if (!found && n->level() == 1 && n->Data.Number == fn)
            found = n;
    });
    if (!found)
        return;
    tree.setExpanded(found, true);
    tree.setExpanded(found->parent(), true);
    // A value-parameter option takes the byte as its number. Otherwise the byte picks an option by
    // its 1-based position: 3 checks child 2, and 0 or a number past the last option checks none.
    for (int i = 0; i < found->childCount(); ++i) {
        ParamNode *c = found->child(i);
        if (c->Data.IsValueParameter) {
            c->Data.Number = value;
            tree.touch(c);
            tree.touch(found);
            break;
        }
        if (i + 1 == value) {
            tree.setChecked(c, true);
            tree.touch(found);
            break;
        }
    }
}

// ---- trees into the map ----

void TParameterTrees::StoreTreesToMap()
{
    // VT is stored before VST2, so VST2 writes a function that is present in both trees last.
    storeTree(vt_);
    storeTree(vst2_);
}

void TParameterTrees::storeTree(ParamTree &tree)
{
    tree.forEach([&](ParamNode *n) {
        const TDescriptionNode &d = n->Data;
        if (n->isParameter()) {
            const uint8_t parentFn = n->parent()->Data.Number;
            if (d.IsValueParameter) {
                // A value parameter writes only its number, under its function row's number, and
                // returns before its assigned functions are read.
                fnMap_.SetMapValue(parentFn, d.Number);
                return;
            }
            if (d.AssignedFn1 != 0)
                fnMap_.SetMapValue(d.AssignedFn1, d.Value1);
            if (d.AssignedFn2 != 0)
                fnMap_.SetMapValue(d.AssignedFn2, d.Value2);
            // A checked option writes its 1-based row, so the third option stores 3, the inverse
            // of applyFunction.
            if (n->Checked)
                fnMap_.SetMapValue(parentFn, uint8_t(n->row() + 1));
        } else if (n->level() == 1 && d.IsFlag) {
            // A flag row sets or clears its mask bits in its own function's byte.
            fnMap_.SetMapBits(d.Number, d.AssignedFn1, n->Checked);
        }
    });
}

void TParameterTrees::SetLiveFlagStates(uint32_t bits)
{
    for (ParamTree *t : {&vt_, &vst2_}) {
        // Only the first chapter whose first child is a flag holds live flags; a tree without one
        // just repaints.
        ParamNode *chapter = nullptr;
        for (const auto &c : t->root()->children())
            if (c->childCount() > 0 && c->child(0)->Data.IsFlag) {
                chapter = c.get();
                break;
            }
        if (!chapter) {
            t->repaint();
            continue;
        }
        for (const auto &c : chapter->children()) {
            TDescriptionNode &d = c->Data;
            // The mask is shifted into byte Number % 4 of the 32-bit word: Number 0x26 gives byte
            // 2, so mask 0x04 tests bit 0x040000. A row that is not a flag stays off.
            const uint32_t mask = uint32_t(d.AssignedFn1) << (8 * (d.Number % 4));
            const bool on = d.IsFlag && (mask & bits) != 0;
            if (d.LiveOn != on) {
                d.LiveOn = on;
                t->touch(c.get());
            }
        }
    }
}

// ---- arrivals ----

void TParameterTrees::FunctionListChunk(int idx, const std::vector<uint8_t> &numbers, int chunkLength)
{
    // Chunk 0 starts a new module, so the previous module's map and history are dropped and the
    // kept description state comes back first.
    if (idx == 0)
        ForgetModule();
    for (size_t k = 0; k < numbers.size(); ++k) {
        // Position is idx × chunkLength + k, so chunk 2 of length 16 fills 32 to 47. Positions
        // outside the map are dropped.
        const long pos = long(idx) * chunkLength + long(k);
        if (pos >= 0 && pos < TFnMap::Size)
            fnMap_[int(pos)].Fn = numbers[k];
    }
}

void TParameterTrees::ValuesChunk(int idx, const std::vector<uint8_t> &values)
{
    if (idx == 0) {
        ResetTrees();
        fnMap_.clearValues();
    }
    for (size_t k = 0; k < values.size(); ++k) {
        // This chunk's own size is the stride, so idx 1 with 16 values fills 16 to 31.
        const long pos = long(idx) * long(values.size()) + long(k);
        if (pos >= 0 && pos < TFnMap::Size)
            fnMap_[int(pos)].Value = values[k];
    }
    // The trees take the map after every chunk, not only after the last one.
    ApplyMapToTrees();
}

bool TParameterTrees::FunctionValue(uint8_t fn, uint8_t value)
{
    bool any = false;
    // Every entry with this function takes the value. The trees are not updated, and false means
    // the function is not in the map.
    for (TFnMapEntry &e : fnMap_.Entries)
        if (e.Fn == fn) {
            e.Value = value;
            any = true;
        }
    return any;
}

// ---- PIN ----

void TParameterTrees::SetPinText(const QString &text)
{
    // Keeps at most the first four characters that DigitsOnly returns; an unchanged text emits
    // nothing.
    const QString t = DigitsOnly(text).left(4);
    if (t == pin_.text)
        return;
    pin_.text = t;
    emit pinFieldChanged();
}

bool TParameterTrees::IsValidPin(const QString &pin)
{
    // Exactly four characters, each 1 to 9: "1234" passes, while "1203" and "123" fail.
    if (pin.size() != 4)
        return false;
    for (QChar c : pin)
        if (c < u'1' || c > u'9')
            return false;
    return true;
}

// ---- cells ----

QString TParameterTrees::FormatNumber(double v)
{
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    // At most 15 significant digits, so 0.1 × 3 shows as 0.3 rather than 0.30000000000000004, and
    // with no group separator 1000 shows as "1000".
    return l.toString(v, 'g', 15);
}

bool TParameterTrees::ReadNumber(const QString &text, double *out)
{
    QLocale l;
    // The current locale is tried first, then the C locale; *out is written only when a reading
    // succeeds.
    bool ok = false;
    double v = l.toDouble(text, &ok);
    if (!ok)
        v = QLocale::c().toDouble(text, &ok);
    // A comma typed for the decimal point, whatever the locale.
    if (!ok && text.count(u',') == 1 && !text.contains(u'.'))
        v = QLocale::c().toDouble(QString(text).replace(u',', u'.'), &ok);
    if (ok)
        *out = v;
    return ok;
}

QString TParameterTrees::CellText(const ParamNode *node, int column) const
{
    const TDescriptionNode &d = node->Data;
    const int lang = funcLang_.Current;
    switch (node->level()) {
    case 0:
        return column == NameColumn ? LangText(d.Names, lang) : QString();
    case 1:
        if (column != NameColumn)
            return {};
        if (d.IsFlag)
            return LangText(d.Names, lang);
        // A function row shows message 87, its number in upper-case hex and its name, so number 26
        // gives "1A - " before the name.
        return WideMess(87) + QString::number(d.Number, 16).toUpper() + " - " + LangText(d.Names, lang);
    case 2:
        if (column == NameColumn)
            return QString::number(node->row() + 1) + ") " + LangText(d.Names, lang);
        if (column == Param1Column) {
            // Shown values are the stored byte × step: Value1 40 with Step1 0.5 shows "20"
            // followed by the caption.
            if (d.IsValueParameter)
                return FormatNumber(d.Number * d.Step1) + " " + LangText(d.Fn1Captions, lang);
            if (d.AssignedFn1 != 0)
                return FormatNumber(d.Value1 * d.Step1) + " " + LangText(d.Fn1Captions, lang);
            return {};
        }
        if (column == Param2Column && d.AssignedFn2 != 0)
            return FormatNumber(d.Value2 * d.Step2) + " " + LangText(d.Fn2Captions, lang);
        return {};
    default:
        return {};
    }
}

QString TParameterTrees::HintText(const ParamNode *node) const
{
    return LangText(node->Data.Hints, funcLang_.Current);
}

QString TParameterTrees::CollapsedSummary(const ParamNode *node) const
{
    if (!node->isFunction() || node->childCount() == 0)
        return {};
    const ParamNode *first = node->child(0);
    // A value parameter's raw number is shown here, not multiplied by its step as in its cell.
    if (first->Data.IsValueParameter)
        return QString::number(first->Data.Number);
    for (int i = 0; i < node->childCount(); ++i) {
        const ParamNode *c = node->child(i);
        // Otherwise the summary is the first checked radio option, as "2 - name"; with none
        // checked it is empty.
        if (c->Check == CheckType::Radio && c->Checked)
            return QString::number(i + 1) + " - " + LangText(c->Data.Names, funcLang_.Current);
    }
    return {};
}

bool TParameterTrees::CanEdit(const ParamNode *node, int column) const
{
    if (!node->isParameter() || node->Data.IsFlag || !Available(node))
        return false;
    // An option with an assigned function is editable only while it is checked and its function is
    // known; a value parameter needs neither.
    const TDescriptionNode &d = node->Data;
    // A zero step cannot turn a shown value back into a stored one.
    if (column == Param1Column)
        return (d.IsValueParameter || (d.AssignedFn1 != 0 && node->Checked && functionKnown(d.AssignedFn1))) &&
               d.Step1 != 0;
    if (column == Param2Column)
        return d.AssignedFn2 != 0 && node->Checked && functionKnown(d.AssignedFn2) && d.Step2 != 0;
    return false;
}

TParameterTrees::EditRange TParameterTrees::EditRangeFor(const ParamNode *node, int column) const
{
    const TDescriptionNode &d = node->Data;
    // Bounds and value are in shown units, stored × step: Min1 0, Max1 200 and Step1 0.5 give 0 to
    // 100 in steps of 0.5. Any column other than Param2 reads the first value.
    EditRange r;
    if (column == Param2Column) {
        r.minimum = d.Min2 * d.Step2;
        r.maximum = d.Max2 * d.Step2;
        r.step = d.Step2;
        r.value = d.Value2 * d.Step2;
    } else {
        r.minimum = d.Min1 * d.Step1;
        r.maximum = d.Max1 * d.Step1;
        r.step = d.Step1;
        r.value = (d.IsValueParameter ? d.Number : d.Value1) * d.Step1;
    }
    return r;
}

void TParameterTrees::NewCellText(ParamTree &tree, ParamNode *node, int column, const QString &text)
{
    if (!node->isParameter() || (column != Param1Column && column != Param2Column))
        return;
    if (DigitsOnly(text).isEmpty())
        return;
    double number = 0;
    if (!ReadNumber(text.trimmed(), &number))
        return;
    TDescriptionNode &d = node->Data;
    const bool second = column == Param2Column;
    const double step = second ? d.Step2 : d.Step1;
    if (step == 0)
        return;
    const double minimum = second ? d.Min2 : d.Min1;
    const double maximum = second ? d.Max2 : d.Max1;
    // The typed number goes back to stored units and is clamped. With step 0.5 and Max 200, "300"
    // gives 600 and then 200, and "20.25" gives 40.5, which rounds to 40.
    double value = number / step;
    if (value < minimum)
        value = minimum;
    // Written this way so that a NaN also ends at the maximum.
    if (!(value <= maximum))
        value = maximum;
    const uint8_t stored = uint8_t(std::nearbyint(value)); // the default rounding mode: ties to even
    StoreCellValue(tree, node, column, stored);
}

void TParameterTrees::StoreCellValue(ParamTree &tree, ParamNode *node, int column, uint8_t stored)
{
    TDescriptionNode &d = node->Data;
    const bool second = column == Param2Column;
    uint8_t fn = 0;
    // A value parameter keeps the byte only as its own number, so no other option changes.
    if (!second && d.IsValueParameter) {
        d.Number = stored;
    } else if (!second && d.AssignedFn1 != 0) {
        fn = d.AssignedFn1;
    } else if (second && d.AssignedFn2 != 0) {
        fn = d.AssignedFn2;
    }
    if (fn != 0) {
        // Every option that keeps its value in the same function shows the new value.
        tree.forEach([&](ParamNode *n) {
            if (!n->isParameter())
                return;
            bool changed = false;
            if (n->Data.AssignedFn1 == fn) {
                n->Data.Value1 = stored;
                changed = true;
            }
            if (n->Data.AssignedFn2 == fn) {
                n->Data.Value2 = stored;
                changed = true;
            }
            if (changed)
                tree.touch(n);
        });
        // The edited node's own value is set as well; options in the other tree are left alone.
        if (second)
            d.Value2 = stored;
        else
            d.Value1 = stored;
    }
    // The parent function row is touched too, because its collapsed summary is built from its
    // children.
    tree.touch(node);
    if (node->parent())
        tree.touch(node->parent());
}
