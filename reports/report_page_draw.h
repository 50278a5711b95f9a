// Drawing of the parts both pages of the measurement report share: the
// title band, the information and basic boxes, section headings, pictures,
// the footer, and the spectrum chart. Positions are those of the report
// design: the title band at (38, 38), everything else inside the detail
// band at (38, 188). A free text wider than its box ends in an ellipsis, a
// value with its unit is set smaller: what is drawn is the whole text of the
// page (draw/box_text.h).
#pragma once

#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "draw/box_text.h"
#include "draw/spectrum_chart.h"

class QPainter;
class TReportLabels;
struct TFeatureField;
struct TMeasureResult;
struct TQRItemInfo;
struct TSPTankItem;
struct TSpectrum;

// The detail band's origin on the page.
inline constexpr int kDetailLeft = 38;
inline constexpr int kDetailTop = 188;

class TPageDraw {
public:
    explicit TPageDraw(QPainter& p) : p_(p) {}
    // Title centred across the band (64 px), logo at (1289, 31) of the band.
    void TitleBand(const QString& title, const QImage& logo);
    // A section title (37 px) with its grey marker square to its left.
    void Heading(QRect box, const QString& text);
    // A picture stretched into its place (left out when null).
    void Picture(QRect box, const QImage& picture);
    // A free text of the given pixel height in its box (DrawFreeText): shortened
    // with an ellipsis where it is wider.
    void Text(QRect box, const QString& text, int pixelSize, int flags = 0, bool bold = false);
    // A value with its unit, set smaller where it is wider than its box
    // (DrawValueText): never cut.
    void FittedText(QRect box, const QString& text, int pixelSize, int flags = 0);
    // The information and basic boxes with their headings.
    void InformationBoxes(const TReportLabels& labels, const QString& memo,
                          const QImage& boxInformation, const QImage& boxBasic,
                          const std::array<QString, 5>& names,
                          const std::array<QString, 5>& values);
    // The feature box: its picture (or a frame) and the 56 pairs.
    void FeatureBox(QRect box, const QImage& background, const std::vector<TFeatureField>& fields,
                    const TReportLabels& labels);
    // The rule, company, address, postcode and town, test location, date and phone.
    void Footer(const TReportLabels& labels);
    // A box picture, or a rounded grey frame when the picture is missing.
    void BoxPicture(QRect box, const QImage& picture);

private:
    // Left and vertically centred unless flags say otherwise; clipped to the box.
    void boxText(QRect box, const QString& text, const QFont& font, int flags, TBoxText kind);

    QPainter& p_;
};

// The date ("yyyy/mm/dd") and the clock time ("hh:nn:ss") of an item's time
// text ("yyyy/mm/dd_hh:nn:ss"); both empty for an item without a time (its
// time text "null", as a spectrum text loads).
QString ItemDateText(const QString& time);
QString ItemClockText(const QString& time);

// A caption with its value, by one rule for every label of the reports'
// information boxes: the caption as the language gives it, ending in its
// colon (" :" added when it has none), one blank, the value. "User :" and
// "Tester" give "User : Tester", "Company" and "Acme" "Company : Acme".
QString LabelledText(const QString& caption, const QString& value);

// Puts the record's texts after the translated captions of the information
// box and footer (QRLCompany, QRLAdr, QRLPost, QRLTestLoc, QRLUser, QRLLit,
// QRLMdl, QRLTime, QRLDate), each by LabelledText, and sets labPhoneNumber.
void FillInformation(TReportLabels& labels, const TSPTankItem& item, const TQRItemInfo& info);
// The same for any item: its model text, ID text (model line's sub-model
// suffix) and time text ("yyyy/mm/dd_hh:nn:ss").
void FillInformation(TReportLabels& labels, const QString& model, const char* idText,
                     const QString& time, const TQRItemInfo& info);

// The spectrum charts of the reports (DrawSpectrumChart). The measurement
// report's: n = trunc(end - start) points at start + i + 1 nm of value i
// times the peak value, each coloured by WavelengthToColor(start + i); title
// "mWm-2", bottom axis "wavelength(nm)"; a wavelength label every 20 nm on a
// chart at least 1000 wide, else every 50 nm.
TSpectrumChart ReportSpectrumChart(const TMeasureResult& result, double width);
// The report charts' look: white, light grey grid, Calibri labels (white
// ones where the page prints its own).
TChartStyle ReportSpectrumStyle(bool whiteLabels = false);
// The same chart with the normalised values on a fixed axis of 0 to 1,
// without titles and with white axis labels, as a picture.
QImage DrawNormalisedSpectrum(const TMeasureResult& result, QSize size);
// The absolute chart of a spectrum from its start, titled as the measurement
// report's, as a picture:
// trunc(end - start) + 1 points at start + i nm (never more than it holds) of
// value i times the peak value, each coloured by WavelengthToColor(start + i).
QImage DrawSpectrumFromStart(const TSpectrum& spectrum, float peakValue, QSize size);

// The labels both pages have: title, information box, footer.
void AddInformationLabels(TReportLabels& labels);

// The basic box: the record's five names ("LUX" and "Lv" as the item
// measures) and, for each, the item's value text and report unit.
void FillBasicBox(const TSPTankItem& item, const TQRItemInfo& info, char decimalSeparator,
                  std::array<QString, 5>& names, std::array<QString, 5>& values);
