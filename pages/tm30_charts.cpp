/*
 * Builds the page's Qt Charts views. TColourBarChart gives each bar its own colour by stacking one
 * bar set per bar, each set non-zero only at its own slot. Slot maps a bar to its category,
 * reversed for horizontal charts, and SetBars, FitValueRange and PlaceMarks all use that mapping.
 * Text items over the chart serve as bar marks. They are re-placed whenever the plot area or value
 * range changes, along with the thinned category names and the shrunk value title. TRfRgChart
 * plots one labelled point against a dashed Rg 100 line.
 */
#include "pages/tm30_charts.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsSimpleTextItem>
#include <QHorizontalStackedBarSeries>
#include <QLineSeries>
#include <QScatterSeries>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "pages/axis_ticks.h"

void ApplyDarkChartStyle(QChart* chart) {
    chart->setBackgroundBrush(QColor(0x3B, 0x3B, 0x3B));
    chart->setPlotAreaBackgroundVisible(false);
    chart->legend()->hide();
    chart->setMargins(QMargins(4, 4, 4, 4));
    // Only axes already added to the chart are styled, so axes must be added before this call.
    for (QAbstractAxis* axis : chart->axes()) {
        axis->setLabelsColor(Qt::white);
        axis->setTitleBrush(Qt::white);
        axis->setGridLineColor(QColor(255, 255, 255, 90));
        axis->setLinePenColor(Qt::white);
    }
}

void DarkChartFrame(QChartView* view) {
    const QColor dark(0x3B, 0x3B, 0x3B);
    view->setFrameShape(QFrame::NoFrame);
    view->setBackgroundBrush(dark);
    // A view without a chart gets only the frame and background changes.
    if (QChart* chart = view->chart()) {
        chart->setBackgroundRoundness(0);
        chart->layout()->setContentsMargins(0, 0, 0, 0);
    }
}

TColourBarChart::TColourBarChart(int count, const QStringList& categories, QWidget* parent,
                                 Qt::Orientation bars)
    : QChartView(parent) {
    auto* chart = new QChart;
    const bool horizontal = bars == Qt::Horizontal;
    horizontal_ = horizontal;
    if (horizontal)
        series_ = new QHorizontalStackedBarSeries;
    else
        series_ = new QStackedBarSeries;
    series_->setBarWidth(0.8);
    // There are count sets of count values each. Set i later gets its height only at Slot(i), so
    // the stacked bars never overlap.
    for (int i = 0; i < count; ++i) {
        auto* set = new QBarSet(QString());
        for (int k = 0; k < count; ++k) set->append(0.0);
        set->setBorderColor(Qt::transparent);
        sets_.push_back(set);
        series_->append(set);
    }
    chart->addSeries(series_);
    categoryAxis_ = new QBarCategoryAxis;
    // A category axis does not reverse: the top-down order of horizontal
    // bars is the categories' order reversed.
    reversed_ = horizontal;
    QStringList shown = categories;
    if (reversed_) std::reverse(shown.begin(), shown.end());
    names_ = shown;
    categoryAxis_->append(shown);
    // Narrow slots would cut the category names (the sample and bin numbers)
    // to "...": they show whole.
    categoryAxis_->setTruncateLabels(false);
    valueAxis_ = new QValueAxis;
    valueAxis_->setRange(0, 100);
    chart->addAxis(categoryAxis_, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    chart->addAxis(valueAxis_, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    series_->attachAxis(categoryAxis_);
    series_->attachAxis(valueAxis_);
    ApplyDarkChartStyle(chart);
    setChart(chart);
    setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < count; ++i) {
        // The marks are child items of the chart, which then owns and deletes them.
        auto* mark = new QGraphicsSimpleTextItem(chart);
        mark->setBrush(Qt::white);
        mark->setZValue(10);
        mark->setVisible(false);
        marks_.push_back(mark);
    }
    // Plot-area changes alter slot widths and the room available, so names, title size and marks
    // are all recomputed.
    QObject::connect(chart, &QChart::plotAreaChanged, this, [this] {
        ThinNames();
        FitValueTitle();
        PlaceMarks();
    });
    // Marks sit at mapped values, so a new range moves them.
    QObject::connect(valueAxis_, &QValueAxis::rangeChanged, this, [this] { PlaceMarks(); });
}

void TColourBarChart::SetBars(const std::vector<TBar>& bars) {
    // Bars beyond the chart's count are ignored, and with fewer bars the remaining sets keep their
    // old values.
    const size_t n = std::min(bars.size(), sets_.size());
    for (size_t i = 0; i < n; ++i) {
        QBarSet* set = sets_[i];
        set->setLabel(bars[i].Label);
        set->setColor(bars[i].Color);
        set->replace(Slot(static_cast<int>(i)), bars[i].Height);
        marks_[i]->setText(bars[i].Label);
    }
    PlaceMarks();
}

void TColourBarChart::PlaceMarks() {
    QChart* c = chart();
    const QRectF plot = c->plotArea();
    const auto at = [&](double slot, double value) {
        return c->mapToPosition(horizontal_ ? QPointF(value, slot) : QPointF(slot, value), series_);
    };
    // Marks wider than a bar's slot would run into their neighbours: then
    // all of them run upwards.
    const double slotWidth = horizontal_ ? 0.0 : std::abs(at(1, 0).x() - at(0, 0).x());
    bool turned = false;
    for (const QGraphicsSimpleTextItem* mark : marks_) {
        if (!horizontal_ && !mark->text().isEmpty() && mark->boundingRect().width() + 2 > slotWidth)
            turned = true;
    }
    const double gap = 2;
    for (size_t i = 0; i < marks_.size(); ++i) {
        QGraphicsSimpleTextItem* mark = marks_[i];
        const bool shown = marksVisible_ && !mark->text().isEmpty() && !plot.isEmpty();
        mark->setVisible(shown);
        if (!shown) continue;
        const int slot = Slot(static_cast<int>(i));
        double value = sets_[i]->at(slot);
        // A NaN or infinite height places the mark at zero.
        if (!std::isfinite(value)) value = 0;
        const QPointF end = at(slot, value);
        const QSizeF text = mark->boundingRect().size();
        // A turned mark's box swaps width and height to match its rotated text.
        QRectF box(QPointF(0, 0), turned ? text.transposed() : text);
        if (horizontal_) {
            box.moveTop(end.y() - box.height() / 2);
            if (value < 0)
                box.moveRight(end.x() - gap);
            else
                box.moveLeft(end.x() + gap);
        } else {
            box.moveLeft(end.x() - box.width() / 2);
            if (value < 0)
                box.moveTop(end.y() + gap);
            else
                box.moveBottom(end.y() - gap);
        }
        // Inside the plot, over the bar's end where there is no room beyond.
        box.moveLeft(
            std::clamp(box.left(), plot.left(), std::max(plot.left(), plot.right() - box.width())));
        // In both clamps std::max keeps the upper bound from falling below the lower one when the
        // mark is larger than the plot, which pins the mark to the left or top edge.
        box.moveTop(
            std::clamp(box.top(), plot.top(), std::max(plot.top(), plot.bottom() - box.height())));
        // A rotation of −90 degrees about the item's origin makes the text run upwards from that
        // origin, so the origin goes at the box's bottom left.
        mark->setRotation(turned ? -90 : 0);
        mark->setPos(turned ? box.bottomLeft() : box.topLeft());
    }
}

int TColourBarChart::Slot(int bar) const {
    // Example: with 4 bars in a horizontal chart, bar 0 takes slot 3, where the reversed axis
    // shows the first category at the top.
    return reversed_ ? static_cast<int>(sets_.size()) - 1 - bar : bar;
}

void TColourBarChart::SetValueRange(double min, double max) { valueAxis_->setRange(min, max); }

void TColourBarChart::FitValueRange() {
    // Both bounds start at zero, so the range always includes zero.
    double lo = 0.0;
    double hi = 0.0;
    for (size_t i = 0; i < sets_.size(); ++i) {
        const double v = sets_[i]->at(Slot(static_cast<int>(i)));
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // A span under 1 is widened to 1, so all-zero bars still get a 0-to-1 span before padding.
    if (hi - lo < 1.0) hi = lo + 1.0;
    const double pad = (hi - lo) * 0.1;
    // Example: bars from −3 to 20 give a padding of 2.3 and a range of −5.3 to 22.3. With no
    // negative bar the range starts at exactly 0.
    const double min = lo < 0 ? lo - pad : 0.0, max = hi + pad;
    // Ticks at round steps from zero, about five to ten of them.
    const double step = RoundStep((max - min) / 5);
    valueAxis_->setTickType(QValueAxis::TicksDynamic);
    valueAxis_->setTickAnchor(0);
    // In either order, the step in force between the two calls is the larger of the old and new
    // steps, so ticks laid out in between never use the smaller step.
    if (step > valueAxis_->tickInterval()) {
        valueAxis_->setTickInterval(step);
        valueAxis_->setRange(min, max);
    } else {
        valueAxis_->setRange(min, max);
        valueAxis_->setTickInterval(step);
    }
    ApplyValueFormat();
}

void TColourBarChart::SetValueSuffix(const QString& suffix) {
    valueSuffix_ = suffix;
    ApplyValueFormat();
}

void TColourBarChart::ApplyValueFormat() {
    // Dynamic ticks use their interval as the step. Fixed ticks divide the range by the number of
    // gaps between tickCount ticks, at least one gap.
    const double step =
        valueAxis_->tickType() == QValueAxis::TicksDynamic
            ? valueAxis_->tickInterval()
            : (valueAxis_->max() - valueAxis_->min()) / std::max(1, valueAxis_->tickCount() - 1);
    QString suffix = valueSuffix_;
    // The label format is printf-style, so a literal percent sign must be doubled.
    suffix.replace(QLatin1String("%"), QLatin1String("%%"));
    valueAxis_->setLabelFormat(AxisLabelFormat(DecimalsForStep(step)) + suffix);
}

void TColourBarChart::FitValueTitle() {
    // A value-axis title longer than its axis would be cut to "...": its
    // font steps down (not below 6 points) until the title fits.
    const QString title = valueAxis_->titleText();
    const QRectF plot = chart()->plotArea();
    const double room = horizontal_ ? plot.width() : plot.height();
    if (title.isEmpty() || !(room > 0)) return;
    // The title's first size is kept, so later fits shrink from that size and not from an already
    // reduced font.
    if (titlePointSize_ <= 0) titlePointSize_ = valueAxis_->titleFont().pointSizeF();
    QFont font = valueAxis_->titleFont();
    double size = titlePointSize_;
    // The size steps down by half a point. Example: from 10 points, a title that fits at 8.5 stops
    // there, and one that never fits ends at 6.
    for (; size > 6; size -= 0.5) {
        font.setPointSizeF(size);
        if (QFontMetricsF(font).horizontalAdvance(title) + 4 <= room) break;
    }
    font.setPointSizeF(std::max(size, 6.0));
    // The font is set only when it differs, so an identical font is not re-applied on every
    // plot-area change.
    if (font != valueAxis_->titleFont()) valueAxis_->setTitleFont(font);
}

void TColourBarChart::SetThinnedNames(bool on) {
    thinned_ = on;
    ThinNames();
}

QStringList TColourBarChart::ShownNames() const { return categoryAxis_->categories(); }

void TColourBarChart::ThinNames() {
    int step = 1;
    const QRectF plot = chart()->plotArea();
    if (thinned_ && !names_.isEmpty() && plot.width() > 0) {
        const double slot = plot.width() / names_.size();
        // Turned names stand one line high side by side; flat ones one name wide.
        const QFontMetricsF metrics(categoryAxis_->labelsFont());
        double need = metrics.height();
        if (categoryAxis_->labelsAngle() % 180 == 0)
            for (const QString& name : names_)
                need = std::max(need, metrics.horizontalAdvance(name));
        need += 4;
        static constexpr int kFactors[] = {1, 2, 5};
        // The first step in the series 1, 2, 5, 10, 20, 50 and so on whose span of slots reaches
        // the need wins. Example: 12-pixel slots and a need of 30 reject 1 and 2 and pick 5. If
        // nothing fits, the last step tried, 50000, stays.
        for (int decade = 1; decade < 100000; decade *= 10) {
            bool found = false;
            for (int f : kFactors) {
                step = f * decade;
                if (slot * step >= need) {
                    found = true;
                    break;
                }
            }
            if (found) break;
        }
    }
    // An unchanged step leaves the axis untouched, which also stops relabelling on every plot-area
    // change.
    if (step == nameStep_) return;
    nameStep_ = step;
    // The category axis needs distinct names: the thinned-out ones are
    // distinct runs of zero-width spaces, which draw nothing.
    QStringList shown;
    for (int i = 0; i < names_.size(); ++i) {
        // number is the category's 1-based place in the given order, so the same names show
        // whichever way the axis runs. With step 5, categories 5, 10 and 15 show.
        const int number = reversed_ ? names_.size() - i : i + 1;
        // A hidden name i becomes i + 1 zero-width spaces, a length no other hidden entry shares.
        shown << (step == 1 || number % step == 0 ? names_[i] : QString(i + 1, QChar(0x200B)));
    }
    categoryAxis_->setCategories(shown);
}

void TColourBarChart::SetTitles(const QString& bottom, const QString& left) {
    categoryAxis_->setTitleText(bottom);
    valueAxis_->setTitleText(left);
}

void TColourBarChart::SetLabelsVisible(bool on) {
    marksVisible_ = on;
    PlaceMarks();
}
bool TColourBarChart::LabelsVisible() const { return marksVisible_; }

void TColourBarChart::SetLabelsColor(const QColor& color) {
    for (QGraphicsSimpleTextItem* mark : marks_) mark->setBrush(color);
}

void TColourBarChart::SetLabelsFont(const QFont& font) {
    // Marks are re-placed because a new font changes their size, and with it whether they turn.
    for (QGraphicsSimpleTextItem* mark : marks_) mark->setFont(font);
    PlaceMarks();
}

namespace {
const int kRfRgRightMargin = 32;
}  // namespace

TRfRgChart::TRfRgChart(QWidget* parent) : QChartView(parent) {
    auto* chart = new QChart;
    line_ = new QLineSeries;
    line_->setPen(QPen(QColor(192, 192, 192), 1, Qt::DashLine));
    // These two points draw the Rg = 100 line across the whole Rf range.
    line_->append(50, 100);
    line_->append(100, 100);
    point_ = new QScatterSeries;
    point_->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    point_->setMarkerSize(10);
    point_->setColor(QColor(0, 0, 255));
    point_->setPointLabelsColor(Qt::white);
    // The label of a point at the plot's edge (Rf 100) reaches past it.
    point_->setPointLabelsClipping(false);
    chart->addSeries(line_);
    chart->addSeries(point_);
    auto* x = new QValueAxis;
    x->setRange(50, 100);
    x->setTitleText(QStringLiteral("Rf"));
    auto* y = new QValueAxis;
    y->setRange(60, 140);
    y->setTitleText(QStringLiteral("Rg"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // Both series share the two axes, so the line and the point map through the same ranges.
    for (QXYSeries* s : {static_cast<QXYSeries*>(line_), static_cast<QXYSeries*>(point_)}) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
    ApplyDarkChartStyle(chart);
    // Room right of the plot for half the label of a point at Rf 100.
    chart->setMargins(QMargins(4, 4, kRfRgRightMargin, 4));
    setChart(chart);
    setRenderHint(QPainter::Antialiasing);
}

void TRfRgChart::SetPoint(float rf, float rg, const QString& label) {
    QList<QPointF> points;
    // A non-finite Rf or Rg leaves the series empty, which removes any earlier point.
    if (std::isfinite(rf) && std::isfinite(rg)) points << QPointF(rf, rg);
    point_->replace(points);
    // A format without placeholders shows as it stands.
    point_->setPointLabelsFormat(label);
}

void TRfRgChart::SetLabelsVisible(bool on) { point_->setPointLabelsVisible(on); }
bool TRfRgChart::LabelsVisible() const { return point_->pointLabelsVisible(); }
