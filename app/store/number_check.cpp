#include "app/store/number_check.h"

#include <QLocale>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>

namespace {

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

constexpr int kExtractLimit = 19;

// One character of a typed number's digit groups: the system's own group
// separator, where any kind of space stands for a space and the keyboard's
// apostrophe for the typographic one (a Swiss system groups "1’000", its
// keyboard types "1'000").
bool isGroupSeparator(char16_t c, char16_t group) {
    auto space = [](char16_t s) { return s == u' ' || s == 0x00A0 || s == 0x202F; };
    auto apostrophe = [](char16_t s) { return s == u'\'' || s == 0x2019; };
    return group != 0 &&
           (c == group || (space(group) && space(c)) || (apostrophe(group) && apostrophe(c)));
}

// The number in `text` read with `decimal` as its decimal separator and
// `group` (0 for none) between groups of three digits ("300.000,5"), as
// plain ASCII for from_chars ("-300000.5"); empty when the text is no such
// number.
QByteArray plainNumber(QStringView text, char16_t decimal, char16_t group) {
    QByteArray plain;
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-') plain.append('-');
        ++i;
    }
    // The whole part: digits, or 1 to 3 digits (not beginning with 0) and
    // then groups of three.
    int digits = 0;  // in the whole part
    int run = 0;     // since the last group separator
    bool grouped = false;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (isDigit(c)) {
            plain.append(static_cast<char>(c));
            ++digits;
            ++run;
        } else if (isGroupSeparator(c, group)) {
            // "0.312" is no grouped number (a German 0.312 is a decimal).
            const bool leadingZero = text[i - run] == u'0';
            if (grouped ? run != 3 : (run < 1 || run > 3 || leadingZero)) return {};
            grouped = true;
            run = 0;
        } else {
            break;
        }
    }
    if (grouped && run != 3) return {};
    int fraction = 0;
    if (i < n && text[i] == QChar(decimal)) {
        plain.append('.');
        for (++i; i < n && isDigit(text[i].unicode()); ++i) {
            plain.append(static_cast<char>(text[i].unicode()));
            ++fraction;
        }
    }
    if (digits + fraction == 0) return {};
    if (i != n) return {};
    return plain;
}

// A typed number (see DecimalNumberText) as plain ASCII; empty when none.
QByteArray plainTypedNumber(QStringView text) {
    const QStringView trimmed = text.trimmed();
    const QLocale system;
    const QString point = system.decimalPoint();
    const QString groups = system.groupSeparator();
    const char16_t decimal = point.size() == 1 ? point.front().unicode() : u'.';
    const char16_t group = groups.size() == 1 ? groups.front().unicode() : 0;
    const QByteArray own = plainNumber(trimmed, decimal, group == decimal ? 0 : group);
    if (!own.isEmpty()) return own;
    return plainNumber(trimmed, decimal == u',' ? u'.' : u',', 0);
}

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

std::optional<double> DecimalNumberText(QStringView text) {
    const QByteArray plain = plainTypedNumber(text);
    if (plain.isEmpty()) return std::nullopt;
    double value = 0;
    const char* end = plain.constData() + plain.size();
    const auto [ptr, ec] = std::from_chars(plain.constData(), end, value, std::chars_format::fixed);
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

TTypedWhole TypedWholeNumber(QStringView text) {
    TTypedWhole typed;
    const std::optional<double> value = DecimalNumberText(text);
    if (!value) return typed;
    if (*value != std::trunc(*value)) {
        typed.Kind = TTypedWhole::NotWhole;
        return typed;
    }
    typed.Kind = TTypedWhole::Whole;
    // Digits alone are read exactly; a whole number beyond 64 bits is held at
    // the limit (outside every range a box takes).
    constexpr double kBeyond = 9223372036854775808.0;
    if (*value >= kBeyond) {
        typed.Value = INT64_MAX;
    } else if (*value < -kBeyond) {
        typed.Value = INT64_MIN;
    } else {
        const QByteArray plain = plainTypedNumber(text);
        std::int64_t exact = 0;
        const char* end = plain.constData() + plain.size();
        const auto [ptr, ec] = std::from_chars(plain.constData(), end, exact);
        typed.Value = ec == std::errc() && ptr == end ? exact : static_cast<std::int64_t>(*value);
    }
    return typed;
}

const char* WholeNumberFault(QStringView text) {
    switch (TypedWholeNumber(text).Kind) {
        case TTypedWhole::NotNumber:
            return "M_NOT_A_NUMBER";
        case TTypedWhole::NotWhole:
            return "M_NOT_A_WHOLE_NUMBER";
        case TTypedWhole::Whole:
            break;
    }
    return nullptr;
}

std::optional<std::int64_t> WholeNumberText(QStringView text) {
    const TTypedWhole typed = TypedWholeNumber(text);
    if (!typed.IsWhole()) return std::nullopt;
    return typed.Value;
}

std::optional<double> DecimalNumberBeforeUnit(QStringView text,
                                              std::initializer_list<QStringView> units,
                                              int* unitTyped) {
    // The unit's own symbol: the micro sign and the Greek mu stand for 'u'.
    QString read = text.trimmed().toString();
    read.replace(QChar(0x00B5), u'u').replace(QChar(0x03BC), u'u');
    int index = 0;
    for (const QStringView unit : units) {
        if (read.size() > unit.size() && read.endsWith(unit, Qt::CaseInsensitive)) {
            if (unitTyped) *unitTyped = index;
            return DecimalNumberText(QStringView(read).first(read.size() - unit.size()));
        }
        ++index;
    }
    if (unitTyped) *unitTyped = -1;
    return DecimalNumberText(read);
}

int NearestWhole(double value) {
    if (std::isnan(value)) return 0;
    const double rounded = std::round(value);
    if (rounded <= static_cast<double>(INT_MIN)) return INT_MIN;
    if (rounded >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(rounded);
}

QString KeptNumberText(QStringView typed) {
    QByteArray plain = plainTypedNumber(typed);
    if (plain.isEmpty()) return QString();
    const bool negative = plain.startsWith('-');
    if (negative) plain.remove(0, 1);
    if (plain.endsWith('.')) plain.chop(1);
    if (plain.startsWith('.')) plain.prepend('0');
    // Leading zeros of the whole part say nothing ("007" is 7).
    while (plain.size() > 1 && plain[0] == '0' && plain[1] != '.') plain.remove(0, 1);
    return QString::fromLatin1((negative ? QByteArray("-") : QByteArray()) + plain);
}

namespace {

// A kept text as plain ASCII for from_chars: "-", digits, one '.' or ','
// (read as a point), an exponent; empty when it is none.
QByteArray plainKeptNumber(QStringView kept, bool* exponent) {
    const QStringView text = kept.trimmed();
    QByteArray plain;
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && text[i] == u'-') plain.append(text[i++].toLatin1());
    int digits = 0;
    for (; i < n && isDigit(text[i].unicode()); ++i, ++digits) plain.append(text[i].toLatin1());
    if (i < n && (text[i] == u'.' || text[i] == u',')) {
        plain.append('.');
        for (++i; i < n && isDigit(text[i].unicode()); ++i, ++digits)
            plain.append(text[i].toLatin1());
    }
    if (digits == 0) return {};
    *exponent = false;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        *exponent = true;
        plain.append('e');
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-')) plain.append(text[i++].toLatin1());
        int powerDigits = 0;
        for (; i < n && isDigit(text[i].unicode()); ++i, ++powerDigits)
            plain.append(text[i].toLatin1());
        if (powerDigits == 0) return {};
    }
    if (i != n) return {};
    return plain;
}

std::optional<double> readPlain(const QByteArray& plain) {
    double value = 0;
    const char* end = plain.constData() + plain.size();
    const auto [ptr, ec] = std::from_chars(plain.constData(), end, value);
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

// The whole digits in the system's groups of three.
QString groupedDigits(const QString& digits, const QString& group) {
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += group;
        out += digits[i];
    }
    return out;
}

}  // namespace

std::optional<double> KeptNumberValue(QStringView kept) {
    bool exponent = false;
    const QByteArray plain = plainKeptNumber(kept, &exponent);
    if (plain.isEmpty()) return std::nullopt;
    return readPlain(plain);
}

QString ShownNumberText(QStringView kept) {
    bool exponent = false;
    QByteArray plain = plainKeptNumber(kept, &exponent);
    const std::optional<double> value = plain.isEmpty() ? std::nullopt : readPlain(plain);
    if (!value) return kept.toString();
    if (exponent) {
        // Kept by an earlier version as a float's digits: the shortest
        // digits that read back as that float, without the exponent.
        char digits[128];
        const float single = static_cast<float>(*value);
        const auto [end, ec] =
            std::isfinite(single)
                ? std::to_chars(digits, digits + sizeof digits, single, std::chars_format::fixed)
                : std::to_chars(digits, digits + sizeof digits, *value, std::chars_format::fixed);
        if (ec != std::errc()) return kept.toString();
        plain = QByteArray(digits, end - digits);
    }
    const bool negative = plain.startsWith('-');
    if (negative) plain.remove(0, 1);
    const qsizetype point = plain.indexOf('.');
    QString whole = QString::fromLatin1(point < 0 ? plain : plain.left(point));
    const QString fraction = point < 0 ? QString() : QString::fromLatin1(plain.mid(point + 1));
    while (whole.size() > 1 && whole.front() == u'0') whole.remove(0, 1);
    if (whole.isEmpty()) whole = QStringLiteral("0");
    const QLocale system;
    const QString decimal =
        system.decimalPoint().size() == 1 ? system.decimalPoint() : QStringLiteral(".");
    QString group = system.groupSeparator();
    // A system that writes no groups, or one whose group is no single sign
    // the reading of a typed number takes, shows the digits alone.
    if (system.numberOptions().testFlag(QLocale::OmitGroupSeparator) || group.size() != 1 ||
        group == decimal)
        group.clear();
    QString shown = negative ? QStringLiteral("-") : QString();
    shown += group.isEmpty() ? whole : groupedDigits(whole, group);
    if (!fraction.isEmpty()) shown += decimal + fraction;
    return shown;
}
