#include "draw/line_curves.h"

#include <QImage>
#include <QLineF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRectF>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>
#include <thread>

namespace {

constexpr double kAll = std::numeric_limits<double>::infinity();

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
// the strips are copied into.
struct TStripJob {
    const TLinePlot& Plot;
    const std::vector<TLineCurve>& Curves;
    QSize Pixels;          // the target device, in its pixels
    QTransform Transform;  // from the plot to the device's pixels
    QPainter::RenderHints Hints;
    double Margin;  // device pixels a segment can reach beyond its x span
    uchar* Out;
    qsizetype OutLine;
};

// Draws the curves onto a clear picture as large as the target, so that every
// segment is cut by the same device bounds as on the target, with its pixels
// kept to columns left..right-1 (and the plot); then copies those columns out.
void DrawStrip(const TStripJob& job, int left, int right) {
    QImage image(job.Pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHints(job.Hints);
        painter.setWorldTransform(job.Transform);
        painter.setClipRect(QRectF(QPointF(0, 0), job.Plot.Size));
        painter.setBrush(Qt::NoBrush);
        // The plot's x span that can reach the strip, when x maps on x alone.
        const QTransform& toDevice = job.Transform;
        double lo = -kAll, hi = kAll;
        if (toDevice.type() <= QTransform::TxScale && toDevice.m11() != 0) {
            lo = (left - job.Margin - toDevice.dx()) / toDevice.m11();
            hi = (right + job.Margin - toDevice.dx()) / toDevice.m11();
            if (lo > hi) std::swap(lo, hi);
        }
        QList<QLineF> lines;
        for (const TLineCurve& curve : job.Curves)
            DrawCurve(painter, job.Plot, curve, lo, hi, lines);
    }
    const qsizetype bytes = qsizetype(right - left) * 4;
    for (int y = 0; y < job.Pixels.height(); ++y)
        std::memcpy(job.Out + y * job.OutLine + left * 4, image.constScanLine(y) + left * 4, bytes);
}

void DrawInStrips(QPainter& painter, const TLinePlot& plot, const std::vector<TLineCurve>& curves,
                  int strips) {
    const QPaintDevice& device = *painter.device();
    const QSize pixels(device.width(), device.height());
    QImage out(pixels, QImage::Format_ARGB32_Premultiplied);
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
    strips = std::clamp(strips, 1, pixels.width());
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
    // 1:1 in the device's pixels, whatever its pixel ratio.
    painter.save();
    painter.resetTransform();
    painter.setWorldTransform(painter.deviceTransform().inverted(), true);
    painter.drawImage(QPointF(0, 0), out);
    painter.restore();
}

}  // namespace

void DrawLineCurves(QPainter& painter, const TLinePlot& plot, const std::vector<TLineCurve>& curves,
                    int strips) {
    if (strips > 1 && CanDrawInStrips(painter)) {
        DrawInStrips(painter, plot, curves, strips);
        return;
    }
    QList<QLineF> lines;
    for (const TLineCurve& curve : curves) DrawCurve(painter, plot, curve, -kAll, kAll, lines);
}
