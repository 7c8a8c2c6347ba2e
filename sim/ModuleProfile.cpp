// Reading a module entry of a simulation profile (JSON).
#include "VirtualModule.h"
#include <QJsonArray>
#include <QJsonValue>
#include <QTime>

#include <cmath>

namespace {

// Numbers are JSON numbers or strings ("0x3A", "58"); out of range is an error.
class Reader {
public:
    // Each check reports through Fail, which copies the message into the caller's string when one
    // was given (a null pointer is allowed) and returns false, so a caller can join checks with ||
    // and end on a single return false.
    explicit Reader(QString *error) : m_error(error) {}

    // Takes a JSON number or a string and stores it in out only when it is whole and within
    // min..max inclusive; any other JSON type leaves ok false and fails. For example, "0x3A" reads
    // as hexadecimal 58 and "58" as decimal 58, and both pass for 0..255, while 2.5 fails because
    // it is not whole.
    bool Number(const QJsonValue &v, const QString &what, qint64 min, qint64 max, qint64 &out)
    {
        bool ok = false;
        qint64 n = 0;
        if (v.isDouble()) {
            // Only a whole number inside qint64 converts; 1e30 or NaN would be undefined behaviour.
            const double d = v.toDouble();
            // The lower bound is -2^63, which fits qint64 exactly; the upper bound is strict
            // because 2^63 itself does not fit.
            ok = std::isfinite(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0 && d == std::trunc(d);
            if (ok)
                n = qint64(d);
        } else if (v.isString()) {
            const QString s = v.toString().trimmed();
            // The prefix test ignores case, so "0X3a" is read the same way as "0x3A"; the
            // remaining text must be pure digits of the chosen base.
            n = s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? s.mid(2).toLongLong(&ok, 16)
                                                                        : s.toLongLong(&ok, 10);
        }
        if (!ok || n < min || n > max)
            return Fail(QStringLiteral("%1 must be a number from %2 to %3").arg(what).arg(min).arg(max));
        out = n;
        return true;
    }

    // A missing key succeeds and leaves out untouched, so whatever the profile held before stays
    // as the default. The conversion to T happens after the range check, so each caller passes a
    // range that T can hold.
    template <typename T>
    bool Optional(const QJsonObject &o, const char *key, qint64 min, qint64 max, T &out)
    {
        if (!o.contains(QLatin1String(key)))
            return true;
        qint64 n = 0;
        if (!Number(o.value(QLatin1String(key)), QLatin1String(key), min, max, n))
            return false;
        out = T(n);
        return true;
    }

    // A required value in 0..255, e.g. a function number or a value.
    bool Byte(const QJsonValue &v, const QString &what, quint8 &out)
    {
        qint64 n = 0;
        if (!Number(v, what, 0, 255, n))
            return false;
        out = quint8(n);
        return true;
    }

    // Spaces are dropped first, so "0a 1B" becomes "0a1B" and then bytes 0x0A and 0x1B. Converting
    // back with toHex and comparing without regard to case rejects any character that fromHex
    // would skip, and the length test rejects an odd digit count.
    bool Hex(const QJsonValue &v, const QString &what, QByteArray &out)
    {
        QByteArray digits = v.toString().toLatin1();
        digits.replace(' ', QByteArray());
        const QByteArray bytes = QByteArray::fromHex(digits);
        if (!v.isString() || digits.size() % 2 != 0 || bytes.toHex().compare(digits, Qt::CaseInsensitive) != 0)
            return Fail(QStringLiteral("%1 must be hexadecimal bytes").arg(what));
        out = bytes;
        return true;
    }

    bool Fail(const QString &text)
    {
        if (m_error)
            *m_error = text;
        return false;
    }

private:
    QString *m_error;
};

// The 48 bytes of message 0xA1 from their named fields.
bool ReadEngineStart(Reader &r, const QJsonObject &o, ByteVector &block)
{
    // Bits 0 to 3 of byte 0 carry the four flags in this order, so periodic plus lowVoltage gives
    // 0b0101 = 5. Bytes that no field names stay 0.
    block.assign(48, 0);
    const char *flags[] = {"periodic", "lowTemperature", "lowVoltage", "alarmClock"};
    for (int bit = 0; bit < 4; ++bit)
        if (o.value(QLatin1String(flags[bit])).toBool())
            block[0] |= quint8(1 << bit);
    struct Field {
        const char *Key;
        int Byte;
        int Min, Max;
    };
    // temperatureC is stored as its two's-complement byte, so -5 becomes 251. An absent key writes
    // 0.
    const Field fields[] = {{"periodicRunMin", 4, 0, 255},      {"periodHours", 5, 0, 255},
                            {"lowTemperatureRunMin", 8, 0, 255}, {"temperatureC", 9, -128, 127},
                            {"lowVoltageRunMin", 12, 0, 255},    {"voltageTenths", 13, 0, 255},
                            {"alarmRunMin", 16, 0, 255}};
    for (const Field &f : fields) {
        qint64 value = 0;
        if (!r.Optional(o, f.Key, f.Min, f.Max, value))
            return false;
        block[f.Byte] = quint8(value);
    }
    const QJsonArray days = o.value(QLatin1String("alarm")).toArray();
    // Days 1 to 7 use byte pairs from 17 upward, so day 3 (d = 2) with "07:30" sets block[21] = 7
    // and block[22] = 30. Entries past the seventh are ignored, and a missing, empty or non-string
    // entry leaves that day without an alarm.
    for (int d = 0; d < 7; ++d) {
        // Hour 0xFF marks a day without an alarm.
        quint8 hour = 0xFF, minute = 0xFF;
        const QString text = d < days.size() ? days[d].toString() : QString();
        if (!text.isEmpty()) {
            const QTime t = QTime::fromString(text, QStringLiteral("HH:mm"));
            if (!t.isValid())
                return r.Fail(QStringLiteral("engineStart alarm day %1: \"%2\" is not HH:mm").arg(d + 1).arg(text));
            hour = quint8(t.hour());
            minute = quint8(t.minute());
        }
        block[17 + 2 * d] = hour;
        block[18 + 2 * d] = minute;
    }
    return true;
}

} // namespace

// Fills p field by field and stops at the first bad entry. In that case p stays partly updated and
// error names the key. Product and Serial keep their previous values when the key is absent or not
// a string, but UsbPassword becomes empty.
bool ModuleProfile::FromJson(const QJsonObject &json, ModuleProfile &p, QString *error)
{
    Reader r(error);
    const auto text = [&json](const char *key, const QString &fallback) {
        const QJsonValue v = json.value(QLatin1String(key));
        return v.isString() ? v.toString() : fallback;
    };
    p.Product = text("product", p.Product);
    p.Serial = text("serial", p.Serial);
    p.UsbPassword = text("usbPassword", QString()).toLatin1();
    if (p.UsbPassword.size() > 16)
        return r.Fail(QStringLiteral("usbPassword has more than 16 characters"));
    // The USB identifiers are 16-bit and optional; any that are absent keep p's values.
    if (!r.Optional(json, "release", 0, 0xFFFF, p.Release) || !r.Optional(json, "vendorId", 0, 0xFFFF, p.VendorID)
        || !r.Optional(json, "productId", 0, 0xFFFF, p.ProductID))
        return false;

    // Slot i of FunctionList gets the function number of entry i, while Values and Defaults are
    // indexed by that number (0 to 255). If a number appears twice, the later entry's value and
    // default win.
    const QJsonArray functions = json.value(QLatin1String("functions")).toArray();
    if (functions.size() > 128)
        return r.Fail(QStringLiteral("functions: at most 128 entries"));
    // Slots past the entries stay 0. The search below looks only at the first functions.size()
    // slots, so these zeros do not make function 0 count as listed.
    p.FunctionList.fill(0);
    p.Values.fill(0);
    for (int i = 0; i < functions.size(); ++i) {
        const QJsonObject f = functions[i].toObject();
        const QString where = QStringLiteral("functions[%1]").arg(i);
        quint8 fn = 0, value = 0, def = 0;
        if (!r.Byte(f.value(QLatin1String("fn")), where + QStringLiteral(".fn"), fn)
            || !r.Byte(f.value(QLatin1String("value")), where + QStringLiteral(".value"), value))
            return false;
        // Without "default", restoring the defaults brings back the written value.
        def = value;
        if (f.contains(QLatin1String("default")) && !r.Byte(f.value(QLatin1String("default")), where + QStringLiteral(".default"), def))
            return false;
        p.FunctionList[i] = fn;
        p.Values[fn] = value;
        p.Defaults[fn] = def;
    }
    // Functions outside the list keep their values across a restore of the defaults.
    for (int fn = 0; fn < 256; ++fn)
        if (std::find(p.FunctionList.begin(), p.FunctionList.begin() + functions.size(), quint8(fn))
            == p.FunctionList.begin() + functions.size())
            p.Defaults[fn] = p.Values[fn];

    // Each entry must be a two-element array of bytes; for example [3, "0x10"] becomes the pair
    // (3, 16). The count limit is checked only after every entry has been read.
    p.Programs.clear();
    const QJsonArray programs = json.value(QLatin1String("programs")).toArray();
    for (int i = 0; i < programs.size(); ++i) {
        const QJsonArray pair = programs[i].toArray();
        quint8 group = 0, sub = 0;
        const QString where = QStringLiteral("programs[%1]").arg(i);
        if (pair.size() != 2)
            return r.Fail(where + QStringLiteral(" must be [group, subgroup]"));
        if (!r.Byte(pair[0], where, group) || !r.Byte(pair[1], where, sub))
            return false;
        p.Programs.append(qMakePair(group, sub));
    }
    if (p.Programs.size() > 0xFFFF)
        return r.Fail(QStringLiteral("programs: too many"));

    // The values are kept in the order written.
    p.FN57List.clear();
    const QJsonArray fn57 = json.value(QLatin1String("fn57")).toArray();
    if (fn57.size() > 255)
        return r.Fail(QStringLiteral("fn57: at most 255 values"));
    for (int i = 0; i < fn57.size(); ++i) {
        quint8 v = 0;
        if (!r.Byte(fn57[i], QStringLiteral("fn57[%1]").arg(i), v))
            return false;
        p.FN57List.push_back(v);
    }

    // EngineStart stays empty when the key is absent and otherwise holds 48 bytes. A non-object
    // value reads as an empty object, which gives no flags, zero fields and no alarms.
    p.EngineStart.clear();
    if (json.contains(QLatin1String("engineStart"))
        && !ReadEngineStart(r, json.value(QLatin1String("engineStart")).toObject(), p.EngineStart))
        return false;

    // The code is required. The hex bytes come first and the text follows, padded to 60 bytes only
    // when text is present. For example, hex "05" with text "Door" is 5 bytes followed by 55
    // blanks. Without text, the payload is only the hex bytes.
    p.Messages.clear();
    const QJsonArray messages = json.value(QLatin1String("messages")).toArray();
    for (int i = 0; i < messages.size(); ++i) {
        const QJsonObject m = messages[i].toObject();
        const QString where = QStringLiteral("messages[%1]").arg(i);
        ModuleMessage message;
        // Payload: "hex" bytes (e.g. an index), then "text" padded with blanks as the module does.
        QByteArray payload;
        if (!r.Byte(m.value(QLatin1String("code")), where + QStringLiteral(".code"), message.Code))
            return false;
        if (m.contains(QLatin1String("hex")) && !r.Hex(m.value(QLatin1String("hex")), where + QStringLiteral(".hex"), payload))
            return false;
        if (m.contains(QLatin1String("text"))) {
            payload += m.value(QLatin1String("text")).toString().toLatin1();
            if (payload.size() < 60)
                payload.append(QByteArray(60 - payload.size(), ' '));
        }
        // Checked after padding, so hex plus text longer than 60 bytes fails, and so does hex
        // alone.
        if (payload.size() > 60)
            return r.Fail(where + QStringLiteral(": at most 60 bytes"));
        message.Payload = StringToBytes(payload);
        p.Messages.append(message);
    }

    // These registers come from the "state" object, but zoneStatus is read from the top level of
    // the entry and may use the full 32-bit range.
    const QJsonObject state = json.value(QLatin1String("state")).toObject();
    if (!r.Optional(state, "MC55iFlags", 0, 255, p.MC55iFlags) || !r.Optional(state, "MC55iCR", 0, 255, p.MC55iCR)
        || !r.Optional(state, "MC55iSR", 0, 255, p.MC55iSR) || !r.Optional(state, "TCPSR", 0, 0xFFFF, p.TCPSR)
        || !r.Optional(state, "OutBufMessCount", 0, 255, p.OutBufMessCount)
        || !r.Optional(state, "SentCounter", 0, 255, p.SentCounter)
        || !r.Optional(json, "zoneStatus", 0, 0xFFFFFFFFLL, p.ZoneStatus))
        return false;
    // Monitoring changes only when the key is present.
    if (json.contains(QLatin1String("monitoring")))
        p.Monitoring = json.value(QLatin1String("monitoring")).toBool();

    // Direction is required. The text comes first and the hex bytes are appended after it, which
    // is the opposite order to messages, and the total may be at most 52 bytes.
    p.Trace.clear();
    const QJsonArray trace = json.value(QLatin1String("trace")).toArray();
    for (int i = 0; i < trace.size(); ++i) {
        const QJsonObject t = trace[i].toObject();
        const QString where = QStringLiteral("trace[%1]").arg(i);
        ModuleTraceLine line;
        const QString dir = t.value(QLatin1String("dir")).toString();
        if (dir != QLatin1String("out") && dir != QLatin1String("in"))
            return r.Fail(where + QStringLiteral(".dir must be \"out\" or \"in\""));
        line.OutGoing = dir == QLatin1String("out");
        QByteArray hex;
        if (t.contains(QLatin1String("hex")) && !r.Hex(t.value(QLatin1String("hex")), where + QStringLiteral(".hex"), hex))
            return false;
        line.Text = t.value(QLatin1String("text")).toString().toLatin1() + hex;
        if (line.Text.size() > 52)
            return r.Fail(where + QStringLiteral(": at most 52 bytes"));
        p.Trace.append(line);
    }

    // settingsDelayMs alone accepts -1; the other intervals start at 0. holdOwnMessages changes
    // only when the key is present.
    const QJsonObject timing = json.value(QLatin1String("timing")).toObject();
    if (!r.Optional(timing, "frameIntervalMs", 0, 60000, p.FrameIntervalMs)
        || !r.Optional(timing, "traceIntervalMs", 0, 60000, p.TraceIntervalMs)
        || !r.Optional(timing, "answerDelayMs", 0, 60000, p.AnswerDelayMs)
        || !r.Optional(timing, "settingsDelayMs", -1, 60000, p.SettingsDelayMs)
        || !r.Optional(timing, "settingsIntervalMs", 0, 600000, p.SettingsIntervalMs))
        return false;
    if (timing.contains(QLatin1String("holdOwnMessages")))
        p.HoldOwnMessages = timing.value(QLatin1String("holdOwnMessages")).toBool();

    // The request counters that accept -1 take it as a value below every request number they are
    // compared with. Absent keys keep the values already in p.Faults.
    const QJsonObject faults = json.value(QLatin1String("faults")).toObject();
    ModuleFaults &f = p.Faults;
    if (!r.Optional(faults, "silentAfterRequests", -1, INT_MAX, f.SilentAfterRequests)
        || !r.Optional(faults, "unplugAfterRequests", -1, INT_MAX, f.UnplugAfterRequests)
        || !r.Optional(faults, "busyMs", 0, 60000, f.BusyMs)
        || !r.Optional(faults, "replyDelayMs", 0, 60000, f.ReplyDelayMs)
        || !r.Optional(faults, "shortReportEvery", 0, INT_MAX, f.ShortReportEvery)
        || !r.Optional(faults, "randomReportEvery", 0, INT_MAX, f.RandomReportEvery)
        || !r.Optional(faults, "seed", 0, 0xFFFFFFFFLL, f.Seed)
        || !r.Optional(faults, "refuseAtRequest", -1, INT_MAX, f.RefuseAtRequest)
        || !r.Optional(faults, "busyAtRequest", -1, INT_MAX, f.BusyAtRequest)
        || !r.Optional(faults, "busyAtRequestMs", 0, 600000, f.BusyAtRequestMs)
        || !r.Optional(faults, "badReplyAtRequest", -1, INT_MAX, f.BadReplyAtRequest)
        || !r.Optional(faults, "shortReplyAtRequest", -1, INT_MAX, f.ShortReplyAtRequest)
        || !r.Optional(faults, "messagesAtRequest", -1, INT_MAX, f.MessagesAtRequest))
        return false;
    f.KeepsOldValue.clear();
    const QJsonArray keeps = faults.value(QLatin1String("keepsOldValue")).toArray();
    for (int i = 0; i < keeps.size(); ++i) {
        quint8 fn = 0;
        if (!r.Byte(keeps[i], QStringLiteral("keepsOldValue[%1]").arg(i), fn))
            return false;
        f.KeepsOldValue.append(fn);
    }
    // Unlike monitoring, these two flags are always overwritten, so an absent key turns them off.
    f.StayBusy = faults.value(QLatin1String("stayBusy")).toBool();
    f.RepeatToggles = faults.value(QLatin1String("repeatToggles")).toBool();
    return true;
}
