// The loader's whole start-up as a process, with a data folder holding nothing but the address of
// an update server on 127.0.0.1: it makes its data folder and log file, runs the update check and
// says in one line what it fetched, or why not.
#include "ProgramRun.h"
#include "TestHttpServer.h"
#include "Rz4mConfig.h"

#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct StartUpCase {
    const char *name;
    bool serverUp;
    const char *says;       // in the update line
    bool listReplaced;
};

void PrintTo(const StartUpCase &c, std::ostream *os) { *os << c.name; }

class LoaderStartUp : public ::testing::TestWithParam<StartUpCase> {};

TEST_P(LoaderStartUp, UpdateCheckSaysWhatItDidInTheLogFile)
{
    const StartUpCase &c = GetParam();
    const QByteArray carList = ReadAll(RZ4M_SOURCE_DIR "/data/CANDATA_FULL.csv");
    ASSERT_FALSE(carList.isEmpty());
    TestHttpServer server({{"/files/HJ9Loader/CANDATA_FULL.csv", {200, carList}},
                           {"/files/HJ9Loader/Updates.txt", {200, "rz4ml:v1.00\thttp://127.0.0.1/old\r\n"}}});
    // A port nobody listens on: the server's, once it is gone.
    QString base = server.base();
    if (!c.serverUp) {
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        base = QString("http://127.0.0.1:%1/files/HJ9Loader/").arg(closed.serverPort());
    }

    QTemporaryDir home, runtime, cwd;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString data = home.filePath("RZ4M Loader/");
    QDir().mkpath(data);
    QFile settings(data + "Settings.ini");
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(("[Settings]\r\nAutoUpdate=1\r\nUpdateBaseUrl=" + base + "\r\n").toUtf8());
    settings.close();

    QProcessEnvironment env = WithoutDisplay("offscreen");
    env.insert("XDG_DATA_HOME", home.path());
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    // The car list is copied into place right after the line.
    const ProgramRun run = RunUntilSaid(RZ4M_BIN_DIR "/RZ4M", {"--simulate"}, env, cwd.path(), "update check: ", 30000, 500);
    const bool stillRunning = run.finished;
    const QString &err = run.err;
    ASSERT_TRUE(stillRunning) << err.toStdString();

    const QString log = QString::fromUtf8(ReadAll(data + "RZ4M.log"));
    EXPECT_TRUE(log.contains("info rz4m.main: RZ4M " RZ4M_VERSION " started")) << log.toStdString();
    const QStringList updateLines = log.split('\n').filter("rz4m.update: update check: ");
    ASSERT_EQ(updateLines.size(), 1) << log.toStdString();
    EXPECT_TRUE(updateLines[0].contains(c.says)) << updateLines[0].toStdString();
    EXPECT_TRUE(err.contains(updateLines[0].section("rz4m.update: ", 1))) << "not on standard error too";
    EXPECT_FALSE(QFile::permissions(data + "RZ4M.log") & (QFile::ReadGroup | QFile::ReadOther));

    const QByteArray inUse = ReadAll(data + "CANDATA_FULL.csv");
    if (c.listReplaced)
        EXPECT_EQ(inUse, ReadAll(data + "CANDATA_FULL_DWNLD.csv"));
    else
        EXPECT_TRUE(inUse.isEmpty()) << "a list appeared without a download";
    EXPECT_TRUE(QDir(cwd.path()).isEmpty()) << "the loader wrote into its working directory";
}

INSTANTIATE_TEST_SUITE_P(
    Server, LoaderStartUp,
    ::testing::Values(StartUpCase{"Answers", true, "fetched CANDATA_FULL.csv (", true},
                      StartUpCase{"Closed", false, "CANDATA_FULL.csv not fetched from http://127.0.0.1:", false}),
    [](const ::testing::TestParamInfo<StartUpCase> &info) { return std::string(info.param.name); });

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv); // the test server's event loop needs one
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
