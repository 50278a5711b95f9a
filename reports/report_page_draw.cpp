#include "reports/report_page_draw.h"

#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "app/store/qr_item_info.h"
#include "app/store/quantity_text.h"
#include "app/store/sp_tank_q.h"
#include "app/window/window_wait.h"
#include "colour/records.h"
#include "colour/wavelength_color.h"
#include "reports/measurement_report.h"
#include "reports/page_canvas.h"
#include "reports/report_texts.h"

namespace {

QRect band(QRect r) { return r.translated(kDetailLeft, kDetailTop); }

QFont pixelFont(int pixelSize, bool bold = false) {
    QFont f = ReportFont(QStringLiteral("Calibri"), 12, bold);
    f.setPixelSize(pixelSize);
    return f;
}

QColor colourOf(float nm) {
    const TColor c = WavelengthToColor(nm);
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

}  // namespace

void TPageDraw::Text(QRect box, const QString& text, int pixelSize, int flags, bool bold) {
    p_.save();
    p_.setPen(Qt::black);
    p_.setFont(pixelFont(pixelSize, bold));
    p_.setClipRect(box);
    if ((flags & Qt::TextWordWrap) == 0) flags |= Qt::TextSingleLine;
    if ((flags & (Qt::AlignLeft | Qt::AlignHCenter | Qt::AlignRight)) == 0) flags |= Qt::AlignLeft;
    if ((flags & (Qt::AlignTop | Qt::AlignVCenter | Qt::AlignBottom)) == 0)
        flags |= Qt::AlignVCenter;
    p_.drawText(box, flags, text);
    p_.restore();
}

void TPageDraw::TitleBand(const QString& title, const QImage& logo) {
    Text(QRect(38, 38 + 31, 1511, 80), title, 64, Qt::AlignHCenter | Qt::AlignVCenter);
    if (!logo.isNull()) p_.drawImage(QRect(38 + 1289, 38 + 31, 220, 70), logo);
}

void TPageDraw::Heading(QRect box, const QString& text) {
    p_.fillRect(band(QRect(box.left() - 40, box.top() + 10, 30, 30)), QColor(128, 128, 128));
    Text(band(box), text, 37, Qt::AlignLeft | Qt::AlignVCenter, true);
}

void TPageDraw::Picture(QRect box, const QImage& picture) {
    if (!picture.isNull()) p_.drawImage(band(box), picture);
}

void TPageDraw::BoxPicture(QRect box, const QImage& picture) {
    if (!picture.isNull()) {
        p_.drawImage(band(box), picture);
        return;
    }
    p_.save();
    p_.setRenderHint(QPainter::Antialiasing);
    p_.setPen(QPen(QColor(160, 160, 164), 2));
    p_.setBrush(Qt::NoBrush);
    p_.drawRoundedRect(band(box).adjusted(1, 1, -1, -1), 14, 14);
    p_.restore();
}

void TPageDraw::InformationBoxes(const TReportLabels& labels, const QString& memo,
                                 const QImage& boxInformation, const QImage& boxBasic,
                                 const std::array<QString, 5>& names,
                                 const std::array<QString, 5>& values) {
    Heading(QRect(92, 32, 500, 50), labels.Text("QRLInf"));
    Heading(QRect(1080, 32, 420, 50), labels.Text("QRLbic"));
    BoxPicture(QRect(40, 100, 970, 255), boxInformation);
    Text(band(QRect(56, 106, 489, 40)), labels.Text("QRLUser"), 29);
    Text(band(QRect(56, 157, 489, 40)), labels.Text("QRLMdl"), 29);
    Text(band(QRect(56, 208, 952, 40)), labels.Text("QRLMemo"), 29);
    Text(band(QRect(568, 106, 440, 40)), labels.Text("QRLTime"), 29);
    Text(band(QRect(568, 157, 440, 40)), labels.Text("QRLLit"), 29);
    Text(band(QRect(56, 255, 937, 87)), memo, 24, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
    BoxPicture(QRect(1033, 100, 469, 255), boxBasic);
    for (int k = 0; k < 5; ++k) {
        const int top = 112 + 46 * k;
        Text(band(QRect(1035, top, 240, 40)), names[k], 32);
        Text(band(QRect(1281, top, 10, 40)), QStringLiteral(":"), 32);
        Text(band(QRect(1300, top, 195, 40)), values[k], 32);
    }
}

void TPageDraw::FeatureBox(QRect box, const QImage& background,
                           const std::vector<TFeatureField>& fields, const TReportLabels& labels) {
    BoxPicture(box, background);
    // Name left, value left and end of the eight columns; the photon-flux
    // column's unit sits between its value and the next column.
    static constexpr int kName[8] = {44, 224, 384, 614, 764, 964, 1174, 1334};
    static constexpr int kValue[8] = {110, 270, 474, 684, 824, 1049, 1214, 1379};
    static constexpr int kEnd[8] = {224, 384, 614, 764, 899, 1174, 1334, 1500};
    for (const TFeatureField& f : fields) {
        const int c = std::clamp(f.Column, 0, 7);
        const int top = box.top() + 12 + 45 * f.Row;
        const int size = f.NameLabel == u"QRLabel44" ? 17 : 19;
        Text(band(QRect(kName[c], top, kValue[c] - kName[c] - 2, 40)), f.Name, size,
             Qt::AlignHCenter);
        Text(band(QRect(kValue[c], top, kEnd[c] - kValue[c] - 2, 40)), f.Value, size);
        // The unit at 13 pixels fits the gap (at 15 its last character was cut).
        if (c == 4)
            Text(band(QRect(kEnd[4], top, kName[5] - kEnd[4], 40)),
                 labels.Text(QStringLiteral("vm%1").arg(f.Row + 1)), 13);
    }
    p_.fillRect(band(QRect(38, 1700, 1467, 2)), Qt::black);
}

void TPageDraw::Footer(const TReportLabels& labels) {
    Text(band(QRect(40, 1731, 1100, 40)), labels.Text("QRLCompany"), 21);
    Text(band(QRect(40, 1795, 1100, 40)), labels.Text("QRLAdr"), 21);
    Text(band(QRect(40, 1860, 1100, 40)), labels.Text("QRLPost"), 21);
    Text(band(QRect(40, 1925, 380, 40)), labels.Text("QRLTestLoc"), 21);
    Text(band(QRect(428, 1925, 700, 40)), labels.Text("QRLDate"), 21);
    Text(band(QRect(1169, 1865, 336, 45)), labels.Text("labPhoneNumber"), 24, Qt::AlignHCenter);
    p_.fillRect(band(QRect(1169, 1915, 336, 2)), Qt::black);
    Text(band(QRect(1169, 1925, 336, 40)), labels.Text("QRLPhoneNumber"), 21, Qt::AlignHCenter);
}

void FillInformation(TReportLabels& labels, const QString& model, const char* idText,
                     const QString& time, const TQRItemInfo& info) {
    const auto append = [&](const char* name, const QString& tail) {
        labels.SetText(QLatin1String(name), labels.Text(QLatin1String(name)) + tail);
    };
    const QString two = QStringLiteral(":  ");
    append("QRLCompany", two + info.Company);
    append("QRLAdr", two + info.Address);
    append("QRLPost", two + info.PostcodeTown);
    append("QRLTestLoc", two + info.TestLocation);
    labels.SetText(QStringLiteral("labPhoneNumber"), info.Phone);
    append("QRLUser", QStringLiteral("  ") + info.UserName);
    append("QRLLit", info.LightSource);
    append("QRLMdl", QStringLiteral("  ") + model + SubModelSuffix(idText));
    append("QRLTime", time.mid(11, 8));
    append("QRLDate", time.left(10));
}

void FillInformation(TReportLabels& labels, const TSPTankItem& item, const TQRItemInfo& info) {
    FillInformation(labels, FieldText(item.Model), item.Result ? item.Result->IdText : nullptr,
                    FieldText(item.Time), info);
}

namespace {

// The chart of the points (wavelength, value), the area under each step in
// the colour of colourNm[i], 20 % transparent; x from x0 to x1 nm.
QImage drawSpectrumChart(const std::vector<QPointF>& points, const std::vector<float>& colourNm,
                         double x0, double x1, QSize size, bool normalised) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    double top = 0;
    for (const QPointF& q : points) top = std::max(top, q.y());
    QChart chart;
    chart.legend()->hide();
    chart.setBackgroundBrush(Qt::white);
    chart.setBackgroundRoundness(0);
    if (!normalised) {
        chart.setTitle(QStringLiteral("mWm-2"));
        chart.setTitleFont(ReportFont(QStringLiteral("Calibri"), 11));
        // A low chart gives its margins to the plot, so that the axis title
        // keeps its place.
        if (size.height() < 300) {
            chart.setMargins(QMargins(4, 0, 12, 0));
            chart.layout()->setContentsMargins(0, 0, 0, 0);
        }
    }
    auto* line = new QLineSeries;
    line->setPen(Qt::NoPen);
    for (const QPointF& q : points) line->append(q);
    chart.addSeries(line);
    auto* x = new QValueAxis;
    auto* y = new QValueAxis;
    if (!normalised) x->setTitleText(QStringLiteral("wavelength(nm)"));
    x->setLabelFormat(QStringLiteral("%d"));
    x->setRange(x0, x1);
    // A tick every 20 nm on a wide chart, every 50 nm on a narrow one.
    const double tickNm = size.width() >= 1000 ? 20.0 : 50.0;
    x->setTickCount(std::clamp(static_cast<int>((x1 - x0) / tickNm) + 1, 2, 41));
    y->setRange(0, normalised ? 1.0 : top > 0 ? top * 1.05 : 1.0);
    if (normalised) y->setTickCount(11);
    y->setLabelFormat(QStringLiteral("%.3g"));
    x->setTitleFont(ReportFont(QStringLiteral("Calibri"), 10));
    RenderReportChart(chart, line, x, y, QColor(220, 220, 220), image,
                      normalised ? Qt::white : Qt::black);
    QPainter p(&image);
    // The area, one column per step in the colour of its wavelength.
    const QRectF plot = chart.plotArea();
    p.setClipRect(plot);
    p.setPen(Qt::NoPen);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QPointF base0 = chart.mapToPosition(QPointF(0, 0), line);
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const QPointF a = chart.mapToPosition(points[i], line);
        const QPointF b = chart.mapToPosition(points[i + 1], line);
        QColor c = colourOf(colourNm[i]);
        c.setAlphaF(0.8);
        p.setBrush(c);
        const QPointF poly[4] = {QPointF(a.x(), base0.y()), a, b, QPointF(b.x(), base0.y())};
        p.drawPolygon(poly, 4);
    }
    return image;
}

// Qt Charts works on the window thread only: a report written on a worker
// has its chart drawn there.
QImage drawSpectrum(const std::vector<QPointF>& points, const std::vector<float>& colourNm,
                    double x0, double x1, QSize size, bool normalised) {
    QImage image;
    RunOnWindowThread(
        [&] { image = drawSpectrumChart(points, colourNm, x0, x1, size, normalised); });
    return image;
}

// Whole nanometres from the spectrum's start to its end (cut toward zero),
// never more than it holds; 0 for a spectrum without width.
int spectrumSteps(const TSpectrum* s) {
    if (!s || !std::isfinite(s->StartNm) || !std::isfinite(s->EndNm) || s->EndNm <= s->StartNm)
        return 0;
    return static_cast<int>(
        std::min<double>(s->EndNm - s->StartNm, std::min(s->Count, kSpectrumCapacity)));
}

QImage drawSpectrum(const TMeasureResult& result, QSize size, bool normalised) {
    const TSpectrum* s = result.Spectrum;
    const int n = spectrumSteps(s);
    const double peak = normalised ? 1.0 : std::isfinite(result.PeakValue) ? result.PeakValue : 0.0;
    std::vector<QPointF> points;
    std::vector<float> colourNm;
    points.reserve(static_cast<size_t>(n));
    colourNm.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double y = s->Values[i] * peak;
        points.emplace_back(s->StartNm + i + 1, std::isfinite(y) ? y : 0.0);
        colourNm.push_back(static_cast<float>(s->StartNm + i));
    }
    const double x0 = n > 0 ? s->StartNm : 380;
    const double x1 = n > 0 ? s->StartNm + n : 780;
    return drawSpectrum(points, colourNm, x0, x1, size, normalised);
}

}  // namespace

QImage DrawReportSpectrum(const TMeasureResult& result, QSize size) {
    return drawSpectrum(result, size, false);
}

QImage DrawNormalisedSpectrum(const TMeasureResult& result, QSize size) {
    return drawSpectrum(result, size, true);
}

QImage DrawSpectrumFromStart(const TSpectrum& spectrum, float peakValue, QSize size) {
    const TSpectrum* s = &spectrum;
    const int steps = spectrumSteps(s);
    // n + 1 points, never more than the spectrum holds.
    const int count = steps > 0 ? std::min(steps + 1, std::min(s->Count, kSpectrumCapacity)) : 0;
    const double peak = std::isfinite(peakValue) ? peakValue : 0.0;
    std::vector<QPointF> points;
    std::vector<float> colourNm;
    points.reserve(static_cast<size_t>(count));
    colourNm.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double y = s->Values[i] * peak;
        points.emplace_back(s->StartNm + i, std::isfinite(y) ? y : 0.0);
        colourNm.push_back(static_cast<float>(s->StartNm + i));
    }
    const double x0 = count > 0 ? s->StartNm : 380;
    const double x1 = count > 1 ? s->StartNm + count - 1 : 780;
    return drawSpectrum(points, colourNm, x0, x1, size, false);
}

void AddInformationLabels(TReportLabels& labels) {
    for (const auto& [name, design] : std::initializer_list<std::pair<const char*, const char*>>{
             {"QRLTit", "SPECTRUM TEST REPORT"},
             {"QRLInf", "Information"},
             {"QRLbic", "BASIC "},
             {"QRLUser", "User :"},
             {"QRLMdl", "Model NO. :"},
             {"QRLMemo", "Memo :"},
             {"QRLTime", "Measure Time :"},
             {"QRLLit", "Light Source :"},
             {"QRLCompany", "Company : "},
             {"QRLAdr", "Address :"},
             {"QRLPost", "Postcode/town :"},
             {"QRLTestLoc", "test location :"},
             {"QRLDate", "Date :"},
             {"QRLPhoneNumber", "phone number"},
             {"labPhoneNumber", ""},
         })
        labels.Add(QLatin1String(name), QLatin1String(design));
}

void FillBasicBox(const TSPTankItem& item, const TQRItemInfo& info, char sep,
                  std::array<QString, 5>& names, std::array<QString, 5>& values) {
    std::string s;
    for (int k = 0; k < 5; ++k) {
        names[k] = info.BasicNames[k];
        s.clear();
        QuantityValueText(info.BasicNames[k], &item, s, sep);
        values[k] =
            QString::fromStdString(s) + QuantityReportUnit(info.BasicNames[k], item.UnitFlag);
    }
}

void RenderReportChart(QChart& chart, QAbstractSeries* series, QAbstractAxis* x, QAbstractAxis* y,
                       const QColor& grid, QImage& image, const QColor& labels) {
    for (QAbstractAxis* a : {x, y}) {
        a->setLabelsFont(ReportFont(QStringLiteral("Calibri"), 9));
        a->setLabelsColor(labels);
        a->setGridLineColor(grid);
        // A report shows its numbers whole, never cut to "...".
        a->setTruncateLabels(false);
    }
    chart.addAxis(x, Qt::AlignBottom);
    chart.addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    const QSize size = image.size();
    QGraphicsScene scene;
    scene.addItem(&chart);
    chart.resize(size);
    scene.setSceneRect(QRectF(QPointF(0, 0), size));
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        scene.render(&p, QRectF(QPointF(0, 0), size), QRectF(QPointF(0, 0), size));
    }
    scene.removeItem(&chart);
}
