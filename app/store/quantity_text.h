// Quantity values by name: the canonical quantity names ("CCT", "x", "LUX",
// "R9" ...) mapped to the fields of a measurement's result record, their
// value texts, float values and units. The fixed-decimal formatters that
// the pages, reports and file writers share are in colour/number_text.h.
//
// Number texts never depend on the process locale: every formatter takes
// the decimal separator from its caller (see DecimalSeparatorOf).
#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <string>
#include <string_view>

#include "colour/number_text.h"

class QLocale;
struct TSPTankItem;
struct TBinTankItem;
struct TLogTankItem;
struct TQuantityRow;

// The decimal separator of a locale, as the formatters take it ('.' or ',';
// any separator that is not a single 8-bit character falls back to '.').
char DecimalSeparatorOf(const QLocale& locale);
// The digit-group separator of a locale as the formatters take it: its own
// when that is one 8-bit character other than the decimal separator, a
// blank for a wide space (as in French), else ',' or '.' (whichever is not
// the decimal separator).
char GroupSeparatorOf(const QLocale& locale);

// The number pattern itself (not a formatted value) by the magnitude:
// "#,##0.####" below 1, "#,##0.###" below 10, "#,##0.##" below 100,
// "#,##0.#" otherwise.
std::string& GroupedFormatPattern(std::string& out, float value);

// Value text of the named quantity of a measurement item. No item (or an
// item without a result record): "0.00000". A name outside the list leaves
// out as it was.
void QuantityValueText(QStringView name, const TSPTankItem* item, std::string& out,
                       char decimalSeparator);
// True when the item's field of the named quantity holds -999 (the model
// does not provide it), whatever its value text shows ("-999.0000").
bool QuantityNotAvailable(QStringView name, const TSPTankItem* item);
// The same for an item of the binning page ("I-Time" without a blank
// before its unit, PFD bands with three decimals, no ratio or custom-band
// names). A null item behaves as in QuantityValueText.
void BinItemQuantityText(QStringView name, const TBinTankItem* item, std::string& out,
                         char decimalSeparator);

// Value of the named quantity as a float, with the factors of the value
// texts except "BL%" (the stored fraction). A name outside the list, or a
// missing item or result, gives kNotAvailable.
float QuantityValue(std::string_view name, const TSPTankItem* item);
// The same from a log item's compact record; here "BL%" is a percentage
// like "BL Ratio".
float LogItemQuantityValue(std::string_view name, const TLogTankItem* item);
// The same of a quantity found already (FindQuantity; null: kNotAvailable).
float LogItemQuantityValue(const TQuantityRow* row, const TLogTankItem* item);

// The unit of an integration time: "us" for a record that counts it in
// microseconds, else "ms".
const char* TimeUnitText(bool microseconds);

// Display unit, joined to the value text without a blank ("5234" + "K");
// empty for names without one.
QString QuantityUnitText(QStringView name);
// Report unit with its leading blank (" K", " lx"); empty for names
// without one. The luminance flag decides the unit of "MEL".
QString QuantityReportUnit(QStringView name, std::uint8_t luminanceFlag);
