/*
 * Maps chromaticity coordinates to pixels with a left and bottom margin, and paints a chromaticity
 * diagram background. Painting converts the spectral locus outline to pixel space once, fills it
 * row by row with the even-odd rule, and colours each inside pixel from the chromaticity at its
 * centre. It also names the background image file for each kind of diagram.
 */
#include "app/window/cie_pictures.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "colour/std_tables.h"
#include "colour/xy_to_uv.h"

// The margins scale with the smaller side: a side of 512 gives 32 on the left and 20 at the
// bottom, a side of 256 gives 16 and 10.
TCieMapping::TCieMapping(double width, double height) : width_(width), height_(height) {
    const double m = std::min(width, height);
    left_ = m * 32 / 512;
    bottom_ = m * 20 / 512;
}

QPointF TCieMapping::ToPixelF(double c1, double c2) const {
    // c2 grows upwards from the bottom margin. For a 512 square, (0.5, 0.5) maps to (272, 246).
    return {left_ + c1 * (width_ - left_), (height_ - bottom_) - c2 * (height_ - bottom_)};
}

bool TCieMapping::ToPixel(double c1, double c2, int& px, int& py) const {
    const QPointF p = ToPixelF(c1, c2);
    // Far or non-finite points are rejected before the cast, which would be undefined outside the
    // range of int.
    constexpr double kFar = 1e6;
    if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || std::fabs(p.x()) > kFar ||
        std::fabs(p.y()) > kFar)
        return false;
    px = static_cast<int>(p.x());
    py = static_cast<int>(p.y());
    return true;
}

QPointF TCieMapping::ToChromaticity(double px, double py) const {
    // This inverts ToPixelF exactly, the margins included.
    return {(px - left_) / (width_ - left_), ((height_ - bottom_) - py) / (height_ - bottom_)};
}

namespace {

constexpr QRgb kBackground = 0xFF3B3B3B;

// Display colour of a chromaticity: its XYZ at Y = 1 in linear sRGB, negative
// shares cut, the largest share made 1, then sRGB-encoded.
QRgb ChromaticityColour(double x, double y) {
    // A y near zero would divide by zero in X and Z.
    if (y <= 1e-9) return kBackground;
    const double X = x / y, Y = 1.0, Z = (1.0 - x - y) / y;
    double rgb[3] = {3.2406 * X - 1.5372 * Y - 0.4986 * Z, -0.9689 * X + 1.8758 * Y + 0.0415 * Z,
                     0.0557 * X - 0.2040 * Y + 1.0570 * Z};
    double peak = 0;
    for (double& c : rgb) {
        c = std::max(c, 0.0);
        peak = std::max(peak, c);
    }
    // When every share is negative or zero there is no colour to scale.
    if (!(peak > 0)) return kBackground;
    int out[3];
    for (int i = 0; i < 3; ++i) {
        // The brightest share is scaled to 1 before the sRGB transfer curve is applied; adding 0.5
        // rounds to the nearest level.
        const double c = rgb[i] / peak;
        const double e = c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
        out[i] = std::clamp(static_cast<int>(e * 255 + 0.5), 0, 255);
    }
    return qRgb(out[0], out[1], out[2]);
}

// The closed horseshoe in the diagram's coordinates.
std::vector<QPointF> Horseshoe(int kind) {
    const TSpectralLocus& locus = SpcSpectralLocus();
    std::vector<QPointF> outline;
    for (int i = 0; i < locus.Count; ++i) {
        double c1 = locus.X[i], c2 = locus.Y[i];
        // For the 1976 diagram the locus is converted from xy to the u'v' coordinates.
        if (kind == kCieKind1976) XyToUv(locus.X[i], locus.Y[i], c1, c2);
        outline.emplace_back(c1, c2);
    }
    return outline;
}

}  // namespace

QImage DrawCieBackground(int kind, int side) {
    // A side below 1 gives a null image.
    if (side < 1) return {};
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(kBackground);
    const TCieMapping map(side, side);
    std::vector<QPointF> outline = Horseshoe(kind);
    for (QPointF& p : outline) p = map.ToPixelF(p.x(), p.y());  // pixel space
    const size_t n = outline.size();
    std::vector<double> crossings;
    for (int row = 0; row < side; ++row) {
        // Even-odd spans of the outline (closed by the purple line) on the
        // centre line of the row.
        const double yc = row + 0.5;
        crossings.clear();
        for (size_t i = 0; i < n; ++i) {
            // The modulo joins the last locus point to the first, which draws the purple line.
            const QPointF a = outline[i], b = outline[(i + 1) % n];
            // Only edges whose ends lie on opposite sides of the row's centre count; horizontal
            // edges are skipped, so the division below never divides by zero.
            if ((a.y() <= yc) == (b.y() <= yc)) continue;
            crossings.push_back(a.x() + (yc - a.y()) * (b.x() - a.x()) / (b.y() - a.y()));
        }
        std::sort(crossings.begin(), crossings.end());
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
            // These columns have their centres inside the span. Crossings at 10.2 and 20.7 give
            // columns 10 through 20, whose centres 10.5 through 20.5 all lie inside.
            const int from = std::max(0, static_cast<int>(std::ceil(crossings[k] - 0.5)));
            const int to = std::min(side - 1, static_cast<int>(std::floor(crossings[k + 1] - 0.5)));
            for (int col = from; col <= to; ++col) {
                const QPointF c = map.ToChromaticity(col + 0.5, yc);
                double x = c.x(), y = c.y();
                if (kind == kCieKind1976) {
                    // The pixel's u'v' is turned back into xy, so the colour is always computed
                    // from xy.
                    const double d = 6 * c.x() - 16 * c.y() + 12;
                    x = 9 * c.x() / d;
                    y = 4 * c.y() / d;
                }
                line[col] = ChromaticityColour(x, y);
            }
        }
    }
    return image;
}

QString CieBackgroundFile(int kind) {
    // Any kind other than 1976 gets the 1931 picture.
    return kind == kCieKind1976 ? QStringLiteral("images/cie1976.jpg")
                                : QStringLiteral("images/cie1931.jpg");
}
