// The bin table of the chromaticity diagram: quadrangle bins and stepped
// ellipses drawn on the diagram, and the two classifications of a point.
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "app/store/text8_decode.h"
#include "bins/bin_mgr.h"
#include "colour/xy_to_uv.h"
#include "pages/cie/cie_diagram.h"

namespace {

// The limit the points use, applied here to the table's CIE 1931 values before any conversion.
constexpr double kFarChromaticity = 10;  // as for the points
constexpr double kPi = 3.14159265358979323846;

// Copies UTF-8 text into a buffer of `size` bytes, cut before a character
// that would not fit, terminated; nothing is written for size < 1.
void CopyToBuffer(const QByteArray& text, char* buffer, int size) {
    if (!buffer || size < 1) return;
    qsizetype n = std::min<qsizetype>(text.size(), size - 1);
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(buffer, text.constData(), static_cast<size_t>(n));
    buffer[n] = '\0';
}

bool Answer(const std::u16string& text, char* buffer, int size) {
    CopyToBuffer(text.empty() ? QByteArray() : Utf16Text(text).toUtf8(), buffer, size);
    // The result reports whether the table found anything, even when the buffer was too small to
    // hold all of it.
    return !text.empty();
}

}  // namespace

void TOmlexCIE::LoadBinFile(const QString& path, bool ellipseMode) {
    bins_->LoadFile(path.toStdU16String());
    SetEllipseMode(ellipseMode);
    Redraw();
}

void TOmlexCIE::SetBinCount(int n) {
    // A negative count becomes 0 before the unsigned conversion.
    bins_->SetBinCount(static_cast<std::uint32_t>(std::max(n, 0)));
}
void TOmlexCIE::SetEllipseCount(int n) {
    bins_->SetEllipseCount(static_cast<std::uint32_t>(std::max(n, 0)));
}
void TOmlexCIE::SetBin(const TBinQuad& bin, int i) { bins_->SetBin(bin, i); }
void TOmlexCIE::SetEllipse(const TBinEllipse& ellipse, int i) { bins_->SetEllipse(ellipse, i); }

void TOmlexCIE::SetEllipseMode(bool ellipses) {
    // The two views are exclusive after this call. There is no redraw, so LoadBinFile and
    // SelectBinView redraw themselves.
    ellipseView_ = ellipses;
    binView_ = !ellipses;
}

void TOmlexCIE::SelectBinView(bool ellipses) {
    SetEllipseMode(ellipses);
    Redraw();
}

QString TOmlexCIE::GetBinTitle() const { return DecodeText8(bins_->Title()); }

bool TOmlexCIE::FindBins(char* buffer, int size, float x, float y) const {
    return Answer(bins_->FindBins(x, y), buffer, size);
}

bool TOmlexCIE::GetEllipseStep(char* buffer, int size, float x, float y,
                               char decimalSeparator) const {
    return Answer(bins_->GetEllipseStep(x, y, decimalSeparator), buffer, size);
}

bool TOmlexCIE::binPixel(double x, double y, const TCieMapping& map, QPoint& pixel) const {
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > kFarChromaticity ||
        std::fabs(y) > kFarChromaticity)
        return false;
    double c1 = x, c2 = y;
    // Table values are CIE 1931 (x, y); on a 1976 diagram they are converted to (u', v') before
    // mapping.
    if (kind_ == kCieKind1976) XyToUv(x, y, c1, c2);
    int px = 0, py = 0;
    if (!map.ToPixel(c1, c2, px, py)) return false;
    pixel = QPoint(px, py);
    return true;
}

void TOmlexCIE::drawBins(QPainter& p, const TCieMapping& map) const {
    p.setPen(
        QPen(QColor(kBinColour & 0xFF, (kBinColour >> 8) & 0xFF, (kBinColour >> 16) & 0xFF), 2));
    p.setBrush(Qt::NoBrush);
    const TBinQuad* bins = bins_->Bins();
    for (std::uint32_t b = 0; b < bins_->BinCount(); ++b) {
        QPolygon outline;
        for (const TBinPoint& corner : bins[b].P) {
            QPoint pixel;
            // An unmappable corner ends the outline, and only outlines with all four corners are
            // drawn, so such a bin is skipped entirely.
            if (!binPixel(corner.X, corner.Y, map, pixel)) break;
            outline << pixel;
        }
        if (outline.size() == 4) p.drawPolygon(outline);
    }
}

void TOmlexCIE::drawEllipses(QPainter& p, const TCieMapping& map) const {
    p.setPen(
        QPen(QColor(kBinColour & 0xFF, (kBinColour >> 8) & 0xFF, (kBinColour >> 16) & 0xFF), 2));
    p.setBrush(Qt::NoBrush);
    const TBinEllipse* ellipses = bins_->Ellipses();
    for (std::uint32_t e = 0; e < bins_->EllipseCount(); ++e) {
        const TBinEllipse& r = ellipses[e];
        const double theta = r.Angle * kPi / 180;
        const double cosT = std::cos(theta), sinT = std::sin(theta);
        // Ring k has semi-axes k*A and k*B and is rotated by Angle degrees about the centre, drawn
        // as a 180-point polygon; one unmappable point drops that ring.
        for (int k = 1; k <= ellipseSteps_; ++k) {
            QPolygon outline;
            for (int i = 0; i < 180; ++i) {
                const double t = 2 * i * kPi / 180;
                const double x0 = r.Cx + k * r.A * std::cos(t), y0 = r.Cy + k * r.B * std::sin(t);
                const double x = r.Cx + cosT * (x0 - r.Cx) - sinT * (y0 - r.Cy);
                const double y = r.Cy + sinT * (x0 - r.Cx) + cosT * (y0 - r.Cy);
                QPoint pixel;
                if (!binPixel(x, y, map, pixel)) break;
                outline << pixel;
            }
            if (outline.size() == 180) p.drawPolygon(outline);
        }
    }
}
