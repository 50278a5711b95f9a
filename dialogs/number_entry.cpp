/*
 * Parses edit text with std::from_chars, which ignores the process locale. Surrounding blanks are
 * trimmed, and any leftover character rejects the whole input.
 */
#include "dialogs/number_entry.h"

#include <charconv>
#include <cmath>

std::optional<std::int64_t> WholeNumberText(const QString& text) {
    const QByteArray bytes = text.trimmed().toLatin1();
    std::int64_t value = 0;
    const char* end = bytes.constData() + bytes.size();
    const auto [ptr, ec] = std::from_chars(bytes.constData(), end, value);
    if (bytes.isEmpty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::optional<double> DecimalNumberText(const QString& text) {
    QByteArray bytes = text.trimmed().toLatin1();
    // "1,5" becomes 1.5, while "1,5.0" has two separators and fails here.
    if (bytes.count(',') + bytes.count('.') > 1) return std::nullopt;
    bytes.replace(',', '.');
    for (const char c : bytes)
        if (!(c >= '0' && c <= '9') && c != '.' && c != '-') return std::nullopt;
    double value = 0;
    const char* end = bytes.constData() + bytes.size();
    // The filter above already keeps out '+', exponents and inner blanks; from_chars then rejects
    // a misplaced '-'.
    const auto [ptr, ec] = std::from_chars(bytes.constData(), end, value, std::chars_format::fixed);
    if (bytes.isEmpty() || ec != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}
