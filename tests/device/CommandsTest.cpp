// The exact output report of every command, and template capture.
#include "LinkTestSupport.h"
#include "ModuleOverUsb.h"

namespace {

// One row of the report table: a name for the test, the call to make and the expected head of the
// report.
struct CommandCase {
    const char *Name;
    std::function<void(TRZ4M &)> Send;
    QByteArray Report;   // the report's first bytes (report ID included); the rest is zero
};

// Zero-fills the expected head up to the full output report length, since the device receives
// whole reports.
QByteArray Padded(QByteArray head)
{
    head.resize(TRZ4M::OutputReportLength, '\0');
    return head;
}

// Settings block inside its report: ID 0, 0x20, 0x00, then the block.
QByteArray Block(const QByteArray &block) { return Bytes({0x00, 0x20, 0x00}) + block; }
// Bus command inside its report: ID 0, then the frame 0x10, length, data.
QByteArray Bus(int length, const QByteArray &data) { return Bytes({0x00, 0x10, length}) + data; }

// Built once and returned by reference, so the parameter range and the test names index the same
// vector.
const std::vector<CommandCase> &Cases()
{
    // Text fields have a fixed width: a phone number is space-padded or cut to 15 characters, and
    // a password to 16. Two-byte values go low byte first in the memory-page blocks but high byte
    // first in GetGrPgr, while the SMS value is written high byte first. RestoreRZ4MDefaults
    // carries the same data as SetFN_NN(0x99, 1), but with length 3 instead of 63.
    static const std::vector<CommandCase> cases = {
        {"WritePhoneNumber", [](TRZ4M &r) { r.WritePhoneNumber(2, 5, "370612345678"); },
         Block(Bytes({0x0B, 0x02, 0x05}) + "370612345678   ")},
        {"WritePhoneNumberCut", [](TRZ4M &r) { r.WritePhoneNumber(1, 0, "12345678901234567890"); },
         Block(Bytes({0x0B, 0x01, 0x00}) + "123456789012345")},
        {"WriteSMSPSTNCR", [](TRZ4M &r) { r.WriteSMSPSTNCR(0x12345678); }, Block(Bytes({0x0C, 0x12, 0x34, 0x56, 0x78}))},
        {"WritePhoneAdditionalCR", [](TRZ4M &r) { r.WritePhoneAdditionalCR(3, 0x81); }, Block(Bytes({0x16, 0x03, 0x81}))},
        {"SendUSBPasswordShort", [](TRZ4M &r) { r.SendUSBPassword("abc"); },
         Block(Bytes({0x42}) + "abc             ")},
        {"SendUSBPasswordLong", [](TRZ4M &r) { r.SendUSBPassword("ABCDEFGHIJKLMNOPQRST"); },
         Block(Bytes({0x42}) + "ABCDEFGHIJKLMNOP")},
        {"SendEndOfBatch", [](TRZ4M &r) { r.SendEndOfBatch(); }, Block(Bytes({0x41}))},
        {"RequestPhrase", [](TRZ4M &r) { r.RequestPhrase(7); }, Block(Bytes({0x8D, 0x07}))},
        {"RequestParametersPage", [](TRZ4M &r) { r.RequestParametersPage(2); }, Block(Bytes({0x9F, 0x02}))},
        {"RequestMemoryInfo", [](TRZ4M &r) { r.RequestMemoryInfo(); }, Block(Bytes({0x91}))},
        {"BeginMemoryPage", [](TRZ4M &r) { r.BeginMemoryPage(0x0104, 2); }, Block(Bytes({0x11, 0x04, 0x01, 0x02, 0x00}))},
        {"WriteMemoryChunk", [](TRZ4M &r) { r.WriteMemoryChunk(4, {0xAA, 0xBB, 0xCC}); },
         Block(Bytes({0x12, 0x04, 0x03, 0xAA, 0xBB, 0xCC}))},
        // CRC-8 (0x07) of "123456789" is 0xF4; the block carries its complement.
        {"CheckMemoryPage", [](TRZ4M &r) { r.CheckMemoryPage(0x0302, StringToBytes("123456789")); },
         Block(Bytes({0x92, 0x02, 0x03, 0x0B}))},
        {"RequestNext", [](TRZ4M &r) { r.RequestNext(0x3B, 4); }, Bus(63, Bytes({0x3B, 0x04}))},
        {"ReadFNMap", [](TRZ4M &r) { r.ReadFNMap(15); }, Bus(63, Bytes({0x39, 0x0F}))},
        {"GetFNandNN", [](TRZ4M &r) { r.GetFNandNN(0x57, 0x03); }, Bus(63, Bytes({0x38, 0x57, 0x03}))},
        {"SetFN_NN", [](TRZ4M &r) { r.SetFN_NN(0x99, 1); }, Bus(63, Bytes({0x14, 0x99, 0x01}))},
        {"RestoreRZ4MDefaults", [](TRZ4M &r) { r.RestoreRZ4MDefaults(); }, Bus(3, Bytes({0x14, 0x99, 0x01}))},
        {"ResetCar", [](TRZ4M &r) { r.ResetCar(); }, Bus(3, Bytes({0x14, 0x59, 0x02}))},
        {"SetPIN", [](TRZ4M &r) { r.SetPIN(1, 2, 3, 4); }, Bus(63, Bytes({0x3A, 1, 2, 3, 4}))},
        {"GetGrPgr", [](TRZ4M &r) { r.GetGrPgr(0x0104); }, Bus(63, Bytes({0x3D, 0x01, 0x04}))},
        {"GetWriteProg", [](TRZ4M &r) { r.GetWriteProg(2); }, Bus(63, Bytes({0x3B, 0x02}))},
        {"SetCar", [](TRZ4M &r) { r.SetCar(12, 4); }, Bus(63, Bytes({0x50, 0x0C, 0x04}))},
        {"GetZoneStatus", [](TRZ4M &r) { r.GetZoneStatus(); }, Bytes({0x00, 0x40, 0x25})},
        // Only ten data bytes fit into a bus frame.
        {"SendRZCommandLong", [](TRZ4M &r) { r.SendRZCommand(StringToBytes("ABCDEFGHIJKLMN")); },
         Bus(14, QByteArray("ABCDEFGHIJ"))},
    };
    return cases;
}

// Parameterized by index into Cases(), on top of LinkTest's connection helpers.
class CommandBytes : public LinkTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(CommandBytes, WritesExactlyThisReport)
{
    const CommandCase &c = Cases()[GetParam()];
    // A fresh scripted device for each case, so Written holds only this command's report.
    ScriptedDevice device;
    TRZ4M &rz = ConnectTo(device);
    c.Send(rz);
    ASSERT_EQ(device.Written.size(), 1) << c.Name;
    // Compared as spaced hex, so a failure shows which bytes differ.
    EXPECT_EQ(device.Written[0].toHex(' '), Padded(c.Report).toHex(' ')) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(AllCommands, CommandBytes, ::testing::Range(size_t(0), Cases().size()),
                         [](const auto &info) { return std::string(Cases()[info.param].Name); });

TEST_F(LinkTest, BlockByte62NeverReachesTheModule)
{
    ScriptedDevice device;
    TRZ4M &rz = ConnectTo(device);
    // Block bytes hold 1 to 63, so each value is its index plus one.
    ByteVector block(63);
    for (int i = 0; i < 63; ++i)
        block[i] = quint8(i + 1);
    rz.SendBlock(block);
    ASSERT_EQ(device.Written.size(), 1);
    const QByteArray &report = device.Written[0];
    // Report ID, 0x20 and 0x00 take offsets 0 to 2, so block bytes 0 to 61 land at offsets 3 to 64
    // of the 65-byte report.
    ASSERT_EQ(report.size(), 65);
    EXPECT_EQ(quint8(report[3]), 1);
    EXPECT_EQ(quint8(report[64]), 62);   // block byte 61; byte 62 (63) is not carried
}

TEST_F(LinkTest, CommandsWithoutAModuleAreDropped)
{
    Rz = std::make_unique<TRZ4M>(ModuleOverUsb());
    // The pump gives the link time to settle; the module must then report that it is not
    // connected.
    PumpedSleep(20);
    ASSERT_FALSE(Rz->isConnected());
    Rz->SetFN_NN(0x10, 1);
    Rz->SendEndOfBatch();
    Rz->BeginTemplate();
    Rz->WriteSMSPSTNCR(0x40000000);   // a template is only captured from a connected module
    // The 16-byte header exists, but its record count at byte 1 stays 0: the block was dropped,
    // not captured.
    EXPECT_EQ(Rz->templateImage().size(), 16u);
    EXPECT_EQ(Rz->templateImage()[1], 0);
}

TEST_F(LinkTest, TemplateModeCapturesBlocksAndStillWritesBusCommands)
{
    ScriptedDevice device;
    TRZ4M &rz = ConnectTo(device);
    rz.BeginTemplate();
    // A fresh template is only the 16-byte header: 4, a record count of 0 and 63, the record
    // length used below.
    EXPECT_EQ(rz.templateImage(), ByteVector({4, 0, 63, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    rz.WriteSMSPSTNCR(0x40000000);
    ByteVector phone = {0x0B, 0x01, 0x02};
    rz.SendBlock(phone);
    ByteVector tooShort = {0x0B};
    rz.SendBlock(tooShort);
    // In template mode, blocks go into the image instead of to the device, so nothing has been
    // written yet.
    EXPECT_TRUE(device.Written.isEmpty());
    EXPECT_EQ(phone[0], 0x8B);   // the caller's block is marked
    // A one-byte block is neither captured nor marked: only two records follow the header.
    EXPECT_EQ(tooShort[0], 0x0B);

    ASSERT_EQ(rz.templateImage().size(), 16u + 2 * 63);
    EXPECT_EQ(rz.templateImage()[1], 2);
    ByteVector first(rz.templateImage().begin() + 16, rz.templateImage().begin() + 16 + 63);
    ByteVector expected(63, 0);
    // A captured record is the block with 0x80 set on its first byte, zero-padded to 63 bytes:
    // 0x0C becomes 0x8C, followed by the 0x40 of 0x40000000.
    expected[0] = 0x8C;
    expected[1] = 0x40;
    EXPECT_EQ(first, expected);
    EXPECT_EQ(rz.templateImage()[16 + 63], 0x8B);

    rz.SetFN_NN(0x10, 1);
    rz.GetZoneStatus();
    // The bus command and the zone status request still reach the device in template mode, as two
    // reports.
    EXPECT_EQ(device.Written.size(), 2);

    ByteVector image;
    // GetTemplate copies out the same image; EndTemplate then clears both the image and the flag.
    rz.GetTemplate(image);
    EXPECT_EQ(image, rz.templateImage());
    rz.EndTemplate();
    EXPECT_FALSE(rz.templateFlag());
    EXPECT_TRUE(rz.templateImage().empty());
}

TEST_F(LinkTest, TemplateStopsCountingAt255Records)
{
    ScriptedDevice device;
    TRZ4M &rz = ConnectTo(device);
    rz.BeginTemplate();
    // 300 records are sent, but the byte count stops at 255 instead of wrapping, and records past
    // it are not appended.
    for (int i = 0; i < 300; ++i)
        rz.WritePhoneAdditionalCR(quint8(i), 0);
    EXPECT_EQ(rz.templateImage()[1], 255);
    EXPECT_EQ(rz.templateImage().size(), 16u + 255 * 63);   // header and records agree
}

} // namespace
