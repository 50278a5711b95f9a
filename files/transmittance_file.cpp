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

// The whole wavelength a title names ("380nm(mW/m^2)", "380nm"); -1 for any
// other token.
int titleWavelength(std::string_view title) {
    const std::size_t nm = title.find("nm");
    if (nm == 0 || nm == std::string_view::npos || nm > 4) return -1;
    int value = 0;
    for (std::size_t k = 0; k < nm; ++k) {
        if (title[k] < '0' || title[k] > '9') return -1;
        value = value * 10 + (title[k] - '0');
    }
    const std::string_view unit = title.substr(nm);
    return unit == "nm" || unit == "nm(mW/m^2)" ? value : -1;
}

// The wavelength titles after "Wavelength(nm)" (token w): each column's
// place in the 401 points (its wavelength - start), whatever their order (a
// sheet's columns swapped or reversed); false with the refusal naming the
// header's line when a title names no whole wavelength or the titles are
// not the 401 wavelengths start..start+400, each once.
bool readTitles(const std::vector<TToken>& tokens, std::size_t w, std::vector<int>& places,
                std::int32_t& start, TLineRefusal& refusal) {
    const long long line = tokens[w].line;
    const std::vector<std::string_view> titles = restOfLine(tokens, w);
    std::vector<int> nm;
    for (const std::string_view t : titles) {
        nm.push_back(titleWavelength(t));
        if (nm.back() < 0) {
            refusal = RefuseLine("M_TRANSM_TITLE", line, t);
            return false;
        }
    }
    const int least = nm.empty() ? 0 : *std::min_element(nm.begin(), nm.end());
    std::vector<char> seen(401, 0);
    for (std::size_t k = 0; k < nm.size(); ++k) {
        const int place = nm[k] - least;
        if (!(least > 0) || place > 400 || seen[static_cast<std::size_t>(place)]) {
            refusal = RefuseLine("M_TRANSM_TITLES", line, titles[k]);
            return false;
        }
        seen[static_cast<std::size_t>(place)] = 1;
    }
    if (nm.size() != 401) {
        refusal =
            RefuseLine("M_TRANSM_TITLES", line, nm.empty() ? std::string_view() : titles.back());
        return false;
    }
    for (int& n : nm) n -= least;
    places = std::move(nm);
    start = least;
    return true;
}

// The values of the row title, on the title's line, each under its
// wavelength's title (places); false with the refusal when the row is
// missing, holds another number of values than titles or one that is no
// number, or its largest is not above 0.
bool readRow(const std::vector<TToken>& tokens, std::string_view title,
             const std::vector<int>& places, float out[401], float& peak, TLineRefusal& refusal) {
    std::size_t i = 0;
    while (i < tokens.size() && tokens[i].text != title) ++i;
    if (i == tokens.size()) {
        refusal = RefuseLine("M_TRANSM_ROW_MISSING", 0, title);
        return false;
    }
    const long long line = tokens[i].line;
    const std::vector<std::string_view> cells = restOfLine(tokens, i);
    if (cells.size() < places.size()) {
        refusal = RefuseLine("M_TRANSM_LINE_SHORT", line, title, std::to_string(cells.size()));
        return false;
    }
    if (cells.size() > places.size()) {
        refusal = RefuseLine("M_TRANSM_LINE_LONG", line, title, std::to_string(cells.size()));
        return false;
    }
    float values[401];
    float largest = 0.0f;
    for (std::size_t k = 0; k < cells.size(); ++k) {
        float& v = values[places[k]];
        if (!tokenNumber(cells[k], v)) {
            refusal = RefuseLine("M_TRANSM_LINE_NOT_NUMBER", line, title, cells[k]);
            return false;
        }
        if (v > largest) largest = v;
    }
    if (!(largest > 0.0f)) {
        refusal = RefuseLine("M_TRANSM_LINE_NO_PEAK", line, title);
        return false;
    }
    for (int k = 0; k < 401; ++k) out[k] = values[k] / largest;
    peak = largest;
    return true;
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
    if (!readTitles(tokens, w, places, read.Start, why)) return false;
    read.End = read.Start + 400;
    if (!readRow(tokens, "A", places, read.Template, read.TemplatePeak, why)) return false;
    if (!readRow(tokens, "B", places, read.Inspection, read.InspectionPeak, why)) return false;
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
