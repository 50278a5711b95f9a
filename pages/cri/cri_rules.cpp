/*
 * Turns a measurement result into the CRI bars, the bar chart's axis range and the radar's vertex
 * positions.
 */
#include "pages/cri/cri_rules.h"

#include <algorithm>
#include <cmath>

#include "colour/records.h"
#include "draw/chart_style.h"

const std::uint32_t kCriBarColors[15] = {
    0xA1BFF8, 0x6EBECF, 0x54B985, 0xA6B20C, 0xDEAF3B, 0xDAA54A, 0xC79AA3, 0xBCA9E2,
    0x2800DC, 0x00F5F9, 0x669A00, 0xA65920, 0xE3F0FE, 0x589001, 0xB9DCFD,
};

// The low byte is red, then green, then blue.
QColor ColorOfTColor(std::uint32_t color) {
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

std::vector<TBar> CriBars(const TMeasureResult* result) {
    std::vector<TBar> bars;
    bars.reserve(15);
    for (int i = 0; i < 15; ++i) {
        TBar bar;
        bar.X = i;
        const float v = result ? result->CriR[i] : 0.0f;
        bar.Height = std::isfinite(v) ? v : 0.0;
        bar.Label = QStringLiteral("R%1").arg(i + 1);
        bar.Color = ColorOfTColor(kCriBarColors[i]);
        bars.push_back(bar);
    }
    return bars;
}

double CriAxisMinimum(const std::vector<TBar>& bars) {
    double lowest = 0.0;
    // A missing (-999) value draws no bar and takes no room.
    for (const TBar& b : bars)
        if (IsDrawnValue(b.Height)) lowest = std::min(lowest, b.Height);
    // Rounds down to a multiple of 10; for example, a lowest bar of -23 gives -30.
    return std::floor(lowest / 10.0) * 10.0;
}

double CriAxisStep(double minimum) {
    const double span = 100.0 - minimum;
    for (double step : {20.0, 50.0, 100.0, 250.0, 500.0})
        if (span <= step * 6.0) return step;
    // Beyond a span of 3000 the step is whole thousands; for example, span 4100 gives 1000.
    return std::ceil(span / 6.0 / 1000.0) * 1000.0;
}

TCriRadarGeometry::TCriRadarGeometry(int width, int height) {
    const int side = std::max(0, std::min(width, height));
    half_ = side / 2;
    // For example, side 301 gives half 150 and R100 = trunc(111.375) = 111.
    r100_ = static_cast<int>(half_ * kRadiusFactor);
}

double TCriRadarGeometry::SpokeAngle(int spoke) { return spoke * 22.5 - 67.5; }

QPoint TCriRadarGeometry::Vertex(int spoke, float value) const {
    const double v = std::isfinite(value) ? value : 0.0;
    const double a = SpokeAngle(spoke) * M_PI / 180.0;
    // Far-off points keep their direction; the limit only keeps the integers sound.
    const double limit = 4.0 * (half_ + 1) + 1000.0;
    const auto coordinate = [&](double c) {
        // With half 150 and R100 111, the value 50 on spoke 3 (0 degrees) gives x = trunc(150 +
        // 55.5) = 205 and y = 150.
        const double t = std::trunc(std::clamp(half_ + c * r100_ * v * 0.01, -limit, limit));
        return static_cast<int>(std::fabs(t));
    };
    return QPoint(coordinate(std::cos(a)), coordinate(std::sin(a)));
}

float TCriRadarGeometry::SpokeValue(const TMeasureResult& result, int spoke) {
    return spoke < 15 ? result.CriR[spoke] : result.CriRa;
}

bool TCriRadarGeometry::HasPolygon(const TMeasureResult& result) {
    // Ra must be a finite number and not the kNotAvailable marker.
    return std::isfinite(result.CriRa) && result.CriRa != kNotAvailable;
}
