// The checker's decisions without widgets: values read from value labels,
// row verdicts, the limit check before locking, limits read from the file
// and the value labels of a measurement.
#include "binning/checker_rules.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(FirstRowWithoutRange(rows), -1);
    rows[5] = {false, {}, "10", "10"};  // unticked rows count too
    rows[6] = {true, {}, "2", "1"};
    EXPECT_EQ(FirstRowWithoutRange(rows), 5);
    rows[5].Max = "10,5";
    EXPECT_EQ(FirstRowWithoutRange(rows), 6);
}

TEST(CheckerRules, LimitsFromTheFileFallBackWhenNotANumber) {
    EXPECT_EQ(LimitOrDefault("2800", "0"), "2800");
    EXPECT_EQ(LimitOrDefault("0,5", "0"), "0,5");
    EXPECT_EQ(LimitOrDefault("-3", "0"), "-3");
    for (const char* bad : {"", "abc", "1e3", "1.2.3", "-", "12 K"})
        EXPECT_EQ(LimitOrDefault(bad, "1"), "1") << bad;
    EXPECT_EQ(TermStateKey(3), "CHK3STATE");
    EXPECT_EQ(TermMinKey(8), "CHK8MIN");
    EXPECT_EQ(TermMaxKey(1), "CHK1MAX");
}

struct ItemDeleter {
    void operator()(TSPTankItem* item) const { FreeTankItem(item); }
};

TEST(CheckerRules, ValueLabelsOfAMeasurement) {
    std::unique_ptr<TSPTankItem, ItemDeleter> item(NewTankItem());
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
    EXPECT_EQ(EvaluatedValueText("LambdaD", nullptr, '.'), "0.00000nm");
}

}  // namespace
