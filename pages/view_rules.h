// Rules of the measurement view that need no widget: the exposure lists and
// the typed exposure, the names of saved files and reports, the memo rule.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The view's exposure list: millisecond items (6 .. 1000 ms, "100 ms"
// selected) or, for a long-exposure first instrument, microsecond items
// (300 .. 1000000 us, "1000 us" selected).
struct TViewExposureList {
    QStringList Items;
    int Selected = 0;
};
TViewExposureList ViewExposureList(bool longExposure);

// A typed exposure (the box's text when Enter is pressed): accepted when its
// digits fall in the instrument's range (300..1000000 us for long exposure,
// 6..1000 ms with the illuminance flag, 6..20000 ms without).
struct TTypedExposure {
    bool Accepted = false;
    int Value = 0;     // the accepted value
    QString Text;      // the box's new text (digits and unit, or the reset text)
};
TTypedExposure CheckTypedExposure(const QString& typed, bool longExposure, bool illuminance);

// "ZIRI_" in front of the file-name part, unless the path holds it already.
QString AddSavePrefix(const QString& path);
// The file-name part's extension replaced (or added) by ext (".txt").
QString ChangeFileExt(const QString& path, const QString& ext);
// A final extension taken off when it is ext, in any case.
QString DropFinalExt(const QString& path, const QString& ext);
// The ID suffix of a saved file: from the first underscore of the ID text to
// its end ("_30°" for goniometric positions, the bytes A2 58 read as the
// degree sign); empty without underscore. Characters that could leave the
// folder ("/", "\\", "..", control characters) are left out.
QString IdTextSuffix(const QByteArray& idText);
// The memo written with a saved file: empty when it equals the item's base
// name (folder and extension taken off), else unchanged.
QString SavedMemo(const QString& memo, const QString& itemName);
// The name of row k of n (0-based numbering for files, "-000"; reports
// start at 1).
QString NumberedName(const QString& base, int number);
