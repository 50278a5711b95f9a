// The PFD-custom band in force: one value, both ends read together.
#include "app/settings/pfd_band.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "colour/photometry.h"
#include "colour/records.h"

namespace {

class PfdBand : public ::testing::Test {
protected:
    void SetUp() override { saved_ = PfdBandInForce(); }
    void TearDown() override { SetPfdBandInForce(saved_); }

private:
    TPfdBand saved_;
};

// A reader beside a band change sees the old band or the new one, never the
// first wavelength of one with the last of the other.
TEST_F(PfdBand, ReadersBesideChangesSeeWholeBands) {
    constexpr TPfdBand kBlue{400, 500};
    constexpr TPfdBand kRed{600, 700};
    SetPfdBandInForce(kBlue);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < 200000; ++i) SetPfdBandInForce(i % 2 == 0 ? kRed : kBlue);
        done = true;
    });
    long mixed = 0;
    long reads = 0;
    while (!done.load() || reads < 1000) {
        const TPfdBand band = PfdBandInForce();
        mixed += band != kBlue && band != kRed;
        ++reads;
    }
    writer.join();
    EXPECT_EQ(mixed, 0) << "of " << reads << " reads";
}

// The view sets its instrument's band only while none is set; the captures
// and loads compute over 380~780 nm until then.
TEST_F(PfdBand, UnsetBandIsSetOnceAndComputedOver380To780) {
    SetPfdBandInForce({});
    EXPECT_TRUE(SetPfdBandInForceIfUnset({350, 800}));
    EXPECT_FALSE(SetPfdBandInForceIfUnset({380, 780}));
    EXPECT_EQ(PfdBandInForce(), (TPfdBand{350, 800}));

    TMeasureResult* r = SpcNewResult();
    ASSERT_NE(r, nullptr);
    TSpectrum& s = *r->Spectrum;
    s.Count = 451;
    s.StartNm = 350.0f;
    s.EndNm = 800.0f;
    for (int i = 0; i < s.Count; ++i) s.Values[i] = 1.0f;
    r->PeakValue = 2.0f;
    ApplyCustomPfdInForce(r);
    EXPECT_EQ(r->PfdCustomStart, 350);
    EXPECT_EQ(r->PfdCustomEnd, 800);
    EXPECT_FLOAT_EQ(r->PfdCustom, 2.0f * SpcBandPhotonFlux(r, 350, 800));
    SetPfdBandInForce({});
    ApplyCustomPfdInForce(r);
    EXPECT_EQ(r->PfdCustomStart, 380);
    EXPECT_EQ(r->PfdCustomEnd, 780);
    EXPECT_FLOAT_EQ(r->PfdCustom, 2.0f * SpcBandPhotonFlux(r, 380, 780));
    SpcFreeResult(r);
}

}  // namespace
