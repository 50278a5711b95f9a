// The list of simulated model names that the program offers agrees with the
// profiles the simulator builds.
#include <gtest/gtest.h>

#include "sim/sim_spectrometer.h"

namespace {

TEST(SimModelNames, EveryListedNameHasAProfileAndNoOtherDoes) {
    ASSERT_FALSE(SimModelNames().empty());
    int number = 0;
    for (const std::string& name : SimModelNames()) {
        SimModel model;
        EXPECT_TRUE(SimModelFor(name, ++number, &model)) << name;
        EXPECT_TRUE(SimModelFor(name + "@0x105", number, &model)) << name;
    }
    SimModel model;
    for (const char* name : {"", "rx610t", "KX-2760", "RX610T ", "RX610"})
        EXPECT_FALSE(SimModelFor(name, 1, &model)) << name;
}

}  // namespace
