/*
 * Builds and keeps a line chart of logged quantities against record number, one line series per
 * quantity column. A column name becomes a TLogQuantitySource, which says how to read the value:
 * from an item's result (history points, made on worker threads for big logs), or from the newest
 * data set record (live points). History points either go straight to the series through the
 * column decimator or wait in the entry until handOver. Live points are appended per record and
 * drawn by a 40 ms single-shot timer. Each entry's finite Low/High feeds the automatic value axis
 * fit. A graphics overlay paints the value labels that don't overlap.
 */
#include "log/log_chart.h"

#include <QAbstractAxis>
#include <QChart>
#include <QFontMetricsF>
#include <QGraphicsObject>
#include <QImage>
#include <QLineSeries>
#include <QLocale>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QTimer>
#include <QValueAxis>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>
#include <utility>

#include "app/store/log_item.h"
#include "app/store/quantity_table.h"
#include "app/store/quantity_text.h"
#include "app/store/sp_tank_q.h"
#include "base/shims.h"
#include "colour/records.h"
#include "draw/legible_colour.h"
#include "files/column_names.h"
#include "log/log_cds.h"
#include "log/log_chart_mapping.h"
#include "log/log_tank_q.h"
#include "log/log_view_rules.h"
#include "pages/shared/chart_numbers.h"
#include "pages/shared/column_decimator.h"

namespace {

// Point marks: diamonds reaching 3 pixels from the point.
constexpr int kMarkReach = 3;
// A label needs this many pixels beside its text on the record axis, and
// this many times its height on the value axis.
constexpr double kLabelGap = 14;
// A vertical tick needs two label heights of room; see TicksAlong.
constexpr double kLabelRows = 2;
// New points are drawn at most this often (25 times a second).
constexpr int kRedrawMs = 40;
// Fitted value axis: values closer than this part of their size count as
// one (the labels show six significant digits); such a line gets this part of its
// value on each side; the marks' margin is at most this part of the span.
constexpr double kLabelResolution = 1e-5;
constexpr double kFlatMargin = 0.05;
constexpr double kMostMarkMargin = 0.1;

// Builds a source with the given key and field and leaves kind at its default; Row is whatever
// FindQuantity gives for quantity.
TLogQuantitySource Plain(const QString& key, const QString& field, const std::string& quantity) {
    TLogQuantitySource s;
    s.Key = key;
    s.Field = field;
    s.Quantity = quantity;
    s.Row = FindQuantity(quantity);
    return s;
}

// The stored fraction of a percentage quantity (the value the data set
// holds); the quantity lookup gives these in percent.
double StoredFraction(const TQuantityRow* row, const TLogResult& r) {
    // A row that is absent or not a Times100 quantity gives kNotAvailable, so a Fraction source on
    // such a quantity plots as not available.
    return row && row->Times100 ? row->Get(r) : kNotAvailable;
}

// Leading digits of a wavelength column name ("555nm" -> 555), 0 for none.
int LeadingWavelength(const QString& name) {
    // Reads digits until the first non-digit: "555nm" gives 5, 55, 555, then stops at 'n'. A name
    // without leading digits, such as "a555nm", gives 0. The check on 100000 stops the loop once
    // the number is already six digits long, so more digits can't grow it past int.
    int nm = 0;
    for (const QChar c : name) {
        if (c < u'0' || c > u'9' || nm > 100000) break;
        nm = nm * 10 + (c.unicode() - u'0');
    }
    return nm;
}

// Index of a data set field whose name equals name ignoring letter case.
int FieldIndexOf(const TLogDataSet& data, const QString& name) {
    // The exact lookup goes through the name hash first; only when it fails are the fields scanned
    // in order, and the first case-insensitive match wins.
    const int exact = data.FieldIndex(name);
    if (exact >= 0) return exact;
    const std::vector<TLogFieldDef>& fields = data.Fields();
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].Name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

// Gives missing for a field index below 0 (FieldIndexOf found nothing), for a record outside the
// table, and for a text field; only numeric fields reach Number.
double NumberAt(const TLogDataSet& data, int record, int field, double missing) {
    if (field < 0 || record < 0 || record >= data.RecordCount()) return missing;
    const TLogFieldDef& def = data.Fields()[static_cast<std::size_t>(field)];
    if (def.Type == TLogFieldType::Text) return missing;
    return data.Number(record, field);
}

// A filled diamond of the series colour for the point marks.
QImage DiamondMark(const QColor& colour) {
    // kMarkReach 3 gives a 7 by 7 image with its centre at 3.5. The four corners touch the middles
    // of the edges. Antialiasing is off so the diamond keeps hard pixel edges at this small size.
    const int side = 2 * kMarkReach + 1;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    const double c = side / 2.0;
    p.drawPolygon(QPolygonF({QPointF(c, 0), QPointF(side, c), QPointF(c, side), QPointF(0, c)}));
    return image;
}

// The colour goes through LogShownColour, so the line and the diamond share the colour adjusted
// for a white background. The marker size equals the picture's side.
void StyleSeries(QLineSeries* series, TColor colour) {
    const QColor shown = LogShownColour(colour);
    QPen pen(shown);
    pen.setWidth(1);
    series->setPen(pen);
    series->setMarkerSize(2 * kMarkReach + 1);
    // The chart draws the marker picture at every point; its own round
    // points stay off, or each point would get a dot on its diamond.
    series->setLightMarker(DiamondMark(shown));
    series->setPointsVisible(false);
}

// Ticks an axis can hold along its length without their labels touching.
int TicksAlong(const QValueAxis* axis, double pixels, bool horizontal, double widestValue) {
    // A vertical axis needs two line heights per tick. A horizontal one needs the width of
    // widestValue printed with six significant digits, plus 14 px. Example: a 300 px plot with 15
    // px text needs 30 px per tick, giving 10 ticks. There are always at least 2 ticks, and the
    // max with 1 keeps the division off zero.
    const QFontMetricsF metrics(axis->labelsFont());
    double need = metrics.height() * kLabelRows;
    if (horizontal)
        need = metrics.horizontalAdvance(QString::number(widestValue, 'g', 6)) + kLabelGap;
    return std::max(2, static_cast<int>(pixels / std::max(need, 1.0)));
}

}  // namespace

// The value marks of the quantity series, drawn over the plot: the chart's
// own point labels show six significant digits and take no pattern.
class TLogValueLabels : public QGraphicsObject {
public:
    // The overlay is a child item of the chart, drawn over the series (z 100). It ignores mouse
    // buttons so clicks reach the chart. Its area starts as the current plot area.
    TLogValueLabels(QChart* chart, const TLogtm* owner) : QGraphicsObject(chart), owner_(owner) {
        setZValue(100);  // over the series
        setAcceptedMouseButtons(Qt::NoButton);
        plot_ = chart->plotArea();
    }
    // QGraphicsItem needs prepareGeometryChange before boundingRect changes. An unchanged
    // rectangle returns early, so no repaint is queued.
    void SetPlot(const QRectF& plot) {
        if (plot == plot_) return;
        prepareGeometryChange();
        plot_ = plot;
    }
    QRectF boundingRect() const override { return plot_; }
    // Clipping to the plot hides labels that fall past its edge. The save and restore keep the
    // clip from reaching the chart's other painting.
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
        painter->save();
        painter->setClipRect(plot_);
        owner_->paintValueLabels(painter);
        painter->restore();
    }

private:
    const TLogtm* owner_;
    QRectF plot_;
};

// Tries each case in order: a known quantity with a series key of its own, then any name holding
// "nm" (a wavelength column), then names starting with X or Y, then LUX/Lv, then the name itself
// as key and field. Example: "555nm" gives Kind Wavelength, Key "a555nm", Field "555nm" and Nm
// 555. Only the first and LUX checks use the normalised spelling.
TLogQuantitySource LogQuantitySource(const QString& name) {
    const std::string normal = NormalizeColumnName(name.toStdString());
    const QString asPassed = name;
    // A quantity with a series key of its own (none of their spellings
    // holds "nm").
    if (const TQuantityRow* row = FindQuantity(normal); row && row->Series.Key) {
        const QString key = QLatin1String(row->Series.Key);
        if (row->Series.Kind == TLogSeriesKind::NewestItem) {
            // The data set has no field for these: live points take the
            // newest item's value, as its history point does.
            TLogQuantitySource s;
            s.kind = TLogQuantitySource::Kind::NewestItem;
            s.Key = key;
            s.Quantity = normal;
            s.Row = row;
            // Percentage quantities are scaled down, so 45 plots as 0.45, to match the fraction
            // the data set stores.
            s.Factor = row->Times100 ? 0.01 : 1.0;
            return s;
        }
        // The field is the quantity's log field name, and the quantity is looked up again by the
        // row's own name.
        TLogQuantitySource s = Plain(key, QLatin1String(row->Log.Name), row->Name);
        if (row->Series.Kind == TLogSeriesKind::Fraction)
            s.kind = TLogQuantitySource::Kind::Fraction;
        return s;
    }
    if (name.contains(QLatin1String("nm"))) {
        TLogQuantitySource s;
        s.kind = TLogQuantitySource::Kind::Wavelength;
        s.Key = QStringLiteral("a") + name;
        s.Field = name;
        s.Nm = LeadingWavelength(name);
        return s;
    }
    // Any name beginning with a capital X or Y, not only "X" and "Y", maps to the fixed XX or YY
    // field and key.
    if (name.startsWith(u'X')) return Plain(QStringLiteral("XX"), QStringLiteral("XX"), "X");
    if (name.startsWith(u'Y')) return Plain(QStringLiteral("YY"), QStringLiteral("YY"), "Y");
    // LUX and Lv read the same field, LUX. The key keeps the passed spelling, which liveValue
    // later swaps between the two by luxFlag.
    if (normal == "LUX" || normal == "Lv")
        return Plain(asPassed, QStringLiteral("LUX"), asPassed.toStdString());
    return Plain(asPassed, asPassed, asPassed.toStdString());
}

// Gives one item's value for a source. History points and the NewestItem live point both use it,
// so the two agree.
double LogHistoryValue(const TLogQuantitySource& source, const TLogTankItem& item) {
    const TLogResult& r = item.Result;
    switch (source.kind) {
        case TLogQuantitySource::Kind::Fraction:
            return StoredFraction(source.Row, r);
        case TLogQuantitySource::Kind::Wavelength: {
            const TLogSpectrum& s = r.Spectrum;
            // The spectrum index counts whole nm from the truncated start. Example: StartNm 350.0
            // and Nm 555 give i 205. A stored 0.4 with PeakValue 1200 plots 480, because the
            // values are kept normalised to the peak. A wavelength outside the spectrum, or past
            // its valid count, gives 0, as the data set's spectrum fields do.
            const int start = static_cast<int>(std::trunc(s.StartNm));
            const int i = source.Nm - start;
            if (!(s.StartNm <= static_cast<float>(source.Nm) &&
                  static_cast<float>(source.Nm) <= s.EndNm) ||
                i < 0 || i >= SpcValidCount(&s))
                return 0.0;
            return static_cast<double>(s.Values[i]) * r.PeakValue;
        }
        case TLogQuantitySource::Kind::NewestItem: {
            // kNotAvailable is passed on unscaled, so it stays recognisable after the Factor.
            const float v = LogItemQuantityValue(source.Row, &item);
            return v == kNotAvailable ? v : v * source.Factor;
        }
        case TLogQuantitySource::Kind::Plain:
            break;
    }
    // Plain sources fall out of the switch to the common quantity lookup.
    return LogItemQuantityValue(source.Row, &item);
}

// x is the 1-based place in items and counts null items too, so a null leaves a gap: items a,
// null, b give points at x 1 and 3.
QList<QPointF> LogHistoryPoints(const TLogQuantitySource& source,
                                const std::vector<TLogTankItem*>& items) {
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(items.size()));
    int p = 1;
    for (const TLogTankItem* item : items) {
        if (item) points.append(QPointF(p, LogHistoryValue(source, *item)));
        ++p;
    }
    return points;
}

// Gives one point list per name, in the order of names.
std::vector<QList<QPointF>> LogHistoryPointsOf(const QStringList& names,
                                               const std::vector<TLogTankItem*>& items) {
    // Below this many items the points are made on the calling thread alone.
    constexpr std::size_t kSideBySide = 10000;
    const auto columns = static_cast<std::size_t>(names.size());
    std::vector<QList<QPointF>> out(columns);
    // With a null item present, each column is made serially through LogHistoryPoints, which keeps
    // the gaps.
    if (std::find(items.begin(), items.end(), nullptr) != items.end()) {
        // A null item leaves its place empty: each column's points apart.
        for (std::size_t i = 0; i < columns; ++i)
            out[i] = LogHistoryPoints(LogQuantitySource(names[static_cast<qsizetype>(i)]), items);
        return out;
    }
    // Every column's point of an item is made while the item is at hand (a
    // day's items fill far more than the caches: a pass over them per
    // column would fetch each item again), the items in runs side by side.
    std::vector<TLogQuantitySource> sources;
    std::vector<QPointF*> points;
    // Each list is sized once up front and never resized afterwards, so the raw data pointers stay
    // valid while the threads write into them.
    for (std::size_t i = 0; i < columns; ++i) {
        sources.push_back(LogQuantitySource(names[static_cast<qsizetype>(i)]));
        out[i].resize(static_cast<qsizetype>(items.size()));
        points.push_back(out[i].data());
    }
    // A run writes only indexes from..to-1 of each list. Runs never share an index, so the threads
    // need no lock.
    const auto make = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k)
            for (std::size_t i = 0; i < columns; ++i)
                points[i][k] =
                    QPointF(static_cast<double>(k + 1), LogHistoryValue(sources[i], *items[k]));
    };
    // Only logs of at least 10000 items are split, into one run per usable core. Example: 10000
    // items and 4 runs end at 2500, 5000, 7500 and 10000.
    const std::size_t runs =
        items.size() >= kSideBySide ? std::max<std::size_t>(1, SpcUsableCores()) : 1;
    std::vector<std::thread> pool;
    std::size_t mine = runs;  // the runs before this one are made here
    const auto runEnd = [&](std::size_t run) { return items.size() * run / runs; };
    // Threads start for the top runs downward. If a thread can't be made, mine stops at that run,
    // and the calling thread makes everything from 0 to the end of that run.
    for (; mine > 1; --mine) {
        try {
            pool.emplace_back(make, runEnd(mine - 1), runEnd(mine));
        } catch (...) {
            break;  // the rest here
        }
    }
    make(0, runEnd(mine));
    // Every thread is joined before the lists are returned, so no thread is still writing.
    for (std::thread& t : pool) t.join();
    return out;
}

// TColor holds red in the low byte, then green, then blue. LogTColor packs the same way and drops
// alpha.
QColor LogQColor(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

QColor LogShownColour(TColor colour) {
    return LegibleOn(LogQColor(colour), Qt::white, kMarkContrast);
}

TColor LogTColor(const QColor& c) {
    return static_cast<TColor>(c.red()) | (static_cast<TColor>(c.green()) << 8) |
           (static_cast<TColor>(c.blue()) << 16);
}

// Returns the smallest step of base times 1, 2 or 5 times a power of ten that fits span into
// maxTicks intervals. Base is desired, or else the power of ten at or below span/maxTicks.
// Example: span 37 and maxTicks 5 give 7.4 and base 1, then steps 1, 2 and 5 are too many and 10
// is returned. A span or tick count that is invalid gives 1. If 40 decades all fail, the span
// itself is the step.
double LogAxisTickInterval(double span, double desired, int maxTicks) {
    if (!std::isfinite(span) || span <= 0 || maxTicks < 1) return 1;
    double base = desired;
    if (!std::isfinite(base) || base <= 0)
        base = std::pow(10.0, std::floor(std::log10(span / maxTicks)));
    static constexpr double kSteps[] = {1, 2, 5};
    for (int decade = 0; decade < 40; ++decade) {
        const double scale = std::pow(10.0, decade);
        for (const double f : kSteps) {
            const double step = base * f * scale;
            if (span / step <= maxTicks + 1e-9) return step;
        }
    }
    return span;
}

// Returns a default range for a non-finite end. A reversed pair is swapped first.
TLogAxisRange LogFitAxisRange(double low, double high, double plotHeight, int maxTicks) {
    if (!std::isfinite(low) || !std::isfinite(high)) return {};
    if (low > high) std::swap(low, high);
    const double size = std::max(std::fabs(low), std::fabs(high));
    // Values equal to six significant digits are widened by 5% of the middle value on each side.
    // Example: 50 gives 47.5 to 52.5, and 0 gives -1 to 1.
    if (high - low <= size * kLabelResolution) {
        const double mid = low + (high - low) / 2;
        const double half = mid != 0 ? std::fabs(mid) * kFlatMargin : 1;
        low = mid - half;
        high = mid + half;
    } else {
        // The marks reach kMarkReach (+2 for their outline) pixels beyond
        // the extreme points; on a plot not laid out yet (a few pixels high)
        // that would be most of the span, so it stays within a tenth.
        const double span = high - low;
        const double reach = kMarkReach + 2;
        // Example: a span of 10 on a 300 px plot pads 10*5/290, about 0.17, on each side. A 10 px
        // plot would pad 50, but the pad is capped at 1.
        const double pad =
            std::min(span * reach / std::max(plotHeight - 2 * reach, 1.0), span * kMostMarkMargin);
        low -= pad;
        high += pad;
    }
    // The ends out to a fifth of a tick: the axis keeps its limits while new
    // points stay inside them (every change of the limits redraws every line).
    const double quantum = LogAxisTickInterval(high - low, 0, maxTicks) / 5;
    return {std::floor(low / quantum) * quantum, std::ceil(high / quantum) * quantum};
}

// Works through the boxes in order. A box is drawn only when it meets no box kept before it, so
// earlier boxes win overlaps.
std::vector<bool> LogLabelsDrawn(const std::vector<QRectF>& boxes) {
    std::vector<bool> drawn(boxes.size(), false);
    std::vector<QRectF> kept;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const QRectF& box = boxes[i];
        drawn[i] = std::none_of(kept.begin(), kept.end(),
                                [&](const QRectF& other) { return other.intersects(box); });
        if (drawn[i]) kept.push_back(box);
    }
    return drawn;
}

// ---------------------------------------------------------------------------
// TLogtm

TLogtm::TLogtm(QChart* chart, TLogTankQMgr* items) : chart_(chart), items_(items) {
    // The axes must exist before the decimator, which is given the record axis.
    InitAxes();
    lines_ = std::make_unique<TColumnDecimator>(chart_, axisX_);
    spectrumMode_ = 1;
    if (chart_) {
        // The single-shot timer gathers the points of one 40 ms stretch into one Redraw.
        redrawTimer_ = new QTimer(chart_);
        redrawTimer_->setSingleShot(true);
        redrawTimer_->setInterval(kRedrawMs);
        QObject::connect(redrawTimer_, &QTimer::timeout, redrawTimer_, [this] { Redraw(); });
        labels_ = new TLogValueLabels(chart_, this);
        // Any change of either axis range repaints the value labels, whose positions depend on it.
        for (QValueAxis* a : {axisX_, axisY_})
            QObject::connect(a, &QValueAxis::rangeChanged, labels_,
                             [this] { valueLabelsChanged(); });
    }
}

TLogtm::~TLogtm() {
    // The plot-area connection is cut first, so a late signal can't run refit on an object being
    // torn down. The decimator is reset before the series it tracks are deleted.
    QObject::disconnect(resized_);
    delete redrawTimer_.data();
    delete labels_.data();
    lines_.reset();
    for (TSeriesEntry& e : series_) {
        if (!e.Series) continue;
        // A series still on the chart is taken off before it is deleted.
        if (chart_ && ChartHasSeries(e.Series)) chart_->removeSeries(e.Series);
        delete e.Series.data();
    }
}

// The first call finds or makes the axes and connects the resize handler. Every call resets the
// value axis to automatic and the record axis to 1..20.
void TLogtm::InitAxes() {
    if (!chart_) return;
    if (!axisX_) {
        // The chart's own value axes serve when it has them.
        const auto valueAxis = [this](Qt::Orientation o) -> QValueAxis* {
            for (QAbstractAxis* a : chart_->axes(o))
                if (auto* v = qobject_cast<QValueAxis*>(a)) return v;
            return nullptr;
        };
        axisX_ = valueAxis(Qt::Horizontal);
        axisY_ = valueAxis(Qt::Vertical);
        if (!axisX_) {
            axisX_ = new QValueAxis;
            chart_->addAxis(axisX_, Qt::AlignBottom);
        }
        if (!axisY_) {
            axisY_ = new QValueAxis;
            chart_->addAxis(axisY_, Qt::AlignLeft);
        }
        for (QValueAxis* a : {axisX_, axisY_}) {
            // Dynamic ticks anchored at 0 put the ticks on multiples of the interval.
            a->setTickType(QValueAxis::TicksDynamic);
            a->setTickAnchor(0);
            a->setTruncateLabels(false);
        }
        axisY_->setLabelFormat(SignificantDigitsLabelFormat());
        axisX_->setLabelFormat(WholeNumberLabelFormat());
        LocalizeChartNumbers(chart_);
        // The tick spacing, and a fitted axis's margins, follow the plot's
        // size (the first fit may come before the chart is laid out).
        resized_ = QObject::connect(chart_, &QChart::plotAreaChanged, axisX_, [this] {
            if (labels_) labels_->SetPlot(chart_->plotArea());
            applyXRange();
            if (yAutomatic_)
                refit();
            else
                applyYRange();
        });
    }
    yAutomatic_ = true;
    axisY_->setLabelsVisible(true);
    refit();
    xMin_ = 1;
    xMax_ = 20;
    applyXRange();
}

// ---- Series ---------------------------------------------------------------------

bool TLogtm::AddQuantitySeries(TLogTankQMgr* items, const QString& name, int columnIndex) {
    // A title already in use is refused. The history points are made on this thread.
    if (FindSeries(name)) return false;
    QLineSeries* series = CreateQuantitySeries(items, name, columnIndex);
    if (!series) return false;
    AttachSeries(series);
    return true;
}

bool TLogtm::AddQuantitySeries(const QString& name, int columnIndex, QList<QPointF> points) {
    // The points wait in the entry instead of reaching the chart; only their extent takes part in
    // the fit.
    if (!addWaitingSeries(name, columnIndex, std::move(points))) return false;
    if (yAutomatic_) refit();
    return true;
}

int TLogtm::AddQuantitySeries(const QStringList& names, std::vector<QList<QPointF>> points) {
    int added = 0;
    // A name's place in the list is its colour index. A name without a point list gets an empty
    // series. The fit runs once, after all names.
    for (int i = 0; i < names.size(); ++i) {
        QList<QPointF> p;
        if (static_cast<std::size_t>(i) < points.size()) p = std::move(points[i]);
        added += addWaitingSeries(names[i], i, std::move(p)) ? 1 : 0;
    }
    if (added > 0 && yAutomatic_) refit();
    return added;
}

bool TLogtm::addWaitingSeries(const QString& name, int columnIndex, QList<QPointF> points) {
    if (FindSeries(name)) return false;
    QLineSeries* series = newSeries(name, columnIndex, nullptr);
    if (!series) return false;
    // newSeries appends the entry last, so back() is the one just made.
    TSeriesEntry& e = series_.back();
    // The extent comes from the waiting points, so the value axis fits the history before the
    // points reach the chart.
    resetExtent(e, points);
    e.Waiting = std::move(points);
    e.IsWaiting = true;
    attach(series);
    return true;
}

bool TLogtm::HandOverPoints() {
    // At most one waiting series is handed over per call, the first in order. False means none is
    // waiting.
    for (TSeriesEntry& e : series_) {
        if (!e.IsWaiting) continue;
        handOver(e);
        return true;
    }
    return false;
}

void TLogtm::handOver(TSeriesEntry& e) {
    if (!e.IsWaiting) return;
    // The flag is cleared before the move, and Waiting is reset to an empty list after it.
    e.IsWaiting = false;
    if (e.Series) lines_->SetSamples(e.Series, std::move(e.Waiting));
    e.Waiting = {};
}

QLineSeries* TLogtm::CreateQuantitySeries(TLogTankQMgr* items, const QString& name,
                                          int columnIndex) {
    // Without an item manager, the series is made with no samples and no extent.
    if (!items) return newSeries(name, columnIndex, nullptr);
    QList<QPointF> points = LogHistoryPoints(LogQuantitySource(name), items->View());
    return newSeries(name, columnIndex, &points);
}

// Returns null when there is no chart. The series' object name is the source key, which SeriesKey
// reads back.
QLineSeries* TLogtm::newSeries(const QString& name, int columnIndex, QList<QPointF>* points) {
    if (!chart_) return nullptr;
    auto* series = new QLineSeries(chart_);
    TSeriesEntry e;
    e.Series = series;
    e.Source = LogQuantitySource(name);
    series->setName(name);
    series->setObjectName(e.Source.Key);
    StyleSeries(series, LogSeriesColor(columnIndex));
    // Any change of a series' points or visibility repaints the value labels.
    if (labels_) {
        const auto changed = [this] { valueLabelsChanged(); };
        QObject::connect(series, &QXYSeries::pointsReplaced, labels_, changed);
        QObject::connect(series, &QXYSeries::pointAdded, labels_, changed);
        QObject::connect(series, &QXYSeries::pointsRemoved, labels_, changed);
        QObject::connect(series, &QAbstractSeries::visibleChanged, labels_, changed);
    }
    if (points) {
        lines_->SetSamples(series, std::move(*points));
        // The extent is read back from the decimator's stored samples after the points are moved
        // in.
        resetExtent(e);
    }
    // The entry is pushed last; addWaitingSeries relies on this.
    series_.push_back(std::move(e));
    return series;
}

void TLogtm::AttachSeries(QAbstractSeries* series) {
    // The fit runs only when the series was newly put on the chart.
    if (attach(series) && yAutomatic_) refit();
}

bool TLogtm::attach(QAbstractSeries* series) {
    // A series already on the chart gives false. A new one is tied to both axes, so the mapping
    // and the fit cover it.
    if (!chart_ || !series || ChartHasSeries(series)) return false;
    chart_->addSeries(series);
    series->attachAxis(axisX_);
    series->attachAxis(axisY_);
    return true;
}

void TLogtm::DetachSeries(QAbstractSeries* series) {
    if (!chart_ || !series || !ChartHasSeries(series)) return;
    chart_->removeSeries(series);
    // The chart gives up ownership: keep the series with the chart's other
    // children until it is freed.
    series->setParent(chart_);
}

bool TLogtm::ChartHasSeries(QAbstractSeries* series) const {
    return chart_ && series && chart_->series().contains(series);
}

void TLogtm::FreeQuantitySeries() {
    // The decimator forgets each series before it is deleted, so it keeps no pointer to a freed
    // series.
    for (TSeriesEntry& e : series_) {
        if (!e.Series) continue;
        DetachSeries(e.Series);
        lines_->Forget(e.Series);
        delete e.Series.data();
    }
    series_.clear();
    if (yAutomatic_) refit();
}

void TLogtm::RemoveAllSeries() {
    // The series are only taken off the chart. Their entries stay, so lookups by title still find
    // them.
    for (TSeriesEntry& e : series_) DetachSeries(e.Series);
}

QLineSeries* TLogtm::FindSeries(const QString& title) const {
    for (const TSeriesEntry& e : series_)
        if (e.Series && e.Series->name() == title) return e.Series;
    return nullptr;
}

TLogtm::TSeriesEntry* TLogtm::entryOf(const QString& title) {
    for (TSeriesEntry& e : series_)
        if (e.Series && e.Series->name() == title) return &e;
    return nullptr;
}

void TLogtm::ShowSeries(const QString& title) {
    QLineSeries* s = FindSeries(title);
    if (!s || s->isVisible()) return;
    s->setVisible(true);
    // Hidden series are left out of the fit, so showing or hiding one refits the automatic axis.
    if (yAutomatic_) refit();
}

void TLogtm::HideSeries(const QString& title) {
    QLineSeries* s = FindSeries(title);
    if (!s || !s->isVisible()) return;
    s->setVisible(false);
    if (yAutomatic_) refit();
}

void TLogtm::SetSeriesColor(const QString& title, TColor colour) {
    QLineSeries* s = FindSeries(title);
    // The current pen colour is compared with the shown colour, so a colour that is already shown
    // is not restyled.
    if (!s || s->color() == LogShownColour(colour)) return;
    StyleSeries(s, colour);
}

QString TLogtm::SeriesKey(const QString& title) const {
    const QLineSeries* s = FindSeries(title);
    return s ? s->objectName() : QString();
}

const QList<QPointF>& TLogtm::SeriesPoints(const QLineSeries* series) const {
    // A waiting series answers with its held list, because the decimator has none of it yet.
    for (const TSeriesEntry& e : series_)
        if (e.IsWaiting && e.Series == series) return e.Waiting;
    return lines_->Samples(series);
}

std::vector<QLineSeries*> TLogtm::QuantitySeries() const {
    std::vector<QLineSeries*> out;
    for (const TSeriesEntry& e : series_)
        if (e.Series) out.push_back(e.Series);
    return out;
}

void TLogtm::SetSeriesMarks(QLineSeries* series, bool shown) {
    if (!series) return;
    // A series of this chart toggles its overlay labels. Any other series falls back to the
    // chart's own point labels showing the y value.
    for (TSeriesEntry& e : series_) {
        if (e.Series != series) continue;
        if (e.Marks != shown) {
            e.Marks = shown;
            valueLabelsChanged();
        }
        return;
    }
    series->setPointLabelsFormat(QStringLiteral("@yPoint"));
    series->setPointLabelsClipping(true);
    series->setPointLabelsVisible(shown);
}

bool TLogtm::SeriesMarksShown(const QLineSeries* series) const {
    const TSeriesEntry* e = entryOf(series);
    // A series not in series_ reports the chart's own point-label visibility, and a null series
    // reports false.
    return e ? e->Marks : series && series->pointLabelsVisible();
}

const TLogtm::TSeriesEntry* TLogtm::entryOf(const QLineSeries* series) const {
    if (!series) return nullptr;
    for (const TSeriesEntry& e : series_)
        if (e.Series == series) return &e;
    return nullptr;
}

TLogChartMapping TLogtm::mapping() const {
    // The mapping joins the plot rectangle (empty without a chart) with both axis ranges.
    return TLogChartMapping(chart_ ? chart_->plotArea() : QRectF(), axisX_->min(), axisX_->max(),
                            axisY_->min(), axisY_->max());
}

std::vector<std::pair<QPointF, QString>> TLogtm::valueLabels(const TSeriesEntry& e,
                                                             const TLogChartMapping& map) const {
    std::vector<std::pair<QPointF, QString>> out;
    // Gives no labels for a series without marks, or one that is hidden or off the chart.
    if (!chart_ || !e.Marks || !e.Series || !e.Series->isVisible() || !ChartHasSeries(e.Series))
        return out;
    std::string pattern;
    // The number pattern is chosen from the series' highest value, or from 0 before it has values.
    GroupedFormatPattern(pattern, e.HasValues ? static_cast<float>(e.High) : 0.0f);
    const QLocale locale;
    const char decimal = DecimalSeparatorOf(locale);
    const char group = GroupSeparatorOf(locale);
    std::string text;
    // The room of a label: the wider of the largest and the smallest value's
    // text, and the gap the record axis keeps between its labels.
    const QFontMetricsF metrics(e.Series->pointLabelsFont());
    double widest = 0;
    for (const double value : {e.Low, e.High}) {
        FormatPattern(text, static_cast<float>(value), pattern, decimal, group);
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(text)));
    }
    // Example: a 600 px plot and 40 px texts give room 600/54, that is 11. Records 0.5 to 100.5
    // then get step 10, so labels sit at x 10, 20 and so on.
    const int room = std::max(1, static_cast<int>(plotWidth() / (widest + kLabelGap)));
    const double step = LogAxisTickInterval(axisX_->max() - axisX_->min(), 1, room);
    // Of every sample (the series draws only each pixel column's lowest and
    // highest) those at a multiple of the step, never two closer than a step.
    double lastX = -std::numeric_limits<double>::infinity();
    for (const QPointF& p : lines_->Samples(e.Series)) {
        if (!std::isfinite(p.y()) || !map.Shows(p)) continue;
        const double steps = p.x() / step;
        // With step 1 every sample qualifies. The next test also drops a sample closer than a step
        // to the last one labelled, such as a repeated x.
        if (step > 1 && std::fabs(steps - std::round(steps)) > 1e-6) continue;
        if (p.x() - lastX < step * (1 - 1e-9)) continue;
        lastX = p.x();
        FormatPattern(text, static_cast<float>(p.y()), pattern, decimal, group);
        out.emplace_back(map.Position(p), QString::fromStdString(text));
    }
    return out;
}

// The labels of all series are gathered in series order, each box kept kMarkReach+3 px from its
// point. Overlaps go to the earlier series. The entry pointers hold only while series_ is
// unchanged, so the list is rebuilt on each call.
std::vector<TLogtm::TPlacedLabel> TLogtm::drawnValueLabels() const {
    std::vector<TPlacedLabel> placed;
    if (!chart_) return placed;
    const TLogChartMapping map = mapping();
    std::vector<QRectF> boxes;
    for (const TSeriesEntry& e : series_) {
        const std::vector<std::pair<QPointF, QString>> labels = valueLabels(e, map);
        if (labels.empty()) continue;
        const QFontMetricsF metrics(e.Series->pointLabelsFont());
        const double height = metrics.ascent() + metrics.descent();
        for (const auto& [at, text] : labels) {
            // Clear of the point's mark.
            const QRectF box =
                map.LabelBox(at, QSizeF(metrics.horizontalAdvance(text), height), kMarkReach + 3);
            placed.push_back({&e, {box, text}, metrics.ascent()});
            boxes.push_back(box);
        }
    }
    const std::vector<bool> drawn = LogLabelsDrawn(boxes);
    std::vector<TPlacedLabel> out;
    for (std::size_t i = 0; i < placed.size(); ++i)
        if (drawn[i]) out.push_back(std::move(placed[i]));
    return out;
}

std::vector<TLogValueMark> TLogtm::SeriesValueMarks(const QLineSeries* series) const {
    std::vector<TLogValueMark> out;
    // The whole placement is worked out again for each call, so the result matches what the
    // overlay paints.
    for (const TPlacedLabel& label : drawnValueLabels())
        if (label.Entry->Series == series) out.push_back(label.Mark);
    return out;
}

QStringList TLogtm::SeriesValueLabels(const QLineSeries* series) const {
    QStringList out;
    for (const TLogValueMark& mark : SeriesValueMarks(series)) out << mark.Text;
    return out;
}

void TLogtm::paintValueLabels(QPainter* painter) const {
    for (const TPlacedLabel& label : drawnValueLabels()) {
        painter->setFont(label.Entry->Series->pointLabelsFont());
        painter->setPen(label.Entry->Series->pointLabelsColor());
        const QRectF& box = label.Mark.Box;
        // drawText takes a baseline, so the text goes one ascent below the box's top.
        painter->drawText(QPointF(box.left(), box.top() + label.Ascent), label.Mark.Text);
    }
}

void TLogtm::valueLabelsChanged() {
    if (labels_) labels_->update();
}

// ---- Points -----------------------------------------------------------------------

void TLogtm::resetExtent(TSeriesEntry& e) {
    // A series without a series pointer keeps its old extent.
    if (e.Series) resetExtent(e, lines_->Samples(e.Series));
}

void TLogtm::resetExtent(TSeriesEntry& e, const QList<QPointF>& points) {
    // Low and High cover only finite values. HasValues stays false when there are none, and refit
    // then skips the series.
    e.HasValues = false;
    for (const QPointF& p : points) {
        const double y = p.y();
        if (!std::isfinite(y)) continue;
        if (!e.HasValues) {
            e.Low = e.High = y;
            e.HasValues = true;
        } else {
            e.Low = std::min(e.Low, y);
            e.High = std::max(e.High, y);
        }
    }
}

void TLogtm::addPoint(TSeriesEntry& e, double x, double y) {
    // The chart rebuilds a line's whole outline on every change: the point
    // is kept and the line redrawn once by Redraw (a hidden one when it is
    // shown again).
    lines_->AppendSample(e.Series, QPointF(x, y));
    // The timer starts only when idle, so a burst of points in 40 ms gets one Redraw.
    if (redrawTimer_ && !redrawTimer_->isActive()) redrawTimer_->start();
    // A non-finite value is kept as a sample but not counted in the extent.
    if (!std::isfinite(y)) return;
    if (!e.HasValues) {
        e.Low = e.High = y;
        e.HasValues = true;
        return;
    }
    e.Low = std::min(e.Low, y);
    e.High = std::max(e.High, y);
}

double TLogtm::liveValue(TSeriesEntry& e, const TLogDataSet& data, int record, bool luxFlag) {
    TLogQuantitySource& src = e.Source;
    // NewestItem sources read the item manager's last item rather than the record; they give
    // kNotAvailable when there are no items.
    if (src.kind == TLogQuantitySource::Kind::NewestItem) {
        const TLogTankItem* newest =
            items_ && !items_->Items.empty() ? items_->Items.back().get() : nullptr;
        return newest ? LogHistoryValue(src, *newest) : kNotAvailable;
    }
    // The key follows luxFlag between LUX and Lv, and the object name is updated, so SeriesKey
    // reports the spelling in use.
    if (src.Key == u"LUX" && !luxFlag)
        src.Key = QStringLiteral("Lv");
    else if (src.Key == u"Lv" && luxFlag)
        src.Key = QStringLiteral("LUX");
    if (e.Series->objectName() != src.Key) e.Series->setObjectName(src.Key);
    // Field indexes are cached per data set, and looked up again only when a different table is
    // passed.
    if (e.FieldOf != &data) {
        e.FieldOf = &data;
        e.FieldIndex = FieldIndexOf(data, src.Field);
        e.PeakField = FieldIndexOf(data, QStringLiteral("LambdaPV"));
    }
    if (src.kind == TLogQuantitySource::Kind::Wavelength)
        return NumberAt(data, record, e.FieldIndex, 0.0) * NumberAt(data, record, e.PeakField, 0.0);
    // A quantity the data set does not hold counts as not available, as
    // its history points do.
    return NumberAt(data, record, e.FieldIndex, kNotAvailable);
}

// Each series gets the value of the table's last record, plotted at x = record. An empty or
// missing table adds nothing.
void TLogtm::AddRecordPoints(const TLogCDS* dataSet, int record, bool luxFlag) {
    const TLogDataSet* data = dataSet ? dataSet->DataSet() : nullptr;
    if (!data || data->RecordCount() == 0) return;
    const int last = data->RecordCount() - 1;
    for (TSeriesEntry& e : series_) {
        if (!e.Series) continue;
        handOver(e);  // the new point follows the history
        addPoint(e, record, liveValue(e, *data, last, luxFlag));
    }
    if (yAutomatic_) refit();
}

void TLogtm::Redraw() {
    // Stopping the timer lets a direct call stand in for a pending one.
    if (redrawTimer_) redrawTimer_->stop();
    for (TSeriesEntry& e : series_)
        if (e.Series) lines_->Refresh(e.Series);
}

// ---- Value axis ---------------------------------------------------------------------

void TLogtm::refit() {
    // Joins the extents of the visible, attached series that have values. With none, the axis fits
    // 0..1.
    bool any = false;
    double low = 0;
    double high = 0;
    for (const TSeriesEntry& e : series_) {
        if (!e.Series || !e.HasValues || !e.Series->isVisible() || !ChartHasSeries(e.Series))
            continue;
        if (!any) {
            low = e.Low;
            high = e.High;
            any = true;
        } else {
            low = std::min(low, e.Low);
            high = std::max(high, e.High);
        }
    }
    if (!any) {
        low = 0;
        high = 1;
    }
    const TLogAxisRange fit = LogFitAxisRange(low, high, plotHeight(), yTicks());
    yMin_ = fit.Min;
    yMax_ = fit.Max;
    applyYRange();
}

void TLogtm::applyYRange() {
    if (!axisY_) return;
    double lo = std::min(yMin_, yMax_);
    double hi = std::max(yMin_, yMax_);
    // Equal ends are widened by 5% of their value, or by 1 around 0, so the axis never gets a zero
    // span.
    if (hi - lo <= 0) {
        const double pad = lo != 0 ? std::fabs(lo) * 0.05 : 1;
        lo -= pad;
        hi += pad;
    }
    // A manual range asks for a tenth of its span per tick and anchors the ticks at its minimum.
    // An automatic one lets the step be chosen and anchors at 0.
    const double desired = yAutomatic_ ? 0 : (yMax_ - yMin_) * 0.1;
    const double interval = LogAxisTickInterval(hi - lo, desired, yTicks());
    axisY_->setTickAnchor(yAutomatic_ ? 0 : lo);
    // The interval and range are set only when they change, since each change raises rangeChanged
    // and redraws the lines and labels.
    if (axisY_->tickInterval() != interval) axisY_->setTickInterval(interval);
    if (axisY_->min() != lo || axisY_->max() != hi) axisY_->setRange(lo, hi);
}

double TLogtm::plotHeight() const {
    // Before layout the plot can be empty, so 300 px stands in for the height; plotWidth uses 600
    // px the same way.
    return chart_ && chart_->plotArea().height() > 0 ? chart_->plotArea().height() : 300;
}

double TLogtm::plotWidth() const {
    return chart_ && chart_->plotArea().width() > 0 ? chart_->plotArea().width() : 600;
}

// For the vertical axis TicksAlong uses only the label height, so yMax_ has no effect there.
int TLogtm::yTicks() const { return TicksAlong(axisY_, plotHeight(), false, yMax_); }

void TLogtm::SetYAutomatic() {
    yAutomatic_ = true;
    refit();
}

void TLogtm::ApplyYMax(double v) {
    // A non-finite bound is ignored. Any finite one ends the automatic fit until SetYAutomatic.
    if (!std::isfinite(v)) return;
    yAutomatic_ = false;
    yMax_ = v;
    axisY_->setLabelsVisible(true);
    applyYRange();
}

void TLogtm::ApplyYMin(double v) {
    if (!std::isfinite(v)) return;
    yAutomatic_ = false;
    yMin_ = v;
    axisY_->setLabelsVisible(true);
    applyYRange();
}

void TLogtm::SetYMax(double v) { ApplyYMax(v); }
void TLogtm::SetYMin(double v) { ApplyYMin(v); }

void TLogtm::SetYRange(double maximum, double minimum) {
    // Mode 0 replots the item spectra scaled by their peak values, so they match the fixed range.
    SetSpectrumMode(0);
    // The axis never holds a minimum above its maximum on the way.
    if (yMin_ > maximum) {
        ApplyYMin(minimum);
        ApplyYMax(maximum);
    } else {
        ApplyYMax(maximum);
        ApplyYMin(minimum);
    }
}

// ---- Record axis --------------------------------------------------------------------

void TLogtm::applyXRange() {
    if (!axisX_) return;
    // Half a record beside each end keeps the end points' marks inside.
    const double lo = xMin_ - 0.5;
    const double hi = std::max(xMax_, xMin_) + 0.5;
    const double interval =
        LogAxisTickInterval(hi - lo - 1, 1, TicksAlong(axisX_, plotWidth(), true, std::ceil(hi)));
    if (axisX_->tickInterval() != interval) axisX_->setTickInterval(interval);
    if (axisX_->min() != lo || axisX_->max() != hi) axisX_->setRange(lo, hi);
}

void TLogtm::SetXMax(int n) {
    xMin_ = 1;
    // A count below 1 is raised to 1.
    xMax_ = std::max(n, 1);
    applyXRange();
}

void TLogtm::SetXRange(int a, int b) {
    // A reversed pair is ignored.
    if (a > b) return;
    xMin_ = a;
    xMax_ = b;
    applyXRange();
}

// ---- Item spectra -------------------------------------------------------------------

void TLogtm::SetSpectrumMode(int mode) {
    // Mode 0 scales the spectra by PeakValue, and any other mode keeps them normalised. The
    // spectra are replotted only on a change.
    if (mode == spectrumMode_) return;
    spectrumMode_ = mode;
    RedrawItemSpectra();
}

void TLogtm::RedrawItemSpectra() {
    if (!items_) return;
    // Each item's spectrum goes to the series whose title is the item's name.
    for (const auto& item : items_->Items) RedrawItemSpectrum(item.get());
}

void TLogtm::RedrawItemSpectrum(TLogTankItem* item) {
    if (!item) return;
    if (TSeriesEntry* e = entryOf(item->Name)) {
        // Waiting history of that series is dropped, so the spectrum replaces it. The extent is
        // renewed without refitting the axis.
        e->IsWaiting = false;
        e->Waiting = {};
        PlotItemSpectrum(item, e->Series);
        resetExtent(*e);
    }
}

void TLogtm::PlotItemSpectrum(TLogTankItem* item, QLineSeries* series) {
    if (!item || !series) return;
    const TLogSpectrum& s = item->Result.Spectrum;
    const double factor = spectrumMode_ == 0 ? item->Result.PeakValue : 1.0;
    QList<QPointF> points;
    // The number of points is the whole nm between start and end, capped at the valid count. A
    // non-finite or empty span gives none. Point i sits at x = StartNm + i.
    const double span = std::trunc(static_cast<double>(s.EndNm) - s.StartNm);
    const int n = std::isfinite(span) && span > 0
                      ? static_cast<int>(std::min<double>(span, SpcValidCount(&s)))
                      : 0;
    points.reserve(n);
    for (int i = 0; i < n; ++i) points.append(QPointF(s.StartNm + i, s.Values[i] * factor));
    lines_->SetSamples(series, std::move(points));
}

QChart* TLogtm::Chart() const { return chart_; }
