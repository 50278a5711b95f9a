// What the TM-30 page shows, without widgets: the exposure list, the typed
// exposure, and the bars and labels made from a measurement.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <vector>

#include "pages/shared/colour_bar.h"

struct TMeasureResult;

struct TExposureList {
    QStringList Items;
    int Selected = 0;
};

// The manual exposure list: 6..1000 ms (23 entries), with 2000..20000 ms
// added when the illuminance flag is clear (42 entries), 100 ms selected;
// for a long-exposure instrument 300..1000000 us (35 entries), 1000 us selected.
TExposureList Tm30ExposureList(bool illuminance, bool longExposure);

// Exposure in automatic mode.
inline constexpr int kAutoExposurePlaceholder = 13;

// The exposure to capture with: 13 in automatic mode; else the selected
// entry's number, or, with no entry selected, the digits of the typed text
// ("-50" without digits).
int Tm30ExposureTime(bool autoMode, int selectedIndex, const QStringList& items,
                     const QString& typedText);

// The manual exposures an instrument takes, in its own unit: 300..1000000 us
// on long-exposure instruments, else 6..1000 ms with the illuminance flag set
// and 6..20000 ms with it clear.
struct TExposureRange {
    int Least = 0;
    int Most = 0;
    bool Microseconds = false;
};
TExposureRange ExposureRange(bool illuminance, bool longExposure);

// Whether a manual exposure lies in ExposureRange.
bool Tm30ExposureAccepted(int exposure, bool illuminance, bool longExposure);

// The message of a refused exposure: `wrongText` (the text of
// "M_VIEW_WRONG_EXPORE_TIME"), a blank and the allowed range filled into
// `rangeFormat` (the text of "M_ALLOWED_RANGE") with the bounds as the
// exposure box shows them ("6 ms", "1000 us").
QString WrongExposureText(const QString& wrongText, const QString& rangeFormat, bool illuminance,
                          bool longExposure);
// The same message with both texts from `message`, a page's look-up of a
// message key (called with the key as a const char*).
template <typename TMessage>
QString WrongExposureText(const TMessage& message, bool illuminance, bool longExposure) {
    return WrongExposureText(message("M_VIEW_WRONG_EXPORE_TIME"), message("M_ALLOWED_RANGE"),
                             illuminance, longExposure);
}

// "(Rf, Rg)" with both rounded to whole numbers.
QString RfRgLabel(float rf, float rg);
// One decimal ("0.0"); a value that rounds to zero shows without a sign.
QString OneDecimal(double v);
// The 99 sample bars at x 0..98, labelled "CES1".."CES99".
std::vector<TBar> SampleBars(const TMeasureResult& result);
// The 16 Rf,hj bars at x 1..16 labelled "0.0".
std::vector<TBar> RfHueBars(const TMeasureResult& result);
// The 16 chroma-shift bars at x 1..16, in percent, labelled "0.0%".
std::vector<TBar> ChromaShiftBars(const TMeasureResult& result);

// The measurement file Save writes: the chosen name with the extension
// ".xls" in place of its own.
QString Tm30SavePath(const QString& chosen);
// The question before a report replaces its page files: `overwriteText`
// (the text of "M_BIN_SAVE_OVERWRITE") naming both files.
QString Tm30OverwriteQuestion(const QString& overwriteText, const QString& page1,
                              const QString& page2);
// The message after a save or report: "M_BIN_SAVE_DONE" or "M_BIN_SAVE_FAIL".
QString Tm30SaveOutcomeKey(bool ok);
