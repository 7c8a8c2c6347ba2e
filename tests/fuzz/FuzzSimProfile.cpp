// Fuzz target: a module entry of a simulation profile. The input is taken as JSON when it is;
// otherwise its bytes build an entry from the profile's own keys with numbers of every size
// (1e30, -0.5, 2^63), strings and lists, so that the reader meets values, not only syntax errors.
#include "VirtualModule.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// The keys an entry can carry. A byte modulo the table's 29 entries picks one, so byte 30 gives 30
// % 29 = 1, "serial", and every byte value lands on some key.
const char *const Keys[] = {"product", "serial", "release", "vendorId", "productId", "usbPassword", "functions", "fn",
                            "value", "default", "programs", "fn57", "engineStart", "messages", "state", "monitoring",
                            "trace", "timing", "frameIntervalMs", "traceIntervalMs", "settingsDelayMs", "faults",
                            "busyAtRequest", "busyMs", "silentAfterRequests", "zoneStatus", "periodic", "hex", "text"};

// Walks the input once, front to back. Past the end, next() returns 0 instead of failing, so a
// value that is half built when the bytes run out is still finished with zeros.
class Bytes {
public:
    Bytes(const uint8_t *data, size_t size) : data_(data), size_(size) {}
    bool empty() const { return pos_ >= size_; }
    uint8_t next() { return pos_ < size_ ? data_[pos_++] : 0; }

private:
    const uint8_t *data_;
    size_t size_, pos_ = 0;
};

QJsonValue Value(Bytes &in, int depth)
{
    static const double numbers[] = {0, 1, -1, 255, 256, 65535, 65536, 1e30, -1e30, 9223372036854775808.0,
                                     -9223372036854775808.0, 0.5, -0.5, 4294967296.0, 1e300};
    // One byte picks one of seven shapes. The remainder 6 falls to the default case, which gives a
    // small signed number.
    switch (in.next() % 7) {
    // Sizes that sit at integer edges, beyond 64 bits, or are fractional, indexed by a byte modulo
    // the table's length.
    case 0: return numbers[in.next() % (sizeof numbers / sizeof *numbers)];
    // A byte in hex, with or without a "0x" prefix chosen by the low bit of another byte.
    case 1: return QString::number(in.next(), 16).prepend(in.next() % 2 ? "0x" : "");
    // One letter repeated 0 to 39 times, so the empty string is among the cases.
    case 2: return QString(QChar(u'A' + in.next() % 26)).repeated(in.next() % 40);
    case 3: return bool(in.next() % 2);
    case 4:
        // Nesting stops at depth 3, which bounds recursion. Deeper lists and objects become null
        // values instead.
        if (depth < 3) {
            QJsonArray list;
            // Up to 9 elements. The loop stops early once the input is spent, so a list is not
            // padded with zero-byte values.
            for (int n = in.next() % 10; n > 0 && !in.empty(); --n)
                list.append(Value(in, depth + 1));
            return list;
        }
        return QJsonValue();
    case 5:
        if (depth < 3) {
            QJsonObject o;
            // Up to 5 keys from the profile's own set. A key drawn twice is inserted again and
            // replaces the earlier value.
            for (int n = in.next() % 6; n > 0 && !in.empty(); --n)
                o.insert(QLatin1String(Keys[in.next() % (sizeof Keys / sizeof *Keys)]), Value(in, depth + 1));
            return o;
        }
        return QJsonValue();
    // The byte as a signed number, e.g. 200 becomes -56.
    default: return double(int8_t(in.next()));
    }
}

// A refusal is accepted only with a reason. Abort turns a refusal with an empty error into a crash
// that the fuzzer records.
void Read(const QJsonObject &entry)
{
    ModuleProfile profile;
    QString error;
    if (!ModuleProfile::FromJson(entry, profile, &error) && error.isEmpty()) {
        std::fprintf(stderr, "a refused profile entry without a reason\n");
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The smoke driver also calls this with a null pointer and size 0.
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    // A valid JSON object is read as an entry, and each element of its "modules" array is read as
    // well. toObject turns elements that are not objects into empty entries.
    if (doc.isObject()) {
        Read(doc.object());
        for (const QJsonValue &m : doc.object().value(QLatin1String("modules")).toArray())
            Read(m.toObject());
        return 0;
    }
    Bytes in(data, size);
    QJsonObject entry;
    // Otherwise the bytes alternate between a key byte and the bytes of one value until the input
    // is spent, which gives an empty entry when the input is empty.
    while (!in.empty())
        entry.insert(QLatin1String(Keys[in.next() % (sizeof Keys / sizeof *Keys)]), Value(in, 0));
    Read(entry);
    return 0;
}
