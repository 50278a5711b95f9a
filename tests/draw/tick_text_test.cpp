// Value-axis labels of the drawn charts.
#include <gtest/gtest.h>

#include "draw/chart_style.h"

namespace {

// A tick label carries the chart's decimal separator, as the values shown
// beside the chart on a comma system.
TEST(TickText, FourDigitsWithTheChartsDecimalSeparator) {
    EXPECT_EQ(TickText(0.002), "0.002");
    EXPECT_EQ(TickText(-0.001, ','), "-0,001");
    EXPECT_EQ(TickText(2.5, ','), "2,5");
    EXPECT_EQ(TickText(100, ','), "100");
    EXPECT_EQ(TickText(-1e-13, ','), "0");
    EXPECT_EQ(TickText(12345.6, ','), "1,235e+04");
}

}  // namespace
