#include "dialogs/pfd_band_rules.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "app/store/number_check.h"

namespace {

// A whole number of nanometres, held within the int range (beyond it, it
// is outside every spectrum all the same).
std::optional<int> wholeNanometres(const QString& text) {
    const std::optional<std::int64_t> n = WholeNumberText(text);
    if (!n) return std::nullopt;
    return static_cast<int>(std::clamp<std::int64_t>(*n, INT32_MIN, INT32_MAX));
}

}  // namespace

TPfdBandCheck CheckPfdBand(const QString& startText, const QString& endText, float firstNm,
                           float lastNm) {
    TPfdBandCheck check;
    check.First = firstNm;
    check.Last = lastNm;
    const std::optional<int> start = wholeNanometres(startText);
    const std::optional<int> end = wholeNanometres(endText);
    if (!start || !end) {
        // The first text that is no number, else the first that is no whole one.
        const bool number =
            DecimalNumberText(startText).has_value() && DecimalNumberText(endText).has_value();
        if (number) check.Outcome = TPfdBandCheck::NotWhole;
        return check;
    }
    if (*start < firstNm || *end > lastNm || *start > lastNm || *end < firstNm) {
        check.Outcome = TPfdBandCheck::OutOfSpectrum;
        return check;
    }
    if (*end < *start) {
        check.Outcome = TPfdBandCheck::Reversed;
        return check;
    }
    check.Outcome = TPfdBandCheck::Accepted;
    check.Start = *start;
    check.End = *end;
    return check;
}
