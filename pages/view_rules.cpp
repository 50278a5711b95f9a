/*
 * Widget-free rules for the measurement view. It builds the exposure lists by a decade walk and
 * checks a typed exposure against the instrument's range, resetting it when out of range. It also
 * derives saved-file names (prefix, extension, ID suffix, numbering) and decides whether a memo is
 * written. Paths may use either "/" or "\\" as separator, and the file-name part starts after the
 * last of them.
 */
#include "pages/view_rules.h"

#include <algorithm>

#include "app/store/number_check.h"

namespace {

// Items of one decade walk: for n in 0..last, n mod 10 == 0 starts a decade
// (multiplier 1, 10, 100, 1000 ...), otherwise the digit rises and from
// `first` on value digit * multiplier * factor is listed.
QStringList decadeItems(int last, int first, int factor, const QString& unit) {
    QStringList items;
    // multiplier stays 0 until n = 0 sets it to 1, so the first decade lists units.
    long long multiplier = 0;
    int digit = 0;
    for (int n = 0; n <= last; ++n) {
        if (n % 10 == 0) {
            multiplier = multiplier == 0 ? 1 : multiplier * 10;
            digit = 0;
        } else {
            ++digit;
        }
        if (n % 10 != 0 && n >= first) items << QString::number(digit * multiplier * factor) + unit;
    }
    return items;
}

}  // namespace

// Long exposure walks to n = 41 with factor 100. It lists 300..900 (7 items, indexes 0..6), then
// 1000..9000, and so on up to n = 41, which gives 1 × 10000 × 100 = 1000000. Index 7 is therefore
// "1000 us".
TViewExposureList ViewExposureList(bool longExposure) {
    if (longExposure) return {decadeItems(41, 3, 100, QStringLiteral(" us")), 7};
    // The millisecond walk gives 6..9 (indexes 0..3), 10..90 (4..12), 100..900 (13..21) and 1000.
    // Index 13 is therefore "100 ms".
    return {decadeItems(31, 6, 1, QStringLiteral(" ms")), 13};
}

TTypedExposure CheckTypedExposure(const QString& typed, bool longExposure, bool illuminance) {
    QString digits;
    ExtractDigits(typed, digits);
    bool ok = false;
    const long long value = digits.toLongLong(&ok);
    TTypedExposure r;
    const long long low = longExposure ? 300 : 6;
    const long long high = longExposure ? 1000000 : (illuminance ? 1000 : 20000);
    const QString unit = longExposure ? QStringLiteral(" us") : QStringLiteral(" ms");
    // Unparsable text, or a value outside low..high, is not accepted. The box is reset to the
    // default selection's text and value.
    if (!ok || value < low || value > high) {
        r.Text = longExposure ? QStringLiteral("1000 us") : QStringLiteral("100 ms");
        r.Value = longExposure ? 1000 : 100;
        return r;
    }
    r.Accepted = true;
    r.Value = static_cast<int>(value);
    // The box shows the digits ExtractDigits kept, followed by the unit. If ExtractDigits leaves
    // "50" with long exposure off, the value 50 is accepted and the box reads "50 ms".
    r.Text = digits + unit;
    return r;
}

QString AddSavePrefix(const QString& path) {
    // "ZIRI_" anywhere in the path, even in a folder name, leaves the path unchanged.
    if (path.contains(QStringLiteral("ZIRI_"))) return path;
    const int cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1;
    // With no separator, cut is -1 + 1 = 0. For example, "/data/a.txt" becomes "/data/ZIRI_a.txt"
    // and "a.txt" becomes "ZIRI_a.txt".
    return path.left(cut) + QStringLiteral("ZIRI_") + path.mid(cut);
}

QString ChangeFileExt(const QString& path, const QString& ext) {
    const int cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1;
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot in a folder name is ignored. For example, "/d.x/file" with ".txt" becomes
    // "/d.x/file.txt".
    return (dot >= cut ? path.left(dot) : path) + ext;
}

QString DropFinalExt(const QString& path, const QString& ext) {
    return path.endsWith(ext, Qt::CaseInsensitive) ? path.left(path.size() - ext.size()) : path;
}

QString IdTextSuffix(const QByteArray& idText) {
    // Only the first 35 bytes are read. The suffix starts with the underscore itself.
    const QByteArray text = idText.left(35);
    const int under = text.indexOf('_');
    if (under < 0) return QString();
    QString suffix;
    const QByteArray tail = text.mid(under);
    // Printable ASCII bytes are kept except "/", "\\" and ":", and all other bytes are dropped.
    // Repeated replacement afterwards reduces "..." first to ".." and then to ".".
    for (int i = 0; i < tail.size(); ++i) {
        const auto b = static_cast<unsigned char>(tail[i]);
        if (b == 0xA2 && i + 1 < tail.size() && static_cast<unsigned char>(tail[i + 1]) == 0x58) {
            suffix += QChar(0x00B0);
            ++i;
        } else if (b >= 0x20 && b < 0x7F && b != '/' && b != '\\' && b != ':') {
            suffix += QLatin1Char(static_cast<char>(b));
        }
    }
    while (suffix.contains(QStringLiteral(".."))) suffix.replace(QStringLiteral(".."), QStringLiteral("."));
    return suffix;
}

QString SavedMemo(const QString& memo, const QString& itemName) {
    const int cut = std::max(itemName.lastIndexOf(QLatin1Char('/')), itemName.lastIndexOf(QLatin1Char('\\'))) + 1;
    QString base = itemName.mid(cut);
    const int dot = base.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) base = base.left(dot);
    // For example, memo "run1" with item name "C:\\m\\run1.spd" gives an empty memo, while memo
    // "Run1" is kept.
    return memo == base ? QString() : memo;
}

QString NumberedName(const QString& base, int number) {
    // The number is padded to at least three digits: ("scan", 7) gives "scan-007" and ("scan",
    // 1234) gives "scan-1234".
    return base + QStringLiteral("-") + QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
}
