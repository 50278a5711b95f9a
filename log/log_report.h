// The log report: one A4 portrait page (794 x 1123 pixels at 96 pixels per
// inch) with the title band and the edition's logo, the information block
// (report information and the first log item), the first item's absolute
// spectrum coloured by wavelength, and five trend charts, one per plotted
// quantity, each captioned with the quantity's name and value range. The
// page is drawn with QPainter (the trend charts by DrawTrendChart) onto a
// one-page PDF document.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "app/pages.h"
#include "app/settings/edition.h"
#include "reports/measurement_report.h"

class IniFile;
class QPainter;
class TReportInfoDialog;
class TSpLang;
struct TLogTankItem;
struct TQRItemInfo;

inline constexpr QSize kA4PagePixels{794, 1123};

// Colours of the five trend lines in chart order (red, green, blue, orange, brown).
extern const std::array<QColor, kLogReportColumns> kLogReportLineColours;

// Places on the page.
inline constexpr QRect kLogLogoRect{40, 30, 180, 56};        // imgLogo
inline constexpr QRect kLogLogoRect3{529, 30, 225, 56};      // QRImage6 as designed
inline constexpr QRect kLogInfoRect{40, 126, 714, 180};      // imgInfo
inline constexpr QRect kLogSpectrumRect{40, 336, 714, 200};  // imgSpectrum
inline constexpr int kLogChartTop = 546;                     // first caption
inline constexpr int kLogCaptionHeight = 18;
inline constexpr int kLogChartHeight = 92;  // QRImage1 to QRImage5
inline constexpr int kLogChartStep = kLogCaptionHeight + kLogChartHeight + 4;

// The picture of the edition's logo beside the program (empty for edition 2,
// which shows none).
QString LogReportLogoFile(int edition);

// A trend chart caption: "name : min ~ max" with an empty unit, else
// "name : min ~ max (unit )"; min and max of the values as FormatFloatCoarse
// gives them (values of no value, -999 or not finite, are left out; a column
// of no value at all reads "name : N/A"); a name containing "nm" always
// takes the unit " mW/m^2".
QString LogReportCaption(const TLogReportColumn& column, char decimalSeparator);

// One trend chart (DrawTrendChart) in a picture: the points (i, values[i])
// as a line with point marks in the colour given, the left axis fitted to
// the values, the record index on the bottom axis; no titles. The axes'
// numbers take `decimalSeparator`, as the report's values do.
QImage DrawLogTrendChart(const std::vector<float>& values, const QColor& colour, QSize size,
                         char decimalSeparator = '.');

class TlogReportForm final : public TLogReport {
public:
    // Loads the information frame and the edition's logo, each only when its
    // file is there. langFile and lang may be null.
    TlogReportForm(const IniFile* langFile, const TSpLang* lang, int edition = kBuildEdition);

    // Stores the code and translates the title (labels named "Langlab...").
    void ApplyLanguage(const QString& code) override;
    // Translates the information labels (IsTranslatedReportLabel).
    void ApplyReportLanguage(const QString& code, const IniFile* file);
    bool ExportReport(const TLogReportColumns& columns, const std::vector<TLogTankItem*>& items,
                      const IniFile* file, const QString& code, const QString& pdfPath) override;
    // Appends the record's texts and the item's model, date and time to the
    // translated captions; the memo becomes the memo's lines.
    void FillInformation(const TLogTankItem& item, const TQRItemInfo& info);
    // The item's absolute spectrum into the spectrum picture.
    void DrawSpectrum(const TLogTankItem& item);
    // Empties the spectrum and the five chart pictures and their captions.
    void ClearCharts();
    // Loads the picture at the resource folder + relative path only when
    // that file exists; false (image left null) otherwise.
    static bool LoadPicture(QImage& image, const QString& relative);
    // Draws the page onto its PDF document.
    bool SavePageAsPdf(const QString& pdfPath) const;
    // Draws the page in page pixels (794 x 1123).
    void Paint(QPainter& p) const;
    QImage DrawPage() const;

    // Where the information dialog comes from: null is the program's shared
    // report-information dialog.
    TReportInfoDialog* ReportInfo = nullptr;
    char DecimalSeparator = '.';

    QString LanguageCode;
    TReportLabels Labels;  // LanglabTitle, QRL..., labPhoneNumber, labValue1 to labValue5
    QStringList MemoLines;
    QImage Logo, Info, Spectrum;
    // The values of the five trend charts (one per item).
    std::array<std::vector<float>, kLogReportColumns> ChartValues;

private:
    const IniFile* langFile_;
    const TSpLang* lang_;
    int edition_;
};
