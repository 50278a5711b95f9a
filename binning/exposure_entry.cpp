/*
 * Turns the text typed into a page's exposure box into an entry result. EnteredExposure decides
 * acceptance and the box text, and a refusal also carries a warning built from the page's
 * messages.
 */
#include "binning/exposure_entry.h"

#include "pages/shared/exposure_range.h"

TPageNotice WrongExposureNotice(int typed, bool illuminance, bool longExposure,
                                const TPageMessages& messages) {
    return {TPageNotice::Warning, QString(),
            WrongExposureText(messages, typed, illuminance, longExposure)};
}

TExposureEntry ExposureEntry(const QString& text, bool illuminance, bool longExposure,
                             const QString& inForce, const TPageMessages& messages) {
    const TEnteredExposure entered = EnteredExposure(text, illuminance, longExposure, inForce);
    TExposureEntry entry;
    entry.BoxText = entered.BoxText;
    // A refused entry keeps Accepted false and Exposure 0, and BoxIndex stays unset.
    if (!entered.Accepted) {
        entry.Notice = WrongExposureNotice(entered.Typed, illuminance, longExposure, messages);
        return entry;
    }
    entry.Accepted = true;
    entry.Exposure = entered.Typed;
    return entry;
}
