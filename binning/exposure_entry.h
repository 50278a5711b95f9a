// What Enter in a page's exposure box does, without widgets: a manual time
// in the instrument's range is taken and written back with its unit; any
// other is refused, naming the allowed range, and the box goes back to its
// default entry.
#pragma once

#include <QString>
#include <optional>

#include "binning/page_notice.h"

struct TExposureEntry {
    bool Accepted = false;
    int Exposure = 0;
    // The entry the box selects (none: the selection stays).
    std::optional<int> BoxIndex;
    // The text the box then shows (empty: what the selection shows).
    QString BoxText;
    TPageNotice Notice;
};

// The warning of a manual time `typed` refused: outside the instrument's
// range, or no number (kNoTypedExposure).
TPageNotice WrongExposureNotice(int typed, bool illuminance, bool longExposure,
                                const TPageMessages& messages);
// Enter with `text` typed (EnteredExposure): an accepted time shows as
// "100 ms" ("1000 us" on a long-exposure instrument); a refused one puts
// back `inForce`, the box's text in force (its entry when the list holds it).
TExposureEntry ExposureEntry(const QString& text, bool illuminance, bool longExposure,
                             const QString& inForce, const TPageMessages& messages);
