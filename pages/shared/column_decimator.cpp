#include "pages/shared/column_decimator.h"

#include <QChart>
#include <QValueAxis>
#include <QXYSeries>
#include <algorithm>
#include <cmath>

namespace {

// Plot width used before the chart is laid out.
constexpr int kUnlaidColumns = 1000;

bool AscendingX(const QList<QPointF>& samples) {
    return std::is_sorted(samples.begin(), samples.end(),
                          [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
}

// Appends the samples first..last (inclusive, one column's) reduced to the
// lowest and the highest, in x order; points without a finite y stay too.
void AppendColumn(const QList<QPointF>& samples, qsizetype first, qsizetype last,
                  QList<QPointF>& out) {
    if (last - first < 2) {
        for (qsizetype i = first; i <= last; ++i) out.append(samples[i]);
        return;
    }
    qsizetype low = -1, high = -1;
    for (qsizetype i = first; i <= last; ++i) {
        const double y = samples[i].y();
        if (!std::isfinite(y)) continue;
        if (low < 0 || y < samples[low].y()) low = i;
        if (high < 0 || y > samples[high].y()) high = i;
    }
    // A flat column (one value throughout) keeps its last sample as well: the
    // line then runs through to the column's end, and the last column's
    // line to the last sample, instead of stopping up to a column short.
    const bool flat = low >= 0 && samples[low].y() == samples[high].y();
    for (qsizetype i = first; i <= last; ++i)
        if (i == low || i == high || (flat && i == last) || !std::isfinite(samples[i].y()))
            out.append(samples[i]);
}

}  // namespace

QList<QPointF> PlotColumnPoints(const QList<QPointF>& samples, double xFrom, double xTo,
                                int columns) {
    if (columns < 1 || !std::isfinite(xFrom) || !std::isfinite(xTo) || !(xTo > xFrom) ||
        !AscendingX(samples))
        return samples;
    const auto byX = [](const QPointF& p, double x) { return p.x() < x; };
    const qsizetype begin =
        std::lower_bound(samples.begin(), samples.end(), xFrom, byX) - samples.begin();
    const qsizetype end = std::upper_bound(samples.begin(), samples.end(), xTo,
                                           [](double x, const QPointF& p) { return x < p.x(); }) -
                          samples.begin();
    const double perX = columns / (xTo - xFrom);
    const auto columnOf = [&](double x) {
        return std::clamp(static_cast<int>((x - xFrom) * perX), 0, columns - 1);
    };
    // Nothing to leave out (every sample in the range, no column holding
    // more than two): the samples themselves, shared rather than copied.
    if (begin == 0 && end == samples.size()) {
        bool fits = true;
        if (samples.size() > 2) {
            // Each sample's column found once (a resize looks at every
            // sample of thousands of curves): those of the two before it
            // are carried along.
            int twoBefore = columnOf(samples[0].x()), oneBefore = columnOf(samples[1].x());
            for (qsizetype i = 2; fits && i < samples.size(); ++i) {
                const int column = columnOf(samples[i].x());
                fits = column != twoBefore;
                twoBefore = oneBefore;
                oneBefore = column;
            }
        }
        if (fits) return samples;
    }
    QList<QPointF> out;
    out.reserve(std::min<qsizetype>(samples.size(), 2 * static_cast<qsizetype>(columns) + 2));
    if (begin > 0) out.append(samples[begin - 1]);
    qsizetype first = begin;
    while (first < end) {
        const int column = columnOf(samples[first].x());
        qsizetype last = first;
        while (last + 1 < end && columnOf(samples[last + 1].x()) == column) ++last;
        AppendColumn(samples, first, last, out);
        first = last + 1;
    }
    if (end < samples.size()) out.append(samples[end]);
    return out;
}

TColumnDecimator::TColumnDecimator(QChart* chart, QValueAxis* axisX)
    : chart_(chart), axisX_(axisX) {
    if (chart_)
        resized_ =
            QObject::connect(chart_, &QChart::plotAreaChanged, chart_, [this] { RefreshAll(); });
    if (axisX_)
        zoomed_ =
            QObject::connect(axisX_, &QValueAxis::rangeChanged, axisX_, [this] { RefreshAll(); });
}

TColumnDecimator::~TColumnDecimator() {
    QObject::disconnect(resized_);
    QObject::disconnect(zoomed_);
    for (auto& [series, line] : lines_) QObject::disconnect(line.Shown);
}

TColumnDecimator::TLine* TColumnDecimator::lineOf(const QXYSeries* series) {
    const auto found = lines_.find(series);
    if (found == lines_.end()) return nullptr;
    if (!found->second.Series) {
        // The series it was made for is gone; another took its address.
        QObject::disconnect(found->second.Shown);
        lines_.erase(found);
        return nullptr;
    }
    return &found->second;
}

const TColumnDecimator::TLine* TColumnDecimator::lineOf(const QXYSeries* series) const {
    const auto found = lines_.find(series);
    return found == lines_.end() || !found->second.Series ? nullptr : &found->second;
}

void TColumnDecimator::SetSamples(QXYSeries* series, QList<QPointF> samples) {
    if (!series) return;
    TLine* line = lineOf(series);
    if (!line) {
        // Lines of destroyed series go now and then (each sweep after the
        // lines have doubled: a few steps per line in all).
        if (lines_.size() >= sweepAt_) {
            std::erase_if(lines_, [](const auto& entry) { return !entry.second.Series; });
            sweepAt_ = std::max<std::size_t>(16, 2 * lines_.size());
        }
        line = &lines_[series];
        line->Series = series;
        line->Shown = QObject::connect(series, &QXYSeries::visibleChanged, series,
                                       [this, series] { visibilityChanged(series); });
    }
    line->Samples = std::move(samples);
    line->Stale = true;
    draw(*line, true);
}

void TColumnDecimator::visibilityChanged(QXYSeries* series) {
    TLine* line = lineOf(series);
    if (!line) return;
    if (series->isVisible()) {
        draw(*line, false);
        return;
    }
    // A hidden line keeps no drawn points (a new, empty list: the old one's
    // memory goes); it gets them again when shown.
    if (series->count() > 0) series->replace(QList<QPointF>());
    line->Stale = true;
}

void TColumnDecimator::AppendSample(QXYSeries* series, const QPointF& sample) {
    TLine* line = lineOf(series);
    if (!line) {
        SetSamples(series, {sample});
        return;
    }
    line->Samples.append(sample);
    line->Stale = true;
}

const QList<QPointF>& TColumnDecimator::Samples(const QXYSeries* series) const {
    static const QList<QPointF> kNone;
    const TLine* line = lineOf(series);
    return line ? line->Samples : kNone;
}

bool TColumnDecimator::Stale(const QXYSeries* series) const {
    const TLine* line = lineOf(series);
    return line && line->Stale;
}

void TColumnDecimator::Refresh(QXYSeries* series, bool all) {
    if (TLine* line = lineOf(series)) draw(*line, all);
}

void TColumnDecimator::RefreshAll() {
    for (auto& [series, line] : lines_) draw(line, false);
}

void TColumnDecimator::Forget(QXYSeries* series) {
    const auto found = lines_.find(series);
    if (found == lines_.end()) return;
    QObject::disconnect(found->second.Shown);
    lines_.erase(found);
}

void TColumnDecimator::ForgetAll() {
    for (auto& [series, line] : lines_) QObject::disconnect(line.Shown);
    std::unordered_map<const QXYSeries*, TLine>().swap(lines_);
}

int TColumnDecimator::columns() const {
    const double width = chart_ ? chart_->plotArea().width() : 0;
    return width >= 1 ? static_cast<int>(std::ceil(width)) : kUnlaidColumns;
}

void TColumnDecimator::draw(TLine& line, bool force) {
    QXYSeries* series = line.Series;
    if (!series) return;
    const double from = axisX_ ? axisX_->min() : 0;
    const double to = axisX_ ? axisX_->max() : 0;
    const int n = columns();
    const bool moved = from != line.From || to != line.To || n != line.Columns;
    if (!line.Stale && !moved && !force) return;
    line.Stale = true;
    if (!series->isVisible() && !force) return;  // drawn when shown
    line.Stale = false;
    line.From = from;
    line.To = to;
    line.Columns = n;
    series->replace(PlotColumnPoints(line.Samples, from, to, n));
}
