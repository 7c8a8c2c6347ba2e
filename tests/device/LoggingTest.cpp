// The module's traffic in the log: at debug level, off unless QT_LOGGING_RULES switches it on;
// a failed write is a warning.
#include "ModuleFixture.h"

#include <QLoggingCategory>
#include <QStringList>

namespace {

QStringList *captured = nullptr;

void Capture(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (captured && QByteArray(context.category) == "rz4m.device")
        *captured << QStringLiteral("%1 %2").arg(type == QtDebugMsg ? "debug" : type == QtWarningMsg ? "warning" : "other", text);
}

class DeviceLogTest : public ModuleTest {
protected:
    void SetUp() override
    {
        captured = &lines;
        previous = qInstallMessageHandler(Capture);
    }
    void TearDown() override
    {
        qInstallMessageHandler(previous);
        captured = nullptr;
        QLoggingCategory::setFilterRules(QString());
        ModuleTest::TearDown();
    }
    QStringList Starting(const QString &prefix) const { return lines.filter(QRegularExpression("^" + prefix)); }

    QStringList lines;
    QtMessageHandler previous = nullptr;
};

TEST_F(DeviceLogTest, TrafficIsDebugAndOffUntilSwitchedOn)
{
    Start();
    ASSERT_TRUE(RunSequence());
    EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();

    QLoggingCategory::setFilterRules(QStringLiteral("rz4m.device.debug=true"));
    ASSERT_TRUE(RunSequence());
    ASSERT_FALSE(Rz->sequenceFailed());
    // Each report out and in, as hex bytes: a bus command 0x10 and the module's 0x20 frames.
    EXPECT_FALSE(Starting("debug out 00 10 ").isEmpty()) << lines.join('\n').toStdString();
    EXPECT_FALSE(Starting("debug in  20 ").isEmpty());
}

TEST_F(DeviceLogTest, FailedWriteIsAWarningAndFailsTheReading)
{
    ScriptedDevice device;
    TRZ4M &rz = ConnectTo(device);
    // Gone from the bus before the component has heard of it: its next write fails.
    SimBus::Instance().Unplug(&device);
    rz.StartReadSequence();
    EXPECT_TRUE(lines.contains("warning HID write to the module failed")) << lines.join('\n').toStdString();
    EXPECT_FALSE(rz.sequenceActive());
    EXPECT_TRUE(rz.sequenceFailed());
}

} // namespace
