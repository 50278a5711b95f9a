// The simulator's calibration files against the engine's parsers: the good
// files recover the simulated light; every malformed variant loads as the
// format allows or is refused with the failed-load state.
#include <gtest/gtest.h>

#include <cmath>

#include "device/engine_box.h"
#include "device/engine_measure.h"
#include "sim/sim_calibration.h"

namespace {

// Hands the bytes to the engine parser for the file's kind, with the byte count as a 32-bit
// length. The two matrix-set files share one parser and differ only in the set index, 0 or 1. The
// final false is reached only by a value outside the listed kinds.
bool parseFile(TMeasureEngine* e, SimCalFile f, const std::vector<std::uint8_t>& b) {
    const auto* d = b.data();
    const auto n = static_cast<std::uint32_t>(b.size());
    switch (f) {
        case SimCalFile::Wavelength:
            return EngParseWavelengthCoefficients(e, d, n);
        case SimCalFile::Linearity:
            return EngParseLinearity(e, d, n);
        case SimCalFile::PixelGain:
            return EngParsePixelGains(e, d, n);
        case SimCalFile::Shift:
            return EngParseWavelengthShift(e, d, n);
        case SimCalFile::StrayLight:
            return EngParseStrayLight(e, d, n);
        case SimCalFile::Matrix:
            return EngParseMatrix(e, d, n);
        case SimCalFile::BandGain:
            return EngParseBandGain(e, d, n);
        case SimCalFile::Ratio:
            return EngParseRatioSpectrum(e, d, n);
        case SimCalFile::WavelengthTable:
            return EngParseWavelengthTable(e, d, n);
        case SimCalFile::Cm01:
            return EngParseCalibrationMatrixSet(e, 0, d, n);
        case SimCalFile::Cm02:
            return EngParseCalibrationMatrixSet(e, 1, d, n);
        case SimCalFile::TemperatureGain:
            return EngParseTemperatureGains(e, d, n);
    }
    return false;
}

// Shift interpolation over a table of ascending pairs (0 past the last).
float shiftAt(const TShiftTable& t, float x) {
    // Pairs are scanned in order. An exact match returns its shift, a wavelength below the first
    // pair takes the first shift, and one between two pairs is interpolated linearly: pairs (400,
    // 0.1) and (500, 0.3) give 0.1 + 50/100 x 0.2 = 0.2 at 450.
    for (int i = 0; i < t.Count; ++i) {
        if (x == t.Pairs[i].Nm) return t.Pairs[i].Shift;
        if (x < t.Pairs[i].Nm) {
            if (i == 0) return t.Pairs[0].Shift;
            const auto& a = t.Pairs[i - 1];
            const auto& b = t.Pairs[i];
            return a.Shift + (x - a.Nm) / (b.Nm - a.Nm) * (b.Shift - a.Shift);
        }
    }
    return 0.0f;
}

// The simulated light is a base of 20 with a bell of height 30 centred at 560 nm: 50 at its top
// and 20 + 30/e ≈ 31.0 at 480 or 640 nm.
double light(double nm) { return 20.0 + 30.0 * std::exp(-std::pow((nm - 560.0) / 80.0, 2)); }

}  // namespace

// Both sensor types follow the same path. Every file is parsed, then a simulated lit frame minus
// its dark frame is turned back into light and compared with light() at the corrected wavelength.
TEST(SimCalibration, EngineRecoversTheSimulatedLightFromTheFiles) {
    for (int sensorType : {1, 4}) {
        SCOPED_TRACE(sensorType);
        const SimSensorPhysics ph = SimDefaultPhysics(sensorType, 1024, 340.0f, 820.0f);
        EngineBox box;
        box->PixelCount = 1024;
        box->SensorType = sensorType;
        const auto files = SimCalibrationFiles(ph);
        // Type 4 gets the Matrix and BandGain files on top of the ten common ones, giving 12
        // against 10.
        EXPECT_EQ(files.size(), sensorType == 4 ? 12u : 10u);
        for (SimCalFile f : {SimCalFile::Wavelength, SimCalFile::Linearity, SimCalFile::PixelGain,
                             SimCalFile::Shift, SimCalFile::StrayLight, SimCalFile::Ratio,
                             SimCalFile::WavelengthTable, SimCalFile::Cm01, SimCalFile::Cm02,
                             SimCalFile::TemperatureGain}) {
            // ASSERT stops the test when a common file is missing, before files.at would throw.
            ASSERT_TRUE(files.count(SimCalPath(f)));
            EXPECT_TRUE(parseFile(box.e, f, files.at(SimCalPath(f)))) << static_cast<int>(f);
        }
        if (sensorType == 4) {
            EXPECT_TRUE(
                parseFile(box.e, SimCalFile::Matrix, files.at(SimCalPath(SimCalFile::Matrix))));
            EXPECT_EQ(box->MatrixSize, ph.matrixSize);
            EXPECT_TRUE(
                parseFile(box.e, SimCalFile::BandGain, files.at(SimCalPath(SimCalFile::BandGain))));
        }
        // The two file sizes are pinned exactly, and parsed values are checked after them:
        // temperature gain row 29 of column 0 reads 44, the ratio spectrum has 401 points, and
        // item 19 of the second matrix set carries its name.
        EXPECT_EQ(files.at(SimCalPath(SimCalFile::Linearity)).size(), 262144u);
        EXPECT_EQ(files.at(SimCalPath(SimCalFile::TemperatureGain)).size(), 69480u);
        EXPECT_FLOAT_EQ(box->TemperatureGain[29][0], 44.0f);
        EXPECT_EQ(box->RatioResult->Spectrum->Count, 401);
        EXPECT_STREQ(box->CalibrationMatrices[1]->Items[19].Name, "CM2_19");

        // With these exposures every lit pixel must stay above its dark count and below 65535, as
        // the ASSERTs in the loop require.
        const std::uint32_t exposure = sensorType == 4 ? 1000 : 15;
        const auto frame = SimPhysicsFrame(ph, light, 1.0, exposure, true);
        const auto dark = SimPhysicsFrame(ph, light, 1.0, exposure, false);
        double worst = 0.0, worstNm = 0.0;
        for (int p = 0; p < 1024; ++p) {
            // The dark frame must equal SimDarkCounts pixel by pixel, cast to 16 bits.
            EXPECT_EQ(dark[p], static_cast<std::uint16_t>(SimDarkCounts(ph, p, exposure)));
            int net = frame[p] - dark[p];
            ASSERT_GT(net, 0);
            ASSERT_LT(frame[p], 65535);
            const float w = box->PixelWavelength[p];
            // Type 1 only. StrayFactor times the net count of the pixel that EngPixelAt finds for
            // 2w is taken off, truncated to whole counts.
            if (sensorType == 1 &&
                w < box->StrayCutoffNm) {  // the second order from the pixel at 2w
                const int q = EngPixelAt(box.e, 2 * w);
                net -= static_cast<int>(box->StrayFactor * (frame[q] - dark[q]));
            }
            // The corrected value is the gain times the linearity factor for the net count, times
            // the net per unit of exposure. It must match light() at the shifted wavelength times
            // the sensitivity within 0.2 %, so a ratio of 1.0015 passes and 1.003 fails. The
            // shifted wavelength must match the true one within 0.001 nm.
            const double value = box->PixelGain[p] * box->Linearity[net] * net / exposure;
            const double nm = w + shiftAt(box->ShiftTable, w);
            worstNm = std::max(worstNm, std::abs(nm - SimPixelTrueNm(ph, p)));
            worst = std::max(worst, std::abs(value / (light(nm) * ph.sensitivity) - 1.0));
        }
        EXPECT_LT(worst, 0.002);
        EXPECT_LT(worstNm, 0.001);
    }
}

// A light 100 times brighter at exposure 1000 clips pixel 128 at 65535, the top of 16 bits.
TEST(SimCalibration, FramesSaturateAndNoiseIsSeeded) {
    SimSensorPhysics ph = SimDefaultPhysics(1, 256, 380.0f, 780.0f);
    const auto bright = SimPhysicsFrame(ph, light, 100.0, 1000, true);
    EXPECT_EQ(bright[128], 65535);
    // Dark grows with the exposure.
    EXPECT_GT(SimPhysicsFrame(ph, light, 1.0, 1000, false)[5],
              SimPhysicsFrame(ph, light, 1.0, 10, false)[5]);
    // With noise on, two generators both seeded 7 draw the same sequence, so the two frames must
    // match value for value.
    ph.noiseSigma = 5.0f;
    std::mt19937 a(7), b(7);
    EXPECT_EQ(SimPhysicsFrame(ph, light, 1.0, 10, true, &a),
              SimPhysicsFrame(ph, light, 1.0, 10, true, &b));
    // Flicker samples: dark offset per range, the light divided by 4 per range.
    EXPECT_EQ(SimFlickerSample(ph, 2, 0.5, false), 200);
    EXPECT_EQ(SimFlickerSample(ph, 1, 0.5, true), 300 + 5000);
}

// Each row pairs a file with one fault and says whether its parser still accepts the file. A
// refused file must leave the engine in its failed-load state, which is checked per file below.
TEST(SimCalibration, MalformedFilesLoadOrAreRefusedWithTheFailedLoadState) {
    const SimSensorPhysics ph = SimDefaultPhysics(4, 1024, 340.0f, 820.0f);
    using F = SimCalFile;
    using M = SimMalform;
    // Every fault on every file; the ones that apply say whether the file still loads.
    struct Expect {
        F file;
        M malform;
        bool loads;
    };
    const Expect table[] = {
        {F::Wavelength, M::ShortByOne, false},
        {F::Wavelength, M::LongByOne, false},
        {F::Wavelength, M::NotANumber, false},
        {F::Linearity, M::ShortByOne, false},
        {F::Linearity, M::Oversized, false},
        {F::Linearity, M::LongByOne, false},
        {F::Linearity, M::NotANumber, false},
        {F::PixelGain, M::ShortByOne, false},
        {F::PixelGain, M::Oversized, false},
        {F::PixelGain, M::LongByOne, false},
        {F::PixelGain, M::NotANumber, false},
        {F::Shift, M::ShortByOne, true},
        {F::Shift, M::LongByOne, true},
        {F::Shift, M::TooManyLines, false},
        {F::Shift, M::MissingSeparator, false},
        {F::Shift, M::NoCrLf, false},
        {F::Shift, M::NotANumber, false},
        {F::StrayLight, M::ShortByOne, true},
        {F::StrayLight, M::LongByOne, true},
        {F::StrayLight, M::NoCrLf, false},
        {F::StrayLight, M::NotANumber, false},
        {F::Matrix, M::ShortByOne, true},
        {F::Matrix, M::LongByOne, true},
        {F::Matrix, M::MatrixTooLarge, false},
        {F::Matrix, M::NoCrLf, false},
        {F::Matrix, M::NotANumber, false},
        {F::BandGain, M::ShortByOne, true},
        {F::BandGain, M::TooManyLines, false},
        {F::BandGain, M::MissingSeparator, false},
        {F::BandGain, M::NoCrLf, true},
        {F::BandGain, M::NotANumber, false},
        {F::Ratio, M::ShortByOne, false},
        {F::Ratio, M::LongByOne, false},
        {F::Ratio, M::WrongTag, false},
        {F::Ratio, M::VersionZero, false},
        {F::Ratio, M::RecordBeyondFile, false},
        {F::Ratio, M::WrongRecordNumber, false},
        {F::WavelengthTable, M::ShortByOne, true},
        {F::WavelengthTable, M::LongByOne, true},
        {F::WavelengthTable, M::WrongTag, false},
        {F::WavelengthTable, M::VersionZero, true},
        {F::WavelengthTable, M::RecordBeyondFile, false},
        {F::WavelengthTable, M::WrongRecordNumber, false},
        {F::Cm01, M::ShortByOne, false},
        {F::Cm01, M::LongByOne, true},
        {F::Cm01, M::WrongTag, false},
        {F::Cm01, M::MissingSeparator, false},
        {F::Cm01, M::OverlongName, false},
        {F::Cm01, M::NoCrLf, false},
        {F::Cm01, M::NotANumber, false},
        {F::Cm02, M::OverlongName, false},
        {F::TemperatureGain, M::ShortByOne, false},
        {F::TemperatureGain, M::LongByOne, false},
        {F::TemperatureGain, M::MissingSeparator, false},
        {F::TemperatureGain, M::NoCrLf, true},
        {F::TemperatureGain, M::NotANumber, false},
    };
    for (const Expect& x : table) {
        SCOPED_TRACE(testing::Message() << "file " << static_cast<int>(x.file) << " fault "
                                        << static_cast<int>(x.malform));
        const auto bytes = SimMalformedFile(ph, x.file, x.malform);
        ASSERT_FALSE(bytes.empty());
        EngineBox box;
        box->PixelCount = 1024;
        // Values a refused file must leave alone.
        box->ShiftTable.Count = 5;
        box->StrayFactor = 0.5f;
        box->StrayCutoffNm = 123.0f;
        box->TemperatureGain[3][7] = 42.0f;
        box->Linearity[9] = 3.0f;
        box->PixelGain[9] = 3.0f;
        const bool loaded = parseFile(box.e, x.file, bytes);
        EXPECT_EQ(loaded, x.loads);
        // An accepted file is not checked any further.
        if (loaded) continue;
        switch (x.file) {
            case F::Wavelength:
                // A refused wavelength file leaves 6 coefficients, with pixel 0 at the first
                // default coefficient.
                EXPECT_EQ(box->CoefficientCount, 6);
                EXPECT_FLOAT_EQ(box->PixelWavelength[0], kEngDefaultCoefficients[0]);
                break;
            case F::Linearity:
                EXPECT_FLOAT_EQ(box->Linearity[9], 1.0f);
                break;
            case F::PixelGain:
                EXPECT_FLOAT_EQ(box->PixelGain[9], 1.0f);
                break;
            case F::Shift:
                EXPECT_EQ(box->ShiftTable.Count, 5);
                break;
            case F::StrayLight:
                EXPECT_FLOAT_EQ(box->StrayFactor, 0.5f);
                EXPECT_FLOAT_EQ(box->StrayCutoffNm, 123.0f);
                break;
            case F::Matrix:
                EXPECT_EQ(box->Matrix, nullptr);
                break;
            case F::BandGain:
                // A refused band gain file leaves one record of factor 1.
                EXPECT_EQ(box->BandGain.Count, 1);
                EXPECT_FLOAT_EQ(box->BandGain.Records[0].Factor, 1.0f);
                break;
            case F::Ratio:
                // A refused ratio file leaves a 401-point spectrum with 1 at index 200, and no
                // ratio file.
                EXPECT_EQ(box->RatioResult->Spectrum->Count, 401);
                EXPECT_FLOAT_EQ(box->RatioResult->Spectrum->Values[200], 1.0f);
                EXPECT_EQ(box->RatioFile, nullptr);
                break;
            case F::WavelengthTable:
                // A refused wavelength table leaves the table empty and no file.
                EXPECT_EQ(box->WavelengthTable.Count, 0);
                EXPECT_EQ(box->WavelengthTableFile, nullptr);
                break;
            case F::Cm01:
            case F::Cm02: {
                // Set 0 is for Cm01 and set 1 for Cm02, as parseFile passes them. Every item of
                // the refused set must be named "NoName" and hold 1 at Data[4].
                const auto* set = box->CalibrationMatrices[x.file == F::Cm01 ? 0 : 1];
                for (const auto& item : set->Items) {
                    EXPECT_STREQ(item.Name, "NoName");
                    EXPECT_DOUBLE_EQ(item.Data[4], 1.0);
                }
                break;
            }
            case F::TemperatureGain:
                EXPECT_FLOAT_EQ(box->TemperatureGain[3][7], 42.0f);
                break;
        }
    }
}
