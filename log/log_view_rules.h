// Rules of the data-logging page's quantities and chart view that need no
// widget: the ten quantity names of the settings file, which series are
// shown, the typed and chosen values of the value-axis and record-window
// boxes, and the record window's growth, zoom and shift.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "colour/wavelength_color.h"

class TLogtm;
struct TLogTankItem;

// Number of logged quantities: five of the mW/m2 half, five of the umol half.
inline constexpr int kLogQuantityCount = 10;

// The ten names: "LOG_INFO" then "PFD_INFO" COLUMN1..5 of the settings file,
// each with its default; a stored "Lv" (illuminance flag 1) or "LUX" (flag
// 0) is turned into the instrument's quantity and written back at its own
// key. Names are in their canonical form, wavelength columns as stored.
struct TLogQuantityNames {
    enum Status { Ok, NoFolder, Unreadable };
    Status State = Ok;
    QStringList Names;
};
TLogQuantityNames ReadLogQuantityNames(std::uint8_t illuminance);
// The defaults of the two halves.
QStringList LogQuantityDefaults();

// The caption of a quantity's row on the page: its name, the integration
// time's followed by the time unit of the logged instrument ("I-Time (us)";
// `microseconds` none: the name alone).
QString LogQuantityCaption(const QString& name, std::optional<bool> microseconds);
// The unit of a quantity's trend chart in the log report, by the log's
// first item (none: an illuminance measurement with no time unit): the
// integration time's " us" or " ms", else the quantity's report unit.
QString LogReportUnit(const QString& name, const TLogTankItem* first);

// One row of the page's quantity list: label, check box and colour panel.
struct TLogSeriesRow {
    QString Name;
    bool Ticked = true;
    TColor Colour = 0;
};
using TLogSeriesRows = std::array<TLogSeriesRow, kLogQuantityCount>;

// The series palette by column index (entries repeat from index 5 on).
TColor LogSeriesColor(int columnIndex);
// The palette's colours of the ten quantity rows.
std::array<TColor, kLogQuantityCount> LogSeriesColors();
// The colours the chart draws the curves in and their keys show: each
// stored colour at the shade LogShownColour gives it; a shade too like one
// before it in its half (the five shown together) taken darker until it
// differs from each by kUnlikeColours (x's olive green and u''s yellow both
// darken to olive).
inline constexpr double kUnlikeColours = 30;
std::array<TColor, kLogQuantityCount> LogShownColours(
    const std::array<TColor, kLogQuantityCount>& stored);

// Every series shown when ticked and of the half the switch shows, and
// given its panel's colour (row by row: a later row of the same name has
// the last word).
void ApplyLogSeriesChoice(TLogtm& chart, const TLogSeriesRows& rows, bool photometricShown);
// Every series hidden, then the ticked ones of the shown half shown.
void ShowLogCheckedSeries(TLogtm& chart, const TLogSeriesRows& rows, bool photometric);

// Enter in a Y box: the value of a typed number (DecimalNumberText) that
// the chart's axis carries, nothing for any other text.
std::optional<double> LogTypedYValue(const QString& text);
// The value a Y box's text stands for after its list closed; 1 when it is
// no number.
double LogYChoice(const QString& text);
// A Y limit written back into its box, in the system's number format
// without an exponent (as the box reads it back: "0,00001", "10.000.000").
QString LogYText(double value);

// The record window a box text stands for after its list closed; 1 when it
// is no whole number.
int LogXWindowChoice(const QString& text);
// Enter in the record window box: a typed whole number (WholeNumberText)
// above 1.
std::optional<int> LogTypedXWindow(const QString& text);

// The record window after a sample: doubled when the next record index or
// the number of log items has reached it, otherwise unchanged. The chart
// then shows records 1..(the new window).
std::int32_t LogXWindowAfterSample(std::int32_t nextRecord, std::int64_t itemCount,
                                   std::int32_t window);

// The zoom track bar at position p (1..99) over a window of h records: the
// records shown and the largest position of the shift track bar (which then
// stands at it).
struct TLogXZoom {
    int From = 1;
    int To = 1;
    int ShiftMax = 1;
};
TLogXZoom LogXZoom(int position, int window);
// The shift track bar at position q of maximum m over a window of h
// records: the records shown. With the zoom bar at 1 the first part reaches
// to xMax.
std::pair<int, int> LogXShift(int position, int maximum, int window, bool zoomAtOne, int xMax);
