#include "reports/measurement_report.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "app/settings/app_log.h"
#include "app/settings/app_paths.h"
#include "app/settings/save_file.h"
#include "app/store/model_traits.h"
#include "app/store/qr_item_info.h"
#include "app/store/quantity_text.h"
#include "app/store/sp_tank_q.h"
#include "app/window/cie_pictures.h"
#include "colour/observers.h"
#include "colour/records.h"
#include "colour/wavelength_color.h"
#include "colour/xy_to_uv.h"
#include "reports/page_canvas.h"
#include "reports/report_page_draw.h"
#include "reports/report_texts.h"
#include "reports/save_page_as_pdf.h"

namespace {

constexpr char kModule[] = "report";

QString text(const std::string& s) { return QString::fromStdString(s); }

using TFormat = std::string& (*)(std::string&, float, char);

}  // namespace

// ---- Labels ----------------------------------------------------------------

void TReportLabels::Add(const QString& name, const QString& design, const QString& className) {
    items_.push_back({name, className, design, design});
}

QString TReportLabels::Text(const QString& name) const {
    for (const TReportLabel& l : items_)
        if (l.Name == name) return l.Caption;
    return QString();
}

void TReportLabels::SetText(const QString& name, const QString& caption) {
    for (TReportLabel& l : items_)
        if (l.Name == name) l.Caption = caption;
}

void TReportLabels::ApplyReportLanguage(const QString& langCode, const IniFile* langIni) {
    TQRItemInfo info;
    info.LangCode = langCode;
    info.LangIni = langIni;
    for (TReportLabel& l : items_)
        if (IsTranslatedReportLabel(l.Class, l.Name))
            l.Caption = ReportCaption(info, l.Name, l.Design);
}

// ---- Planckian locus ---------------------------------------------------------

TPlanckLocus BuildPlanckLocus() {
    static TSpectrum xbar, ybar, zbar;
    static const bool loaded = SpcGetObserver(&xbar, &ybar, &zbar, kObserverCie1931) == 0;
    // The functions at 5 nm from 380 to 780 nm, each to four decimals.
    double cmf[81][3] = {};
    if (loaded) {
        const TSpectrum* tables[3] = {&xbar, &ybar, &zbar};
        for (int i = 0; i < 81; ++i) {
            const double nm = 380 + 5 * i;
            for (int c = 0; c < 3; ++c) {
                const TSpectrum& t = *tables[c];
                const double step = t.Step > 0 ? t.Step : 1.0;
                const long k = std::lround((nm - t.StartNm) / step);
                const double v = k >= 0 && k < t.Count && k < kSpectrumCapacity
                                     ? t.Values[k] * (t.Scale > 0 ? 1.0 : 1.0)
                                     : 0.0;
                cmf[i][c] = std::round(v * 1e4) / 1e4;
            }
        }
    }
    constexpr double c1 = 3.74183e-16;
    constexpr double c2 = 0.014388;
    TPlanckLocus locus{};
    for (int k = 0; k < kLocusRows; ++k) {
        const double T = 1000.0 + 50.0 * k;
        double X = 0, Y = 0, Z = 0;
        for (int i = 0; i < 81; ++i) {
            const double l = (380 + 5 * i) * 1e-9;
            const double m = c1 * std::pow(l, -5) / (std::exp(c2 / (l * T)) - 1);
            X += m * cmf[i][0];
            Y += m * cmf[i][1];
            Z += m * cmf[i][2];
        }
        const double sum = X + Y + Z;
        const double x = sum > 0 ? X / sum : 0;
        const double y = sum > 0 ? Y / sum : 0;
        double u = 0, v = 0;
        XyToUv(x, y, u, v);
        locus[k] = {static_cast<float>(T), static_cast<float>(x), static_cast<float>(y),
                    static_cast<float>(u), static_cast<float>(v)};
    }
    return locus;
}

// ---- Isotemperature lines ------------------------------------------------------

const std::array<TIsoTempRow, 12> kIsoTempTableUv = {{{20000, 0.18388, 0.27709, -0.32675},
                                                      {10000, 0.19032, 0.29326, -0.47888},
                                                      {6667, 0.19962, 0.30921, -0.70471},
                                                      {5000, 0.21142, 0.32312, -1.0182},
                                                      {4000, 0.22511, 0.33439, -1.4512},
                                                      {3333, 0.2401, 0.34308, -2.0637},
                                                      {2857, 0.25591, 0.34951, -2.9641},
                                                      {2500, 0.27218, 0.35407, -4.3633},
                                                      {2222, 0.28863, 0.35714, -6.7262},
                                                      {2000, 0.30505, 0.35907, -11.324},
                                                      {1818, 0.32129, 0.36011, -23.325},
                                                      {1667, 0.33724, 0.36051, -116.45}}};

const std::array<TIsoTempRow, 12> kIsoTempTableXy = {{{20000, 0.25645, 0.25763, -1.01403},
                                                      {10000, 0.28063, 0.28828, -1.93507},
                                                      {6667, 0.31101, 0.32116, -6.18336},
                                                      {5000, 0.3451, 0.35162, 11.17883},
                                                      {4000, 0.38045, 0.37676, 3.6873},
                                                      {3333, 0.41502, 0.39535, 2.44455},
                                                      {2857, 0.44746, 0.40742, 1.92863},
                                                      {2500, 0.47701, 0.41368, 1.64291},
                                                      {2222, 0.50338, 0.41525, 1.45962},
                                                      {2000, 0.52669, 0.41331, 1.33101},
                                                      {1818, 0.54712, 0.40882, 1.23522},
                                                      {1667, 0.56508, 0.40271, 1.16074}}};

QPointF ReportDiagramPoint(int width, int height, double a, double b) {
    const int m = static_cast<int>(width * 0.0625);
    const int mh = static_cast<int>(height * 0.0390625);
    const double px = (width - m) * a + m;
    const double py = (height - mh) * b + mh;
    return QPointF(px, height - py);
}

std::vector<TIsoTempMark> IsoTempMarks(int kind, int width, int height) {
    std::vector<TIsoTempMark> marks;
    const bool uv = kind == kCieKind1976;
    for (const TIsoTempRow& row : uv ? kIsoTempTableUv : kIsoTempTableXy) {
        const double b = uv ? row.B * 1.5 : row.B;
        // dv'/du' = 1.5 dv/du on the CIE 1976 diagram.
        const double slope = uv ? row.Slope * 1.5 : row.Slope;
        const QPointF c = ReportDiagramPoint(width, height, row.A, b);
        const double px = c.x();
        const double py = height - c.y();
        const double t = std::atan(slope);
        TIsoTempMark mark;
        mark.Centre = c;
        mark.End1 = QPointF(px + 30 * std::cos(t), height - (py + 30 * std::sin(t)));
        mark.End2 = QPointF(px - 30 * std::cos(t), height - (py - 30 * std::sin(t)));
        const double s = slope > 0 ? -1.0 : 1.0;
        mark.LabelOrigin = QPointF(std::trunc(px - 70 * s * std::cos(t - M_PI / 18)),
                                   std::trunc(height - (py - 70 * s * std::sin(t - M_PI / 18))));
        mark.SlopeAngle = t;
        mark.TextAngle = slope > 0 ? t + M_PI : t;
        mark.Text = QString::number(row.Label) + QLatin1Char('K');
        marks.push_back(mark);
    }
    return marks;
}

// ---- Diagrams --------------------------------------------------------------------

void DrawCieGrid(QImage& picture, char sep) {
    const int w = picture.width();
    const int h = picture.height();
    if (w < 1 || h < 1) return;
    const double mx = w * 32.0 / 512.0;
    const double my = h * 20.0 / 512.0;
    QPainter p(&picture);
    p.setPen(QPen(QColor(160, 160, 164), 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    QFont font = ReportFont(QStringLiteral("Calibri"), 12);
    font.setPixelSize(12 * 96 / 72);
    p.setFont(font);
    const auto label = [&](int i) {
        std::string s;
        return i == 0 ? QStringLiteral("0")
                      : QStringLiteral("0") + QLatin1Char(sep) + QString::number(i);
    };
    const double stepx = (w - mx) * 0.1;
    for (int i = 0; i < 10; ++i) {
        const int x = static_cast<int>(i * stepx + mx);
        p.drawLine(x, 0, x, h);
        p.drawText(QPoint(static_cast<int>(i * stepx + mx + 5), h - 15 + p.fontMetrics().ascent()),
                   label(i));
    }
    const double stepy = (h - my) * 0.1;
    for (int i = 0; i < 10; ++i) {
        const int y = static_cast<int>(h - my - i * stepy);
        p.drawLine(0, y, w, y);
        p.drawText(QPoint(5, static_cast<int>(h - my - i * stepy - 18) + p.fontMetrics().ascent()),
                   label(i));
    }
}

QImage CutZoomWindow(const QImage& diagram, QPointF centre, QSize size, QColor fill) {
    QImage zoom(size, QImage::Format_RGB32);
    if (zoom.isNull()) return zoom;
    zoom.fill(fill);
    if (!std::isfinite(centre.x()) || !std::isfinite(centre.y())) return zoom;
    const QImage source = diagram.format() == QImage::Format_RGB32
                              ? diagram
                              : diagram.convertToFormat(QImage::Format_RGB32);
    const double limit = 1e7;
    const double col = std::clamp(centre.x() - size.width() / 2, -limit, limit);
    const double row0 = std::clamp(centre.y() - size.height() / 2, -limit, limit);
    const long c0 = static_cast<long>(col);
    for (int r = 0; r < size.height(); ++r) {
        const long sr = static_cast<long>(row0 + r);
        if (sr < 0 || sr >= source.height()) continue;
        const long from = std::max(0L, c0);
        const long to = std::min<long>(source.width(), c0 + size.width());
        if (from >= to) continue;
        const auto* src = reinterpret_cast<const QRgb*>(source.constScanLine(static_cast<int>(sr)));
        auto* dst = reinterpret_cast<QRgb*>(zoom.scanLine(r));
        std::memcpy(dst + (from - c0), src + from, static_cast<size_t>(to - from) * sizeof(QRgb));
    }
    return zoom;
}

TCieDiagramPictures DrawCieDiagram(const QImage& background, int kind, double a, double b,
                                   const TPlanckLocus& locus, QSize wholeSize, QSize zoomSize,
                                   char sep) {
    QImage diagram;
    if (background.isNull()) {
        diagram = QImage(kDiagramSide, kDiagramSide, QImage::Format_RGB32);
        diagram.fill(Qt::white);
    } else {
        diagram = background.convertToFormat(QImage::Format_RGB32);
    }
    const int W = diagram.width();
    const int H = diagram.height();
    const bool uv = kind == kCieKind1976;
    {
        QPainter p(&diagram);
        p.setPen(QPen(QColor(255, 0, 0), 5));
        QPolygon line;
        for (const TLocusRow& r : locus) {
            const QPointF q = ReportDiagramPoint(W, H, uv ? r.U : r.X, uv ? r.V : r.Y);
            line << QPoint(static_cast<int>(q.x()), static_cast<int>(q.y()));
        }
        p.drawPolyline(line);
    }
    const QPointF point = ReportDiagramPoint(W, H, a, b);
    const bool drawable = std::isfinite(point.x()) && std::isfinite(point.y()) &&
                          std::fabs(point.x()) < 1e6 && std::fabs(point.y()) < 1e6;
    if (drawable) {
        QPainter p(&diagram);
        p.setPen(QPen(QColor(0, 0, 255), 5));
        p.drawLine(QPointF(point.x() + 40, point.y()), QPointF(point.x() - 40, point.y()));
        p.drawLine(QPointF(point.x(), point.y() + 40), QPointF(point.x(), point.y() - 40));
    }
    TCieDiagramPictures out;
    const int side = wholeSize.width();
    out.Whole = diagram.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    DrawCieGrid(out.Whole, sep);
    {
        QPainter p(&diagram);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setPen(QPen(Qt::black, 2));
        p.setBrush(Qt::NoBrush);
        QFont font = ReportFont(QStringLiteral("Calibri"), 10);
        font.setPixelSize(10 * 96 / 72);
        p.setFont(font);
        for (const TIsoTempMark& m : IsoTempMarks(kind, W, H)) {
            p.drawLine(m.End1, m.End2);
            p.save();
            p.translate(m.LabelOrigin);
            p.rotate(-m.TextAngle * 180.0 / M_PI);
            p.drawText(QPointF(0, p.fontMetrics().ascent()), m.Text);
            p.restore();
        }
    }
    out.Zoom = drawable ? CutZoomWindow(diagram, point, zoomSize, Qt::white)
                        : CutZoomWindow(diagram, QPointF(NAN, NAN), zoomSize, Qt::white);
    return out;
}

// ---- Feature box ---------------------------------------------------------------

std::vector<TFeatureField> FeatureFields(const TSPTankItem& item, char sep) {
    std::vector<TFeatureField> fields;
    const TMeasureResult* r = item.Result;
    if (!r) return fields;
    const QString two = QStringLiteral(":  ");
    const QString one = QStringLiteral(": ");
    std::string s;
    const auto add = [&](int row, int col, const char* nameLabel, const QString& name,
                         const char* valueLabel, const QString& value) {
        fields.push_back(
            {row, col, QLatin1String(nameLabel), name, QLatin1String(valueLabel), value});
    };
    const auto fmt = [&](TFormat f, float v) { return text(f(s, v, sep)); };
    const QString lumUnit = item.UnitFlag ? QStringLiteral(" nits") : QStringLiteral(" lx");
    const bool flicker = ModelTraitsOf(FieldText(item.Model)).Flicker;
    const QString itime =
        r->IntegrationTime == -999
            ? QStringLiteral(": N/A")
            : one + fmt(&FormatFixed0, static_cast<float>(r->IntegrationTime)) +
                  (r->TimeInMicroseconds ? QStringLiteral(" us") : QStringLiteral(" ms"));
    // Columns: 0 CCT..., 1 x10..., 2 deltas, 3 wavelengths and indexes, 4 photon flux,
    // 5 S/P ... , 6 and 7 the special rendering indexes.
    const float* R = r->CriR;
    const auto rv = [&](int k) { return two + fmt(&FormatFixed1, R[k - 1]); };
    const auto rn = [](int k) { return QStringLiteral("R%1").arg(k); };

    add(0, 0, "QRLabel33", "CCT", "vcct",
        one + fmt(&FormatFixed0, static_cast<float>(r->Cct)) + " K");
    add(0, 1, "QRLabel167", "x10", "vx10", two + fmt(&FormatFixed4, r->Yxy10[1]));
    add(0, 2, "QRLabel35", "delta-x", "vdx", two + fmt(&FormatFixed4, r->DeltaX));
    add(0, 3, "QRLabel47", "LambdaD", "vld", two + fmt(&FormatFixed0, r->DominantWl) + " nm");
    add(0, 4, "QRLabel68", "PPFD", "vppfd", two + fmt(&FormatFloatAuto, r->Ppfd));
    add(0, 5, "QRLabel15", "S/P", "vsp", one + fmt(&FormatFixed2, r->SpRatio));
    add(0, 6, "QRLabel56", rn(3), "vr3", rv(3));
    add(0, 7, "QRLabel71", rn(10), "vr10", rv(10));

    add(1, 0, "QRLabel41", item.UnitFlag ? QStringLiteral("Lv") : QStringLiteral("LUX"), "vlux",
        one + fmt(&FormatFloatAuto, r->Lux) + lumUnit);
    add(1, 1, "QRLabel168", "y10", "vy10", two + fmt(&FormatFixed4, r->Yxy10[2]));
    add(1, 2, "QRLabel46", "delta-y", "vdy", two + fmt(&FormatFixed4, r->DeltaY));
    add(1, 3, "QRLabel54", "LambdaP", "vlp", two + fmt(&FormatFixed0, r->PeakWl) + " nm");
    add(1, 4, "QRLabel171", "PFD", "vpfd", two + fmt(&FormatFloatAuto, r->Pfd));
    add(1, 5, "QRLabel172", "IRR", "virr", two + fmt(&FormatFloatAuto, r->Irradiance) + " W/m^2");
    add(1, 6, "QRLabel63", rn(4), "vr4", rv(4));
    add(1, 7, "QRLabel40", rn(11), "vr11", rv(11));

    add(2, 0, "QRLabel43", "I-Time", "vtime", itime);
    add(2, 1, "QRLabel169", "u'10", "vu10", two + fmt(&FormatFixed4, r->Yupvp10[1]));
    add(2, 2, "QRLabel53", "delta-u'", "vdu", two + fmt(&FormatFixed4, r->DeltaUp));
    add(2, 3, "QRLabel67", "Purity", "vpty", two + fmt(&FormatFixed2, r->Purity * 100) + "%");
    add(2, 4, "QRLabel55", "PFD-B", "vpfdb", two + fmt(&FormatFloatAuto, r->PfdB));
    add(2, 5, "QRLabel16", "CQS", "vcqs", two + fmt(&FormatFixed1, r->CqsQa));
    add(2, 6, "QRLabel70", rn(5), "vr5", rv(5));
    add(2, 7, "QRLabel51", rn(12), "vr12", rv(12));

    add(3, 0, "QRLabel34", "x", "vx", two + fmt(&FormatFixed4, r->Yxy[1]));
    add(3, 1, "QRLabel170", "v'10", "vv10", two + fmt(&FormatFixed4, r->Yupvp10[2]));
    add(3, 2, "QRLabel60", "delta-v'", "vdv", two + fmt(&FormatFixed4, r->DeltaVp));
    add(3, 3, "QRLabel36", "fc", "vfc", two + fmt(&FormatFloatAuto, r->FootCandles));
    add(3, 4, "QRLabel48", "PFD-G", "vpfdg", two + fmt(&FormatFloatAuto, r->PfdG));
    add(3, 5, "QRLabel42", "CRI", "vcri", two + fmt(&FormatFixed1, r->CriRa));
    add(3, 6, "QRLabel39", rn(6), "vr6", rv(6));
    add(3, 7, "QRLabel58", rn(13), "vr13", rv(13));

    add(4, 0, "QRLabel45", "y", "vy", two + fmt(&FormatFixed4, r->Yxy[2]));
    add(4, 1, "QRLabel18", "X", "vxx", two + fmt(&FormatFixed2, r->Xyz[0]));
    add(4, 2, "QRLabel66", "Duv", "vduv", two + fmt(&FormatFixed4, r->Duv));
    add(4, 3, "QRLabel28", "Rf", "vrf", two + fmt(&FormatFixed1, r->Rf));
    add(4, 4, "QRLabel37", "PFD-R", "vpfdr", two + fmt(&FormatFloatAuto, r->PfdR));
    add(4, 5, "QRLabel26", "TLCI", "vtlci", two + fmt(&FormatFixed1, r->Tlci));
    add(4, 6, "QRLabel50", rn(7), "vr7", rv(7));
    add(4, 7, "QRLabel65", rn(14), "vr14", rv(14));

    add(5, 0, "QRLabel52", "u'", "vu", two + fmt(&FormatFixed4, r->Yupvp[1]));
    add(5, 1, "QRLabel20", "Y", "vyy", two + fmt(&FormatFixed2, r->Xyz[1]));
    add(5, 2, "QRLabel165", "MEL", "veml", one + fmt(&FormatFloatAuto, r->MelanopicLux) + lumUnit);
    add(5, 3, "QRLabel30", "Rg", "vrg", two + fmt(&FormatFixed1, r->Rg));
    add(5, 4, "QRLabel62", "PFD-UV", "vpfduv", two + fmt(&FormatFloatAuto, r->PfdUv));
    add(5, 5, "QRLabel38", rn(1), "vr1", rv(1));
    add(5, 6, "QRLabel57", rn(8), "vr8", rv(8));
    add(5, 7, "QRLabel72", rn(15), "vr15", rv(15));

    add(6, 0, "QRLabel59", "v'", "vv", two + fmt(&FormatFixed4, r->Yupvp[2]));
    add(6, 1, "QRLabel23", "Z", "vzz", two + fmt(&FormatFixed2, r->Xyz[2]));
    add(6, 2, "QRLabel61", "LambdaPV", "vlpv",
        two + fmt(&FormatFloatAuto, r->PeakValue) + " mW/m^2");
    add(6, 3, "QRLabel24", "GAI", "vgai", two + fmt(&FormatFixed1, r->Gai));
    add(6, 4, "QRLabel69", "PFD-FR", "vpfdfr", two + fmt(&FormatFloatAuto, r->PfdFr));
    add(6, 5, "QRLabel44", flicker ? QStringLiteral("Pct Flicker") : QString(), "vflk",
        flicker ? two + fmt(&FormatFixed2, r->PctFlicker * 100) + " %" : QString());
    add(6, 6, "QRLabel49", rn(2), "vr2", rv(2));
    add(6, 7, "QRLabel64", rn(9), "vr9", rv(9));
    return fields;
}

// ---- Pictures ---------------------------------------------------------------------

namespace {

QImage loadPicture(const QString& relative, bool drawn) {
    const QString path = ResourcePath(relative);
    QImage image;
    if (QFile::exists(path)) image.load(path);
    if (image.isNull())
        LogWarning(kModule, QStringLiteral("report picture %1 missing%2")
                                .arg(path, drawn ? QStringLiteral("; drawn instead")
                                                 : QStringLiteral("; left out")));
    return image;
}

}  // namespace

TReportPictures LoadReportPictures() {
    TReportPictures p;
    p.Cie1931 = loadPicture(QStringLiteral("images/ReportImg/cie1931.jpg"), true);
    if (p.Cie1931.isNull()) p.Cie1931 = DrawCieBackground(kCieKind1931, kDiagramSide);
    p.Cie1976 = loadPicture(QStringLiteral("images/ReportImg/cie1976.jpg"), true);
    if (p.Cie1976.isNull()) p.Cie1976 = DrawCieBackground(kCieKind1976, kDiagramSide);
    p.BoxInformation = loadPicture(QStringLiteral("images/ReportImg/box_information.jpg"), false);
    p.BoxBasic = loadPicture(QStringLiteral("images/ReportImg/box_basic.jpg"), false);
    p.BoxFeature = loadPicture(QStringLiteral("images/ReportImg/box_feature.jpg"), false);
    p.Logo = loadPicture(QStringLiteral("Logo.jpg"), false);
    return p;
}

// ---- Pages ------------------------------------------------------------------------

QImage TReportPage::DrawPage(const TSPTankItem& item, const TQRItemInfo& info) {
    Fill(item, info);
    QImage page = NewPageImage(kA2PagePixels);
    if (page.isNull()) return page;
    QPainter p(&page);
    Paint(p);
    return page;
}

bool TReportPage::ExportReport(const TSPTankItem& item, const TQRItemInfo& info) {
    Fill(item, info);
    // Kind 0 writes the page on an A4 sheet, any other kind on the page's own A2 sheet.
    const QSizeF sheet =
        info.ExportKind == 0 ? kPdfPageSizePt : QPageSize(QPageSize::A2).size(QPageSize::Point);
    return SavePageAsPdf(
        kA2PagePixels, [this](QPainter& p) { Paint(p); }, PageFile(info), sheet);
}

TfmTQRA2View::TfmTQRA2View(const TReportPictures& pictures) : pictures_(pictures) {
    AddInformationLabels(Labels);
    // The feature box's names and units keep their design captions.
    for (const auto& [name, design] :
         std::initializer_list<std::pair<const char*, const char*>>{{"QRLSp", "Spectrum"},
                                                                    {"QRLFea", "Feature"},
                                                                    {"lab1931", "CIE1931"},
                                                                    {"lab1976", "CIE1976"}})
        Labels.Add(QLatin1String(name), QLatin1String(design));
    for (const char* unit : {"vm1", "vm2", "vm3", "vm4", "vm5", "vm6", "vm7"})
        Labels.Add(QLatin1String(unit), QStringLiteral("umolm-2s-1"));
}

QString TfmTQRA2View::PageFile(const TQRItemInfo& info) const {
    return ReportPageFileName(info.FileName, QStringLiteral("_p1"));
}

void TfmTQRA2View::Fill(const TSPTankItem& item, const TQRItemInfo& info) {
    Labels.ApplyReportLanguage(info.LangCode, info.LangIni);
    PlanckLocus = BuildPlanckLocus();
    FillBasicBox(item, info, DecimalSeparator, BasicNames, BasicValues);
    Fields = FeatureFields(item, DecimalSeparator);
    const TMeasureResult* r = item.Result;
    Spectrum = r ? DrawReportSpectrum(*r, QSize(1468, 368)) : QImage();
    FillInformation(Labels, item, info);
    Memo = info.Memo;
    const TPlanckLocus& locus = PlanckLocus;
    const double x = r ? r->Yxy[1] : NAN, y = r ? r->Yxy[2] : NAN;
    const double u = r ? r->Yupvp[1] : NAN, v = r ? r->Yupvp[2] : NAN;
    TCieDiagramPictures d1931 = DrawCieDiagram(pictures_.Cie1931, kCieKind1931, x, y, locus,
                                               QSize(360, 360), QSize(360, 360), DecimalSeparator);
    Img1931 = d1931.Whole;
    Img1931Z = d1931.Zoom;
    TCieDiagramPictures d1976 = DrawCieDiagram(pictures_.Cie1976, kCieKind1976, u, v, locus,
                                               QSize(354, 354), QSize(354, 360), DecimalSeparator);
    Img1976 = d1976.Whole;
    Img1976Z = d1976.Zoom;
}

void TfmTQRA2View::Paint(QPainter& p) const {
    TPageDraw d(p);
    d.TitleBand(Labels.Text("QRLTit"), pictures_.Logo);
    d.InformationBoxes(Labels, Memo, pictures_.BoxInformation, pictures_.BoxBasic, BasicNames,
                       BasicValues);
    d.Heading(QRect(92, 382, 500, 50), Labels.Text("QRLSp"));
    d.Picture(QRect(38, 450, 1468, 368), Spectrum);
    d.Heading(QRect(92, 852, 400, 50), Labels.Text("lab1931"));
    d.Heading(QRect(834, 852, 400, 50), Labels.Text("lab1976"));
    d.Picture(QRect(40, 913, 360, 360), Img1931);
    d.Picture(QRect(406, 913, 360, 360), Img1931Z);
    d.Picture(QRect(782, 913, 360, 360), Img1976);
    d.Picture(QRect(1148, 913, 354, 360), Img1976Z);
    d.Heading(QRect(92, 1300, 500, 50), Labels.Text("QRLFea"));
    d.FeatureBox(QRect(40, 1368, 1465, 330), pictures_.BoxFeature, Fields, Labels);
    d.Footer(Labels);
}
