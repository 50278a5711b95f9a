/*
 * Builds the PPFD spectrum test report page and the single-page form's pictures. The constructor
 * of TspQRItemPPF sets the design captions and the box pictures; FillReport then turns an item and
 * a table row into the page state (labels, feature cells, basic rows, CRI bars, memo lines,
 * diagrams with markers, spectrum and peak label). Paint only reads that state, so FillReport must
 * run first, as both ExportReport overloads do. ExportReport writes the page at kA3PagePixels: a
 * JPEG for the partner form with flag 0, a PDF otherwise. The partner flag also moves sections and
 * changes logos and one caption.
 */
#include "reports/ppfd_report.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "app/settings/app_log.h"
#include "app/settings/app_paths.h"
#include "app/store/data_table.h"
#include "app/store/number_check.h"
#include "app/store/qr_item_info.h"
#include "app/store/quantity_text.h"
#include "app/store/sp_tank_q.h"
#include "base/text_util.h"
#include "colour/number_text.h"
#include "colour/records.h"
#include "draw/box_text.h"
#include "draw/cie_diagram.h"
#include "reports/jpeg_writer.h"
#include "reports/page_canvas.h"
#include "reports/report_page_draw.h"
#include "reports/report_texts.h"
#include "reports/save_page_as_pdf.h"

namespace {

// Module name passed to LogWarning for every report message of this file.
constexpr char kModule[] = "report";
// kHeaderLeft/Top place the title; band() adds kBandLeft/Top to every section coordinate, so
// section positions below are relative to the band origin (38, 121).
constexpr int kHeaderLeft = 38, kHeaderTop = 38;
constexpr int kBandLeft = 38, kBandTop = 121;
// Pixels per CRI unit for bars and the chart grid: a value of 100 gives int(283.224) = 283 pixels.
constexpr double kBarScale = 2.83224;

QString ds(const std::string& s) { return QString::fromStdString(s); }

// The point size is turned into a pixel size at 96 per inch, overriding ReportFont's 12 points, so
// text size does not depend on the device: 14 points gives lround(18.67) = 19 pixels.
QFont droid(double points) {
    QFont f = ReportFont(QStringLiteral("Droid Sans Fallback"), 12);
    f.setPixelSize(static_cast<int>(std::lround(points * 96.0 / 72.0)));
    return f;
}

// A missing or unreadable file gives a null image, which is logged and replaced by draw(); every
// call that misses logs again, including the per-fill diagram loads.
QImage picture(const QString& relative, QImage (*draw)()) {
    const QString path = ResourcePath(relative);
    QImage image;
    if (QFile::exists(path)) image.load(path);
    if (image.isNull()) {
        LogWarning(kModule, QStringLiteral("report picture %1 missing; drawn instead").arg(path));
        image = draw();
    }
    return image;
}

// Fallback box: a rounded frame inset 2 pixels so the 3-pixel pen stays inside the w x h picture.
QImage boxDrawing(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(242, 244, 247));
    p.setPen(QPen(QColor(160, 160, 164), 3));
    p.drawRoundedRect(QRectF(2, 2, w - 4, h - 4), 14, 14);
    return image;
}

}  // namespace

// Bar colours, index i for R(i+1); shared by the PPFD form and the single-page form.
const std::array<QColor, 15> kPpfdBarColours = {
    QColor(248, 191, 161), QColor(207, 190, 110), QColor(133, 185, 84),  QColor(12, 178, 166),
    QColor(59, 175, 222),  QColor(74, 165, 218),  QColor(163, 154, 199), QColor(226, 169, 188),
    QColor(220, 0, 40),    QColor(249, 245, 0),   QColor(0, 154, 102),   QColor(32, 29, 166),
    QColor(254, 240, 227), QColor(1, 144, 88),    QColor(253, 220, 185)};

// With no current row (negative or past the end) the row stays empty, so the memo, peak position
// and peak value texts are empty.
TPpfdRow PpfdRowOf(const TDataTable& list) {
    TPpfdRow row;
    const int r = list.CurrentRow();
    if (r < 0 || r >= list.RowCount()) return row;
    row.Memo = list.Value(r, u"Memo").toString();
    row.LambdaP = list.Value(r, u"LambdaP").toString();
    row.LambdaPV = list.Value(r, u"LambdaPV").toString();
    return row;
}

// An empty suffix, unlike page 2's "_p2".
QString PpfdPdfName(const QString& outputPath) { return ReportPageFileName(outputPath, QString()); }

// "a.jpg" or "a.JPEG" is kept; "a.pdf" becomes "a.pdf.jpg".
QString PpfdJpegName(const QString& outputPath) {
    if (outputPath.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive) ||
        outputPath.endsWith(QLatin1String(".jpeg"), Qt::CaseInsensitive))
        return outputPath;
    return outputPath + QStringLiteral(".jpg");
}

// Maps chromaticity to diagram-picture pixels with the same scale and origin (53, 20) as
// DrawPpfdDiagramPicture. Example 1931: x 0.3127 gives 53 + 204.99, so 257; y 0.329 gives 20 +
// 0.571 * 655.55 = 394.3, so 394. Coordinates are clamped to plus or minus 1e8 before the int
// cast.
QPoint PpfdMarkerPoint(int kind, double h, double v) {
    const double limit = 1e8;
    double x, y;
    if (kind == kCieKind1976) {
        x = 53 + h * 842.8571;
        y = 20 + (0.7 - v) * 842.8571;
    } else {
        x = 53 + h * 655.5555;
        y = 20 + (0.9 - v) * 655.55;
    }
    // A non-finite coordinate returns a point far outside the picture, so a cross drawn there
    // leaves no mark.
    if (!std::isfinite(x) || !std::isfinite(y)) return QPoint(-1000000, -1000000);
    return QPoint(static_cast<int>(std::clamp(x, -limit, limit)),
                  static_cast<int>(std::clamp(y, -limit, limit)));
}

// Builds a diagram picture by inverse mapping: each pixel is turned into (a, b) with the
// PpfdMarkerPoint scale and sampled from a 1024-pixel CIE background. Points outside the source or
// with negative a or b stay white.
QImage DrawPpfdDiagramPicture(int kind) {
    const bool uv = kind == kCieKind1976;
    const int w = uv ? 640 : 620;
    const int h = uv ? 640 : 640;
    const double perUnit = uv ? 842.8571 : 655.5555;
    const double perUnitY = uv ? 842.8571 : 655.55;
    const double top = uv ? 0.7 : 0.9;
    constexpr int kSource = 1024;
    const QImage source = DrawCieBackground(kind, kSource).convertToFormat(QImage::Format_RGB32);
    const TCieMapping map(kSource, kSource);
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double a = (x - 53) / perUnit;
            const double b = top - (y - 20) / perUnitY;
            const QPointF s = map.ToPixelF(a, b);
            const int sx = static_cast<int>(s.x()), sy = static_cast<int>(s.y());
            line[x] = sx >= 0 && sy >= 0 && sx < kSource && sy < kSource && a >= 0 && b >= 0
                          ? reinterpret_cast<const QRgb*>(source.constScanLine(sy))[sx]
                          : qRgb(255, 255, 255);
        }
    }
    QPainter p(&image);
    p.setPen(QPen(QColor(200, 200, 200), 1, Qt::DotLine));
    // Dotted grid every 0.1 from 0 to 0.9; a horizontal line whose y falls outside the picture
    // (1976, b below 0) is skipped.
    for (int k = 0; k <= 9; ++k) {
        const int gx = static_cast<int>(53 + k * 0.1 * perUnit);
        const int gy = static_cast<int>(20 + (top - k * 0.1) * perUnitY);
        if (gx < w) p.drawLine(gx, 0, gx, h);
        if (gy >= 0 && gy < h) p.drawLine(0, gy, w, gy);
    }
    return image;
}

// CRI bars of the PPFD page: fixed tops, width from the value times kBarScale. A negative value
// gets a 3-pixel black outline and a width from its magnitude. Example: R1 = 95 gives width 269;
// R10 = -40 gives width 113 with a black outline.
TPpfdBars PpfdCriBars(const TMeasureResult& r) {
    TPpfdBars bars{};
    static constexpr int kTops[15] = {359, 379, 398, 417, 436, 455, 474, 493,
                                      512, 531, 550, 569, 588, 607, 626};
    for (int i = 0; i < 15; ++i) {
        bars[i].Top = kTops[i];
        bars[i].Fill = bars[i].Pen = kPpfdBarColours[i];
    }
    // A hidden bar has width 0 and no outline, so PaintDiagrams skips it.
    const auto hide = [&](int from, int to) {
        for (int i = from; i <= to; ++i) {
            bars[i].Width = 0;
            bars[i].PenVisible = false;
        }
    };
    const auto size = [&](int i, double value, bool cap) {
        const double limit = 1e6;
        // Clamped before the int cast so a huge value cannot overflow it.
        int n = static_cast<int>(std::clamp(value * kBarScale, -limit, limit));
        if (n < 0) {
            bars[i].Pen = Qt::black;
            bars[i].PenWidth = 3;
        }
        // Only R9 is capped: any magnitude of 100 or more becomes 283 pixels, keeping its sign
        // outline, so -150 gives 283 with a black outline.
        if (cap && std::fabs(value) >= 100) n = static_cast<int>(100 * kBarScale);
        bars[i].Width = std::abs(n);
    };
    // R1 not available hides every bar; R9 not available hides R9 to R15 but keeps R1 to R8. A
    // non-finite value gives width 0.
    if (r.CriR[0] == kNotAvailable) {
        hide(0, 14);
        return bars;
    }
    for (int i = 0; i < 8; ++i) size(i, std::isfinite(r.CriR[i]) ? r.CriR[i] : 0.0, false);
    if (r.CriR[8] == kNotAvailable) {
        hide(8, 14);
        return bars;
    }
    size(8, std::isfinite(r.CriR[8]) ? r.CriR[8] : 0.0, true);
    for (int i = 9; i < 15; ++i) size(i, std::isfinite(r.CriR[i]) ? r.CriR[i] : 0.0, false);
    return bars;
}

namespace {

// A cell of the feature box: the quantity of the table it shows, its label
// where the box spells it apart, and its caption; a luminance measurement
// has its own label and caption where given.
struct TPpfdCell {
    // The table quantity name, used for the value and the default label; a cell with a null
    // quantity is skipped.
    const char* quantity;
    const char* caption;
    const char* label = nullptr;
    const char* luminanceLabel = nullptr;
    const char* luminanceCaption = nullptr;
};

// Column by column, six cells each; I-Time's caption is the milliseconds'
// one, "( us )" for a time in microseconds.
constexpr TPpfdCell kPpfdCells[7][6] = {
    {{"CCT", "( K )"},
     {"LUX", "( lx )", nullptr, "Lv", "( nits )"},
     {"I-Time", "( ms )"},
     {"Purity", "( % )"},
     {"fc", "( lmft-2 )"},
     {"Duv", ""}},
    {{"x", ""}, {"y", ""}, {"u'", ""}, {"v'", ""}, {"deltax", ""}, {"deltay", ""}},
    {{"deltau'", "", "deltau"},
     {"deltav'", "", "deltav"},
     {"LambdaD", "( nm )"},
     {"LambdaP", "(nm)"},
     {"LambdaPV", "(mWm-2nm-1)"},
     {"CRI", "(Ra)"}},
    {{"PFD-FR", "(700~780nm)"},
     {"PFD-UV", "(380~400nm)"},
     {"PFD-R", "(600~700nm)"},
     {"PFD-G", "(500~600nm)"},
     {"PFD-B", "(400~500nm)"},
     {"PPFD", "(400~700nm)"}},
    {{"PFD", "(380~780nm)"}, {"IRR", "( Wm-2 )"}, {"R1", ""}, {"R2", ""}, {"R3", ""}, {"R4", ""}},
    {{"R5", ""}, {"R6", ""}, {"R7", ""}, {"R8", ""}, {"R9", ""}, {"R10", ""}},
    {{"R11", ""}, {"R12", ""}, {"R13", ""}, {"R14", ""}, {"R15", ""}, {}},
};

}  // namespace

// The feature cells for the item; empty without a result. For 7 columns of 6 cells minus the empty
// last one this gives 41 fields. The label is the luminance label when UnitFlag is set and the
// cell has one (LUX becomes Lv, nits), else the cell's own label (deltau' as "deltau"), else the
// quantity name.
std::vector<TPpfdFeature> PpfdFeatures(const TSPTankItem& item, char sep) {
    std::vector<TPpfdFeature> out;
    const TMeasureResult* r = item.Result;
    if (!r) return out;
    std::string s;
    // The lambda writes into the shared buffer s; each result is copied into a QString before the
    // next call.
    const auto coarse = [&](float v) {
        return QStringLiteral(": ") + ds(FormatFloatCoarse(s, v, sep));
    };
    const bool lum = item.UnitFlag != 0;
    for (int c = 0; c < 7; ++c) {
        for (int row = 0; row < 6; ++row) {
            const TPpfdCell& cell = kPpfdCells[c][row];
            if (!cell.quantity) continue;
            const bool luminance = lum && cell.luminanceLabel;
            const bool time = std::string_view(cell.quantity) == "I-Time";
            const char* label = luminance    ? cell.luminanceLabel
                                : cell.label ? cell.label
                                             : cell.quantity;
            // I-Time switches to "( us )" when the result's time is in microseconds.
            const char* caption = luminance                            ? cell.luminanceCaption
                                  : time && r->TimeInMicroseconds != 0 ? "( us )"
                                                                       : cell.caption;
            const QString value = QuantityNotAvailable(QString::fromLatin1(cell.quantity), &item)
                                      ? QStringLiteral(": ") + QLatin1String(kReportNoValue)
                                      : coarse(QuantityValue(cell.quantity, &item));
            // Field order: column, row, name, value, caption.
            out.push_back({c, row, QLatin1String(label), value, QLatin1String(caption)});
        }
    }
    return out;
}

// Six fixed quantities with their texts from ReportQuantityText, each prefixed ": ".
std::array<std::pair<QString, QString>, 6> PpfdBasicRows(const TSPTankItem& item, char sep) {
    std::array<std::pair<QString, QString>, 6> rows;
    const char* names[6] = {"PPFD", "PFD-B", "PFD-G", "PFD-R", "PFD-FR", "PFD-UV"};
    for (int i = 0; i < 6; ++i) {
        rows[i] = {
            QLatin1String(names[i]),
            QStringLiteral(": ") + ReportQuantityText(QString::fromLatin1(names[i]), item, sep)};
    }
    return rows;
}

// Text holding the two characters backslash and n is split there with no width wrapping; other
// text is wrapped to width with QTextLayout. Both are cut to maxLines, so "a\\nb\\nc" with
// maxLines 2 gives "a", "b". Empty text gives no lines.
QStringList PpfdMemoLines(const QString& text, const QFont& font, int width, int maxLines) {
    QStringList lines;
    if (text.contains(QLatin1String("\\n"))) {
        lines = text.split(QLatin1String("\\n"));
    } else if (!text.isEmpty()) {
        QTextLayout layout(text, font);
        layout.beginLayout();
        // Layout stops at maxLines, so the rest of the text is never laid out.
        while (lines.size() < maxLines) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            line.setLineWidth(width);
            lines << text.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
    }
    while (lines.size() > maxLines) lines.removeLast();
    return lines;
}

// No date gives an empty text, not a lone clock time.
QString PpfdTimeText(const QString& itemTime) {
    const QString date = ItemDateText(itemTime);
    return date.isEmpty() ? QString() : date + QLatin1Char(' ') + ItemClockText(itemTime);
}

// Fallback CRI chart: a frame and 11 dashed lines, one every 10 units from x = 29 (k = 10 gives 29
// + 283 = 312), matching the bar scale.
QImage DrawCriChartPicture() {
    QImage image(323, 305, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(QColor(160, 160, 164), 1));
    p.drawRect(0, 0, 322, 304);
    p.setPen(QPen(QColor(210, 210, 210), 1, Qt::DashLine));
    for (int k = 0; k <= 10; ++k) {
        const int x = 29 + static_cast<int>(k * 10 * kBarScale);
        p.drawLine(x, 0, x, 304);
    }
    return image;
}

QImage DrawSquarePicture() {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(QColor(110, 110, 110));
    return image;
}

// A ring of six 60-degree arcs (Qt angles in sixteenths of a degree) and the name to its right.
// For 300 x 100: diameter 75, pen 10, inset 12, text 50 pixels high starting at x = 100.
QImage DrawLogoPicture(const QString& name, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const int d = size.height() * 3 / 4;
    const QColor hues[] = {QColor(120, 60, 200), QColor(40, 90, 230),  QColor(20, 170, 90),
                           QColor(240, 200, 20), QColor(240, 120, 20), QColor(220, 30, 40)};
    for (int i = 0; i < 6; ++i) {
        p.setPen(QPen(hues[i], std::max(2, d / 7), Qt::SolidLine, Qt::FlatCap));
        p.drawArc(QRectF(size.height() / 8, size.height() / 8, d, d), i * 60 * 16, 60 * 16);
    }
    QFont f = ReportFont(QStringLiteral("Calibri"), 12, true);
    f.setPixelSize(std::max(8, size.height() / 2));
    p.setFont(f);
    p.setPen(QColor(40, 40, 48));
    p.drawText(
        QRectF(d + size.height() / 4, 0, size.width() - d - size.height() / 4, size.height()),
        Qt::AlignVCenter | Qt::AlignLeft, name);
    return image;
}

// ---- The PPFD report form ---------------------------------------------------------

TspQRItemPPF::TspQRItemPPF(bool partner) : partner_(partner) {
    // Design captions; the empty ones are value labels that FillReport sets.
    for (const auto& [name, design] : std::initializer_list<std::pair<const char*, const char*>>{
             {"QRLTit", "SPECTRUM TEST REPORT"},
             {"QRLInf", "Information"},
             {"QRLbic", "BASIC"},
             {"QRLSp", "Spectrum"},
             {"QRLFea", "Features"},
             {"QRLUser", "User :"},
             {"QRLTime", "Measure Time :"},
             {"QRLMdl", "Model NO. :"},
             {"QRLLit", "Light Source :"},
             {"QRLMemo", "Memo :"},
             {"QRLdensty", ""},
             {"qlabPPFD", "PPFD"},
             {"qlabB", "PFD-B"},
             {"qlabG", "PFD-G"},
             {"qlabR", "PFD-R"},
             {"qlabPFDFR", "PFD-FR"},
             {"qlabPFDUV", "PFD-UV"},
             {"QRLabel6", "CIE1931"},
             {"QRLabel8", "CIE1976"},
             {"QRLabel9", "CRI"},
             {"QRLabel21", ""},
             {"QRLabel27", ""},
             {"QRLabel29", ""},
             {"QRLabel31", ""},
         })
        Labels.Add(QLatin1String(name), QLatin1String(design));
    // Box pictures are loaded once per form; the diagrams are reloaded in every FillReport because
    // markers are painted into them.
    criChart_ = picture(QStringLiteral("images/ReportImg/chart_criw.jpg"), &DrawCriChartPicture);
    boxInformation_ = picture(QStringLiteral("images/ReportImg/box_information.jpg"),
                              [] { return boxDrawing(684, 227); });
    boxBasic_ = picture(QStringLiteral("images/ReportImg/box_basic.jpg"),
                        [] { return boxDrawing(283, 227); });
    boxFeature_ = picture(QStringLiteral("images/ReportImg/box_feature_ppf.jpg"),
                          [] { return boxDrawing(1004, 248); });
    square_ = picture(QStringLiteral("images/ReportImg/square.jpg"), &DrawSquarePicture);
    makerLogo_ = DrawLogoPicture(QStringLiteral("Lumora"), QSize(300, 100));
}

// Only the partner form with flag 0 writes a JPEG; every other case writes a PDF.
QString TspQRItemPPF::OutputFile(const QString& outputPath, int pdfFlag) const {
    return partner_ && pdfFlag == 0 ? PpfdJpegName(outputPath) : PpfdPdfName(outputPath);
}

// Rebuilds all page state from the item and row; Paint reads only what this sets.
void TspQRItemPPF::FillReport(const TSPTankItem& item, const TPpfdRow& row, const QString& userText,
                              const QString& lightSourceText) {
    const TMeasureResult* r = item.Result;
    // Language: class TQRLabel and a name not beginning "QRLab".
    TQRItemInfo info;
    info.LangCode = LangCode;
    info.LangIni = LangIni;
    // Only TQRLabel labels not starting "QRLab" are translated, so the QRLabel diagram titles keep
    // their design captions.
    for (const TReportLabel& l : Labels.Items())
        if (l.Class == u"TQRLabel" && !l.Name.startsWith(u"QRLab"))
            Labels.SetText(l.Name, ReportCaption(info, l.Name, l.Design));
    // Set after the language pass so the translation cannot replace it.
    if (partner_) Labels.SetText(QStringLiteral("QRLMdl"), QStringLiteral("Instrument :"));
    Features = PpfdFeatures(item, DecimalSeparator);
    Basic = PpfdBasicRows(item, DecimalSeparator);
    // Without a result the default bars have width 0 and none is drawn.
    Bars = r ? PpfdCriBars(*r) : TPpfdBars{};
    // Memo: the row's, or for a loaded item without one (a blank stands for
    // none) the file name.
    QString memo = row.Memo;
    // The file-name fallback applies only to a loaded item (Live 0) with a blank memo.
    if (IsBlankMemo(memo) && item.Live == 0) memo = QFileInfo(FieldText(item.Name)).fileName();
    // Wrapped with the same 11-point font and 623-pixel width that PaintInformation uses for memo
    // rows, at most 5 lines.
    MemoLines = PpfdMemoLines(memo, droid(11), 623, 5);
    // Texts of the information box, kept as labels.
    const QString model =
        FieldText(item.Model) + (partner_ ? QStringLiteral(" Spectrum meter") : QString());
    Labels.SetText(QStringLiteral("QRLabel21"), userText);
    Labels.SetText(QStringLiteral("QRLabel27"), PpfdTimeText(FieldText(item.Time)));
    Labels.SetText(QStringLiteral("QRLabel29"), model);
    Labels.SetText(QStringLiteral("QRLabel31"), lightSourceText);
    // Diagrams: fresh pictures with the markers.
    Cie1931 = picture(QStringLiteral("images/ReportImg/chart_cie1931w.jpg"), [] {
                  return DrawPpfdDiagramPicture(kCieKind1931);
              }).convertToFormat(QImage::Format_RGB32);
    Cie1976 = picture(QStringLiteral("images/ReportImg/chart_cie1976w.jpg"), [] {
                  return DrawPpfdDiagramPicture(kCieKind1976);
              }).convertToFormat(QImage::Format_RGB32);
    if (r) {
        // A 24-pixel cross with a 4-pixel pen in picture pixels, scaled with the picture into its
        // 318 x 314 box.
        const auto mark = [](QImage& image, QPoint at) {
            QPainter p(&image);
            p.setPen(QPen(Qt::black, 4));
            p.drawLine(at.x() - 12, at.y(), at.x() + 12, at.y());
            p.drawLine(at.x(), at.y() - 12, at.x(), at.y() + 12);
        };
        // No chromaticity, no marker.
        if (CieMarkDrawable(r->Yxy[1], r->Yxy[2]))
            mark(Cie1931, PpfdMarkerPoint(kCieKind1931, r->Yxy[1], r->Yxy[2]));
        if (CieMarkDrawable(r->Yupvp[1], r->Yupvp[2]))
            mark(Cie1976, PpfdMarkerPoint(kCieKind1976, r->Yupvp[1], r->Yupvp[2]));
    }
    // Spectrum and its peak label; a spectrum without width has none.
    Spectrum = r ? DrawNormalisedSpectrum(*r, QSize(1022, 260)) : QImage();
    if (!Spectrum.isNull()) {
        QPainter p(&Spectrum);
        p.setPen(QColor(128, 128, 128));
        p.drawLine(1002, 230, 1002, 237);
    }
    PeakLabelShown = false;
    const TSpectrum* s = r ? r->Spectrum : nullptr;
    // The peak label needs a finite spectrum with distinct ends. The peak from LambdaP's digits is
    // placed over a 972-pixel span. Example: 380 to 780 nm, peak 450, gives 170.1, so left = 20 +
    // 7 + 170 = 197 on the non-partner form.
    if (s && std::isfinite(s->StartNm) && std::isfinite(s->EndNm) && s->EndNm != s->StartNm) {
        QString digits;
        ExtractDigits(row.LambdaP, digits);
        const float peak = SpcTextToFloatW(reinterpret_cast<const char16_t*>(digits.utf16()));
        const double offset = (peak - s->StartNm) / (s->EndNm - s->StartNm) * 972.0;
        PeakLabelLeft = (partner_ ? 30 : 20) + 7 + static_cast<int>(std::clamp(offset, -1e6, 1e6));
        std::string text;
        QString pv = row.LambdaPV;
        // A comma decimal is turned into a point before parsing; text that does not parse gives 0.
        pv.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const float value = pv.toFloat(&ok);
        PeakLabel = QStringLiteral("Max = ") +
                    ds(FormatFloatAuto(text, ok ? value : 0.0f, DecimalSeparator)) +
                    QStringLiteral("(mW/m2)");
        PeakLabelShown = true;
    }
    // The non-partner logo stays null when Logo.jpg is missing and is then not drawn; the partner
    // logo falls back to a drawn picture.
    logo_ = QImage();
    if (!partner_) {
        const QString path = ResourcePath(QStringLiteral("Logo.jpg"));
        if (QFile::exists(path)) logo_.load(path);
    } else {
        logo_ = picture(QStringLiteral("images/ReportImg/Zarel-logo.jpg"),
                        [] { return DrawLogoPicture(QStringLiteral("Partner"), QSize(354, 70)); });
    }
}

// The page's drawing steps: places in the detail band, single-line texts in
// the report font in their box (a free text shortened with an ellipsis, a
// value set smaller: draw/box_text.h), pictures (none when missing), and
// section titles after their square.
struct TspQRItemPPF::PagePen {
    // Borrows the painter and the square picture; every method is const and restores the painter
    // state it changes.
    QPainter& p;
    const QImage& square;

    // Band coordinates to page coordinates.
    QRect band(int x, int y, int w, int h) const {
        return QRect(kBandLeft + x, kBandTop + y, w, h);
    }
    void text(QRect box, const QString& t, double points,
              int flags = Qt::AlignLeft | Qt::AlignVCenter) const {
        draw(box, t, points, flags, TBoxText::Free);
    }
    void value(QRect box, const QString& t, double points,
               int flags = Qt::AlignLeft | Qt::AlignVCenter) const {
        draw(box, t, points, flags, TBoxText::Value);
    }
    // save/restore keeps the font and pen from leaking into later drawing.
    void draw(QRect box, const QString& t, double points, int flags, TBoxText kind) const {
        p.save();
        p.setFont(droid(points));
        p.setPen(Qt::black);
        DrawBoxText(p, box, t, flags, kind);
        p.restore();
    }
    void image(QRect box, const QImage& i) const {
        if (!i.isNull()) p.drawImage(box, i);
    }
    // The square sits 30 pixels left of the title and 7 pixels lower.
    void title(int x, int y, const QString& t) const {
        image(band(x - 30, y + 7, 16, 16), square);
        text(band(x, y, 400, 30), t, 17);
    }
};

// Draws the state set by FillReport: header, logos, then the sections, at positions that depend on
// the partner flag.
void TspQRItemPPF::Paint(QPainter& p) const {
    const PagePen pen{p, square_};
    // Places of the sections: the partner form has the spectrum above the diagrams.
    const int spectrumTop = partner_ ? 299 : 713;
    const int diagramTop = partner_ ? 653 : 308;

    pen.text(QRect(kHeaderLeft, kHeaderTop - 10, 1049, 54), Labels.Text("QRLTit"), 24,
             Qt::AlignCenter);
    // The non-partner form puts the loaded logo top left and the drawn maker logo at the bottom;
    // the partner form shows only its logo at the bottom.
    if (!partner_) pen.image(QRect(80, 38, 220, 70), logo_);
    pen.image(partner_ ? QRect(712, 1476, 354, 70) : QRect(758, 1479, 300, 100),
              partner_ ? logo_ : makerLogo_);
    PaintInformation(pen);
    PaintBasic(pen);
    PaintDiagrams(pen, diagramTop);
    PaintSpectrum(pen, spectrumTop);
    PaintFeatures(pen);
}

// Information box: each caption is measured in 14 points and capped at w, and its value gets the
// rest less 5 pixels.
void TspQRItemPPF::PaintInformation(const PagePen& pen) const {
    // Information box.
    pen.title(66, 15, Labels.Text("QRLInf"));
    pen.image(pen.band(26, 52, 684, 227), boxInformation_);
    const int row1 = partner_ ? 67 : 64, row2 = partner_ ? 112 : 107;
    const int right = partner_ ? 395 : 364;
    const QFontMetrics fm(droid(14));
    const auto pair = [&](int x, int y, const char* caption, const char* value, int w) {
        const QString c = Labels.Text(QLatin1String(caption));
        const int cw = std::min(fm.horizontalAdvance(c), w);
        pen.text(pen.band(x, y, cw + 2, 30), c, 14);
        // A value wider than its place (a date with its time) is drawn smaller
        // instead of being cut.
        const QString v = Labels.Text(QLatin1String(value));
        const int room = w - cw - 5, needed = fm.horizontalAdvance(v);
        // A wider value is shrunk in proportion, never below 9 points: room 200 and need 280 give
        // 10 points; need 500 gives 9.
        const double points = needed > room ? std::max(9.0, 14.0 * room / needed) : 14.0;
        pen.text(pen.band(x + cw + 5, y, room, 30), v, points);
    };
    pair(50, row1, "QRLUser", "QRLabel21", 300);
    pair(right, row1, "QRLTime", "QRLabel27", 345);
    pair(50, row2, "QRLMdl", "QRLabel29", 300);
    pair(right, row2, "QRLLit", "QRLabel31", 345);
    pen.text(pen.band(50, 155, 300, 30), Labels.Text("QRLMemo"), 14);
    // Memo rows 17 pixels apart from 187, so five lines end at 204 + 51.
    for (int i = 0; i < MemoLines.size(); ++i)
        pen.text(pen.band(50, 187 + i * 17, 623, 17), MemoLines[i], 11);
}

void TspQRItemPPF::PaintBasic(const PagePen& pen) const {
    // Basic box.
    pen.title(776, 15, Labels.Text("QRLbic"));
    pen.image(pen.band(743, 52, 283, 227), boxBasic_);
    // Tops of the six basic rows; Basic is filled by FillReport.
    static constexpr int kBasicTops[6] = {64, 100, 136, 172, 208, 246};
    for (int i = 0; i < 6; ++i) {
        pen.value(pen.band(778, kBasicTops[i], 76, 30), Basic[i].first, 14);
        pen.value(pen.band(863, kBasicTops[i], 150, 30), Basic[i].second, 14);
    }
}

// Titles, diagrams, CRI chart and bars. R labels are drawn even with no result, and bars of width
// 0 or less are skipped.
void TspQRItemPPF::PaintDiagrams(const PagePen& pen, int diagramTop) const {
    // Diagrams and CRI bars.
    pen.title(66, diagramTop, Labels.Text("QRLabel6"));
    pen.title(401, diagramTop, Labels.Text("QRLabel8"));
    pen.title(776, diagramTop, Labels.Text("QRLabel9"));
    pen.image(pen.band(partner_ ? 24 : 26, diagramTop + 40, 318, 314), Cie1931);
    pen.image(pen.band(partner_ ? 357 : 371, diagramTop + 40, 318, 314), Cie1976);
    pen.image(pen.band(partner_ ? 678 : 705, diagramTop + (partner_ ? 30 : 49),
                       partner_ ? 369 : 323, partner_ ? 323 : 305),
              criChart_);
    const int barLeft = partner_ ? 711 : 734;
    for (int i = 0; i < 15; ++i) {
        const TPpfdBar& b = Bars[i];
        // The partner form moves the bars down 335 pixels, with its chart.
        const int top = b.Top + (partner_ ? 335 : 0);
        pen.value(pen.band(barLeft - 23, top - 2, 24, 18), QStringLiteral("R%1").arg(i + 1), 8);
        if (b.Width <= 0) continue;
        const QRect r = pen.band(barLeft, top, b.Width, b.Height);
        if (b.FillVisible) pen.p.fillRect(r, b.Fill);
        if (b.PenVisible) {
            pen.p.save();
            pen.p.setPen(QPen(b.Pen, b.PenWidth));
            pen.p.setBrush(Qt::NoBrush);
            pen.p.drawRect(r);
            pen.p.restore();
        }
    }
    // Axis captions.
    for (int k = 0; k <= 9; ++k) {
        // Captions "0", "0.1" to "0.9" in the report's decimal separator: 1931 axes 31 pixels
        // apart over ten steps, 1976 axes 40 pixels over eight.
        const QString t = k == 0
                              ? QStringLiteral("0")
                              : QStringLiteral("0%1%2").arg(QLatin1Char(DecimalSeparator)).arg(k);
        pen.value(pen.band(49 + k * 31, diagramTop + 340, 30, 14), t, 8);
        // The y-axis captions sit at x 18 (partner) or 6.
        pen.value(pen.band(partner_ ? 18 : 26 - 20, diagramTop + 43 + (9 - k) * 31, 20, 14), t, 8);
        if (k <= 7) {
            pen.value(pen.band(393 + k * 40, diagramTop + 340, 30, 14), t, 8);
            pen.value(pen.band(350, diagramTop + 44 + (7 - k) * 40, 20, 14), t, 8);
        }
    }
    // CRI axis 0 to 100 every 28.3 pixels, about ten units of kBarScale.
    for (int k = 0; k <= 10; ++k)
        pen.value(pen.band(barLeft - 4 + static_cast<int>(k * 28.3), diagramTop + 340, 30, 14),
                  QString::number(k * 10), 8);
}

// Spectrum picture, y captions 1.0 down to 0.0 in the report separator, x captions 380 to 760 nm
// every 20, and the peak label.
void TspQRItemPPF::PaintSpectrum(const PagePen& pen, int spectrumTop) const {
    // Spectrum.
    pen.title(66, spectrumTop, Labels.Text("QRLSp"));
    const int chartLeft = partner_ ? 30 : 20;
    pen.image(pen.band(chartLeft, spectrumTop + 32, 1022, 260), Spectrum);
    pen.text(pen.band(chartLeft - 1, spectrumTop + 30, 200, 14), Labels.Text("QRLdensty"), 8);
    for (int k = 0; k <= 10; ++k)
        pen.value(pen.band(chartLeft + 3, spectrumTop + 46 + k * 21, 20, 14),
                  QString::number((10 - k) / 10.0, 'f', 1)
                      .replace(QLatin1Char('.'), QLatin1Char(DecimalSeparator)),
                  8);
    for (int k = 0; k <= 19; ++k)
        pen.value(pen.band(chartLeft + 25 + k * 48, spectrumTop + 270, 30, 14),
                  QString::number(380 + 20 * k), 8);
    pen.value(pen.band(chartLeft + 992, spectrumTop + 284, 40, 14), QStringLiteral("(nm)"), 8);
    if (PeakLabelShown) {
        // Kept inside the spectrum picture whatever the peak text said.
        const QRect pic = pen.band(chartLeft, spectrumTop + 32, 1022, 260);
        const int w = 220;
        // The 220-pixel label is kept between the picture's left and right edges whatever
        // PeakLabelLeft gave.
        const int left = std::clamp(kBandLeft + PeakLabelLeft, pic.left(), pic.right() - w);
        pen.value(QRect(left, pic.top(), w, 18), PeakLabel, 9);
    }
}

// Feature cells on a 7 x 6 grid; the first cell's name is moved 2 pixels left.
void TspQRItemPPF::PaintFeatures(const PagePen& pen) const {
    // Features.
    pen.title(66, 1023, Labels.Text("QRLFea"));
    pen.image(pen.band(24, 1071, 1004, 248), boxFeature_);
    static constexpr int kNameLeft[7] = {31, 176, 318, 462, 608, 751, 891};
    static constexpr int kValueLeft[7] = {107, 250, 394, 538, 681, 824, 968};
    static constexpr int kTops[6] = {1080, 1120, 1161, 1201, 1243, 1284};
    for (const TPpfdFeature& f : Features) {
        // Row is 0 to 5 and Column 0 to 6, as PpfdFeatures sets them.
        const int top = kTops[f.Row];
        const int nameLeft = f.Column == 0 && f.Row == 0 ? 29 : kNameLeft[f.Column];
        // A name wider than its box ("LambdaPV") is set smaller, never cut;
        // so is a caption ("(700~780nm)"), with two pixels to spare at each side.
        const QRect nameBox = pen.band(nameLeft, top, 72, 18);
        pen.value(nameBox, f.Name, 11, Qt::AlignCenter);
        pen.value(pen.band(nameLeft, top + 18, 72, 14).adjusted(2, 0, -2, 0), f.Caption, 8,
                  Qt::AlignCenter);
        pen.value(pen.band(kValueLeft[f.Column], top, 70, 18), f.Value, 11);
    }
}

// A null image when the page canvas cannot be made.
QImage TspQRItemPPF::DrawPage() const {
    QImage page = NewPageImage(kA3PagePixels);
    if (page.isNull()) return page;
    QPainter p(&page);
    p.setRenderHint(QPainter::TextAntialiasing);
    Paint(p);
    return page;
}

// Uses the table's current row.
bool TspQRItemPPF::ExportReport(const TSPTankItem& item, const TDataTable& list,
                                const QString& outputPath, const QString& userText,
                                const QString& lightSourceText, int pdfFlag) {
    return ExportReport(item, PpfdRowOf(list), outputPath, userText, lightSourceText, pdfFlag);
}

// Fill, choose the path, then write: JPEG with a logged failure, or PDF through SavePageAsPdf,
// whose callback calls Paint on the filled state.
bool TspQRItemPPF::ExportReport(const TSPTankItem& item, const TPpfdRow& row,
                                const QString& outputPath, const QString& userText,
                                const QString& lightSourceText, int pdfFlag) {
    FillReport(item, row, userText, lightSourceText);
    const QString path = OutputFile(outputPath, pdfFlag);
    if (partner_ && pdfFlag == 0) {
        const bool ok = WriteJpegFile(DrawPage(), path);
        if (!ok) LogWarning(kModule, QStringLiteral("cannot write %1").arg(path));
        return ok;
    }
    return SavePageAsPdf(
        kA3PagePixels, [this](QPainter& p) { Paint(p); }, path);
}

// ---- The single-page form --------------------------------------------------------------

TspQRItem::TspQRItem() {
    // Same fallbacks as the PPFD form except the feature box picture and the logo.
    CriChart = picture(QStringLiteral("images/ReportImg/chart_criw.jpg"), &DrawCriChartPicture);
    BoxInformation = picture(QStringLiteral("images/ReportImg/box_information.jpg"),
                             [] { return boxDrawing(684, 227); });
    BoxBasic = picture(QStringLiteral("images/ReportImg/box_basic.jpg"),
                       [] { return boxDrawing(283, 227); });
    BoxFeature = picture(QStringLiteral("images/ReportImg/box_feature.jpg"),
                         [] { return boxDrawing(1004, 248); });
    Square = picture(QStringLiteral("images/ReportImg/square.jpg"), &DrawSquarePicture);
    Logo = picture(QLatin1String(kSinglePageLogo),
                   [] { return DrawLogoPicture(QStringLiteral("Lumora"), QSize(313, 100)); });
    // Bars 19 pixels apart from 363 (363 to 629), 8 high and width 0, so none is drawn until
    // widths are set.
    for (int i = 0; i < 15; ++i) {
        Bars[i].Top = 363 + 19 * i;
        Bars[i].Height = 8;
        Bars[i].Width = 0;
        Bars[i].Fill = Bars[i].Pen = kPpfdBarColours[i];
        Bars[i].PenVisible = true;
        Bars[i].FillVisible = true;
    }
}
