// Access modes, window geometry rules, the progress dialog, the lamps and one running instance.
#include "AccessModes.h"
#include "LedWidget.h"
#include "ProgressDialog.h"
#include "SingleInstance.h"
#include "WindowLayout.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QUuid>
#include <gtest/gtest.h>
#include "PumpedWait.h"
#include "PrintableParam.h"

// A code string with the three switches it must produce.
struct AccessCase {
    QString code;
    bool restricted, openPages, testing;
};
void PrintTo(const AccessCase &c, std::ostream *os)
{
    *os << "code " << PrintableParam(c.code.toStdString());
}
class AccessTest : public ::testing::TestWithParam<AccessCase> {};
TEST_P(AccessTest, CodeSetsTheSwitches)
{
    const AccessSwitches s = AccessFromCode(GetParam().code);
    EXPECT_EQ(s.Restricted, GetParam().restricted);
    EXPECT_EQ(s.OpenPagesAtStart, GetParam().openPages);
    EXPECT_EQ(s.TestingNumbers, GetParam().testing);
}
// Zero, text that is not a number, and a code one above a valid one all leave the window
// restricted with nothing opened. Only the exact values switch anything.
INSTANTIATE_TEST_SUITE_P(
    Codes, AccessTest,
    ::testing::Values(AccessCase{QStringLiteral("0"), true, false, false},
                      AccessCase{QStringLiteral("abc"), true, false, false},
                      AccessCase{QString::number(ServiceCode()), false, false, false},
                      AccessCase{QString::number(OpenPagesCode()), true, true, false},
                      AccessCase{QString::number(OpenServiceCode()), false, true, false},
                      AccessCase{QString::number(TestingCode()), true, false, true},
                      AccessCase{QString::number(ServiceCode() + 1), true, false, false}),
    [](const auto &info) { return std::to_string(info.index); });

// The codes differ in length: five digits for service, one for each open mode, six for testing.
TEST(AccessValues, HaveTheirDigitCounts)
{
    EXPECT_EQ(QString::number(ServiceCode()).size(), 5);
    EXPECT_EQ(QString::number(OpenPagesCode()).size(), 1);
    EXPECT_EQ(QString::number(OpenServiceCode()).size(), 1);
    EXPECT_EQ(QString::number(TestingCode()).size(), 6);
}

TEST(SmallScreen, BelowSevenHundredPixelsTheWindowScrolls)
{
    // 699 is the largest height that still scrolls. At 700 the normal 527 by 733 size is kept.
    const SmallScreenLayout small = SmallScreenFor(699);
    EXPECT_TRUE(small.scroll);
    EXPECT_EQ(small.clientHeight, 549);
    EXPECT_EQ(small.clientWidth, 547);
    EXPECT_EQ(small.scrollRange, 660);
    const SmallScreenLayout normal = SmallScreenFor(700);
    EXPECT_FALSE(normal.scroll);
    EXPECT_EQ(QSize(normal.clientWidth, normal.clientHeight), QSize(527, 733));
}

TEST(CaptionFit, ControlsFollowTheirCaptions)
{
    QWidget parent;
    auto *label = new QLabel(QStringLiteral("Battery voltage"), &parent);
    auto *box = new QLineEdit(&parent);
    auto *unit = new QLabel(QStringLiteral("V"), &parent);
    auto *check = new QCheckBox(QStringLiteral("Monday"), &parent);
    auto *radio = new QRadioButton(QStringLiteral("Auto"), &parent);
    box->setGeometry(300, 10, 50, 20);
    label->move(8, 10);
    // The label shrinks to its text and the box moves to 5 pixels after it. The unit, passed as a
    // unit, goes 2 pixels past the box. For example, a label at x 8 with 90 pixels of text puts
    // the box at x 103.
    FitCaptionRow({label, box, unit}, {unit});
    const int labelWidth = label->fontMetrics().horizontalAdvance(label->text());
    EXPECT_EQ(label->width(), labelWidth);
    EXPECT_EQ(box->x(), 8 + labelWidth + 5);
    EXPECT_EQ(unit->x(), box->geometry().right() + 1 + 2);
    FitCaptionRow({check, radio});
    // Check boxes and radio buttons get room for their indicator: text plus 19 and plus 25 pixels.
    // The radio then starts 5 pixels after the check box.
    EXPECT_EQ(check->width(), check->fontMetrics().horizontalAdvance(QStringLiteral("Monday")) + 19);
    EXPECT_EQ(radio->width(), radio->fontMetrics().horizontalAdvance(QStringLiteral("Auto")) + 25);
    EXPECT_EQ(radio->x(), check->geometry().right() + 1 + 5);
}

TEST(ProgressDialog, DisablesTheMainWindowWhileShown)
{
    QWidget main;
    main.resize(527, 733);
    main.show();
    // The dialog is made for a shown parent, so enabling and disabling can be observed on it.
    ProgressDialog dialog(&main);
    EXPECT_EQ(dialog.size(), QSize(243, 100));
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    dialog.SetTitle(QStringLiteral("Reading"));
    dialog.ShowProgress();
    EXPECT_FALSE(main.isEnabled());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.bar()->isMoving());
    const int first = dialog.bar()->step();
    // The bar must visibly advance within 2 seconds of being shown.
    EXPECT_TRUE(WaitUntil([&] { return dialog.bar()->step() != first; }, 2000)) << "the bar moves";
    dialog.HideProgress();
    EXPECT_TRUE(main.isEnabled());
    EXPECT_FALSE(dialog.bar()->isMoving());
    // Shown again and then closed instead of hidden. The main window must come back enabled either
    // way.
    dialog.ShowProgress();
    dialog.close();
    EXPECT_TRUE(main.isEnabled()) << "closing it enables the window as hiding does";
}

TEST(ProgressDialog, TheCountTakesThePlaceOfPleaseWait)
{
    ProgressDialog dialog(nullptr);
    dialog.ShowProgress();
    EXPECT_TRUE(dialog.Step().isEmpty());
    dialog.SetStep(QStringLiteral("FN24, 31 of 86"));
    EXPECT_EQ(dialog.Step(), QStringLiteral("FN24, 31 of 86"));
    // The count text replaces the please-wait label's wording, so the label must contain it.
    EXPECT_TRUE(dialog.findChild<QLabel *>(QStringLiteral("WaitLabel"))->text().contains(QStringLiteral("31 of 86")));
    dialog.HideProgress();
    dialog.ShowProgress(); // the next operation starts without the last one's count
    EXPECT_TRUE(dialog.Step().isEmpty());
    dialog.HideProgress();
}

TEST(Lamps, LevelBarKeepsToItsRange)
{
    // The bar's range is 0 to 15, so 99 is held at 15 and -3 at 0.
    LevelBar bar(QStringLiteral("VrLevelBar1"), 15);
    bar.setPosition(99);
    EXPECT_EQ(bar.position(), 15);
    bar.setPosition(-3);
    EXPECT_EQ(bar.position(), 0);
    LedWidget led(QStringLiteral("VrUserLed1"));
    EXPECT_FALSE(led.isActive());
    led.setActive(true);
    // The state is mirrored in the "active" property as well as in isActive.
    EXPECT_TRUE(led.property("active").toBool());
}

TEST(SingleInstance, SecondStartWakesTheFirstAndGivesWay)
{
    // A fresh UUID in the key keeps this test clear of any other run or leftover lock.
    const QString key = QStringLiteral("rz4m-test-") + QUuid::createUuid().toString(QUuid::Id128);
    SingleInstance first(key);
    ASSERT_TRUE(first.Acquire());
    // The spy exists before the second instance starts, so a signal sent during its start is
    // counted.
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);
    {
        SingleInstance second(key);
        EXPECT_FALSE(second.Acquire());
        EXPECT_TRUE(second.RaisedRunning());
    }
    // The signal may already have arrived, and wait() only notices new emissions, so the count is
    // checked first.
    EXPECT_TRUE(raised.count() > 0 || raised.wait(5000));
}

// Another user can put any file into /tmp, but not into this user's runtime folder.
TEST(SingleInstance, LockLivesInTheUsersRuntimeFolder)
{
    QTemporaryDir runtime;
    // Owner-only permissions, as a real per-user runtime folder has.
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    // What a stranger could plant under the old, predictable name.
    QFile planted(QDir::temp().filePath(SingleInstance::DefaultKey() + "-" + qEnvironmentVariable("USER") + ".lock"));
    // Only a file that does not exist yet is planted, so the test never overwrites or later
    // deletes someone else's file.
    const bool planting = !planted.exists() && planted.open(QIODevice::WriteOnly);
    if (planting) {
        planted.write("99999\nother\nhost\n");
        planted.close();
    }
    {
        // The lock folder follows XDG_RUNTIME_DIR, so the planted file cannot block the lock.
        EXPECT_EQ(SingleInstance::DefaultFolder(), runtime.path());
        SingleInstance first(SingleInstance::DefaultKey());
        EXPECT_TRUE(first.Acquire());
        EXPECT_TRUE(QFileInfo::exists(runtime.filePath(SingleInstance::DefaultKey() + ".lock")));
    }
    if (planting)
        planted.remove();
    // Puts the runtime folder back for the tests that follow.
    qputenv("XDG_RUNTIME_DIR", previous);
}

TEST(WindowGeometry, KeptPlaceIsRestoredOnlyWhenItFitsTheScreen)
{
    const QRect screen(0, 0, 1280, 900);
    // A saved rectangle that fits the screen comes back unchanged.
    EXPECT_EQ(RestoredGeometry(GeometryText(QRect(100, 50, 800, 700)), screen), QRect(100, 50, 800, 700));
    const struct {
        const char *saved;
        std::optional<QRect> restored;
    } cases[] = {
        {"", std::nullopt},
        {"1,2,3", std::nullopt},
        {"a,b,800,700", std::nullopt},
        {"10,10,200,700", std::nullopt},              // too small to be a window left on purpose
        {"3000,10,800,700", std::nullopt},            // on a screen that is gone
        {"1000,600,800,700", QRect(480, 200, 800, 700)}, // partly off: moved onto the screen
        {"0,0,2000,1200", QRect(0, 0, 1280, 900)},    // larger than the screen: shrinks
    };
    for (const auto &c : cases)
        EXPECT_EQ(RestoredGeometry(c.saved, screen), c.restored) << c.saved;
}
