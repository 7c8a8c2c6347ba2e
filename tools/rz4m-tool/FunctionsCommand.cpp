// functions FILE: the description parsed by the loader's own parser, as both trees hold it.
#include "ConsoleDialogs.h"
#include "ParameterTrees.h"
#include "RzTool.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace {

QString KindOf(const ParamNode *n)
{
    // The kind comes only from the node's depth and IsFlag. Level 0 is a chapter and level 1 is a
    // function or a flag. Any deeper node is a parameter, whatever its data holds.
    switch (n->level()) {
    case 0: return QStringLiteral("chapter");
    case 1: return n->Data.IsFlag ? QStringLiteral("flag") : QStringLiteral("function");
    default: return QStringLiteral("parameter");
    }
}

QJsonObject NodeJson(const ParamNode *n)
{
    const TDescriptionNode &d = n->Data;
    QJsonArray children;
    // Recursion mirrors the tree: the children keep the tree's order and carry their own children,
    // so the JSON is as deep as the description.
    for (const auto &c : n->children())
        children.append(NodeJson(c.get()));
    return QJsonObject{
        {"kind", KindOf(n)},
        {"names", QJsonArray::fromStringList(d.Names)},
        {"hints", QJsonArray::fromStringList(d.Hints)},
        {"number", int(d.Number)},
        {"isValueParameter", d.IsValueParameter},
        {"isFlag", d.IsFlag},
        {"step1", d.Step1},
        {"min1", int(d.Min1)},
        {"max1", int(d.Max1)},
        {"step2", d.Step2},
        {"min2", int(d.Min2)},
        {"max2", int(d.Max2)},
        {"assignedFn1", int(d.AssignedFn1)},
        {"assignedFn2", int(d.AssignedFn2)},
        {"fn1Captions", QJsonArray::fromStringList(d.Fn1Captions)},
        {"fn2Captions", QJsonArray::fromStringList(d.Fn2Captions)},
        {"tableMask", int(d.TableMask)},
        {"checked", n->Checked},
        {"enabled", n->Enabled},
        {"children", children},
    };
}

QJsonArray TreeJson(ParamTree &tree)
{
    QJsonArray out;
    // The root itself is not emitted; the array starts with the root's children, the chapters.
    for (const auto &c : tree.root()->children())
        out.append(NodeJson(c.get()));
    return out;
}

QString TreeSummary(ParamTree &tree)
{
    int chapters = 0, functions = 0, flags = 0, parameters = 0, values = 0;
    // Each node visited adds 1 to exactly one of the four kind counters, because each bool
    // comparison adds 0 or 1. The values counter is kept apart, so a value parameter is also
    // counted under its kind.
    tree.forEach([&](ParamNode *n) {
        const QString kind = KindOf(n);
        chapters += kind == "chapter";
        functions += kind == "function";
        flags += kind == "flag";
        parameters += kind == "parameter";
        values += n->Data.IsValueParameter;
    });
    return QStringLiteral("%1: %2 chapters, %3 functions, %4 flags, %5 parameters (%6 value parameters)\n")
        .arg(tree.name())
        .arg(chapters)
        .arg(functions)
        .arg(flags)
        .arg(parameters)
        .arg(values);
}

QString FnName(uint8_t fn)
{
    // The number is hex, upper case, padded to two digits: fn 10 gives FN0A and fn 255 gives FNFF.
    return "FN" + QString::number(fn, 16).toUpper().rightJustified(2, u'0');
}

} // namespace

int FunctionsCommand(const ToolArgs &args, ToolIo &io)
{
    const QString file = args.positional[0];
    // The loader passes over a missing description in silence; here it is the input refused.
    if (!QFileInfo(file).isFile()) {
        io.printError("Error opening file (" + file + ")\n");
        return ExitRefused;
    }
    TParameterTrees trees;
    ConsoleDialogs dialogs;
    // The parse reports trouble only through message boxes, and ConsoleDialogs keeps every one of
    // them.
    trees.LoadFunctionsDescription(file, dialogs);
    // Any box raised while parsing refuses the file. All the box texts are printed, one per line.
    if (!dialogs.messages.isEmpty()) {
        io.printError(dialogs.texts().join('\n') + '\n');
        return ExitRefused;
    }
    // A file that yields no settings is refused as the window refuses it.
    if (const QString problem = trees.DescriptionProblemText(); !problem.isEmpty()) {
        io.printError(problem + '\n');
        return ExitRefused;
    }

    QJsonArray referenced;
    QStringList referencedNames;
    // Each referenced function goes into the JSON as a plain number and into the text as its FN
    // name, in the order ReferencedFns gives.
    for (uint8_t fn : trees.ReferencedFns()) {
        referenced.append(int(fn));
        referencedNames << FnName(fn);
    }
    if (args.json) {
        io.printJson(QJsonDocument(QJsonObject{
            {"languages", QJsonArray::fromStringList(trees.FuncLang().Names)},
            {"referencedFns", referenced},
            {"VT", TreeJson(trees.VT())},
            {"VST2", TreeJson(trees.VST2())},
        }));
        return ExitOk;
    }
    io.print("Languages: " + trees.FuncLang().Names.join(", ") + '\n');
    io.print(TreeSummary(trees.VT()));
    io.print(TreeSummary(trees.VST2()));
    // With no referenced functions the text says "none" rather than leaving the line blank.
    io.print("Referenced functions: " + (referencedNames.isEmpty() ? QStringLiteral("none") : referencedNames.join(' ')) +
             '\n');
    return ExitOk;
}
