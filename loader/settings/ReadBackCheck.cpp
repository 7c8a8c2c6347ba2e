/*
 * Compares a module reading taken after a write with the values the write plan expects, and turns
 * each difference into table rows and a text in the trees' words. Functions 1 to 4, the PIN
 * digits, count as a single comparison whose row never shows the digits.
 */
#include "ReadBackCheck.h"
#include "LanguageEngine.h"
#include "Logging.h"
#include "MessageNumbers.h"
#include "WritePlan.h"
#include "WritePreview.h"

ReadBackCheck::ReadBackCheck(const WritePlan &plan, const TFnMap &reading)
{
    const std::map<uint8_t, uint8_t> expected = plan.Expected();
    bool pinExpected = false;
    // A function missing from the reading gives an empty held value, which never equals the wanted
    // byte, so it counts as a difference.
    for (const auto &[fn, value] : expected) {
        if (fn >= 1 && fn <= 4) {
            pinExpected = true;
            continue;
        }
        ++Compared;
        const int i = reading.find(fn);
        const std::optional<uint8_t> held = i >= 0 ? std::optional<uint8_t>(reading[i].Value) : std::nullopt;
        if (held != value)
            Differences << Difference{fn, false, value, held};
    }
    // The PIN matches only when all four digits are expected and read back equal: a plan expecting
    // only function 1 fails.
    if (pinExpected) {
        ++Compared;
        bool same = true;
        for (uint8_t k = 1; k <= 4; ++k) {
            const auto want = expected.find(k);
            const int i = reading.find(k);
            same = same && want != expected.end() && i >= 0 && reading[i].Value == want->second;
        }
        if (!same)
            Differences << Difference{0, true, 0, std::nullopt};
    }
}

void ReadBackCheck::Log() const
{
    qCInfo(lcSettings, "check: %d settings compared, %d differ", int(Compared), int(Differences.size()));
}

QStringList ReadBackCheck::Headers()
{
    return {WideMess(SettingNumberColumnMessage), WideMess(SettingNameColumnMessage), WideMess(WrittenColumnMessage),
            WideMess(ModuleValueColumnMessage)};
}

QList<QStringList> ReadBackCheck::TableRows(const TParameterTrees &trees) const
{
    const SettingTexts texts(trees);
    QList<QStringList> rows;
    for (const Difference &d : Differences) {
        if (d.Pin) {
            rows << QStringList{QString(), WideMess(PinMessage), QString(), WideMess(OtherPinMessage)};
            continue;
        }
        // SettingTexts may give several rows for one function; each is added.
        for (const SettingRow &row : texts.Rows(d.Fn, d.Wanted, d.Held))
            rows << row.cells();
    }
    return rows;
}

QString ReadBackCheck::Text(const TParameterTrees &trees) const
{
    if (Passed())
        return WideMess(CheckPassedMessage).arg(Compared) + u'\n';
    QString out = WideMess(CheckDiffersMessage).arg(Differences.size()).arg(Compared) + u'\n';
    // The PIN row has an empty number, so trimming leaves "PIN" without a leading space.
    for (const QStringList &row : TableRows(trees))
        out += QStringLiteral("  ") + QStringList{row[0], row[1]}.join(u' ').trimmed() + QStringLiteral(": ") + row[2] +
               QStringLiteral(" -> ") + row[3] + u'\n';
    return out;
}
