#include <gtest/gtest.h>

#include <vector>

#include "colour/flicker.h"

namespace {

constexpr float kVoltsPerCount = 5.0f / 65536.0f;

// A fake instrument behind the sampler's callbacks: per gain range a dark
// level and a light level in counts; reads may be made to fail per range.
struct FakeInstrument {
    std::uint16_t darkCounts[4] = {100, 200, 300, 400};
    std::uint16_t lightCounts[4] = {0, 0, 0, 0};  // added while the shutter is open
    bool failRange[4] = {false, false, false, false};
    bool shutterOpen = true;
    std::vector<int> shutterCalls;  // states passed to the shutter
    struct Read {
        std::uint32_t range, rate, count;
        bool shutterOpen;
    };
    std::vector<Read> reads;
};

FakeInstrument* gFake = nullptr;

int fakeRead(TFlickerSampler*, std::uint32_t range, std::uint32_t rate, std::uint32_t count,
             std::uint16_t* buffer) {
    gFake->reads.push_back({range, rate, count, gFake->shutterOpen});
    if (range >= 4 || gFake->failRange[range]) return -1;
    for (std::uint32_t i = 0; i < count; ++i) {
        // A small ripple so that a block has a maximum above its mean.
        const int ripple = (i % 4 == 0) ? 8 : 0;
        buffer[i] =
            static_cast<std::uint16_t>(gFake->darkCounts[range] + ripple +
                                       (gFake->shutterOpen ? gFake->lightCounts[range] : 0));
    }
    return 0;
}

int fakeControl(TFlickerSampler*, std::int32_t type, std::int32_t value) {
    if (type == kFlickerControlShutter) {
        gFake->shutterCalls.push_back(value);
        gFake->shutterOpen = value != 0;
    }
    return 0;
}

// What the device layer's binder does, with this fake's callbacks.
void bindWithShutter(TFlickerSampler* s) {
    s->RangeCount = 4;
    for (int i = 0; i < 4; ++i) s->DarkOffset[i] = 0.0f;
    s->ReadSamples = fakeRead;
    s->Shutter = fakeControl;
    s->HasShutter = 1;
    s->SubtractDark = 1;
}
void bindWithoutShutter(TFlickerSampler* s) {
    bindWithShutter(s);
    s->HasShutter = 0;
}

class FlickerSampler : public ::testing::Test {
protected:
    void SetUp() override { gFake = &fake; }
    void TearDown() override {
        SpcFlickerSamplerFreeEngine(&sampler);
        gFake = nullptr;
    }
    // Mean volts of a dark block of the fake for a range (every fourth sample 8 counts up).
    float darkVolts(int r) const { return (fake.darkCounts[r] + 2.0f) * kVoltsPerCount; }

    FakeInstrument fake;
    TFlickerSampler sampler;
};

}  // namespace

TEST_F(FlickerSampler, InitBindsThroughTheDeviceLayer) {
    sampler.Range = 3;
    sampler.DarkDone = 1;
    SpcInitFlickerSampler(&sampler, bindWithShutter);
    EXPECT_EQ(sampler.Range, 0u);
    EXPECT_EQ(sampler.DarkDone, 0);
    EXPECT_EQ(sampler.Engine, nullptr);
    EXPECT_EQ(sampler.RangeCount, 4);
    EXPECT_EQ(sampler.SubtractDark, 1);
    TFlickerSampler unbound;
    SpcInitFlickerSampler(&unbound, nullptr);
    EXPECT_EQ(unbound.RangeCount, 0);
    float out;
    std::uint16_t raw;
    EXPECT_EQ(SpcFlickerReadSamples(&unbound, 0, 1000, 1, &raw, &out), -1);  // no reader bound
    EXPECT_EQ(SpcFlickerMeasure(&unbound, false, 0), -1);                    // no engine
}

TEST_F(FlickerSampler, DarkOffsetsPerRangeThenMeasure) {
    SpcInitFlickerSampler(&sampler, bindWithShutter);
    fake.lightCounts[2] = 30000;
    ASSERT_EQ(SpcFlickerMeasure(&sampler, false, 2), 0);
    EXPECT_EQ(sampler.DarkDone, 1);
    EXPECT_EQ(fake.shutterCalls, (std::vector<int>{0, 1}));
    ASSERT_NE(sampler.Engine, nullptr);
    EXPECT_EQ(sampler.Engine->SampleRate, 81920u);
    EXPECT_EQ(sampler.Engine->BufferLength, 10240u);
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(sampler.DarkOffset[r], darkVolts(r), 1e-6) << r;
    // Four dark blocks with the shutter closed, then the measurement.
    ASSERT_EQ(fake.reads.size(), 5u);
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(fake.reads[r].range, static_cast<std::uint32_t>(r));
        EXPECT_FALSE(fake.reads[r].shutterOpen);
        EXPECT_EQ(fake.reads[r].count, 10240u);
        EXPECT_EQ(fake.reads[r].rate, 81920u);
    }
    EXPECT_TRUE(fake.reads[4].shutterOpen);
    EXPECT_EQ(fake.reads[4].range, 2u);
    EXPECT_EQ(fake.reads[4].count, 10240u);
    // The measured block is the light alone (the dark mean subtracted).
    EXPECT_NEAR(sampler.Engine->Samples[1], (300 + 30000) * kVoltsPerCount - darkVolts(2), 1e-6);
    EXPECT_EQ(sampler.Engine->RawSamples[1], 30300);
    // A second measurement does not measure dark again.
    ASSERT_EQ(SpcFlickerMeasure(&sampler, false, 2), 0);
    EXPECT_EQ(fake.reads.size(), 6u);
    EXPECT_EQ(fake.shutterCalls.size(), 2u);
}

TEST_F(FlickerSampler, FailedDarkReadKeepsOffsetZeroAndReportsFailure) {
    SpcInitFlickerSampler(&sampler, bindWithShutter);
    fake.failRange[2] = true;
    EXPECT_EQ(SpcFlickerMeasure(&sampler, false, 1), -1);
    EXPECT_EQ(sampler.DarkDone, 0);
    EXPECT_EQ(sampler.DarkOffset[2], 0.0f);  // not range 1's mean
    EXPECT_NEAR(sampler.DarkOffset[1], darkVolts(1), 1e-6);
    EXPECT_NEAR(sampler.DarkOffset[3], darkVolts(3), 1e-6);
    EXPECT_EQ(fake.shutterCalls, (std::vector<int>{0, 1}));  // the shutter is opened again
    // The next measurement tries the dark offsets again and succeeds.
    fake.failRange[2] = false;
    EXPECT_EQ(SpcFlickerMeasure(&sampler, false, 1), 0);
    EXPECT_EQ(sampler.DarkDone, 1);
    EXPECT_NEAR(sampler.DarkOffset[2], darkVolts(2), 1e-6);
}

TEST_F(FlickerSampler, WithoutShutterNoDarkMeasurement) {
    SpcInitFlickerSampler(&sampler, bindWithoutShutter);
    EXPECT_EQ(SpcFlickerMeasure(&sampler, false, 0), -1);  // no engine yet
    ASSERT_EQ(SpcFlickerSamplerCreateEngine(&sampler, 1024, 10240, 11, 1000), 0);
    EXPECT_EQ(SpcFlickerMeasure(&sampler, false, 1), 0);
    EXPECT_EQ(sampler.DarkDone, 0);
    EXPECT_TRUE(fake.shutterCalls.empty());
    EXPECT_EQ(fake.reads.size(), 1u);
    EXPECT_NEAR(sampler.Engine->Samples[0], (200 + 8) * kVoltsPerCount, 1e-7);  // offsets 0
    fake.failRange[1] = true;
    EXPECT_EQ(SpcFlickerMeasure(&sampler, false, 1), -1);
}

TEST_F(FlickerSampler, ReadingScalesAndNeverGoesNegative) {
    SpcInitFlickerSampler(&sampler, bindWithShutter);
    sampler.DarkOffset[0] = 0.1f;
    fake.darkCounts[0] = 0;
    std::uint16_t raw[8];
    float out[8];
    ASSERT_EQ(SpcFlickerReadSamples(&sampler, 0, 1000, 8, raw, out), 0);
    EXPECT_EQ(out[1], 0.0f);  // raw 0 less a positive offset reads 0
    fake.darkCounts[0] = 65535 - 8;
    ASSERT_EQ(SpcFlickerReadSamples(&sampler, 0, 1000, 8, raw, out), 0);
    EXPECT_FLOAT_EQ(out[1], (65535 - 8) * 7.62939453125e-05f - 0.1f);
    sampler.SubtractDark = 0;
    ASSERT_EQ(SpcFlickerReadSamples(&sampler, 0, 1000, 8, raw, out), 0);
    EXPECT_FLOAT_EQ(out[0], 65535 * 7.62939453125e-05f);
    EXPECT_EQ(SpcFlickerReadSamples(&sampler, 32, 1000, 8, raw, out), -1);  // no such range slot
}

TEST_F(FlickerSampler, AutoRangeRules) {
    // Largest sample per range in volts (dark counts 0, ripple 8 counts);
    // negative: the read fails.
    struct Case {
        const char* name;
        std::uint32_t current;
        float volts[4];
        std::uint32_t expected;
        std::size_t reads;
    };
    const Case cases[] = {
        {"keeps a range between 1 and 4.5 V", 1, {0.2f, 3.0f, 4.8f, 4.9f}, 1, 1},
        {"too low: the largest below 4.5", 0, {0.5f, 2.0f, 4.0f, 4.8f}, 2, 4},
        {"saturated: the largest below 4.5", 3, {0.3f, 0.6f, 0.9f, 4.7f}, 2, 4},
        {"all at or above 4.5: the last", 1, {4.6f, 4.7f, 4.8f, 4.9f}, 3, 4},
        {"failed reads count as 0", 0, {-1, -1, 1.5f, -1}, 2, 4},
        {"nothing reads: the last", 2, {-1, -1, -1, -1}, 3, 4},
    };
    for (const Case& c : cases) {
        FakeInstrument local;
        gFake = &local;
        TFlickerSampler s;
        SpcInitFlickerSampler(&s, bindWithoutShutter);
        ASSERT_EQ(SpcFlickerSamplerCreateEngine(&s, 1024, 10240, 11, 1000), 0);
        for (int r = 0; r < 4; ++r) {
            local.darkCounts[r] = 0;
            local.failRange[r] = c.volts[r] < 0;
            if (c.volts[r] > 0)
                local.lightCounts[r] = static_cast<std::uint16_t>(c.volts[r] / kVoltsPerCount - 8);
        }
        s.Range = c.current;
        EXPECT_EQ(SpcFlickerAutoRange(&s), c.expected) << c.name;
        EXPECT_EQ(s.Range, c.expected) << c.name;
        EXPECT_EQ(local.reads.size(), c.reads) << c.name;
        for (const auto& rd : local.reads) EXPECT_EQ(rd.count, 512u) << c.name;
        SpcFlickerSamplerFreeEngine(&s);
    }
    gFake = &fake;
}

TEST_F(FlickerSampler, MeasureWithAutoRangeReadsTheChosenRange) {
    SpcInitFlickerSampler(&sampler, bindWithShutter);
    for (int r = 0; r < 4; ++r) fake.lightCounts[r] = static_cast<std::uint16_t>(10000 * (r + 1));
    // 0.76, 1.5, 2.3, 3.1 V plus dark: range 0 is too low, range 3 the largest below 4.5.
    ASSERT_EQ(SpcFlickerMeasure(&sampler, true, 0), 0);
    EXPECT_EQ(sampler.Range, 3u);
    EXPECT_EQ(fake.reads.back().range, 3u);
    EXPECT_EQ(fake.reads.back().count, sampler.Engine->BufferLength);
    ASSERT_EQ(SpcFlickerAnalyse(sampler.Engine, false, true), 0);
    EXPECT_NEAR(sampler.Engine->Mean, 40002 * kVoltsPerCount, 1e-3);
}
