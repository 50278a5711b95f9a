/*
 * Draws the two pages of the TM-30 report onto a QPainter, either into page images or into PDF
 * files. Each page goes through paintPage, which skips an item without a result, draws the title,
 * information block, Rf and Rg index boxes and footer with drawCommon, then the page's own body.
 * Page 1 holds the spectrum picture, the vector and distortion graphics and the Rf-Rg plot; page 2
 * the hue-bin charts, the hue-bin table and the per-sample chart. The distortion graphic is built
 * by DistortionPolygon and GreyOutsidePolygon on a scaled copy of the hue wheel that
 * LoadTm30Picture supplies. All positions are fixed page pixels measured from kLeft.
 */
#include "reports/tm30_report.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "app/settings/app_log.h"
#include "app/settings/app_paths.h"
#include "app/settings/ini_file.h"
#include "app/store/qr_item_info.h"
#include "app/store/quantity_text.h"
#include "app/store/sp_tank_q.h"
#include "colour/records.h"
#include "colour/wavelength_color.h"
#include "draw/bar_chart.h"
#include "draw/box_text.h"
#include "draw/rf_rg_plot.h"
#include "draw/spectrum_chart.h"
#include "draw/tm30_bars.h"
#include "reports/page_canvas.h"
#include "reports/report_page_draw.h"
#include "reports/report_texts.h"
#include "reports/save_page_as_pdf.h"

namespace {

// Used for missing box pictures, the distortion outline and the area outside the distortion
// polygon.
const QColor kMediumGrey(160, 160, 164);
constexpr int kLeft = 38;  // 10 mm margin at 96 dpi
// Width of the title band and footer rule; their right edge is kLeft + kBandWidth = 1549.
constexpr int kBandWidth = 1511;

bool missing(float v) { return ReportValueMissing(v); }

// The system's decimal separator, as the other reports of a run use it.
char decimalSeparator() { return DecimalSeparatorOf(QLocale()); }

// Missing values print kReportNoValue; others go through OneDecimal with the system separator.
QString fixed1(float v) { return ReportValueText(v, OneDecimal(v, decimalSeparator())); }

// One set is built per page in paintPage and passed to drawCommon and to the page body, so both
// use the same fonts.
struct TFonts {
    QFont Title = ReportFont("Calibri", 48, true);  // 64-pixel font height at 96 dpi
    QFont Heading = ReportFont("Calibri", 20, true);
    QFont Text = ReportFont("Calibri", 14);
    QFont Index = ReportFont("Calibri", 40, true);
    QFont Small = ReportFont("Calibri", 12);
};

// A free text in its box on one line, shortened with an ellipsis where it
// is wider.
void boxText(QPainter& p, const QRect& box, const QString& text,
             int flags = Qt::AlignLeft | Qt::AlignVCenter) {
    DrawBoxText(p, box, text, flags, TBoxText::Free);
}

// A value in its box on one line, set smaller where it is wider: never cut.
void valueText(QPainter& p, const QRect& box, const QString& text, int flags = Qt::AlignCenter) {
    DrawBoxText(p, box, text, flags, TBoxText::Value);
}

QImage resourcePicture(const QString& relative) {
    const QString path = ResourcePath(relative);
    // A missing file gives a null image, which callers test to draw a frame or nothing instead.
    return QFile::exists(path) ? QImage(path) : QImage();
}

// The parts both pages share: title, information block, index boxes, footer.
void drawCommon(QPainter& p, const TSPTankItem& item, const TQRItemInfo& info, const TFonts& f) {
    p.setPen(Qt::black);
    p.setFont(f.Title);
    // The title fills the 150-pixel band above the detail band at 188, centred both ways.
    boxText(p, QRect(kLeft, 38, kBandWidth, 150), ReportCaption(info, QStringLiteral("QRLTM30Tit")),
            Qt::AlignCenter);
    const QImage logo = resourcePicture(QStringLiteral("Logo.jpg"));
    // The logo's right edge sits 10 pixels inside the band's right end.
    if (!logo.isNull()) p.drawImage(QRect(kLeft + kBandWidth - 230, 78, 220, 70), logo);

    const TReportInformation texts = ReportInformation(item, info);
    p.setFont(f.Heading);
    boxText(p, QRect(kLeft, 196, 600, 40), ReportCaption(info, QStringLiteral("QRLInf")));
    const QRect box(kLeft, 240, 970, 255);
    const QImage boxPicture =
        resourcePicture(QStringLiteral("images/ReportImg/box_information.jpg"));
    // Without the picture a 2-pixel grey rounded frame marks the box; the pen goes back to black
    // for the texts.
    if (!boxPicture.isNull()) {
        p.drawImage(box, boxPicture);
    } else {
        p.setPen(QPen(kMediumGrey, 2));
        p.drawRoundedRect(box, 12, 12);
        p.setPen(Qt::black);
    }
    p.setFont(f.Text);
    boxText(p, QRect(kLeft + 24, 256, 480, 36), texts.User);
    boxText(p, QRect(kLeft + 24, 296, 480, 36), texts.Model);
    boxText(p, QRect(kLeft + 24, 336, 480, 36), ReportCaption(info, QStringLiteral("QRLMemo")));
    // The memo takes a 110-pixel-high area in the box's lower part, aligned to its top-left
    // corner.
    boxText(p, QRect(kLeft + 24, 372, 920, 110), texts.Memo, Qt::AlignLeft | Qt::AlignTop);
    boxText(p, QRect(kLeft + 520, 256, 430, 36), texts.Time);
    boxText(p, QRect(kLeft + 520, 296, 430, 36), texts.LightSource);

    // Index boxes.
    const struct {
        QRect frame;
        QString value;
        QString caption;
    } boxes[] = {
        {QRect(kLeft + 1010, 240, 240, 255), texts.RfBox, QStringLiteral("Fidelity index Rf")},
        {QRect(kLeft + 1270, 240, 240, 255), texts.RgBox, QStringLiteral("Gammut index Rg")},
    };
    for (const auto& b : boxes) {
        p.setPen(QPen(Qt::black, 2));
        p.drawRect(b.frame);
        p.setFont(f.Index);
        // For a 240 x 255 frame the value area is 232 x 115 from 30 px down and the caption area
        // 232 x 55 from 160 px down, leaving the bottom 40 px empty.
        valueText(p, b.frame.adjusted(4, 30, -4, -110), b.value);
        p.setFont(f.Text);
        boxText(p, b.frame.adjusted(4, 160, -4, -40), b.caption, Qt::AlignCenter);
    }

    // Footer.
    const int y = 1760;
    // The footer rule sits at y = 1760; its text rows follow 40 px apart.
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(kLeft, y, kLeft + kBandWidth, y);
    p.setFont(f.Text);
    boxText(p, QRect(kLeft, y + 24, 1000, 36), texts.Company);
    boxText(p, QRect(kLeft, y + 64, 1000, 36), texts.Address);
    boxText(p, QRect(kLeft, y + 104, 1000, 36), texts.Postcode);
    boxText(p, QRect(kLeft, y + 144, 560, 36), texts.TestLocation);
    boxText(p, QRect(kLeft + 600, y + 144, 440, 36), texts.Date);
    // The phone number is centred above its own short rule at the footer's right end, with its
    // caption centred below that rule.
    boxText(p, QRect(kLeft + 1160, y + 64, 350, 36), texts.Phone, Qt::AlignCenter);
    p.drawLine(kLeft + 1160, y + 104, kLeft + 1510, y + 104);
    boxText(p, QRect(kLeft + 1160, y + 108, 350, 36),
            ReportCaption(info, QStringLiteral("QRLPhoneNumber")), Qt::AlignCenter);
}

// The report's hue charts mark each bar with its value as a whole number;
// a bar of no value keeps its kReportNoValue mark.
std::vector<TBar> wholeValueMarks(std::vector<TBar> bars) {
    for (TBar& bar : bars) {
        if (bar.Label == QLatin1String(kReportNoValue)) continue;
        // Zero decimals round the height: 73.6 gives "74", and -0.3 gives "-0", which is printed
        // as "0".
        const QString text = QString::number(bar.Height, 'f', 0);
        bar.Label = text == QLatin1String("-0") ? QStringLiteral("0") : text;
    }
    return bars;
}

// The report's charts: white, light grey grid, black Calibri labels.
TChartStyle reportChartStyle(const TFonts& f) {
    TChartStyle style;
    // Only the grid colour, fonts and decimal separator are set; the rest is the TChartStyle
    // default, and the title font is a bold copy of the small font.
    style.Grid = QColor(200, 200, 200);
    style.Font = f.Small;
    style.MarkFont = f.Small;
    style.TitleFont = f.Small;
    style.TitleFont.setBold(true);
    style.DecimalSeparator = decimalSeparator();
    return style;
}

QColor wavelengthColour(double nm) {
    const TColor c = WavelengthToColor(static_cast<float>(nm));
    // TColor holds red in its lowest byte, green in the next and blue above it.
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

}  // namespace

TReportInformation ReportInformation(const TSPTankItem& item, const TQRItemInfo& info) {
    // The time is read once and split into the clock time and date texts further down.
    const QString time = FieldText(item.Time);
    TReportInformation t;
    const auto caption = [&](const char* name) { return ReportCaption(info, QLatin1String(name)); };
    const auto labelled = [&](const char* name, const QString& value) {
        return LabelledText(caption(name), value);
    };
    t.Company = labelled("QRLCompany", info.Company);
    t.Address = labelled("QRLAdr", info.Address);
    t.Postcode = labelled("QRLPost", info.PostcodeTown);
    t.TestLocation = labelled("QRLTestLoc", info.TestLocation);
    t.User = labelled("QRLUser", info.UserName);
    t.LightSource = labelled("QRLLit", info.LightSource);
    t.Model = labelled("QRLMdl", FieldText(item.Model) +
                                     SubModelSuffix(item.Result ? item.Result->IdText : nullptr));
    t.Time = labelled("QRLTime", ItemClockText(time));
    t.Date = labelled("QRLDate", ItemDateText(time));
    t.Phone = info.Phone;
    t.Memo = info.Memo;
    // Without a result RfBox and RgBox stay empty; missing Rf or Rg values print as "Rf N/A" or
    // "Rg N/A".
    if (item.Result) {
        t.RfBox = QStringLiteral("Rf ") + fixed1(item.Result->Rf);
        t.RgBox = QStringLiteral("Rg ") + fixed1(item.Result->Rg);
    }
    return t;
}

TClosedPolygon DistortionPolygon(const THuePoints& reference, const THuePoints& test, int w,
                                 int h) {
    // w / 2 is integer division, so an odd width puts the centre half a pixel left: 461 gives 230.
    const double cx = w / 2;
    const double cy = h / 2;
    const auto mapped = [&](const std::array<float, 2>& a) {
        // Maps hue coordinates -1.5..1.5 onto 0..w across, and 1.5..-1.5 onto 0..h downward: (0,
        // 0) on a 460 square lands at (230, 230), (1.5, 1.5) at (460, 0).
        return QPointF(std::fabs((a[0] + 1.5) / 3.0) * w, std::fabs((a[1] - 1.5) / 3.0) * h);
    };
    const auto distance = [&](QPointF a) { return std::hypot(a.x() - cx, a.y() - cy); };
    TClosedPolygon inner{};
    for (int i = 0; i < kHueBinCount; ++i) {
        // j wraps, so the last bin's edge closes back to bin 0.
        const int j = (i + 1) % kHueBinCount;
        const QPointF ri = mapped(reference[i]), rj = mapped(reference[j]);
        const QPointF ti = mapped(test[i]), tj = mapped(test[j]);
        // Distances are measured from the image centre, and only their comparison picks the
        // vertex.
        const double rI = distance(ri), rJ = distance(rj), tI = distance(ti), tJ = distance(tj);
        // Vertex i is the start of edge i (edge i - 1 ends there too; the start is kept).
        if (tI > rI && tJ > rJ) {
            inner[i] = ri;
        } else if (tI > rI && tJ < rJ) {
            inner[i] = ri;
        } else if (tI < rI && tJ > rJ) {
            inner[i] = ti;
        } else {
            inner[i] = ti;
        }
    }
    // The closing copy of vertex 0 lets edge e always run from polygon[e] to polygon[e + 1].
    inner[kHueBinCount] = inner[0];
    return inner;
}

void GreyOutsidePolygon(QImage& picture, const TClosedPolygon& polygon) {
    // Pixels are written as QRgb through scanLine, so only the two 32-bit formats are used as they
    // are; any other is converted to RGB32 first.
    if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    const QRgb grey = kMediumGrey.rgb();
    const int w = picture.width();
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        // Along a row the signed area of each edge with the point is a + b x.
        std::array<double, kHueBinCount> a{}, b{};
        for (int e = 0; e < kHueBinCount; ++e) {
            const QPointF& p0 = polygon[e];
            const QPointF& p1 = polygon[e + 1];
            b[e] = -(p1.y() - p0.y());
            // This is the cross product of the edge direction with (x - p0.x, y - p0.y), split
            // into a row constant and a slope so each pixel costs one multiply-add per edge.
            a[e] = (p1.x() - p0.x()) * (y - p0.y()) + (p1.y() - p0.y()) * p0.x();
        }
        for (int x = 0; x < w; ++x) {
            bool positive = false;
            bool negative = false;
            for (int e = 0; e < kHueBinCount; ++e) {
                const double s = a[e] + b[e] * x;
                positive |= s > 0;
                negative |= s < 0;
            }
            // A pixel is greyed when edges disagree on its side, some positive and some negative;
            // for a convex polygon of either winding that is the outside. A zero (on an edge's
            // line) counts for neither side.
            if (positive && negative) line[x] = grey;
        }
    }
}

void DrawDistortionGraphic(QImage& picture, const THuePoints& reference, const THuePoints& test) {
    // A null wheel leaves nothing to draw on.
    if (picture.isNull()) return;
    for (int i = 0; i < kHueBinCount; ++i) {
        // A missing point leaves the picture as it is.
        if (!HuePointDrawable(reference[i][0], reference[i][1]) ||
            !HuePointDrawable(test[i][0], test[i][1]))
            return;
    }
    // Converted before drawing so GreyOutsidePolygon can write 32-bit pixels directly.
    picture = picture.convertToFormat(QImage::Format_RGB32);
    const int w = picture.width();
    const int h = picture.height();
    const TClosedPolygon inner = DistortionPolygon(reference, test, w, h);
    const auto whole = [](QPointF a) {
        return QPoint(static_cast<int>(a.x()), static_cast<int>(a.y()));
    };
    {
        QPainter p(&picture);
        p.setBrush(Qt::NoBrush);
        // The thick grey outline is drawn before the greying, so its outer half falls in the
        // greyed area and only its inner half shows as a border.
        p.setPen(QPen(kMediumGrey, 8));
        for (int i = 0; i < kHueBinCount; ++i) p.drawLine(whole(inner[i]), whole(inner[i + 1]));
    }
    GreyOutsidePolygon(picture, inner);
    QPainter p(&picture);
    // The reference polygon is drawn last, in black over both, through HuePointToPixel rather than
    // the local mapping.
    p.setPen(QPen(Qt::black, 8));
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    for (int i = 0; i < kHueBinCount; ++i) {
        const int j = (i + 1) % kHueBinCount;
        p.drawLine(HuePointToPixel(reference[i][0], reference[i][1], fw, fh),
                   HuePointToPixel(reference[j][0], reference[j][1], fw, fh));
    }
}

QImage DrawSpectrumPicture(const TMeasureResult& result, QSize size,
                           const TWavelengthColour& colourOf) {
    // The picture starts white, so a missing spectrum still gives a framed empty chart with its
    // titles.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    const TSpectrum* spectrum = result.Spectrum;
    QPainter p(&image);
    p.setFont(ReportFont("Calibri", 11));
    // For page 1's 1400 x 600 picture the plot is 1290 x 490 from (80, 40), leaving room for value
    // labels on the left and wavelength labels and the axis title below.
    const QRect plot(80, 40, size.width() - 110, size.height() - 110);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 4, size.width(), 30), Qt::AlignHCenter, QStringLiteral("mWm-2"));
    p.drawText(QRect(plot.left(), size.height() - 34, plot.width(), 30), Qt::AlignHCenter,
               QStringLiteral("wavelength(nm)"));
    if (!spectrum) {
        p.drawRect(plot);
        return image;
    }
    const float start = spectrum->StartNm;
    const float end = spectrum->EndNm;
    // A missing peak value makes every point 0, and top then becomes 1.
    const float peak = missing(result.PeakValue) ? 0.0f : result.PeakValue;
    // n + 1 points from trunc(end - start), never more than the stored values.
    int n = std::isfinite(end - start) && end > start
                ? static_cast<int>(std::min(end - start, 100000.0f))
                : -1;
    n = std::min(n, std::min(spectrum->Count, kSpectrumCapacity) - 1);
    double top = 0.0;
    for (int i = 0; i <= n; ++i) {
        const double v = static_cast<double>(spectrum->Values[i]) * peak;
        if (std::isfinite(v)) top = std::max(top, v);
    }
    // Keeps the y scale from dividing by zero when no value is positive.
    if (top <= 0.0) top = 1.0;
    const double x0 = start;
    // With a single point (n = 0) the x range is widened to 1 nm so xPix does not divide by zero.
    const double x1 = n > 0 ? start + n : start + 1;
    const auto xPix = [&](double nm) { return plot.left() + (nm - x0) / (x1 - x0) * plot.width(); };
    // The y axis runs to 110% of the highest value, leaving headroom above the peak.
    const auto yPix = [&](double v) { return plot.bottom() - v / (top * 1.1) * plot.height(); };
    // Grid and axis labels.
    p.setPen(QPen(QColor(210, 210, 210), 1));
    // Six grid lines from 0 to top * 1.1, each labelled with three significant digits in the
    // system separator.
    for (int k = 0; k <= 5; ++k) {
        const double v = top * 1.1 * k / 5;
        const int y = static_cast<int>(yPix(v));
        p.drawLine(plot.left(), y, plot.right(), y);
        p.setPen(Qt::black);
        p.drawText(
            QRect(0, y - 10, plot.left() - 6, 20), Qt::AlignRight | Qt::AlignVCenter,
            QString::number(v, 'g', 3).replace(QLatin1Char('.'), QLatin1Char(decimalSeparator())));
        p.setPen(QPen(QColor(210, 210, 210), 1));
    }
    // Wavelength lines every 50 nm from the first multiple of 50 not below the start: a start of
    // 380 gives 400, 450 and so on up to x1.
    for (int nm = static_cast<int>(std::ceil(x0 / 50.0)) * 50; nm <= x1; nm += 50) {
        const int x = static_cast<int>(xPix(nm));
        p.drawLine(x, plot.top(), x, plot.bottom());
        p.setPen(Qt::black);
        p.drawText(QRect(x - 30, plot.bottom() + 4, 60, 20), Qt::AlignHCenter, QString::number(nm));
        p.setPen(QPen(QColor(210, 210, 210), 1));
    }
    // The area: each nanometre in its own colour, opaque.
    TSpectrumCurve curve;
    curve.Opacity = 1;
    for (int i = 0; i <= n; ++i) {
        const double v = static_cast<double>(spectrum->Values[i]) * peak;
        curve.Points.emplace_back(start + i, std::isfinite(v) ? std::min(v, top) : 0.0);
        // A caller's colour function, when set, replaces the built-in wavelength colours.
        curve.Colours.push_back(colourOf ? colourOf(start + i) : wavelengthColour(start + i));
    }
    DrawSpectrumFill(p, TSpectrumFrame{plot, x0, x1, 0.0, top * 1.1}, curve);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(plot);
    return image;
}

namespace {

// A page with the parts both pages share, the rest drawn by body.
template <typename Body>
void paintPage(QPainter& p, const TSPTankItem& item, const TQRItemInfo& info, Body body) {
    // An item without a result draws nothing at all, not even the shared parts.
    if (!item.Result) return;
    const TFonts f;
    // save and restore keep the body's pen, font and render hints from reaching the caller's
    // painter.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    drawCommon(p, item, info, f);
    body(p, *item.Result, f);
    p.restore();
}

QImage pageImage(const TPagePaint& paint) {
    QImage page = NewPageImage();
    // A page image that cannot be made is returned null without painting.
    if (page.isNull()) return page;
    QPainter p(&page);
    paint(p);
    return page;
}

}  // namespace

QImage DrawTm30ReportPage1(const TSPTankItem& item, const TQRItemInfo& info, const QImage& wheel,
                           const TWavelengthColour& colourOf) {
    // Same painting as the PDF export, onto a fresh page image.
    return pageImage([&](QPainter& p) { PaintTm30ReportPage1(p, item, info, wheel, colourOf); });
}

QImage DrawTm30ReportPage2(const TSPTankItem& item, const TQRItemInfo& info) {
    return pageImage([&](QPainter& p) { PaintTm30ReportPage2(p, item, info); });
}

void PaintTm30ReportPage1(QPainter& painter, const TSPTankItem& item, const TQRItemInfo& info,
                          const QImage& wheel, const TWavelengthColour& colourOf) {
    paintPage(painter, item, info, [&](QPainter& p, const TMeasureResult& r, const TFonts& f) {
        p.setFont(f.Heading);
        boxText(p, QRect(kLeft, 516, 600, 40), ReportCaption(info, QStringLiteral("QRLSp")));
        // The 1400-pixel picture at kLeft + 55 sits nearly centred in the 1511-pixel band.
        p.drawImage(QPoint(kLeft + 55, 560), DrawSpectrumPicture(r, QSize(1400, 600), colourOf));

        boxText(p, QRect(kLeft, 1176, 800, 40), QStringLiteral("General Color Rendition"));
        THuePoints reference{}, test{};
        // Both point sets start zeroed and are filled from the result; the vector and distortion
        // graphics both draw from them.
        Tm30VectorPoints(r, reference, test);
        const TTm30VectorStyle vectorStyle = PaperTm30VectorStyle();
        DrawTm30VectorGraphic(p, QRectF(kLeft + 10, 1220, 460, 460), wheel, QSizeF(460, 460),
                              QPointF(), &reference, &test, vectorStyle);
        // The distortion graphic works on its own scaled copy, so the wheel given to the vector
        // graphic stays unchanged; a null wheel scales to a null image, which draws nothing.
        QImage distortion = wheel.scaled(460, 460, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        DrawDistortionGraphic(distortion, reference, test);
        p.drawImage(QPoint(kLeft + 510, 1220), distortion);
        p.setFont(f.Text);
        // The caption lies over the top of the distortion picture, 2 px below its edge.
        boxText(p, QRect(kLeft + 510, 1222, 460, 30), QStringLiteral("Color distortion graphics"),
                Qt::AlignCenter);

        // The Rf-Rg plot takes the right part of the row, its point marked in red.
        DrawRfRgPlot(p, QRectF(kLeft + 1010, 1220, 500, 460), r.Rf, r.Rg, RfRgLabel(r.Rf, r.Rg),
                     QColor(255, 0, 0), reportChartStyle(f));

        // Legend under the vector graphic, in the colours of its polygons.
        p.setFont(f.Text);
        boxText(p, QRect(kLeft + 10, 1690, 140, 36), QStringLiteral("reference :"));
        // The swatches take the same vectorStyle colours passed to DrawTm30VectorGraphic, so the
        // legend matches the polygons.
        p.fillRect(QRect(kLeft + 150, 1698, 60, 20), vectorStyle.Reference);
        boxText(p, QRect(kLeft + 240, 1690, 80, 36), QStringLiteral("test :"));
        p.fillRect(QRect(kLeft + 320, 1698, 60, 20), vectorStyle.Test);
    });
}

void PaintTm30ReportPage2(QPainter& painter, const TSPTankItem& item, const TQRItemInfo& info) {
    paintPage(painter, item, info, [&](QPainter& p, const TMeasureResult& r, const TFonts& f) {
        p.setFont(f.Heading);
        boxText(p, QRect(kLeft, 516, 800, 40), QStringLiteral("Color Rendition by Hue"));
        QStringList bins;
        for (int j = 1; j <= kHueBinCount; ++j) bins << QString::number(j);
        const TChartStyle style = reportChartStyle(f);
        TBarChart rfHue;
        rfHue.Bars = wholeValueMarks(RfHueBars(r, decimalSeparator()));
        rfHue.Categories = bins;
        rfHue.BottomTitle = QStringLiteral("Hue Angle Bin(j)");
        rfHue.LeftTitle = QStringLiteral("Fidelity Index, Rfh,j");
        DrawBarChart(p, QRectF(kLeft, 560, 500, 535), rfHue, style);
        // The chroma chart copies rfHue for its categories and bottom title, then replaces the
        // bars and left title and turns on Fit.
        TBarChart chroma = rfHue;
        chroma.Bars = wholeValueMarks(ChromaShiftBars(r, decimalSeparator()));
        chroma.Fit = true;
        chroma.LeftTitle = QStringLiteral("Change of Chroma (%)");
        DrawBarChart(p, QRectF(kLeft + 520, 560, 500, 535), chroma, style);
        // Hue-bin table.
        const int tx = kHueTableX;
        // The first data row then starts at kHueTableRowsY (ty + 66); the "Graphic shifts" banner
        // spans the Chroma and Hue columns above the headings.
        const int ty = kHueTableRowsY - 66;
        p.setPen(QPen(Qt::black, 1));
        p.setFont(f.Small);
        p.drawRect(QRect(tx + 112, ty, 174, 30));
        boxText(p, QRect(tx + 112, ty, 174, 30), QStringLiteral("Graphic shifts (%)"),
                Qt::AlignCenter);
        const QStringList headings = {QStringLiteral("Hue Bin"), QStringLiteral("Rf"),
                                      QStringLiteral("Chroma"), QStringLiteral("Hue")};
        const int columnX[] = {tx, tx + 25, tx + 112, tx + 199};
        const int columnW[] = {25, 87, 87, 87};
        for (int c = 0; c < 4; ++c)
            boxText(
                p,
                QRect(columnX[c] - (c == 0 ? 20 : 0), ty + 34, columnW[c] + (c == 0 ? 40 : 0), 28),
                headings[c], Qt::AlignCenter);
        QFont cell = ReportFont("Calibri", 12, true);
        p.setFont(cell);
        for (int j = 1; j <= kHueBinCount; ++j) {
            // Rows are 29 px apart and 27 px high, leaving a 2-px gap between coloured cells.
            const int y = ty + 66 + (j - 1) * 29;
            const QString texts[] = {
                QString::number(j), fixed1(r.RfHue[j - 1]),
                missing(r.ChromaShift[j - 1])
                    ? QString::fromLatin1(kReportNoValue)
                    : fixed1(r.ChromaShift[j - 1] * 100.0f) + QStringLiteral("%"),
                missing(r.HueShift[j - 1])
                    ? QString::fromLatin1(kReportNoValue)
                    : fixed1(r.HueShift[j - 1] * 100.0f) + QStringLiteral("%")};
            // Only the bin column takes the bin's colour.
            p.fillRect(QRect(columnX[0], y, columnW[0], 27), HueBinColor(j));
            for (int c = 0; c < 4; ++c) {
                p.setPen(Qt::black);
                valueText(p, QRect(columnX[c], y, columnW[c], 27), texts[c]);
            }
        }
        p.setPen(QPen(Qt::black, 1));
        // The outline covers 16 rows of 29 px plus 4 px, starting 2 px above the first row.
        p.drawRect(QRect(tx, ty + 64, 286, 16 * 29 + 4));

        p.setFont(f.Heading);
        boxText(p, QRect(kLeft, 1150, 800, 40), QStringLiteral("Color Fidelity by Sample "));
        {
            QStringList samples;
            for (int i = 1; i <= kSampleCount; ++i) samples << QStringLiteral("CES%1").arg(i);
            TBarChart chart;
            chart.Bars = SampleBars(r);
            // The labels are cleared, so the sample bars carry no value marks.
            for (TBar& bar : chart.Bars) bar.Label.clear();
            chart.Categories = samples;
            chart.TurnCategories = true;
            chart.LeftTitle = QStringLiteral("Fidelity Index, Rf");
            DrawBarChart(p, QRectF(kLeft + 57, 1194, 1397, 548), chart, reportChartStyle(f));
        }
    });
}

bool TTm30Report::ExportPage1(const TSPTankItem& item, const TQRItemInfo& info) {
    // The wheel is loaded once before painting; ColourOf colours the spectrum picture.
    const QImage wheel = LoadTm30Picture();
    return SavePageAsPdf(
        kA2PagePixels, [&](QPainter& p) { PaintTm30ReportPage1(p, item, info, wheel, ColourOf); },
        ReportPageFileName(info.FileName, QStringLiteral("_p1")));
}

bool TTm30Report::ExportPage2(const TSPTankItem& item, const TQRItemInfo& info) {
    return SavePageAsPdf(
        kA2PagePixels, [&](QPainter& p) { PaintTm30ReportPage2(p, item, info); },
        ReportPageFileName(info.FileName, QStringLiteral("_p2")));
}

QImage LoadTm30Picture() {
    const QString path = ResourcePath(QLatin1String(kHueWheelFile));
    QImage picture(path);
    // A missing or unreadable file is logged and replaced by a hue wheel drawn at kHueWheelSide,
    // so the page still has its background.
    if (picture.isNull()) {
        LogWarning(
            "tm30",
            QStringLiteral("picture %1 missing or unreadable; drawing the hue wheel").arg(path));
        picture = DrawHueWheel(kHueWheelSide);
    }
    return picture;
}
