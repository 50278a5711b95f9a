#include "draw/cie_diagram.h"

#include <QFontMetricsF>
#include <QHashFunctions>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "colour/colour_spaces.h"
#include "colour/std_tables.h"
#include "colour/xy_to_uv.h"
#include "draw/legible_colour.h"

// ---- Mapping -------------------------------------------------------------------

TCieMapping::TCieMapping(double width, double height) {
    const double m = std::min(width, height);
    const double left = m * 32 / 512, bottom = m * 20 / 512;
    origin_ = QPointF(left, height - bottom);
    unitX_ = width - left;
    unitY_ = height - bottom;
    picture_ = QRectF(0, 0, width, height);
}

TCieMapping TCieMapping::Zoomed(double factor, double c1, double c2, QPointF at) const {
    TCieMapping z;
    z.unitX_ = unitX_ * factor;
    z.unitY_ = unitY_ * factor;
    z.origin_ = QPointF(at.x() - c1 * z.unitX_, at.y() + c2 * z.unitY_);
    const QPointF shift = z.origin_ - origin_ * factor;
    z.picture_ = QRectF(picture_.topLeft() * factor + shift, picture_.size() * factor);
    return z;
}

TCieMapping TCieMapping::Moved(double dx, double dy) const {
    TCieMapping m = *this;
    m.origin_ += QPointF(dx, dy);
    m.picture_.translate(dx, dy);
    return m;
}

QPointF TCieMapping::ToPixelF(double c1, double c2) const {
    return {origin_.x() + c1 * unitX_, origin_.y() - c2 * unitY_};
}

bool TCieMapping::ToPixel(double c1, double c2, int& px, int& py) const {
    const QPointF p = ToPixelF(c1, c2);
    constexpr double kFar = 1e6;
    if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || std::fabs(p.x()) > kFar ||
        std::fabs(p.y()) > kFar)
        return false;
    px = static_cast<int>(p.x());
    py = static_cast<int>(p.y());
    return true;
}

QPointF TCieMapping::ToChromaticity(double px, double py) const {
    return {(px - origin_.x()) / unitX_, (origin_.y() - py) / unitY_};
}

QRectF TCieMapping::PictureRect() const { return picture_; }

// ---- Loci ----------------------------------------------------------------------

QPointF CieDiagramPoint(int kind, double x, double y) {
    if (kind != kCieKind1976) return {x, y};
    double u = 0, v = 0;
    XyToUv(x, y, u, v);
    return {u, v};
}

namespace {

std::vector<TPlanckPoint> computeLocus(int kind) {
    std::vector<TPlanckPoint> locus;
    locus.reserve(kPlanckLocusPoints);
    for (int t = 1000; t < 30000; t += 50) {
        float x = 0, y = 0, z = 0;
        SpcPlanckXy(static_cast<float>(t), &x, &y, &z);
        const QPointF c = CieDiagramPoint(kind, x, y);
        locus.push_back(
            {static_cast<float>(t), static_cast<float>(c.x()), static_cast<float>(c.y())});
    }
    return locus;
}

// CIE 1960 (u, v) of a Planckian radiator.
QPointF planckUv(double kelvin) {
    float x = 0, y = 0, z = 0;
    SpcPlanckXy(static_cast<float>(kelvin), &x, &y, &z);
    const double d = -2.0 * x + 12.0 * y + 3.0;
    return {4.0 * x / d, 6.0 * y / d};
}

// CIE 1931 (x, y) of CIE 1960 (u, v).
QPointF uvToXy(QPointF uv) {
    const double d = 2.0 * uv.x() - 8.0 * uv.y() + 4.0;
    return {3.0 * uv.x() / d, 2.0 * uv.y() / d};
}

}  // namespace

bool CieMarkDrawable(double c1, double c2) {
    return std::isfinite(c1) && std::isfinite(c2) && std::fabs(c1) <= 10 && std::fabs(c2) <= 10;
}

const std::vector<TPlanckPoint>& PlanckianLocus(int kind) {
    static const std::vector<TPlanckPoint> xy = computeLocus(kCieKind1931);
    static const std::vector<TPlanckPoint> uv = computeLocus(kCieKind1976);
    return kind == kCieKind1976 ? uv : xy;
}

std::vector<TIsotemperatureLine> IsotemperatureLines(int kind) {
    std::vector<TIsotemperatureLine> lines;
    for (int mired = 50; mired <= 600; mired += 50) {
        const int kelvin = static_cast<int>(std::lround(1e6 / mired));
        const QPointF at = planckUv(1e6 / mired);
        // The locus' tangent over two mired either side; the line is its normal,
        // toward larger v (positive Duv).
        const QPointF tangent = planckUv(1e6 / (mired - 2)) - planckUv(1e6 / (mired + 2));
        QPointF normal(-tangent.y(), tangent.x());
        if (normal.y() < 0) normal = -normal;
        normal /= std::hypot(normal.x(), normal.y());
        const QPointF xy = uvToXy(at);
        const QPointF off = uvToXy(at + normal * 1e-3);
        const QPointF p = CieDiagramPoint(kind, xy.x(), xy.y());
        QPointF d = CieDiagramPoint(kind, off.x(), off.y()) - p;
        d /= std::hypot(d.x(), d.y());
        lines.push_back({kelvin, p, d, QString::number(kelvin) + QLatin1Char('K')});
    }
    return lines;
}

// ---- Drawing -------------------------------------------------------------------

namespace {

// The background's part that the clip shows, stretched over the mapping's
// picture rectangle.
void drawBackground(QPainter& p, const TCieMapping& map, const QImage& background) {
    if (background.isNull()) return;
    const QRectF picture = map.PictureRect();
    QRectF shown = picture;
    if (p.hasClipping()) shown &= p.clipBoundingRect();
    if (shown.isEmpty()) return;
    const double sx = background.width() / picture.width();
    const double sy = background.height() / picture.height();
    const QRectF source((shown.left() - picture.left()) * sx, (shown.top() - picture.top()) * sy,
                        shown.width() * sx, shown.height() * sy);
    p.drawImage(shown, background, source);
}

void drawSpectralLocus(QPainter& p, int kind, const TCieMapping& map, const QPen& pen) {
    if (pen.style() == Qt::NoPen) return;
    const TSpectralLocus& locus = SpcSpectralLocus();
    QPolygonF outline;
    for (int i = 0; i < locus.Count; ++i) {
        const QPointF c = CieDiagramPoint(kind, locus.X[i], locus.Y[i]);
        outline << map.ToPixelF(c.x(), c.y());
    }
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(outline);
}

void drawPlanckian(QPainter& p, int kind, const TCieMapping& map, const TCieDiagramStyle& s) {
    const std::vector<TPlanckPoint>& locus = PlanckianLocus(kind);
    p.setPen(s.Planckian);
    if (s.Antialiasing) {
        QPolygonF line;
        for (const TPlanckPoint& q : locus) line << map.ToPixelF(q.C1, q.C2);
        p.drawPolyline(line);
        return;
    }
    // Whole pixels, as a bitmap drawing shows them.
    for (size_t i = 1; i < locus.size(); ++i) {
        int x0, y0, x1, y1;
        if (map.ToPixel(locus[i - 1].C1, locus[i - 1].C2, x0, y0) &&
            map.ToPixel(locus[i].C1, locus[i].C2, x1, y1))
            p.drawLine(x0, y0, x1, y1);
    }
}

// The unit direction on the picture of a direction d at chromaticity c.
QPointF pixelDirection(const TCieMapping& map, QPointF c, QPointF d) {
    const QPointF a = map.ToPixelF(c.x(), c.y());
    const QPointF b = map.ToPixelF(c.x() + d.x() * 1e-3, c.y() + d.y() * 1e-3);
    const QPointF v = b - a;
    const double n = std::hypot(v.x(), v.y());
    return n > 0 ? v / n : QPointF(0, -1);
}

void drawIsotemperature(QPainter& p, int kind, const TCieMapping& map, const TCieDiagramStyle& s) {
    p.setPen(s.IsotemperaturePen);
    p.setFont(s.LabelFont);
    const QFontMetricsF fm(s.LabelFont, p.device());
    for (const TIsotemperatureLine& line : IsotemperatureLines(kind)) {
        const QPointF at = map.ToPixelF(line.Point.x(), line.Point.y());
        const QPointF d = pixelDirection(map, line.Point, line.Direction);
        p.drawLine(at - d * s.IsotemperatureHalf, at + d * s.IsotemperatureHalf);
        // The label beyond the line's end on the side of positive Duv,
        // written along the line and never upside down.
        const double width = fm.horizontalAdvance(line.Text);
        const QPointF centre = at + d * s.LabelDistance;
        double angle = std::atan2(d.y(), d.x()) * 180 / M_PI;
        if (angle > 90) angle -= 180;
        if (angle <= -90) angle += 180;
        p.save();
        p.translate(centre);
        p.rotate(angle);
        p.drawText(QRectF(-width / 2 - 2, -fm.height(), width + 4, fm.height()), Qt::AlignCenter,
                   line.Text);
        p.restore();
    }
}

void drawGrid(QPainter& p, const TCieMapping& map, const TCieDiagramStyle& s) {
    const QRectF picture = map.PictureRect();
    p.setPen(s.GridPen);
    p.setFont(s.GridFont);
    const QFontMetricsF fm(s.GridFont, p.device());
    const auto label = [&](int i) {
        return i == 0 ? QStringLiteral("0")
                      : QStringLiteral("0") + QLatin1Char(s.DecimalSeparator) + QString::number(i);
    };
    for (int i = 0; i < 10; ++i) {
        const QPointF at = map.ToPixelF(i / 10.0, i / 10.0);
        p.setPen(s.GridPen);
        p.drawLine(QPointF(at.x(), picture.top()), QPointF(at.x(), picture.bottom()));
        p.drawLine(QPointF(picture.left(), at.y()), QPointF(picture.right(), at.y()));
        p.setPen(s.GridText);
        p.drawText(QPointF(at.x() + 5, picture.bottom() - 15 + fm.ascent()), label(i));
        p.drawText(QPointF(picture.left() + 5, at.y() - 18 + fm.ascent()), label(i));
    }
}

// The pen of a mark's edge: white or black, whichever stands out from the
// mark's colour, a little wider than the mark.
QPen edgePen(const TCieMark& m) {
    return QPen(EdgeAround(m.Colour), m.Width + 2 * std::max(1.0, m.Width / 4));
}

// The four lines of a whole-pixel cross at (x, y), `a` pixels each way.
void drawCross(QPainter& p, int x, int y, int a, const QPen& edge, const QPen& core) {
    for (const QPen& pen : {edge, core}) {
        p.setPen(pen);
        p.drawLine(x - a, y, x + a, y);
        p.drawLine(x, y - a, x, y + a);
    }
}

// Whether the marks are painted in whole pixels: without smoothing or
// transparency, on a raster picture moved by whole pixels only (a picture of
// a higher pixel density draws the lines by its scale). A mark then paints
// each of its pixels wholly in the edge's or the core's colour, or not at all.
bool paintsWholePixels(const QPainter& p, const TCieDiagramStyle& s) {
    const QTransform t = p.deviceTransform();
    return !s.Antialiasing && p.paintEngine() && p.paintEngine()->type() == QPaintEngine::Raster &&
           !p.testRenderHint(QPainter::Antialiasing) && p.opacity() == 1.0 &&
           p.compositionMode() == QPainter::CompositionMode_SourceOver &&
           t.type() <= QTransform::TxTranslate && t.dx() == std::trunc(t.dx()) &&
           t.dy() == std::trunc(t.dy());
}

// The whole-pixel crosses of a diagram's marks, each drawn once for its
// colour and pen width into a picture of its own and then copied where the
// marks are: thousands of marks cost a copy each instead of four wide lines
// and the choice of their edge's colour. The painter draws on a raster
// picture moved by whole pixels only, without smoothing or transparency,
// so that the copy lands on the very pixels the lines would paint (each
// pixel wholly the edge's or the core's colour, or left alone).
class TCrossPictures {
public:
    explicit TCrossPictures(int half) : half_(half) {}
    void Draw(QPainter& p, int x, int y, const TCieMark& m) {
        const std::pair<quint64, double> key{m.Colour.rgba64(), m.Width};
        auto found = pictures_.find(key);
        if (found == pictures_.end()) {
            // Marks of ever new colours would cost a picture each: past a
            // few dozen pictures the others are drawn as their lines.
            if (pictures_.size() >= kPicturesKept) {
                drawCross(p, x, y, half_, edgePen(m), QPen(m.Colour, m.Width));
                return;
            }
            found = pictures_.emplace(key, picturesOf(m)).first;
        }
        for (const TPart& part : found->second) p.drawImage(QPoint(x, y) + part.Offset, part.Image);
    }

private:
    // A rectangle of the cross's picture in which every pixel is painted:
    // copied as it is, nothing to blend.
    struct TPart {
        QPoint Offset;  // its top left from the cross's centre
        QImage Image;
    };
    static constexpr std::size_t kPicturesKept = 64;
    std::vector<TPart> picturesOf(const TCieMark& m) const {
        // Wide enough for the edge pen's square ends, with pixels to spare.
        const QPen edge = edgePen(m);
        const int centre = half_ + static_cast<int>(std::ceil(edge.widthF())) + 2;
        QImage image(2 * centre + 1, 2 * centre + 1, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter q(&image);
            drawCross(q, centre, centre, half_, edge, QPen(m.Colour, m.Width));
        }
        return paintedParts(image, QPoint(centre, centre));
    }
    // The painted pixels of a picture as rectangles: the runs of painted
    // pixels of each row, those of rows with the same runs taken together.
    // A pixel painted in part (never, without smoothing) keeps the whole
    // picture, blended.
    static std::vector<TPart> paintedParts(const QImage& image, QPoint centre) {
        using TRuns = std::vector<std::pair<int, int>>;  // each run's first and last x
        const auto runsOf = [&](int y) -> std::optional<TRuns> {
            TRuns runs;
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int alpha = qAlpha(line[x]);
                if (alpha == 0) continue;
                if (alpha != 255) return std::nullopt;
                if (!runs.empty() && runs.back().second == x - 1) {
                    runs.back().second = x;
                } else {
                    runs.push_back({x, x});
                }
            }
            return runs;
        };
        std::vector<TPart> parts;
        std::optional<TRuns> runs = runsOf(0);
        int top = 0;
        for (int y = 1; y <= image.height(); ++y) {
            if (!runs) return {TPart{-centre, image}};
            std::optional<TRuns> next;
            if (y < image.height()) {
                next = runsOf(y);
                if (next == runs) continue;
            }
            for (const auto& [first, last] : *runs) {
                const QRect rect(first, top, last - first + 1, y - top);
                parts.push_back({rect.topLeft() - centre,
                                 image.copy(rect).convertToFormat(QImage::Format_RGB32)});
            }
            runs = std::move(next);
            top = y;
        }
        return parts;
    }

    int half_;
    std::map<std::pair<quint64, double>, std::vector<TPart>> pictures_;
};

// The opaque marks, painted in whole pixels, that a later mark covers
// exactly: a mark of one colour and width at one pixel paints every pixel of
// an earlier such mark again with the same value, so the earlier one is left
// out (thousands of curves captured from a few lights fall on a few pixels).
std::vector<bool> coveredMarks(const TCieMapping& map, const std::vector<TCieMark>& marks) {
    struct TKey {
        int X, Y;
        QRgb Colour;
        double Width;
        bool operator==(const TKey&) const = default;
    };
    struct THash {
        std::size_t operator()(const TKey& k) const {
            return qHashMulti(0, k.X, k.Y, k.Colour, k.Width);
        }
    };
    std::vector<bool> covered(marks.size(), false);
    std::unordered_set<TKey, THash> later;
    for (std::size_t i = marks.size(); i-- > 0;) {
        const TCieMark& m = marks[i];
        int x = 0, y = 0;
        if (!CieMarkDrawable(m.C1, m.C2) || m.Colour.alpha() != 255 ||
            !map.ToPixel(m.C1, m.C2, x, y))
            continue;
        covered[i] = !later.insert({x, y, m.Colour.rgba(), m.Width}).second;
    }
    return covered;
}

// The crosses of the marks, each over an edge a little wider and longer
// that stands out from its colour: the diagram's colours under a mark range
// from its own (a green point in the green) to its opposite, and where the
// ground is close to the mark's colour the edge shows.
void drawMarks(QPainter& p, const TCieMapping& map, const TCieDiagramStyle& s,
               const std::vector<TCieMark>& marks) {
    const double h = s.MarkHalf;
    const bool wholePixels = paintsWholePixels(p, s);
    const bool copied =
        wholePixels && std::all_of(marks.begin(), marks.end(),
                                   [](const TCieMark& m) { return m.Colour.alpha() == 255; });
    TCrossPictures crosses(static_cast<int>(h));
    const std::vector<bool> covered = wholePixels ? coveredMarks(map, marks) : std::vector<bool>{};
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const TCieMark& m = marks[i];
        if (!CieMarkDrawable(m.C1, m.C2) || (!covered.empty() && covered[i])) continue;
        if (copied) {
            int x = 0, y = 0;
            if (map.ToPixel(m.C1, m.C2, x, y)) crosses.Draw(p, x, y, m);
            continue;
        }
        const QPen edge = edgePen(m);
        const QPen core(m.Colour, m.Width);
        if (s.Antialiasing) {
            const QPointF c = map.ToPixelF(m.C1, m.C2);
            for (const QPen& pen : {edge, core}) {
                p.setPen(pen);
                p.drawLine(c - QPointF(h, 0), c + QPointF(h, 0));
                p.drawLine(c - QPointF(0, h), c + QPointF(0, h));
            }
            continue;
        }
        int x = 0, y = 0;
        if (map.ToPixel(m.C1, m.C2, x, y)) drawCross(p, x, y, static_cast<int>(h), edge, core);
    }
}

}  // namespace

void DrawCieDiagram(QPainter& p, int kind, const TCieMapping& map, const QImage& background,
                    const TCieDiagramStyle& style, const std::vector<TCieMark>& marks,
                    const std::function<void(QPainter&)>& beforeMarks) {
    p.save();
    if (p.hasClipping()) p.fillRect(p.clipBoundingRect(), style.Backdrop);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    drawBackground(p, map, background);
    p.setRenderHint(QPainter::Antialiasing, style.Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setBrush(Qt::NoBrush);
    drawSpectralLocus(p, kind, map, style.SpectralLocus);
    drawPlanckian(p, kind, map, style);
    if (style.Isotemperature) drawIsotemperature(p, kind, map, style);
    if (style.Grid) drawGrid(p, map, style);
    if (beforeMarks) {
        p.save();
        beforeMarks(p);
        p.restore();
    }
    drawMarks(p, map, style, marks);
    p.restore();
}

// ---- Background pictures -------------------------------------------------------

namespace {

constexpr QRgb kBackground = 0xFF3B3B3B;

// Display colour of a chromaticity: its XYZ at Y = 1 in linear sRGB, negative
// shares cut, the largest share made 1, then sRGB-encoded.
QRgb ChromaticityColour(double x, double y) {
    if (y <= 1e-9) return kBackground;
    const double X = x / y, Y = 1.0, Z = (1.0 - x - y) / y;
    double rgb[3] = {3.2406 * X - 1.5372 * Y - 0.4986 * Z, -0.9689 * X + 1.8758 * Y + 0.0415 * Z,
                     0.0557 * X - 0.2040 * Y + 1.0570 * Z};
    double peak = 0;
    for (double& c : rgb) {
        c = std::max(c, 0.0);
        peak = std::max(peak, c);
    }
    if (!(peak > 0)) return kBackground;
    int out[3];
    for (int i = 0; i < 3; ++i) {
        const double c = rgb[i] / peak;
        const double e = c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
        out[i] = std::clamp(static_cast<int>(e * 255 + 0.5), 0, 255);
    }
    return qRgb(out[0], out[1], out[2]);
}

}  // namespace

QImage DrawCieBackground(int kind, int side) {
    if (side < 1) return {};
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(kBackground);
    const TCieMapping map(side, side);
    const TSpectralLocus& locus = SpcSpectralLocus();
    std::vector<QPointF> outline;  // pixel space
    for (int i = 0; i < locus.Count; ++i) {
        const QPointF c = CieDiagramPoint(kind, locus.X[i], locus.Y[i]);
        outline.push_back(map.ToPixelF(c.x(), c.y()));
    }
    const size_t n = outline.size();
    std::vector<double> crossings;
    for (int row = 0; row < side; ++row) {
        // Even-odd spans of the outline (closed by the purple line) on the
        // centre line of the row.
        const double yc = row + 0.5;
        crossings.clear();
        for (size_t i = 0; i < n; ++i) {
            const QPointF a = outline[i], b = outline[(i + 1) % n];
            if ((a.y() <= yc) == (b.y() <= yc)) continue;
            crossings.push_back(a.x() + (yc - a.y()) * (b.x() - a.x()) / (b.y() - a.y()));
        }
        std::sort(crossings.begin(), crossings.end());
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
            const int from = std::max(0, static_cast<int>(std::ceil(crossings[k] - 0.5)));
            const int to = std::min(side - 1, static_cast<int>(std::floor(crossings[k + 1] - 0.5)));
            for (int col = from; col <= to; ++col) {
                const QPointF c = map.ToChromaticity(col + 0.5, yc);
                double x = c.x(), y = c.y();
                if (kind == kCieKind1976) {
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
    return kind == kCieKind1976 ? QStringLiteral("images/cie1976.jpg")
                                : QStringLiteral("images/cie1931.jpg");
}
