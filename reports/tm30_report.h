// The two pages of the TM-30 report, drawn on the report canvas (A2 at 96
// pixels per inch) and written one after the other as PDF files: page 1 with
// the information block, the index boxes, the spectrum, the colour vector
// and distortion graphics and the Rf-Rg plot; page 2 with the Rf,hj and
// chroma-shift bars, the hue-bin table and the 99 sample bars.
#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QString>
#include <array>
#include <functional>

#include "draw/tm30_vector.h"
#include "reports/report_texts.h"
#include "reports/save_page_as_pdf.h"

class QPainter;

struct TMeasureResult;
struct TQRItemInfo;
struct TSPTankItem;
class IniFile;

// The texts of the information block and footer, built from the translated
// captions, the item and the record.
struct TReportInformation {
    QString User, Model, Memo, Time, LightSource, Company, Address, Postcode, TestLocation, Date,
        Phone;
    QString RfBox, RgBox;  // "Rf 87.3", "Rg 101.2"
};
TReportInformation ReportInformation(const TSPTankItem& item, const TQRItemInfo& info);

// The colour distortion graphic drawn into the picture (in place): the inner
// polygon of reference and test points keeps the picture, everything outside
// it turns medium grey; the reference polygon drawn over it in black.
void DrawDistortionGraphic(QImage& picture, const THuePoints& reference, const THuePoints& test);
// The polygon inside both the reference and the test polygon, in the
// picture's pixels (unrounded), closed (17 points).
using TClosedPolygon = std::array<QPointF, kHueBinCount + 1>;
TClosedPolygon DistortionPolygon(const THuePoints& reference, const THuePoints& test, int w, int h);
// Every pixel that the same-side test puts outside the closed polygon turns
// medium grey (160, 160, 164); scan line by scan line.
void GreyOutsidePolygon(QImage& picture, const TClosedPolygon& polygon);
// Display colour of a wavelength in nm.
using TWavelengthColour = std::function<QColor(double)>;

// The measured spectrum in mW/(m^2 nm), each wavelength in its colour
// (WavelengthToColor when no function is given): n + 1
// points from trunc(end - start), never more than the spectrum holds.
QImage DrawSpectrumPicture(const TMeasureResult& result, QSize size,
                           const TWavelengthColour& colourOf);

// Where page 2's hue-bin table puts the bin cells (left edge, first row).
inline constexpr int kHueTableX = 38 + 1070;
inline constexpr int kHueTableRowsY = 560 + 66;

// The two pages as images.
QImage DrawTm30ReportPage1(const TSPTankItem& item, const TQRItemInfo& info, const QImage& wheel,
                           const TWavelengthColour& colourOf);
QImage DrawTm30ReportPage2(const TSPTankItem& item, const TQRItemInfo& info);
// The same pages drawn in page pixels (1587 x 2245) onto any painter.
void PaintTm30ReportPage1(QPainter& p, const TSPTankItem& item, const TQRItemInfo& info,
                          const QImage& wheel, const TWavelengthColour& colourOf);
void PaintTm30ReportPage2(QPainter& p, const TSPTankItem& item, const TQRItemInfo& info);

// The two report pages as the report command writes them; each writes its
// PDF file (the record's file name with "_p1" or "_p2") and says whether it
// did.
class TTm30ReportPages {
public:
    virtual ~TTm30ReportPages() = default;
    virtual bool ExportPage1(const TSPTankItem& item, const TQRItemInfo& info) = 0;
    virtual bool ExportPage2(const TSPTankItem& item, const TQRItemInfo& info) = 0;
};

// The report pages of the TM-30 page: each page drawn onto its PDF document
// (SavePageAsPdf), page 1 first.
class TTm30Report final : public TTm30ReportPages {
public:
    bool ExportPage1(const TSPTankItem& item, const TQRItemInfo& info) override;
    bool ExportPage2(const TSPTankItem& item, const TQRItemInfo& info) override;
    // Colours of the spectrum picture (none: WavelengthToColor).
    TWavelengthColour ColourOf;
};

// The picture behind the vector graphic on the page and in the report:
// "images/tm30image.jpg" of the installed resources, or, when it is missing
// or unreadable, the hue wheel drawn at run time (the path is logged).
QImage LoadTm30Picture();
