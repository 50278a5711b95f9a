// End to end over the simulator's detector model: the instrument's own
// calibration files loaded into the engine, dark sequence, measurement with
// auto-exposure and compute-all. Published CIE A, D65 and F2 at 1000 lx come
// back with their chromaticity, CCT and illuminance.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "colour/compute_all.h"
#include "device/engine_box.h"
#include "device/engine_measure.h"
#include "sim/published_light.h"
#include "sim/sim_calibration.h"

namespace {

// One detector model and one published light per loop pass; lightOn lets the dark sequence read
// frames without the light.
struct Instrument {
    SimSensorPhysics physics;
    const PublishedLight* light = nullptr;
    bool lightOn = true;
};
// The engine's read hooks are plain function pointers, so readFrames cannot capture; it reaches
// the current pass's Instrument through this global instead.
Instrument* gInstrument = nullptr;

// Builds one frame from the model at exposure x and copies it into the first n FrameStore slots
// (at most 296, at least one even when n is 0) and into dst. Every stored frame is identical, so
// any average the engine takes equals that frame.
int readFrames(TMeasureEngine* e, std::uint16_t* dst, std::uint32_t x, std::uint32_t n) {
    e->Exposure = x;
    const Instrument& in = *gInstrument;
    const auto frame = SimPhysicsFrame(
        in.physics, [&](double nm) { return (*in.light)(nm); }, 1.0, x, in.lightOn);
    if (n > 296) n = 296;
    for (std::uint32_t k = 0; k < (n ? n : 1); ++k)
        std::copy(frame.begin(), frame.end(), e->FrameStore[k]);
    std::copy(frame.begin(), frame.end(), dst);
    return 0;
}

// Each file the simulator generates for the model goes to its parser. The && chain stops at the
// first parser that fails, and files.at throws if a path is absent.
bool loadAll(TMeasureEngine* e, const SimSensorPhysics& ph) {
    const auto files = SimCalibrationFiles(ph);
    auto bytes = [&](SimCalFile f) { return files.at(SimCalPath(f)); };
    auto call = [&](bool (*fn)(TMeasureEngine*, const std::uint8_t*, std::uint32_t), SimCalFile f) {
        const auto b = bytes(f);
        return fn(e, b.data(), static_cast<std::uint32_t>(b.size()));
    };
    bool ok = call(EngParseWavelengthCoefficients, SimCalFile::Wavelength) &&
              call(EngParseLinearity, SimCalFile::Linearity) &&
              call(EngParsePixelGains, SimCalFile::PixelGain) &&
              call(EngParseWavelengthShift, SimCalFile::Shift) &&
              call(EngParseStrayLight, SimCalFile::StrayLight) &&
              call(EngParseRatioSpectrum, SimCalFile::Ratio) &&
              call(EngParseWavelengthTable, SimCalFile::WavelengthTable) &&
              call(EngParseTemperatureGains, SimCalFile::TemperatureGain);
    // Only sensor types 4 and 5 also parse a matrix and band-gain file.
    if (ph.sensorType == 4 || ph.sensorType == 5)
        ok = ok && call(EngParseMatrix, SimCalFile::Matrix) &&
             call(EngParseBandGain, SimCalFile::BandGain);
    return ok;
}

}  // namespace

TEST(EnginePhysics, PublishedIlluminantsAtThousandLux) {
    for (int sensorType : {1, 4}) {
        for (const PublishedSource& s : kPublishedSources) {
            SCOPED_TRACE(::testing::Message() << "sensor type " << sensorType << ", " << s.column);
            Instrument in;
            in.physics = SimDefaultPhysics(sensorType, 1024, 340.0f, 820.0f);
            const PublishedLight light = publishedLightAtLux(s.file, s.column, 1000.0);
            in.light = &light;
            gInstrument = &in;

            EngineBox box;
            box->PixelCount = 1024;
            box->FirstPixel = 0;
            box->LastPixel = 1023;
            box->SensorType = sensorType;
            box->LongExposure = sensorType >= 4 ? 1 : 0;
            box->StartNm = 380;
            box->EndNm = 780;
            // Defaults are applied before loadAll, so the parsed files overwrite them.
            EngApplyDefaults(box.e);
            ASSERT_TRUE(loadAll(box.e, in.physics));
            box->Ops.ReadFrames = readFrames;
            box->Ops.ReadFramesLong = readFrames;
            // The lambda captures nothing, so it converts to the function pointer; it drops the
            // fifth argument.
            box->Ops.ReadFrameSeries = [](TMeasureEngine* e, std::uint16_t* d, std::uint32_t x,
                                          std::uint32_t n,
                                          std::uint32_t) { return readFrames(e, d, x, n); };

            in.lightOn = false;  // no shutter: the dark sequence runs capped
            ASSERT_EQ(EngDarkCalibrate(box.e, 0, 1, 1), 0);
            in.lightOn = true;
            TMeasureResult* r = SpcNewResult();
            ASSERT_EQ(EngMeasure(box.e, r, 1, 0, 0.0f, 1), 0) << box->FailureCode;
            r->Spectrum->Scale /=
                in.physics.sensitivity;  // counts per mW/(m^2 nm) per exposure unit
            SpcComputeAll(r);
            // Yxy[1] and Yxy[2] are the chromaticity x and y, checked to 0.002; CCT within 20 K
            // and illuminance within 2 % of 1000 lx.
            EXPECT_NEAR(r->Yxy[1], s.x, 0.002);
            EXPECT_NEAR(r->Yxy[2], s.y, 0.002);
            EXPECT_NEAR(static_cast<double>(r->Cct), s.cct, 20.0);
            EXPECT_NEAR(r->Lux, 1000.0, 20.0);
            // The light and the Instrument are locals of this pass, so gInstrument must be reset
            // next pass before any read.
            SpcFreeResult(r);
        }
    }
}
