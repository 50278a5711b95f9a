#include "files/transmittance_file.h"

#include <string>
#include <vector>

#include "app/settings/save_file.h"
#include "base/byte_order_mark.h"
#include "base/text_util.h"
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

// A number in either decimal form, also with an exponent (below the float
// range it reads as 0); at most 31 characters.
bool tokenNumber(std::string_view t, float& v) {
    if (t.empty() || t.size() > kMaxTokenLength) return false;
    return SpcParseFloatCell(t.data(), static_cast<int>(t.size()), &v);
}

// The 401 values after the row title; false when any is missing or not a
// number, or the largest is not above 0.
bool readRow(const std::vector<std::string_view>& tokens, std::string_view title, float out[401],
             float& peak) {
    std::size_t i = 0;
    while (i < tokens.size() && tokens[i] != title) ++i;
    if (i == tokens.size() || tokens.size() - i - 1 < 401) return false;
    float values[401];
    float largest = 0.0f;
    for (int k = 0; k < 401; ++k) {
        if (!tokenNumber(tokens[i + 1 + static_cast<std::size_t>(k)], values[k])) return false;
        if (values[k] > largest) largest = values[k];
    }
    if (!(largest > 0.0f)) return false;
    for (int k = 0; k < 401; ++k) out[k] = values[k] / largest;
    peak = largest;
    return true;
}

}  // namespace

bool ReadTransmittanceText(std::string_view text, TTransmittanceData& data) {
    text = SkipUtf8ByteOrderMark(text);
    std::vector<std::string_view> tokens;
    for (std::size_t p = 0; p < text.size();) {
        while (p < text.size() && isSeparator(text[p])) ++p;
        const std::size_t s = p;
        while (p < text.size() && !isSeparator(text[p])) ++p;
        if (p > s) tokens.push_back(text.substr(s, p - s));
    }
    std::size_t w = 0;
    while (w < tokens.size() && tokens[w] != "Wavelength(nm)") ++w;
    if (w + 1 >= tokens.size()) return false;
    std::string_view first = tokens[w + 1];
    if (first.size() > kMaxTokenLength) return false;
    const std::size_t cut = first.find_first_of("nP", 1);
    if (cut != std::string_view::npos) first = first.substr(0, cut);
    if (!IsNumberText(first)) return false;
    const float wl = NumberOf(first);

    TTransmittanceData read = data;
    if (!readRow(tokens, "A", read.Template, read.TemplatePeak)) return false;
    if (!readRow(tokens, "B", read.Inspection, read.InspectionPeak)) return false;
    // A range the writer takes again: 400 nm between whole wavelengths above 0.
    if (!(wl > 0.0f) || !(wl < 1.0e6f)) return false;
    read.Start = TruncToInt(wl);
    read.End = TruncToInt(wl + 400.0f);
    if (read.End - read.Start != 400) return false;
    data = read;
    return true;
}

bool ReadTransmittanceFile(const QString& path, TTransmittanceData& data) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    if (IsExcelSignature(bytes)) {
        std::string text;
        if (ImportExcelFile(path, text) < 1) return false;
        return ReadTransmittanceText(text, data);
    }
    return ReadTransmittanceText(bytes, data);
}
