// --help and --version of the three programs, run as processes: they answer on standard output
// and end without needing a display; wrong options end with the usage exit code.
#include "ProgramRun.h"
#include "Rz4mConfig.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
QString Program(const char *name)
{
    return QDir(RZ4M_BIN_DIR).filePath(name);
}
} // namespace

// "xcb" without a display: a program that builds its window before answering aborts here.
TEST(CommandLine, HelpAndVersionAnswerWithoutADisplay)
{
    const struct {
        const char *program;
        QStringList args;
        QString shows;
    } cases[] = {
        {"RZ4M", {"--version"}, "RZ4M " RZ4M_VERSION "\n"},
        {"RZ4M", {"-v"}, "RZ4M " RZ4M_VERSION "\n"},
        {"RZ4M", {"--help"}, "Usage: RZ4M [options] [profile]"},
        {"RZ4M", {"-platform", "xcb", "--simulate", "--help"}, "--simulate"},
        {"RZ4M", {"--help"}, "--verbose"},
        // Where its files are and what switches it, for a person with only a terminal.
        {"RZ4M", {"--help"}, "RZ4M Loader/RZ4M.log"},
        {"RZ4M", {"--help"}, "RZ4M_USB_PASSWORD"},
        {"RZ4M", {"--help"}, "QT_LOGGING_RULES"},
        {"PhrasePad", {"--version"}, "PhrasePad " RZ4M_VERSION "\n"},
        {"PhrasePad", {"-h"}, "comps.txt"},
        {"rz4m-tool", {"--version"}, "rz4m-tool " RZ4M_VERSION "\n"},
        {"rz4m-tool", {"--help"}, "Usage: rz4m-tool"},
    };
    for (const auto &c : cases) {
        const std::string what = std::string(c.program) + ' ' + c.args.join(' ').toStdString();
        const ProgramRun r = RunProgram(Program(c.program), c.args, WithoutDisplay("xcb"));
        ASSERT_TRUE(r.finished) << what;
        EXPECT_EQ(r.code, 0) << what << '\n' << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(c.shows)) << what << '\n' << r.out.toStdString();
    }
}

TEST(CommandLine, WrongArgumentsEndWithUsageErrorBeforeAnyWindow)
{
    const struct {
        const char *program;
        QStringList args;
        QString says;
    } cases[] = {
        {"RZ4M", {"--simulat"}, "Unknown option 'simulat'"},
        {"RZ4M", {"--bogus"}, "Unknown option 'bogus'"},
        {"RZ4M", {"-platform", "xcb", "--bogus"}, "Unknown option 'bogus'"},
        {"RZ4M", {"profile.json"}, "only with --simulate"},
        {"RZ4M", {"--simulate", "a.json", "b.json"}, "one simulation profile at most"},
        {"PhrasePad", {"--frobnicate"}, "Unknown option 'frobnicate'"},
    };
    QTemporaryDir data; // the loader stores nothing, but just in case it gets as far
    // "xcb" without a display: a program that opens its display before judging the command line
    // aborts instead of saying what is wrong.
    QProcessEnvironment env = WithoutDisplay("xcb");
    env.insert("XDG_DATA_HOME", data.path());
    for (const auto &c : cases) {
        const std::string what = std::string(c.program) + ' ' + c.args.join(' ').toStdString();
        const ProgramRun r = RunProgram(Program(c.program), c.args, env);
        ASSERT_TRUE(r.finished) << what;
        EXPECT_EQ(r.code, 2) << what;
        EXPECT_TRUE(r.err.contains(c.says)) << what << '\n' << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString("Try '%1 --help'").arg(c.program))) << what;
        EXPECT_TRUE(r.out.isEmpty()) << what;
    }
}
