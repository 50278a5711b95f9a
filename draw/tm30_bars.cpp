/*
 * Turns a measurement's TM-30 figures into bars and labels for drawing. Each bar gets its x
 * position, height, label and a colour from the TM-30 colour tables. A missing value (not finite,
 * or kNotAvailable) gives a height of 0 and, where the bar carries a value label, "N/A".
 */
#include "draw/tm30_bars.h"

#include <cmath>

#include "colour/records.h"
#include "draw/tm30_colours.h"

namespace {

bool missing(float v) { return !std::isfinite(v) || v == kNotAvailable; }

}  // namespace

QString OneDecimal(double v, char decimalSeparator) {
    // With ',' as the separator, 2.5 gives "2,5"; a value that rounds to zero shows as "0.0" or
    // "0,0" without a sign.
    QString text = QString::number(v, 'f', 1);
    // A small negative value rounds to zero: no "-0.0".
    if (text == QLatin1String("-0.0")) text = QStringLiteral("0.0");
    return text.replace(QLatin1Char('.'), QLatin1Char(decimalSeparator));
}

QString RfRgLabel(float rf, float rg) {
    const auto whole = [](float v) {
        return missing(v) ? QStringLiteral("N/A") : QString::number(v, 'f', 0);
    };
    // Each value is rounded to a whole number: (85.6, 101.2) gives "(86, 101)".
    return QStringLiteral("(") + whole(rf) + QStringLiteral(", ") + whole(rg) + QStringLiteral(")");
}

std::vector<TBar> SampleBars(const TMeasureResult& result) {
    std::vector<TBar> bars;
    bars.reserve(kSampleCount);
    for (int i = 0; i < kSampleCount; ++i) {
        const float v = result.Tm30RfSample[i];
        // Bar i sits at x i and is sample i + 1, because the labels and the colour table count
        // samples from 1.
        bars.push_back({static_cast<double>(i), missing(v) ? 0.0 : v,
                        QStringLiteral("CES%1").arg(i + 1), SampleColor(i + 1)});
    }
    return bars;
}

std::vector<TBar> RfHueBars(const TMeasureResult& result, char decimalSeparator) {
    std::vector<TBar> bars;
    for (int j = 1; j <= kHueBinCount; ++j) {
        const float v = result.RfHue[j - 1];
        bars.push_back({static_cast<double>(j), missing(v) ? 0.0 : v,
                        missing(v) ? QStringLiteral("N/A") : OneDecimal(v, decimalSeparator),
                        HueBinColor(j)});
    }
    return bars;
}

std::vector<TBar> ChromaShiftBars(const TMeasureResult& result, char decimalSeparator) {
    std::vector<TBar> bars;
    for (int j = 1; j <= kHueBinCount; ++j) {
        const float f = result.ChromaShift[j - 1];
        // The stored fraction is shown in percent: 0.123 gives a height of 12.3 and the label
        // "12.3%".
        const double v = missing(f) ? 0.0 : static_cast<double>(f) * 100.0;
        bars.push_back({static_cast<double>(j), v,
                        missing(f) ? QStringLiteral("N/A")
                                   : OneDecimal(v, decimalSeparator) + QStringLiteral("%"),
                        HueBinColor(j)});
    }
    return bars;
}
