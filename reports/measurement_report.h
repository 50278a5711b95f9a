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
#include "draw/spectrum_chart.h"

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

// The diagrams of page 1, each drawn into its box (DrawCieDiagram): the whole
// diagram with its grid and the measured point, and the zoom, ten times the
// whole around the point, with the isotemperature lines. The sizes are those
// of the diagram drawn at kDiagramSide pixels (the locus 5 pixels wide, the
// cross 80 pixels), shrunk with it for the whole. A point that is not finite
// (or -999) leaves the zoom white.
void PaintReportCieWhole(QPainter& p, const QRectF& box, int kind, const QImage& background,
                         double a, double b, char decimalSeparator);
void PaintReportCieZoom(QPainter& p, const QRectF& box, int kind, const QImage& background,
                        double a, double b);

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
    // The diagram backgrounds at kWholeDiagramSide for the whole diagrams.
    QImage Cie1931Whole, Cie1976Whole;
};
inline constexpr int kDiagramSide = 3600;      // the diagram backgrounds of the report
inline constexpr int kWholeDiagramSide = 720;  // twice the whole diagram's box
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

// The measurement report's first page.
class TfmTQRA2View final : public TReportPage {
public:
    explicit TfmTQRA2View(const TReportPictures& pictures);
    QString PageFile(const TQRItemInfo& info) const override;
    void Fill(const TSPTankItem& item, const TQRItemInfo& info) override;
    void Paint(QPainter& p) const override;

    std::array<QString, 5> BasicNames, BasicValues;
    std::vector<TFeatureField> Fields;
    TSpectrumChart Spectrum;
    // The measured chromaticity: x, y and u', v'.
    double X = 0, Y = 0, U = 0, V = 0;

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
// The radar of W x W pixels with the polygon and its points (none without a
// result or without a colour rendering index).
QImage DrawCriRadar(const TMeasureResult* result, int width);
inline constexpr int kReportRadarSide = 400;

// The measurement report's second page.
class TfmTQRA2View2 final : public TReportPage {
public:
    explicit TfmTQRA2View2(const TReportPictures& pictures);
    QString PageFile(const TQRItemInfo& info) const override;
    void Fill(const TSPTankItem& item, const TQRItemInfo& info) override;
    void Paint(QPainter& p) const override;

    std::array<QString, 5> BasicNames, BasicValues;
    bool HasResult = false;
    bool HasRadar = false;  // a result with a colour rendering index
    std::array<QPoint, 16> RadarVertices{};
    TBarChart CriBars, CqsBars, TlciBars, Tm30Bars;
    std::array<QString, 15> RValues, QValues;
    std::array<QString, 16> CValues;

private:
    const TReportPictures& pictures_;
};
