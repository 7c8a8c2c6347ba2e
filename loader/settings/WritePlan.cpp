/*
 * Builds a write plan from a request and derives from it what is sent, what changes and what the
 * module should hold afterwards. BuildWritePlan copies the request and lays the trees' edits over
 * the source map. It then lets PlanCar or PlanCarOfFile set the car step, and PlanPin the PIN
 * step. Because car staging runs after the edits, values staged for the car choice replace edited
 * ones. The plan's methods read only its own fields: Sends folds the map, MapToSend narrows it for
 * changed-only writes, and Expected layers the reading, car step, PIN, sends and end mark, each
 * later layer winning.
 */
#include "WritePlan.h"
#include "Backups.h"
#include "Logging.h"
#include "ParameterTrees.h"
#include "WritePreview.h"

#include <set>

namespace {

// FN06 and FN07 hold the learned group and subgroup, with 0xFF meaning none; Expected sets
// CarResetFn to 2 after a reset.
constexpr uint8_t LearnedGroupFn = 0x06, LearnedSubgroupFn = 0x07, CarResetFn = 0x59, Fn57 = 0x57;

// Nothing only when the map has no entry for fn; a stored 0xFF comes back as a value, so callers
// test it themselves.
std::optional<uint8_t> ValueOf(const TFnMap &map, uint8_t fn)
{
    const int i = map.find(fn);
    return i >= 0 ? std::optional<uint8_t>(map[i].Value) : std::nullopt;
}

// Nothing unless the trees accept the text; otherwise the first four characters become digits, so
// "1234" gives {1, 2, 3, 4}.
std::optional<PinDigits> Digits(const QString &text)
{
    if (!TParameterTrees::IsValidPin(text))
        return std::nullopt;
    PinDigits d{};
    for (int i = 0; i < 4; ++i)
        d[size_t(i)] = uint8_t(text[i].unicode() - u'0');
    return d;
}

bool ValidDigits(const PinDigits &d)
{
    for (uint8_t v : d)
        if (v < 1 || v > 9)
            return false;
    return true;
}

// A staged value lands only on a function the map holds, and only when it fits its byte.
void Stage(TFnMap &map, uint8_t fn, int value)
{
    // An FN57 item of 300 is dropped with a warning rather than wrapped to 44.
    if (value < 0 || value > 255) {
        qCWarning(lcSettings, "FN%02X := %d does not fit a byte: not written", fn, value);
        return;
    }
    map.SetMapValue(fn, uint8_t(value));
}

// Auto resets the learned car, asks for the pre-step and stages FN57 1 and FN82..FN84 2; Manual
// learns the chosen program; Current only restates FN57, or 1 when the page had none; None changes
// nothing.
void PlanCar(WritePlan &plan, const CarChoice &car)
{
    switch (car.mode) {
    case CarChoice::Mode::Auto:
        plan.car = WritePlan::CarStep::Reset;
        plan.fn57PreStep = true;
        Stage(plan.map, Fn57, 1);
        for (uint8_t fn : {0x82, 0x83, 0x84})
            Stage(plan.map, fn, 2);
        break;
    case CarChoice::Mode::Manual:
        // Without a chosen program there is no car to send: the module keeps its car and FN57.
        if (!car.program || !car.fn57) {
            qCWarning(lcSettings, "Manual car setting without a chosen program: no car sent");
            break;
        }
        plan.car = WritePlan::CarStep::SetCar;
        plan.group = car.program->first;
        plan.subgroup = car.program->second;
        plan.carName = car.carName;
        Stage(plan.map, Fn57, *car.fn57);
        break;
    case CarChoice::Mode::Current:
        Stage(plan.map, Fn57, car.fn57.value_or(1));
        break;
    case CarChoice::Mode::None:
        break;
    }
}

// With file 12/3 and reading 12/3 the car stays Keep; with a reading that has no learned car,
// LearnedCar never equals the pair, so SetCar 12/3 follows.
void PlanCarOfFile(WritePlan &plan, const TFnMap &file)
{
    const std::optional<uint8_t> group = ValueOf(file, LearnedGroupFn), subgroup = ValueOf(file, LearnedSubgroupFn);
    if (!group || *group == 0xFF || !subgroup || *subgroup == 0xFF)
        return;
    if (plan.LearnedCar() == std::make_pair(*group, *subgroup))
        return;
    plan.car = WritePlan::CarStep::SetCar;
    plan.group = *group;
    plan.subgroup = *subgroup;
}

// The send lambda leaves pinStep at Keep when the reading already holds the same digits, so an
// unchanged PIN gets no step.
void PlanPin(WritePlan &plan, const PlanRequest &r)
{
    const std::optional<PinDigits> modulePin = PinOf(r.reading);
    const std::optional<PinDigits> filePin = PinOf(r.sourceMap);
    const auto send = [&](WritePlan::PinStep step, const PinDigits &digits) {
        if (modulePin && *modulePin == digits)
            return;
        plan.pinStep = step;
        plan.pin = digits;
    };
    switch (r.source) {
    case WritePlan::Source::Edits:
    case WritePlan::Source::Template:
        // The PIN field is the truth: what it shows is what the module is to hold.
        if (!r.pinField.enabled)
            return;
        // A typed PIN equal to the template's own counts as FromFile, so only a PIN the person
        // changed is Typed.
        if (const std::optional<PinDigits> typed = Digits(r.pinField.text)) {
            const bool fromFile = r.source == WritePlan::Source::Template && filePin && *filePin == *typed;
            send(fromFile ? WritePlan::PinStep::FromFile : WritePlan::PinStep::Typed, *typed);
        } else {
            plan.pinStep = WritePlan::PinStep::Invalid;
            plan.pinText = r.pinField.text;
        }
        return;
    case WritePlan::Source::Backup:
    case WritePlan::Source::Unwritten:
        if (!filePin || (modulePin && *modulePin == *filePin))
            return;
        // File digits {1, 2, 0, 4} fail on the 0 and are reported as the text "1204".
        if (!ValidDigits(*filePin)) {
            plan.pinStep = WritePlan::PinStep::Invalid;
            for (uint8_t d : *filePin)
                plan.pinText += QString::number(d);
            return;
        }
        // A file of another module only offers its PIN unless the request asked to write it.
        if (r.sourceSerial != Backups::SafeSerial(r.serial) && !r.withOtherModulePin) {
            plan.pinStep = WritePlan::PinStep::OtherModule;
            plan.otherModulePin = filePin;
            return;
        }
        send(WritePlan::PinStep::FromFile, *filePin);
        return;
    case WritePlan::Source::Defaults:
        return;
    }
}

} // namespace

// A missing FN57 leaves fn57 empty, which PlanCar turns into 1 for Current.
CarChoice CarChoiceForMap(const TFnMap &map)
{
    CarChoice choice;
    const std::optional<uint8_t> group = ValueOf(map, LearnedGroupFn);
    if (group && *group != 0xFF) {
        choice.mode = CarChoice::Mode::Current;
        choice.fn57 = ValueOf(map, Fn57);
    } else {
        choice.mode = CarChoice::Mode::Auto;
    }
    return choice;
}

std::optional<PinDigits> PinOf(const TFnMap &map)
{
    PinDigits d{};
    for (int k = 0; k < 4; ++k) {
        const std::optional<uint8_t> v = ValueOf(map, uint8_t(k + 1));
        if (!v)
            return std::nullopt;
        d[size_t(k)] = *v;
    }
    return d;
}

std::map<uint8_t, uint8_t> SentValues(const TFnMap &map)
{
    std::map<uint8_t, uint8_t> sent;
    for (const TFnMapEntry &e : map.Entries)
        if (WrittenFromMap(e.Fn))
            sent[e.Fn] = e.Value;
    return sent;
}

// The std::map yields ascending functions, giving the list its order; a function the reading lacks
// has no before and always counts as a change.
QList<ValueChange> ChangesFrom(const TFnMap &reading, const std::map<uint8_t, uint8_t> &sends)
{
    QList<ValueChange> changes;
    for (const auto &[fn, value] : sends) {
        const int was = reading.find(fn);
        const std::optional<uint8_t> old = was >= 0 ? std::optional<uint8_t>(reading[was].Value) : std::nullopt;
        if (old != value)
            changes << ValueChange{fn, old, value};
    }
    return changes;
}

QString WritePlan::SourceName() const
{
    switch (source) {
    case Source::Template: return QStringLiteral("template");
    case Source::Backup: return QStringLiteral("backup");
    case Source::Unwritten: return QStringLiteral("unwritten");
    case Source::Defaults: return QStringLiteral("defaults");
    case Source::Edits: break;
    }
    return QStringLiteral("edits");
}

std::map<uint8_t, uint8_t> WritePlan::Sends() const
{
    return SentValues(map);
}

// Unsent entries keep their place with Fn set to 0; entries WrittenFromMap rejects are never
// blanked.
TFnMap WritePlan::MapToSend() const
{
    if (!changedOnly)
        return map;
    std::set<uint8_t> send;
    for (const ValueChange &c : ChangesFrom(reading, Sends()))
        send.insert(c.fn);
    // The module's value after these steps is not the reading's: the map's value goes again.
    if (fn57PreStep)
        send.insert(Fn57);
    if (car == CarStep::Reset)
        send.insert(CarResetFn);
    TFnMap sent = map;
    for (TFnMapEntry &e : sent.Entries)
        if (WrittenFromMap(e.Fn) && !send.count(e.Fn))
            e.Fn = 0;
    return sent;
}

std::optional<std::pair<uint8_t, uint8_t>> WritePlan::LearnedCar() const
{
    const std::optional<uint8_t> group = ValueOf(reading, LearnedGroupFn);
    if (!group || *group == 0xFF)
        return std::nullopt;
    return std::make_pair(*group, ValueOf(reading, LearnedSubgroupFn).value_or(0xFF));
}

std::map<uint8_t, uint8_t> WritePlan::Expected() const
{
    std::map<uint8_t, uint8_t> e;
    if (restoresDefaults)
        return e;
    for (const TFnMapEntry &entry : reading.Entries)
        if (entry.Fn != 0 && entry.Fn != 0xFF)
            e.emplace(entry.Fn, entry.Value);
    // set only touches functions the reading holds, so the car step adds none; the PIN, sends and
    // end mark are added regardless.
    const auto set = [&e](uint8_t fn, uint8_t value) {
        if (e.count(fn))
            e[fn] = value;
    };
    if (car == CarStep::Reset) {
        set(LearnedGroupFn, 0xFF);
        set(LearnedSubgroupFn, 0xFF);
        set(CarResetFn, 2);
    } else if (car == CarStep::SetCar) {
        set(LearnedGroupFn, group);
        set(LearnedSubgroupFn, subgroup);
    }
    if (pin)
        for (int k = 0; k < 4; ++k)
            e[uint8_t(k + 1)] = (*pin)[size_t(k)];
    // Map values override every earlier layer; the end mark then puts 0x11 at 1 whatever the map
    // sent.
    for (const auto &[fn, value] : Sends())
        e[fn] = value;
    if (endMarkSent)
        e[0x11] = 1;
    return e;
}

WritePlan BuildWritePlan(const PlanRequest &r)
{
    WritePlan plan;
    plan.source = r.source;
    plan.sourceFile = r.sourceFile;
    plan.sourceTime = r.sourceTime;
    plan.sourceSerial = r.sourceSerial;
    plan.serial = r.serial;
    plan.reading = r.reading;
    plan.endMarkFollows = r.endMarkFollows;
    // A defaults plan keeps an empty map and no car or PIN step; only the pre-step, for Auto,
    // remains.
    if (r.source == WritePlan::Source::Defaults) {
        plan.restoresDefaults = true;
        plan.fn57PreStep = r.car.mode == CarChoice::Mode::Auto;
        return plan;
    }
    plan.map = r.sourceMap;
    // An edit is what storing the trees changed since they were filled; everything else keeps
    // the source's value, also where the trees cannot carry it.
    if (r.stored)
        for (int i = 0; i < TFnMap::Size; ++i) {
            const TFnMapEntry &now = (*r.stored)[i], &then = r.storedBaseline[i];
            // Baseline FN24 3 and stored 5 put 5 over the source's value; stored 3 keeps the
            // source's value, whatever it is.
            if (now.Fn == plan.map[i].Fn && then.Fn == now.Fn && now.Value != then.Value)
                plan.map[i].Value = now.Value;
        }
    // A backup or the settings of an interrupted write restore this module: its learned car stays,
    // or comes back when it was forgotten or changed since (a template's car reset in between).
    if (r.source == WritePlan::Source::Edits || r.source == WritePlan::Source::Template)
        PlanCar(plan, r.car);
    else if (r.sourceSerial == Backups::SafeSerial(r.serial))
        PlanCarOfFile(plan, r.sourceMap);
    PlanPin(plan, r);
    return plan;
}
