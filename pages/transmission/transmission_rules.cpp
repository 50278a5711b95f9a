/*
 * Computes the transmission page's numbers without widgets. StoreTransmSpectrum writes a capture
 * into its role's array and rebuilds the ratio point by point. TransmAverageText averages
 * inspection over template across array indexes, and RangeAverageText and BandAverageText turn
 * wavelengths into those indexes by subtracting rangeStart. The Check functions read typed text
 * and report acceptance or the first fault without touching any page state, leaving the caller to
 * decide what to keep. TransmBandPoints gives the band outline for the chart.
 */
#include "pages/transmission/transmission_rules.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <string>

#include "app/store/number_check.h"
#include "app/store/quantity_text.h"
#include "colour/number_text.h"
#include "colour/records.h"
#include "pages/shared/exposure_range.h"

namespace {

const QString kRangeError = QStringLiteral("range error!");

}  // namespace

QList<QPointF> StoreTransmSpectrum(TTransmittanceData& data, const TMeasureResult& result,
                                   TTransmRole role) {
    QList<QPointF> points;
    const TSpectrum* sp = result.Spectrum;
    // A missing spectrum or a non-finite start or end returns no points and leaves data untouched,
    // the peak included.
    if (!sp || !std::isfinite(sp->StartNm) || !std::isfinite(sp->EndNm)) return points;
    // The count of whole nanometres from start to end: 380..780 gives 401. It is then capped by
    // kTransmPoints and by SpcValidCount, so the arrays are not written past 401 and Values is not
    // read past its valid count.
    const double span = std::trunc(static_cast<double>(sp->EndNm) - sp->StartNm + 1);
    const int n =
        span <= 0 ? 0
                  : static_cast<int>(std::min<double>({span, static_cast<double>(kTransmPoints),
                                                       static_cast<double>(SpcValidCount(sp))}));
    // Only this role's array and peak are overwritten. The other role keeps its last capture, so
    // the ratio pairs this capture with whatever the other role last stored.
    float* own = role == TTransmRole::Template ? data.Template : data.Inspection;
    (role == TTransmRole::Template ? data.TemplatePeak : data.InspectionPeak) = result.PeakValue;
    points.reserve(n);
    for (int i = 0; i < n; ++i) {
        own[i] = sp->Values[i] * result.PeakValue;
        float ratio = 0;
        // A zero template point leaves the ratio at 0 instead of dividing. Inspection 30 over
        // template 60 gives 50%, while 90 over 60 gives 150%, which is capped to 100.
        if (data.Template[i] != 0) ratio = data.Inspection[i] / data.Template[i];
        ratio *= 100;
        if (ratio > 100) ratio = 100;
        data.Ratio[i] = ratio;
        // Each wavelength is StartNm plus the index, so index 0 is the spectrum's start.
        points.append(QPointF(sp->StartNm + i, ratio));
    }
    return points;
}

QString TransmAverageText(const TTransmittanceData& data, int s, int e) {
    int count = e - s + 1;
    // The bounds are checked before the loop so that every index from s to e lies within the
    // 401-point arrays.
    if (count <= 0 || s < 0 || e > kTransmPoints - 1) return kRangeError;
    double sum = 0;
    for (int i = s; i <= e; ++i) {
        // Points with a zero template leave the count rather than adding 0. With three points, one
        // of them a zero template and the others at ratios 0.5 and 1.0, the average is 75.00%.
        if (data.Template[i] == 0) {
            --count;
            continue;
        }
        // Each ratio is capped at 1 before summing, matching the 100% cap in StoreTransmSpectrum.
        sum += std::min(data.Inspection[i] / data.Template[i], 1.0f);
    }
    return TransmPercentText(count > 0 ? static_cast<float>(sum * 100 / count) : 0.0f);
}

char TransmDecimalSeparator() { return DecimalSeparatorOf(QLocale()); }

QString TransmPercentText(float percent) {
    std::string text;
    FormatFixed2(text, percent, TransmDecimalSeparator());
    return QString::fromStdString(text) + QLatin1Char('%');
}

QString RangeAverageText(const TTransmittanceData& data, int startNm, int endNm, int rangeStart) {
    // The subtraction is widened to long long so extreme ints cannot overflow before the check.
    // For example, 400..500 with rangeStart 360 reads indexes 40..140; a start above the end is
    // refused by TransmAverageText.
    const long long s = static_cast<long long>(startNm) - rangeStart;
    const long long e = static_cast<long long>(endNm) - rangeStart;
    if (s < 0 || e > kTransmPoints - 1) return kRangeError;
    return TransmAverageText(data, static_cast<int>(s), static_cast<int>(e));
}

QString BandAverageText(const TTransmittanceData& data, int centre, int width, int rangeStart,
                        int rangeEnd) {
    // Band 550 +- 5 with range 360..760 covers 545..555, which is indexes 185..195. The band must
    // fit both the instrument's range and the 401 points.
    const long long low = static_cast<long long>(centre) - width;
    const long long high = static_cast<long long>(centre) + width;
    if (low < rangeStart || high > rangeEnd || high - rangeStart > kTransmPoints - 1)
        return kRangeError;
    return TransmAverageText(data, static_cast<int>(low - rangeStart),
                             static_cast<int>(high - rangeStart));
}

bool ReadWholeNumber(const QString& text, int* value) {
    const std::optional<std::int64_t> n = WholeNumberText(text);
    // On refusal `value` is left unwritten; the upper bound keeps the cast within int.
    if (!n || *n < 0 || *n > 999999999) return false;
    *value = static_cast<int>(*n);
    return true;
}

int TypedNanometres(const QString& text) {
    const std::optional<double> v = DecimalNumberBeforeUnit(text, {u"nm"});
    // Any number, however negative, becomes at least kNoTypedNanometres + 1, so only text with no
    // number yields the sentinel.
    return v ? std::max(NearestWhole(*v), kNoTypedNanometres + 1) : kNoTypedNanometres;
}

TTransmTypedExposure CheckTransmExposure(const QString& text, bool longExposure, bool illuminance,
                                         const QString& inForce) {
    const TEnteredExposure entered = EnteredExposure(text, illuminance, longExposure, inForce);
    // Value is 0 on refusal, while Typed is kept either way for the caller's messages.
    return {.Accepted = entered.Accepted,
            .Text = entered.BoxText,
            .Value = entered.Accepted ? entered.Typed : 0,
            .Typed = entered.Typed};
}

TTransmTypedRange CheckTransmRange(const QString& startText, const QString& endText, int rangeStart,
                                   int rangeEnd) {
    TTransmTypedRange out;
    const auto read = [&](const QString& text, int& value) {
        if (ReadWholeNumber(text, &value)) {
            if (value >= rangeStart && value <= rangeEnd) return true;
            out.Fault = "M_OUT_OF_RANGE";
        } else {
            const char* fault = WholeNumberFault(text);
            // A whole number beyond what ReadWholeNumber takes is out of range.
            out.Fault = fault ? fault : "M_OUT_OF_RANGE";
        }
        return false;
    };
    // Because of short-circuiting, the end box is read only when the start passes, so Fault names
    // the first fault.
    if (!read(startText, out.Start) || !read(endText, out.End)) return out;
    // An equal start and end are accepted as a one-point range.
    if (out.Start > out.End) {
        out.Fault = "M_START_BELOW_END";
        return out;
    }
    out.Accepted = true;
    return out;
}

QStringList TransmWidthList() {
    return {QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("20"),
            QStringLiteral("50")};
}

int TransmChosenWidth(const QString& text, bool inList) {
    const int width = inList ? text.toInt() : TypedNanometres(text);
    // "20" from the list gives 20, while a typed "75" or "0" silently gives 1.
    return width < 1 || width > kTransmMaxWidth ? 1 : width;
}

TTransmTypedWidth CheckTransmWidth(const QString& text) {
    TTransmTypedWidth out;
    const int v = TypedNanometres(text);
    // Both an out-of-range value and text with no number reset the box to 1; NotNumber tells the
    // two apart.
    if (v > kTransmMaxWidth || v < 1) {
        out.NotNumber = v == kNoTypedNanometres;
        out.Text = QStringLiteral("1");
        return out;
    }
    out.Accepted = true;
    out.Width = v;
    out.Text = QString::number(v);
    return out;
}

TTransmTypedBand CheckTransmBand(const QString& centreText, const QString& widthText,
                                 int rangeStart, int rangeEnd) {
    TTransmTypedBand out;
    const int c = TypedNanometres(centreText);
    const int width = TypedNanometres(widthText);
    // A bad width leaves Width empty and neither centre flag set.
    if (width < 1 || width > kTransmMaxWidth) return out;
    if (c == kNoTypedNanometres) {
        out.CentreNotNumber = true;
        return out;
    }
    out.Width = width;
    // The allowed centres keep the whole band inside the range: 360..760 with width 10 allows
    // centres 370..750. Centre is filled in even when it lies outside.
    out.LeastCentre = rangeStart + width;
    out.MostCentre = rangeEnd - width;
    out.CentreOutside = c < out.LeastCentre || c > out.MostCentre;
    out.Centre = c;
    return out;
}

TTransmRangeModeView TransmRangeMode(bool staticRange) {
    TTransmRangeModeView view;
    view.BandMode = !staticRange;
    view.RangeControls = !view.BandMode;
    view.BandControls = view.BandMode;
    return view;
}

QList<QPointF> TransmBandPoints(int centre, int width, int rangeStart) {
    QList<QPointF> points;
    const long long offset = static_cast<long long>(centre) - rangeStart;
    // Per-nanometre points are added only while the centre lies on the arrays. The two end points
    // are always added, so a centre off the arrays yields just those two, and the sort places them
    // by wavelength.
    if (offset >= 0 && offset <= kTransmPoints - 1)
        for (long long nm = static_cast<long long>(centre) - width;
             nm <= static_cast<long long>(centre) + width; ++nm)
            points.append(QPointF(static_cast<double>(nm), 100));
    points.append(QPointF(centre - width, 100));
    points.append(QPointF(centre + width, 100));
    std::sort(points.begin(), points.end(),
              [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
    return points;
}
