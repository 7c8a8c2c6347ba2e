#pragma once
// The settings description, the function map and the two parameter trees (VT on the
// "Alarm system settings" page, VST2 on the car page), with every operation that moves
// values between map and trees. No widget code: the pages and views sit on top.
#include "FnMap.h"
#include "ParamTree.h"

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
    TFuncLang FuncLang;
    std::vector<uint8_t> ReferencedFns;
    ParamTree VT{"VT"};
    ParamTree VST2{"VST2"};

    // Function map and what the map feeds outside the trees
    TFnMap FnMap;
    std::array<uint8_t, 4> PinDigits{};
    std::array<uint8_t, 3> LastEventCodes{};
    std::array<bool, 3> LastEventKnown{};
    std::array<QString, 3> LastEventTexts{"-", "-", "-"};
    QString LearnedText;
    bool LearnedValid = false;
    bool TreeLoaded = false;

    // Where the trees' values came from, for the write plan: the module's reading (Edits) or a
    // template (its file). SourceMap is the map last applied to the trees and StoredBaseline what
    // storing the trees gave right then: a difference from it later is an edit of the person's.
    // A template's PIN shows in the PIN field, which decides the PIN at "Save".
    enum class ValueSource { Edits, Template };
    ValueSource Source = ValueSource::Edits;
    QString SourceFile;
    TFnMap SourceMap;
    TFnMap StoredBaseline;
    // The template last loaded carries functions 1 to 4 (the PIN).
    bool TemplateCarriesPin() const;

    // The PIN field above VT and the "Save PIN to template" box follow these.
    QString PinText;
    bool PinEnabled = false;
    bool SavePinEnabled = false;

    // Parses the description; problems are shown through dialogs (fixed English texts).
    void LoadFunctionsDescription(const QString &fileName, Dialogs &dialogs);
    // How the description load went, so that an empty tree can say why it is empty.
    struct DescriptionStatus {
        enum Kind { NotLoaded, Loaded, NotFound, Unreadable, Faulty } kind = NotLoaded;
        QString path; // absolute: where the loader looked
        int line = 0; // Faulty: the line that stopped the load
    };
    DescriptionStatus Description;
    // In the current language; empty when the description loaded whole.
    QString DescriptionProblemText() const;
    void SelectDescriptionLanguage(const QString &uiLanguageName);
    // After a change of UI language: column titles and "Last events" texts from their numbers.
    void RefreshMessageTexts();
    void ResetTrees();
    // A new module's reading begins: forget everything the previous module delivered (map,
    // node values and checks, PIN, last events, learned car), so what is shown and written
    // afterwards comes from this module only.
    void ForgetModule();

    void ApplyMapToTrees();
    void StoreTreesToMap();
    void SetMapValue(uint8_t fn, uint8_t value) { FnMap.SetMapValue(fn, value); }
    void SetMapBits(uint8_t fn, uint8_t mask, bool on) { FnMap.SetMapBits(fn, mask, on); }
    void SetLiveFlagStates(uint32_t bits);

    // The map as the module last reported it; edits are what the trees hold apart from it.
    TFnMap ModuleMap;
    bool ModuleMapValid = false;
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
    QString FilterText;
    bool FilterChangedOnly = false;
    bool FilterActive() const { return !FilterText.isEmpty() || FilterChangedOnly; }

private:
    QTimer editsTimer;

public:

    // Arrivals into the map. chunkLength is 8 for the module's function list, 6 through the base.
    void FunctionListChunk(int idx, const std::vector<uint8_t> &numbers, int chunkLength);
    void ValuesChunk(int idx, const std::vector<uint8_t> &values);
    // Every entry holding fn gets value; false when none does.
    bool FunctionValue(uint8_t fn, uint8_t value);

    // The PIN field: typed text is kept to digits, at most four.
    void SetPinText(const QString &text);
    static bool IsValidPin(const QString &pin);
    bool PinValid() const { return IsValidPin(PinText); }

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
    // A value shown to the person: general decimal, up to 15 significant digits.
    static QString FormatNumber(double v);

    ParamTree &treeOf(const ParamNode *node);

signals:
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

private:
    // The values and checks of every node as the description left them, in forEach order.
    struct NodeState {
        uint8_t Number = 0, Value1 = 0, Value2 = 0;
        bool Checked = false, LiveOn = false;
    };
    std::vector<NodeState> descriptionState_;
    void KeepDescriptionState();
    void applyMapToTree(ParamTree &tree);
    void applyReferenced(ParamTree &tree, uint8_t fn, uint8_t value);
    void applyFunction(ParamTree &tree, uint8_t fn, uint8_t value);
    void applySpecial(uint8_t fn, uint8_t value);
    void storeTree(ParamTree &tree);
    bool isReferenced(uint8_t fn) const;
    void addReferenced(uint8_t fn);
};
