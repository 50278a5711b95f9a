// The two-page measurement report. Page 1 (TfmTQRA2View): information and
// basic boxes, the spectrum, the CIE 1931 and CIE 1976 diagrams (whole and
// zoomed around the measured point) and the feature box of 56 values.
// Page 2 (TfmTQRA2View2): the CRI, CQS, TLCI and TM-30 bars, the CRI radar
// and the R, C and Q tables. Each page is filled from one item and one
// report-information record, drawn on the report canvas (A2 at 96 pixels per
// inch) and written as a PDF document (SavePageAsPdf): export kind 0 on an
// A4 sheet, any other kind on an A2 sheet.
#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

#include "draw/bar_chart.h"

class IniFile;
class QPainter;
struct TMeasureResult;
struct TQRItemInfo;
struct TSPTankItem;

// ---- Labels and their language ------------------------------------------

// One label of a report form: its name, class, design caption and the
// caption it shows now.
struct TReportLabel {
    QString Name;
    QString Class;
    QString Design;
    QString Caption;
};

class TReportLabels {
public:
    void Add(const QString& name, const QString& design,
             const QString& className = QStringLiteral("TQRLabel"));
    // The caption shown now (empty for an unknown name).
    QString Text(const QString& name) const;
    void SetText(const QString& name, const QString& text);
    // Every label that IsTranslatedReportLabel accepts takes its caption from
    // the language file (key name + ".Caption", "TQRLabel" when missing);
    // the others keep what they show.
    void ApplyReportLanguage(const QString& langCode, const IniFile* langIni);
    const std::vector<TReportLabel>& Items() const { return items_; }

private:
    std::vector<TReportLabel> items_;
};

// ---- Page 1 pieces -------------------------------------------------------

// One row of the Planckian locus.
struct TLocusRow {
    float T, X, Y, U, V;  // kelvin, CIE 1931 x, y, CIE 1976 u', v'
};
inline constexpr int kLocusRows = 580;  // 1000 K to 29950 K in 50 K steps
using TPlanckLocus = std::array<TLocusRow, kLocusRows>;
// Planck's law summed at 5 nm from 380 to 780 nm with the CIE 1931 2 degree
// functions given to four decimals.
TPlanckLocus BuildPlanckLocus();

// An isotemperature line: its label (K), a point (u, v of CIE 1960, or x, y)
// and its slope.
struct TIsoTempRow {
    int Label;
    double A, B, Slope;
};
extern const std::array<TIsoTempRow, 12> kIsoTempTableUv;
extern const std::array<TIsoTempRow, 12> kIsoTempTableXy;

// The report frame of a diagram picture of W x H pixels: chromaticity 0 lies
// trunc(W / 16) from the left and trunc(5 H / 128) from the bottom, 1 at the
// right and top edges. The point returned is (column, row), not truncated.
QPointF ReportDiagramPoint(int width, int height, double a, double b);

// Where an isotemperature line and its label are drawn on a diagram of W x H
// pixels (kind kCieKind1931 or kCieKind1976). On the CIE 1976 diagram the
// slope is 1.5 times the CIE 1960 slope, as v' = 1.5 v.
struct TIsoTempMark {
    QPointF Centre;      // (column, row)
    QPointF End1, End2;  // the line, 30 pixels either side
    QPointF LabelOrigin;
    double SlopeAngle;  // radians, of the slope on the picture's axes (y up)
    double TextAngle;   // radians counter-clockwise: turned by a half turn for positive slopes
    QString Text;       // "2857K"
};
std::vector<TIsoTempMark> IsoTempMarks(int kind, int width, int height);

// The grid of the whole-diagram picture: dotted medium grey lines every
// tenth, labelled "0", "0.1" ... "0.9" with the decimal separator.
void DrawCieGrid(QImage& picture, char decimalSeparator);

// The cut-out of the diagram centred on (column, row): size.width() columns
// from trunc(column - size.width() / 2), size.height() rows from
// trunc(row - size.height() / 2). Pixels outside the diagram keep fill.
QImage CutZoomWindow(const QImage& diagram, QPointF centre, QSize size, QColor fill);

struct TCieDiagramPictures {
    QImage Whole;  // the whole diagram stretched to a square with the grid
    QImage Zoom;   // the cut-out around the measured point, isotemperature lines included
};
// Draws the locus and the measured point (a, b) on a copy of the background
// and makes both pictures. A null background gives a white diagram of
// kDiagramSide pixels.
TCieDiagramPictures DrawCieDiagram(const QImage& background, int kind, double a, double b,
                                   const TPlanckLocus& locus, QSize wholeSize, QSize zoomSize,
                                   char decimalSeparator);

// One name and value pair of the feature box.
struct TFeatureField {
    int Row, Column;  // 0-based
    QString NameLabel, Name, ValueLabel, Value;
};
inline constexpr int kFeatureFieldCount = 56;
// The 56 name and value texts of the feature box for the item.
std::vector<TFeatureField> FeatureFields(const TSPTankItem& item, char decimalSeparator);

// The report pictures beside the program: what is there, and what stands in
// for what is missing (each miss logged once).
struct TReportPictures {
    QImage Cie1931, Cie1976, BoxInformation, BoxBasic, BoxFeature, Logo;
};
inline constexpr int kDiagramSide = 3600;  // the diagram backgrounds of the report
// Loads "images/ReportImg/..." and "Logo.jpg" from the resource folder. A
// missing diagram background is drawn here; a missing box picture or logo
// stays null and is left out.
TReportPictures LoadReportPictures();

class TReportPage {
public:
    virtual ~TReportPage() = default;
    // The file the page writes for the record.
    virtual QString PageFile(const TQRItemInfo& info) const = 0;
    // Fills the page from the item and the record.
    virtual void Fill(const TSPTankItem& item, const TQRItemInfo& info) = 0;
    // Draws the filled page in page pixels (1587 x 2245).
    virtual void Paint(QPainter& p) const = 0;
    // Fills, draws and writes the page; false when the file was not written.
    bool ExportReport(const TSPTankItem& item, const TQRItemInfo& info);
    // Fills and draws the page as an image.
    QImage DrawPage(const TSPTankItem& item, const TQRItemInfo& info);

    char DecimalSeparator = '.';
    TReportLabels Labels;
    // The information box texts.
    QString Memo;
};

class TfmTQRA2View final : public TReportPage {
public:
    explicit TfmTQRA2View(const TReportPictures& pictures);
    QString PageFile(const TQRItemInfo& info) const override;
    void Fill(const TSPTankItem& item, const TQRItemInfo& info) override;
    void Paint(QPainter& p) const override;

    std::array<QString, 5> BasicNames, BasicValues;
    std::vector<TFeatureField> Fields;
    TPlanckLocus PlanckLocus{};
    QImage Spectrum, Img1931, Img1931Z, Img1976, Img1976Z;

private:
    const TReportPictures& pictures_;
};

// One bar chart of page 2.
struct TBarChartData {
    QString Title;  // "CRI: 92.35"
    std::vector<float> Values;
    const QColor* Colours;
};
enum class TBarChartKind { Cri, Cqs, Tlci, Tm30 };
TBarChartData BarChartData(TBarChartKind kind, const TMeasureResult& result, char decimalSeparator);
// The chart of the bars, each bar marked with its value to one decimal as
// the tables show it (a missing value has neither bar nor mark); the value axis from 0
// (or 1.1 times the lowest value below 0) to 1.12 times the highest of the
// values and 100.
TBarChart ReportBarChart(const TBarChartData& data, char decimalSeparator = '.');
// The look of the report's charts: white, light grey grid, Calibri labels.
TChartStyle ReportChartStyle();
// The chart drawn into a picture of the given size.
QImage DrawBarChart(const TBarChartData& data, QSize size);
// The 16 radar vertices on a square picture of the given width: Ra at the
// top, R1 to R15 clockwise.
std::array<QPoint, 16> RadarPoints(const TMeasureResult& result, int width);
// The radar of W x W pixels with the polygon and its points (none without a result).
QImage DrawCriRadar(const TMeasureResult* result, int width);
inline constexpr int kReportRadarSide = 400;

class TfmTQRA2View2 final : public TReportPage {
public:
    explicit TfmTQRA2View2(const TReportPictures& pictures);
    QString PageFile(const TQRItemInfo& info) const override;
    void Fill(const TSPTankItem& item, const TQRItemInfo& info) override;
    void Paint(QPainter& p) const override;

    std::array<QString, 5> BasicNames, BasicValues;
    bool HasResult = false;
    std::array<QPoint, 16> RadarVertices{};
    TBarChart CriBars, CqsBars, TlciBars, Tm30Bars;
    std::array<QString, 15> RValues, QValues;
    std::array<QString, 16> CValues;

private:
    const TReportPictures& pictures_;
};
