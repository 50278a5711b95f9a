#include "binning/exposure_entry.h"

#include "pages/shared/exposure_range.h"

TPageNotice WrongExposureNotice(bool illuminance, bool longExposure,
                                const TPageMessages& messages) {
    return {TPageNotice::Warning, QString(),
            WrongExposureText(messages, illuminance, longExposure)};
}

TExposureEntry ExposureEntry(int typed, bool illuminance, bool longExposure,
                             const TPageMessages& messages) {
    TExposureEntry entry;
    if (!ExposureAccepted(typed, illuminance, longExposure)) {
        if (longExposure) {
            entry.BoxIndex = 7;
        } else {
            entry.BoxIndex = -1;
            entry.BoxText = QStringLiteral("100 ms");
        }
        entry.Notice = WrongExposureNotice(illuminance, longExposure, messages);
        return entry;
    }
    entry.Accepted = true;
    entry.Exposure = typed;
    entry.BoxText =
        QString::number(typed) + (longExposure ? QStringLiteral(" us") : QStringLiteral(" ms"));
    return entry;
}
