/*
 * Builds the list of manual exposures the exposure box offers, reads a typed exposure in the
 * instrument's unit, and picks the exposure to capture with. It also checks an exposure against
 * ExposureRange and words the message when one is refused. TypedExposureTime feeds both
 * ChosenExposureTime (when no entry is selected) and EnteredExposure, whose result then goes
 * through ExposureAccepted.
 */
#include "pages/shared/exposure_range.h"

#include <algorithm>

#include "app/settings/sp_lang.h"
#include "app/store/number_check.h"

TExposureList ExposureList(bool illuminance, bool longExposure) {
    TExposureList list;
    if (longExposure) {
        // The decades are 100, 1000, 10000 and 100000 us, and the first starts at k = 3: 7 + 9 + 9
        // + 9 entries from 300 us, then 1000000 us as the 35th.
        for (int decade = 100; decade <= 100000; decade *= 10) {
            for (int k = decade == 100 ? 3 : 1; k <= 9; ++k)
                list.Items << QStringLiteral("%1 us").arg(k * decade);
        }
        list.Items << QStringLiteral("1000000 us");
        // Index 7 is 1000 us, because 300..900 us take indexes 0..6.
        list.Selected = 7;
        return list;
    }
    for (const int ms : {6, 7, 8, 9}) list.Items << QStringLiteral("%1 ms").arg(ms);
    for (int decade = 10; decade <= 100; decade *= 10) {
        for (int k = 1; k <= 9; ++k) list.Items << QStringLiteral("%1 ms").arg(k * decade);
    }
    list.Items << QStringLiteral("1000 ms");
    if (!illuminance) {
        for (int ms = 2000; ms <= 20000; ms += 1000) list.Items << QStringLiteral("%1 ms").arg(ms);
    }
    // Index 13 is 100 ms: 6..9 ms take 0..3 and 10..90 ms take 4..12. The 2000..20000 ms entries
    // come after it, so the index holds with or without them.
    list.Selected = 13;
    return list;
}

int TypedExposureTime(const QString& text, bool longExposure) {
    // The order matches the unit list passed below. Any other value left in unit converts nothing.
    enum { kMs, kUs };
    int unit = -1;
    const std::optional<double> v = DecimalNumberBeforeUnit(text, {u"ms", u"us"}, &unit);
    if (!v) return kNoTypedExposure;
    double time = *v;
    if (unit == kMs && longExposure) time *= 1000;
    if (unit == kUs && !longExposure) time /= 1000;
    // "2500 us" on a milliseconds box gives 2.5, rounded to 3; "5 ms" on a long-exposure box gives
    // 5000. The clamp keeps a very negative number from reading as no number.
    return std::max(NearestWhole(time), kNoTypedExposure + 1);
}

int ChosenExposureTime(bool autoMode, int selectedIndex, const QStringList& items,
                       const QString& typedText, bool longExposure) {
    if (autoMode) return kAutoExposurePlaceholder;
    if (selectedIndex < 0 || selectedIndex >= items.size())
        return TypedExposureTime(typedText, longExposure);
    return ParseExposureText(items[selectedIndex]);
}

TEnteredExposure EnteredExposure(const QString& text, bool illuminance, bool longExposure,
                                 const QString& inForce) {
    TEnteredExposure entered;
    entered.Typed = TypedExposureTime(text, longExposure);
    entered.Accepted = ExposureAccepted(entered.Typed, illuminance, longExposure);
    entered.BoxText = entered.Accepted
                          ? QString::number(entered.Typed) +
                                (longExposure ? QStringLiteral(" us") : QStringLiteral(" ms"))
                          : inForce;
    return entered;
}

bool ExposureAccepted(int exposure, bool illuminance, bool longExposure) {
    const TExposureRange range = ExposureRange(illuminance, longExposure);
    return exposure >= range.Least && exposure <= range.Most;
}

QString WrongExposureText(const QString& wrongText, const QString& rangeFormat, bool illuminance,
                          bool longExposure) {
    const TExposureRange range = ExposureRange(illuminance, longExposure);
    const QString unit = range.Microseconds ? QStringLiteral(" us") : QStringLiteral(" ms");
    return wrongText + u' ' +
           AllowedRangeText(rangeFormat, QString::number(range.Least) + unit,
                            QString::number(range.Most) + unit);
}
