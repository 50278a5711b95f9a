// The measurement engine over simulated instruments whose detector has
// second-order light, crosstalk and a temperature gain, and whose light
// flickers: the engine's corrections undo what the detector does, sync mode
// snaps the exposure to the flicker period, saturation and the instrument's
// own auto-exposure, and the shutter around the dark frames.
#include <algorithm>
#include <cmath>
#include <vector>

#include "colour/compute_all.h"
#include "device/engine_measure.h"
#include "sim/engine_sim_fixture.h"

namespace {

// The simulator's light at a wavelength (linear between its 1-nm points).
double lightAt(const SimModel& m, double nm) {
    const double x = nm - m.lightStartNm;
    if (m.light.empty() || x < 0.0 || x > double(m.light.size() - 1)) return 0.0;
    const auto i = static_cast<std::size_t>(x);
    if (i + 1 >= m.light.size()) return m.light.back();
    return m.light[i] + (x - double(i)) * (m.light[i + 1] - m.light[i]);
}

std::uint16_t peakOf(const std::uint16_t* counts) {
    return *std::max_element(counts, counts + 1024);
}

struct ResultBox {
    TMeasureResult* r = SpcNewResult();
    ~ResultBox() { SpcFreeResult(r); }
    TMeasureResult* operator->() const { return r; }
};

class EnginePhysicsSimTest : public EngineSimTest {
protected:
    // Plugs the profile with the default detector model (changed by the
    // caller), opens the device and its engine.
    TMeasureEngine* open(const std::string& profile,
                         const std::function<void(SimModel&, SimSensorPhysics&)>& change) {
        SimModel m = model(profile);
        SimSensorPhysics ph = SimDefaultPhysics(m.sensorType, m.pixelCount, 340.0f, 820.0f);
        if (change) change(m, ph);
        SimInstallPhysics(&m, ph, true);
        physics_ = ph;
        device_ = plugAndOpen(m, &sim_);
        if (!device_) return nullptr;
        TMeasureEngine* e = &device_->Engine;
        if (EngOpen(e, base_.c_str(), 1) != 0) return nullptr;
        return e;
    }
    // Dark sequence; an instrument without shutter is covered for it.
    void darkCalibrate(TMeasureEngine* e) {
        const SimModel m = sim_->model();
        if (!e->HasShutter) sim_->setLight({}, m.lightStartNm);
        ASSERT_EQ(EngDarkCalibrate(e, 0, 1, 1), 0);
        sim_->setLight(m.light, m.lightStartNm);
    }
    // A lamp on mains of the sync frequency (flickering at twice it), its
    // light scaled; dark sequence done, sync mode set as the device API sets
    // it by default (two cycles, prescan level 0.1).
    TMeasureEngine* openInSyncMode(const std::string& profile, float hz, float scale, float depth) {
        TMeasureEngine* e = open(profile, [&](SimModel& m, SimSensorPhysics&) {
            for (float& v : m.light) v *= scale;
            m.flickerHz = 2 * hz;
            m.flickerDepth = depth;
        });
        if (!e) return nullptr;
        darkCalibrate(e);
        if (e->DarkDone != 1) return nullptr;
        e->SyncMode = 1;
        e->SyncFrequency = hz;
        e->SyncCycles = 2;
        e->PrescanLevel = 0.1f;
        return e;
    }
    // Per pixel: the engine's calibrated value against the light the
    // detector saw at the pixel's calibrated wavelength, for pixels whose
    // light gives at least minCounts counts. Relative to the light itself
    // (relative true) or to the brightest pixel's light.
    std::vector<double> pixelErrors(const TMeasureResult* r, double minCounts,
                                    bool relative) const {
        const SimModel m = sim_->model();
        const double exposure = r->IntegrationTime;
        double top = 0.0;
        for (int p = 0; p < r->RawCount; ++p) top = std::max(top, lightAt(m, r->RawWavelength[p]));
        std::vector<double> err(static_cast<std::size_t>(r->RawCount), 0.0);
        for (int p = 0; p < r->RawCount; ++p) {
            const double truth = lightAt(m, r->RawWavelength[p]) * physics_.sensitivity;
            if (truth * exposure < minCounts && relative) continue;
            err[std::size_t(p)] =
                std::fabs(r->RawValue[p] - truth) / (relative ? truth : top * physics_.sensitivity);
        }
        return err;
    }
    static double worst(const std::vector<double>& err, int from, int to) {
        double w = 0.0;
        for (int p = std::max(from, 0); p < to && p < static_cast<int>(err.size()); ++p)
            w = std::max(w, err[std::size_t(p)]);
        return w;
    }

    SimSensorPhysics physics_;
    TDevice* device_ = nullptr;
    std::shared_ptr<SimSpectrometer> sim_;
};

}  // namespace

TEST_F(EnginePhysicsSimTest, SecondOrderLightAndTemperatureGainAreUndoneOnAPlainSensor) {
    TMeasureEngine* e =
        open("RX410N", [](SimModel& m, SimSensorPhysics&) { m.temperature = 35.0f; });
    ASSERT_NE(e, nullptr);
    ASSERT_GT(e->StrayFactor, 0.0f);
    const float stray = e->StrayFactor;
    darkCalibrate(e);
    int belowCutoff = 0;  // pixels under the second-order cutoff
    while (e->PixelWavelength[belowCutoff] < e->StrayCutoffNm) ++belowCutoff;
    ASSERT_GT(belowCutoff, 50);
    ASSERT_LT(belowCutoff, 256);

    struct Case {
        const char* name;
        bool strayOn, temperatureOn;
        int badFrom, badTo;  // pixels the missing correction spoils
        double badAtLeast;
    } cases[] = {{"both corrections", true, true, 0, 0, 0.0},
                 {"no temperature compensation", true, false, 0, 256, 0.009},
                 {"no second-order correction", false, true, 0, belowCutoff, 0.05}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e->StrayFactor = c.strayOn ? stray : 0.0f;
        e->TempCompensation = c.temperatureOn ? 1 : 0;
        ResultBox r;
        ASSERT_EQ(EngMeasure(e, r.r, 1, 0, 35.0f, 1), 0) << e->FailureCode;
        const auto err = pixelErrors(r.r, 1000.0, true);
        if (c.badTo > 0) {
            EXPECT_GE(worst(err, c.badFrom, c.badTo), c.badAtLeast);
        }
        EXPECT_LT(worst(err, c.badTo, 1024), 0.004);
        if (c.badTo == 0) {
            // The calibrated spectrum against the light itself, computed alike.
            ResultBox truth;
            const SimModel m = sim_->model();
            truth->Spectrum->Count = 401;
            truth->Spectrum->StartNm = 380.0f;
            truth->Spectrum->EndNm = 780.0f;
            truth->Spectrum->Scale = 1.0f;
            for (int i = 0; i < 401; ++i)
                truth->Spectrum->Values[i] = static_cast<float>(lightAt(m, 380.0 + i));
            SpcComputeAll(truth.r);
            r->Spectrum->Scale /= physics_.sensitivity;  // counts per mW/(m^2 nm) and exposure unit
            SpcComputeAll(r.r);
            EXPECT_NEAR(r->Yxy[1], truth->Yxy[1], 0.002);
            EXPECT_NEAR(r->Yxy[2], truth->Yxy[2], 0.002);
            EXPECT_NEAR(static_cast<double>(r->Cct), static_cast<double>(truth->Cct), 20.0);
            EXPECT_NEAR(r->Lux, truth->Lux, 0.02 * truth->Lux);
            EXPECT_NEAR(static_cast<double>(truth->Cct), 2856.0, 2.0);
        }
    }
}

TEST_F(EnginePhysicsSimTest, CrosstalkIsUnmixedOnALongExposureSensor) {
    // Light from 550 nm on and a line at 600 nm one grid point wide: the
    // blur spreads counts across the edge and off the line.
    TMeasureEngine* e = open("RX610T", [](SimModel& m, SimSensorPhysics&) {
        for (std::size_t i = 0; i < 250; ++i) m.light[i] = 0.0f;
        m.light[300] += 200.0f;
    });
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->MatrixSize, 1024u);
    darkCalibrate(e);
    for (bool unmix : {true, false}) {
        SCOPED_TRACE(unmix ? "matrix applied" : "matrix left out");
        e->MatrixSensor = unmix ? 1 : 0;
        ResultBox r;
        ASSERT_EQ(EngMeasure(e, r.r, 1, 0, 0.0f, 1), 0) << e->FailureCode;
        const double w = worst(pixelErrors(r.r, 0.0, false), 0, 1024);
        if (unmix) {
            EXPECT_LT(w, 0.003);
        } else {
            EXPECT_GT(w, 0.015);  // about 2 % of the line beside it
        }
    }
}

namespace {

bool onThePeriodGrid(std::uint32_t exposure, double period) {
    if (exposure >= static_cast<std::uint32_t>(period)) {
        const double g = std::floor(exposure / period + 0.5);
        return exposure == static_cast<std::uint32_t>(g * period);
    }
    for (double part = period; part >= 1.0; part /= 2)
        if (exposure == static_cast<std::uint32_t>(part)) return true;
    return false;
}

}  // namespace

// A lamp on 50 or 60 Hz mains flickers at twice that frequency. A dim light
// gets an exposure of whole mains periods: every frame of a capture, and the
// capture whatever the light's phase at its start, has the same level. A
// bright light gets a fraction P/2^k of the period: a frame then integrates
// part of a flicker period and its level follows the phase (the snap cannot
// give equal frames there); the capture averages frames over SyncCycles
// periods, which brings the phase dependence down to a few percent.
TEST_F(EnginePhysicsSimTest, SyncModeSnapsToTheFlickerPeriod) {
    for (float hz : {50.0f, 60.0f}) {
        for (bool dim : {true, false}) {
            SCOPED_TRACE(::testing::Message()
                         << hz << (dim ? " Hz, dim light" : " Hz, bright light"));
            TMeasureEngine* e = openInSyncMode("RX610T", hz, dim ? 0.02f : 1.0f, 0.4f);
            ASSERT_NE(e, nullptr);
            const double period = 1e6 / hz;
            ResultBox r;
            std::vector<double> levels;  // the capture's brightest count, by start phase
            std::uint32_t exposure = 0;
            double frameSpread = 0.0;  // most counts between two frames of one capture
            for (int k = 0; k < 6; ++k) {
                sim_->setClockSeconds(k * 0.0013);
                ASSERT_EQ(EngMeasure(e, r.r, 1, 0, 0.0f, 1), 0) << e->FailureCode;
                EXPECT_TRUE(onThePeriodGrid(e->Exposure, period)) << e->Exposure;
                EXPECT_EQ(e->Exposure >= period - 1, dim) << e->Exposure;
                // The search sees the flicker too, so a dim light may land on
                // either neighbouring multiple; levels compare at one exposure.
                if (k == 0) exposure = e->Exposure;
                const std::uint16_t* raw = e->FrameRaw;
                const int top = static_cast<int>(std::max_element(raw, raw + 1024) - raw);
                if (e->Exposure == exposure) levels.push_back(raw[top]);
                const TCapturePlan plan = EngCapturePlan(e, 1);
                ASSERT_GE(plan.Frames, 2u);
                double lo = 1e9, hi = 0.0;
                for (std::uint32_t f = 0; f < plan.Frames && f < kEngMaxFrames; ++f) {
                    lo = std::min<double>(lo, e->FrameStore[f][top]);
                    hi = std::max<double>(hi, e->FrameStore[f][top]);
                }
                frameSpread = std::max(frameSpread, hi - lo);
            }
            const auto [lo, hi] = std::minmax_element(levels.begin(), levels.end());
            const double dark = e->Dark.Frame[0][0];
            if (dim) {
                EXPECT_LE(frameSpread, 1.0);
                EXPECT_LE(*hi - *lo, 1.0);
            } else {
                EXPECT_GT(frameSpread, 0.3 * (*hi - dark));
                EXPECT_LT((*hi - *lo) / (*hi - dark), 0.06);
            }
            DevClose(device_->UsbSerial);
        }
    }
}

TEST_F(EnginePhysicsSimTest, BrightLightSaturatesAtAFixedExposureButNotUnderAutoExposure) {
    TMeasureEngine* e = open("RX410N", [](SimModel& m, SimSensorPhysics&) {
        for (float& v : m.light) v *= 2.0f;
    });
    ASSERT_NE(e, nullptr);
    darkCalibrate(e);
    auto saturated = [](const std::uint16_t* counts) {
        return std::any_of(counts, counts + 1024, [](std::uint16_t c) { return c > 60535; });
    };
    ResultBox r;
    // The engine at the longest exposure, then choosing its own.
    ASSERT_EQ(EngMeasure(e, r.r, 0, e->MaxExposure, 0.0f, 1), 0);
    EXPECT_TRUE(saturated(e->FrameRaw));
    EXPECT_TRUE(saturated(device_->Result->RawPixels));  // the last frame read
    ASSERT_EQ(EngMeasure(e, r.r, 1, e->MaxExposure, 0.0f, 1), 0) << e->FailureCode;
    EXPECT_FALSE(saturated(e->FrameRaw));
    EXPECT_FALSE(saturated(device_->Result->RawPixels));
    const TPeakAboveDark peak = EngPeakAboveDarkIn(e, e->FrameRaw);
    EXPECT_LE(peak.Net, std::uint32_t(e->TargetLevel + e->Tolerance));
    EXPECT_GE(peak.Net, std::uint32_t(e->TargetLevel - e->Tolerance));

    // The instrument's own auto-exposure: the brightest raw count near its
    // target, the time it chose in the record.
    ASSERT_TRUE(DevCaptureFrame(device_, r.r, 0, 1000, 0));
    EXPECT_TRUE(saturated(r->RawPixels));
    ASSERT_TRUE(DevCaptureFrame(device_, r.r, 1, 13, 0));
    EXPECT_EQ(r->IntegrationTime, static_cast<std::int32_t>(sim_->lastExposure()));
    EXPECT_LT(r->IntegrationTime, 1000);
    EXPECT_NEAR(peakOf(r->RawPixels), kSimAutoExposureTarget, kSimAutoExposureTolerance);
}

// The dark sequence and the dark frame before each measurement are read with
// the shutter closed, every other frame with it open; the shutter ends open.
TEST_F(EnginePhysicsSimTest, ShutterClosesAroundTheDarkFrames) {
    TMeasureEngine* e = open("RX610T", nullptr);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->HasShutter, 1);
    ASSERT_EQ(e->AutoDark, 1);
    e->DarkDone = 0;
    sim_->clearLog();
    ResultBox r;
    ASSERT_EQ(EngMeasure(e, r.r, 1, 0, 0.0f, 1), 0) << e->FailureCode;

    const int level = device_->ProtocolLevel;
    auto code = [&](int row) { return DevCommandCode(level, row); };
    bool open = true;    // replayed from the log below
    std::string frames;  // 'd' a frame started in the dark, 'l' in the light
    int moves = 0;
    for (const SimTransaction& t : sim_->transactions()) {
        if (t.code == code(kRowShutter)) {
            ASSERT_FALSE(t.params.empty());
            EXPECT_NE(open, t.params[0] != 0) << "the shutter moves only to change";
            open = t.params[0] != 0;
            ++moves;
        } else if (t.code == code(kRowMeasureEx) || t.code == code(kRowSeriesStart) ||
                   t.code == code(kRowSeries2Start)) {
            frames += open ? 'l' : 'd';
        }
    }
    // The seven ladder reads, the search and the capture, the shutter dark.
    const std::size_t firstLight = frames.find('l');
    EXPECT_EQ(firstLight, 7u) << frames;
    EXPECT_EQ(frames.find('d', firstLight), frames.size() - 1) << frames;
    EXPECT_EQ(moves, 4);
    EXPECT_TRUE(open);
    EXPECT_TRUE(sim_->shutterOpen());
    // The shutter dark holds the detector's dark at the measured exposure.
    ASSERT_EQ(e->ShutterDark.Count, 1u);
    EXPECT_EQ(e->ShutterDark.Exposure[0], e->Exposure);
    for (int p : {0, 300, 1023})
        EXPECT_EQ(e->ShutterDark.Frame[0][p],
                  static_cast<std::uint16_t>(SimDarkCounts(physics_, p, e->Exposure)));
}

// A millisecond sensor averages single frames. At 50 Hz whole periods are
// whole milliseconds and a dim light's frames are equal whatever the phase;
// at 60 Hz a period is 16.67 ms and the snap truncates g x P to whole
// milliseconds, so a frame misses up to 1 ms of its periods and its level
// may follow the phase by up to depth x missing / exposure. A bright light
// snaps to P/4 (5 or 4 ms), which lies below the 6 ms minimum: the final
// clamp gives 6 ms, off the period grid, and single frames follow the phase.
TEST_F(EnginePhysicsSimTest, SyncModeOnAMillisecondSensor) {
    const float depth = 0.4f;
    for (float hz : {50.0f, 60.0f}) {
        for (bool dim : {true, false}) {
            SCOPED_TRACE(::testing::Message()
                         << hz << (dim ? " Hz, dim light" : " Hz, bright light"));
            TMeasureEngine* e = openInSyncMode("RX410N", hz, dim ? 0.25f : 4.0f, depth);
            ASSERT_NE(e, nullptr);
            const double period = 1000.0 / hz;
            ResultBox r;
            std::vector<double> nets;
            std::uint32_t exposure = 0;
            for (int k = 0; k < 8; ++k) {
                sim_->setClockSeconds(k * 0.0011);
                ASSERT_EQ(EngMeasure(e, r.r, 1, 0, 0.0f, 1), 0) << e->FailureCode;
                if (dim) {
                    EXPECT_TRUE(onThePeriodGrid(e->Exposure, period)) << e->Exposure;
                    EXPECT_GE(e->Exposure, static_cast<std::uint32_t>(period));
                } else {
                    EXPECT_EQ(e->Exposure, e->MinExposure);
                }
                if (k == 0) exposure = e->Exposure;
                if (e->Exposure == exposure) nets.push_back(EngPeakAboveDarkIn(e, e->FrameRaw).Net);
            }
            ASSERT_GE(nets.size(), 4u);
            const auto [lo, hi] = std::minmax_element(nets.begin(), nets.end());
            if (dim) {
                const double missing = std::floor(exposure / period + 0.5) * period - exposure;
                EXPECT_LE(*hi - *lo, 2.0 + 2 * depth * missing / exposure * *hi) << exposure;
                if (hz == 50.0f) {
                    EXPECT_LE(*hi - *lo, 2.0);
                }
            } else {
                EXPECT_GT((*hi - *lo) / *hi, 0.1) << exposure;
            }
            DevClose(device_->UsbSerial);
        }
    }
}
