/*
 * Tests how Functions.csv is loaded into the two parameter trees, VT and VST2. One table of bodies
 * is each checked by its own lambda after loading; other tests cover where the language line sits,
 * column order, several languages and mixed line ends. Whole-file problems (missing, empty,
 * unreadable as text, missing column, too large) are reported in the tree view's empty text. A
 * faulty line gives one dialog message and stops the load. Bodies go after the standard top line
 * and an English language line, so line numbers in messages count those two lines too. The
 * project's own data file must load with every text in all three languages.
 */
#include "DescriptionFixture.h"
#include "LanguageEngine.h"
#include "MessageNumbers.h"
#include "ParamTreeView.h"

#include <QDir>
#include <QLocale>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Walks child indexes from the root and returns nullptr as soon as an index is past a node's
// children. Most checks dereference the result directly; ParameterAfterFlagIsItsChild asserts on
// it first.
ParamNode *At(ParamTree &t, std::initializer_list<int> path)
{
    ParamNode *n = t.root();
    for (int i : path) {
        if (i >= n->childCount())
            return nullptr;
        n = n->child(i);
    }
    return n;
}

// `body` goes after the top and language lines; `check` runs on the loaded trees and the dialogs.
struct ParseCase {
    const char *name;
    QStringList body;
    std::function<void(TParameterTrees &, ScriptedDialogs &)> check;
};

void PrintTo(const ParseCase &c, std::ostream *os) { *os << c.name; }

// Functions and flags need a chapter above them (see FunctionBeforeChapter), so most bodies open
// with this line.
const QString Chapter = Line("#CHAPTER", {{"NAME1", "Chapter"}});

class ParseCases : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseCases, Parses)
{
    // An English system locale: its thousands separator is the comma.
    const QLocale systemLocale;
    // English as the default locale makes the comma a thousands separator, so a locale-aware
    // number reader would take "1,000". StepWithThousandsSeparatorIsUnreadable shows the loader
    // does not.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TParameterTrees trees;
    ScriptedDialogs dialogs;
    LoadLines(trees, dialogs, GetParam().body);
    GetParam().check(trees, dialogs);
    // An ASSERT inside a check returns only from the lambda, so this restore still runs and later
    // tests see the original default.
    QLocale::setDefault(systemLocale);
}

void NoMessages(ScriptedDialogs &d)
{
    // On failure, the first message's text is printed.
    EXPECT_TRUE(d.messages.isEmpty()) << (d.messages.isEmpty() ? "" : d.messages[0].text.toStdString());
}

const ParseCase parseCases[] = {
    {"FunctionNumberAfterEquals",
     {Chapter, Line("#FUNCTION", {{"NUMBER", "FN=1A"}}), Line("#FUNCTION", {{"NUMBER", "FN=1 A"}}),
      Line("#FUNCTION", {{"NUMBER", "1A"}}), Line("#FUNCTION", {{"NUMBER", "FN=123"}})},
     [](TParameterTrees &t, ScriptedDialogs &d) {
         NoMessages(d);
         // "FN=1A" gives 0x1A; only the text after "=" is read as hex.
         EXPECT_EQ(At(t.VT(), {0, 0})->Data.Number, 0x1A);
         EXPECT_EQ(At(t.VT(), {0, 1})->Data.Number, 0x1A); // non-hex characters dropped
         EXPECT_EQ(At(t.VT(), {0, 2})->Data.Number, 0);    // no "=": 0
         EXPECT_EQ(At(t.VT(), {0, 3})->Data.Number, 0x23); // low 8 bits
     }},
    {"FlagNumberStrictHex",
     {Chapter, Line("#FLAG", {{"NUMBER", "FN=1A"}, {"ASSIGNED_FN1", "04"}}), Line("#FLAG", {{"NUMBER", "1b"}})},
     [](TParameterTrees &t, ScriptedDialogs &d) {
         NoMessages(d);
         ParamNode *f = At(t.VT(), {0, 0});
         EXPECT_TRUE(f->Data.IsFlag);
         EXPECT_EQ(f->Data.Number, 0x1A);
         // ASSIGNED_FN1 "04" is read as hex, giving 0x04.
         EXPECT_EQ(f->Data.AssignedFn1, 0x04);
         EXPECT_EQ(f->Check, CheckType::CheckBox);
         EXPECT_FALSE(f->Checked);
         EXPECT_TRUE(f->Enabled);
         // Unlike a function number, a flag number needs no "FN=": "1b" gives 0x1B.
         EXPECT_EQ(At(t.VT(), {0, 1})->Data.Number, 0x1B);
         // Flag numbers are listed in the order the lines come.
         EXPECT_EQ(t.ReferencedFns(), (std::vector<uint8_t>{0x1A, 0x1B}));
     }},
    {"FixedOnFlagCheckedAndDisabled",
     {Chapter, Line("#FLAG", {{"NUMBER", "31"}, {"ASSIGNED_FN1", "2"}, {"STEP1", "1"}})},
     [](TParameterTrees &t, ScriptedDialogs &) {
         ParamNode *f = At(t.VT(), {0, 0});
         // STEP1 "1" on a flag makes it fixed on: checked and not enabled.
         EXPECT_TRUE(f->Checked);
         EXPECT_FALSE(f->Enabled);
     }},
    {"MinMaxKeepDigitsOnly",
     {Chapter, Line("#FUNCTION", {{"NUMBER", "FN=20"}}),
      Line("#PARAMETER_WITH_ATTRIBUTES",
           {{"MIN1", "-5"}, {"MAX1", "1.5"}, {"MIN2", "300"}, {"MAX2", "x"}, {"STEP1", "0.5"}, {"STEP2", "abc"}})},
     [](TParameterTrees &t, ScriptedDialogs &d) {
         NoMessages(d);
         const TDescriptionNode &p = At(t.VT(), {0, 0, 0})->Data;
         // Only digits are kept: "-5" gives 5, "1.5" gives 15, "300" is kept as 300 & 0xFF, which
         // is 44, and "x" gives 0. A step of "abc" reads as 0.0.
         EXPECT_EQ(p.Min1, 5);
         EXPECT_EQ(p.Max1, 15);
         EXPECT_EQ(p.Min2, 300 & 0xFF);
         EXPECT_EQ(p.Max2, 0);
         EXPECT_DOUBLE_EQ(p.Step1, 0.5);
         EXPECT_DOUBLE_EQ(p.Step2, 0.0);
     }},
    {"StepWithThousandsSeparatorIsUnreadable",
     {Chapter, Line("#FUNCTION", {{"NUMBER", "FN=20"}}),
      Line("#PARAMETER_WITH_ATTRIBUTES", {{"STEP1", "0,100"}, {"STEP2", "1,000"}}),
      Line("#PARAMETER_WITH_ATTRIBUTES", {{"STEP1", "0.25"}, {"STEP2", "2"}})},
     [](TParameterTrees &t, ScriptedDialogs &d) {
         NoMessages(d);
         const TDescriptionNode &separated = At(t.VT(), {0, 0, 0})->Data;
         // "0,100" and "1,000" both read as 0 even under the English locale, while "0.25" and "2"
         // are read.
         EXPECT_DOUBLE_EQ(separated.Step1, 0.0);
         EXPECT_DOUBLE_EQ(separated.Step2, 0.0);
         const TDescriptionNode &plain = At(t.VT(), {0, 0, 1})->Data;
         EXPECT_DOUBLE_EQ(plain.Step1, 0.25);
         EXPECT_DOUBLE_EQ(plain.Step2, 2.0);
     }},
    {"ValueParameterHasNoRadio",
     {Chapter, Line("#FUNCTION", {{"NUMBER", "FN=20"}}), Line("#PARAMETER_WITH_ATTRIBUTES", {{"STEP1", "1"}}),
      Line("#PARAMETER_WITH_ATTRIBUTES", {{"ASSIGNED_FN2", "22"}}), Line("#PARAMETER", {{"ASSIGNED_FN1", "23"}})},
     [](TParameterTrees &t, ScriptedDialogs &) {
         ParamNode *v = At(t.VT(), {0, 0, 0});
         // An attributed parameter with a step is a value parameter with no check mark. One with
         // only ASSIGNED_FN2 is an option with a radio button, and its "22" is read as 0x22.
         EXPECT_TRUE(v->Data.IsValueParameter);
         EXPECT_EQ(v->Check, CheckType::None);
         ParamNode *a = At(t.VT(), {0, 0, 1});
         EXPECT_FALSE(a->Data.IsValueParameter);
         EXPECT_EQ(a->Check, CheckType::Radio);
         EXPECT_EQ(a->Data.AssignedFn2, 0x22);
         // A plain "#PARAMETER" reads no attributes.
         EXPECT_EQ(At(t.VT(), {0, 0, 2})->Data.AssignedFn1, 0);
         // Only 0x22 is referenced, since the plain parameter's ASSIGNED_FN1 is never read.
         EXPECT_EQ(t.ReferencedFns(), (std::vector<uint8_t>{0x22}));
     }},
    {"ParameterAfterFlagIsItsChild",
     {Chapter, Line("#FLAG", {{"NUMBER", "30"}, {"ASSIGNED_FN1", "1"}}), Line("#PARAMETER", {{"NAME1", "opt"}})},
     [](TParameterTrees &t, ScriptedDialogs &) {
         // The flag is node {0, 0}, so the parameter after it sits one level below, at {0, 0, 0}.
         ASSERT_NE(At(t.VT(), {0, 0, 0}), nullptr);
         EXPECT_EQ(At(t.VT(), {0, 0, 0})->Data.Names, QStringList{"opt"});
     }},
    {"TableMaskChoosesTheTree",
     {Chapter, Line("#CHAPTER", {{"NAME1", "Car"}, {"TABLE2", "7"}}),
      Line("#FUNCTION", {{"NUMBER", "FN=82"}, {"TABLE2", "3"}}), Line("#PARAMETER", {{"TABLE2", "1"}})},
     [](TParameterTrees &t, ScriptedDialogs &d) {
         NoMessages(d);
         // The chapter with TABLE2 7 goes to VST2 with its function and parameter, each keeping
         // its own mask. The chapter without a mask stays alone in VT.
         EXPECT_EQ(t.VT().root()->childCount(), 1);
         ASSERT_EQ(t.VST2().root()->childCount(), 1);
         EXPECT_EQ(At(t.VST2(), {0})->Data.TableMask, 7);
         EXPECT_EQ(At(t.VST2(), {0, 0})->Data.TableMask, 3);
         EXPECT_EQ(At(t.VST2(), {0, 0, 0})->Data.TableMask, 1);
     }},
    {"ReferencedFnsOnceInOrder",
     {Chapter, Line("#FUNCTION", {{"NUMBER", "FN=20"}}),
      Line("#PARAMETER_WITH_ATTRIBUTES", {{"ASSIGNED_FN1", "41"}, {"ASSIGNED_FN2", "42"}}),
      Line("#FLAG", {{"NUMBER", "30"}}), Line("#FLAG", {{"NUMBER", "41"}}), Line("#FLAG", {{"NUMBER", "0"}})},
     [](TParameterTrees &t, ScriptedDialogs &) {
         // 0x41 and 0x42 come from the parameter, then 0x30. The second 0x41 is not repeated, and
         // flag 0 is not listed.
         EXPECT_EQ(t.ReferencedFns(), (std::vector<uint8_t>{0x41, 0x42, 0x30}));
     }},
    {"UnknownDirectivesIgnored",
     {"", "#comment without tabs", Line("#Chapter", {{"NAME1", "case differs"}}), Chapter,
      Line("#FUNCTION", {{"NUMBER", "FN=20"}})},
     [](TParameterTrees &t, ScriptedDialogs &d) {
         NoMessages(d);
         // The empty line, the comment without tabs and "#Chapter" in another case are all
         // skipped; only `Chapter` makes a node.
         EXPECT_EQ(t.VT().root()->childCount(), 1);
     }},
};

INSTANTIATE_TEST_SUITE_P(SettingsDescription, ParseCases, ::testing::ValuesIn(parseCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SettingsDescription, NodesBeforeLanguageCreateNothing)
{
    // The chapter and function before #LANGUAGE make no nodes and no message; "Later" is the only
    // chapter.
    TParameterTrees trees;
    ScriptedDialogs dialogs;
    DescriptionFile f;
    trees.LoadFunctionsDescription(
        f.write(QStringList{TopLine(), Chapter, Line("#FUNCTION", {{"NUMBER", "FN=20"}}),
                            Line("#LANGUAGE", {{"NAME1", "English"}}), Line("#CHAPTER", {{"NAME1", "Later"}}),
                            Line("#FUNCTION", {{"NUMBER", "FN=21"}})}),
        dialogs);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    ASSERT_EQ(trees.VT().root()->childCount(), 1);
    EXPECT_EQ(trees.VT().root()->child(0)->Data.Names, QStringList{"Later"});
}

TEST(SettingsDescription, IncompleteLanguageColumnsDefineNoLanguage)
{
    TParameterTrees trees;
    ScriptedDialogs dialogs;
    DescriptionFile f;
    // This top line has no #ASSIGNED_FN2_CAPTION1, so no language is defined. The chapter is still
    // made, but with no names.
    trees.LoadFunctionsDescription(f.write(QStringList{"#TOPLINE\t#NAME1\t#HINT1\t#ASSIGNED_FN1_CAPTION1\t#NUMBER",
                                                       "#LANGUAGE\tEnglish\t\t\t", "#CHAPTER\tOne\t\t\t",
                                                       "#FUNCTION\tF\t\t\tFN=20"}),
                                   dialogs);
    EXPECT_TRUE(trees.FuncLang().Names.isEmpty());
    ASSERT_EQ(trees.VT().root()->childCount(), 1);
    EXPECT_TRUE(trees.VT().root()->child(0)->Data.Names.isEmpty());
}

TEST(SettingsDescription, ColumnsInAnyOrderTwoLanguagesAndMixedLineEnds)
{
    TParameterTrees trees;
    ScriptedDialogs dialogs;
    DescriptionFile f;
    // Columns are in another order, and language 2 comes before language 1 in the file. The lines
    // end in \r, \n and \r\n, and the last line has no end. The languages still come out in
    // column-number order.
    const QByteArray text = "#TOPLINE\t#HINT2\t#NAME2\t#ASSIGNED_FN2_CAPTION2\t#ASSIGNED_FN1_CAPTION2\t#NUMBER\t"
                            "#NAME1\t#HINT1\t#ASSIGNED_FN1_CAPTION1\t#ASSIGNED_FN2_CAPTION1\r"
                            "#LANGUAGE\t\tRussian\t\t\t\tEnglish\n"
                            "#CHAPTER\tПодсказка\tГлава\t\t\t\tChapter\tHint\r\n"
                            "#FUNCTION\t\tФункция\t\t\tFN=2f\tFunction";
    trees.LoadFunctionsDescription(f.write(text), dialogs);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(trees.FuncLang().Names, (QStringList{"English", "Russian"}));
    ParamNode *c = trees.VT().root()->child(0);
    EXPECT_EQ(c->Data.Names, (QStringList{"Chapter", "Глава"}));
    EXPECT_EQ(c->Data.Hints, (QStringList{"Hint", "Подсказка"}));
    EXPECT_EQ(c->child(0)->Data.Number, 0x2F);

    // A choice that names the language in capitals selects its column, index 1; "english" in lower
    // case selects index 0 further on.
    trees.SelectDescriptionLanguage("Русский (RUSSIAN)");
    EXPECT_EQ(trees.FuncLang().Current, 1);
    EXPECT_TRUE(trees.DescriptionLanguageNote().isEmpty());
    // No column for the language: English, said on the page, never the language shown before.
    trees.SelectDescriptionLanguage("Lietuviu");
    EXPECT_EQ(trees.FuncLang().Current, 0);
    // The note names both the language asked for and the English used instead.
    EXPECT_EQ(trees.DescriptionLanguageNote(), WideMess(DescriptionLanguageMissingMessage).arg("Lietuviu", "English"));
    trees.SelectDescriptionLanguage("english");
    EXPECT_EQ(trees.FuncLang().Current, 0);
    EXPECT_TRUE(trees.DescriptionLanguageNote().isEmpty());
}

// ---- the three errors ----

TEST(SettingsDescriptionErrors, MissingFileDoesNothing)
{
    TParameterTrees trees;
    ScriptedDialogs dialogs;
    trees.LoadFunctionsDescription("/nonexistent/Functions.csv", dialogs);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // The empty tree says in its own area why it is empty and where the loader looked.
    ParamTreeView view(trees, trees.VT());
    // The empty text names the path the loader looked at.
    EXPECT_EQ(view.emptyText(), WideMess(DescriptionNotFoundMessage).arg("/nonexistent/Functions.csv"));
    EXPECT_TRUE(view.emptyText().contains("/nonexistent/Functions.csv"));
}

TEST(SettingsDescriptionErrors, EmptyTreeTellsWhyAWholeTreeSaysNothing)
{
    ScriptedDialogs dialogs;
    DescriptionFile f;
    {
        TParameterTrees trees;
        trees.LoadFunctionsDescription(f.write(QStringList{TopLine(), Line("#LANGUAGE", {{"NAME1", "English"}}),
                                                           Line("#FUNCTION", {{"NUMBER", "FN=20"}})}),
                                       dialogs);
        ParamTreeView view(trees, trees.VT());
        EXPECT_EQ(view.emptyText(), WideMess(DescriptionFaultyMessage).arg(f.path()).arg(3));
    }
    TParameterTrees trees;
    LoadLines(trees, dialogs, {Line("#CHAPTER", {{"NAME1", "A"}}), Line("#FUNCTION", {{"NUMBER", "FN=20"}})});
    // With a chapter loaded into VT, the empty text is blank.
    EXPECT_EQ(ParamTreeView(trees, trees.VT()).emptyText(), "");
    // The car tree of a whole description may be empty: nothing is wrong then.
    EXPECT_EQ(ParamTreeView(trees, trees.VST2()).emptyText(), "");
}

// Files that yield no settings the loader could name or write: both trees stay empty (so "Save"
// stays off) and the empty tree says what is wrong with which file; no box, as for a missing file.
TEST(SettingsDescriptionErrors, FilesWithoutUsableSettingsSayWhy)
{
    const QStringList good{TopLine(), Line("#LANGUAGE", {{"NAME1", "English"}}), Line("#CHAPTER", {{"NAME1", "A"}}),
                           Line("#FUNCTION", {{"NUMBER", "FN=20"}, {"NAME1", "Siren"}})};
    const QByteArray goodText = good.join("\r\n").toUtf8() + "\r\n";
    // UTF-16 little-endian with a byte-order mark: each character as its low byte, then its high
    // byte.
    QByteArray utf16("\xFF\xFE");
    for (const QChar c : QString::fromUtf8(goodText))
        utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    QByteArray randomBytes;
    // A fixed byte pattern, the same on every run, standing for a file that is not text.
    for (int i = 0; i < 4000; ++i)
        randomBytes += char((i * 7919 + 13) % 251);
    QStringList noNumber = good;
    // Renaming the column in the top line leaves the file without #NUMBER.
    noNumber[0].replace("#NUMBER", "#NUMMER");
    const struct {
        const char *name;
        QByteArray file;
        std::function<QString(const QString &path)> said;
    } cases[] = {
        {"empty", "", [](const QString &p) { return WideMess(DescriptionEmptyMessage).arg(p); }},
        {"random bytes", randomBytes, [](const QString &p) { return WideMess(DescriptionEmptyMessage).arg(p); }},
        {"UTF-16", utf16, [](const QString &p) { return WideMess(DescriptionEmptyMessage).arg(p); }},
        {"semicolons", QByteArray(goodText).replace('\t', ';'),
         [](const QString &p) { return WideMess(DescriptionEmptyMessage).arg(p); }},
        {"no #NUMBER column", noNumber.join("\r\n").toUtf8(),
         [](const QString &p) { return WideMess(DescriptionColumnMissingMessage).arg(p, "#NUMBER"); }},
    };
    for (const auto &c : cases) {
        TParameterTrees trees;
        ScriptedDialogs dialogs;
        DescriptionFile f;
        trees.LoadFunctionsDescription(f.write(c.file), dialogs);
        EXPECT_TRUE(dialogs.messages.isEmpty()) << c.name;
        // Neither tree gets a node, so there is nothing to save.
        EXPECT_EQ(trees.VT().root()->childCount() + trees.VST2().root()->childCount(), 0) << c.name;
        EXPECT_EQ(ParamTreeView(trees, trees.VT()).emptyText(), c.said(f.path())) << c.name;
    }
    // Cut short before a function's number: that line stops the load like any faulty line.
    {
        TParameterTrees trees;
        ScriptedDialogs dialogs;
        DescriptionFile f;
        const QByteArray cut = goodText.left(goodText.lastIndexOf("\tFN=20"));
        trees.LoadFunctionsDescription(f.write(cut), dialogs);
        EXPECT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(trees.Description().kind, TParameterTrees::DescriptionStatus::Faulty);
        EXPECT_EQ(trees.Description().line, 4);
        // The whole line without a line end after it is fine.
        TParameterTrees whole;
        // Dropping the final "\r\n" leaves the last line complete, so the file loads.
        whole.LoadFunctionsDescription(f.write(goodText.chopped(2)), dialogs);
        EXPECT_EQ(whole.Description().kind, TParameterTrees::DescriptionStatus::Loaded);
    }
    // Too large to read without freezing the window: not read, and said with both sizes.
    {
        TParameterTrees trees;
        ScriptedDialogs dialogs;
        DescriptionFile f;
        QFile big(f.path());
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        // One byte over the limit, and the file is rejected before it is read.
        ASSERT_TRUE(big.resize(TParameterTrees::DescriptionLimit + 1)); // sparse: takes no room
        big.close();
        trees.LoadFunctionsDescription(f.path(), dialogs);
        EXPECT_EQ(ParamTreeView(trees, trees.VT()).emptyText(),
                  WideMess(DescriptionTooLargeMessage).arg(f.path(), "8.0", "8"));
    }
}

TEST(SettingsDescriptionErrors, UnreadableFileShowsOpeningError)
{
    TParameterTrees trees;
    ScriptedDialogs dialogs;
    QTemporaryDir dir;
    const QString name = dir.filePath("Functions.csv");
    // A directory at the file's path exists but cannot be opened as a file, so the opening error
    // is the one message.
    QDir().mkpath(name); // exists, but cannot be read as a file
    trees.LoadFunctionsDescription(name, dialogs);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, "Error opening file (" + name + ")");
    EXPECT_EQ(trees.VT().root()->childCount(), 0);
}

// `resetRuns` says whether the error clears the trees; the test checks this through the PIN
// field's enabled state.
struct ErrorCase {
    const char *name;
    QStringList body;
    int line;          // line number in the message (0: "Item has no parent")
    bool resetRuns;
};

void PrintTo(const ErrorCase &c, std::ostream *os) { *os << c.name; }

class ErrorCases : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ErrorCases, StopsWithTheMessage)
{
    const ErrorCase &c = GetParam();
    TParameterTrees trees;
    ScriptedDialogs dialogs;
    // Entries for functions 1 to 4 set the PIN, which enables its field; the ASSERT makes sure
    // that holds before loading.
    trees.ApplyMap(MapOf({{1, 1}, {2, 2}, {3, 3}, {4, 4}})); // the PIN enables its field; ResetTrees clears it
    ASSERT_TRUE(trees.Pin().enabled);
    DescriptionFile f;
    QStringList lines{TopLine(), Line("#LANGUAGE", {{"NAME1", "English"}})};
    lines += c.body;
    // A chapter after the faulty line, which must be missing because loading stops at the error.
    lines << Line("#CHAPTER", {{"NAME1", "after the error"}});
    trees.LoadFunctionsDescription(f.write(lines), dialogs);

    ASSERT_EQ(dialogs.messages.size(), 1);
    const QString bad = lines[c.body.size() + 1];
    if (c.line == 0) {
        // The "no parent" message quotes the line without its directive and ends with "\n\r" and
        // the reason.
        QString rest = bad.mid(bad.indexOf('\t') + 1);
        EXPECT_EQ(dialogs.messages[0].text, "Error in line: " + rest + "\n\rItem has no parent");
    } else {
        EXPECT_EQ(dialogs.messages[0].text,
                  "Error while parsing file (" + f.path() + ") line (" + QString::number(c.line) + "): " + bad);
    }
    // Errors that reset the trees leave the PIN field disabled; "no parent" errors leave it
    // enabled.
    EXPECT_EQ(trees.Pin().enabled, !c.resetRuns);
    for (int i = 0; i < trees.VT().root()->childCount(); ++i)
        EXPECT_NE(trees.VT().root()->child(i)->Data.Names.value(0), "after the error");
}

// Line numbers count the top line, the language line and the body, starting from 1. A flag number
// with a space, or a TABLE2 that is not hex even on a #COMMENT, stops the load, and so does a node
// with no parent. A TABLE2 function under a chapter without one, or the reverse, gives the "no
// parent" form and no reset.
const ErrorCase errorCases[] = {
    {"FlagNumberWithSpace", {Chapter, Line("#FLAG", {{"NUMBER", "FN=1 A"}})}, 4, true},
    {"CommentWithBadTableMask", {Chapter, Line("#COMMENT", {{"TABLE2", "G"}})}, 4, true},
    {"AssignedFnNotHex", {Chapter, Line("#FUNCTION"), Line("#PARAMETER_WITH_ATTRIBUTES", {{"ASSIGNED_FN1", "1x"}})}, 5, true},
    {"FunctionBeforeChapter", {Line("#FUNCTION", {{"NUMBER", "FN=20"}})}, 3, true},
    {"ParameterBeforeFunction", {Chapter, Line("#PARAMETER")}, 4, true},
    {"CarFunctionUnderAlarmChapter", {Chapter, Line("#FUNCTION", {{"NUMBER", "FN=82"}, {"TABLE2", "1"}})}, 0, false},
    {"AlarmParameterUnderCarFunction",
     {Line("#CHAPTER", {{"TABLE2", "1"}}), Line("#FUNCTION", {{"TABLE2", "1"}}), Line("#PARAMETER")}, 0, false},
};

INSTANTIATE_TEST_SUITE_P(SettingsDescription, ErrorCases, ::testing::ValuesIn(errorCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SettingsDescription, ProjectFileLoadsCleanly)
{
    TParameterTrees trees;
    ScriptedDialogs dialogs;
    // The data file shipped with the project, found through RZ4M_SOURCE_DIR.
    trees.LoadFunctionsDescription(DataFile("Functions.csv"), dialogs);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(trees.FuncLang().Names, (QStringList{"English", "Russian", "Lithuanian"}));
    EXPECT_GE(trees.VT().root()->childCount(), 6);
    EXPECT_GE(trees.VST2().root()->childCount(), 2);
    int fixedOn = 0, valueParameters = 0, twoAssigned = 0;
    uint8_t masks = 0;
    for (ParamTree *t : {&trees.VT(), &trees.VST2()})
        t->forEach([&](ParamNode *n) {
            // A fixed-on flag is one that is not enabled; the data file has exactly one.
            fixedOn += n->Data.IsFlag && !n->Enabled;
            valueParameters += n->Data.IsValueParameter;
            twoAssigned += n->Data.AssignedFn1 && n->Data.AssignedFn2 && n->isParameter();
            // All mask bits seen together must come to 7.
            masks |= n->Data.TableMask;
        });
    EXPECT_EQ(fixedOn, 1);
    EXPECT_GE(valueParameters, 2);
    EXPECT_GE(twoAssigned, 1);
    EXPECT_EQ(masks, 7);
    // Every name, hint and unit has its Russian and Lithuanian, so no row falls back to English.
    for (ParamTree *t : {&trees.VT(), &trees.VST2()})
        t->forEach([&](ParamNode *n) {
            // A text in language 1 or 2 is empty exactly when the English one is, so no filled
            // English text is missing a translation.
            for (const QStringList *texts : {&n->Data.Names, &n->Data.Hints, &n->Data.Fn1Captions, &n->Data.Fn2Captions})
                for (int lang : {1, 2})
                    EXPECT_EQ(LangText(*texts, lang).isEmpty(), LangText(*texts, 0).isEmpty())
                        << LangText(*texts, 0).toStdString() << " in language " << lang;
        });
}

} // namespace
