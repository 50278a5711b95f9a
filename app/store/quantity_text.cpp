/*
 * Looks up a quantity's table row by name, reads that quantity from a measurement result through
 * the row's getter, and turns it into text, a float or a unit string. Each row's Lookups bits
 * decide which entry points answer for it. Times100 rows are scaled by 100 before formatting. Text
 * output uses the row's fixed-decimal format with the caller's decimal separator, adjusted for the
 * binning page.
 */
#include "app/store/quantity_text.h"

#include <QByteArray>
#include <QLocale>
#include <cmath>
#include <string>
#include <string_view>

#include "app/store/quantity_table.h"
#include "app/store/sp_tank_q.h"
#include "colour/records.h"

namespace {

using Row = TQuantityRow;
using Fmt = TQuantityFormat;

// The names are Latin-1 text: a character outside it comes out as '?', which
// no name holds, so such a name finds no row.
static_assert([] {
    for (const Row& row : kQuantityTable)
        if (std::string_view(row.Name).find('?') != std::string_view::npos) return false;
    return true;
}());

const Row* findRow(QStringView name) {
    const QByteArray latin1 = name.toLatin1();
    return FindQuantity(
        std::string_view(latin1.constData(), static_cast<std::size_t>(latin1.size())));
}

float scaled(const Row& row, const TMeasureResult& r) {
    const float v = static_cast<float>(row.Get(r));
    // A stored fraction of 0.25 comes out as 25.
    return row.Times100 ? v * 100.0f : v;
}

void formatRow(const Row& row, const TMeasureResult& r, bool binPage, std::string& out, char sep) {
    const float v = scaled(row, r);
    Fmt fmt = row.Format;
    // On the binning page, PFD band rows always get three decimals, whatever format the row names.
    if (binPage && row.PfdBand) fmt = Fmt::Fixed3;
    switch (fmt) {
        case Fmt::Fixed0:
            FormatFixed0(out, v, sep);
            break;
        case Fmt::Fixed1:
            FormatFixed1(out, v, sep);
            break;
        case Fmt::Fixed2:
            FormatFixed2(out, v, sep);
            break;
        case Fmt::Fixed3:
            FormatFixed3(out, v, sep);
            break;
        case Fmt::Fixed4:
            FormatFixed4(out, v, sep);
            break;
        case Fmt::Auto:
            FormatFloatAuto(out, v, sep);
            break;
        case Fmt::ITime:
            FormatFixed0(out, v, sep);
            // An integration time of 100 reads "100 ms" on the measurement page and "100ms" on the
            // binning page.
            if (!binPage) out.push_back(' ');
            out += TimeUnitText(r.TimeInMicroseconds != 0);
            break;
    }
}

void itemText(QStringView name, const TMeasureResult* r, bool binPage, std::string& out, char sep) {
    if (!r) {
        // A null result gives this text before any lookup, so even an unknown name gets it.
        out = "0.00000";
        return;
    }
    const Row* row = findRow(name);
    // An unknown name, or a row without the bit for this page, returns here and leaves out
    // unchanged.
    if (!row || !(row->Lookups & (binPage ? kQuantityBinText : kQuantityText))) return;
    formatRow(*row, *r, binPage, out, sep);
}

float itemValue(std::string_view name, const TMeasureResult* r) {
    const Row* row = FindQuantity(name);
    if (!r || !row || !(row->Lookups & kQuantityValue)) return kNotAvailable;
    // ValuePlain rows return the raw field and skip the Times100 factor.
    return row->ValuePlain ? static_cast<float>(row->Get(*r)) : scaled(*row, *r);
}

}  // namespace

char DecimalSeparatorOf(const QLocale& locale) {
    const QString s = locale.decimalPoint();
    // Only a single ASCII character is taken; a multi-character or non-ASCII separator falls back
    // to '.'.
    if (s.size() == 1 && s.at(0).unicode() < 0x80) return static_cast<char>(s.at(0).unicode());
    return '.';
}

char GroupSeparatorOf(const QLocale& locale) {
    const char decimal = DecimalSeparatorOf(locale);
    const QString s = locale.groupSeparator();
    if (s.size() == 1) {
        const char16_t c = s.at(0).unicode();
        if (c < 0x80 && c != static_cast<unsigned char>(decimal)) return static_cast<char>(c);
        // No-break and thin spaces, as used by some locales, become a plain blank.
        if (c == 0xA0 || c == 0x202F || c == 0x2009) return ' ';
    }
    // The fallback never equals the decimal separator: ',' for '.', '.' for ','.
    return decimal == ',' ? '.' : ',';
}

// The decimals shrink as the magnitude grows: 42.5 gets "#,##0.##" and -0.3 gets "#,##0.####".
std::string& GroupedFormatPattern(std::string& out, float value) {
    const float a = std::fabs(value);
    if (a < 1.0f)
        out = "#,##0.####";
    else if (a < 10.0f)
        out = "#,##0.###";
    else if (a < 100.0f)
        out = "#,##0.##";
    else
        out = "#,##0.#";
    return out;
}

void QuantityValueText(QStringView name, const TSPTankItem* item, std::string& out, char sep) {
    itemText(name, item ? item->Result : nullptr, false, out, sep);
}

bool QuantityNotAvailable(QStringView name, const TSPTankItem* item) {
    const Row* row = findRow(name);
    if (!row || !(row->Lookups & kQuantityText) || !item || !item->Result) return false;
    // The raw field is compared before any Times100 scaling, so a missing quantity still reads
    // exactly kNotAvailable.
    return static_cast<float>(row->Get(*item->Result)) == kNotAvailable;
}

void BinItemQuantityText(QStringView name, const TBinTankItem* item, std::string& out, char sep) {
    itemText(name, item ? item->Result : nullptr, true, out, sep);
}

float QuantityValue(std::string_view name, const TSPTankItem* item) {
    return itemValue(name, item ? item->Result : nullptr);
}

float LogItemQuantityValue(std::string_view name, const TLogTankItem* item) {
    return LogItemQuantityValue(FindQuantity(name), item);
}

float LogItemQuantityValue(const Row* row, const TLogTankItem* item) {
    // ValuePlain is not consulted here, so every Times100 row is scaled.
    if (!item || !row || !(row->Lookups & kQuantityValue)) return kNotAvailable;
    const float v = static_cast<float>(row->Get(item->Result));
    // A quantity the model lacks stays kNotAvailable under the factor.
    return row->Times100 && v != kNotAvailable ? v * 100.0f : v;
}

const char* TimeUnitText(bool microseconds) { return microseconds ? "us" : "ms"; }

QString QuantityUnitText(QStringView name) {
    const Row* row = findRow(name);
    // A row without a Unit gives an empty string, the same as an unknown name.
    return row && row->Unit ? QString::fromLatin1(row->Unit) : QString();
}

QString QuantityReportUnit(QStringView name, std::uint8_t luminanceFlag) {
    const Row* row = findRow(name);
    if (!row) return QString();
    // A nonzero luminanceFlag selects the luminance variant of the report unit.
    const char* unit = luminanceFlag ? row->ReportUnitLuminance : row->ReportUnit;
    return unit ? QString::fromLatin1(unit) : QString();
}
