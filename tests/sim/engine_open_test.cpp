// The engine over simulated instruments: opening with the calibration files,
// the load status, the frame reads and the flicker sampler.
#include <cmath>

#include "colour/flicker.h"
#include "sim/engine_sim_fixture.h"

// Both profiles are opened with their calibration files installed. EngOpen must return 0 and mark
// the engine opened, and each listed load-status slot must read 0; slots 7, 8, 11 and 13 are not
// checked here.
TEST_F(EngineSimTest, OpenLoadsEveryFileOfTheInstrument) {
    for (const char* profile : {"RX410N", "RX610T"}) {
        SCOPED_TRACE(profile);
        std::shared_ptr<SimSpectrometer> sim;
        TDevice* d = openWithPhysics(profile, true, &sim);
        ASSERT_NE(d, nullptr);
        // The engine keeps a pointer back to its own device; the test checks that pointer before
        // opening.
        EXPECT_EQ(d->Engine.Device, d);
        EXPECT_EQ(EngOpen(&d->Engine, base_.c_str(), 1), 0);
        EXPECT_EQ(d->Engine.Opened, 1);
        const std::int32_t* status = DevGetCalibrationLoadStatus(d);
        for (int slot : {0, 1, 2, 3, 4, 5, 6, 9, 10, 12, 14}) EXPECT_EQ(status[slot], 0) << slot;
        EXPECT_FLOAT_EQ(d->Engine.Linearity[65535], 1.05f);
        EXPECT_NE(d->Engine.BurstBuffer, nullptr);
        EXPECT_STREQ(d->Engine.CalibrationMatrices[0]->Items[5].Name, "CM1_5");
        // Only sensor type 4 gets a 1024-entry matrix covering the whole detector; any other type
        // leaves MatrixSize at 0.
        EXPECT_EQ(d->Engine.MatrixSize, d->SensorType == 4 ? 1024u : 0u);  // the whole detector
        // The engine's cache folder nests under the temporary root by the serial's first three
        // characters, then the full serial. A serial "ABC123" would give root/ABC/ABC123/Device.
        EXPECT_TRUE(std::filesystem::is_directory(
            root_ + "/" + std::string(d->Serial).substr(0, 3) + "/" + d->Serial + "/Device"));
        // The device is closed inside the loop, so the second profile is plugged and opened fresh.
        DevClose(d->UsbSerial);
    }
}

TEST_F(EngineSimTest, InstrumentWithoutFilesOpensWithDefaults) {
    TDevice* d = openWithPhysics("RX410N", false, nullptr);
    ASSERT_NE(d, nullptr);
    // Slot 5 is set to 0 first, so the later check can show that EngOpen leaves it alone on a
    // sensor without a matrix.
    d->Engine.LoadStatus[5] = 0;
    // With no files, EngOpen returns -1 but still marks the engine opened, running on default
    // tables.
    EXPECT_EQ(EngOpen(&d->Engine, base_.c_str(), 1), -1);
    EXPECT_EQ(d->Engine.Opened, 1);
    const std::int32_t* status = DevGetCalibrationLoadStatus(d);
    for (int slot : {0, 1, 2, 3, 4, 9, 10, 12, 14}) EXPECT_EQ(status[slot], -1) << slot;
    EXPECT_EQ(status[5], 0);  // not a matrix sensor: slot untouched
    EXPECT_FLOAT_EQ(d->Engine.PixelWavelength[0], kEngDefaultCoefficients[0]);
    EXPECT_FLOAT_EQ(d->Engine.Linearity[100], 1.0f);
    EXPECT_EQ(d->Engine.RatioResult->Spectrum->Count, 401);
    EXPECT_STREQ(d->Engine.CalibrationMatrices[1]->Items[19].Name, "NoName");
}

TEST_F(EngineSimTest, FrameReadsCapAndAverage) {
    std::shared_ptr<SimSpectrometer> sim;
    TDevice* d = openWithPhysics("RX410N", true, &sim);
    ASSERT_NE(d, nullptr);
    TMeasureEngine* e = &d->Engine;
    EngSetDefaults(e);
    std::vector<std::uint16_t> out(static_cast<std::size_t>(d->PixelCount));
    sim->clearLog();
    // Asking for 400 frames is capped at 296. That gives 296 raw-count commands, and
    // FrameStore[295] is the last frame written.
    ASSERT_EQ(e->Ops.ReadFrames(e, out.data(), 10, 400), 0);
    EXPECT_EQ(count(codes(*sim), DevCommandCode(d->ProtocolLevel, kRowReadRawCounts)), 296);
    EXPECT_EQ(e->Exposure, 10u);
    const auto frame = sim->rawFrame(10, 0.0);
    // The simulated light is steady, so the average of every frame equals the single frame at
    // exposure 10.
    EXPECT_EQ(out[100], frame[100]);  // a steady light averages to itself
    EXPECT_EQ(e->FrameStore[295][100], frame[100]);
}

TEST_F(EngineSimTest, FlickerSamplerReportsTheSimulatedModulation) {
    for (float depth : {0.2f, 0.5f}) {
        SimModel m = model("RX610T");
        SimInstallPhysics(&m, SimDefaultPhysics(m.sensorType, m.pixelCount, 340.0f, 820.0f), true);
        m.flickerHz = 100.0f;
        m.flickerDepth = depth;
        std::shared_ptr<SimSpectrometer> sim;
        TDevice* d = plugAndOpen(m, &sim);
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d->Flicker.RangeCount, 4);
        ASSERT_EQ(SpcFlickerSamplerCreateEngine(&d->Flicker, 4096, 8000, 0, 0.0), 0);
        ASSERT_EQ(SpcFlickerMeasure(&d->Flicker, true, 0), 0);
        EXPECT_EQ(d->Flicker.DarkDone, 1);
        SpcFlickerAnalyse(d->Flicker.Engine, false, false);
        SpcFlickerStats(d->Flicker.Engine, d->Flicker.Engine->SampleCount);
        // For a sinusoidal modulation of depth m, percent flicker is m and flicker index is m/π.
        // At depth 0.5 the index is about 0.159, which must hold within 1 %.
        EXPECT_NEAR(d->Flicker.Engine->PercentFlicker, depth, 0.01 * depth);
        EXPECT_NEAR(d->Flicker.Engine->FlickerIndex, depth / M_PI, 0.01 * depth / M_PI);
        DevClose(d->UsbSerial);
    }
}
