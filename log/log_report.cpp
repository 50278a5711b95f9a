/*
 * Builds the one-page log report: the form gathers translated labels, the information texts, the
 * first item's spectrum picture and five columns of trend values, then paints them with QPainter
 * onto a page image or into a PDF. ExportReport drives the order: it translates labels, shows the
 * report-information dialog, fills the information from the first item, draws its spectrum, then
 * sets each chart's values and caption and saves. Paint draws from the state those steps leave in
 * Labels, MemoLines, the pictures and ChartValues. Free helpers give the logo path per edition, a
 * caption with the value range, and a standalone trend chart image.
 */
#include "log/log_report.h"

#include <QFile>
#include <QLocale>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "app/settings/app_log.h"
#include "app/settings/app_paths.h"
#include "app/settings/ini_file.h"
#include "app/settings/sp_lang.h"
#include "app/store/log_item.h"
#include "app/store/qr_item_info.h"
#include "app/store/quantity_text.h"
#include "app/store/sp_tank_q.h"
#include "colour/number_text.h"
#include "dialogs/dialog_factory.h"
#include "draw/box_text.h"
#include "draw/trend_chart.h"
#include "log/log_chart.h"
#include "reports/page_canvas.h"
#include "reports/ppfd_report.h"
#include "reports/report_page_draw.h"
#include "reports/report_texts.h"
#include "reports/save_page_as_pdf.h"

namespace {

constexpr char kModule[] = "log report";
constexpr char kInfoPicture[] = "images/ReportImg/box_information.jpg";
constexpr int kMemoLines = 2;

// The report font is taken at point size 12 and then given a pixel size, so text sizes are in the
// same page pixels as every rectangle drawn.
QFont pixelFont(int pixelSize, bool bold = false) {
    QFont f = ReportFont(QStringLiteral("Calibri"), 12, bold);
    f.setPixelSize(pixelSize);
    return f;
}

// A free text on one line in its box, shortened with an ellipsis where it
// is wider (a value with its unit: set smaller instead, never cut).
void text(QPainter& p, QRect box, const QString& t, int pixelSize,
          int flags = Qt::AlignLeft | Qt::AlignVCenter, bool bold = false,
          TBoxText kind = TBoxText::Free) {
    // Saving and restoring keeps this pen and font from leaking into the caller's later drawing.
    p.save();
    p.setPen(Qt::black);
    p.setFont(pixelFont(pixelSize, bold));
    DrawBoxText(p, box, t, flags, kind);
    p.restore();
}

// A picture fitted into its box keeping its proportions, centred vertically.
void fitted(QPainter& p, QRect box, const QImage& image, bool alignRight = false) {
    if (image.isNull()) return;
    // Largest size that fits the box unstretched: a 400x100 image in a 180x56 box scales by
    // min(0.45, 0.56) to 180x45, and the top offset is (56 - 45) / 2 = 5.
    const QSize size = image.size().scaled(box.size(), Qt::KeepAspectRatio);
    // QRect::right() is left + width - 1, so the +1 makes the image end exactly on the box's right
    // edge.
    const int left = alignRight ? box.right() + 1 - size.width() : box.left();
    p.drawImage(QRect(QPoint(left, box.top() + (box.height() - size.height()) / 2), size), image);
}

// Maps the 0-based chart index to the 1-based label name: k = 0 gives "labValue1".
QString labValue(int k) { return QStringLiteral("labValue%1").arg(k + 1); }

// Each trend chart is as wide as the spectrum picture.
QSize chartSize() { return QSize(kLogSpectrumRect.width(), kLogChartHeight); }

}  // namespace

const std::array<QColor, kLogReportColumns> kLogReportLineColours = {
    QColor(0xFF, 0x00, 0x00), QColor(0x00, 0xFF, 0x00), QColor(0x00, 0x00, 0xFF),
    QColor(0xFF, 0x80, 0x00), QColor(0x80, 0x40, 0x00)};

// Any edition other than 0, 1 or 3 gets an empty path, which the constructor takes as no logo.
QString LogReportLogoFile(int edition) {
    switch (edition) {
        case 0:
            return QStringLiteral("images/ReportImg/karvonel.jpg");
        case 1:
            return QStringLiteral("images/ReportImg/report-OSTRELlogo.jpg");
        case 3:
            return QStringLiteral("images/ReportImg/Zarel-logo.jpg");
        default:
            return QString();
    }
}

QString LogReportCaption(const TLogReportColumn& column, char sep) {
    float lo = 0.0f, hi = 0.0f;
    bool any = false;
    // The first present value seeds both lo and hi. Example: {3.2, missing, 1.5, 7} gives lo 1.5
    // and hi 7.
    for (const float v : column.Values) {
        if (ReportValueMissing(v)) continue;  // no value: not part of the range
        lo = any ? std::min(lo, v) : v;
        hi = any ? std::max(hi, v) : v;
        any = true;
    }
    std::string a, b;
    FormatFloatCoarse(a, lo, sep);
    FormatFloatCoarse(b, hi, sep);
    // A name containing "nm" replaces the column's own unit.
    const QString unit =
        column.Name.contains(QLatin1String("nm")) ? QStringLiteral(" mW/m^2") : column.Unit;
    // Only a non-empty column with every value missing gets the no-value text; an empty column
    // still prints its zero seeds, "0 ~ 0".
    const QString range =
        !any && !column.Values.empty()
            ? QString::fromLatin1(kReportNoValue)
            : QString::fromStdString(a) + QStringLiteral(" ~ ") + QString::fromStdString(b);
    QString caption = column.Name + QStringLiteral(" : ") + range;
    if (!unit.isEmpty()) caption += QStringLiteral(" (") + unit + QStringLiteral(" )");
    return caption;
}

namespace {

// The axes write numbers with the report's decimal separator.
TChartStyle LogChartStyle(char decimalSeparator) {
    // Axis numbers, marks and titles all share the same 10-pixel font.
    TChartStyle style;
    style.DecimalSeparator = decimalSeparator;
    style.Font = pixelFont(10);
    style.MarkFont = style.Font;
    style.TitleFont = style.Font;
    return style;
}

}  // namespace

QImage DrawLogTrendChart(const std::vector<float>& values, const QColor& colour, QSize size,
                         char decimalSeparator) {
    // RGB32 has no alpha, and the buffer is filled white before drawing so the chart sits on a
    // white ground.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    DrawTrendChart(p, QRectF(QPointF(0, 0), size), values, colour, LogChartStyle(decimalSeparator));
    return image;
}

TlogReportForm::TlogReportForm(const IniFile* langFile, const TSpLang* lang, int edition)
    : langFile_(langFile), lang_(lang), edition_(edition) {
    // The separator follows the system locale, and captions and chart axes both use it.
    DecimalSeparator = DecimalSeparatorOf(QLocale::system());
    for (const auto& [name, design] : std::initializer_list<std::pair<const char*, const char*>>{
             {"LanglabTitle", "LOG REPORT"},
             {"QRLInf", "Information"},
             {"QRLCompany", "Company "},
             {"QRLAdr", "Address "},
             {"QRLPost", "Postcode/town"},
             {"QRLTestLoc", "test location"},
             {"QRLDate", "Date :"},
             {"QRLTime", "Measure Time :"},
             {"QRLUser", "User :"},
             {"QRLLit", "Light Source :"},
             {"QRLMdl", "Model NO. :"},
             {"QRLMemo", "Memo :"},
             {"QRLPhoneNumber", "phone number"},
             {"QRLSp", "Spectrum"},
             {"labPhoneNumber", "09XX-0999999"},
         })
        Labels.Add(QLatin1String(name), QLatin1String(design));
    // Chart captions start empty; ExportReport fills them.
    for (int k = 0; k < kLogReportColumns; ++k) Labels.Add(labValue(k), QString());
    // A missing frame picture is only logged, because Paint skips a null Info.
    if (!LoadPicture(Info, QLatin1String(kInfoPicture)))
        LogInfo(kModule,
                QStringLiteral("no information frame picture; the block is drawn without it"));
    // The logo is optional too: a missing file leaves the report without one.
    const QString logo = LogReportLogoFile(edition_);
    // Editions without a logo file skip loading without any message.
    if (!logo.isEmpty() && !LoadPicture(Logo, logo))
        LogWarning(
            kModule,
            QStringLiteral("logo %1 missing; the report shows none").arg(ResourcePath(logo)));
}

// An absent file returns false silently, while a present but unreadable one also logs a warning.
// The image is assigned only on success, so a failed load keeps whatever it held.
bool TlogReportForm::LoadPicture(QImage& image, const QString& relative) {
    const QString path = ResourcePath(relative);
    if (!QFile::exists(path)) return false;
    QImage loaded(path);
    if (loaded.isNull()) {
        LogWarning(kModule, QStringLiteral("picture %1 cannot be read").arg(path));
        return false;
    }
    image = loaded;
    return true;
}

void TlogReportForm::ApplyLanguage(const QString& code) {
    LanguageCode = code;
    for (const TReportLabel& l : Labels.Items()) {
        // Only TQRLabel labels named "Langlab..." are translated here; all other labels are
        // untouched.
        if (l.Class != u"TQRLabel" || !l.Name.startsWith(u"Langlab")) continue;
        TQRItemInfo info;
        info.LangCode = code;
        info.LangIni = langFile_;
        Labels.SetText(l.Name, ReportCaption(info, l.Name, l.Design));
    }
}

void TlogReportForm::ApplyReportLanguage(const QString& code, const IniFile* file) {
    Labels.ApplyReportLanguage(code, file);
}

void TlogReportForm::FillInformation(const TLogTankItem& item, const TQRItemInfo& info) {
    ::FillInformation(Labels, FieldText(item.Model), item.Result.IdText, FieldText(item.Time),
                      info);
    // The memo is wrapped to at most kMemoLines lines, using the same 13-pixel font Paint draws it
    // with, within 714 - 120 = 594 pixels.
    MemoLines = PpfdMemoLines(info.Memo, pixelFont(13), kLogInfoRect.width() - 120, kMemoLines);
}

void TlogReportForm::ClearCharts() {
    // Emptied ChartValues make Paint skip those charts, leaving only their blank captions.
    Spectrum = QImage();
    for (int k = 0; k < kLogReportColumns; ++k) {
        ChartValues[k].clear();
        Labels.SetText(labValue(k), QString());
    }
}

void TlogReportForm::DrawSpectrum(const TLogTankItem& item) {
    ClearCharts();
    // The result's spectrum is copied into a heap object that the unique_ptr frees when the method
    // returns.
    auto spectrum = std::make_unique<TSpectrum>();
    item.Result.Spectrum.CopyTo(*spectrum);
    // Because ClearCharts runs first, this also wipes chart values, so ExportReport must set the
    // charts after calling it.
    Spectrum = DrawSpectrumFromStart(*spectrum, item.Result.PeakValue, kLogSpectrumRect.size());
}

bool TlogReportForm::ExportReport(const TLogReportColumns& columns,
                                  const std::vector<TLogTankItem*>& items, const IniFile* file,
                                  const QString& code, const QString& pdfPath) {
    // Only the first pointer is dereferenced; later items count only through items.size().
    if (items.empty() || !items.front()) {
        LogWarning(kModule, QStringLiteral("no log item to report; %1 not written").arg(pdfPath));
        return false;
    }
    ApplyReportLanguage(code, file);
    TQRItemInfo info;
    // Prefers the current language of TSpLang and falls back to the code stored by ApplyLanguage.
    info.LangCode = lang_ ? lang_->LanguageCode() : LanguageCode;
    info.LangIni = langFile_;
    // The dialog is titled with the report's path, as the view's reports
    // title it.
    info.FileName = pdfPath;
    // The report is made however the dialog was closed.
    TReportInfoDialog& dialog = ReportInfo ? *ReportInfo : SharedReportInfoDialog();
    dialog.BindInfo(&info);
    dialog.ShowModal();
    const TLogTankItem& first = *items.front();
    FillInformation(first, info);
    DrawSpectrum(first);
    for (int k = 0; k < kLogReportColumns; ++k) {
        // One value per item; a short column counts as missing values.
        std::vector<float> values = columns[k].Values;
        // Each column is cut or padded to one value per item. With 3 items, a 5-value column keeps
        // its first 3, and a 1-value column becomes {v, NaN, NaN}.
        values.resize(items.size(), NAN);
        TLogReportColumn column = columns[k];
        column.Values = values;
        ChartValues[k] = values;
        Labels.SetText(labValue(k), LogReportCaption(column, DecimalSeparator));
    }
    // The result is the PDF write's success.
    return SavePageAsPdf(pdfPath);
}

QImage TlogReportForm::DrawPage() const {
    QImage page = NewPageImage(kA4PagePixels);
    // A page image that could not be made is returned null without painting.
    if (page.isNull()) return page;
    QPainter p(&page);
    Paint(p);
    return page;
}

void TlogReportForm::Paint(QPainter& p) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const int left = kLogInfoRect.left(), width = kLogInfoRect.width();

    // Title band: the title across the page, the logo at the left (edition 3:
    // its wide logo at the right).
    if (edition_ == 3) {
        // The wide logo takes the right half; the title is centred in the rest.
        const QRect logo(kLogLogoRect3.left() - 130, kLogLogoRect3.top(), 355,
                         kLogLogoRect3.height());
        // With kLogLogoRect3, the logo box starts at 529 - 130 = 399 and ends at 399 + 355 = 754,
        // the information block's right edge. The title therefore gets 399 - 40 - 10 = 349 pixels.
        text(p, QRect(left, 30, logo.left() - left - 10, 56),
             Labels.Text(QStringLiteral("LanglabTitle")), 28, Qt::AlignCenter, true);
        fitted(p, logo, Logo, true);
    } else {
        text(p, QRect(left, 30, width, 56), Labels.Text(QStringLiteral("LanglabTitle")), 28,
             Qt::AlignCenter, true);
        fitted(p, kLogLogoRect, Logo);
    }
    p.setPen(QPen(QColor(128, 128, 128), 2));
    p.drawLine(left, 94, left + width, 94);

    // Information block.
    p.fillRect(QRect(left, 104, 12, 12), QColor(128, 128, 128));
    text(p, QRect(left + 18, 100, 400, 22), Labels.Text(QStringLiteral("QRLInf")), 17,
         Qt::AlignLeft | Qt::AlignVCenter, true);
    if (!Info.isNull()) p.drawImage(kLogInfoRect, Info);
    const int rowHeight = 24, top = kLogInfoRect.top() + 10;
    // With kLogInfoRect: col1 = 56, col2 = 40 + 357 + 8 = 405, colWidth = 357 - 24 = 333.
    const int col1 = left + 16, col2 = left + width / 2 + 8, colWidth = width / 2 - 24;
    const char* leftColumn[] = {"QRLCompany", "QRLAdr", "QRLPost", "QRLTestLoc"};
    const char* rightColumn[] = {"QRLUser", "QRLLit", "QRLMdl", "QRLDate", "QRLTime"};
    for (int i = 0; i < 4; ++i)
        text(p, QRect(col1, top + i * rowHeight, colWidth, rowHeight),
             Labels.Text(QLatin1String(leftColumn[i])), 13);
    // The phone number: its caption, then the number.
    const QString phoneCaption = Labels.Text(QStringLiteral("QRLPhoneNumber"));
    // The caption gets its text width plus 10, capped at half the column (166 pixels); the number
    // takes the rest.
    const int captionWidth =
        std::min(QFontMetrics(pixelFont(13)).horizontalAdvance(phoneCaption) + 10, colWidth / 2);
    text(p, QRect(col1, top + 4 * rowHeight, captionWidth, rowHeight), phoneCaption, 13);
    text(p, QRect(col1 + captionWidth, top + 4 * rowHeight, colWidth - captionWidth, rowHeight),
         Labels.Text(QStringLiteral("labPhoneNumber")), 13);
    for (int i = 0; i < 5; ++i)
        text(p, QRect(col2, top + i * rowHeight, colWidth, rowHeight),
             Labels.Text(QLatin1String(rightColumn[i])), 13);
    // The memo sits below the five rows: top = 126 + 10 = 136, so memoTop = 136 + 120 + 4 = 260,
    // and its lines step by 20.
    const int memoTop = top + 5 * rowHeight + 4;
    text(p, QRect(col1, memoTop, 90, rowHeight), Labels.Text(QStringLiteral("QRLMemo")), 13);
    for (int i = 0; i < MemoLines.size(); ++i)
        text(p, QRect(col1 + 96, memoTop + i * 20, width - 128, rowHeight), MemoLines[i], 13);

    // Spectrum.
    p.fillRect(QRect(left, kLogSpectrumRect.top() - 24, 12, 12), QColor(128, 128, 128));
    text(p, QRect(left + 18, kLogSpectrumRect.top() - 28, 400, 22),
         Labels.Text(QStringLiteral("QRLSp")), 17, Qt::AlignLeft | Qt::AlignVCenter, true);
    if (!Spectrum.isNull()) p.drawImage(kLogSpectrumRect.topLeft(), Spectrum);

    // The five trend charts, each under its caption.
    for (int k = 0; k < kLogReportColumns; ++k) {
        // kLogChartStep is 18 + 92 + 4 = 114, so captions start at 546, 660, 774, 888 and 1002,
        // and the last chart ends at 1002 + 18 + 92 = 1112, inside the 1123-pixel page.
        const int y = kLogChartTop + k * kLogChartStep;
        // The quantity with its range and unit.
        text(p, QRect(left + 4, y, width - 8, kLogCaptionHeight), Labels.Text(labValue(k)), 13,
             Qt::AlignLeft | Qt::AlignVCenter, true, TBoxText::Value);
        // A chart with no values leaves only its caption.
        if (!ChartValues[k].empty())
            DrawTrendChart(p, QRectF(QPointF(left, y + kLogCaptionHeight), chartSize()),
                           ChartValues[k], kLogReportLineColours[k],
                           LogChartStyle(DecimalSeparator));
    }
    // Matches the save at the start, so render hints and pen do not outlast Paint.
    p.restore();
}

bool TlogReportForm::SavePageAsPdf(const QString& pdfPath) const {
    // The shared PDF writer gets the page size and calls Paint, whose coordinates are page pixels.
    return ::SavePageAsPdf(
        kA4PagePixels, [this](QPainter& p) { Paint(p); }, pdfPath);
}
