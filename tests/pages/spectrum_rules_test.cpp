// The spectrum frame's decisions, driven without widgets.
#include "pages/spectrum/spectrum_rules.h"

#include <gtest/gtest.h>

#include <limits>

#include "support/default_locale_scope.h"

namespace {

// Each decade runs in nine steps, so indexes 0..8 hold 10..90 and 27..35 hold 10000..90000; four
// decades of nine plus the closing 100000 make 37 entries, and kMaxListStart is index 1, the "20".
TEST(SptmPageRules, MaxValueListRunsByDecadesFromTenToAHundredThousand) {
    const QStringList list = TSptmPageRules::MaxValueList();
    ASSERT_EQ(list.size(), 37);
    EXPECT_EQ(list.first(), "10");
    EXPECT_EQ(list[TSptmPageRules::kMaxListStart], "20");
    EXPECT_EQ(list[9], "100");
    EXPECT_EQ(list[35], "90000");
    EXPECT_EQ(list.last(), "100000");
}

// Exponent notation, a trailing letter, zero, negatives, empty text and "1e39", which is past the
// float range, are all refused. Each refused text also makes MaxValueOrOne fall back to 1.
TEST(SptmPageRules, TypedMaximumIsAPlainPositiveNumberOrNone) {
    struct Case {
        const char* text;
        float value;  // 0: refused
    } cases[] = {
        {"250", 250}, {"0.5", 0.5f}, {"1e3", 0},  {"0", 0},   {"-5", 0},
        {"abc", 0},   {"", 0},       {"1e39", 0}, {"12x", 0},
    };
    for (const Case& c : cases) {
        const std::optional<float> v = TSptmPageRules::PositiveNumber(QString::fromLatin1(c.text));
        if (c.value == 0) {
            EXPECT_FALSE(v.has_value()) << c.text;
            EXPECT_EQ(TSptmPageRules::MaxValueOrOne(QString::fromLatin1(c.text)), 1.0f) << c.text;
        } else {
            ASSERT_TRUE(v.has_value()) << c.text;
            EXPECT_FLOAT_EQ(*v, c.value) << c.text;
        }
    }
    // Forty-one digits also lie past the float range, and full-width digits are not read as
    // digits.
    EXPECT_FALSE(TSptmPageRules::PositiveNumber(QString(41, u'1')).has_value());
    EXPECT_FALSE(TSptmPageRules::PositiveNumber(QStringLiteral("１２")).has_value());
}

// REL alone sets RelActive, and it shows the plant curve only with the μmol flag. ABS alone
// enables the maximum list. The axis title is empty for REL, "mWm-2" for FIT and the PPFD title
// for ABS with μmol.
TEST(SptmPageRules, EachScalingEnablesAndNamesItsOwn) {
    struct Case {
        int mode;
        bool umol;
        bool maxList, hidePlant, plantCurve, relActive;
        const char* title;
    } cases[] = {
        {kSptmRel, false, false, false, false, true, ""},
        {kSptmRel, true, false, false, true, true, ""},
        {kSptmFit, false, false, true, false, false, "mWm-2"},
        {kSptmAbs, true, true, true, false, false, "PPFD (μmolm-2s-1)"},
    };
    for (const Case& c : cases) {
        // A fresh object for each case keeps RelActive from carrying over between cases.
        TSptmPageRules rules;
        const TSptmScalingView view = rules.ChooseScaling(c.mode, c.umol);
        EXPECT_EQ(view.Mode, c.mode);
        EXPECT_EQ(view.MaxListEnabled, c.maxList) << c.mode;
        EXPECT_EQ(view.HidePlantLabel, c.hidePlant) << c.mode;
        EXPECT_EQ(view.ShowPlantCurve, c.plantCurve) << c.mode;
        EXPECT_EQ(rules.RelActive(), c.relActive) << c.mode;
        EXPECT_EQ(TSptmPageRules::LeftAxisTitle(c.mode, c.umol), QString::fromUtf8(c.title));
    }
    // ScalingAfterUmol keeps the three known modes and maps any other value, such as 7, to REL.
    EXPECT_EQ(TSptmPageRules::ScalingAfterUmol(kSptmAbs), kSptmAbs);
    EXPECT_EQ(TSptmPageRules::ScalingAfterUmol(kSptmFit), kSptmFit);
    EXPECT_EQ(TSptmPageRules::ScalingAfterUmol(kSptmRel), kSptmRel);
    EXPECT_EQ(TSptmPageRules::ScalingAfterUmol(7), kSptmRel);
}

// For ABS the marker takes the larger of the second and third arguments: 200 and 350 give 350, and
// 500 and 350 give 500. FIT takes the fourth argument, 9, and REL always gives 1.
TEST(SptmPageRules, PeakMarkerReachesTheScalesTop) {
    EXPECT_EQ(TSptmPageRules::PeakMarkerHeight(kSptmAbs, 200, 350, 9), 350);
    EXPECT_EQ(TSptmPageRules::PeakMarkerHeight(kSptmAbs, 500, 350, 9), 500);
    EXPECT_EQ(TSptmPageRules::PeakMarkerHeight(kSptmFit, 500, 350, 9), 9);
    EXPECT_EQ(TSptmPageRules::PeakMarkerHeight(kSptmRel, 500, 350, 9), 1);
}

// The index is recorded before REL is chosen (PlantIndex is 2), but the curve is tried only under
// REL. The values -1 and kPlantCurveCount give no curve and an empty label, and leaving REL for
// FIT turns the curve off.
TEST(SptmPageRules, PlantCurveIsDrawnOnlyAfterRelWithAValidChoice) {
    TSptmPageRules rules;
    TSptmPlantView view = rules.ChoosePlant(2);
    EXPECT_FALSE(view.TryCurve);  // no REL yet
    EXPECT_EQ(rules.PlantIndex(), 2);
    rules.ChooseScaling(kSptmRel, false);
    view = rules.ChoosePlant(2);
    EXPECT_TRUE(view.TryCurve);
    EXPECT_EQ(view.Label, "Beta carotene");
    for (int refused : {-1, kPlantCurveCount}) {
        view = rules.ChoosePlant(refused);
        EXPECT_FALSE(view.TryCurve) << refused;
        EXPECT_TRUE(view.Label.isEmpty());
    }
    rules.ChooseScaling(kSptmFit, false);
    EXPECT_FALSE(rules.ChoosePlant(0).TryCurve);
    EXPECT_EQ(TSptmPageRules::PlantName(4), "Phytochrome A far red");
}

// TogglePeak returns the new state, and Bind clears both the peak switch and REL. A refused typed
// maximum returns nothing, and RestoredText gives back the last accepted text, "300", for the box.
TEST(SptmPageRules, PeakSwitchAndBindingAndTheTypedMaximumsRefusal) {
    TSptmPageRules rules;
    EXPECT_TRUE(rules.TogglePeak());
    EXPECT_TRUE(rules.ShowPeak());
    rules.ChooseScaling(kSptmRel, false);
    rules.Bind();
    EXPECT_FALSE(rules.ShowPeak());
    EXPECT_FALSE(rules.RelActive());

    rules.MaxValueEntered(QStringLiteral("300"));
    EXPECT_FALSE(rules.MaxValueReturned(QStringLiteral("-1")).has_value());
    EXPECT_EQ(rules.RestoredText(), "300");
    EXPECT_EQ(rules.MaxValueReturned(QStringLiteral("450")), 450.0f);
}

}  // namespace

namespace {

// SptmFitScale(250) gives marker 252, with the axis and the last fit maximum at 250. The negative
// case gives marker 1 and axis -1. SptmAbsoluteScale(1000) puts both marker and axis at 1001.
TEST(SptmScaleRules, FitAndAbsoluteScalesAndTheAxisInterval) {
    TSptmScale fit = SptmFitScale(250);
    EXPECT_EQ(fit.MarkerHeight, 252);
    EXPECT_EQ(fit.AxisMax, 250);
    EXPECT_EQ(fit.LastFitMax, 250);
    fit = SptmFitScale(-7);  // no curves: nothing below 0
    EXPECT_EQ(fit.MarkerHeight, 1);
    EXPECT_EQ(fit.AxisMax, -1);
    const TSptmScale abs = SptmAbsoluteScale(1000);
    EXPECT_EQ(abs.MarkerHeight, 1001);
    EXPECT_EQ(abs.AxisMax, 1001);

    EXPECT_TRUE(SptmAxisMaxUsable(0.5f));
    for (float refused : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity()})
        EXPECT_FALSE(SptmAxisMaxUsable(refused)) << refused;
    // The interval is a tenth of the maximum: 1001.7 gives 100.1, a tenth of its whole part 1001,
    // while 1.0 and 0.5 give 0.1 and 0.05.
    EXPECT_DOUBLE_EQ(SptmAxisInterval(1001.7f), 100.1);
    EXPECT_DOUBLE_EQ(SptmAxisInterval(1.0f), 0.1 * 1.0);
    EXPECT_DOUBLE_EQ(SptmAxisInterval(0.5f), 0.1 * 0.5);
}

// SptmPeakFlag is true for REL only when its flag is set, false for ABS even with the flag, and
// true for FIT without it. Grid values print with five decimals and the default locale's
// separator, or as a single space when either flag is false.
TEST(SptmScaleRules, GridValuesFollowTheCurveAsDrawn) {
    EXPECT_TRUE(SptmPeakFlag(true, kSptmRel));
    EXPECT_FALSE(SptmPeakFlag(true, kSptmAbs));
    EXPECT_FALSE(SptmPeakFlag(false, kSptmRel));
    EXPECT_TRUE(SptmPeakFlag(false, kSptmFit));
    EXPECT_EQ(SptmGridValueText(true, true, 0.123456f), "0.12346");
    EXPECT_EQ(SptmGridValueText(true, true, 1234.5f), "1234.50000");
    EXPECT_EQ(SptmGridValueText(false, true, 1.0f), " ");
    EXPECT_EQ(SptmGridValueText(true, false, 1.0f), " ");
    {
        const TDefaultLocaleScope comma(QLocale(QLocale::German, QLocale::Germany));
        EXPECT_EQ(SptmGridValueText(true, true, 0.123456f), "0,12346");
    }
}

}  // namespace
