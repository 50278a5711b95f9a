// Page 2 of the measurement report (bars, radar, tables) and the forms as
// the view's report command uses them.
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "app/store/qr_item_info.h"
#include "app/store/quantity_text.h"
#include "app/store/sp_tank_q.h"
#include "colour/records.h"
#include "draw/bar_chart.h"
#include "draw/cri_radar.h"
#include "draw/tm30_colours.h"
#include "reports/measurement_report.h"
#include "reports/page_canvas.h"
#include "reports/report_page_draw.h"
#include "reports/report_texts.h"

namespace {

// Colours for the 15 CQS bars, index i for Q(i+1); BarChartData's Cqs case uses it with 15 values.
const QColor kCqsColours[15] = {{181, 36, 49},  {222, 105, 58}, {221, 138, 32}, {213, 168, 40},
                                {175, 180, 57}, {114, 159, 69}, {0, 139, 84},   {0, 135, 120},
                                {19, 134, 144}, {0, 107, 141},  {0, 84, 129},   {70, 76, 127},
                                {148, 90, 133}, {204, 98, 131}, {193, 69, 93}};
// Colours for the 24 TLCI patch bars, index i for patch i+1.
const QColor kTlciColours[24] = {{106, 81, 69},   {187, 149, 135}, {100, 118, 143}, {85, 98, 65},
                                 {135, 129, 162}, {121, 172, 165}, {186, 125, 75},  {82, 93, 146},
                                 {174, 103, 103}, {89, 69, 96},    {149, 169, 85},  {197, 154, 82},
                                 {60, 69, 130},   {79, 130, 77},   {160, 78, 70},   {208, 184, 87},
                                 {171, 107, 139}, {74, 125, 154},  {235, 234, 233}, {194, 194, 193},
                                 {154, 153, 153}, {116, 115, 115}, {79, 79, 79},    {47, 47, 47}};
// The TM-30 bars in the hue-bin colours.
const std::array<QColor, kHueBinCount> kTm30Colours = [] {
    std::array<QColor, kHueBinCount> colours;
    // HueBinColor takes 1-based bins, so entry j colours hue bin j+1.
    for (int j = 0; j < kHueBinCount; ++j) colours[j] = HueBinColor(j + 1);
    return colours;
}();

// Fraction of half the radar width where a value of 100 lands: width 400 gives half 200 and radius
// int(169.49) = 169.
constexpr double kRadarEdge = 0.84745765;

// One decimal place; kReportNoValue for no value.
QString fixed1(float v, char sep) {
    // FormatFixed1 writes into this buffer; ReportValueText swaps in the no-value text when v has
    // none.
    std::string s;
    return ReportValueText(v, QString::fromStdString(FormatFixed1(s, v, sep)));
}

}  // namespace

// Picks the index, values and colour table by kind. Each colour table has at least as many entries
// as values (15, 15, 24, 16), as ReportBarChart indexes Colours by bar.
TBarChartData BarChartData(TBarChartKind kind, const TMeasureResult& r, char sep) {
    TBarChartData d;
    std::string s;
    // The lambda shares s, so each title is copied into a QString before the next call.
    const auto title = [&](const char* name, float index) {
        return QLatin1String(name) +
               ReportValueText(index, QString::fromStdString(FormatFixed2(s, index, sep)));
    };
    switch (kind) {
        case TBarChartKind::Cri:
            d.Title = title("CRI: ", r.CriRa);
            d.Values.assign(r.CriR, r.CriR + 15);
            d.Colours = kCriColours.data();
            break;
        case TBarChartKind::Cqs:
            d.Title = title("CQS: ", r.CqsQa);
            d.Values.assign(r.CqsQ, r.CqsQ + 15);
            d.Colours = kCqsColours;
            break;
        case TBarChartKind::Tlci:
            // 24 patches; the computation fills the first 18.
            d.Title = title("TLCI: ", r.Tlci);
            d.Values.assign(r.TlciPatch, r.TlciPatch + 18);
            // Pads to 24 bars; the six added values are 0.
            d.Values.resize(24, 0.0f);
            d.Colours = kTlciColours;
            break;
        case TBarChartKind::Tm30:
            d.Title = title("TM30: ", r.Rf);
            d.Values.assign(r.RfHue, r.RfHue + 16);
            d.Colours = kTm30Colours.data();
            break;
    }
    return d;
}

// The axis starts from 0 and 100, so it always spans at least 0 to 112. Example: a highest value
// of 95 gives Max 112; 130 gives 145.6; a lowest of -20 gives Min -22.
TBarChart ReportBarChart(const TBarChartData& data, char decimalSeparator) {
    TBarChart chart;
    const int n = static_cast<int>(data.Values.size());
    double low = 0, high = 100;
    for (int i = 0; i < n; ++i) {
        const double v = data.Values[static_cast<size_t>(i)];
        TBar bar;
        bar.X = i;
        bar.Height = v;
        bar.Color = data.Colours[i];
        // A value that is not drawn gets no label and does not widen the range, but its bar is
        // still added so categories stay numbered 1 to n.
        if (IsDrawnValue(v)) {
            bar.Label = fixed1(static_cast<float>(v), decimalSeparator);
            low = std::min(low, v);
            high = std::max(high, v);
        }
        chart.Bars.push_back(bar);
        chart.Categories << QString::number(i + 1);
    }
    chart.Min = low < 0 ? low * 1.1 : 0;
    chart.Max = high * 1.12;
    return chart;
}

TChartStyle ReportChartStyle() {
    TChartStyle style;
    style.Grid = QColor(233, 233, 233);
    style.Font = ReportFont(QStringLiteral("Calibri"), 9);
    style.MarkFont = ReportFont(QStringLiteral("Calibri"), 8, true);
    style.TitleFont = ReportFont(QStringLiteral("Calibri"), 10, true);
    return style;
}

// Uses ReportBarChart's default '.' separator, and the chart fills the whole white image.
QImage DrawBarChart(const TBarChartData& data, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    DrawBarChart(p, QRectF(QPointF(0, 0), size), ReportBarChart(data), ReportChartStyle());
    return image;
}

// Vertex k is R(k+1) for k below 15 and Ra for k = 15, at (k - 3) * 22.5 degrees with y pointing
// down. R4 lies to the right, Ra at 270 degrees, so at the top. Example: width 400, R4 = 100 gives
// (369, 200); Ra = 80 gives (200, 64).
std::array<QPoint, 16> RadarPoints(const TMeasureResult& r, int width) {
    std::array<QPoint, 16> points{};
    const int half = width / 2;
    const int radius = static_cast<int>(kRadarEdge * half);
    for (int k = 0; k < 16; ++k) {
        const double angle = (k - 3) * 22.5 * M_PI / 180.0;
        const double v = k < 15 ? r.CriR[k] : r.CriRa;
        const double limit = 1e8;
        // Clamped so the int cast stays in range; a NaN passes the clamp and is set to 0 by the
        // isfinite check.
        const double fx = std::clamp(half + radius * v / 100.0 * std::cos(angle), -limit, limit);
        const double fy = std::clamp(half + radius * v / 100.0 * std::sin(angle), -limit, limit);
        points[k] = QPoint(std::abs(static_cast<int>(std::isfinite(fx) ? fx : 0)),
                           std::abs(static_cast<int>(std::isfinite(fy) ? fy : 0)));
    }
    return points;
}

// Without a result or an Ra, nullptr points leave only the radar grid on white.
QImage DrawCriRadar(const TMeasureResult* result, int width) {
    QImage work(width, width, QImage::Format_RGB32);
    work.fill(Qt::white);
    QPainter p(&work);
    const bool drawn = result && !ReportValueMissing(result->CriRa);
    const std::array<QPoint, 16> points =
        drawn ? RadarPoints(*result, width) : std::array<QPoint, 16>{};
    DrawCriRadar(p, QRectF(0, 0, width, width), PaperCriRadarStyle(), drawn ? &points : nullptr);
    return work;
}

// Information labels first, then the chart headings and table captions with their design captions
// until a language is applied.
TfmTQRA2View2::TfmTQRA2View2(const TReportPictures& pictures) : pictures_(pictures) {
    AddInformationLabels(Labels);
    for (const auto& [name, design] : std::initializer_list<std::pair<const char*, const char*>>{
             {"QRlbCRI", "CRI"},
             {"QRlbCQS", "CQS"},
             {"QRLabel10", "CRI-2"},
             {"QRlbTM30", "TM30"},
             {"QRlbTLCI", "TLCI"},
             {"QRLabel50", "CRI values, only R1-R8 are used to calculate final CRI value"},
             {"QRLabel51", "TM30 C values, 16 binned values out of total of 99 C values"},
             {"QRLabel56", "CQS Q values"},
         })
        Labels.Add(QLatin1String(name), QLatin1String(design));
}

QString TfmTQRA2View2::PageFile(const TQRItemInfo& info) const {
    return ReportPageFileName(info.FileName, QStringLiteral("_p2"));
}

// The language is applied before the loop, so each chart heading with a result is replaced by the
// computed title ("CRI: 92.35"). Without a result the headings keep their language captions and
// the bars are emptied.
void TfmTQRA2View2::Fill(const TSPTankItem& item, const TQRItemInfo& info) {
    const TMeasureResult* r = item.Result;
    HasResult = r != nullptr;
    // A light without a colour rendering index has no radar polygon.
    HasRadar = r && !ReportValueMissing(r->CriRa);
    // RadarVertices are not cleared without a radar, but Paint passes nullptr then, so old
    // vertices are never drawn.
    if (HasRadar) RadarVertices = RadarPoints(*r, kReportRadarSide);
    const struct {
        TBarChartKind kind;
        const char* label;
        TBarChart* target;
    } charts[] = {{TBarChartKind::Cri, "QRlbCRI", &CriBars},
                  {TBarChartKind::Tm30, "QRlbTM30", &Tm30Bars},
                  {TBarChartKind::Cqs, "QRlbCQS", &CqsBars},
                  {TBarChartKind::Tlci, "QRlbTLCI", &TlciBars}};
    Labels.ApplyReportLanguage(info.LangCode, info.LangIni);
    for (const auto& c : charts) {
        if (!r) {
            *c.target = TBarChart();
            continue;
        }
        const TBarChartData data = BarChartData(c.kind, *r, DecimalSeparator);
        Labels.SetText(QLatin1String(c.label), data.Title);
        *c.target = ReportBarChart(data, DecimalSeparator);
    }
    FillBasicBox(item, info, DecimalSeparator, BasicNames, BasicValues);
    FillInformation(Labels, item, info);
    Memo = info.Memo;
    // Tables are empty without a result; a single missing value shows the no-value text through
    // fixed1.
    for (int i = 0; i < 15; ++i) {
        RValues[i] = r ? fixed1(r->CriR[i], DecimalSeparator) : QString();
        QValues[i] = r ? fixed1(r->CqsQ[i], DecimalSeparator) : QString();
    }
    for (int i = 0; i < 16; ++i) CValues[i] = r ? fixed1(r->RfHue[i], DecimalSeparator) : QString();
}

namespace {

// A table of a header row and a value row.
void drawTable(TPageDraw& d, QPainter& p, int left, int top, const QString& prefix,
               const QString* values, int n) {
    // Cells are 80 wide, a 30-pixel header with a value row 2 pixels below, measured from the
    // detail origin. The 16 C cells from 82 span 1280 pixels.
    constexpr int kCell = 80;
    // save/restore keeps the grey pen from reaching later drawing.
    p.save();
    p.setPen(QPen(QColor(128, 128, 128), 1));
    for (int i = 0; i < n; ++i) {
        const QRect head(kDetailLeft + left + i * kCell, kDetailTop + top, kCell, 30);
        const QRect cell = head.translated(0, 32);
        p.fillRect(head, QColor(233, 233, 233));
        p.drawRect(head);
        p.drawRect(cell);
        d.FittedText(head, prefix + QString::number(i + 1), 21, Qt::AlignCenter);
        d.FittedText(cell, values[i], 21, Qt::AlignCenter);
    }
    p.restore();
}

}  // namespace

// Headings and tables are drawn even without a result; bars are drawn only with one.
void TfmTQRA2View2::Paint(QPainter& p) const {
    TPageDraw d(p);
    d.TitleBand(Labels.Text("QRLTit"), pictures_.Logo);
    d.InformationBoxes(Labels, Memo, pictures_.BoxInformation, pictures_.BoxBasic, BasicNames,
                       BasicValues);
    d.Heading(QRect(92, 382, 500, 50), Labels.Text("QRlbCRI"));
    d.Heading(QRect(642, 382, 500, 50), Labels.Text("QRlbCQS"));
    d.Heading(QRect(1172, 382, 330, 50), Labels.Text("QRLabel10"));
    const TChartStyle style = ReportChartStyle();
    const auto bars = [&](QRect box, const TBarChart& chart) {
        if (HasResult)
            DrawBarChart(p, QRectF(box.translated(kDetailLeft, kDetailTop)), chart, style);
    };
    bars(QRect(52, 450, 520, 400), CriBars);
    bars(QRect(586, 450, 520, 400), CqsBars);
    // The radar grid is always drawn; its box is kReportRadarSide square, the side RadarPoints
    // used, so the vertices fit unscaled.
    DrawCriRadar(p,
                 QRectF(kDetailLeft + 1128, kDetailTop + 450, kReportRadarSide, kReportRadarSide),
                 PaperCriRadarStyle(), HasRadar ? &RadarVertices : nullptr);
    d.Heading(QRect(92, 877, 600, 50), Labels.Text("QRlbTM30"));
    d.Heading(QRect(799, 877, 600, 50), Labels.Text("QRlbTLCI"));
    bars(QRect(52, 945, 696, 400), Tm30Bars);
    bars(QRect(754, 945, 743, 400), TlciBars);
    const auto caption = [&](int top, const char* name) {
        d.Text(QRect(kDetailLeft + 52, kDetailTop + top, 1200, 30),
               Labels.Text(QLatin1String(name)), 21);
    };
    caption(1380, "QRLabel50");
    drawTable(d, p, 82, 1415, QStringLiteral("R"), RValues.data(), 15);
    caption(1490, "QRLabel51");
    drawTable(d, p, 82, 1525, QStringLiteral("C"), CValues.data(), 16);
    caption(1600, "QRLabel56");
    drawTable(d, p, 82, 1635, QStringLiteral("Q"), QValues.data(), 15);
    // A 2-pixel rule just under the Q table, whose value row ends at 1635 + 62 = 1697.
    p.fillRect(QRect(kDetailLeft + 40, kDetailTop + 1700, 1467, 2), Qt::black);
    d.Footer(Labels);
}
