#include "files/transmittance_file.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/settings/save_file.h"
#include "base/byte_order_mark.h"
#include "base/cell_text.h"
#include "colour/number_text.h"
#include "files/reader_steps.h"
#include "files/workbook_import.h"

std::string TransmittanceFileBytes(const float a[401], const float b[401], const float ratio[401],
                                   const QString& resultText, std::int32_t start, std::int32_t end,
                                   char sep) {
    if (!a || !b || !ratio || end - start != 400) return {};
    QString text;
    text.reserve(16000 + resultText.size());
    text += QChar(0xFEFF);
    text += QStringLiteral("Wavelength(nm)\t");
    for (std::int32_t n = start; n <= end; ++n)
        text += QString::number(n) + QStringLiteral("nm(mW/m^2)\t");
    text += u'\n';
    std::string num;
    const struct {
        const char16_t* title;
        const float* values;
    } rows[] = {{u"A", a}, {u"B", b}, {u"Ratio", ratio}};
    for (const auto& row : rows) {
        text += QStringView(row.title);
        text += u'\t';
        for (int i = 0; i < 401; ++i) {
            text += QLatin1StringView(FormatGeneral(num, row.values[i], sep));
            text += u'\t';
        }
        text += u'\n';
    }
    text += resultText;
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()) * 2);
    for (QChar c : text) {
        bytes += static_cast<char>(c.unicode() & 0xFF);
        bytes += static_cast<char>(c.unicode() >> 8);
    }
    return bytes;
}

bool WriteTransmittanceFile(const QString& path, const float a[401], const float b[401],
                            const float ratio[401], const QString& resultText, std::int32_t start,
                            std::int32_t end, char sep) {
    const std::string bytes = TransmittanceFileBytes(a, b, ratio, resultText, start, end, sep);
    return !bytes.empty() && WriteWholeFile(path, bytes, "files");
}

namespace {

constexpr std::size_t kMaxTokenLength = 31;

bool isSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A run of bytes other than blank, TAB, CR and LF, and its line (counted from
// 1; lines end at CR LF, LF or CR).
struct TToken {
    std::string_view text;
    long long line = 0;
};

std::vector<TToken> tokensOf(std::string_view text) {
    std::vector<TToken> tokens;
    const bool loneCr = LoneCrEndsLines(text);
    long long number = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::string_view line = NextTextLine(text, pos, loneCr);
        ++number;
        for (std::size_t p = 0; p < line.size();) {
            while (p < line.size() && isSeparator(line[p])) ++p;
            const std::size_t s = p;
            while (p < line.size() && !isSeparator(line[p])) ++p;
            if (p > s) tokens.push_back({line.substr(s, p - s), number});
        }
    }
    return tokens;
}

// A number in either decimal form, also with an exponent (below the float
// range it reads as 0); at most 31 characters.
bool tokenNumber(std::string_view t, float& v) {
    return t.size() <= kMaxTokenLength && ReadNumberCell(t, v);
}

// The tokens of the line of token i, without token i itself (a row's
// values, the header's wavelength titles), in their order.
std::vector<std::string_view> restOfLine(const std::vector<TToken>& tokens, std::size_t i) {
    std::vector<std::string_view> rest;
    for (std::size_t k = 0; k < tokens.size(); ++k)
        if (k != i && tokens[k].line == tokens[i].line) rest.push_back(tokens[k].text);
    return rest;
}

// The whole wavelength a title names ("380nm(mW/m^2)", "380nm", "380"); -1
// for any other token.
int titleWavelength(std::string_view title) {
    std::size_t digits = 0;
    int value = 0;
    while (digits < title.size() && digits < 4 && title[digits] >= '0' && title[digits] <= '9')
        value = value * 10 + (title[digits++] - '0');
    const std::string_view unit = title.substr(digits);
    return digits > 0 && (unit.empty() || unit == "nm" || unit == "nm(mW/m^2)") ? value : -1;
}

// The wavelengths the titles after "Wavelength(nm)" (token w) name, in the
// order of their columns; false with the refusal naming the header's line
// when a title names no whole wavelength.
bool readTitles(const std::vector<TToken>& tokens, std::size_t w, std::vector<int>& nm,
                TLineRefusal& refusal) {
    for (const std::string_view t : restOfLine(tokens, w)) {
        nm.push_back(titleWavelength(t));
        if (nm.back() < 0) {
            refusal = RefuseLine("M_TRANSM_TITLE", tokens[w].line, t);
            return false;
        }
    }
    return true;
}

// Each column's place in the 401 points (its wavelength - start), whatever
// the columns' order (a sheet's columns swapped or reversed); false with the
// refusal naming the header's line when the titles are not the 401
// wavelengths start..start+400, each once.
bool placeColumns(std::vector<int>& nm, long long line, std::int32_t& start,
                  TLineRefusal& refusal) {
    const int least = nm.empty() ? 0 : *std::min_element(nm.begin(), nm.end());
    std::vector<char> seen(401, 0);
    for (int& n : nm) {
        const int place = n - least;
        if (!(least > 0) || place > 400 || seen[static_cast<std::size_t>(place)]) {
            refusal = RefuseLine("M_TRANSM_TITLES", line, std::to_string(n) + "nm");
            return false;
        }
        seen[static_cast<std::size_t>(place)] = 1;
        n = place;
    }
    // Fewer titles: the first wavelength missing is named.
    if (const auto gap = std::find(seen.begin(), seen.end(), 0); gap != seen.end()) {
        refusal = RefuseLine("M_TRANSM_TITLES", line,
                             std::to_string(least + (gap - seen.begin())) + "nm");
        return false;
    }
    start = least;
    return true;
}

// The values of the row title, on the title's line, one under each of the
// `columns` titles; false with the refusal when the row is missing, holds
// a value that is no number or another number of values than titles, or
// its largest is not above 0.
bool readRow(const std::vector<TToken>& tokens, std::string_view title, std::size_t columns,
             std::vector<float>& values, float& peak, TLineRefusal& refusal) {
    std::size_t i = 0;
    while (i < tokens.size() && tokens[i].text != title) ++i;
    if (i == tokens.size()) {
        refusal = RefuseLine("M_TRANSM_ROW_MISSING", 0, title);
        return false;
    }
    const long long line = tokens[i].line;
    const std::vector<std::string_view> cells = restOfLine(tokens, i);
    values.assign(cells.size(), 0.0f);
    float largest = 0.0f;
    for (std::size_t k = 0; k < cells.size(); ++k) {
        if (!tokenNumber(cells[k], values[k])) {
            refusal = RefuseLine("M_TRANSM_LINE_NOT_NUMBER", line, title, cells[k]);
            return false;
        }
        if (values[k] > largest) largest = values[k];
    }
    if (cells.size() != columns) {
        refusal = RefuseLine("M_TRANSM_LINE_SHORT", line, title, std::to_string(cells.size()));
        return false;
    }
    if (!(largest > 0.0f)) {
        refusal = RefuseLine("M_TRANSM_LINE_NO_PEAK", line, title);
        return false;
    }
    peak = largest;
    return true;
}

// A row's values into their places, each divided by the row's peak.
void placeRow(const std::vector<float>& values, const std::vector<int>& places, float peak,
              float out[401]) {
    for (std::size_t k = 0; k < values.size(); ++k) out[places[k]] = values[k] / peak;
}

}  // namespace

bool ReadTransmittanceText(std::string_view text, TTransmittanceData& data, TLineRefusal* refusal) {
    TLineRefusal ignored;
    TLineRefusal& why = refusal ? *refusal : ignored;
    why = {};
    text = SkipUtf8ByteOrderMark(text);
    std::string unquoted;
    text = UnquotedTabText(text, unquoted);
    const TDecimalMarkScope marks(DecimalMarkOfText(text));
    const std::vector<TToken> tokens = tokensOf(text);
    std::size_t w = 0;
    while (w < tokens.size() && tokens[w].text != "Wavelength(nm)") ++w;
    if (w + 1 >= tokens.size()) return false;
    // Each column read under its title: a range the writer takes again,
    // 400 nm between whole wavelengths above 0.
    TTransmittanceData read = data;
    std::vector<int> places;
    std::vector<float> a;
    std::vector<float> b;
    if (!readTitles(tokens, w, places, why) ||
        !readRow(tokens, "A", places.size(), a, read.TemplatePeak, why) ||
        !readRow(tokens, "B", places.size(), b, read.InspectionPeak, why) ||
        !placeColumns(places, tokens[w].line, read.Start, why))
        return false;
    read.End = read.Start + 400;
    placeRow(a, places, read.TemplatePeak, read.Template);
    placeRow(b, places, read.InspectionPeak, read.Inspection);
    data = read;
    return true;
}

bool ReadTransmittanceFile(const QString& path, TTransmittanceData& data, TLineRefusal* refusal) {
    if (refusal) *refusal = {};
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    if (IsExcelSignature(bytes)) {
        std::string text;
        if (ImportExcelFile(path, text) < 1) return false;
        return ReadTransmittanceText(text, data, refusal);
    }
    return ReadTransmittanceText(bytes, data, refusal);
}
