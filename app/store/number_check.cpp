#include "app/store/number_check.h"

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
