/*
 * Widget-free decisions for the spectrum frame. Static helpers turn a typed maximum into a float
 * or a refusal key, and pick axis titles, peak marker heights and plant names. The stateful
 * methods record whether REL was pressed last, the peak display state and the plant index.
 * ChoosePlant reads the REL state that ChooseScaling sets and Bind clears, so a plant curve is
 * drawn only after REL is chosen. Free functions compute the FIT and ABS scales, the axis label
 * interval, the peak flag and the marker grid text.
 */
#include "pages/spectrum/spectrum_rules.h"

#include <QByteArray>
#include <QLocale>
#include <algorithm>
#include <cmath>

#include "app/store/number_check.h"
#include "app/store/quantity_text.h"
#include "base/text_util.h"
#include "colour/number_text.h"

namespace {

// Longest typed maximum read (a longer text is refused).
constexpr int kMaxTypedLength = 40;

const char* const kPlantNames[] = {"Chlorophyll A", "Chlorophyll B", "Beta carotene",
                                   "Phytochrome A red", "Phytochrome A far red"};

}  // namespace

// Four decades (10, 100, 1000, 10000) times 1..9 give 36 entries, and 100000 makes 37; index 1,
// the start, is "20".
QStringList TSptmPageRules::MaxValueList() {
    QStringList list;
    for (int decade = 10; decade <= 10000; decade *= 10)
        for (int m = 1; m <= 9; ++m) list << QString::number(m * decade);
    list << QStringLiteral("100000");
    return list;
}

std::optional<float> TSptmPageRules::PositiveNumber(const QString& text) {
    // The length check runs before parsing, so an overlong text is refused without being read.
    if (text.size() > kMaxTypedLength) return std::nullopt;
    const std::optional<double> v = DecimalNumberText(text);
    // !(*v > 0) also rejects NaN, and the 3.0e38 bound keeps the cast below the float maximum:
    // "0", "-2" and "1e39" all give none.
    if (!v || !(*v > 0) || *v >= 3.0e38) return std::nullopt;
    return static_cast<float>(*v);
}

// The cases are checked in order: an accepted number gives nullptr, unparsable or overlong text
// gives M_NOT_A_NUMBER, and any other number gives the positive key. For example, "abc" gives
// M_NOT_A_NUMBER and "-5" gives M_VIEW_INPUT_POSITIVE_INTEGER.
const char* TSptmPageRules::MaxValueRefusal(const QString& text) {
    if (PositiveNumber(text)) return nullptr;
    if (text.size() > kMaxTypedLength || !DecimalNumberText(text)) return "M_NOT_A_NUMBER";
    return "M_VIEW_INPUT_POSITIVE_INTEGER";
}

QString TSptmPageRules::LeftAxisTitle(int mode, bool umol) {
    if (mode == kSptmRel) return QString();
    return umol ? QStringLiteral("PPFD (μmolm-2s-1)") : QStringLiteral("mWm-2");
}

// In ABS with absMax 20 and lastFitMax 57 the marker reaches 57; any mode other than ABS or FIT
// gives 1.
float TSptmPageRules::PeakMarkerHeight(int mode, float absMax, float lastFitMax, float axisMax) {
    if (mode == kSptmAbs) return std::max(absMax, lastFitMax);
    if (mode == kSptmFit) return axisMax;
    return 1;
}

QString TSptmPageRules::PlantName(int index) {
    if (index < 0 || index >= kPlantCurveCount) return QString();
    return QString::fromLatin1(kPlantNames[index]);
}

void TSptmPageRules::Bind() {
    showPeak_ = false;
    relActive_ = false;
}

// Besides building the view, this records whether REL is now pressed, which ChoosePlant later
// reads.
TSptmScalingView TSptmPageRules::ChooseScaling(int mode, bool umol) {
    TSptmScalingView view;
    view.Mode = mode;
    view.MaxListEnabled = mode == kSptmAbs;
    view.HidePlantLabel = mode != kSptmRel;
    view.ShowPlantCurve = mode == kSptmRel && umol;
    relActive_ = mode == kSptmRel;
    return view;
}

// Any mode other than ABS or FIT, including an unknown value, comes back as REL.
int TSptmPageRules::ScalingAfterUmol(int currentMode) {
    return currentMode == kSptmAbs || currentMode == kSptmFit ? currentMode : kSptmRel;
}

TSptmPlantView TSptmPageRules::ChoosePlant(int index) {
    plantIndex_ = index;
    TSptmPlantView view;
    view.TryCurve = relActive_ && index >= 0 && index < kPlantCurveCount;
    if (view.TryCurve) view.Label = PlantName(index);
    return view;
}

// With largestPeak 4, t is 5, giving markers at 6 and axis and kept maximum 4. With -3, t clamps
// to 0 and the axis becomes -1, which SptmAxisMaxUsable refuses.
TSptmScale SptmFitScale(float largestPeak) {
    const float t = std::max(largestPeak + 1.0f, 0.0f);
    return {t + 1, t - 1, t - 1};
}

TSptmScale SptmAbsoluteScale(float v) { return {v + 1, v + 1, 0}; }

bool SptmAxisMaxUsable(float x) { return x > 0 && std::isfinite(x); }

// An axis ending at 57.8 asks for 0.1 * 57 = 5.7; one ending at 0.5 asks for 0.05.
double SptmAxisInterval(float x) {
    return x > 1 ? 0.1 * std::trunc(static_cast<double>(x)) : 0.1 * x;
}

// umol on gives true only in REL; umol off gives true in every mode but REL.
bool SptmPeakFlag(bool umol, int mode) { return umol ? mode == kSptmRel : mode != kSptmRel; }

QString SptmGridValueText(bool markerShown, bool curveAttached, float value) {
    if (!markerShown || !curveAttached) return QStringLiteral(" ");
    // With the system's decimal separator, as the values beside the chart.
    return QString::asprintf("%3.5f", value)
        .replace(QLatin1Char('.'), QLatin1Char(DecimalSeparatorOf(QLocale())));
}
