// What the transmission page computes, without widgets: the template and
// inspection arrays and the ratio in percent, the average transmission over a
// fixed range or a band, and the checks of the typed exposure and band width.
#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <climits>
#include <optional>

#include "files/transmittance_file.h"

struct TMeasureResult;

inline constexpr int kTransmPoints = 401;

enum class TTransmRole { Template, Inspection };

// Stores the result's spectrum (normalised values times the peak value, at
// most 401 values, never more than the spectrum holds) as the role's array
// and its peak, and recomputes the ratio over those points: inspection over
// template in percent, capped at 100, 0 where the template is 0. The ratio
// points (wavelength, percent) are returned for the chart.
QList<QPointF> StoreTransmSpectrum(TTransmittanceData& data, const TMeasureResult& result,
                                   TTransmRole role);

// The decimal separator of the page's numbers and of the transmittance file
// it writes: the system's.
char TransmDecimalSeparator();
// A transmission in percent as the page shows it: two decimals with the
// system's decimal separator and "%" ("12.34%", "12,34%").
QString TransmPercentText(float percent);
// The average of min(inspection / template, 1) in percent over the indexes
// s..e, points with template 0 left out: "12.34%" ("0.00%" when none is
// left; TransmPercentText), or "range error!" when e < s, s < 0 or e > 400.
QString TransmAverageText(const TTransmittanceData& data, int s, int e);
// The fixed range startNm..endNm of arrays that begin at rangeStart.
QString RangeAverageText(const TTransmittanceData& data, int startNm, int endNm, int rangeStart);
// The band centre +- width; "range error!" when it leaves rangeStart..rangeEnd
// or the arrays.
QString BandAverageText(const TTransmittanceData& data, int centre, int width, int rangeStart,
                        int rangeEnd);

// A typed exposure as Enter takes it: the typed time (TypedExposureTime, in
// the instrument's unit, rounded to the nearest whole time) against the
// instrument's bounds (300..1000000 us on long-exposure instruments, else
// 6..1000 ms with the illuminance flag set and 6..20000 ms with it clear);
// a refused text gives way to `inForce`, the box's text in force.
struct TTransmTypedExposure {
    bool Accepted = false;
    QString Text;   // what the box then shows
    int Value = 0;  // the exposure when accepted
    int Typed = 0;  // the typed time (kNoTypedExposure: no number)
};
TTransmTypedExposure CheckTransmExposure(const QString& text, bool longExposure, bool illuminance,
                                         const QString& inForce);

// A typed whole number (WholeNumberText) from 0 to 999999999.
bool ReadWholeNumber(const QString& text, int* value);
// What a typed wavelength or width that is no number counts as.
inline constexpr int kNoTypedNanometres = INT_MIN;
// A typed wavelength or band width in nm: a number with a decimal point or
// comma, optionally followed by "nm", rounded to the nearest whole nm (huge
// numbers held within the int range); kNoTypedNanometres for any other text.
int TypedNanometres(const QString& text);

// The fixed range's OK (or Enter in one of its boxes): the typed start and
// end, whole numbers of nm (ReadWholeNumber) within rangeStart..rangeEnd,
// the start below the end. Anything else is refused, the range in force
// staying: `Fault` is the message key of the first fault ("M_NOT_A_NUMBER",
// "M_NOT_A_WHOLE_NUMBER", "M_OUT_OF_RANGE" (with the allowed range), or
// "M_START_BELOW_END").
struct TTransmTypedRange {
    bool Accepted = false;
    int Start = 0, End = 0;
    const char* Fault = nullptr;
};
TTransmTypedRange CheckTransmRange(const QString& startText, const QString& endText, int rangeStart,
                                   int rangeEnd);

// The band widths offered, the first one chosen.
QStringList TransmWidthList();
// The most a band width may be (the least is 1).
inline constexpr int kTransmMaxWidth = 50;
// The width the list gives: the chosen entry, else the digits typed; 1 when
// outside 1..50.
int TransmChosenWidth(const QString& text, bool inList);
// The width typed with Enter: a number (TypedNanometres) within 1..50 (the
// box then shows it), else refused: no number (NotNumber), or out of range.
struct TTransmTypedWidth {
    bool Accepted = false;
    bool NotNumber = false;
    int Width = 1;
    QString Text;
};
TTransmTypedWidth CheckTransmWidth(const QString& text);
// The band's OK (or Enter in the centre box): the width must be a number
// within 1..50 nm (TypedNanometres; none refuses); a centre text that is no
// number is refused (CentreNotNumber), and so is a centre that would put
// the band outside rangeStart..rangeEnd (CentreOutside, with the centres
// allowed, LeastCentre..MostCentre); the centre in force stays.
struct TTransmTypedBand {
    std::optional<int> Width;
    int Centre = 0;
    bool CentreNotNumber = false;
    bool CentreOutside = false;
    int LeastCentre = 0, MostCentre = 0;
};
TTransmTypedBand CheckTransmBand(const QString& centreText, const QString& widthText,
                                 int rangeStart, int rangeEnd);

// What each range mode enables: the band controls in band mode, the fixed
// range controls and markers otherwise.
struct TTransmRangeModeView {
    bool BandMode = false;
    bool RangeControls = true;
    bool BandControls = false;
};
TTransmRangeModeView TransmRangeMode(bool staticRange);

// The band's outline at height 100 as the chart draws it: a point at each
// nanometre from centre - width to centre + width while the centre lies on
// the arrays (rangeStart..rangeStart + 400), and both ends again, sorted by
// wavelength.
QList<QPointF> TransmBandPoints(int centre, int width, int rangeStart);
