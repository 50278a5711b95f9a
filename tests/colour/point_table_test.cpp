#include "colour/point_table.h"

#include <gtest/gtest.h>

#include <cmath>

#include "colour/spectrum_files.h"

namespace {

struct ResultPtr {
    TMeasureResult* r = SpcNewResult();
    ~ResultPtr() { SpcFreeResult(r); }
};

// Points at 400, 410, 420, 430 with values 1, 2, 4, 8.
const float kWl[] = {400, 410, 420, 430};
const float kVal[] = {1, 2, 4, 8};
const TPointTable kTable{4, kWl, kVal};

void setRaw(TMeasureResult* r, const testdata::PointList& p) {
    r->RawCount = static_cast<int>(p.wavelength.size());
    for (int i = 0; i < r->RawCount; ++i) {
        r->RawWavelength[i] = p.wavelength[i];
        r->RawValue[i] = p.value[i];
    }
}

double gauss(double x, double mu, double sigma) {
    return std::exp(-0.5 * ((x - mu) / sigma) * ((x - mu) / sigma));
}

}  // namespace

TEST(PointTable, FindIndex) {
    struct Case {
        float nm;
        int start;
        int expected;
    } cases[] = {{390, 0, 0}, {400, 0, 0},  {405, 0, 1},  {430, 0, 3}, {431, 0, -1},
                 {405, 2, 2}, {405, -5, 1}, {405, 9, -1}, {NAN, 0, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(DevTableFindIndex(kTable, c.nm, c.start), c.expected) << c.nm << " " << c.start;
    EXPECT_EQ(DevTableFindIndex(TPointTable{0, kWl, kVal}, 400, 0), -1);
}

TEST(PointTable, Interpolate) {
    struct Case {
        float nm;
        int i;
        float expected;
    } cases[] = {
        {410, 1, 2},    // at point i
        {400, 1, 1},    // at point i - 1
        {405, 1, 1.5},  // halfway: the mean
        {425, 3, 6},    // halfway between 4 and 8
        {412, 1, 0},    // beyond point i
        {400, 0, 1},    // index 0 exactly at the first point
        {395, 0, 0},    // before the first point: index 0 reads no point -1
        {440, 4, 0},    // past the last point
        {440, -1, 0},   // the "not found" index of DevTableFindIndex
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(DevTableInterpolate(kTable, c.nm, c.i), c.expected) << c.nm << " " << c.i;
    // Walking a grid with the index carried over, as the callers do.
    int hint = 0;
    float sum = 0;
    for (float w = 400; w <= 430; w += 5) {
        hint = DevTableFindIndex(kTable, w, hint);
        sum += DevTableInterpolate(kTable, w, hint);
    }
    EXPECT_FLOAT_EQ(sum, 1 + 1.5f + 2 + 3 + 4 + 6 + 8);
}

TEST(PointTable, NormalizeToPeak) {
    ResultPtr p;
    TSpectrum* s = p.r->Spectrum;
    s->Count = 5;
    s->StartNm = 500;
    s->EndNm = 504;
    s->Scale = 1;
    const float v[] = {1, 4, 2, 4, 0};
    for (int i = 0; i < 5; ++i) s->Values[i] = v[i];
    EXPECT_EQ(DevNormalizeToPeak(p.r), s);
    EXPECT_FLOAT_EQ(s->Values[0], 0.25f);
    EXPECT_FLOAT_EQ(s->Values[3], 1);
    EXPECT_FLOAT_EQ(s->Scale, 4);
    EXPECT_FLOAT_EQ(p.r->PeakValue, 4);
    EXPECT_FLOAT_EQ(p.r->PeakWl, 501);  // the first highest value

    for (int i = 0; i < 5; ++i) s->Values[i] = 0;
    DevNormalizeToPeak(p.r);
    EXPECT_FLOAT_EQ(s->Scale, 1);
    EXPECT_FLOAT_EQ(p.r->PeakValue, 1);
    EXPECT_FLOAT_EQ(p.r->PeakWl, 500);
}

TEST(PointTable, SinglePeakTellsWhiteFromColour) {
    struct Case {
        const char* name;
        int expected;
    } cases[] = {{"CIE_LED-B1", 0},
                 {"CIE_LED-B3", 0},
                 {"GAUSS_PC_LED", 0},
                 {"GAUSS_RGB_LED", 0},
                 {"CIE_LED-V1", 0}};
    ResultPtr p;
    for (const Case& c : cases) {
        const testdata::PointList spectrum = testdata::readSpectrum(c.name);
        ASSERT_EQ(spectrum.wavelength.size(), 401u) << c.name;
        setRaw(p.r, spectrum);
        std::int32_t single = -1;
        DevIsSinglePeak(p.r, &single);
        EXPECT_EQ(single, c.expected) << c.name;
    }
    // A single-colour LED (a Gaussian line), alone and with a side bump
    // below a tenth of its peak.
    testdata::PointList line;
    for (int w = 380; w <= 780; ++w) {
        line.wavelength.push_back(static_cast<float>(w));
        line.value.push_back(static_cast<float>(gauss(w, 530, 12)));
    }
    setRaw(p.r, line);
    std::int32_t single = -1;
    DevIsSinglePeak(p.r, &single);
    EXPECT_EQ(single, 1);
    for (int i = 0; i < 401; ++i)
        line.value[i] += static_cast<float>(0.08 * gauss(380 + i, 650, 15));
    setRaw(p.r, line);
    DevIsSinglePeak(p.r, &single);
    EXPECT_EQ(single, 1);
    for (int i = 0; i < 401; ++i)
        line.value[i] += static_cast<float>(0.05 * gauss(380 + i, 650, 15));
    setRaw(p.r, line);
    DevIsSinglePeak(p.r, &single);
    EXPECT_EQ(single, 0);
}

TEST(PointTable, SinglePeakOnDegenerateTables) {
    ResultPtr p;
    std::int32_t single = -1;
    for (int count : {0, 1, 6, -3, kRawPointCapacity + 100}) {
        p.r->RawCount = count;
        single = -1;
        DevIsSinglePeak(p.r, &single);
        EXPECT_EQ(single, 1) << count;  // no second maximum in an empty or flat table
    }
}
