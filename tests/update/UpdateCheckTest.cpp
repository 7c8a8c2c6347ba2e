// The update check end to end against a local HTTP server.
#include "PumpedWait.h"
#include "TestHttpServer.h"
#include "TUpdateOfferDialog.h"
#include "TUpdateThread.h"
#include "UpdateCheckFlow.h"
#include "AppSettings.h"
#include "Reachability.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The list in use before each check: CRLF line ends and one car, whose make the tests read back as
// "Kia".
const QByteArray kOldList = "x;NR.;Model;Year;Group/Subgroup;FN57\r\n;1;Kia Rio;2012;7/2;1\r\n";
// The list the server offers has LF line ends and two cars; the stored download is expected with
// CRLF ends.
const QByteArray kNewList = "x;NR.;Model;Year;Group/Subgroup;FN57\n;1;Audi A4;2008;12/3;1\n;2;BMW X5;2014;20/1;\n";
// One tab-separated line for the loader and one for the firmware, each carrying the link that the
// offers must show.
const QByteArray kUpdates = "rz4ml:v1.30\thttp://example.com/loader.exe\nrz4mf:6.20\thttp://example.com/fw.bin\n";

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // An unreadable file yields "<missing>", so a comparison fails with a visible value.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    // An ASSERT inside a void helper ends only the helper; the calling test goes on with the
    // failure recorded.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

class UpdateCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before GetDataFolder() is called, so that call and the settings see this test's own
        // temporary home.
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        folder = GetDataFolder();
        ASSERT_TRUE(QDir().mkpath(folder));
        writeFile(folder + "CANDATA_FULL.csv", kOldList);
        // Every test starts from the one-car list, which later checks compare against.
        ASSERT_TRUE(LoadCarList(folder + "CANDATA_FULL.csv", list));
        flow.DataFolder = folder;
        // Short limits let the unreachable and silent servers end well inside the 30-second waits
        // below.
        flow.Timeouts.resolveMs = 3000;
        flow.Timeouts.httpMs = 1500;
        QObject::connect(&flow, &UpdateCheckFlow::carListReloaded, [this] { ++reloads; });
        QObject::connect(&flow, &UpdateCheckFlow::versionCheckDue, [this] { ++versionChecks; });
        QObject::connect(&flow, &UpdateCheckFlow::CheckFinished, [this](bool ok) { results.append(ok); });
    }

    // Runs one check to its end; returns its success.
    bool runCheck(const QString &base)
    {
        flow.BaseUrl = base;
        // Counting results first lets a second check in the same test wait for its own result, not
        // an earlier one.
        const qsizetype before = results.size();
        EXPECT_TRUE(flow.StartCheck());
        EXPECT_TRUE(WaitUntil([&] { return results.size() > before; }, 30000)) << "check did not end";
        // False also when the wait timed out, since no result was appended.
        return results.size() > before && results.last();
    }

    // The window as the check sees it.
    struct Host : UpdateCheckHost {
        bool autoUpdate = true;
        std::optional<int> firmware = 605;
        QList<TUpdateOffers> shown;
        bool AutoUpdateChecked() const override { return autoUpdate; }
        std::optional<int> ModuleFirmware() const override { return firmware; }
        void ShowOffers(const TUpdateOffers &offers) override { shown.append(offers); }
    };

    QTemporaryDir home;
    QString folder;
    CompactCarList list;
    Host host;
    // These references let a test change the host's fields without going through host.
    bool &autoUpdate = host.autoUpdate;
    QList<TUpdateOffers> &shown = host.shown;
    // Declared after list and host, since members are built in declaration order and flow is
    // handed both of them.
    UpdateCheckFlow flow{list, host};
    int reloads = 0, versionChecks = 0;
    QList<bool> results;
};

TEST_F(UpdateCheck, AutoUpdateOnReplacesListAndLaterReadingOffers)
{
    TestHttpServer server({{"/files/HJ9Loader/CANDATA_FULL.csv", {200, kNewList}},
                           {"/files/HJ9Loader/Updates.txt", {200, kUpdates}}});
    ASSERT_TRUE(runCheck(server.base()));
    // The download is stored with CRLF line ends; with auto-update on it also replaces the list in
    // use and is reloaded.
    EXPECT_EQ(readFile(folder + "CANDATA_FULL_DWNLD.csv"),
              "x;NR.;Model;Year;Group/Subgroup;FN57\r\n;1;Audi A4;2008;12/3;1\r\n;2;BMW X5;2014;20/1;\r\n");
    EXPECT_EQ(readFile(folder + "CANDATA_FULL.csv"), readFile(folder + "CANDATA_FULL_DWNLD.csv"));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.MakeName(0), "Audi");
    EXPECT_EQ(reloads, 1);
    // Updates.txt arrived, so the comparison waits for a reading.
    EXPECT_TRUE(flow.ComparisonPending);

    // The comparison waits for a successful reading and runs once per run.
    flow.ReadingCompleted();
    EXPECT_EQ(versionChecks, 1);
    flow.CompareVersions();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].loaderLink, "http://example.com/loader.exe");
    EXPECT_EQ(shown[0].firmwareLink, "http://example.com/fw.bin");
    flow.ReadingCompleted();
    // A second completed reading does not ask for the comparison again.
    EXPECT_EQ(versionChecks, 1);
    ASSERT_TRUE(runCheck(server.base()));
    // After the comparison ran, a new check does not set it pending again.
    EXPECT_FALSE(flow.ComparisonPending);
}

TEST_F(UpdateCheck, AutoUpdateOffFetchesBothButKeepsListInUse)
{
    autoUpdate = false;
    TestHttpServer server({{"/files/HJ9Loader/CANDATA_FULL.csv", {200, kNewList}},
                           {"/files/HJ9Loader/Updates.txt", {200, kUpdates}}});
    ASSERT_TRUE(runCheck(server.base()));
    EXPECT_EQ(readFile(folder + "CANDATA_FULL.csv"), kOldList);
    // Updates.txt is stored even with auto-update off, with its LF ends turned into CRLF.
    EXPECT_EQ(readFile(folder + "Updates.txt"), QByteArray(kUpdates).replace("\n", "\r\n"));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.MakeName(0), "Kia");
    // The list in use is neither replaced nor reloaded while auto-update is off.
    EXPECT_EQ(reloads, 0);
    EXPECT_TRUE(flow.ComparisonPending);
}

TEST_F(UpdateCheck, ErrorPageInsteadOfListKeepsPreviousList)
{
    TestHttpServer server({{"/files/HJ9Loader/Updates.txt", {200, kUpdates}}});
    ASSERT_TRUE(runCheck(server.base())); // the status is not examined: the page is a complete reply
    // The 404 page is stored as the download, yet the list in use keeps its one car even though a
    // reload is signalled.
    EXPECT_TRUE(readFile(folder + "CANDATA_FULL_DWNLD.csv").contains("404 Not Found"));
    EXPECT_EQ(readFile(folder + "CANDATA_FULL.csv"), kOldList);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.MakeName(0), "Kia");
    EXPECT_EQ(reloads, 1);
}

TEST_F(UpdateCheck, NoUpdatesTxtOffersNothing)
{
    TestHttpServer server({{"/files/HJ9Loader/CANDATA_FULL.csv", {200, kNewList}},
                           {"/files/HJ9Loader/Updates.txt", {404, ""}}});
    EXPECT_FALSE(runCheck(server.base())); // an empty body yields no line
    EXPECT_FALSE(QFile::exists(folder + "Updates.txt"));
    EXPECT_EQ(readFile(folder + "CANDATA_FULL.csv"), kOldList);
    // Without Updates.txt nothing is left for a reading to compare.
    EXPECT_FALSE(flow.ComparisonPending);

    // A comparison without the file offers nothing and still counts as done.
    flow.CompareVersions();
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(flow.ComparisonDone);
}

TEST_F(UpdateCheck, UnreachableServerChangesNothing)
{
    // The probe closes at the end of its block, leaving a port with no listener.
    quint16 closedPort;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closedPort = probe.serverPort();
    }
    for (const QString &base : {QString("http://127.0.0.1:%1/files/HJ9Loader/").arg(closedPort),
                                QString("http://no-such-host.invalid/files/HJ9Loader/")}) {
        EXPECT_FALSE(runCheck(base)) << base.toStdString();
        EXPECT_FALSE(QFile::exists(folder + "CANDATA_FULL_DWNLD.csv"));
        EXPECT_FALSE(QFile::exists(folder + "Updates.txt"));
        EXPECT_EQ(readFile(folder + "CANDATA_FULL.csv"), kOldList);
        EXPECT_EQ(reloads, 0);
        EXPECT_FALSE(flow.ComparisonPending);
    }
}

TEST_F(UpdateCheck, SilentServerEndsWithinTimeOutsAndSecondCheckIsRefused)
{
    // The list request hangs and Updates.txt has no route, so only the time limits can end this
    // check.
    TestHttpServer server({{"/files/HJ9Loader/CANDATA_FULL.csv", {200, {}, true}}});
    flow.BaseUrl = server.base();
    ASSERT_TRUE(flow.StartCheck());
    // A second start while the first check runs is refused.
    EXPECT_FALSE(flow.StartCheck());
    ASSERT_TRUE(WaitUntil([&] { return !results.isEmpty(); }, 30000));
    EXPECT_FALSE(results[0]);
    EXPECT_FALSE(QFile::exists(folder + "CANDATA_FULL_DWNLD.csv"));
    EXPECT_FALSE(flow.CheckRunning());
}

TEST_F(UpdateCheck, DataFolderIsCreatedWithItsParents)
{
    TestHttpServer server({{"/files/HJ9Loader/CANDATA_FULL.csv", {200, kNewList}},
                           {"/files/HJ9Loader/Updates.txt", {200, kUpdates}}});
    // None of these nested folders exist yet; the check must create them all.
    flow.DataFolder = home.path() + "/a/b/RZ4M Loader/";
    ASSERT_TRUE(runCheck(server.base()));
    EXPECT_TRUE(QFile::exists(flow.DataFolder + "CANDATA_FULL_DWNLD.csv"));
    EXPECT_TRUE(QFile::exists(flow.DataFolder + "Updates.txt"));
}

TEST_F(UpdateCheck, EmptyDataFolderDisablesTheCheck)
{
    TestHttpServer server({{"/files/HJ9Loader/CANDATA_FULL.csv", {200, kNewList}}});
    flow.DataFolder.clear();
    EXPECT_FALSE(runCheck(server.base()));
    // With no data folder the check fails before any request reaches the server.
    EXPECT_EQ(server.requests(), 0);
}

TEST_F(UpdateCheck, BoxStoresChoiceAndTickStartsCheck)
{
    // A fresh home has no AutoUpdate setting, which reads as off.
    EXPECT_FALSE(UpdateCheckFlow::AutoUpdateSetting());
    flow.AutoUpdateBoxClicked(true);
    EXPECT_EQ(ReadSetting("Settings", "AutoUpdate", ""), "1");
    EXPECT_TRUE(UpdateCheckFlow::AutoUpdateSetting());
    EXPECT_TRUE(flow.UpdateCheckTimer.isActive());
    // Ticking the box starts the timer; stopping it keeps it from firing later in the test.
    flow.UpdateCheckTimer.stop();
    flow.AutoUpdateBoxClicked(false);
    EXPECT_EQ(ReadSetting("Settings", "AutoUpdate", ""), "0");
    EXPECT_FALSE(flow.UpdateCheckTimer.isActive());
    WriteSetting("Settings", "AutoUpdate", "2");
    // A stored value other than "1", here "2", reads as off.
    EXPECT_FALSE(UpdateCheckFlow::AutoUpdateSetting());
}

TEST(Reachability, LoopbackAnswersAndClosedPortDoesNot)
{
    const QHostAddress loopback(QHostAddress::LocalHost);
    // Loopback always answers an echo when the system lets us send one.
    EXPECT_NE(IcmpEcho(loopback, 3000), EchoResult::NoReply);
    QTcpServer listening;
    ASSERT_TRUE(listening.listen(loopback, 0));
    EXPECT_TRUE(TcpConnects(loopback, listening.serverPort(), 3000));
    const quint16 port = listening.serverPort();
    listening.close();
    // Once closed, the same port no longer accepts a connection.
    EXPECT_FALSE(TcpConnects(loopback, port, 3000));
}

TEST(UpdateServer, BaseAddressComesFromSettings)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    // With no stored setting the default base address is used.
    EXPECT_TRUE(UpdateBaseUrl().endsWith("/files/HJ9Loader/"));
    ASSERT_TRUE(QDir().mkpath(GetDataFolder()));
    // The data folder is created first so the setting has a place to be written.
    ASSERT_TRUE(WriteSetting("Settings", "UpdateBaseUrl", "http://10.0.0.5/files/HJ9Loader/"));
    EXPECT_EQ(UpdateBaseUrl(), "http://10.0.0.5/files/HJ9Loader/");
}

TEST(OfferDialog, PanelsFollowLinksAndOnlyWebLinksOpen)
{
    TUpdateOfferDialog dialog;
    QStringList opened;
    // Records each link, then defers to OpenDownloadLink, which refuses anything that is not a web
    // link.
    dialog.openLink = [&](const QString &link) {
        opened << link;
        return OpenDownloadLink(link);
    };
    // An empty loader link hides its panel; the firmware panel shows because its link is not
    // empty, even though that link can't be opened.
    dialog.ShowOffers("RZ4M Loader v1.21", "New loader", "", "New firmware", "file:///etc/passwd");
    EXPECT_EQ(dialog.windowTitle(), "RZ4M Loader v1.21");
    EXPECT_EQ(dialog.size(), QSize(400, 150));
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(dialog.LoaderPanel->isHidden());
    EXPECT_FALSE(dialog.FirmwarePanel->isHidden());
    EXPECT_EQ(dialog.FirmwareButton->toolTip(), "file:///etc/passwd");
    dialog.FirmwareButton->click();
    // The click reaches openLink, but OpenDownloadLink opens nothing for a file: link.
    EXPECT_EQ(opened, QStringList{"file:///etc/passwd"});
    EXPECT_TRUE(dialog.isVisible()); // Download leaves the dialog open
    dialog.CancelButton->click();
    EXPECT_FALSE(dialog.isVisible());

    dialog.ShowOffers("c", "", "", "", "");
    EXPECT_TRUE(dialog.LoaderPanel->isHidden());
    EXPECT_TRUE(dialog.FirmwarePanel->isHidden());
    // With both links empty both panels are hidden, yet the dialog is still shown.
    EXPECT_TRUE(dialog.isVisible());
}

TEST(OfferDialog, OnlyHttpAndHttpsLinksAreOpened)
{
    for (const char *bad : {"file:///etc/passwd", "/usr/bin/xterm", "C:\\Windows\\notepad.exe", "calc.exe",
                            "javascript:alert(1)", "smb://host/share/x.exe", "http://", "mailto:a@b.c", ""}) {
        EXPECT_FALSE(IsDownloadLink(bad)) << bad;
        EXPECT_FALSE(OpenDownloadLink(bad)) << bad;
    }
    for (const char *good : {"http://example.com/loader.exe", "HTTPS://example.com/fw.bin?x=1"})
        EXPECT_TRUE(IsDownloadLink(good)) << good;
}

} // namespace

namespace {

TEST(UpdateRedirects, OnlyWithinTheSameHostAndNeverToPlainHttp)
{
    // Relative paths, the same host in other letter case, an upgrade to https and another port on
    // the same host are allowed; another host, a parent domain and non-web schemes are not.
    const QUrl from("http://support.example.com/files/HJ9Loader/Updates.txt");
    const struct {
        const char *to;
        bool allowed;
    } cases[] = {
        {"/mirror/Updates.txt", true},
        {"http://SUPPORT.example.com/new/Updates.txt", true},
        {"https://support.example.com/files/HJ9Loader/Updates.txt", true},
        {"http://support.example.com:8080/Updates.txt", true},
        {"http://evil.example.net/Updates.txt", false},
        {"http://example.com/Updates.txt", false},
        {"ftp://support.example.com/Updates.txt", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RedirectAllowed(from, QUrl(c.to)), c.allowed) << c.to;
    // A move from https down to plain http is refused even on the same host.
    EXPECT_FALSE(RedirectAllowed(QUrl("https://support.example.com/a"), QUrl("http://support.example.com/a")));
}

TEST(UpdateRedirects, DownloadFollowsItsOwnHostAndRefusesAnother)
{
    TestHttpServer other({{"/files/HJ9Loader/Updates.txt", {200, "from the other host\n"}}});
    // "localhost" names the same machine but another host than the 127.0.0.1 that was checked.
    const QByteArray elsewhere = "http://localhost:" + QByteArray::number(other.port()) + "/files/HJ9Loader/Updates.txt";
    TestHttpServer server({{"/mirror/Updates.txt", {200, "rz4ml:v1.30\thttp://x\n"}}},
                          {{"/files/HJ9Loader/Updates.txt", "/mirror/Updates.txt"},
                           {"/files/HJ9Loader/away.txt", elsewhere}});
    UpdateTimeouts timeouts;
    timeouts.httpMs = 3000;
    // Follows the 302 to /mirror/Updates.txt on the same server and returns that file's lines.
    const auto followed = DownloadTextLines(server.base() + "Updates.txt", timeouts);
    ASSERT_TRUE(followed.has_value());
    EXPECT_EQ(followed->value(0), "rz4ml:v1.30\thttp://x");
    EXPECT_FALSE(DownloadTextLines(server.base() + "away.txt", timeouts).has_value());
    // The other server was never asked, so the redirect was refused before any request was sent.
    EXPECT_EQ(other.requests(), 0);
}

} // namespace
