#include "files/transmittance_file.h"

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

// The 401 values after the row title, on the title's line; false with the
// refusal when the row is missing, holds fewer values or one that is no
// number, or its largest is not above 0.
bool readRow(const std::vector<TToken>& tokens, std::string_view title, float out[401], float& peak,
             TLineRefusal& refusal) {
    std::size_t i = 0;
    while (i < tokens.size() && tokens[i].text != title) ++i;
    if (i == tokens.size()) {
        refusal = RefuseLine("M_TRANSM_ROW_MISSING", 0, title);
        return false;
    }
    const long long line = tokens[i].line;
    float values[401];
    float largest = 0.0f;
    for (int k = 0; k < 401; ++k) {
        const std::size_t at = i + 1 + static_cast<std::size_t>(k);
        if (at >= tokens.size() || tokens[at].line != line) {
            refusal = RefuseLine("M_TRANSM_LINE_SHORT", line, title, std::to_string(k));
            return false;
        }
        if (!tokenNumber(tokens[at].text, values[k])) {
            refusal = RefuseLine("M_TRANSM_LINE_NOT_NUMBER", line, title, tokens[at].text);
            return false;
        }
        if (values[k] > largest) largest = values[k];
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
    std::string_view first = tokens[w + 1].text;
    if (first.size() > kMaxTokenLength) return false;
    const std::size_t cut = first.find_first_of("nP", 1);
    if (cut != std::string_view::npos) first = first.substr(0, cut);
    float wl = 0.0f;
    if (!tokenNumber(first, wl)) return false;

    TTransmittanceData read = data;
    if (!readRow(tokens, "A", read.Template, read.TemplatePeak, why)) return false;
    if (!readRow(tokens, "B", read.Inspection, read.InspectionPeak, why)) return false;
    // A range the writer takes again: 400 nm between whole wavelengths above 0.
    if (!(wl > 0.0f) || !(wl < 1.0e6f)) return false;
    read.Start = TruncToInt(wl);
    read.End = TruncToInt(wl + 400.0f);
    if (read.End - read.Start != 400) return false;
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
