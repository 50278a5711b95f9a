#include "dialogs/pfd_band_rules.h"

#include <cstdint>
#include <optional>

#include "app/store/number_check.h"

namespace {

// A whole number of nanometres, nothing else.
std::optional<int> wholeNanometres(const QString& text) {
    const std::optional<std::int64_t> n = WholeNumberText(text);
    if (!n || *n < INT32_MIN || *n > INT32_MAX) return std::nullopt;
    return static_cast<int>(*n);
}

}  // namespace

TPfdBandCheck CheckPfdBand(const QString& startText, const QString& endText, float firstNm,
                           float lastNm) {
    TPfdBandCheck check;
    check.First = firstNm;
    check.Last = lastNm;
    const std::optional<int> start = wholeNanometres(startText);
    const std::optional<int> end = wholeNanometres(endText);
    if (!start || !end) return check;
    if (*start < firstNm || *end > lastNm || *end < *start) {
        check.Outcome = TPfdBandCheck::OutOfSpectrum;
        return check;
    }
    check.Outcome = TPfdBandCheck::Accepted;
    check.Start = *start;
    check.End = *end;
    return check;
}
