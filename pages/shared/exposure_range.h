// The manual exposures of every capturing page, without widgets: the list
// the exposure box offers, the exposure to capture with, the range an
// instrument takes and the message of a refused exposure.
#pragma once

#include <QString>
#include <QStringList>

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

// What a typed exposure that is no number counts as (outside every range).
inline constexpr int kNoTypedExposure = -50;

// A typed exposure time in the box's unit (microseconds for a long-exposure
// instrument, else milliseconds): a number with a decimal point or a decimal
// comma, optionally followed by the unit "ms" or "us" ("2500,5", "2500.5 us",
// "250ms"), a time typed in the other unit turned into the box's ("5 ms" is
// 5000 us), rounded to the nearest whole time (halves away from zero);
// kNoTypedExposure for any other text.
int TypedExposureTime(const QString& text, bool longExposure);

// The exposure to capture with: 13 in automatic mode; else the selected
// entry's number, or, with no entry selected, the typed text's
// (TypedExposureTime).
int ChosenExposureTime(bool autoMode, int selectedIndex, const QStringList& items,
                       const QString& typedText, bool longExposure);

// The manual exposures an instrument takes in its own unit: ExposureRange
// (app/capture/exposure_units.h).

// Whether a manual exposure lies in ExposureRange.
bool ExposureAccepted(int exposure, bool illuminance, bool longExposure);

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
