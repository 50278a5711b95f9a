#include "pages/spectrum/spectrum_chart.h"

#include <QAreaSeries>
#include <QChart>
#include <QFont>
#include <QFontMetrics>
#include <QGraphicsItem>
#include <QGraphicsObject>
#include <QHeaderView>
#include <QLineF>
#include <QLineSeries>
#include <QPainter>
#include <QPen>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QValueAxis>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <utility>

#include "app/store/sp_tank_q.h"
#include "app/window/message_boxes.h"
#include "colour/photometry.h"
#include "colour/records.h"
#include "draw/legible_colour.h"
#include "draw/line_curves.h"
#include "draw/spectrum_chart.h"
#include "pages/shared/axis_ticks.h"
#include "pages/shared/chart_cursor.h"
#include "pages/shared/chart_numbers.h"
#include "pages/shared/column_decimator.h"

namespace {

struct TMarkerRow {
    const char* Name;
    int Nm;
    TColor Colour;
};
constexpr TMarkerRow kMarkerTable[] = {
    {"Mark1", 400, 0xFF0000},     {"Mark2", 410, 0x0000FF}, {"Mark3", 420, 0x008000},
    {"Mark4", 430, 0x800080},     {"Peak", 440, 0x0000A4},  {"Half WL H", 450, 0xFFF0D7},
    {"Half WL L", 460, 0xFFF0D7},
};
const QString kPeakName = QStringLiteral("Peak");
constexpr TColor kPlantColour = 0x0061F2;
// Fill and plant curve are drawn 20 % transparent.
constexpr int kSeriesAlpha = 255 * 80 / 100;
constexpr int kFirstCurveRow = 4;
// Up to this many curve rows in the marker grid each finds its item alone.
constexpr int kRowsLookedUpOneByOne = 16;
// Up to this many shown curves are drawn by one painter; more are drawn in
// strips by as many threads as the process has processors.
constexpr std::size_t kCurvesDrawnAlone = 64;
// While a picture is drawn off the window thread, the window thread looks
// for its end this often.
constexpr int kJobPollMs = 4;
// The grid keeps the widths of at most this many texts.
constexpr qsizetype kTextWidthsKept = 65536;
// The marker grid's column of names is at most this wide (pixels).
constexpr int kNameColumnMost = 100;
// A marker line is picked up within this many pixels of it.
constexpr double kHitPixels = 3;

QColor ToQColor(TColor c, int alpha = 255) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, alpha);
}
// A curve's or marker's colour as `chart` draws it: its own colour at a
// shade that stands out from the chart's ground (each colour of a gradient,
// as the dark theme's); the item and marker keep their own colour.
QColor ShownOnChart(TColor c, const QChart* chart) {
    QColor shown = ToQColor(c);
    if (!chart) return shown;
    const QBrush ground = chart->backgroundBrush();
    if (const QGradient* gradient = ground.gradient(); gradient && !gradient->stops().isEmpty()) {
        for (const QGradientStop& stop : gradient->stops())
            shown = LegibleOn(shown, stop.second, kMarkContrast);
        return shown;
    }
    return LegibleOn(shown, ground.color(), kMarkContrast);
}
TColor FromQColor(const QColor& c) {
    return static_cast<TColor>(c.red()) | (static_cast<TColor>(c.green()) << 8) |
           (static_cast<TColor>(c.blue()) << 16);
}

int TruncToInt(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

void SetPenWidth(QAbstractSeries* series, int width) {
    if (auto* xy = qobject_cast<QXYSeries*>(series)) {
        QPen pen = xy->pen();
        pen.setWidth(width);
        xy->setPen(pen);
    }
}

bool IsMovable(const TSpectrumMarker& m) { return m.Name != kPeakName; }

// Writes many cells of a grid with one drawing of it: the grid's model tells
// no change of a single cell meanwhile (thousands of curve rows are written
// at a time), the grid is drawn again when the writer goes. Rows and
// columns are neither added nor taken meanwhile.
class TQuietCells {
public:
    explicit TQuietCells(QTableWidget* grid)
        : grid_(grid), wasBlocked_(grid && grid->model()->blockSignals(true)) {}
    ~TQuietCells() {
        if (!grid_) return;
        grid_->model()->blockSignals(wasBlocked_);
        if (!wasBlocked_) grid_->viewport()->update();
    }
    TQuietCells(const TQuietCells&) = delete;
    TQuietCells& operator=(const TQuietCells&) = delete;

private:
    QTableWidget* grid_;
    bool wasBlocked_;
};

}  // namespace

// The wavelength-coloured fill under the current item's curve, drawn on the
// chart's plot by DrawSpectrumFill with the chart's axes: above the grid,
// below the curves.
class TSpectrumFillItem final : public QGraphicsItem {
public:
    TSpectrumFillItem(QChart* chart, QValueAxis* x, QValueAxis* y)
        : QGraphicsItem(chart), chart_(chart), x_(x), y_(y) {
        // Over the plot background, grid and axes, under the series.
        setZValue(3.5);
    }
    void SetCurve(TSpectrumCurve curve) {
        curve_ = std::move(curve);
        update();
    }
    const TSpectrumCurve& Curve() const { return curve_; }
    void PlotChanged() { prepareGeometryChange(); }
    QRectF boundingRect() const override { return chart_->plotArea(); }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
        const TSpectrumFrame frame{chart_->plotArea(), x_->min(), x_->max(), y_->min(), y_->max()};
        DrawSpectrumFill(*painter, frame, curve_);
    }

private:
    QChart* chart_;
    QValueAxis* x_;
    QValueAxis* y_;
    TSpectrumCurve curve_;
};

// The items' curves, drawn on the chart's plot with the chart's axes: over
// the fill, under the markers and the other series. Each curve is its
// series' points (hidden series are skipped) with its series' pen; a point
// without a finite value breaks the line. Two items draw them:
//  - the picture item keeps one picture of the plot with every shown curve
//    but those drawn over it (the highlighted one at the width of the
//    others). A curve shown is drawn over the picture as it stands; only a
//    change to a curve in it (its points, colour, its hiding or removal),
//    the plot or the axes draws the picture again. Past kCurvesDrawnAlone
//    curves the picture is drawn by several threads at once (DrawLineCurves:
//    the same picture but for a level here and there), off the window
//    thread: the plot shows the picture it had (stretched to a new size)
//    until the new one is there;
//  - the over item draws the curves being replaced (a capture's curves,
//    replotted at each batch) and the curve added last, then the
//    highlighted curve at its own width, over the picture, each time the
//    plot is drawn: a batch, the curve a load shows for a moment or a
//    highlight moving among thousands of curves draws a few.
class TSpectrumCurvesItem final : public QGraphicsObject {
public:
    enum class TLayer { Picture, Over };
    // The owner's state: the items' series, the highlighted one, and those
    // drawn over the picture.
    struct TOwner {
        const std::vector<QLineSeries*>* Series = nullptr;
        QLineSeries* const* Highlighted = nullptr;
        const QSet<const QLineSeries*>* Over = nullptr;
        const QLineSeries* const* Fresh = nullptr;  // the curve added last
    };
    TSpectrumCurvesItem(QChart* chart, QValueAxis* x, QValueAxis* y, TOwner owner, TLayer layer)
        : QGraphicsObject(chart), chart_(chart), x_(x), y_(y), owner_(owner), layer_(layer) {
        setZValue(layer == TLayer::Over ? 3.95 : 3.9);
    }
    ~TSpectrumCurvesItem() override {
        if (job_ && job_->Thread.joinable()) job_->Thread.join();
    }
    // The owner goes first: nothing more is drawn.
    void Forget() {
        owner_ = TOwner();
        pending_.clear();
        update();
    }
    // The picture is drawn again.
    void Redraw() {
        ++generation_;
        pending_.clear();
        update();
    }
    // The series (shown, not in the picture) is drawn over the picture as
    // it stands; past kCurvesDrawnAlone of them the picture is drawn again
    // instead.
    void DrawOver(const QLineSeries* series) {
        if (pending_.size() >= kCurvesDrawnAlone) {
            Redraw();
            return;
        }
        pending_.push_back(series);
        update();
    }
    // True when the series waits to be drawn over the picture (it is not in
    // it yet); Unpend takes it off that list.
    bool Pending(const QLineSeries* series) const {
        return std::find(pending_.begin(), pending_.end(), series) != pending_.end();
    }
    void Unpend(const QLineSeries* series) {
        pending_.erase(std::remove(pending_.begin(), pending_.end(), series), pending_.end());
    }
    // Whether a large picture is drawn off the window thread; turned off, a
    // drawing under way is waited for and the next paint draws in place
    // (a picture of the page taken at once).
    void SetInBackground(bool on) {
        background_ = on;
        if (!on) waitForJob();
    }
    bool Drawing() const { return job_ != nullptr; }
    // Curves drawn into the picture since the item was made.
    std::size_t CurvesDrawn() const { return curvesDrawn_; }
    void PlotChanged() { prepareGeometryChange(); }
    QRectF boundingRect() const override { return chart_->plotArea(); }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
        const QRectF plot = chart_->plotArea();
        if (!owner_.Series || plot.isEmpty() || !(x_->max() > x_->min()) ||
            !(y_->max() > y_->min()))
            return;
        if (layer_ == TLayer::Over) {
            drawInPlace(*painter, plot, overCurves());
            return;
        }
        // The picture in the device's pixels, as the plot lands on them.
        const QTransform toDevice = painter->deviceTransform();
        const QRect pixels = toDevice.mapRect(plot).toAlignedRect();
        if (toDevice.type() > QTransform::TxScale || pixels.isEmpty()) {
            // Turned or sheared: drawn as it is, without a picture.
            valid_ = false;
            drawInPlace(*painter, plot, pictureCurves(nullptr));
            return;
        }
        const TKey key{
            pixels.size(), toDevice * QTransform::fromTranslate(-pixels.left(), -pixels.top()),
            plot,          x_->min(),
            x_->max(),     y_->min(),
            y_->max(),     painter->renderHints()};
        if (!valid_ || !(key == key_) || drawnGeneration_ != generation_) {
            std::vector<TLineCurve> curves = pictureCurves(nullptr);
            if (background_ && curves.size() > kCurvesDrawnAlone) {
                // A drawing under way ends by looking at the picture again.
                if (!job_) startJob(key, plot, std::move(curves));
                drawStale(*painter, pixels);
                return;
            }
            pending_.clear();
            key_ = key;
            drawnGeneration_ = generation_;
            valid_ = drawPicture(plot, curves, true);
            if (!valid_) {
                // No memory for the picture: drawn as it is.
                drawInPlace(*painter, plot, curves);
                return;
            }
        } else if (!pending_.empty()) {
            valid_ = drawPicture(plot, pictureCurves(&pending_), false);
            pending_.clear();
            if (!valid_) {
                drawInPlace(*painter, plot, pictureCurves(nullptr));
                return;
            }
        }
        if (empty_) return;
        // 1:1 in the device's pixels, whatever its pixel ratio.
        inDevicePixels(*painter, [&] { painter->drawImage(pixels.topLeft(), picture_); });
    }

private:
    // What the picture was drawn for: the plot as it lands on the device's
    // pixels, the axes and the painter's hints.
    struct TKey {
        QSize Pixels;
        QTransform ToPicture;
        QRectF Plot;
        double X0 = 0, X1 = 0, Y0 = 0, Y1 = 0;
        QPainter::RenderHints Hints;
        bool operator==(const TKey&) const = default;
    };
    // A picture drawn by a thread of its own from copies of the curves.
    struct TJob {
        TKey Key;
        std::uint64_t Generation = 0;
        QRectF Plot;
        TLinePlot Frame;
        std::vector<TLineCurve> Curves;
        QImage Image;         // written by the thread until it ends
        bool Failed = false;  // no memory for the picture
        std::atomic<bool> Done{false};
        std::thread Thread;
    };

    static void addCurve(std::vector<TLineCurve>& curves, const QLineSeries& series, QPen pen) {
        if (series.isVisible() && series.count() >= 2)
            curves.push_back(TLineCurve{series.points(), std::move(pen)});
    }
    const QLineSeries* highlighted() const {
        return owner_.Highlighted ? *owner_.Highlighted : nullptr;
    }
    // The pen a curve has in the picture and under the highlight.
    QPen plainPen(const QLineSeries& series) const {
        QPen pen = series.pen();
        if (&series == highlighted()) pen.setWidth(1);
        return pen;
    }
    bool over(const QLineSeries* series) const {
        return (owner_.Over && owner_.Over->contains(series)) ||
               (owner_.Fresh && *owner_.Fresh == series);
    }
    // The shown curves of the picture: all but those drawn over it, in the
    // series' order; with `only`, those of its series in its order.
    std::vector<TLineCurve> pictureCurves(const std::vector<const QLineSeries*>* only) const {
        std::vector<TLineCurve> curves;
        if (only) {
            curves.reserve(only->size());
            for (const QLineSeries* series : *only)
                if (!over(series)) addCurve(curves, *series, plainPen(*series));
            return curves;
        }
        curves.reserve(owner_.Series->size());
        for (const QLineSeries* series : *owner_.Series)
            if (!over(series)) addCurve(curves, *series, plainPen(*series));
        return curves;
    }
    // The curves drawn over the picture, then the highlighted one.
    std::vector<TLineCurve> overCurves() const {
        std::vector<TLineCurve> curves;
        if (owner_.Over && !owner_.Over->isEmpty()) {
            for (const QLineSeries* series : *owner_.Series)
                if (owner_.Over->contains(series)) addCurve(curves, *series, plainPen(*series));
        }
        const QLineSeries* fresh = owner_.Fresh ? *owner_.Fresh : nullptr;
        if (fresh && !(owner_.Over && owner_.Over->contains(fresh)))
            addCurve(curves, *fresh, plainPen(*fresh));
        if (const QLineSeries* h = highlighted()) addCurve(curves, *h, h->pen());
        return curves;
    }
    TLinePlot frame(const QRectF& plot) const {
        return TLinePlot{plot.size(), x_->min(), x_->max(), y_->min(), y_->max()};
    }
    // In the plot's own coordinates, each segment a line of its own: as the
    // chart's line series draw themselves.
    static int drawOnPlot(QPainter& painter, const QRectF& plot,
                          const std::vector<TLineCurve>& curves, const TLinePlot& frame,
                          int strips) {
        if (curves.empty()) return 0;
        painter.save();
        painter.translate(plot.topLeft());
        painter.setClipRect(QRectF(QPointF(0, 0), plot.size()), Qt::IntersectClip);
        painter.setBrush(Qt::NoBrush);
        DrawLineCurves(painter, frame, curves, strips);
        painter.restore();
        return static_cast<int>(curves.size());
    }
    void drawInPlace(QPainter& painter, const QRectF& plot,
                     const std::vector<TLineCurve>& curves) const {
        drawOnPlot(painter, plot, curves, frame(plot), 1);
    }
    // Draws with the painter in the device's pixels, whatever its pixel ratio.
    template <typename F>
    static void inDevicePixels(QPainter& painter, F draw) {
        painter.save();
        painter.resetTransform();
        painter.setWorldTransform(painter.deviceTransform().inverted(), true);
        draw();
        painter.restore();
    }
    // The curves onto a picture for the key: a clear one, or `onto` as it
    // stands; false when no picture could be had.
    static bool drawOnto(QImage& onto, bool& empty, const TKey& key, const QRectF& plot,
                         const TLinePlot& frame, const std::vector<TLineCurve>& curves, bool anew) {
        if (anew) {
            onto = QImage();
            empty = true;
        }
        // A clear plot keeps no picture.
        if (curves.empty()) return true;
        if (empty) {
            onto = QImage(key.Pixels, QImage::Format_ARGB32_Premultiplied);
            if (onto.isNull()) return false;
            onto.fill(Qt::transparent);
            empty = false;
        }
        QPainter painter(&onto);
        painter.setRenderHints(key.Hints);
        painter.setWorldTransform(key.ToPicture);
        // As many strips as processors this process may run on.
        const int strips =
            curves.size() > kCurvesDrawnAlone ? std::max(1, QThread::idealThreadCount()) : 1;
        drawOnPlot(painter, plot, curves, frame, strips);
        return true;
    }
    bool drawPicture(const QRectF& plot, const std::vector<TLineCurve>& curves, bool anew) {
        const bool drawn = drawOnto(picture_, empty_, key_, plot, frame(plot), curves, anew);
        if (drawn) curvesDrawn_ += curves.size();
        return drawn;
    }
    // Until the new picture is there: the one there was, stretched to the
    // plot's pixels.
    void drawStale(QPainter& painter, const QRect& pixels) const {
        if (!valid_ || empty_) return;
        inDevicePixels(painter, [&] { painter.drawImage(QRectF(pixels), picture_); });
    }
    void startJob(const TKey& key, const QRectF& plot, std::vector<TLineCurve> curves) {
        pending_.clear();
        job_ = std::make_unique<TJob>();
        TJob& job = *job_;
        job.Key = key;
        job.Generation = generation_;
        job.Plot = plot;
        job.Frame = frame(plot);
        job.Curves = std::move(curves);
        try {
            job.Thread = std::thread([&job] {
                try {
                    bool empty = true;
                    job.Failed =
                        !drawOnto(job.Image, empty, job.Key, job.Plot, job.Frame, job.Curves, true);
                } catch (...) {
                    job.Failed = true;
                }
                job.Done.store(true, std::memory_order_release);
            });
        } catch (const std::system_error&) {  // no thread to be had: drawn here
            bool empty = true;
            job.Failed =
                !drawOnto(job.Image, empty, job.Key, job.Plot, job.Frame, job.Curves, true);
            jobDone();
            return;
        }
        // The window thread looks for the end of the drawing now and then
        // (the thread itself hands nothing to the window's events).
        if (!poll_) {
            poll_ = new QTimer(this);
            poll_->setInterval(kJobPollMs);
            QObject::connect(poll_, &QTimer::timeout, this, [this] {
                if (job_ && job_->Done.load(std::memory_order_acquire)) jobDone();
            });
        }
        poll_->start();
    }
    // The drawing's picture becomes the plot's; a change meanwhile draws again.
    void jobDone() {
        if (poll_) poll_->stop();
        if (!job_) return;
        if (job_->Thread.joinable()) job_->Thread.join();
        const std::unique_ptr<TJob> job = std::move(job_);
        if (job->Failed) {
            // No memory for it: drawn in place next time.
            background_ = false;
            valid_ = false;
        } else {
            picture_ = std::move(job->Image);
            empty_ = picture_.isNull();
            key_ = job->Key;
            drawnGeneration_ = job->Generation;
            valid_ = true;
            curvesDrawn_ += job->Curves.size();
        }
        update();
    }
    void waitForJob() {
        if (job_ && job_->Thread.joinable()) jobDone();
    }

    QChart* chart_;
    QValueAxis* x_;
    QValueAxis* y_;
    TOwner owner_;
    TLayer layer_;
    QImage picture_;
    bool empty_ = true;   // no curve in the picture (then it keeps no image)
    bool valid_ = false;  // the picture stands for key_ and drawnGeneration_
    TKey key_;
    std::uint64_t generation_ = 1;  // a change to the picture's curves adds one
    std::uint64_t drawnGeneration_ = 0;
    std::vector<const QLineSeries*> pending_;
    bool background_ = true;
    std::unique_ptr<TJob> job_;
    QTimer* poll_ = nullptr;  // a child: looks for the end of job_
    std::size_t curvesDrawn_ = 0;
};

namespace {

// Hands the grid's painting of rows 1 and 2 to the chart control.
class TMarkerGridDelegate final : public QStyledItemDelegate {
public:
    TMarkerGridDelegate(TOmlexSptm* owner, QObject* parent)
        : QStyledItemDelegate(parent), owner_(owner) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (index.column() >= 1 && (index.row() == 1 || index.row() == 2) &&
            owner_->MarkerAt(index.column() - 1)) {
            owner_->DrawGridCell(*painter, index.column(), index.row(), option.rect);
            return;
        }
        QStyledItemDelegate::paint(painter, option, index);
    }

private:
    TOmlexSptm* owner_;
};

}  // namespace

QList<QPointF> SptmCurvePoints(const TMeasureResult& result, int mode, bool umol, float amplitude) {
    QList<QPointF> points;
    const TSpectrum* sp = result.Spectrum;
    if (!sp || !std::isfinite(sp->StartNm) || !std::isfinite(sp->EndNm)) return points;
    const float s = sp->StartNm;
    // The span gives the points, but never more than the values held.
    const double span = std::trunc(static_cast<double>(sp->EndNm) - s + 1);
    const int n = span <= 0 ? 0 : static_cast<int>(std::min<double>(span, SpcValidCount(sp)));
    points.reserve(n);
    const float k = sp->Scale;
    float photonPeak = 0;
    if (umol) photonPeak = SpcPhotonFluxAt(k, TruncToInt(result.PeakWl));
    for (int i = 0; i < n; ++i) {
        const float v = sp->Values[i];
        if (!umol) {
            const double y = mode == kSptmRel ? v : static_cast<double>(v * amplitude);
            points.append(QPointF(s + i, y));
            continue;
        }
        const int x = TruncToInt(s + i);
        const float f = SpcPhotonFluxAt(v * k, x);
        double y = f;
        if (mode == kSptmRel) y = photonPeak != 0 ? f / photonPeak : 0.0;
        points.append(QPointF(x, y));
    }
    return points;
}

TOmlexSptm::TOmlexSptm(QChart* chart, QTableWidget* markerGrid, TColorDialog* colourDialog,
                       TSPTankQMgr* items)
    : chart_(chart), markerGrid_(markerGrid), items_(items), colourDialog_(colourDialog) {
    InitAxes();
    lines_ = std::make_unique<TColumnDecimator>(chart_, axisX_);
    CreateMarkers();
    Mode = kSptmRel;
    if (markerGrid_) {
        markerGrid_->horizontalHeader()->hide();
        markerGrid_->verticalHeader()->hide();
        markerGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        markerGrid_->setSelectionMode(QAbstractItemView::NoSelection);
        gridDelegate_ = new TMarkerGridDelegate(this, markerGrid_);
        markerGrid_->setItemDelegate(gridDelegate_);
        FillGridHeader();
    }
    fill_ = new QAreaSeries(new QLineSeries);
    fill_->upperSeries()->setParent(fill_);
    fill_->setParent(chart_);
    fill_->setVisible(false);
    fill_->setBrush(Qt::NoBrush);
    fill_->setPen(Qt::NoPen);
    fillItem_ = new TSpectrumFillItem(chart_, axisX_, axisY_);
    fillItem_->setVisible(false);
    const TSpectrumCurvesItem::TOwner curves{&itemSeries_, &highlighted_, &replaced_, &fresh_};
    curves_ = new TSpectrumCurvesItem(chart_, axisX_, axisY_, curves,
                                      TSpectrumCurvesItem::TLayer::Picture);
    highlight_ =
        new TSpectrumCurvesItem(chart_, axisX_, axisY_, curves, TSpectrumCurvesItem::TLayer::Over);
    fillUpdates_ = {QObject::connect(chart_, &QChart::plotAreaChanged, chart_,
                                     [this] {
                                         fillItem_->PlotChanged();
                                         if (curves_) curves_->PlotChanged();
                                         if (highlight_) highlight_->PlotChanged();
                                     }),
                    QObject::connect(axisX_, &QValueAxis::rangeChanged, chart_,
                                     [this] {
                                         fillItem_->update();
                                         curvesChanged();
                                     }),
                    QObject::connect(axisY_, &QValueAxis::rangeChanged, chart_, [this] {
                        fillItem_->update();
                        curvesChanged();
                    })};
    plantCurve_ = new QLineSeries(chart_);
    plantCurve_->setVisible(false);
}

TOmlexSptm::~TOmlexSptm() {
    QObject::disconnect(plotAreaChanged_);
    for (const QMetaObject::Connection& c : fillUpdates_) QObject::disconnect(c);
    if (curves_) curves_->Forget();
    if (highlight_) highlight_->Forget();
    lines_->ForgetAll();
    for (QLineSeries* s : itemSeries_) delete s;
    if (dyingTimer_) dyingTimer_->stop();
    for (QLineSeries* s : dying_) delete s;
    // The grid may outlive this object (or be shared with another chart
    // control): this object's delegate must not call back.
    if (gridDelegate_) {
        if (markerGrid_->itemDelegate() == gridDelegate_) markerGrid_->setItemDelegate(nullptr);
        delete gridDelegate_;
    }
}

void TOmlexSptm::InitAxes() {
    if (!axisX_) {
        // The value labels write the decimal separator the captions beside
        // the chart write.
        LocalizeChartNumbers(chart_);
        axisX_ = new QValueAxis;
        axisY_ = new QValueAxis;
        chart_->addAxis(axisX_, Qt::AlignBottom);
        chart_->addAxis(axisY_, Qt::AlignLeft);
        axisY_->setTickType(QValueAxis::TicksDynamic);
        axisY_->setTickAnchor(0);
        // A low chart would cut its value labels to "..." rather than draw
        // them close together.
        axisY_->setTruncateLabels(false);
        axisX_->setLabelFormat(WholeNumberLabelFormat());
        axisX_->setTickType(QValueAxis::TicksDynamic);
        axisX_->setTickAnchor(0);
        axisX_->setTickInterval(50);
        // A lower plot spaces the labels out again.
        plotAreaChanged_ =
            QObject::connect(chart_, &QChart::plotAreaChanged, chart_, [this] { applyYTicks(); });
    }
    axisY_->setRange(0, 1);
    yInterval_ = 0.1;
    applyYTicks();
    axisY_->setLabelsVisible(true);
    axisX_->setRange(350, 780);
}

// ---- Items -------------------------------------------------------------------

QLineSeries* TOmlexSptm::FindSeries(const QString& name) const {
    return seriesByName_.value(name, nullptr);
}

bool TOmlexSptm::AddItem(TSPTankItem* item) {
    QLineSeries* series = NewItemSeries(item);
    if (!series) return false;
    // The curve added before goes into the picture; this one is drawn over
    // it until the next comes (a load hides it again as it shows the next).
    settleFresh();
    fresh_ = series;
    if (highlight_) highlight_->update();
    RefreshMarkerGrid();
    return true;
}

void TOmlexSptm::curvesChanged() {
    if (curves_) curves_->Redraw();
    if (highlight_) highlight_->update();
}

bool TOmlexSptm::drawnOver(const QLineSeries* series) const {
    return series == fresh_ || replaced_.contains(series);
}

void TOmlexSptm::settleFresh() {
    const QLineSeries* fresh = std::exchange(fresh_, nullptr);
    if (fresh && fresh->isVisible() && !replaced_.contains(fresh) && curves_)
        curves_->DrawOver(fresh);
}

void TOmlexSptm::curveShown(const QLineSeries* series) {
    if (!series->isVisible()) return;  // nothing to draw
    if (drawnOver(series)) {
        if (highlight_) highlight_->update();
    } else if (curves_) {
        curves_->DrawOver(series);
    }
}

bool TOmlexSptm::inPicture(const QLineSeries* series) const {
    return series->isVisible() && !drawnOver(series) && curves_ && !curves_->Pending(series);
}

void TOmlexSptm::curveGone(const QLineSeries* series, bool* redraw) {
    if (inPicture(series)) *redraw = true;
    if (curves_) curves_->Unpend(series);
    if (drawnOver(series) && series->isVisible() && highlight_) highlight_->update();
}

void TOmlexSptm::forgetSeries(const QLineSeries* series) {
    replaced_.remove(series);
    if (fresh_ == series) fresh_ = nullptr;
}

void TOmlexSptm::curveReplaced(const QLineSeries* series) {
    if (!series->isVisible()) return;  // drawn when shown
    if (!replaced_.contains(series)) {
        // Its old line leaves the picture once; from now on it is drawn over it.
        const bool drawn = inPicture(series);
        replaced_.insert(series);
        if (curves_) {
            curves_->Unpend(series);
            if (drawn) curves_->Redraw();
        }
    }
    if (highlight_) highlight_->update();
}

std::size_t TOmlexSptm::CurvesDrawnToPicture() const {
    return curves_ ? curves_->CurvesDrawn() : 0;
}

bool TOmlexSptm::PictureDrawing() const { return curves_ && curves_->Drawing(); }

void TOmlexSptm::SetPictureInBackground(bool on) {
    if (curves_) curves_->SetInBackground(on);
}

QLineSeries* TOmlexSptm::NewItemSeries(TSPTankItem* item) {
    if (!item || !item->Result || !item->Result->Spectrum) return nullptr;
    // Owned here, not by the chart: a chart's thousands of children would
    // make each one's deletion a search of them all.
    auto* series = new QLineSeries;
    series->setName(FieldText(item->Name));
    series->setColor(ShownOnChart(static_cast<TColor>(item->Color), chart_));
    SetPenWidth(series, 1);
    currentItem_ = item;
    if (Mode == kSptmFit) SetFit();
    FillSeries(series, item);
    itemSeries_.push_back(series);
    if (!seriesByName_.contains(series->name())) seriesByName_.insert(series->name(), series);
    // Its row's name measured now, one curve at a time: a command that shows
    // thousands of curves at once finds their names measured.
    measureName(series->name());
    return series;
}

void TOmlexSptm::FillSeries(QLineSeries* series, TSPTankItem* item) {
    lines_->SetSamples(series,
                       SptmCurvePoints(*item->Result, Mode, Umol, item->Result->Spectrum->Scale));
}

bool TOmlexSptm::ReplotSeries(QLineSeries* series, TSPTankItem* item) {
    if (!series || !item || !item->Result || !item->Result->Spectrum) return false;
    lines_->SetSamples(series, SptmCurvePoints(*item->Result, Mode, Umol, item->Result->PeakValue));
    return true;
}

const QList<QPointF>& TOmlexSptm::SeriesPoints(const QLineSeries* series) const {
    return lines_->Samples(series);
}

void TOmlexSptm::RemoveItem(const QString& name) {
    QLineSeries* series = FindSeries(name);
    if (!series) return;
    itemSeries_.erase(std::find(itemSeries_.begin(), itemSeries_.end(), series));
    seriesByName_.remove(name);
    // A later curve of the same name (if any) is the first one now.
    for (QLineSeries* s : itemSeries_)
        if (s->name() == name) {
            seriesByName_.insert(name, s);
            break;
        }
    if (highlighted_ == series) highlighted_ = nullptr;
    // The page frees the item next: forget it.
    if (currentItem_ && FieldText(currentItem_->Name) == name) currentItem_ = nullptr;
    bool redraw = false;
    curveGone(series, &redraw);
    forgetSeries(series);
    lines_->Forget(series);
    delete series;
    if (redraw) curvesChanged();
    RefreshMarkerGrid();
}

void TOmlexSptm::RemoveAllItems() {
    std::vector<QLineSeries*> series;
    series.swap(itemSeries_);
    QHash<QString, QLineSeries*>().swap(seriesByName_);
    highlighted_ = nullptr;
    currentItem_ = nullptr;
    replaced_.clear();
    fresh_ = nullptr;
    lines_->ForgetAll();
    letGo(std::move(series));
    curvesChanged();
    RefreshMarkerGrid();
}

void TOmlexSptm::RemoveItems(const QSet<QString>& names) {
    if (names.isEmpty()) return;
    std::vector<QLineSeries*> kept, gone;
    kept.reserve(itemSeries_.size());
    for (QLineSeries* s : itemSeries_) (names.contains(s->name()) ? gone : kept).push_back(s);
    if (gone.empty()) return;
    itemSeries_.swap(kept);
    itemSeries_.shrink_to_fit();
    QHash<QString, QLineSeries*> index;
    index.reserve(static_cast<qsizetype>(itemSeries_.size()));
    for (QLineSeries* s : itemSeries_)
        if (!index.contains(s->name())) index.insert(s->name(), s);
    seriesByName_.swap(index);
    if (highlighted_ && names.contains(highlighted_->name())) highlighted_ = nullptr;
    // The page frees the items next: forget them.
    if (currentItem_ && names.contains(FieldText(currentItem_->Name))) currentItem_ = nullptr;
    bool redraw = false;
    for (QLineSeries* s : gone) {
        curveGone(s, &redraw);
        forgetSeries(s);
    }
    letGo(std::move(gone));
    if (redraw) curvesChanged();
    RefreshMarkerGrid();
}

void TOmlexSptm::letGo(std::vector<QLineSeries*> series) {
    if (dying_.empty()) {
        dying_ = std::move(series);
    } else {
        dying_.insert(dying_.end(), series.begin(), series.end());
    }
    if (dying_.empty()) return;
    if (!dyingTimer_) {
        dyingTimer_ = std::make_unique<QTimer>();
        dyingTimer_->setSingleShot(true);
        dyingTimer_->setInterval(0);
        QObject::connect(dyingTimer_.get(), &QTimer::timeout, dyingTimer_.get(),
                         [this] { freeDying(); });
    }
    dyingTimer_->start();
}

void TOmlexSptm::freeDying() {
    constexpr std::size_t kFreedAtOnce = 256;
    const std::size_t keep = dying_.size() > kFreedAtOnce ? dying_.size() - kFreedAtOnce : 0;
    for (std::size_t i = keep; i < dying_.size(); ++i) {
        lines_->Forget(dying_[i]);
        delete dying_[i];
    }
    dying_.resize(keep);
    if (dying_.empty()) {
        std::vector<QLineSeries*>().swap(dying_);
    } else {
        dyingTimer_->start();
    }
}

void TOmlexSptm::EndUpdate() {
    if (held_ == 0 || --held_ > 0 || !gridDue_) return;
    gridDue_ = false;
    RefreshMarkerGrid();
}

void TOmlexSptm::HideItem(const QString& name) {
    QLineSeries* series = FindSeries(name);
    if (!series) return;
    currentItem_ = nullptr;
    if (!series->isVisible()) return;  // hidden already
    // A hidden curve keeps no drawing: its drawn points go (the decimator
    // keeps its samples for when it is shown again).
    bool redraw = false;
    curveGone(series, &redraw);
    series->setVisible(false);
    if (redraw) curvesChanged();
    RefreshMarkerGrid();
}

void TOmlexSptm::HideAllItems() {
    if (itemSeries_.empty()) return;
    currentItem_ = nullptr;
    bool hidden = false, redraw = false;
    for (QLineSeries* series : itemSeries_) {
        if (!series->isVisible()) continue;
        curveGone(series, &redraw);
        series->setVisible(false);
        hidden = true;
    }
    if (!hidden) return;
    if (redraw) curvesChanged();
    RefreshMarkerGrid();
}

void TOmlexSptm::ShowItem(const QString& name) {
    QLineSeries* series = FindSeries(name);
    if (!series || series->isVisible()) return;
    series->setVisible(true);  // the decimator hands it its points
    curveShown(series);
    RefreshMarkerGrid();
}

void TOmlexSptm::SetItemColor(const QString& name, TColor colour) {
    if (QLineSeries* series = FindSeries(name)) {
        const bool redraw = inPicture(series);
        series->setColor(ShownOnChart(colour, chart_));
        if (redraw) {
            curvesChanged();
        } else if (highlight_) {
            highlight_->update();
        }
    }
}

void TOmlexSptm::ToggleHighlight(const QString& name) {
    QLineSeries* series = FindSeries(name);
    if (!series) return;
    if (highlight_) highlight_->update();
    if (highlighted_ == series) {
        SetPenWidth(series, 1);
        highlighted_ = nullptr;
        return;
    }
    if (highlighted_) SetPenWidth(highlighted_, 1);
    SetPenWidth(series, 2);
    highlighted_ = series;
}

void TOmlexSptm::ReplotItem(TSPTankItem* item) {
    if (!item) return;
    QLineSeries* series = FindSeries(FieldText(item->Name));
    if (ReplotSeries(series, item)) curveReplaced(series);
}

void TOmlexSptm::ReplotAll() {
    if (!items_) return;
    bool shown = false;
    for (const std::unique_ptr<TSPTankItem>& item : items_->Items)
        if (QLineSeries* series = FindSeries(FieldText(item->Name)))
            shown |= ReplotSeries(series, item.get()) && series->isVisible();
    // Every curve at once: one picture.
    if (shown) curvesChanged();
}

void TOmlexSptm::ShowFill(TSPTankItem* item) {
    if (!item || !item->Result || !item->Result->Spectrum) return;
    currentItem_ = item;
    fill_->setName(FieldText(item->Name));
    const QList<QPointF> points =
        SptmCurvePoints(*item->Result, Mode, Umol, item->Result->Spectrum->Scale);
    fill_->upperSeries()->replace(points);
    fill_->setVisible(true);
    AttachSeries(fill_);
    ShowCurveFill(points, item->Result->Spectrum->StartNm, 0.8);
}

void TOmlexSptm::ShowCurveFill(const QList<QPointF>& points, float startNm, double opacity) {
    // Each nanometre in its own colour.
    TSpectrumCurve curve;
    curve.Opacity = opacity;
    curve.Points.assign(points.begin(), points.end());
    for (int i = 0; i < static_cast<int>(points.size()); ++i)
        curve.ColourNm.push_back(startNm + static_cast<float>(i));
    fillItem_->SetCurve(std::move(curve));
    fillItem_->setVisible(true);
}

const TSpectrumCurve& TOmlexSptm::FillCurve() const { return fillItem_->Curve(); }

void TOmlexSptm::ClearFill() {
    fill_->upperSeries()->clear();
    fillItem_->SetCurve({});
}

void TOmlexSptm::ClearPlantCurve() { plantCurve_->clear(); }

bool TOmlexSptm::ShowPlantCurve(int index) {
    plantCurve_->setColor(ToQColor(kPlantColour, kSeriesAlpha));
    const std::array<float, kPlantCurvePoints>* curve = PlantCurve(index);
    if (!curve) return false;
    QList<QPointF> points;
    points.reserve(kPlantCurvePoints);
    for (int i = 0; i < kPlantCurvePoints; ++i)
        points.append(QPointF(kPlantCurveFirstNm + i, (*curve)[static_cast<std::size_t>(i)]));
    plantCurve_->replace(points);
    plantCurve_->setVisible(true);
    AttachSeries(plantCurve_);
    plantCurve_->setColor(ToQColor(kPlantColour, kSeriesAlpha));
    return true;
}

// ---- Scaling -----------------------------------------------------------------

void TOmlexSptm::SetMode(int mode) {
    if (mode != Mode) {
        Mode = mode;
        ReplotAll();
    }
    RedrawMarkers();
}

void TOmlexSptm::SetRelative() {
    SetMode(kSptmRel);
    SetYAxisMax(1);
}

void TOmlexSptm::SetFit() {
    const TSptmScale scale = SptmFitScale(items_ ? items_->MaxPeakValue(Umol) : 0.0f);
    markerHeight_ = scale.MarkerHeight;
    lastFitMax_ = scale.LastFitMax;
    SetMode(kSptmFit);
    SetYAxisMax(scale.AxisMax);
}

void TOmlexSptm::SetAbsolute(float v) {
    const TSptmScale scale = SptmAbsoluteScale(v);
    markerHeight_ = scale.MarkerHeight;
    SetMode(kSptmAbs);
    SetYAxisMax(scale.AxisMax);
}

void TOmlexSptm::SetAbsoluteMax(float v) {
    markerHeight_ = v;
    RedrawMarkers();
    SetYAxisMax(v);
}

void TOmlexSptm::SetYAxisMax(float x) {
    // An axis cannot end at or below its start: keep the one there is.
    if (!SptmAxisMaxUsable(x)) return;
    yInterval_ = SptmAxisInterval(x);
    // Never an axis of thousands of ticks in between: a wider interval goes
    // first, a narrower one after the range.
    if (yInterval_ > axisY_->tickInterval()) {
        applyYTicks();
        axisY_->setRange(0, x);
    } else {
        axisY_->setRange(0, x);
    }
    applyYTicks();
    axisY_->setLabelsVisible(true);
}

void TOmlexSptm::applyYTicks() {
    // The chart hides a label that would overlap the one below it, which
    // leaves gaps in the row of values: the interval grows by whole
    // multiples until every label has room. A text label's box is its
    // line plus a margin of 4 above and below, and 2 to spare.
    const double labelPixels = QFontMetricsF(axisY_->labelsFont()).height() + 10;
    const TAxisTicks ticks =
        AxisTicksFor(yInterval_, axisY_->max(), chart_->plotArea().height(), labelPixels);
    if (ticks.Interval != axisY_->tickInterval()) axisY_->setTickInterval(ticks.Interval);
    const QString format = AxisLabelFormat(ticks.Decimals);
    if (format != axisY_->labelFormat()) axisY_->setLabelFormat(format);
}

float TOmlexSptm::YAxisMax() const { return static_cast<float>(axisY_->max()); }

// ---- Markers -----------------------------------------------------------------

void TOmlexSptm::CreateMarkers() {
    markers_.clear();
    for (const TMarkerRow& row : kMarkerTable) {
        TSpectrumMarker m;
        m.Name = QString::fromLatin1(row.Name);
        m.Wavelength = row.Nm;
        m.Shown = 0;
        m.Colour = row.Colour;
        m.Series = new QLineSeries(chart_);
        m.Series->setName(m.Name);
        m.Series->setColor(ShownOnChart(row.Colour, chart_));
        SetPenWidth(m.Series, 2);
        m.Series->append(row.Nm, 0);
        m.Series->append(row.Nm, 1);
        markers_.push_back(m);
    }
    dragging_ = false;
    dragged_ = nullptr;
}

TSpectrumMarker* TOmlexSptm::FindMarker(const QString& name) {
    for (TSpectrumMarker& m : markers_)
        if (m.Name == name) return &m;
    return nullptr;
}

TSpectrumMarker* TOmlexSptm::MarkerAt(int index) {
    if (index < 0 || index >= static_cast<int>(markers_.size())) return nullptr;
    return &markers_[static_cast<std::size_t>(index)];
}

void TOmlexSptm::moveTo(TSpectrumMarker& m, int nm, double height) {
    m.Series->replace(QList<QPointF>{QPointF(nm, 0), QPointF(nm, height)});
    m.Wavelength = nm;
}

void TOmlexSptm::PlaceMarker(const QString& name, int nm, float height) {
    if (TSpectrumMarker* m = FindMarker(name)) {
        moveTo(*m, nm, height);
        m->Series->setVisible(true);
        AttachSeries(m->Series);
        m->Shown = 1;
    }
    RefreshMarkerGrid();
    FillGridValues();
}

void TOmlexSptm::HideFixedMarkers() {
    if (TSpectrumMarker* peak = FindMarker(kPeakName)) {
        if (IsAttached(peak->Series)) {
            chart_->removeSeries(peak->Series);
            peak->Series->setParent(chart_);
        }
        peak->Shown = 0;
    }
    RefreshMarkerGrid();
    FillGridValues();
}

void TOmlexSptm::MoveMarker(const QString& name, int nm) {
    if (TSpectrumMarker* m = FindMarker(name))
        moveTo(*m, nm, Mode == kSptmRel ? 1.0 : markerHeight_);
}

void TOmlexSptm::MoveMarkerFullScale(const QString& name, int nm) {
    if (TSpectrumMarker* m = FindMarker(name)) moveTo(*m, nm, 100);
}

void TOmlexSptm::RedrawMarkers() {
    for (TSpectrumMarker& m : markers_) MoveMarker(m.Name, m.Wavelength);
}

void TOmlexSptm::ChartMouseDown(double x, double y, int penWidth) {
    if (dragging_) {
        if (dragged_) SetPenWidth(dragged_, penWidth);
        dragging_ = false;
        dragged_ = nullptr;
        return;
    }
    if (!chart_->plotArea()
             .adjusted(-kHitPixels, -kHitPixels, kHitPixels, kHitPixels)
             .contains(QPointF(x, y)))
        return;
    for (TSpectrumMarker& m : markers_) {
        if (!IsMovable(m) || !m.Series->isVisible() || !IsAttached(m.Series)) continue;
        const auto points = m.Series->points();
        if (points.size() < 2) continue;
        const QPointF bottom = chart_->mapToPosition(points.front(), m.Series);
        const QPointF top = chart_->mapToPosition(points.back(), m.Series);
        const double low = std::min(bottom.y(), top.y()) - kHitPixels;
        const double high = std::max(bottom.y(), top.y()) + kHitPixels;
        if (std::abs(bottom.x() - x) > kHitPixels || y < low || y > high) continue;
        dragging_ = true;
        dragged_ = m.Series;
        SetPenWidth(m.Series, penWidth + 1);
        return;
    }
}

void TOmlexSptm::dragTo(const QPointF& cursor, bool fullScale) {
    if (!dragging_ || !dragged_) return;
    const std::optional<int> nm = CursorWavelength(chart_, cursor);
    if (!nm) return;
    if (fullScale)
        MoveMarkerFullScale(dragged_->name(), *nm);
    else
        MoveMarker(dragged_->name(), *nm);
    FillGridValues();
}

void TOmlexSptm::DragMarker(const QPointF& cursor) { dragTo(cursor, false); }

void TOmlexSptm::DragMarkerFullScale(const QPointF& cursor) { dragTo(cursor, true); }

// ---- Series ------------------------------------------------------------------

bool TOmlexSptm::IsAttached(QAbstractSeries* series) const {
    return series && series->chart() == chart_;
}

void TOmlexSptm::AttachSeries(QAbstractSeries* series) {
    if (!series) return;
    if (!IsAttached(series)) {
        chart_->addSeries(series);
        series->attachAxis(axisX_);
        series->attachAxis(axisY_);
    }
    RefreshMarkerGrid();
}

void TOmlexSptm::DetachSeries(QAbstractSeries* series) {
    if (IsAttached(series)) {
        chart_->removeSeries(series);
        series->setParent(chart_);  // still the chart's to free
    }
    RefreshMarkerGrid();
}

// ---- Marker grid -------------------------------------------------------------

void TOmlexSptm::setCell(int row, int column, const QString& text) {
    QTableWidgetItem* cell = markerGrid_->item(row, column);
    if (!cell) {
        markerGrid_->setItem(row, column, new QTableWidgetItem(text));
        return;
    }
    if (cell->text() != text) cell->setText(text);
}

void TOmlexSptm::FillGridHeader() {
    if (!markerGrid_) return;
    markerGrid_->setColumnCount(static_cast<int>(markers_.size()) + 1);
    if (markerGrid_->rowCount() < kFirstCurveRow) markerGrid_->setRowCount(kFirstCurveRow);
    setCell(0, 0, QStringLiteral("Name"));
    for (std::size_t j = 0; j < markers_.size(); ++j)
        setCell(0, static_cast<int>(j) + 1, markers_[j].Name);
    setCell(1, 0, QStringLiteral("Show"));
    setCell(2, 0, QStringLiteral("Color"));
    setCell(3, 0, QStringLiteral("Wavelength"));
    SetGridRowCount();
    FillGridRowTitles();
}

void TOmlexSptm::SetGridRowCount() {
    if (!markerGrid_) return;
    int active = 0;
    for (QLineSeries* s : itemSeries_)
        if (s->isVisible()) ++active;
    markerGrid_->setRowCount(kFirstCurveRow + active);
}

void TOmlexSptm::FillGridRowTitles() {
    if (!markerGrid_) return;
    int row = kFirstCurveRow;
    SetGridRowCount();
    {
        const TQuietCells quiet(markerGrid_);
        for (QLineSeries* s : itemSeries_)
            if (s->isVisible()) setCell(row++, 0, s->name());
    }
    // The names' column is at most kNameColumnMost wide: one name that
    // reaches it is enough to know the width.
    const int w = GridColumnWidth(0, kNameColumnMost - 6);
    markerGrid_->setColumnWidth(0, w <= kNameColumnMost ? w + 10 : kNameColumnMost);
}

int TOmlexSptm::GridColumnWidth(int column, int enough) const {
    if (!markerGrid_) return 20;
    return std::max(widestText(column, enough) + 6, 20);
}

void TOmlexSptm::keepWidthsFor(const QFont& font) const {
    // Each text measured once (thousands of curve rows are refilled at a
    // time), again when the grid's font changes.
    if (font != widthFont_ || textWidths_.size() > kTextWidthsKept) {
        textWidths_.clear();
        widthFont_ = font;
    }
}

void TOmlexSptm::measureName(const QString& name) const {
    if (!markerGrid_) return;
    const QFont font = markerGrid_->font();
    keepWidthsFor(font);
    if (!textWidths_.contains(name))
        textWidths_.insert(name, QFontMetrics(font).horizontalAdvance(name));
}

int TOmlexSptm::widestText(int column, int enough) const {
    if (!markerGrid_) return 0;
    const QFont font = markerGrid_->font();
    keepWidthsFor(font);
    const QFontMetrics metrics(font);
    int widest = 0;
    for (int r = 0; r < markerGrid_->rowCount(); ++r)
        if (const QTableWidgetItem* cell = markerGrid_->item(r, column)) {
            const QString text = cell->text();
            auto width = textWidths_.constFind(text);
            if (width == textWidths_.cend())
                width = textWidths_.insert(text, metrics.horizontalAdvance(text));
            widest = std::max(widest, *width);
            if (widest > enough) break;
        }
    return widest;
}

void TOmlexSptm::RefreshMarkerGrid() {
    if (!markerGrid_) return;
    if (held_ > 0) {
        gridDue_ = true;
        return;
    }
    // Every cell of the rows kept is written again (a cell whose text stays
    // is left alone); the rows of curves no longer shown go.
    FillGridHeader();
    FillGridValues();
}

void TOmlexSptm::FillGridValues() {
    if (!markerGrid_) return;
    if (held_ > 0) {
        gridDue_ = true;
        return;
    }
    const TQuietCells quiet(markerGrid_);
    setCell(3, 0, QStringLiteral("Wavelength"));
    for (std::size_t j = 0; j < markers_.size(); ++j) {
        setCell(1, static_cast<int>(j) + 1, QString::number(markers_[j].Shown));
        setCell(3, static_cast<int>(j) + 1, QString::number(markers_[j].Wavelength));
    }
    // The store's absolute flag turns photon values relative to the peak:
    // ask for the values of the curve as it is drawn.
    const bool peakFlag = SptmPeakFlag(Umol, Mode);
    // Many rows: the items by name, found once for all of them.
    const int rows = markerGrid_->rowCount() - kFirstCurveRow;
    // Without a marker shown no row asks for its item.
    const bool valuesShown = std::any_of(markers_.begin(), markers_.end(),
                                         [](const TSpectrumMarker& m) { return m.Shown != 0; });
    QHash<QString, const TSPTankItem*> items;
    if (items_ && valuesShown && rows > kRowsLookedUpOneByOne) {
        items.reserve(static_cast<qsizetype>(items_->Items.size()));
        for (const std::unique_ptr<TSPTankItem>& item : items_->Items) {
            const QString name = FieldText(item->Name);
            if (!items.contains(name)) items.insert(name, item.get());
        }
    }
    const auto itemOf = [&](const QString& name) -> const TSPTankItem* {
        if (!items_) return nullptr;
        return rows > kRowsLookedUpOneByOne ? items.value(name, nullptr) : items_->FindByName(name);
    };
    int row = kFirstCurveRow;
    for (QLineSeries* s : itemSeries_) {
        if (!s->isVisible()) continue;
        const TSPTankItem* item = valuesShown ? itemOf(s->name()) : nullptr;
        for (std::size_t j = 0; j < markers_.size(); ++j) {
            const TSpectrumMarker& m = markers_[j];
            const bool onChart = items_ != nullptr;
            const float value =
                m.Shown && onChart && item
                    ? TSPTankQMgr::SpectrumValueOf(*item, m.Wavelength, Umol, peakFlag)
                    : 0.0f;
            setCell(row, static_cast<int>(j) + 1, SptmGridValueText(m.Shown != 0, onChart, value));
        }
        ++row;
    }
}

void TOmlexSptm::DrawGridCell(QPainter& painter, int column, int row, const QRect& rect) {
    TSpectrumMarker* m = MarkerAt(column - 1);
    if (column < 1 || !m) return;
    if (row == 1) {
        painter.fillRect(rect, Qt::black);
        if (!IsMovable(*m)) return;
        const int side = std::min({13, rect.width() - 2, rect.height() - 2});
        if (side < 3) return;
        const QRect box(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
        painter.save();
        painter.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box);
        if (m->Shown) {
            painter.setPen(QPen(Qt::white, 2));
            painter.drawLine(box.left() + 2, box.center().y(), box.center().x() - 1,
                             box.bottom() - 2);
            painter.drawLine(box.center().x() - 1, box.bottom() - 2, box.right() - 2,
                             box.top() + 2);
        }
        painter.restore();
    } else if (row == 2) {
        painter.fillRect(rect, ToQColor(m->Colour));
    }
}

void TOmlexSptm::GridMouseDown(int x, int y) {
    if (!markerGrid_) return;
    const QModelIndex index = markerGrid_->indexAt(QPoint(x, y));
    if (!index.isValid() || index.column() < 1) return;
    TSpectrumMarker* m = MarkerAt(index.column() - 1);
    if (!m) return;
    if (index.row() == 1) {
        if (!IsMovable(*m)) return;
        m->Shown = m->Shown ? 0 : 1;
        if (m->Shown) {
            m->Series->setVisible(true);
            if (!IsAttached(m->Series)) {
                chart_->addSeries(m->Series);
                m->Series->attachAxis(axisX_);
                m->Series->attachAxis(axisY_);
            }
        } else {
            m->Series->setVisible(false);
            if (IsAttached(m->Series)) {
                chart_->removeSeries(m->Series);
                m->Series->setParent(chart_);
            }
        }
        FillGridValues();
        markerGrid_->viewport()->update();
    } else if (index.row() == 2) {
        TColorDialog& dialog = colourDialog_ ? *colourDialog_ : ColorDialog();
        const std::optional<QColor> chosen = dialog.ChooseColor(ToQColor(m->Colour));
        if (!chosen) return;
        m->Colour = FromQColor(*chosen);
        m->Series->setColor(ShownOnChart(m->Colour, chart_));
        markerGrid_->viewport()->update();
    }
}
