// The list of simulated model names that the program offers agrees with the
// profiles the simulator builds.
#include <gtest/gtest.h>

#include "device/model_traits.h"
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

// The suffix after "@" is the protocol version in hexadecimal; a suffix that
// is none makes no known name.
TEST(SimModelNames, ProtocolSuffix) {
    struct Case {
        const char* name;
        int protocol;  // -1: no known name
    };
    const Case cases[] = {{"HT500N", 0x105},       {"HT500N@106", 0x106}, {"HT500N@0x107", 0x107},
                          {"HT500N@ffff", 0xFFFF}, {"HT500N@", -1},       {"HT500N@0", -1},
                          {"HT500N@10000", -1},    {"HT500N@1o6", -1},    {"HT500N@-106", -1},
                          {"HT500N@ 106", -1},     {"HT500N@0x", -1},     {"HX@106", -1}};
    for (const Case& c : cases) {
        SimModel model;
        EXPECT_EQ(SimModelFor(c.name, 1, &model), c.protocol >= 0) << c.name;
        if (c.protocol < 0) continue;
        EXPECT_EQ(model.wire.protocolVersion, c.protocol) << c.name;
    }
}

// A simulated instrument counts its times in the unit its model's files are
// read in (a long-exposure sensor in microseconds), so what it writes reads
// back with its time unit.
TEST(SimModelNames, EachProfileCountsTimeInTheUnitItsFilesAreReadIn) {
    int number = 0;
    for (const std::string& name : SimModelNames()) {
        SimModel model;
        ASSERT_TRUE(SimModelFor(name, ++number, &model)) << name;
        const bool longExposure = model.sensorType == 4 || model.sensorType == 5;
        for (const TModelTraits* traits :
             {&ModelTraitsOf(name), &ModelTraitsOf(ModelTraitsOf(name).ShownAs)}) {
            if (traits->Times == TTimeUnit::Unknown) continue;
            EXPECT_EQ(longExposure, traits->Times == TTimeUnit::Microseconds)
                << name << " as " << traits->Name;
        }
    }
}

}  // namespace
