// What the CRI bar and CRI radar frames show, without widgets: the fifteen
// coloured bars, the bar chart's value range and the radar's geometry.
#pragma once

#include <QPoint>
#include <cstdint>
#include <vector>

#include "pages/shared/colour_bar.h"

struct TMeasureResult;

// Colours (TColor, 0xBBGGRR) of the bars R1..R15, also the radar's sectors.
extern const std::uint32_t kCriBarColors[15];
// The TColor as a Qt colour.
QColor ColorOfTColor(std::uint32_t color);

// Bars R1..R15 at x 0..14 with the table colours: the values of the result,
// or all 0 without one. A value that is not a number shows as 0.
std::vector<TBar> CriBars(const TMeasureResult* result);
// Lower end of the bar chart's value axis (its upper end is 100): 0, or
// below the lowest bar, on a multiple of 10. Missing (-999) values, which
// draw no bar, do not count.
double CriAxisMinimum(const std::vector<TBar>& bars);
// Distance of the value axis' labels for a range from `minimum` to 100: 20,
// or wider for a deep negative range so that the labels keep apart.
double CriAxisStep(double minimum);

// The radar of Ra and R1..R15 on a square picture of side S: the value 100
// lies on the circle through the background's outer corners, radius
// R100 = trunc(half * 0.7425) with half = S div 2; screen y grows downward.
class TCriRadarGeometry {
public:
    static constexpr double kRadiusFactor = 0.7425;
    static constexpr int kSpokes = 16;

    TCriRadarGeometry(int width, int height);
    int Half() const { return half_; }
    int R100() const { return r100_; }
    // Angle of spoke i in degrees: i * 22.5 - 67.5 (spoke 15, Ra, points up).
    static double SpokeAngle(int spoke);
    // Vertex of `value` on spoke i: each coordinate truncated, a negative one
    // replaced by its magnitude. A value that is not a number lies at the
    // centre; coordinates stay within a few sides of the picture.
    QPoint Vertex(int spoke, float value) const;
    // The value of spoke i of a result: R(i + 1) for i 0..14, Ra for 15.
    static float SpokeValue(const TMeasureResult& result, int spoke);
    // A light without a colour rendering index has no polygon, as in the report.
    static bool HasPolygon(const TMeasureResult& result);

private:
    int half_;
    int r100_;
};
