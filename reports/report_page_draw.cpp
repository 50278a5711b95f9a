/*
 * Draws the two-page measurement report and builds the texts and spectrum pictures it is filled
 * from. TPageDraw places the title, headings, framed boxes, information and basic rows, feature
 * grid and footer on one painter. Most of its boxes are given relative to the detail band and
 * shifted by kDetailLeft and kDetailTop. Every text goes through boxText, which saves and restores
 * the painter, so a font or pen set for one text never carries into the next. The free functions
 * turn an item's time, record texts and quantities into label texts, and they draw spectrum charts
 * scaled by a peak value into white images.
 */
#include "reports/report_page_draw.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/store/qr_item_info.h"
#include "app/store/quantity_text.h"
#include "app/store/sp_tank_q.h"
#include "colour/records.h"
#include "draw/box_text.h"
#include "draw/spectrum_chart.h"
#include "reports/measurement_report.h"
#include "reports/page_canvas.h"
#include "reports/report_texts.h"

namespace {

// For example, band(QRect(40, 100, 970, 255)) draws at (40 + kDetailLeft, 100 + kDetailTop).
QRect band(QRect r) { return r.translated(kDetailLeft, kDetailTop); }

// The pixel size replaces the 12-point size, so text sizes are in the same pixel units as the
// boxes.
QFont pixelFont(int pixelSize, bool bold = false) {
    QFont f = ReportFont(QStringLiteral("Calibri"), 12, bold);
    f.setPixelSize(pixelSize);
    return f;
}

}  // namespace

void TPageDraw::Text(QRect box, const QString& text, int pixelSize, int flags, bool bold) {
    boxText(box, text, pixelFont(pixelSize, bold), flags, TBoxText::Free);
}

void TPageDraw::FittedText(QRect box, const QString& text, int pixelSize, int flags) {
    boxText(box, text, pixelFont(pixelSize), flags, TBoxText::Value);
}

void TPageDraw::boxText(QRect box, const QString& text, const QFont& font, int flags,
                        TBoxText kind) {
    p_.save();
    p_.setPen(Qt::black);
    p_.setFont(font);
    // A call that gives no horizontal alignment is drawn left-aligned, and one with no vertical
    // alignment is centred vertically, so Text(box, s, 29) means left and middle.
    if ((flags & (Qt::AlignLeft | Qt::AlignHCenter | Qt::AlignRight)) == 0) flags |= Qt::AlignLeft;
    if ((flags & (Qt::AlignTop | Qt::AlignVCenter | Qt::AlignBottom)) == 0)
        flags |= Qt::AlignVCenter;
    DrawBoxText(p_, box, text, flags, kind);
    p_.restore();
}

void TPageDraw::TitleBand(const QString& title, const QImage& logo) {
    // The title and logo use page coordinates rather than band ones: the title spans 1511 pixels
    // from the 38-pixel margin, and the logo sits at its right end, 1289 pixels in.
    Text(QRect(38, 38 + 31, 1511, 80), title, 64, Qt::AlignHCenter | Qt::AlignVCenter);
    if (!logo.isNull()) p_.drawImage(QRect(38 + 1289, 38 + 31, 220, 70), logo);
}

void TPageDraw::Heading(QRect box, const QString& text) {
    // The grey marker is a 30-pixel square 40 pixels left of the heading box and 10 below its top,
    // so a box at left 92 gets a marker spanning 52 to 82.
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
    // Without a background picture, a grey rounded frame is drawn one pixel inside the box so that
    // the box outline still shows.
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
    // The memo sits below the label rows and wraps by word inside its 87-pixel height.
    Text(band(QRect(56, 255, 937, 87)), memo, 24, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
    const QRect basic(1033, 100, 469, 255);
    BoxPicture(basic, boxBasic);
    // The texts keep the information box's margin from the frame line.
    const int margin = 56 - 40;
    for (int k = 0; k < 5; ++k) {
        // The rows are 46 pixels apart: k = 4 starts at 296 and ends at 336, inside the box that
        // ends at 355.
        const int top = 112 + 46 * k;
        // A quantity's name and its value with the unit are set smaller where
        // they are wider than their place ("25.24 umolm-2s-1"), never cut.
        FittedText(band(QRect(basic.left() + margin, top, 1275 - basic.left() - margin, 40)),
                   names[k], 32);
        Text(band(QRect(1281, top, 10, 40)), QStringLiteral(":"), 32);
        FittedText(band(QRect(1300, top, basic.right() - margin - 1300, 40)), values[k], 32);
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
        // A column outside 0..7 is drawn in the nearest column instead of reading past the tables.
        const int c = std::clamp(f.Column, 0, 7);
        // The rows are 45 pixels apart, starting 12 pixels below the box top.
        const int top = box.top() + 12 + 45 * f.Row;
        const int size = f.NameLabel == u"QRLabel44" ? 17 : 19;
        // A name or value wider than its place ("LambdaD") is set smaller.
        FittedText(band(QRect(kName[c], top, kValue[c] - kName[c] - 2, 40)), f.Name, size,
                   Qt::AlignHCenter);
        FittedText(band(QRect(kValue[c], top, kEnd[c] - kValue[c] - 2, 40)), f.Value, size);
        // The unit at 13 pixels fits the gap (at 15 its last character was cut).
        if (c == 4)
            FittedText(band(QRect(kEnd[4], top, kName[5] - kEnd[4], 40)),
                       labels.Text(QStringLiteral("vm%1").arg(f.Row + 1)), 13);
    }
    // The black rule at 1700 separates the feature grid from the footer, which starts at 1731.
    p_.fillRect(band(QRect(38, 1700, 1467, 2)), Qt::black);
}

void TPageDraw::Footer(const TReportLabels& labels) {
    Text(band(QRect(40, 1731, 1100, 40)), labels.Text("QRLCompany"), 21);
    Text(band(QRect(40, 1795, 1100, 40)), labels.Text("QRLAdr"), 21);
    Text(band(QRect(40, 1860, 1100, 40)), labels.Text("QRLPost"), 21);
    Text(band(QRect(40, 1925, 380, 40)), labels.Text("QRLTestLoc"), 21);
    Text(band(QRect(428, 1925, 700, 40)), labels.Text("QRLDate"), 21);
    // The phone number is centred above a rule and its caption below it.
    Text(band(QRect(1169, 1865, 336, 45)), labels.Text("labPhoneNumber"), 24, Qt::AlignHCenter);
    p_.fillRect(band(QRect(1169, 1915, 336, 2)), Qt::black);
    Text(band(QRect(1169, 1925, 336, 40)), labels.Text("QRLPhoneNumber"), 21, Qt::AlignHCenter);
}

namespace {
bool timeless(const QString& time) {
    // A blank time or "null" in any case counts as no time, and both the date and the clock come
    // out empty.
    return time.trimmed().isEmpty() || time.trimmed().compare(u"null", Qt::CaseInsensitive) == 0;
}
}  // namespace

// From a time of the form date, space, clock, the date is the first ten characters and the clock
// is the eight that follow the space.
QString ItemDateText(const QString& time) { return timeless(time) ? QString() : time.left(10); }

QString ItemClockText(const QString& time) { return timeless(time) ? QString() : time.mid(11, 8); }

QString LabelledText(const QString& caption, const QString& value) {
    QString text = caption;
    while (!text.isEmpty() && text.back().isSpace()) text.chop(1);
    if (!text.endsWith(u':') && !text.endsWith(u'\uFF1A')) text += QStringLiteral(" :");
    return text + u' ' + value;
}

void FillInformation(TReportLabels& labels, const QString& model, const char* idText,
                     const QString& time, const TQRItemInfo& info) {
    // Each label's new text is built from its current text, so these labels should hold the bare
    // captions from AddInformationLabels when this runs.
    const auto labelled = [&](const char* name, const QString& value) {
        labels.SetText(QLatin1String(name), LabelledText(labels.Text(QLatin1String(name)), value));
    };
    labelled("QRLCompany", info.Company);
    labelled("QRLAdr", info.Address);
    labelled("QRLPost", info.PostcodeTown);
    labelled("QRLTestLoc", info.TestLocation);
    // The phone number replaces its label text outright, with no caption.
    labels.SetText(QStringLiteral("labPhoneNumber"), info.Phone);
    labelled("QRLUser", info.UserName);
    labelled("QRLLit", info.LightSource);
    labelled("QRLMdl", model + SubModelSuffix(idText));
    labelled("QRLTime", ItemClockText(time));
    labelled("QRLDate", ItemDateText(time));
}

void FillInformation(TReportLabels& labels, const TSPTankItem& item, const TQRItemInfo& info) {
    // With no result, a null id text is passed for the sub-model suffix.
    FillInformation(labels, FieldText(item.Model), item.Result ? item.Result->IdText : nullptr,
                    FieldText(item.Time), info);
}

namespace {

// Whole nanometres from the spectrum's start to its end (cut toward zero),
// never more than it holds; 0 for a spectrum without width.
int spectrumSteps(const TSpectrum* s) {
    // A missing spectrum, a non-finite end, or an end not past the start gives zero steps.
    if (!s || !std::isfinite(s->StartNm) || !std::isfinite(s->EndNm) || s->EndNm <= s->StartNm)
        return 0;
    // For example, start 380 and end 780.6 give 400.6, which is cut to 400 when both Count and
    // kSpectrumCapacity are at least 400; with a Count of 300 the result is 300.
    return static_cast<int>(
        std::min<double>(s->EndNm - s->StartNm, std::min(s->Count, kSpectrumCapacity)));
}

// count points of value i times peak at start + i + shift nm, coloured by
// start + i; the axis from the start to the last point, or over the visible
// range when the last point is not past the start.
TSpectrumChart spectrumChart(const TSpectrum* s, int count, double shift, double peak,
                             double width) {
    TSpectrumChart chart;
    // A non-finite peak draws a flat zero curve, and any non-finite product is plotted as 0.
    if (!std::isfinite(peak)) peak = 0;
    chart.Curve.Points.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        const double y = s->Values[i] * peak;
        // Only the x position takes the shift; the colour stays at the unshifted wavelength, so
        // with shift 1 the point drawn at start + i + 1 is coloured as start + i.
        chart.Curve.Points.emplace_back(s->StartNm + i + shift, std::isfinite(y) ? y : 0.0);
        chart.Curve.ColourNm.push_back(static_cast<float>(s->StartNm + i));
    }
    // An empty chart falls back to a 380 to 780 nm axis.
    chart.X0 = count > 0 ? s->StartNm : 380;
    // For example, start 380, 400 points and shift 1 end the axis at 380 + 399 + 1 = 780.
    chart.X1 = count > 0 && count - 1 + shift > 0 ? s->StartNm + count - 1 + shift : 780;
    // A label every 20 nm on a wide chart, every 50 nm on a narrow one.
    chart.TickNm = width >= 1000 ? 20.0 : 50.0;
    return chart;
}

QImage spectrumPicture(const TSpectrumChart& chart, QSize size, bool whiteLabels) {
    QImage image(size, QImage::Format_RGB32);
    // The RGB32 image has no alpha, so the white fill is the chart's background.
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    DrawSpectrumChart(p, QRectF(QPointF(0, 0), size), chart, ReportSpectrumStyle(whiteLabels));
    return image;
}

}  // namespace

TChartStyle ReportSpectrumStyle(bool whiteLabels) {
    TChartStyle style;
    style.Grid = QColor(220, 220, 220);
    style.Labels = whiteLabels ? QColor(Qt::white) : QColor(Qt::black);
    style.Font = ReportFont(QStringLiteral("Calibri"), 9);
    style.TitleFont = ReportFont(QStringLiteral("Calibri"), 10);
    return style;
}

TSpectrumChart ReportSpectrumChart(const TMeasureResult& result, double width) {
    const TSpectrum* s = result.Spectrum;
    // The report chart plots the spectrum's values times the result's peak value, shifted by 1 nm.
    TSpectrumChart chart = spectrumChart(s, spectrumSteps(s), 1, result.PeakValue, width);
    chart.Title = QStringLiteral("mWm-2");
    chart.BottomTitle = QStringLiteral("wavelength(nm)");
    return chart;
}

QImage DrawNormalisedSpectrum(const TMeasureResult& result, QSize size) {
    const TSpectrum* s = result.Spectrum;
    // With a peak of 1 the values are drawn unscaled, and the labels are white.
    TSpectrumChart chart = spectrumChart(s, spectrumSteps(s), 1, 1.0, size.width());
    chart.Top = 1;
    return spectrumPicture(chart, size, true);
}

QImage DrawSpectrumFromStart(const TSpectrum& spectrum, float peakValue, QSize size) {
    const int steps = spectrumSteps(&spectrum);
    // n + 1 points, never more than the spectrum holds.
    const int count =
        steps > 0 ? std::min(steps + 1, std::min(spectrum.Count, kSpectrumCapacity)) : 0;
    TSpectrumChart chart = spectrumChart(&spectrum, count, 0, peakValue, size.width());
    chart.Title = QStringLiteral("mWm-2");
    chart.BottomTitle = QStringLiteral("wavelength(nm)");
    return spectrumPicture(chart, size, false);
}

void AddInformationLabels(TReportLabels& labels) {
    // Each name is added with its design text as the caption; labPhoneNumber starts empty and
    // later takes the phone number from FillInformation.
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
    for (int k = 0; k < 5; ++k) {
        // The quick view named the illuminance by the item it showed; each
        // report names its own item's.
        QString name = info.BasicNames[k];
        // "LUX" and "Lv" are the same row, and the item's UnitFlag decides which of the two names
        // it shows.
        if (name == u"LUX" || name == u"Lv")
            name = item.UnitFlag ? QStringLiteral("Lv") : QStringLiteral("LUX");
        names[k] = name;
        // The value is formatted in the unit that QuantityReportUnit gives for the final name and
        // the item's UnitFlag.
        values[k] = ReportQuantityText(name, item, sep, QuantityReportUnit(name, item.UnitFlag));
    }
}
