#pragma once
// The settings description, the function map and the two parameter trees (VT on the
// "Alarm system settings" page, VST2 on the car page), with every operation that moves
// values between map and trees. No widget code: the pages and views sit on top.
#include "EditHistory.h"
#include "FnMap.h"
#include "ParamTree.h"
#include "PinField.h"

#include <QObject>
#include <QTimer>
#include <QString>
#include <array>
#include <functional>
#include <vector>

class Dialogs;

class TParameterTrees : public QObject {
    Q_OBJECT
public:
    explicit TParameterTrees(QObject *parent = nullptr);

    // Description
    const TFuncLang &FuncLang() const { return funcLang_; }
    const std::vector<uint8_t> &ReferencedFns() const { return referencedFns_; }
    // The trees themselves: their views and the car page edit them through ParamTree.
    ParamTree &VT() { return vt_; }
    const ParamTree &VT() const { return vt_; }
    ParamTree &VST2() { return vst2_; }
    const ParamTree &VST2() const { return vst2_; }

    // Function map and what the map feeds outside the trees
    const TFnMap &FnMap() const { return fnMap_; }
    // "Last events": the texts shown, from the codes of functions 0x71 to 0x73.
    const std::array<uint8_t, 3> &LastEventCodes() const { return lastEventCodes_; }
    const std::array<QString, 3> &LastEventTexts() const { return lastEventTexts_; }
    // The learned car (functions 6 and 7) as the "Learned" panel shows it.
    const QString &LearnedText() const { return learnedText_; }
    bool LearnedValid() const { return learnedValid_; }
    // A flag of the module reached the trees: its live states mean something now.
    bool TreeLoaded() const { return treeLoaded_; }

    // Where the trees' values came from, for the write plan: the module's reading (Edits) or a
    // template (its file). SourceMap is the map last applied to the trees and StoredBaseline what
    // storing the trees gave right then: a difference from it later is an edit of the person's.
    // A template's PIN shows in the PIN field, which decides the PIN at "Save".
    enum class ValueSource { Edits, Template };
    ValueSource Source() const { return source_; }
    const QString &SourceFile() const { return sourceFile_; }
    const TFnMap &SourceMap() const { return sourceMap_; }
    const TFnMap &StoredBaseline() const { return storedBaseline_; }
    // The template last loaded carries functions 1 to 4 (the PIN).
    bool TemplateCarriesPin() const;
    // The values now in the map came from a template; fileName once known (empty until then).
    void TakeTemplateSource(const QString &fileName);

    // The PIN field above VT (and the "Save PIN to template" box); pinFieldChanged says when it
    // changes.
    const PinField &Pin() const { return pin_; }

    // Parses the description; problems are shown through dialogs (fixed English texts).
    void LoadFunctionsDescription(const QString &fileName, Dialogs &dialogs);
    // How the description load went, so that an empty tree can say why it is empty.
    struct DescriptionStatus {
        // Empty: no setting could be read from it (not a description, another encoding or
        // separator); ColumnMissing: its #TOPLINE lacks a column the loader needs; TooLarge:
        // not read at all. These leave both trees empty.
        enum Kind { NotLoaded, Loaded, NotFound, Unreadable, Faulty, Empty, ColumnMissing, TooLarge } kind = NotLoaded;
        QString path;   // absolute: where the loader looked
        int line = 0;   // Faulty: the line that stopped the load
        QString column; // ColumnMissing: the column's name
        qint64 size = 0; // TooLarge: the file's size
    };
    // Descriptions above this size are refused (and said so) rather than read: the window would
    // stand still while it builds the trees. Real ones are a few tens of KB.
    static constexpr qint64 DescriptionLimit = 8 * 1024 * 1024;
    const DescriptionStatus &Description() const { return description_; }
    // In the current language; empty when the description loaded whole.
    QString DescriptionProblemText() const;
    void SelectDescriptionLanguage(const QString &uiLanguageName);
    // The description's own language number (another set of trees shows the same language).
    void SelectDescriptionLanguage(uint8_t index);
    // The UI language the description has no texts for (the trees show English instead); empty
    // when the trees are in the UI language.
    const QString &MissingDescriptionLanguage() const { return missingDescriptionLanguage_; }
    // What the page says about it, in the UI language; empty when nothing is missing.
    QString DescriptionLanguageNote() const;
    // After a change of UI language: column titles and "Last events" texts from their numbers.
    void RefreshMessageTexts();
    void ResetTrees();
    // A new module's reading begins: forget everything the previous module delivered (map,
    // node values and checks, PIN, last events, learned car), so what is shown and written
    // afterwards comes from this module only.
    void ForgetModule();

    void ApplyMapToTrees();
    // A whole map (a reading kept elsewhere, a file's) becomes the function map and fills the trees.
    void ApplyMap(const TFnMap &map);
    void StoreTreesToMap();
    void SetMapValue(uint8_t fn, uint8_t value) { fnMap_.SetMapValue(fn, value); }
    void SetMapBits(uint8_t fn, uint8_t mask, bool on) { fnMap_.SetMapBits(fn, mask, on); }
    void SetLiveFlagStates(uint32_t bits);

    // The map as the module last reported it; edits are what the trees hold apart from it.
    const TFnMap &ModuleMap() const { return moduleMap_; }
    bool ModuleMapValid() const { return moduleMapValid_; }
    // Called when a reading of the module has ended well.
    void RememberModuleReading();
    // The map that storing the trees would give, without touching FnMap.
    TFnMap StoredMap();
    // Marks the nodes whose value differs from the module's last reading (ParamNode::Edited);
    // true when any mark changed.
    bool RefreshEdits();
    // Search field and "Changed only": a node stays when its name, hint or FN number holds text
    // (in the description language in use, any case) and, with changedOnly, it is edited; its
    // chapter and function stay with it, and so do the rows below a node that stays.
    void ApplyFilter(const QString &text, bool changedOnly);
    const QString &FilterText() const { return filterText_; }
    bool FilterChangedOnly() const { return filterChangedOnly_; }
    bool FilterActive() const { return !filterText_.isEmpty() || filterChangedOnly_; }

    // Arrivals into the map. chunkLength is 8 for the module's function list, 6 through the base.
    void FunctionListChunk(int idx, const std::vector<uint8_t> &numbers, int chunkLength);
    void ValuesChunk(int idx, const std::vector<uint8_t> &values);
    // Every entry holding fn gets value; false when none does.
    bool FunctionValue(uint8_t fn, uint8_t value);

    // The PIN field: typed text is kept to digits, at most four.
    void SetPinText(const QString &text);
    static bool IsValidPin(const QString &pin);
    bool PinValid() const { return IsValidPin(pin_.text); }

    // Cells
    enum Column { NameColumn = 0, Param1Column = 1, Param2Column = 2 };
    QString CellText(const ParamNode *node, int column) const;
    QString HintText(const ParamNode *node) const;
    // The grey summary after a collapsed function's caption; empty when there is none.
    QString CollapsedSummary(const ParamNode *node) const;
    bool CanEdit(const ParamNode *node, int column) const;
    // Spin box range of an editable cell, in shown units.
    struct EditRange {
        double minimum = 0, maximum = 0, step = 1, value = 0;
    };
    EditRange EditRangeFor(const ParamNode *node, int column) const;
    // New text of an edited value cell (see CanEdit).
    void NewCellText(ParamTree &tree, ParamNode *node, int column, const QString &text);
    // The stored byte of a value cell, shared with the options that keep it in the same function.
    void StoreCellValue(ParamTree &tree, ParamNode *node, int column, uint8_t stored);
    // A number as the installer types it: the locale's decimal separator, or a point.
    static bool ReadNumber(const QString &text, double *out);
    // A value shown to the person: general decimal, up to 15 significant digits.
    static QString FormatNumber(double v);

    ParamTree &treeOf(const ParamNode *node);

    // ---- the installer's edits: checked, refused, put back, undone ----
    // What a typed value gives: the stored byte, or why it is refused (the range and step are
    // those of the editor; a text without a number, outside the range or between two steps).
    struct CellInput {
        enum Problem { Fine, NoNumber, OutOfRange, OffStep } problem = NoNumber;
        uint8_t stored = 0;
        bool ok() const { return problem == Fine; }
    };
    CellInput CheckCellText(const ParamNode *node, int column, const QString &text) const;
    // An edit by the installer, kept for undo. A text that CheckCellText refuses changes
    // nothing and gives false.
    bool EditCell(ParamNode *node, int column, const QString &text);
    // Why CheckCellText refuses a text, with the range and step; empty when it takes it.
    QString CellProblemText(const ParamNode *node, int column, const QString &text) const;
    void CheckByUser(ParamNode *node, bool checked);
    // The unit after a cell's value ("s"), and the editor's range as the installer reads it:
    // "1 - 30 s, step 0.5".
    QString UnitText(const ParamNode *node, int column) const;
    QString RangeText(const ParamNode *node, int column) const;
    // The value of the row's setting in the module's last reading, as the row shows it
    // ("5 s", "2) On", "on"); empty when there is no reading or the module lacks it.
    QString ModuleValueText(const ParamNode *node) const;
    // Whether the module has the setting of a node: a function (or flag) missing from the
    // map's function list is shown greyed and cannot be changed. Before any function list,
    // nothing is known to be missing.
    bool Available(const ParamNode *node) const;
    // "Back to the module's value": the settings of the node (all of a chapter's or function's
    // rows) take the module's last reading again; one undo step.
    void RevertToModule(ParamNode *node);
    // "Undo all edits": every setting back to the module's last reading; one undo step.
    void RevertAllToModule();
    bool AnyEdited() const;
    EditHistory &History() { return history_; }
    const EditHistory &History() const { return history_; }
    void Undo();
    void Redo();
    TreeValues CaptureValues();
    void RestoreValues(const TreeValues &values);

signals:
    // Pin() changed.
    void pinFieldChanged();
    void lastEventsChanged();
    void languageChanged();
    // For the car page, which lives in its own library (see ConnectCarPage in loader/cars).
    // Function 0x57 arrived: the FN57 item whose stored code equals value is to be selected.
    void fn57Arrived(uint8_t value);
    // New text for the value label after "Btr:" in the "Learned" panel.
    void learnedTextChanged(const QString &text);
    // End of ApplyMapToTrees: "Current" is to be shown and selected when learnedValid, else "Auto".
    void programSourceDue(bool learnedValid);
    // The marks of edited rows changed (RefreshEdits found a difference).
    void editMarksChanged();

public:
    // Parsing the description (defined where it is parsed).
    struct DescriptionLine;
    struct DescriptionParse;

private:
    TFuncLang funcLang_;
    std::vector<uint8_t> referencedFns_;
    ParamTree vt_{"VT"};
    ParamTree vst2_{"VST2"};
    TFnMap fnMap_;
    // The module's PIN digits as functions 1 to 4 arrive; the field shows them once the fourth is in.
    std::array<uint8_t, 4> pinDigits_{};
    PinField pin_;
    std::array<uint8_t, 3> lastEventCodes_{};
    std::array<bool, 3> lastEventKnown_{};
    std::array<QString, 3> lastEventTexts_{"-", "-", "-"};
    QString learnedText_;
    bool learnedValid_ = false;
    bool treeLoaded_ = false;
    ValueSource source_ = ValueSource::Edits;
    QString sourceFile_;
    TFnMap sourceMap_;
    TFnMap storedBaseline_;
    DescriptionStatus description_;
    QString missingDescriptionLanguage_;
    TFnMap moduleMap_;
    bool moduleMapValid_ = false;
    QString filterText_;
    bool filterChangedOnly_ = false;
    EditHistory history_;
    QTimer editsTimer;

    // The values and checks of every node as the description left them, in forEach order.
    struct NodeState {
        uint8_t Number = 0, Value1 = 0, Value2 = 0;
        bool Checked = false, LiveOn = false;
    };
    std::vector<NodeState> descriptionState_;
    void KeepDescriptionState();
    void languageSelected();
    // The description's lines into the trees; false when the load ends there (said and kept).
    bool parseDescription(const QList<QByteArray> &lines, const QString &fileName, Dialogs &dialogs);
    bool parseDescriptionLine(DescriptionParse &parse, const DescriptionLine &line);
    ParamNode *addDescribedFlag(ParamNode *chapter, const DescriptionLine &line, uint8_t mask);
    void descriptionUnusable(DescriptionStatus::Kind kind, const QString &column = QString());
    void applyMapToTree(ParamTree &tree);
    void applyReferenced(ParamTree &tree, uint8_t fn, uint8_t value);
    void applyFunction(ParamTree &tree, uint8_t fn, uint8_t value);
    void applySpecial(uint8_t fn, uint8_t value);
    void storeTree(ParamTree &tree);
    bool isReferenced(uint8_t fn) const;
    bool functionKnown(uint8_t fn) const;
    void revertFunction(ParamTree &tree, ParamNode *function);
    void revertReferenced(ParamTree &tree, uint8_t fn);
    void revertNode(ParamTree &tree, ParamNode *node);
    void addReferenced(uint8_t fn);
};
