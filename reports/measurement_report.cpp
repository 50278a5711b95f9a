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
#include "colour/records.h"
#include "colour/wavelength_color.h"
#include "draw/cie_diagram.h"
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

// ---- Diagrams --------------------------------------------------------------------

namespace {

// The report's look of a diagram drawn `scale` times the size of the
// kDiagramSide picture; lines stay at least a pixel wide.
TCieDiagramStyle reportCieStyle(double scale) {
    TCieDiagramStyle s;
    s.Backdrop = Qt::white;
    s.Antialiasing = true;
    s.SpectralLocus = QPen(QColor(70, 70, 70), 0.75);
    s.Planckian = QPen(QColor(255, 0, 0), std::max(1.0, 5 * scale));
    s.MarkHalf = 40 * scale;
    return s;
}

std::vector<TCieMark> reportMark(double a, double b, double scale) {
    return {{a, b, QColor(0, 0, 255), std::max(1.0, 5 * scale)}};
}

bool drawable(double a, double b) {
    return std::isfinite(a) && std::isfinite(b) && std::fabs(a) <= 10 && std::fabs(b) <= 10;
}

}  // namespace

void PaintReportCieWhole(QPainter& p, const QRectF& box, int kind, const QImage& background,
                         double a, double b, char sep) {
    p.save();
    p.setClipRect(box, Qt::IntersectClip);
    const double scale = box.width() / kDiagramSide;
    TCieDiagramStyle style = reportCieStyle(scale);
    style.Grid = true;
    style.GridText = QColor(160, 160, 164);
    style.GridFont = ReportFont(QStringLiteral("Calibri"), 12);
    style.GridFont.setPixelSize(12 * 96 / 72);
    style.DecimalSeparator = sep;
    const TCieMapping map = TCieMapping(box.width(), box.height()).Moved(box.left(), box.top());
    DrawCieDiagram(p, kind, map, background, style, reportMark(a, b, scale));
    p.restore();
}

void PaintReportCieZoom(QPainter& p, const QRectF& box, int kind, const QImage& background,
                        double a, double b) {
    p.save();
    p.setClipRect(box, Qt::IntersectClip);
    if (!drawable(a, b)) {
        p.fillRect(box, Qt::white);
        p.restore();
        return;
    }
    TCieDiagramStyle style = reportCieStyle(1);
    style.Isotemperature = true;
    style.LabelFont = ReportFont(QStringLiteral("Calibri"), 10);
    style.LabelFont.setPixelSize(10 * 96 / 72);
    const TCieMapping map = TCieMapping(kDiagramSide, kDiagramSide).Zoomed(1, a, b, box.center());
    DrawCieDiagram(p, kind, map, background, style, reportMark(a, b, 1));
    p.restore();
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
    p.Cie1931Whole = p.Cie1931.scaled(kWholeDiagramSide, kWholeDiagramSide, Qt::IgnoreAspectRatio,
                                      Qt::SmoothTransformation);
    p.Cie1976Whole = p.Cie1976.scaled(kWholeDiagramSide, kWholeDiagramSide, Qt::IgnoreAspectRatio,
                                      Qt::SmoothTransformation);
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
    FillBasicBox(item, info, DecimalSeparator, BasicNames, BasicValues);
    Fields = FeatureFields(item, DecimalSeparator);
    const TMeasureResult* r = item.Result;
    Spectrum = r ? ReportSpectrumChart(*r, 1468) : TSpectrumChart();
    FillInformation(Labels, item, info);
    Memo = info.Memo;
    X = r ? r->Yxy[1] : NAN;
    Y = r ? r->Yxy[2] : NAN;
    U = r ? r->Yupvp[1] : NAN;
    V = r ? r->Yupvp[2] : NAN;
}

void TfmTQRA2View::Paint(QPainter& p) const {
    TPageDraw d(p);
    d.TitleBand(Labels.Text("QRLTit"), pictures_.Logo);
    d.InformationBoxes(Labels, Memo, pictures_.BoxInformation, pictures_.BoxBasic, BasicNames,
                       BasicValues);
    d.Heading(QRect(92, 382, 500, 50), Labels.Text("QRLSp"));
    DrawSpectrumChart(p, QRectF(38 + kDetailLeft, 450 + kDetailTop, 1468, 368), Spectrum,
                      ReportSpectrumStyle());
    d.Heading(QRect(92, 852, 400, 50), Labels.Text("lab1931"));
    d.Heading(QRect(834, 852, 400, 50), Labels.Text("lab1976"));
    const auto at = [](int left, int width) {
        return QRectF(left + kDetailLeft, 913 + kDetailTop, width, 360);
    };
    PaintReportCieWhole(p, at(40, 360), kCieKind1931, pictures_.Cie1931Whole, X, Y,
                        DecimalSeparator);
    PaintReportCieZoom(p, at(406, 360), kCieKind1931, pictures_.Cie1931, X, Y);
    PaintReportCieWhole(p, at(782, 360), kCieKind1976, pictures_.Cie1976Whole, U, V,
                        DecimalSeparator);
    PaintReportCieZoom(p, at(1148, 354), kCieKind1976, pictures_.Cie1976, U, V);
    d.Heading(QRect(92, 1300, 500, 50), Labels.Text("QRLFea"));
    d.FeatureBox(QRect(40, 1368, 1465, 330), pictures_.BoxFeature, Fields, Labels);
    d.Footer(Labels);
}
