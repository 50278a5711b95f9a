#include "app/store/number_check.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>

namespace {

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

constexpr int kExtractLimit = 19;

}  // namespace

int ParseExposureText(QStringView text) {
    QStringView rest = text.size() >= 3 ? text.first(text.size() - 3) : text;
    if (rest.isEmpty()) return -1;
    bool negative = false;
    if (rest.front() == u'-' || rest.front() == u'+') {
        negative = rest.front() == u'-';
        rest = rest.sliced(1);
    }
    if (rest.isEmpty()) return -1;
    std::int64_t v = 0;
    for (QChar c : rest) {
        if (!isDigit(c.unicode())) return -1;
        v = v * 10 + (c.unicode() - u'0');
        if (v > 2147483648LL) return -1;
    }
    if (negative) v = -v;
    if (v > 2147483647LL) return -1;
    return static_cast<int>(v);
}

QString& ExtractDigits(QStringView text, QString& out) {
    QString result;
    if (!text.isEmpty() && text.front() == u'-') result.append(u'-');
    bool anyDigit = false;
    for (QChar c : text) {
        if (!isDigit(c.unicode())) continue;
        anyDigit = true;
        if (result.size() < kExtractLimit) result.append(c);
    }
    out = anyDigit ? result : QStringLiteral("-50");
    return out;
}

bool IsFloatText(QStringView text) {
    if (text.isEmpty()) return false;
    qsizetype start = 0;
    if (text.front() == u'-') {
        if (text.size() == 1 || !isDigit(text.back().unicode())) return false;
        start = 1;
    }
    int count = 0;
    for (qsizetype i = start; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (isDigit(c)) continue;
        count += c == u'.' || c == u',' ? 1 : 2;
        if (count > 1) return false;
    }
    return true;
}

std::optional<std::int64_t> WholeNumberText(QStringView text) {
    const QByteArray bytes = text.trimmed().toLatin1();
    std::int64_t value = 0;
    const char* end = bytes.constData() + bytes.size();
    const auto [ptr, ec] = std::from_chars(bytes.constData(), end, value);
    if (bytes.isEmpty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::optional<double> DecimalNumberText(QStringView text) {
    const QStringView trimmed = text.trimmed();
    QByteArray bytes;
    bytes.reserve(trimmed.size());
    int separators = 0;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const char16_t c = trimmed[i].unicode();
        if (c == u'.' || c == u',') {
            ++separators;
            bytes.append('.');
        } else if (isDigit(c) || (c == u'-' && i == 0)) {
            bytes.append(static_cast<char>(c));
        } else {
            return std::nullopt;
        }
    }
    if (separators > 1) return std::nullopt;
    double value = 0;
    const char* end = bytes.constData() + bytes.size();
    const auto [ptr, ec] = std::from_chars(bytes.constData(), end, value, std::chars_format::fixed);
    if (bytes.isEmpty() || ec != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> DecimalNumberBeforeUnit(QStringView text,
                                              std::initializer_list<QStringView> units,
                                              int* unitTyped) {
    const QStringView trimmed = text.trimmed();
    int index = 0;
    for (const QStringView unit : units) {
        if (trimmed.size() > unit.size() && trimmed.endsWith(unit, Qt::CaseInsensitive)) {
            if (unitTyped) *unitTyped = index;
            return DecimalNumberText(trimmed.first(trimmed.size() - unit.size()));
        }
        ++index;
    }
    if (unitTyped) *unitTyped = -1;
    return DecimalNumberText(trimmed);
}

int NearestWhole(double value) {
    if (std::isnan(value)) return 0;
    const double rounded = std::round(value);
    if (rounded <= static_cast<double>(INT_MIN)) return INT_MIN;
    if (rounded >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(rounded);
}
