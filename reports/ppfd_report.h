// The one-page PPFD report of the plant-light meter (model "HT300N"), its
// partner-edition form, and the single-page report form that the program
// builds and never fills. The PPFD pages are A3 at 96 pixels per inch
// (1123 x 1587), drawn with QPainter in "Droid Sans Fallback" and written
// through the page image "tmp.jpg" as a one-page A4 PDF.
#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "reports/measurement_report.h"

class IniFile;
class QPainter;
class TDataTable;
struct TMeasureResult;
struct TSPTankItem;

inline constexpr QSize kA3PagePixels{1123, 1587};

// The texts of the view's list row that the report reads.
struct TPpfdRow {
    QString Memo;
    QString LambdaP;   // read for its digits
    QString LambdaPV;  // read as a number
};
// The row of the data set at its current position ("Memo", "LambdaP",
// "LambdaPV"); empty texts for missing fields.
TPpfdRow PpfdRowOf(const TDataTable& list);

// The PDF file of the PPFD report: a final ".pdf" (any case) dropped, ".pdf" added.
QString PpfdPdfName(const QString& outputPath);
// The JPEG file of the partner form's picture mode: ".jpg" added unless the
// name ends in ".jpg" or ".jpeg" (any case).
QString PpfdJpegName(const QString& outputPath);

// The marker of a chromaticity on the report's diagram pictures: CIE 1931
// (kind 0) X = trunc(53 + x 655.5555), Y = trunc(20 + (0.9 - y) 655.55);
// CIE 1976 (kind 1) with 842.8571 pixels per unit and v' = 0.7 at the top.
QPoint PpfdMarkerPoint(int kind, double h, double v);
// The diagram pictures of the PPFD report to that mapping.
QImage DrawPpfdDiagramPicture(int kind);

// One CRI bar: its width (pixels), fill colour, and pen (none when hidden).
struct TPpfdBar {
    int Top = 0;
    int Width = 0;
    int Height = 14;
    QColor Fill;
    QColor Pen;
    int PenWidth = 1;
    bool PenVisible = true;
    bool FillVisible = true;
};
using TPpfdBars = std::array<TPpfdBar, 15>;
// The bar colours (R12 as designed: 32, 29, 166).
extern const std::array<QColor, 15> kPpfdBarColours;
// The bars for R1 to R15: 2.83224 pixels per index point; a negative index
// gets a black pen of width 3; R9 capped at 100 points; R1 = -999 hides all,
// R9 = -999 hides R9 to R15.
TPpfdBars PpfdCriBars(const TMeasureResult& result);

// One name and value pair of the features table.
struct TPpfdFeature {
    int Column, Row;  // 0-based
    QString Name, Value, Caption;
};
// The 41 pairs for the item. Mended against the design: the integration time
// shows "( us )" when it is in microseconds, a luminance item "Lv" and "( nits )".
std::vector<TPpfdFeature> PpfdFeatures(const TSPTankItem& item, char decimalSeparator);
// The six rows of the basic box: name and ": value" (": N/A" for -999).
std::array<std::pair<QString, QString>, 6> PpfdBasicRows(const TSPTankItem& item,
                                                         char decimalSeparator);
// The memo as lines: cut at every "\n" marker (backslash, n), otherwise
// wrapped at the width in the given font; at most maxLines lines.
QStringList PpfdMemoLines(const QString& text, const QFont& font, int width, int maxLines);
// "yyyy/mm/dd hh:nn:ss" from the item's time text.
QString PpfdTimeText(const QString& itemTime);

// The plant-light (PPFD) report page.
class TspQRItemPPF {
public:
    explicit TspQRItemPPF(bool partner = false);
    virtual ~TspQRItemPPF() = default;

    // Fills the page and writes the PDF at PpfdPdfName(outputPath) (the
    // partner form: by pdfFlag a PDF or the page picture as JPEG). list is
    // the view's data set positioned on the item's row. False when the file
    // was not written.
    bool ExportReport(const TSPTankItem& item, const TDataTable& list, const QString& outputPath,
                      const QString& userText, const QString& lightSourceText, int pdfFlag);
    bool ExportReport(const TSPTankItem& item, const TPpfdRow& row, const QString& outputPath,
                      const QString& userText, const QString& lightSourceText, int pdfFlag);
    // The file the export writes.
    QString OutputFile(const QString& outputPath, int pdfFlag) const;
    void FillReport(const TSPTankItem& item, const TPpfdRow& row, const QString& userText,
                    const QString& lightSourceText);
    void Paint(QPainter& p) const;
    QImage DrawPage() const;

    // The main window's language.
    QString LangCode;
    const IniFile* LangIni = nullptr;
    char DecimalSeparator = '.';

    TReportLabels Labels;
    std::vector<TPpfdFeature> Features;
    std::array<std::pair<QString, QString>, 6> Basic;
    QStringList MemoLines;
    TPpfdBars Bars{};
    QImage Cie1931, Cie1976, Spectrum;
    bool PeakLabelShown = false;
    int PeakLabelLeft = 0;  // in the detail band
    QString PeakLabel;

protected:
    bool partner_;
    QImage criChart_, boxInformation_, boxBasic_, boxFeature_, square_, logo_, makerLogo_;

private:
    // The sections of the page, in the order Paint draws them.
    struct PagePen;
    void PaintInformation(const PagePen& pen) const;
    void PaintBasic(const PagePen& pen) const;
    void PaintDiagrams(const PagePen& pen, int diagramTop) const;
    void PaintSpectrum(const PagePen& pen, int spectrumTop) const;
    void PaintFeatures(const PagePen& pen) const;
};

// The partner edition's form: spectrum above the diagrams, "Instrument :",
// the partner's logo, and a JPEG page instead of the PDF when pdfFlag is 0.
class TspQRItemPPF_zarel final : public TspQRItemPPF {
public:
    TspQRItemPPF_zarel() : TspQRItemPPF(true) {}
};

// The single-page report form: built at start-up with its pictures and the
// fifteen CRI bars (8 pixels high, 0 wide, solid pens and fills in the bar
// colours); nothing fills it.
class TspQRItem {
public:
    TspQRItem();
    unsigned PageCounter = 0;
    TPpfdBars Bars{};
    QImage CriChart, BoxInformation, BoxBasic, BoxFeature, Square, Logo;
};

// The single-page form's logo by edition.
#if defined(LUMORA_EDITION) && LUMORA_EDITION == 1
inline constexpr char kSinglePageLogo[] = "images/ReportImg/report-OSTRELlogo.jpg";
#else
inline constexpr char kSinglePageLogo[] = "images/ReportImg/karvonel.jpg";
#endif

// Draws the pictures the PPFD report and the single-page form name
// ("chart_criw.jpg", "box_feature_ppf.jpg", "square.jpg", the logos).
QImage DrawCriChartPicture();
QImage DrawSquarePicture();
QImage DrawLogoPicture(const QString& name, QSize size);
