// Engine context defaults and the calibration file parsers on hand-made bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "device/engine_box.h"

namespace {

// Keeps only the low byte of each UTF-16 unit, so the comparisons that use it only hold for ASCII
// paths like the ones built in these tests.
std::string narrowText(const char16_t* s) {
    std::string out;
    for (; *s; ++s) out += static_cast<char>(*s);
    return out;
}

// Serialises the floats as raw bytes in host order, four bytes each, giving the byte images the
// binary calibration parsers read.
std::vector<std::uint8_t> floats(const std::vector<float>& v) {
    std::vector<std::uint8_t> b(v.size() * 4);
    std::memcpy(b.data(), v.data(), b.size());  // little-endian host
    return b;
}

// Passes the vector's data and byte count to any parser with the shared (engine, bytes, length)
// signature, so each test states only the parser and the content.
bool parse(bool (*fn)(TMeasureEngine*, const std::uint8_t*, std::uint32_t), TMeasureEngine* e,
           const std::vector<std::uint8_t>& b) {
    return fn(e, b.data(), static_cast<std::uint32_t>(b.size()));
}

}  // namespace

// Sensor types 4 and 5 take the long-exposure limits and type 1 the short ones; every other
// default checked below is the same for all three rows.
TEST(EngineContext, DefaultsByExposureClass) {
    struct Case {
        int sensorType;
        std::uint32_t minE, maxE, extE, darkTop, syncStart;
        int matrix;
    } cases[] = {{4, 60, 500000, 5000000, 500000, 600, 1},
                 {5, 60, 500000, 5000000, 500000, 600, 1},
                 {1, 6, 1000, 20000, 1000, 6, 0}};
    for (const Case& c : cases) {
        EngineBox box;
        box->SensorType = c.sensorType;
        // Mirrors the rows: LongExposure is 1 exactly for sensor types 4 and up.
        box->LongExposure = c.sensorType >= 4 ? 1 : 0;
        // Set before the defaults are applied so the check further down can show that
        // EngApplyDefaults keeps this value.
        box->PrescanLevel = 0.25f;
        EngApplyDefaults(box.e);
        SCOPED_TRACE(c.sensorType);
        EXPECT_EQ(box->MinExposure, c.minE);
        EXPECT_EQ(box->MaxExposure, c.maxE);
        EXPECT_EQ(box->ExtendedMaxExposure, c.extE);
        EXPECT_EQ(box->DarkTopExposure, c.darkTop);
        EXPECT_EQ(box->SyncStartExposure, c.syncStart);
        EXPECT_EQ(box->MatrixSensor, c.matrix);
        EXPECT_EQ(box->MaxFrames, 296);
        EXPECT_EQ(box->SaturationLevel, 60535);
        EXPECT_EQ(box->Tolerance, 7000);
        EXPECT_EQ(box->TargetLevel, 40000);
        EXPECT_EQ(box->Exposure, 100u);
        EXPECT_FLOAT_EQ(box->SyncFrequency, 30.0f);
        EXPECT_EQ(box->SyncCycles, 1);
        EXPECT_EQ(box->SyncTiming, 1);
        EXPECT_EQ(box->EngineOption1, 0);
        EXPECT_EQ(box->EngineOption2, 1);
        EXPECT_FLOAT_EQ(box->PrescanTime, 1.2f);
        EXPECT_FLOAT_EQ(box->PrescanLevel, 0.25f);  // left as it was
        EXPECT_EQ(box->TargetMode, 1);
        EXPECT_EQ(box->TargetLevelSetting, 20000u);
        EXPECT_FLOAT_EQ(box->Linearity[0], 1.0f);
        EXPECT_FLOAT_EQ(box->Linearity[65535], 1.0f);
        EXPECT_FLOAT_EQ(box->PixelGain[1023], 1.0f);
    }
}

TEST(EngineContext, FreeBuffersReleasesAndClearsOwnedPointers) {
    EngineBox box;
    box->PixelCount = 16;
    box->Opened = 1;
    box->BurstBuffer = static_cast<std::uint16_t*>(SpcAlloc(64));
    // A one-item calibration matrix set with nine data values, so CalibrationMatrices[0] owns a
    // buffer before the free.
    const auto cm = textBytes(
        "Version:1\r\nLength:1\r\nCurrCH:0\r\nItem:0\r\nName:A\r\nLength:9\r\n"
        "Data:1\r\nData:0\r\nData:0\r\nData:0\r\nData:1\r\nData:0\r\nData:0\r\nData:0\r\nData:"
        "1\r\n");
    ASSERT_TRUE(
        EngParseCalibrationMatrixSet(box.e, 0, cm.data(), static_cast<std::uint32_t>(cm.size())));
    ASSERT_TRUE(parse(EngParseMatrix, box.e, textBytes("1\t0\t\r\n0\t1\t\r\n")));
    // With no data it still allocates the flat ratio result (see
    // ShortRatioFileGivesTheFlatSpectrum), so RatioResult owns memory before the free.
    EngParseRatioSpectrum(box.e, nullptr, 0);
    // Every owned pointer must be null afterwards and the open flag and matrix size must be zero.
    EngFreeBuffers(box.e);
    EXPECT_EQ(box->Opened, 0);
    EXPECT_EQ(box->BurstBuffer, nullptr);
    EXPECT_EQ(box->Matrix, nullptr);
    EXPECT_EQ(box->MatrixSize, 0u);
    EXPECT_EQ(box->RatioResult, nullptr);
    EXPECT_EQ(box->CalibrationMatrices[0], nullptr);
}

TEST(CalibrationFiles, WavelengthCoefficientsAndTheirDefaults) {
    EngineBox box;
    box->PixelCount = 1024;
    const std::vector<float> c = {300.0f, 0.5f, 1e-4f, 0.0f, 0.0f, 0.0f};
    // Six floats give the polynomial in pixel index x: wavelength = c0 + c1*x + c2*x^2 + ....
    ASSERT_TRUE(parse(EngParseWavelengthCoefficients, box.e, floats(c)));
    EXPECT_FLOAT_EQ(box->PixelWavelength[0], 300.0f);
    // At pixel 100: 300 + 0.5*100 + 1e-4*100^2 = 300 + 50 + 1 = 351 nm.
    EXPECT_FLOAT_EQ(box->PixelWavelength[100], 300.0f + 50.0f + 1.0f);
    // A successful parse leaves CoefficientCount at 0; only the fallback below sets it to 6.
    EXPECT_EQ(box->CoefficientCount, 0);

    auto nan = floats(c);
    const float q = std::nanf("");
    // Bytes 8..11 are the third coefficient (the 1e-4 term), so this file has the right length but
    // holds a NaN.
    std::memcpy(nan.data() + 8, &q, 4);
    // Five floats, seven floats and a NaN are each refused, and each refusal loads the six
    // built-in coefficients.
    for (const auto& bad : {floats({1, 2, 3, 4, 5}), floats({1, 2, 3, 4, 5, 6, 7}), nan}) {
        EXPECT_FALSE(parse(EngParseWavelengthCoefficients, box.e, bad));
        EXPECT_EQ(box->CoefficientCount, 6);
        // At pixel 0 every power of x is zero, so the first default coefficient is also pixel 0's
        // wavelength.
        EXPECT_FLOAT_EQ(box->WavelengthCoefficients[0], 324.53894f);
        EXPECT_FLOAT_EQ(box->PixelWavelength[0], 324.53894f);
        // Term by term in single precision.
        const float x = 10.0f;
        float sum = kEngDefaultCoefficients[0], power = 1.0f;
        // Keeps the running power and the sum in float, so the exact EXPECT_EQ below holds at
        // pixel 10.
        for (int k = 1; k < 6; ++k) sum += kEngDefaultCoefficients[k] * (power *= x);
        EXPECT_EQ(box->PixelWavelength[10], sum);
    }
}

TEST(CalibrationFiles, LinearityAndPixelGainsFillTheirTablesOrFallBackToOne) {
    EngineBox box;
    box->PixelCount = 512;
    // Three values fill entries 0..2; every later entry stays at 1.0.
    ASSERT_TRUE(parse(EngParseLinearity, box.e, floats({1.1f, 1.2f, 1.3f})));
    EXPECT_FLOAT_EQ(box->Linearity[2], 1.3f);
    EXPECT_FLOAT_EQ(box->Linearity[3], 1.0f);
    ASSERT_TRUE(parse(EngParsePixelGains, box.e, floats({0.5f, 2.0f})));
    EXPECT_FLOAT_EQ(box->PixelGain[1], 2.0f);
    EXPECT_FLOAT_EQ(box->PixelGain[2], 1.0f);

    // One float past kLinearityFileMax is refused, and the refusal resets the whole table to 1.0
    // (entry 0 had been 1.1).
    std::vector<std::uint8_t> big(kLinearityFileMax + 4, 0);
    EXPECT_FALSE(parse(EngParseLinearity, box.e, big));
    EXPECT_FLOAT_EQ(box->Linearity[0], 1.0f);
    EXPECT_FALSE(
        parse(EngParsePixelGains, box.e, std::vector<std::uint8_t>(kPixelGainFileMax + 4, 0)));
    // Seven bytes are one whole float and three stray bytes; a length that is not a multiple of 4
    // is refused.
    EXPECT_FALSE(
        parse(EngParsePixelGains, box.e, std::vector<std::uint8_t>(7, 0)));  // a float and a part
    // Both refusals reset the gains to 1.0, including entry 1, which had been 2.0.
    EXPECT_FLOAT_EQ(box->PixelGain[1], 1.0f);
    EXPECT_FLOAT_EQ(box->PixelGain[0], 1.0f);
}

TEST(CalibrationFiles, ShiftFileGetsEndPairsFromThePixels) {
    EngineBox box;
    box->PixelCount = 1024;
    box->PixelWavelength[0] = 300.2f;
    box->PixelWavelength[1023] = 1050.7f;
    // One tab-separated "nm shift" line becomes three pairs: pixel 0's wavelength, the line itself
    // and the last pixel's wavelength, with both ends copying the line's shift of 1.5.
    ASSERT_TRUE(parse(EngParseWavelengthShift, box.e, textBytes("500.0\t1.5\r\n")));
    ASSERT_EQ(box->ShiftTable.Count, 3);
    EXPECT_FLOAT_EQ(box->ShiftTable.Pairs[0].Nm, 300.2f);
    EXPECT_FLOAT_EQ(box->ShiftTable.Pairs[0].Shift, 1.5f);
    EXPECT_FLOAT_EQ(box->ShiftTable.Pairs[1].Nm, 500.0f);
    EXPECT_FLOAT_EQ(box->ShiftTable.Pairs[2].Nm, 1050.7f);
    EXPECT_FLOAT_EQ(box->ShiftTable.Pairs[2].Shift, 1.5f);

    // Two lines, no CR LF after the last one.
    ASSERT_TRUE(parse(EngParseWavelengthShift, box.e, textBytes("450.0\t0.4\r\n650.0\t-0.2")));
    // Two lines plus the two end pairs make 4, so a missing final CR LF is accepted.
    EXPECT_EQ(box->ShiftTable.Count, 4);
    EXPECT_FLOAT_EQ(box->ShiftTable.Pairs[3].Shift, -0.2f);

    // Refused: the table stays.
    for (const char* bad :
         {"", "500.0\r\n", "500.0\t1.5\t7\r\n", "500.0\tabc\r\n", "500.0\t1.5\n600.0\t1.0\n",
          "600.0\t1\r\n500.0\t1\r\n",
          "1\t0\r\n2\t0\r\n3\t0\r\n4\t0\r\n5\t0\r\n6\t0\r\n7\t0\r\n8\t0\r\n9\t0\r\n"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parse(EngParseWavelengthShift, box.e, textBytes(bad)));
        // Unlike the linearity and gain files, a refused shift file leaves the previous table
        // alone.
        EXPECT_EQ(box->ShiftTable.Count, 4);
    }
    // Eight lines are accepted; with the two end pairs the table holds 10.
    ASSERT_TRUE(
        parse(EngParseWavelengthShift, box.e,
              textBytes("1\t0\r\n2\t0\r\n3\t0\r\n4\t0\r\n5\t0\r\n6\t0\r\n7\t0\r\n8\t0\r\n")));
    EXPECT_EQ(box->ShiftTable.Count, 10);
}

TEST(CalibrationFiles, StrayLightLines) {
    EngineBox box;
    // The first line is the factor and the second the cutoff wavelength.
    ASSERT_TRUE(parse(EngParseStrayLight, box.e, textBytes("0.025\r\n480.0\r\n")));
    EXPECT_FLOAT_EQ(box->StrayFactor, 0.025f);
    EXPECT_FLOAT_EQ(box->StrayCutoffNm, 480.0f);
    // A third line replaces the cutoff from the second, giving 450.
    ASSERT_TRUE(parse(EngParseStrayLight, box.e, textBytes("0.025\r\n480.0\r\n450.0\r\n")));
    EXPECT_FLOAT_EQ(box->StrayCutoffNm, 450.0f);
    // A non-numeric second line refuses the file and keeps both earlier values, the factor
    // included.
    EXPECT_FALSE(parse(EngParseStrayLight, box.e, textBytes("0.5\r\nfast\r\n")));
    EXPECT_FLOAT_EQ(box->StrayFactor, 0.025f);
    EXPECT_FLOAT_EQ(box->StrayCutoffNm, 450.0f);
}

TEST(CalibrationFiles, MatrixSizeFromTheFirstRow) {
    EngineBox box;
    box->PixelCount = 1024;
    // The first row's tab-terminated fields (three) set n; the short second row and the missing
    // third row are filled with zeros.
    ASSERT_TRUE(parse(EngParseMatrix, box.e, textBytes("1\t2\t3\t\r\n4\t5\r\n")));
    ASSERT_EQ(box->MatrixSize, 3u);
    const float want[9] = {1, 2, 3, 4, 5, 0, 0, 0, 0};
    for (int k = 0; k < 9; ++k) EXPECT_FLOAT_EQ(box->Matrix[k], want[k]) << k;
    // Values beyond n x n are not stored.
    ASSERT_TRUE(parse(EngParseMatrix, box.e, textBytes("1\t2\t\r\n3\t4\t\r\n5\t6\t\r\n")));
    EXPECT_EQ(box->MatrixSize, 2u);
    EXPECT_FLOAT_EQ(box->Matrix[3], 4.0f);

    // With PixelCount at 2, a 3-wide first row is too wide.
    box->PixelCount = 2;
    // Refused in turn: no line end, an empty first line, a row wider than the pixel count, a
    // non-numeric value and an empty field; each keeps the 2x2 matrix.
    for (const char* bad : {"1\t2\t3\t", "\r\n", "1\t2\t3\t\r\n", "1\tx\t\r\n", "1\t\t\r\n"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parse(EngParseMatrix, box.e, textBytes(bad)));
        EXPECT_EQ(box->MatrixSize, 2u);
    }
}

TEST(CalibrationFiles, BandGainLines) {
    EngineBox box;
    ASSERT_TRUE(
        parse(EngParseBandGain, box.e, textBytes("420\t480\t3\t1.2\r\n600\t700\t0\t0.9\r\n")));
    ASSERT_EQ(box->BandGain.Count, 2);
    EXPECT_FLOAT_EQ(box->BandGain.Records[0].Factor, 1.2f);
    EXPECT_EQ(box->BandGain.Records[0].Unused, 3);
    std::string many;
    for (int i = 0; i < 33; ++i) many += "1\t2\t0\t1\r\n";
    // Refused in turn: 33 lines, a fractional third field and a line with three fields.
    for (const std::string& bad :
         {many, std::string("420\t480\t3.5\t1.2\r\n"), std::string("420\t480\t1.2\r\n")}) {
        EXPECT_FALSE(parse(EngParseBandGain, box.e, textBytes(bad)));
        // Each refusal leaves one 400..500 nm record with factor 1.0, not the two records parsed
        // before.
        ASSERT_EQ(box->BandGain.Count, 1);
        EXPECT_FLOAT_EQ(box->BandGain.Records[0].LowNm, 400.0f);
        EXPECT_FLOAT_EQ(box->BandGain.Records[0].HighNm, 500.0f);
        EXPECT_FLOAT_EQ(box->BandGain.Records[0].Factor, 1.0f);
    }
}

TEST(CalibrationFiles, WavelengthTableRecords) {
    std::vector<std::uint8_t> file(kWavelengthTableFileSize);
    DevDefaultWavelengthTableFile(file.data());
    // The default image starts with this fixed 12-byte header.
    EXPECT_EQ(std::memcmp(file.data(), "VER\0\0\0\0\x01TG1", 12), 0);

    TShiftTable t{};
    // Record 19 reads (return 1) and record 20 does not (return 0); the default record has no
    // pairs in use but the pair at index 9 still holds 380 nm.
    EXPECT_EQ(DevWavelengthTableRecord(file.data(), kWavelengthTableFileSize, 19, &t), 1);
    EXPECT_EQ(t.Count, 0);
    EXPECT_FLOAT_EQ(t.Pairs[9].Nm, 380.0f);
    EXPECT_EQ(DevWavelengthTableRecord(file.data(), kWavelengthTableFileSize, 20, &t), 0);

    EngineBox box;
    // Record 3 selected, 2 pairs in use.
    std::uint8_t* rec = file.data() + 32 + 88 * 3;
    const std::uint32_t three = 3, two = 2;
    // Bytes 20..23 of the header hold the number of the selected record.
    std::memcpy(file.data() + 20, &three, 4);
    // Within a record, bytes 4..7 give the pairs in use and the pairs start at byte 8 as (nm,
    // shift) floats.
    std::memcpy(rec + 4, &two, 4);
    const float pairs[4] = {400.0f, 0.5f, 700.0f, -0.5f};
    std::memcpy(rec + 8, pairs, sizeof pairs);
    ASSERT_TRUE(parse(EngParseWavelengthTable, box.e, file));
    EXPECT_EQ(box->WavelengthTable.Count, 2);
    EXPECT_FLOAT_EQ(box->WavelengthTable.Pairs[1].Shift, -0.5f);
    // A successful parse keeps its own copy of the whole file, of the full default size.
    ASSERT_NE(box->WavelengthTableFile, nullptr);
    EXPECT_EQ(box->WavelengthTableFileSize, kWavelengthTableFileSize);

    const std::uint32_t seven = 7;
    std::memcpy(rec, &seven, 4);  // the selected record carries another number
    // The record's first four bytes must equal the selected number; this mismatch refuses the
    // file, empties the table and drops the stored copy.
    EXPECT_FALSE(parse(EngParseWavelengthTable, box.e, file));
    EXPECT_EQ(box->WavelengthTable.Count, 0);
    EXPECT_EQ(box->WavelengthTableFile, nullptr);
    // A header alone, or less.
    EXPECT_FALSE(parse(EngParseWavelengthTable, box.e,
                       std::vector<std::uint8_t>(file.begin(), file.begin() + 31)));
}

TEST(CalibrationFiles, ShortRatioFileGivesTheFlatSpectrum) {
    EngineBox box;
    // One byte short of the required size with a plausible start, so the length alone makes it
    // fail.
    std::vector<std::uint8_t> file(kRatioFileSize - 1, 0);
    std::memcpy(file.data(), "VER", 4);
    // It still returns false, yet leaves a usable result: 401 values from 380 to 780 nm (1 nm
    // steps), all 1.0, with scale 1.0 and no stored file.
    EXPECT_FALSE(parse(EngParseRatioSpectrum, box.e, file));
    ASSERT_NE(box->RatioResult, nullptr);
    const TSpectrum* s = box->RatioResult->Spectrum;
    EXPECT_EQ(s->Count, 401);
    EXPECT_FLOAT_EQ(s->StartNm, 380.0f);
    EXPECT_FLOAT_EQ(s->EndNm, 780.0f);
    EXPECT_FLOAT_EQ(s->Scale, 1.0f);
    EXPECT_FLOAT_EQ(s->Values[0], 1.0f);
    EXPECT_FLOAT_EQ(s->Values[400], 1.0f);
    EXPECT_EQ(box->RatioFile, nullptr);
}

TEST(CalibrationFiles, CmFileWithAMisnumberedItemKeepsEveryDefault) {
    EngineBox box;
    // Builds one item: its number, its name, a length of 9 and nine data lines of 2.5.
    auto item = [](int n, const std::string& name) {
        std::string s = "Item:" + std::to_string(n) + "\r\nName:" + name + "\r\nLength:9\r\n";
        for (int k = 0; k < 9; ++k) s += "Data:2.5\r\n";
        return s;
    };
    // Length is the item count and CurrCH must be valid for it; the bad rows below test both.
    const std::string head = "Version:3\r\nLength:3\r\nCurrCH:1\r\n";
    const std::string good = head + item(0, "Warm") + item(1, "Cold") + item(2, "Neutral");
    // The lambda fixes the channel at 1; having no captures, it converts to the function pointer
    // parse takes.
    ASSERT_TRUE(parse([](TMeasureEngine* e, const std::uint8_t* d,
                         std::uint32_t n) { return EngParseCalibrationMatrixSet(e, 1, d, n); },
                      box.e, textBytes(good)));
    const TCalibrationMatrixSet* set = box->CalibrationMatrices[1];
    EXPECT_STREQ(set->Items[2].Name, "Neutral");
    EXPECT_EQ(set->Items[2].IsDefault, 0);
    EXPECT_DOUBLE_EQ(set->Items[2].Data[4], 2.5);
    // Items past the file's count keep their default name, with their own index as Number.
    EXPECT_STREQ(set->Items[3].Name, "NoName");
    EXPECT_EQ(set->Items[3].Number, 3);

    // Each row is refused in turn for a different reason: a misnumbered item, a 64-character name,
    // a count of 21, CurrCH equal to the count, too few items, a cut-off item, and a name padded
    // to over 130 characters.
    const std::string bad[] = {
        head + item(0, "Warm") + item(2, "Cold") + item(2, "Neutral"),  // second item numbered 2
        head + item(0, "Warm") + item(1, std::string(64, 'N')) + item(2, "x"),  // overlong name
        "Version:3\r\nLength:21\r\nCurrCH:1\r\n" + item(0, "Warm"),
        "Version:3\r\nLength:3\r\nCurrCH:3\r\n" + item(0, "Warm"),
        head + item(0, "Warm") + item(1, "Cold"),  // items missing
        head + item(0, "Warm") + item(1, "Cold") + item(2, "Neutral").substr(0, 30),
        head + item(0, "Warm") + item(1, "Cold" + std::string(130, ' ') + "x") + item(2, "Neutral"),
    };
    for (const std::string& b : bad) {
        EXPECT_FALSE(EngParseCalibrationMatrixSet(box.e, 1,
                                                  reinterpret_cast<const std::uint8_t*>(b.data()),
                                                  static_cast<std::uint32_t>(b.size())));
        set = box->CalibrationMatrices[1];
        // Any refusal resets every item, the parsed ones included, to its default name and flag
        // with Data[0] at 1 and Data[1] at 0.
        for (int i = 0; i < kCalMatrixItems; ++i) {
            EXPECT_STREQ(set->Items[i].Name, "NoName");
            EXPECT_EQ(set->Items[i].IsDefault, 1);
            EXPECT_DOUBLE_EQ(set->Items[i].Data[0], 1.0);
            EXPECT_DOUBLE_EQ(set->Items[i].Data[1], 0.0);
        }
    }
}

TEST(CalibrationFiles, TemperatureGainSizeIsExact) {
    EngineBox box;
    box->TemperatureGain[0][0] = 99.0f;
    // One line is the temperature in ten characters and then 256 gains of nine characters each: 10
    // + 256*9 = 2314 characters.
    std::string line = "15.000000\t";
    for (int p = 0; p < 256; ++p) line += "1.000000\t";
    EXPECT_EQ(line.size(), 2314u);
    // Both sizes are refused, and the 99 written above shows that a refusal keeps the table as it
    // was.
    EXPECT_FALSE(parse(EngParseTemperatureGains, box.e, std::vector<std::uint8_t>(69451, '1')));
    EXPECT_FALSE(parse(EngParseTemperatureGains, box.e, std::vector<std::uint8_t>(69480, '1')));
    EXPECT_FLOAT_EQ(box->TemperatureGain[0][0], 99.0f);
}

TEST(CacheFolder, SerialFoldersUnderTheBase) {
    char tmpl[] = "/tmp/lumora_cache_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string root = tmpl;
    std::u16string base;
    for (char c : root + "/Calc/") base += static_cast<char16_t>(c);

    EngineBox box;
    // The folder is base, then the serial's first three characters, then the full serial, then
    // "Device/"; the directories are created on disk too.
    EngBuildCacheFolder(box.e, base.c_str(), "ABC12345");
    EXPECT_EQ(narrowText(box->CacheFolder), root + "/Calc/ABC/ABC12345/Device/");
    EXPECT_EQ(narrowText(box->BaseFolder), root + "/Calc/");
    EXPECT_TRUE(std::filesystem::is_directory(root + "/Calc/ABC/ABC12345/Device"));

    // A serial from the instrument never leaves the base folder.
    struct Case {
        const char* serial;
        const char* folder;
    } cases[] = {{"../../etc", ".._/.._.._etc/Device/"},
                 {"..", "__/__/Device/"},
                 {"A/B\\C", "A_B/A_B_C/Device/"},
                 {"", "_/_/Device/"}};
    for (const Case& c : cases) {
        EngBuildCacheFolder(box.e, base.c_str(), c.serial);
        EXPECT_EQ(narrowText(box->CacheFolder), root + "/Calc/" + c.folder) << c.serial;
    }
    // A text that does not fit gives no folder.
    const std::u16string longBase = base + std::u16string(120, u'x') + u"/";
    EngBuildCacheFolder(box.e, longBase.c_str(), "ABC12345");
    EXPECT_EQ(box->CacheFolder[0], 0);
    // Deletes the temporary tree made by mkdtemp, including the folders EngBuildCacheFolder
    // created.
    std::filesystem::remove_all(root);
}

TEST(CacheFolder, DefaultBaseIsTheUserCache) {
    const char* old = std::getenv("XDG_CACHE_HOME");
    const std::string saved = old ? old : "";
    // An absolute XDG_CACHE_HOME is used as the cache root, with the program's calc folder
    // appended.
    setenv("XDG_CACHE_HOME", "/home/someone/.cache", 1);
    EXPECT_EQ(EngDefaultBaseFolder(), u"/home/someone/.cache/lumora/calc/");
    setenv("XDG_CACHE_HOME", "relative", 1);  // not absolute: ignored
    const char* home = std::getenv("HOME");
    // Without an absolute HOME the fallback cannot be predicted, so the check only runs when HOME
    // starts with '/'.
    if (home && *home == '/') {
        std::u16string want;
        for (const char* p = home; *p; ++p) want += static_cast<char16_t>(*p);
        EXPECT_EQ(EngDefaultBaseFolder().substr(0, want.size()), want);
    }
    // Puts the variable back as it was, or unsets it, so later tests see the same environment.
    if (old)
        setenv("XDG_CACHE_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CACHE_HOME");
}
