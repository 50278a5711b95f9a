#include "draw/line_curves.h"

#include <QImage>
#include <QLineF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRect>
#include <QRectF>
#include <QTransform>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>
#include <thread>

namespace {

constexpr double kAll = std::numeric_limits<double>::infinity();
// A strip is at least this many device pixels wide, and draws on an image
// this many pixels wider on either side than its own columns.
constexpr int kMinStripColumns = 16;
constexpr int kStripMargin = 32;

// The curve's segments whose x span meets lo..hi (plot coordinates), drawn
// with one call, as the chart's own line series draw theirs.
void DrawCurve(QPainter& painter, const TLinePlot& plot, const TLineCurve& curve, double lo,
               double hi, QList<QLineF>& lines) {
    const double x0 = plot.X0, y1 = plot.Y1;
    const double sx = plot.Size.width() / (plot.X1 - x0);
    const double sy = plot.Size.height() / (y1 - plot.Y0);
    lines.clear();
    QPointF last;
    bool open = false;
    for (const QPointF& p : curve.Points) {
        const QPointF at((p.x() - x0) * sx, (y1 - p.y()) * sy);
        if (!std::isfinite(at.x()) || !std::isfinite(at.y())) {
            open = false;
            continue;
        }
        if (open && std::max(last.x(), at.x()) >= lo && std::min(last.x(), at.x()) <= hi)
            lines.append(QLineF(last, at));
        last = at;
        open = true;
    }
    if (lines.isEmpty()) return;
    painter.setPen(curve.Pen);
    painter.drawLines(lines);
}

bool CanDrawInStrips(const QPainter& painter) {
    const QPaintDevice* device = painter.device();
    const QPaintEngine* engine = painter.paintEngine();
    return device && engine && engine->type() == QPaintEngine::Raster &&
           (device->devType() == QInternal::Image || device->devType() == QInternal::Pixmap) &&
           painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
           painter.opacity() == 1.0 && device->width() > 0 && device->height() > 0;
}

// What every strip shares: the target's geometry and state, and the picture
// the strips' columns are copied into.
struct TStripJob {
    const TLinePlot& Plot;
    const std::vector<TLineCurve>& Curves;
    QSize Pixels;          // the target device, in its pixels
    QTransform Transform;  // from the plot to the device's pixels
    QPainter::RenderHints Hints;
    double Margin;  // device pixels a segment can reach beyond its x span
    uchar* Out;
    qsizetype OutLine;
    mutable std::atomic<bool> Failed{false};  // a strip had no image
};

// Draws the curves onto a clear image of columns left..right-1 and
// kStripMargin more on either side (as far as the target goes), with the
// target's transform moved by as many pixels, then copies columns
// left..right-1 out. A failed image leaves Failed set.
void DrawStrip(const TStripJob& job, int left, int right) {
    const int from = std::max(0, left - kStripMargin);
    const int to = std::min(job.Pixels.width(), right + kStripMargin);
    QImage image(QSize(to - from, job.Pixels.height()), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        job.Failed.store(true);
        return;
    }
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHints(job.Hints);
        const QTransform toStrip = job.Transform * QTransform::fromTranslate(-from, 0);
        painter.setWorldTransform(toStrip);
        painter.setClipRect(QRectF(QPointF(0, 0), job.Plot.Size));
        painter.setBrush(Qt::NoBrush);
        // The plot's x span that can reach the strip's columns, when x maps
        // on x alone.
        double lo = -kAll, hi = kAll;
        if (toStrip.type() <= QTransform::TxScale && toStrip.m11() != 0) {
            lo = (left - from - job.Margin - toStrip.dx()) / toStrip.m11();
            hi = (right - from + job.Margin - toStrip.dx()) / toStrip.m11();
            if (lo > hi) std::swap(lo, hi);
        }
        QList<QLineF> lines;
        for (const TLineCurve& curve : job.Curves)
            DrawCurve(painter, job.Plot, curve, lo, hi, lines);
    }
    const qsizetype bytes = qsizetype(right - left) * 4;
    for (int y = 0; y < job.Pixels.height(); ++y)
        std::memcpy(job.Out + y * job.OutLine + qsizetype(left) * 4,
                    image.constScanLine(y) + qsizetype(left - from) * 4, bytes);
}

// The strips drawn, or 0 when an image could not be had (nothing drawn).
int DrawInStrips(QPainter& painter, const TLinePlot& plot, const std::vector<TLineCurve>& curves,
                 int strips) {
    const QPaintDevice& device = *painter.device();
    const QSize pixels(device.width(), device.height());
    strips = std::clamp(strips, 1, std::max(1, pixels.width() / kMinStripColumns));
    if (strips <= 1) return 0;
    QImage out(pixels, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull()) return 0;
    double widest = 1;
    for (const TLineCurve& curve : curves) widest = std::max(widest, curve.Pen.widthF());
    const QTransform transform = painter.deviceTransform();
    const double scale = std::max(1.0, std::hypot(transform.m11(), transform.m12()));
    const TStripJob job{plot,
                        curves,
                        pixels,
                        transform,
                        painter.renderHints(),
                        widest * scale + 2,
                        out.bits(),
                        out.bytesPerLine()};
    std::vector<std::thread> threads;
    for (int i = 1; i < strips; ++i) {
        const int left = pixels.width() * i / strips, right = pixels.width() * (i + 1) / strips;
        try {
            threads.emplace_back(DrawStrip, std::cref(job), left, right);
        } catch (const std::system_error&) {  // no thread to be had: drawn here
            DrawStrip(job, left, right);
        }
    }
    DrawStrip(job, 0, pixels.width() / strips);
    for (std::thread& thread : threads) thread.join();
    if (job.Failed.load()) return 0;
    // 1:1 in the device's pixels, whatever its pixel ratio.
    painter.save();
    painter.resetTransform();
    painter.setWorldTransform(painter.deviceTransform().inverted(), true);
    painter.drawImage(QPointF(0, 0), out);
    painter.restore();
    return strips;
}

}  // namespace

int DrawLineCurves(QPainter& painter, const TLinePlot& plot, const std::vector<TLineCurve>& curves,
                   int strips) {
    if (strips > 1 && CanDrawInStrips(painter))
        if (const int drawn = DrawInStrips(painter, plot, curves, std::min(strips, kMaxLineStrips)))
            return drawn;
    QList<QLineF> lines;
    for (const TLineCurve& curve : curves) DrawCurve(painter, plot, curve, -kAll, kAll, lines);
    return 1;
}
