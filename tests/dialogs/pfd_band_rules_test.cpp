// The PFD-custom band dialog's decision, driven without widgets.
#include "dialogs/pfd_band_rules.h"

#include <gtest/gtest.h>

namespace {

// The bounds 380 and 780 are inclusive and surrounding spaces are allowed. A dot or comma decimal
// gives NotWhole, and a number too large for an int gives OutOfSpectrum rather than NotANumber.
TEST(PfdBandRules, BandMustBeWholeNanometresWithinTheSpectrum) {
    struct Case {
        const char* start;
        const char* end;
        TPfdBandCheck::TOutcome outcome;
    } cases[] = {
        {"400", "700", TPfdBandCheck::Accepted},
        {"380", "780", TPfdBandCheck::Accepted},
        {" 500 ", "500", TPfdBandCheck::Accepted},
        {"379", "700", TPfdBandCheck::OutOfSpectrum},
        {"400", "781", TPfdBandCheck::OutOfSpectrum},
        {"700", "400", TPfdBandCheck::Reversed},
        {"4OO", "700", TPfdBandCheck::NotANumber},
        {"400", "", TPfdBandCheck::NotANumber},
        {"400.5", "700", TPfdBandCheck::NotWhole},
        {"400", "700,5", TPfdBandCheck::NotWhole},
        {"99999999999", "700", TPfdBandCheck::OutOfSpectrum},
    };
    for (const Case& c : cases) {
        const TPfdBandCheck check =
            CheckPfdBand(QString::fromLatin1(c.start), QString::fromLatin1(c.end), 380.0f, 780.0f);
        EXPECT_EQ(check.Outcome, c.outcome) << c.start << ".." << c.end;
        // First and Last report the spectrum limits whatever the outcome.
        EXPECT_EQ(check.First, 380.0f);
        EXPECT_EQ(check.Last, 780.0f);
        if (c.outcome == TPfdBandCheck::Accepted) {
            // Start is compared after trimming, since " 500 " is accepted as 500.
            EXPECT_EQ(check.Start, QString::fromLatin1(c.start).trimmed().toInt());
            EXPECT_EQ(check.End, QString::fromLatin1(c.end).toInt());
        }
    }
}

}  // namespace
