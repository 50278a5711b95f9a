/*
 * Prepares and draws a measurement report page. Label captions can be retranslated, the CIE
 * diagrams are drawn whole and zoomed on the measured point, and a fixed table turns into the
 * feature box's name and value cells. Report pictures are loaded once and passed to TfmTQRA2View.
 * Its Fill copies everything the page shows from a measurement item into its own fields, and Paint
 * draws only those fields. Both DrawPage (a page image) and ExportReport (a PDF) call Fill before
 * any painting.
 */
#include "reports/measurement_report.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "app/settings/app_log.h"
#include "app/settings/app_paths.h"
#include "app/settings/save_file.h"
#include "app/store/model_traits.h"
#include "app/store/qr_item_info.h"
#include "app/store/quantity_text.h"
#include "app/store/sp_tank_q.h"
#include "colour/records.h"
#include "draw/cie_diagram.h"
#include "reports/page_canvas.h"
#include "reports/report_page_draw.h"
#include "reports/report_texts.h"
#include "reports/save_page_as_pdf.h"

namespace {

constexpr char kModule[] = "report";

}  // namespace

// ---- Labels ----------------------------------------------------------------

void TReportLabels::Add(const QString& name, const QString& design, const QString& className) {
    // The design text is stored twice, so a label's caption starts as its design text until
    // translated or set.
    items_.push_back({name, className, design, design});
}

QString TReportLabels::Text(const QString& name) const {
    // Returns the first label with that name, or an empty string when none matches.
    for (const TReportLabel& l : items_)
        if (l.Name == name) return l.Caption;
    return QString();
}

void TReportLabels::SetText(const QString& name, const QString& caption) {
    // Every label with the name is changed, not only the first one, which is the one Text reads.
    for (TReportLabel& l : items_)
        if (l.Name == name) l.Caption = caption;
}

void TReportLabels::ApplyReportLanguage(const QString& langCode, const IniFile* langIni) {
    TQRItemInfo info;
    info.LangCode = langCode;
    info.LangIni = langIni;
    // Captions are recomputed from the design text each time, so switching language twice never
    // translates a translation. Labels that IsTranslatedReportLabel refuses keep their current
    // caption.
    for (TReportLabel& l : items_)
        if (IsTranslatedReportLabel(l.Class, l.Name))
            l.Caption = ReportCaption(info, l.Name, l.Design);
}

// ---- Diagrams --------------------------------------------------------------------

namespace {

// The report's look of a diagram drawn `scale` times the size of the
// kDiagramSide picture; lines stay at least a pixel wide.
TCieDiagramStyle reportCieStyle(double scale) {
    // Widths follow scale but never drop below 1. At scale 0.5 the Planckian pen is 2.5 and
    // MarkHalf 20; at scale 0.1 the pen stays 1.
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

}  // namespace

void PaintReportCieWhole(QPainter& p, const QRectF& box, int kind, const QImage& background,
                         double a, double b, char sep) {
    p.save();
    p.setClipRect(box, Qt::IntersectClip);
    // Drawing at box size relative to the kDiagramSide picture. A 360-wide box gives 360 /
    // kDiagramSide.
    const double scale = box.width() / kDiagramSide;
    TCieDiagramStyle style = reportCieStyle(scale);
    style.Grid = true;
    style.GridText = QColor(160, 160, 164);
    style.GridFont = ReportFont(QStringLiteral("Calibri"), 12);
    // The pixel size replaces the point size: 12 points at 96 per inch gives 16 pixels.
    style.GridFont.setPixelSize(12 * 96 / 72);
    style.DecimalSeparator = sep;
    // The mapping spans the box's size and is shifted to its top-left corner.
    const TCieMapping map = TCieMapping(box.width(), box.height()).Moved(box.left(), box.top());
    DrawCieDiagram(p, kind, map, background, style, reportMark(a, b, scale));
    p.restore();
}

void PaintReportCieZoom(QPainter& p, const QRectF& box, int kind, const QImage& background,
                        double a, double b) {
    p.save();
    p.setClipRect(box, Qt::IntersectClip);
    // The zoomed view is centred on the mark, so without a drawable mark the box is only filled
    // white.
    if (!CieMarkDrawable(a, b)) {
        p.fillRect(box, Qt::white);
        p.restore();
        return;
    }
    TCieDiagramStyle style = reportCieStyle(1);
    style.Isotemperature = true;
    style.LabelFont = ReportFont(QStringLiteral("Calibri"), 10);
    // Integer arithmetic: 10 * 96 / 72 gives 13 pixels.
    style.LabelFont.setPixelSize(10 * 96 / 72);
    // Diagram at full kDiagramSide size with (a, b) moved to the box centre. The clip set above
    // keeps the overflow out of neighbouring boxes.
    const TCieMapping map = TCieMapping(kDiagramSide, kDiagramSide).Zoomed(1, a, b, box.center());
    DrawCieDiagram(p, kind, map, background, style, reportMark(a, b, 1));
    p.restore();
}

// ---- Feature box ---------------------------------------------------------------

namespace {

enum class TFeatureUnit : std::uint8_t {
    None,
    Report,       // the quantity's report unit
    PercentSign,  // "%" joined to the value
};

// One name and value of the feature box. Its value is the quantity's value
// text (app/store/quantity_table.h gives the format).
struct TFeatureCell {
    int Row, Column;
    const char* NameLabel;
    const char* Name;  // as the box shows it; null: the quantity's name
    const char* Quantity;
    const char* ValueLabel;
    TFeatureUnit Unit;
};

// Columns: 0 CCT..., 1 x10..., 2 deltas, 3 wavelengths and indexes, 4 photon
// flux, 5 S/P ... , 6 and 7 the special rendering indexes. "LUX" stands for
// "Lv" on a luminance measurement.
constexpr TFeatureCell kFeatureCells[] = {
    {0, 0, "QRLabel33", nullptr, "CCT", "vcct", TFeatureUnit::Report},
    {0, 1, "QRLabel167", nullptr, "x10", "vx10", TFeatureUnit::None},
    {0, 2, "QRLabel35", "delta-x", "deltax", "vdx", TFeatureUnit::None},
    {0, 3, "QRLabel47", nullptr, "LambdaD", "vld", TFeatureUnit::Report},
    {0, 4, "QRLabel68", nullptr, "PPFD", "vppfd", TFeatureUnit::None},
    {0, 5, "QRLabel15", nullptr, "S/P", "vsp", TFeatureUnit::None},
    {0, 6, "QRLabel56", nullptr, "R3", "vr3", TFeatureUnit::None},
    {0, 7, "QRLabel71", nullptr, "R10", "vr10", TFeatureUnit::None},
    {1, 0, "QRLabel41", nullptr, "LUX", "vlux", TFeatureUnit::Report},
    {1, 1, "QRLabel168", nullptr, "y10", "vy10", TFeatureUnit::None},
    {1, 2, "QRLabel46", "delta-y", "deltay", "vdy", TFeatureUnit::None},
    {1, 3, "QRLabel54", nullptr, "LambdaP", "vlp", TFeatureUnit::Report},
    {1, 4, "QRLabel171", nullptr, "PFD", "vpfd", TFeatureUnit::None},
    {1, 5, "QRLabel172", nullptr, "IRR", "virr", TFeatureUnit::Report},
    {1, 6, "QRLabel63", nullptr, "R4", "vr4", TFeatureUnit::None},
    {1, 7, "QRLabel40", nullptr, "R11", "vr11", TFeatureUnit::None},
    {2, 0, "QRLabel43", nullptr, "I-Time", "vtime", TFeatureUnit::None},
    {2, 1, "QRLabel169", nullptr, "u'10", "vu10", TFeatureUnit::None},
    {2, 2, "QRLabel53", "delta-u'", "deltau'", "vdu", TFeatureUnit::None},
    {2, 3, "QRLabel67", nullptr, "Purity", "vpty", TFeatureUnit::PercentSign},
    {2, 4, "QRLabel55", nullptr, "PFD-B", "vpfdb", TFeatureUnit::None},
    {2, 5, "QRLabel16", nullptr, "CQS", "vcqs", TFeatureUnit::None},
    {2, 6, "QRLabel70", nullptr, "R5", "vr5", TFeatureUnit::None},
    {2, 7, "QRLabel51", nullptr, "R12", "vr12", TFeatureUnit::None},
    {3, 0, "QRLabel34", nullptr, "x", "vx", TFeatureUnit::None},
    {3, 1, "QRLabel170", nullptr, "v'10", "vv10", TFeatureUnit::None},
    {3, 2, "QRLabel60", "delta-v'", "deltav'", "vdv", TFeatureUnit::None},
    {3, 3, "QRLabel36", nullptr, "fc", "vfc", TFeatureUnit::None},
    {3, 4, "QRLabel48", nullptr, "PFD-G", "vpfdg", TFeatureUnit::None},
    {3, 5, "QRLabel42", nullptr, "CRI", "vcri", TFeatureUnit::None},
    {3, 6, "QRLabel39", nullptr, "R6", "vr6", TFeatureUnit::None},
    {3, 7, "QRLabel58", nullptr, "R13", "vr13", TFeatureUnit::None},
    {4, 0, "QRLabel45", nullptr, "y", "vy", TFeatureUnit::None},
    {4, 1, "QRLabel18", nullptr, "X", "vxx", TFeatureUnit::None},
    {4, 2, "QRLabel66", nullptr, "Duv", "vduv", TFeatureUnit::None},
    {4, 3, "QRLabel28", nullptr, "Rf", "vrf", TFeatureUnit::None},
    {4, 4, "QRLabel37", nullptr, "PFD-R", "vpfdr", TFeatureUnit::None},
    {4, 5, "QRLabel26", nullptr, "TLCI", "vtlci", TFeatureUnit::None},
    {4, 6, "QRLabel50", nullptr, "R7", "vr7", TFeatureUnit::None},
    {4, 7, "QRLabel65", nullptr, "R14", "vr14", TFeatureUnit::None},
    {5, 0, "QRLabel52", nullptr, "u'", "vu", TFeatureUnit::None},
    {5, 1, "QRLabel20", nullptr, "Y", "vyy", TFeatureUnit::None},
    {5, 2, "QRLabel165", nullptr, "MEL", "veml", TFeatureUnit::Report},
    {5, 3, "QRLabel30", nullptr, "Rg", "vrg", TFeatureUnit::None},
    {5, 4, "QRLabel62", nullptr, "PFD-UV", "vpfduv", TFeatureUnit::None},
    {5, 5, "QRLabel38", nullptr, "R1", "vr1", TFeatureUnit::None},
    {5, 6, "QRLabel57", nullptr, "R8", "vr8", TFeatureUnit::None},
    {5, 7, "QRLabel72", nullptr, "R15", "vr15", TFeatureUnit::None},
    {6, 0, "QRLabel59", nullptr, "v'", "vv", TFeatureUnit::None},
    {6, 1, "QRLabel23", nullptr, "Z", "vzz", TFeatureUnit::None},
    {6, 2, "QRLabel61", nullptr, "LambdaPV", "vlpv", TFeatureUnit::Report},
    {6, 3, "QRLabel24", nullptr, "GAI", "vgai", TFeatureUnit::None},
    {6, 4, "QRLabel69", nullptr, "PFD-FR", "vpfdfr", TFeatureUnit::None},
    {6, 5, "QRLabel44", nullptr, "Pct Flicker", "vflk", TFeatureUnit::Report},
    {6, 6, "QRLabel49", nullptr, "R2", "vr2", TFeatureUnit::None},
    {6, 7, "QRLabel64", nullptr, "R9", "vr9", TFeatureUnit::None},
};

}  // namespace

// One field per table cell, in table order. An item without a result gives no fields at all.
std::vector<TFeatureField> FeatureFields(const TSPTankItem& item, char sep) {
    std::vector<TFeatureField> fields;
    const TMeasureResult* r = item.Result;
    if (!r) return fields;
    const bool flicker = ModelTraitsOf(FieldText(item.Model)).Flicker;
    for (const TFeatureCell& cell : kFeatureCells) {
        QString quantity = QLatin1String(cell.Quantity);
        // The swap happens before name and unit are chosen, so a cell without its own name shows
        // "Lv" with Lv's unit.
        if (quantity == u"LUX" && item.UnitFlag) quantity = QStringLiteral("Lv");
        QString name = cell.Name ? QString(QLatin1String(cell.Name)) : quantity;
        QString value;
        // The cell stays in the list with empty name and value, so its place in the box is blank.
        if (quantity == u"Pct Flicker" && !flicker) {
            name.clear();  // the model measures no flicker
        } else {
            const QString unit = cell.Unit == TFeatureUnit::Report
                                     ? QuantityReportUnit(quantity, item.UnitFlag)
                                 : cell.Unit == TFeatureUnit::PercentSign ? QStringLiteral("%")
                                                                          : QString();
            // One blank after the colon, as on every label of the reports.
            value = QStringLiteral(": ") + ReportQuantityText(quantity, item, sep, unit);
        }
        fields.push_back({cell.Row, cell.Column, QLatin1String(cell.NameLabel), name,
                          QLatin1String(cell.ValueLabel), value});
    }
    return fields;
}

// ---- Pictures ---------------------------------------------------------------------

namespace {

// Returns a null image when the file is missing or cannot be decoded, after logging a warning.
// drawn only changes the wording of that warning.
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

// Only the two CIE backgrounds get a drawn fallback. Box pictures and the logo may stay null.
TReportPictures LoadReportPictures() {
    TReportPictures p;
    p.Cie1931 = loadPicture(QStringLiteral("images/ReportImg/cie1931.jpg"), true);
    if (p.Cie1931.isNull()) p.Cie1931 = DrawCieBackground(kCieKind1931, kDiagramSide);
    p.Cie1976 = loadPicture(QStringLiteral("images/ReportImg/cie1976.jpg"), true);
    if (p.Cie1976.isNull()) p.Cie1976 = DrawCieBackground(kCieKind1976, kDiagramSide);
    // The whole-diagram copies are scaled to a square of kWholeDiagramSide, ignoring the source's
    // aspect ratio.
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
    // A page image that could not be allocated is returned null, without painting.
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
    // The lambda captures this, so painting uses the fields Fill has just set.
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
    // Seven unit labels, all with the same design text.
    for (const char* unit : {"vm1", "vm2", "vm3", "vm4", "vm5", "vm6", "vm7"})
        Labels.Add(QLatin1String(unit), QStringLiteral("umolm-2s-1"));
}

QString TfmTQRA2View::PageFile(const TQRItemInfo& info) const {
    return ReportPageFileName(info.FileName, QStringLiteral("_p1"));
}

void TfmTQRA2View::Fill(const TSPTankItem& item, const TQRItemInfo& info) {
    // Captions are set from the report language before the boxes and information texts are filled.
    Labels.ApplyReportLanguage(info.LangCode, info.LangIni);
    FillBasicBox(item, info, DecimalSeparator, BasicNames, BasicValues);
    Fields = FeatureFields(item, DecimalSeparator);
    const TMeasureResult* r = item.Result;
    // 1468 is the width of the spectrum chart's rectangle in Paint. Without a result, an empty
    // chart is drawn.
    Spectrum = r ? ReportSpectrumChart(*r, 1468) : TSpectrumChart();
    FillInformation(Labels, item, info);
    Memo = info.Memo;
    // NaN coordinates stand for "no result". The zoom views then find no drawable mark and stay
    // blank.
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
    // Boxes in the diagram row, 360 pixels high at y 913. The whole diagrams are 360 by 360, so
    // their scale is 360 / kDiagramSide.
    const auto at = [](int left, int width) {
        return QRectF(left + kDetailLeft, 913 + kDetailTop, width, 360);
    };
    PaintReportCieWhole(p, at(40, 360), kCieKind1931, pictures_.Cie1931Whole, X, Y,
                        DecimalSeparator);
    PaintReportCieZoom(p, at(406, 360), kCieKind1931, pictures_.Cie1931, X, Y);
    PaintReportCieWhole(p, at(782, 360), kCieKind1976, pictures_.Cie1976Whole, U, V,
                        DecimalSeparator);
    // This zoom box is 354 pixels wide, not 360, while its height stays 360.
    PaintReportCieZoom(p, at(1148, 354), kCieKind1976, pictures_.Cie1976, U, V);
    d.Heading(QRect(92, 1300, 500, 50), Labels.Text("QRLFea"));
    // The feature box places each field by its row and column from FeatureFields.
    d.FeatureBox(QRect(40, 1368, 1465, 330), pictures_.BoxFeature, Fields, Labels);
    d.Footer(Labels);
}
