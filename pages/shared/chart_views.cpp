#include "pages/shared/chart_views.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>

#include "app/store/quantity_text.h"
#include "draw/rf_rg_plot.h"

namespace {

TChartStyle withFont(TChartStyle style, const QFont& font) {
    style.Font = font;
    style.MarkFont = font;
    style.TitleFont = font;
    style.DecimalSeparator = DecimalSeparatorOf(QLocale());
    return style;
}

}  // namespace

TBarChartView::TBarChartView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(120, 90);
}

void TBarChartView::SetChart(const TBarChart& chart) {
    chart_ = chart;
    update();
}

void TBarChartView::SetBars(const std::vector<TBar>& bars) {
    chart_.Bars = bars;
    update();
}

void TBarChartView::SetMarksVisible(bool on) {
    chart_.Marks = on;
    update();
}

void TBarChartView::SetTitle(const QString& title) {
    title_ = title;
    update();
}

void TBarChartView::SetStyle(const TChartStyle& style) {
    style_ = style;
    update();
}

TChartStyle TBarChartView::Style() const { return withFont(style_, font()); }

void TBarChartView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const TChartStyle style = Style();
    QRectF box(rect());
    if (!title_.isEmpty()) {
        // The title over the chart.
        const QRectF head(box.left(), box.top(), box.width(), QFontMetricsF(font()).height() + 4);
        p.fillRect(head, style.Background);
        p.setFont(style.TitleFont);
        p.setPen(style.Labels);
        p.drawText(head, Qt::AlignCenter, title_);
        box.setTop(head.bottom());
    }
    layout_ = DrawBarChart(p, box, chart_, style);
}

TRfRgView::TRfRgView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(120, 90);
}

void TRfRgView::SetPoint(double rf, double rg, const QString& label) {
    rf_ = rf;
    rg_ = rg;
    label_ = label;
    update();
}

void TRfRgView::SetLabelsVisible(bool on) {
    labelsVisible_ = on;
    update();
}

void TRfRgView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TChartStyle style = withFont(ScreenChartStyle(), font());
    // Room at the right for the whole of the last value label, "100".
    p.fillRect(rect(), style.Background);
    const double room = QFontMetricsF(font()).horizontalAdvance(QStringLiteral("100")) / 2;
    labelBox_ = DrawRfRgPlot(p, QRectF(rect()).adjusted(0, 0, -room, 0), rf_, rg_,
                             labelsVisible_ ? label_ : QString(), QColor(0, 0, 255), style,
                             QStringLiteral("Rf"), QStringLiteral("Rg"));
}

namespace {

TBarChart hueChart() {
    TBarChart hue;
    for (int j = 1; j <= 16; ++j) hue.Categories << QString::number(j);
    hue.BottomTitle = QStringLiteral("(j-1) x 22.5 ＜ Hue Angle Bin(j) ≦ j x 22.5");
    // Marks wider than their slot read upwards, clear of their neighbours.
    hue.TurnWideMarks = true;
    return hue;
}

}  // namespace

TBarChart Tm30RfHueChart() {
    TBarChart chart = hueChart();
    chart.LeftTitle = QStringLiteral("Fidelity Index, Rfh,j");
    chart.Min = 0;
    chart.Max = 100;
    return chart;
}

TBarChart Tm30ChromaShiftChart() {
    TBarChart chart = hueChart();
    chart.LeftTitle = QStringLiteral("Change of Chroma");
    // The bars are percent, and so is their axis.
    chart.ValueSuffix = QStringLiteral("%");
    chart.Fit = true;
    // Room past the longest bars for their marks.
    chart.FitRoom = 0.25;
    return chart;
}

TBarChart Tm30SampleChart() {
    TBarChart chart;
    for (int i = 1; i <= 99; ++i) chart.Categories << QStringLiteral("CES%1").arg(i);
    // On the screen the 99 sample names, turned, are wider than their slots
    // and would run into each other: every second or fifth of them shows
    // whole (the report's wider chart shows them all).
    chart.TurnCategories = true;
    chart.ThinCategories = true;
    chart.LeftTitle = QStringLiteral("Fidelity Index, Rf");
    chart.Min = 0;
    chart.Max = 100;
    chart.Marks = false;
    return chart;
}
