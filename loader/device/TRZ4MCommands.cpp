// The settings commands (command blocks) and the bus commands.
#include "TRZ4M.h"

namespace {

// A fixed-width text field: blank-padded on the right, cut at the width.
void PutText(ByteVector &block, int pos, const QByteArray &text, int width)
{
    // Writes exactly width bytes from pos on. Longer text is cut and shorter text is padded with
    // blanks, e.g. "123" at width 15 gives three digits and twelve blanks. The block must hold pos
    // + width bytes.
    for (int i = 0; i < width; ++i)
        block[pos + i] = i < text.size() ? quint8(text[i]) : quint8(' ');
}

// Each settings command starts from a zero-filled block of BlockLength bytes with its code in byte
// 0, so any byte a command does not set goes out as zero.
ByteVector NewBlock(quint8 code)
{
    ByteVector block(TRZ4M::BlockLength, 0);
    block[0] = code;
    return block;
}

} // namespace

// ---------------------------------------------------------------- settings commands

void TRZ4M::WritePhoneNumber(quint8 idx, quint8 flags, const QByteArray &number)
{
    // Like every command here, it does nothing while not connected, and the caller gets no sign of
    // it.
    if (!m_connected)
        return;
    ByteVector block = NewBlock(0x0B);
    block[1] = idx;
    block[2] = flags;
    PutText(block, 3, number, 15);
    SendBlock(block);
}

void TRZ4M::WriteSMSPSTNCR(quint32 value)
{
    if (!m_connected)
        return;
    ByteVector block = NewBlock(0x0C);
    // Most significant byte first: 0x12345678 becomes 12 34 56 78 in bytes 1 to 4.
    block[1] = quint8(value >> 24);
    block[2] = quint8(value >> 16);
    block[3] = quint8(value >> 8);
    block[4] = quint8(value);
    SendBlock(block);
}

void TRZ4M::WritePhoneAdditionalCR(quint8 idx, quint8 flags)
{
    if (!m_connected)
        return;
    ByteVector block = NewBlock(0x16);
    block[1] = idx;
    block[2] = flags;
    SendBlock(block);
}

void TRZ4M::SendUSBPassword(const QByteArray &password)
{
    if (!m_connected)
        return;
    ByteVector block = NewBlock(0x42);
    PutText(block, 1, password, 16);
    SendBlock(block);
}

void TRZ4M::SendEndOfBatch()
{
    if (!m_connected)
        return;
    SendBlock(NewBlock(0x41));
}

void TRZ4M::RequestPhrase(quint8 nr)
{
    if (!m_connected)
        return;
    ByteVector block = NewBlock(0x8D);
    block[1] = nr;
    SendBlock(block);
}

void TRZ4M::RequestParametersPage(quint8 page)
{
    if (!m_connected)
        return;
    ByteVector block = NewBlock(0x9F);
    block[1] = page;
    SendBlock(block);
}

void TRZ4M::RequestMemoryInfo()
{
    if (!m_connected)
        return;
    SendBlock(NewBlock(0x91));
}

void TRZ4M::BeginMemoryPage(quint16 page, quint16 count)
{
    if (!m_connected)
        return;
    ByteVector block = NewBlock(0x11);
    // Least significant byte first, unlike WriteSMSPSTNCR: page 0x0102 puts 02 in byte 1 and 01 in
    // byte 2.
    block[1] = quint8(page);
    block[2] = quint8(page >> 8);
    block[3] = quint8(count);
    block[4] = quint8(count >> 8);
    SendBlock(block);
}

void TRZ4M::WriteMemoryChunk(quint8 idx, const ByteVector &data)
{
    if (!m_connected)
        return;
    ByteVector block = NewBlock(0x12);
    // At most 59 bytes are taken. Longer data is cut without notice, and byte 2 carries the count
    // actually copied from byte 3 on.
    const int length = std::min<int>(int(data.size()), 59);
    block[1] = idx;
    block[2] = quint8(length);
    CopyBytes(block, data, 3, length, 0);
    SendBlock(block);
}

// A bitwise CRC-8 over the whole page, polynomial 0x07, most significant bit first, starting from
// zero, with the result inverted. An empty page gives 0xFF.
quint8 TRZ4M::PageCheckByte(const ByteVector &page)
{
    quint8 crc = 0;
    for (quint8 byte : page) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80) ? quint8((crc << 1) ^ 0x07) : quint8(crc << 1);
    }
    return quint8(~crc);
}

void TRZ4M::CheckMemoryPage(quint16 page, const ByteVector &check)
{
    if (!m_connected)
        return;
    ByteVector block = NewBlock(0x92);
    block[1] = quint8(page);
    block[2] = quint8(page >> 8);
    // Only the page number and the check byte of the caller's copy go out, not the data itself.
    block[3] = PageCheckByte(check);
    SendBlock(block);
}

// ---------------------------------------------------------------- bus commands

namespace {
// Lays the given bytes at the front of a zero-filled buffer of length bytes. The list must not be
// longer than length.
ByteVector BusData(std::initializer_list<quint8> bytes, int length = TRZ4M::BlockLength)
{
    ByteVector data(length, 0);
    int i = 0;
    for (quint8 b : bytes)
        data[i++] = b;
    return data;
}
} // namespace

void TRZ4M::RequestNext(quint8 code, quint8 idx)
{
    if (m_connected)
        SendRZCommand(BusData({code, idx}));
}

void TRZ4M::ReadFNMap(quint8 idx)
{
    if (m_connected)
        SendRZCommand(BusData({0x39, idx}));
}

void TRZ4M::GetFNandNN(quint8 fn, quint8 nn)
{
    if (m_connected)
        SendRZCommand(BusData({0x38, fn, nn}));
}

bool TRZ4M::SetFN_NN(quint8 fn, quint8 value)
{
    // Returns false both when not connected and when SendRZCommand reports failure. The other bus
    // commands drop that result.
    return m_connected && SendRZCommand(BusData({0x14, fn, value}), true);
}

void TRZ4M::RestoreRZ4MDefaults()
{
    if (m_connected)
        SendRZCommand(BusData({0x14, 0x99, 0x01}, 3));
}

void TRZ4M::ResetCar()
{
    if (m_connected)
        SendRZCommand(BusData({0x14, 0x59, 0x02}, 3));
}

void TRZ4M::SetPIN(quint8 b1, quint8 b2, quint8 b3, quint8 b4)
{
    if (m_connected)
        SendRZCommand(BusData({0x3A, b1, b2, b3, b4}));
}

void TRZ4M::GetGrPgr(quint16 first)
{
    if (m_connected)
        SendRZCommand(BusData({0x3D, quint8(first >> 8), quint8(first)}));
}

void TRZ4M::GetWriteProg(quint8 idx)
{
    if (m_connected)
        SendRZCommand(BusData({0x3B, idx}));
}

void TRZ4M::SetCar(quint8 group, quint8 sub)
{
    if (m_connected)
        SendRZCommand(BusData({0x50, group, sub}));
}

void TRZ4M::GetZoneStatus()
{
    // Goes through SendRaw rather than SendRZCommand. Its reply, starting 40 25 64, is matched in
    // ProcessReportUnguarded and raised as OnZoneStatus with the next four bytes.
    if (m_connected)
        SendRaw(BusData({0x40, 0x25}));
}
