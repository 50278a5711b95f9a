// Spectrum text import, raw-table resampling, peak search, averaging and the
// line-end search.
#include "colour/result_ops.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/text_util.h"
#include "metric_spectra.h"
#include "spectrum_files.h"

namespace {

using metric::newResult;
using metric::ResultPtr;

// "\t380nm\t381nm...\r\nlabel\tv0\tv1...": the two-line text of count points from first nm.
std::string twoLineText(int firstNm, int count, const std::string& value, const char* sep = "\t") {
    std::string s = "\t";
    for (int i = 0; i < count; ++i)
        s += std::to_string(firstNm + i) + "nm" + (i + 1 < count ? "\t" : "");
    s += "\r\nSpectral data";
    for (int i = 0; i < count; ++i) s += std::string(sep) + value;
    s += "\r\n";
    return s;
}

std::int16_t importText(const std::string& text, TMeasureResult* r, int method = 0, int unit = 1) {
    return SpcImportSpectrumBuffer(text.data(), static_cast<int>(text.size()), r, method, unit);
}

TEST(FindLineEnd, OffsetOfTheNextPairInsideTheBuffer) {
    const char buf[] = {'a', '\r', '\n', 'b', '\r', 'c', '\r', '\n', 'd', '\r'};
    const int size = sizeof buf;
    EXPECT_EQ(FindLineEnd(buf, 0, size), 1);
    EXPECT_EQ(FindLineEnd(buf, 1, size), 0);  // the start position is looked at first
    EXPECT_EQ(FindLineEnd(buf, 2, size), 4);  // a lone CR is no line end
    EXPECT_EQ(FindLineEnd(buf, 7, size), -1);
    EXPECT_EQ(FindLineEnd(buf, 9, size),
              -1);  // a CR in the last byte: its LF would lie past the buffer
    EXPECT_EQ(FindLineEnd(buf, size, size), -1);
    EXPECT_EQ(FindLineEnd(buf, -1, size), -1);
    EXPECT_EQ(FindLineEnd(nullptr, 0, 5), -1);
}

TEST(Import, TwoLineTextWithUnitCodesAndDecimalComma) {
    struct Case {
        int unit;
        const char* value;
        float raw;
    };
    const Case cases[] = {
        {0, "1000", 1.0f}, {1, "2.5", 2.5f},  {2, "0.004", 4.0f}, {3, "0,5", 50.0f},
        {4, "1e-5", 1.0f}, {5, "2E-8", 2.0f}, {9, "7", 7.0f},
    };
    for (const Case& c : cases) {
        auto r = newResult();
        ASSERT_EQ(importText(twoLineText(380, 401, c.value), r.get(), 0, c.unit), 0) << c.unit;
        EXPECT_EQ(r->RawCount, 401);
        EXPECT_EQ(r->RawWavelength[0], 380.0f);
        EXPECT_EQ(r->RawWavelength[400], 780.0f);
        EXPECT_NEAR(r->RawValue[200], c.raw, 1e-5f * c.raw) << c.unit;
        EXPECT_EQ(r->Spectrum->Count, 401);
        EXPECT_EQ(r->Spectrum->StartNm, 380.0f);
        EXPECT_EQ(r->Spectrum->EndNm, 780.0f);
        EXPECT_NEAR(r->Spectrum->Scale, c.raw, 1e-5f * c.raw);  // normalised to its peak
        EXPECT_FLOAT_EQ(r->Spectrum->Values[17], 1.0f);
    }
    // Saved again as UTF-8 with a byte-order mark: read as without it.
    auto marked = newResult();
    ASSERT_EQ(importText("\xEF\xBB\xBF" + twoLineText(380, 401, "2.5"), marked.get()), 0);
    EXPECT_EQ(marked->RawCount, 401);
    EXPECT_EQ(marked->RawWavelength[0], 380.0f);
    EXPECT_FLOAT_EQ(SpcRawUnitFactor(4), 1e5f);
    EXPECT_FLOAT_EQ(SpcRawUnitFactor(-3), 1.0f);
}

TEST(Import, FileStartingBeforeTheUsualRangeAndLagrange) {
    // 360 .. 830 nm at 2 nm with a smooth ramp; the Lagrange method is exact on it.
    std::string s = "\t";
    for (int w = 360; w <= 830; w += 2) s += std::to_string(w) + "nm" + (w < 830 ? "\t" : "");
    s += "\r\nvalues";
    for (int w = 360; w <= 830; w += 2) s += "\t" + std::to_string(w - 300);
    for (int method : {0, 1}) {
        auto r = newResult();
        ASSERT_EQ(importText(s, r.get(), method),
                  0);  // no line end after the values: the file's end
        EXPECT_EQ(r->RawCount, 236);
        EXPECT_EQ(r->Spectrum->Count, 471);
        EXPECT_EQ(r->Spectrum->StartNm, 360.0f);
        EXPECT_FLOAT_EQ(r->Spectrum->Values[1] * r->Spectrum->Scale, 61.0f) << method;
        EXPECT_FLOAT_EQ(r->PeakWl, 830.0f);
    }
}

TEST(Import, MalformedTextsAreRefusedBeforeTheRecordIsTouched) {
    const std::string good = twoLineText(380, 5, "1");
    std::string wide = "\t";  // 1200 nm from first to last wavelength
    wide += "300nm\t1500nm\r\nx\t1\t1\r\n";
    std::string falling = "\t500nm\t400nm\r\nx\t1\t1\r\n";
    std::string noCrLf = "\t380nm\t381nm\nx\t1\t1\n";
    std::string longCell = "\t380nm\t381nm\r\nx\t1\t" + std::string(300, '1') + "\r\n";
    std::string longHeader = "\t" + std::string(300, '3') + "nm\t381nm\r\nx\t1\t1\r\n";
    const std::string cases[] = {
        "",
        "\t",
        wide,
        falling,
        noCrLf,
        longCell,
        longHeader,
        twoLineText(380, 5, "nan"),
        twoLineText(380, 5, "inf"),
        twoLineText(380, 5, "-inf"),
        twoLineText(380, 5, "abc"),
        "\t380nm\t381nm\t382nm\r\nx\t1\t1\r\n",  // fewer values than wavelengths
        "\t380nm\t381nm\r\nx\t1\t1\t1\r\n",      // more values than wavelengths
        "\t380nm\r\nx\t1\r\n",                   // one wavelength
        "\t380nm\t381nm\r\nx 1 1\r\n",           // no tab in the value line
        "\t380nm\t381nm\t",                      // no value line
    };
    for (const std::string& text : cases) {
        auto r = newResult();
        r->RawCount = 7;
        r->Spectrum->Count = 3;
        r->Spectrum->Values[0] = 42;
        EXPECT_EQ(importText(text, r.get()), -1) << text.substr(0, 40);
        EXPECT_EQ(r->RawCount, 7);
        EXPECT_EQ(r->Spectrum->Count, 3);
        EXPECT_EQ(r->Spectrum->Values[0], 42.0f);
    }
    auto r = newResult();
    EXPECT_EQ(importText(good, r.get()), 0);
    // A buffer without a terminator: exactly its bytes are read (ASan checks).
    const std::string cut = "\t380nm\t381nm\r\nx\t1\t2";
    char* exact = new char[cut.size()];
    std::memcpy(exact, cut.data(), cut.size());
    EXPECT_EQ(SpcImportSpectrumBuffer(exact, static_cast<int>(cut.size()), r.get(), 0, 1), 0);
    EXPECT_EQ(r->RawValue[1], 2.0f);
    delete[] exact;
}

TEST(Import, CellsBelowTheFloatRangeReadAsZeroCellsBeyondItAreRefused) {
    struct Case {
        const char* cell;
        int unit;
        bool accepted;
        float raw;  // the cell's raw value when accepted
    };
    const Case cases[] = {
        {"8.07e-65", 1, true, 0.0f},  // a Gaussian's tail written by a double-precision tool
        {"8,07e-65", 1, true, 0.0f},  // with a decimal comma
        {"-2.5e-50", 1, true, 0.0f},
        {"1e-400", 1, true, 0.0f},  // below double's range too
        {"0.00000000000000000000000000000000000000000000000123", 1, true, 0.0f},
        {"7e-99999999999999999999", 1, true, 0.0f},  // an absurd exponent
        {"1e-40", 1, true, 1e-40f},                  // subnormal: kept
        {"8.07e-65", 0, true, 0.0f},                 // the unit factor keeps a zero a zero
        {"3.4028235e38", 1, true, 3.4028235e38f},    // the largest float
        {"3.5e38", 1, false, 0.0f},
        {"-1e39", 1, false, 0.0f},
        {"1e400", 1, false, 0.0f},
        {"123456789012345678901234567890123456789012", 1, false, 0.0f},
        {"3e38", 2, false, 0.0f},  // beyond the range after the unit factor
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        // 380 .. 384 nm: the middle cell is the case, the others hold 2.
        std::string text = "\t380nm\t381nm\t382nm\t383nm\t384nm\r\nvalues\t2\t2\t";
        text += c.cell;
        text += "\t2\t2\r\n";
        auto r = newResult();
        r->RawCount = 7;
        const std::int16_t status = importText(text, r.get(), 0, c.unit);
        if (!c.accepted) {
            EXPECT_EQ(status, -1);
            EXPECT_EQ(r->RawCount, 7);
            continue;
        }
        ASSERT_EQ(status, 0);
        EXPECT_EQ(r->RawCount, 5);
        EXPECT_EQ(r->RawValue[2], c.raw * SpcRawUnitFactor(c.unit));
        EXPECT_EQ(r->Spectrum->Count, 5);
    }
}

TEST(Import, NarrowBandLedWithTailsBelowTheFloatRange) {
    // The public RGB LED: its tails fall to 8e-65 at 780 nm.
    const testdata::PointList led = testdata::readSpectrum("GAUSS_RGB_LED");
    ASSERT_EQ(led.wavelength.size(), 401u);
    std::ifstream in(std::string(LUMORA_TEST_DATA_DIR) + "/spectra/GAUSS_RGB_LED.tsv");
    std::string line, header = "\t", values = "\r\nGAUSS_RGB_LED";
    std::getline(in, line);  // column names
    while (std::getline(in, line)) {
        const std::size_t tab = line.find('\t');
        header += (header.size() > 1 ? "\t" : "") + line.substr(0, tab) + "nm";
        values += "\t" + line.substr(tab + 1);
    }
    ASSERT_NE(values.find("8.070923336e-65"), std::string::npos);
    auto r = newResult();
    ASSERT_EQ(importText(header + values + "\r\n", r.get()), 0);
    EXPECT_EQ(r->RawCount, 401);
    EXPECT_EQ(r->RawValue[400], 0.0f);
    EXPECT_EQ(r->RawValue[200], led.value[200]);
    EXPECT_EQ(r->Spectrum->Count, 401);
    EXPECT_EQ(r->PeakWl, 625.0f);  // the red line is the highest
}

TEST(Import, FromFile) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("lumora_import_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto path = dir / "spectrum.txt";
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        const std::string text = twoLineText(380, 401, "2");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    const std::u16string wpath = path.u16string();
    auto r = newResult();
    EXPECT_EQ(SpcImportSpectrumText(wpath.c_str(), r.get(), 0, 1), 0);
    EXPECT_EQ(r->RawCount, 401);
    const std::u16string missing = (dir / "missing.txt").u16string();
    EXPECT_EQ(SpcImportSpectrumText(missing.c_str(), r.get(), 0, 1), -1);
    std::filesystem::remove_all(dir);
}

TEST(Resample, RawTableOntoTheMeasuredSpectrum) {
    auto r = newResult();
    r->RawCount = 3;
    const float wl[] = {380, 390, 400}, val[] = {1, 3, 2};
    for (int i = 0; i < 3; ++i) r->RawWavelength[i] = wl[i], r->RawValue[i] = val[i];
    ASSERT_TRUE(SpcResampleRaw(r.get(), 360, 410, 1));
    const TSpectrum* s = r->Spectrum;
    EXPECT_EQ(s->Count, 51);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(s->Values[i], 0.0f) << i;  // 360..379 nm lie before the table
    EXPECT_FLOAT_EQ(s->Values[20] * s->Scale, 1.0f);
    EXPECT_FLOAT_EQ(s->Values[25] * s->Scale, 2.0f);
    EXPECT_EQ(r->PeakWl, 390.0f);
    EXPECT_EQ(r->PeakValue, 3.0f);
    EXPECT_EQ(s->Values[45], 0.0f);  // beyond the table

    // Grids that would not fit or never end are refused.
    EXPECT_FALSE(SpcResampleRaw(r.get(), 300, 1400, 1));
    EXPECT_FALSE(SpcResampleRaw(r.get(), 380, 400, 0));
    EXPECT_FALSE(SpcResampleRaw(r.get(), 400, 380, 1));
    EXPECT_FALSE(SpcResampleRawLagrange(r.get(), 380, NAN, 1));
    EXPECT_EQ(s->Count, 51);

    // Extrapolation by a parabola through the nearest points.
    auto e = newResult();
    e->RawCount = 60;
    for (int i = 0; i < 60; ++i) {
        e->RawWavelength[i] = 400.0f + i;
        const float x = static_cast<float>(i);
        e->RawValue[i] = 100.0f + 2.0f * x - 0.01f * x * x;
    }
    ASSERT_TRUE(SpcResampleRawExtrapolated(e.get(), 390, 470, 1));
    const TSpectrum* t = e->Spectrum;
    EXPECT_EQ(t->Count, 81);
    auto at = [t](int nm) { return t->Values[nm - 390] * t->Scale; };
    EXPECT_NEAR(at(390), 100.0f - 20.0f - 1.0f, 0.05f);
    EXPECT_NEAR(at(420), 100.0f + 40.0f - 4.0f, 1e-3f);
    EXPECT_NEAR(at(465), 100.0f + 130.0f - 42.25f, 0.05f);
    EXPECT_NEAR(at(470), 100.0f + 140.0f - 49.0f, 0.05f);
}

TEST(PeakAndAverage, HalfWidthAndAveragedCaptures) {
    TSpectrum s{};
    s.Count = 5;
    s.StartNm = 400;
    s.EndNm = 404;
    s.Scale = 1;
    const float tri[] = {0, 0.5f, 1, 0.5f, 0};
    for (int i = 0; i < 5; ++i) s.Values[i] = tri[i];
    TPeakWidth p;
    SpcFindPeakAndHalfWidth(&s, &p);
    EXPECT_EQ(p.PeakWl, 402.0f);
    EXPECT_EQ(p.RightWl, 403.0f);
    EXPECT_EQ(p.LeftWl, 400.0f);  // index 1 is not searched
    s.Count = 0;
    SpcFindPeakAndHalfWidth(&s, &p);
    EXPECT_EQ(p.PeakIndex, 0);
    EXPECT_EQ(p.PeakWl, 0.0f);

    auto r = newResult();
    r->Spectrum->Count = 3;
    r->Spectrum->StartNm = 500;
    r->Spectrum->EndNm = 502;
    r->Spectrum->Values[0] = 3;
    r->Spectrum->Values[1] = 9;
    r->Spectrum->Values[2] = 6;
    r->IntegrationTime = 100;
    EXPECT_TRUE(SpcAverageResult(r.get(), 3));
    EXPECT_EQ(r->IntegrationTime, 33);
    EXPECT_EQ(r->PeakValue, 3.0f);
    EXPECT_EQ(r->PeakWl, 501.0f);
    EXPECT_FLOAT_EQ(r->Spectrum->Values[0], 1.0f / 3.0f);
    for (int n : {0, -2}) {
        EXPECT_FALSE(SpcAverageResult(r.get(), n));
        EXPECT_EQ(r->IntegrationTime, 33);
    }
    r->IntegrationTime = -999;
    EXPECT_TRUE(SpcAverageResult(r.get(), 2));
    EXPECT_EQ(r->IntegrationTime, -999);  // "not available" stays so
}

TEST(StoreAsRaw, MeasuredSpectrumBecomesRawPoints) {
    auto r = newResult();
    ASSERT_TRUE(metric::loadSpectrum(r->Spectrum, "CIE_F2"));
    SpcStoreSpectrumAsRaw(r.get());
    EXPECT_EQ(r->RawCount, 401);
    EXPECT_EQ(r->RawWavelength[400], 780.0f);
    EXPECT_EQ(r->RawValue[10], r->Spectrum->Values[10]);
}

}  // namespace
