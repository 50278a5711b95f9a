// The manual exposures of every capturing page, without widgets: the list
// the exposure box offers, the exposure to capture with, the range an
// instrument takes and the message of a refused exposure.
#pragma once

#include <QString>
#include <QStringList>
#include <climits>

#include "app/capture/exposure_units.h"

struct TExposureList {
    QStringList Items;
    int Selected = 0;
};

// The manual exposure list: 6..1000 ms (23 entries), with 2000..20000 ms
// added when the illuminance flag is clear (42 entries), 100 ms selected;
// for a long-exposure instrument 300..1000000 us (35 entries), 1000 us selected.
TExposureList ExposureList(bool illuminance, bool longExposure);

// Exposure in automatic mode.
inline constexpr int kAutoExposurePlaceholder = 13;

// What a typed exposure that is no number counts as (outside every range,
// and no typed number reads as it).
inline constexpr int kNoTypedExposure = INT_MIN;

// A typed exposure time in the box's unit (microseconds for a long-exposure
// instrument, else milliseconds): a number with a decimal point or a decimal
// comma, optionally followed by the unit "ms" or "us" ("2500,5", "2500.5 us",
// "250ms"; "µs" is "us"), read as DecimalNumberText reads a typed number, a
// time typed in the other unit turned into the box's ("5 ms" is 5000 us),
// rounded to the nearest whole time (halves away from zero);
// kNoTypedExposure for any other text.
int TypedExposureTime(const QString& text, bool longExposure);

// The exposure to capture with: 13 in automatic mode; else the selected
// entry's number, or, with no entry selected, the typed text's
// (TypedExposureTime).
int ChosenExposureTime(bool autoMode, int selectedIndex, const QStringList& items,
                       const QString& typedText, bool longExposure);

// The manual exposures an instrument takes in its own unit: ExposureRange
// (app/capture/exposure_units.h).

// Enter in a page's exposure box with `text`: a typed time the instrument
// takes (TypedExposureTime in its range) is shown with the box's unit
// ("2501 us"); any other text is refused and the box shows `inForce`, the
// text of the exposure in force, again (a typo never replaces the user's
// time by a default one).
struct TEnteredExposure {
    bool Accepted = false;
    int Typed = kNoTypedExposure;  // the typed time; kNoTypedExposure: no number
    QString BoxText;
};
TEnteredExposure EnteredExposure(const QString& text, bool illuminance, bool longExposure,
                                 const QString& inForce);

// Whether a manual exposure lies in ExposureRange.
bool ExposureAccepted(int exposure, bool illuminance, bool longExposure);

// The message of a refused exposure: `wrongText` (the text of
// "M_VIEW_WRONG_EXPORE_TIME"), a blank and the allowed range filled into
// `rangeFormat` (the text of "M_ALLOWED_RANGE") with the bounds as the
// exposure box shows them ("6 ms", "1000 us").
QString WrongExposureText(const QString& wrongText, const QString& rangeFormat, bool illuminance,
                          bool longExposure);
// The message of a refused exposure `typed` with its texts from `message`, a
// page's look-up of a message key (called with the key as a const char*):
// "M_NOT_A_NUMBER" for a text that is no number (kNoTypedExposure), else
// the range message above.
template <typename TMessage>
QString WrongExposureText(const TMessage& message, int typed, bool illuminance, bool longExposure) {
    if (typed == kNoTypedExposure) return QString(message("M_NOT_A_NUMBER"));
    return WrongExposureText(message("M_VIEW_WRONG_EXPORE_TIME"), message("M_ALLOWED_RANGE"),
                             illuminance, longExposure);
}
