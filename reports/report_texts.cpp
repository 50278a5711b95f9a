/*
 * Turns report inputs into printable texts: PDF page names, the sub-model suffix decoded from a
 * raw ID byte string, label captions from a built-in English table or the record's language file,
 * and value texts that print kReportNoValue for missing numbers. SubModelSuffix steps through the
 * ID bytes one character at a time with decodeIdChar, and ReportCaption uses BuiltInReportCaption
 * as its first fallback.
 */
#include "reports/report_texts.h"

#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "app/settings/ini_file.h"
#include "app/store/qr_item_info.h"
#include "app/store/quantity_text.h"
#include "colour/records.h"

namespace {

// Windows-1252 for the bytes 0x80..0x9F (Latin-1 elsewhere); 0 for the unassigned ones.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// One character of an ID text at i (advancing i): the pair A2 58 is the
// degree sign, a valid UTF-8 sequence its character, any other byte
// Windows-1252.
QString decodeIdChar(const unsigned char* s, size_t n, size_t& i) {
    const unsigned char b = s[i];
    if (b == 0xA2 && i + 1 < n && s[i + 1] == 0x58) {
        i += 2;
        return QString(QChar(0x00B0));
    }
    if (b >= 0x80) {
        // The lead byte gives the sequence length: 110xxxxx two bytes, 1110xxxx three, 11110xxx
        // four; a lone continuation byte or 0xF8 and above gives 0 and falls to the single-byte
        // path.
        const int len = (b & 0xE0) == 0xC0   ? 2
                        : (b & 0xF0) == 0xE0 ? 3
                        : (b & 0xF8) == 0xF0 ? 4
                                             : 0;
        if (len > 0 && i + len <= n) {
            bool ok = true;
            for (int k = 1; k < len; ++k) ok &= (s[i + k] & 0xC0) == 0x80;
            if (ok) {
                const QString text = QString::fromUtf8(reinterpret_cast<const char*>(s + i), len);
                // Well-formed continuation bytes alone do not make a valid sequence (overlong or
                // surrogate forms), so a decode yielding the replacement character is refused and
                // the lead byte is read on its own.
                if (!text.contains(QChar::ReplacementCharacter)) {
                    i += len;
                    return text;
                }
            }
        }
        ++i;
        // Bytes 0xA0..0xFF keep their own code point; a zero table entry becomes U+FFFD, so each
        // byte still yields one character.
        const char16_t c = b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b);
        return QString(QChar(c ? c : char16_t(0xFFFD)));
    }
    ++i;
    return QString(QChar(b));
}

}  // namespace

QString ReportPageFileName(const QString& chosen, const QString& pageSuffix) {
    QString base = chosen;
    if (base.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) base.chop(4);
    return base + pageSuffix + QStringLiteral(".pdf");
}

QString SubModelSuffix(const char* idText) {
    if (!idText) return QString();
    // At most 36 bytes are read, so a field filled to its end without a terminating zero is not
    // overrun.
    const size_t n = ::strnlen(idText, 36);
    const auto* bytes = reinterpret_cast<const unsigned char*>(idText);
    const void* found = std::memchr(idText, '_', n);
    if (!found) return QString();
    size_t i = static_cast<size_t>(static_cast<const char*>(found) - idText);
    // The length is counted in bytes but kept in characters: "AB_30" followed by A2 58 gives n =
    // 7, "_" at 2, count = 4, and decodes to "_30°", the two-byte degree sign being one character.
    const qsizetype count = static_cast<qsizetype>(n - i) - 1;
    QString suffix;
    while (i < n && suffix.size() < count) suffix += decodeIdChar(bytes, n, i);
    // A four-byte sequence adds two UTF-16 units and can pass count; left() trims back to it.
    return suffix.left(count);
}

QString BuiltInReportCaption(const QString& labelName) {
    static const std::pair<const char*, const char*> kCaptions[] = {
        {"LanglabTitle", "LOG REPORT"},
        {"QRLAdr", "Address"},
        {"QRLCompany", "Company"},
        {"QRLDate", "Date :"},
        {"QRLFea", "Feature"},
        {"QRLInf", "Information"},
        {"QRLLit", "Light Source :"},
        {"QRLMdl", "Model NO. :"},
        {"QRLMemo", "Memo :"},
        {"QRLPhoneNumber", "Phone number"},
        {"QRLPost", "Postcode/town"},
        {"QRLSp", "Spectrum"},
        {"QRLTM30Tit", "TM30 TEST REPORT"},
        {"QRLTestLoc", "Test location"},
        {"QRLTime", "Measure Time :"},
        {"QRLTit", "SPECTRUM TEST REPORT"},
        {"QRLUser", "User :"},
        {"QRLbic", "BASIC"},
        {"QRLdensty", "Relative intensity"},
    };
    for (const auto& [name, caption] : kCaptions)
        if (labelName == QLatin1String(name)) return QString::fromLatin1(caption);
    return QString();
}

QString ReportCaption(const TQRItemInfo& info, const QString& labelName, const QString& design) {
    QString fallback = BuiltInReportCaption(labelName);
    // A label missing from the built-in table falls back to its design caption, which is also what
    // comes back when there is no language file.
    if (fallback.isEmpty()) fallback = design;
    if (!info.LangIni) return fallback;
    return info.LangIni->readString(info.LangCode, labelName + QStringLiteral(".Caption"),
                                    fallback);
}

bool IsTranslatedReportLabel(QStringView className, QStringView name) {
    return className == u"TQRLabel" && name.startsWith(u"QRL") && !name.startsWith(u"QRLa");
}

bool ReportValueMissing(double value) {
    // The comparison is made in float, so -999 held as a double still matches the sentinel after
    // narrowing; infinities count as missing too.
    return !std::isfinite(value) || static_cast<float>(value) == kNotAvailable;
}

QString ReportValueText(double value, const QString& text) {
    return ReportValueMissing(value) ? QString::fromLatin1(kReportNoValue) : text;
}

QString ReportQuantityText(QStringView name, const TSPTankItem& item, char decimalSeparator,
                           const QString& unit) {
    if (QuantityNotAvailable(name, &item)) return QString::fromLatin1(kReportNoValue);
    std::string text;
    QuantityValueText(name, &item, text, decimalSeparator);
    // The unit is joined only to a present value, never to kReportNoValue.
    return QString::fromStdString(text) + unit;
}
