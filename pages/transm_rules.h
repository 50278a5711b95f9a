// What the transmission page computes, without widgets: the template and
// inspection arrays and the ratio in percent, the average transmission over a
// fixed range or a band, and the checks of the typed exposure and band width.
#pragma once

#include <QList>
#include <QPointF>
#include <QString>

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

// The average of min(inspection / template, 1) in percent over the indexes
// s..e, points with template 0 left out: "12.34%" ("0.00%" when none is
// left), or "range error!" when e < s, s < 0 or e > 400.
QString TransmAverageText(const TTransmittanceData& data, int s, int e);
// The fixed range startNm..endNm of arrays that begin at rangeStart.
QString RangeAverageText(const TTransmittanceData& data, int startNm, int endNm, int rangeStart);
// The band centre +- width; "range error!" when it leaves rangeStart..rangeEnd
// or the arrays.
QString BandAverageText(const TTransmittanceData& data, int centre, int width, int rangeStart,
                        int rangeEnd);

// A typed exposure as Enter takes it: the digits of the text against the
// instrument's bounds (300..1000000 us on long-exposure instruments, else
// 6..1000 ms with the illuminance flag set and 6..20000 ms with it clear).
struct TTransmTypedExposure {
    bool Accepted = false;
    QString Text;   // what the box then shows
    int Value = 0;  // the exposure when accepted
};
TTransmTypedExposure CheckTransmExposure(const QString& text, bool longExposure, bool illuminance);

// A whole number of at most nine digits, nothing else (no sign, no blanks).
bool ReadWholeNumber(const QString& text, int* value);
// The digits of a text as a number (ExtractDigits' rule: -50 without
// digits); huge texts saturate.
int DigitsValue(const QString& text);
