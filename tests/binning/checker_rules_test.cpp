// The checker's decisions without widgets: values read from value labels,
// row verdicts, the limit check before locking or capturing and its
// message, and the value labels of a measurement.
#include "binning/checker_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "app/store/sp_tank_q.h"
#include "colour/records.h"

namespace {

TEST(CheckerRules, ValueOfALabel) {
    const struct {
        const char* label;
        float value;
    } cases[] = {
        {"5234K", 5234.0f}, {"100 ms", 100.0f},  {"300 us", 300.0f},  {"550nm", 550.0f},
        {"53.25%", 53.25f}, {"0.4476", 0.4476f}, {"0,4476", 0.4476f}, {"-0.0012", -0.0012f},
        {"0.00000K", 0.0f}, {"", 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(CheckerLabelValue(QString::fromUtf8(c.label)), c.value) << c.label;
    EXPECT_EQ(StripUnitLetters("100 ms"), "100 ");
    EXPECT_EQ(StripUnitLetters("1.5"), "1.5");
}

TEST(CheckerRules, RowVerdicts) {
    const struct {
        const char* value;
        const char* min;
        const char* max;
        bool pass;
    } cases[] = {
        {"5000", "5000", "6000", true},  // both bounds inclusive
        {"6000", "5000", "6000", true},     {"6001", "5000", "6000", false},
        {"4999.9", "5000", "6000", false},  {"5234K", "5000", "6000", true},
        {"100 ms", "100", "200", true},     {"100 ms", "101", "200", false},
        {"N/A", "-1000", "1000", false},  // whatever the limits
        {"0.4476", "0,447", "0,448", true}, {"-999.0000", "-1000", "0", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RowPasses({true, QString::fromUtf8(c.value), QString::fromUtf8(c.min),
                             QString::fromUtf8(c.max)}),
                  c.pass)
            << c.value << " in " << c.min << ".." << c.max;
}

TEST(CheckerRules, EveryRowNeedsItsMinimumBelowItsMaximum) {
    TCheckerRow rows[kCheckerRows];
    for (TCheckerRow& r : rows) r = {true, {}, "0", "1"};
    EXPECT_EQ(FirstTermsProblem(rows).Kind, TTermsProblem::None);
    rows[5] = {false, {}, "10", "10"};  // unticked rows count too
    rows[6] = {true, {}, "2", "1"};
    EXPECT_EQ(FirstTermsProblem(rows).Row, 5);
    EXPECT_EQ(FirstTermsProblem(rows).Kind, TTermsProblem::MinNotBelowMax);
    rows[5].Max = "10,5";
    EXPECT_EQ(FirstTermsProblem(rows).Row, 6);
}

// Limits that are no numbers are never locked and never used: "English
// only", then the row and the box are named, whichever box holds the fault
// and whether the row is ticked.
TEST(CheckerRules, LimitsThatAreNoNumbersAreFoundInTheirRow) {
    using K = TTermsProblem;
    const struct {
        const char* min;
        const char* max;
        TTermsProblem::TKind kind;
        const char* text;  // for row name "CCT"
    } cases[] = {
        {"abc", "1", K::MinNotNumber, "English only\nCCT, Min: NaN"},
        {"0", "abc", K::MaxNotNumber, "English only\nCCT, Max: NaN"},
        {"", "1", K::MinNotNumber, "English only\nCCT, Min: NaN"},
        {"0", "", K::MaxNotNumber, "English only\nCCT, Max: NaN"},
        {"1e3", "2000", K::MinNotNumber, "English only\nCCT, Min: NaN"},
        {"0", "1.2.3", K::MaxNotNumber, "English only\nCCT, Max: NaN"},
        {"-", "1", K::MinNotNumber, "English only\nCCT, Min: NaN"},
        {"0", "12 K", K::MaxNotNumber, "English only\nCCT, Max: NaN"},
        {" 1", "2", K::None, ""},  // blanks around a typed number
        {"0", "\xef\xbc\x91", K::MaxNotNumber,
         "English only\nCCT, Max: NaN"},  // a full-width digit
        {"abc", "xyz", K::MinNotNumber, "English only\nCCT, Min: NaN"},
        {".", "1", K::MinNotNumber, "English only\nCCT, Min: NaN"},
        {"0", ",", K::MaxNotNumber, "English only\nCCT, Max: NaN"},
        {"5", "1", K::MinNotBelowMax, "CCT: Order"},
        {"10", "10", K::MinNotBelowMax, "CCT: Order"},
        {"0,5", "0.5", K::MinNotBelowMax, "CCT: Order"},
        {"-3", "-2,5", K::None, ""},
        {"0,25", "1.5", K::None, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.min) + " .. " + c.max);
        for (bool ticked : {true, false}) {
            TCheckerRow rows[kCheckerRows];
            for (TCheckerRow& r : rows) r = {true, {}, "0", "1"};
            rows[3] = {ticked, {}, QString::fromUtf8(c.min), QString::fromUtf8(c.max)};
            const TTermsProblem problem = FirstTermsProblem(rows);
            EXPECT_EQ(problem.Kind, c.kind);
            EXPECT_EQ(problem.Row, c.kind == K::None ? -1 : 3);
            EXPECT_EQ(TermsProblemText(problem, "CCT", "Min", "Max", "NaN", "Order"),
                      QString::fromUtf8(c.text));
        }
        // A limit that is not a number never lets a value pass.
        if (c.kind == K::MinNotNumber || c.kind == K::MaxNotNumber) {
            EXPECT_FALSE(
                RowPasses({true, "100", QString::fromUtf8(c.min), QString::fromUtf8(c.max)}));
        }
    }
    // The text the settings file once held for "abc" reads 5451: never again.
    EXPECT_FALSE(RowPasses({true, "100", "0", "abc"}));
    EXPECT_EQ(TermStateKey(3), "CHK3STATE");
    EXPECT_EQ(TermMinKey(8), "CHK8MIN");
    EXPECT_EQ(TermMaxKey(1), "CHK1MAX");
}

TEST(CheckerRules, ValueLabelsOfAMeasurement) {
    std::unique_ptr<TSPTankItem> item(NewTankItem());
    ASSERT_NE(item, nullptr);
    TMeasureResult& r = *item->Result;
    r.Cct = 5234;
    r.Ppfd = kNotAvailable;  // formats as "-999.0000"
    r.CriR[8] = kNotAvailable;
    r.IntegrationTime = 100;
    r.Yxy[1] = 0.44757f;
    EXPECT_EQ(ShownValueText("CCT", item.get(), '.'), "5234");
    EXPECT_EQ(EvaluatedValueText("CCT", item.get(), '.'), "5234K");
    EXPECT_EQ(ShownValueText("PPFD", item.get(), '.'), "N/A");
    EXPECT_EQ(ShownValueText("R9", item.get(), '.'), "N/A");
    EXPECT_EQ(ShownValueText("x", item.get(), ','), "0,4476");
    EXPECT_EQ(ShownValueText("I-Time", item.get(), '.'), "100 ms");
    EXPECT_FLOAT_EQ(CheckerLabelValue(EvaluatedValueText("I-Time", item.get(), '.')), 100.0f);
    // Nothing measured: no value, never a measured-looking 0.
    EXPECT_EQ(EvaluatedValueText("LambdaD", nullptr, '.'), "");
    EXPECT_EQ(ShownValueText("x", nullptr, '.'), "");
}

}  // namespace
