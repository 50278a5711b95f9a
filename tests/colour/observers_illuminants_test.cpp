// Observers and illuminants by code, and the spectra computed from a colour
// temperature.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "colour/colour_spaces.h"
#include "colour/converter.h"
#include "colour/data/raw_tables.h"
#include "colour/illuminants.h"
#include "colour/interpolation.h"
#include "colour/observers.h"
#include "colour/std_tables.h"

namespace {

std::unique_ptr<TSpectrum> filledSpectrum(float value) {
    auto s = std::make_unique<TSpectrum>();
    s->Count = 3;
    s->StartNm = 1;
    s->EndNm = 3;
    s->Scale = 7;
    s->Span = 9;
    s->Step = 9;
    for (float& v : s->Values) v = value;
    return s;
}

bool sameBytes(const TSpectrum& a, const TSpectrum& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// X, Y, Z (Y = 1) of an illuminant table with the 1-nm CIE 1931 functions,
// the table read linearly on its 5-nm grid, 360-830 nm.
void whitePointOf(const TSpectrum* table, double white[3]) {
    double sum[3] = {0, 0, 0};
    for (int w = 360; w <= 830; ++w) {
        float s = 0;
        SpcValueAt(table, &s, static_cast<float>(w));
        for (int j = 0; j < 3; ++j)
            sum[j] += s * SpcObserverTable(kObserverCie1931, j)->Values[w - 360];
    }
    for (int j = 0; j < 3; ++j) white[j] = sum[j] / sum[1];
}

}  // namespace

TEST(Observers, GetObserverCopiesWholeRecords) {
    auto x = std::make_unique<TSpectrum>(), y = std::make_unique<TSpectrum>(),
         z = std::make_unique<TSpectrum>();
    for (TObserverType code :
         {kObserverDefault, kObserverCie1931, kObserverCie1964, kObserverJuddVos1978}) {
        SCOPED_TRACE(code);
        ASSERT_EQ(SpcGetObserver(x.get(), y.get(), z.get(), code), 0);
        EXPECT_TRUE(sameBytes(*x, *SpcObserverTable(code, 0)));
        EXPECT_TRUE(sameBytes(*y, *SpcObserverTable(code, 1)));
        EXPECT_TRUE(sameBytes(*z, *SpcObserverTable(code, 2)));
    }
    ASSERT_EQ(SpcGetObserver(x.get(), y.get(), z.get(), kObserverDefault), 0);
    auto y3 = std::make_unique<TSpectrum>();
    ASSERT_EQ(SpcGetObserver(x.get(), y3.get(), z.get(), kObserverCie1931), 0);
    EXPECT_TRUE(sameBytes(*y, *y3));
    EXPECT_EQ(y->Values[555 - 360], 1.0f);
    ASSERT_EQ(SpcGetObserver(x.get(), y.get(), z.get(), kObserverCie1964), 0);
    EXPECT_EQ(y->Values[555 - 360], 0.99911f);
    ASSERT_EQ(SpcGetObserver(x.get(), y.get(), z.get(), kObserverJuddVos1978), 0);
    EXPECT_EQ(y->Count, 90);
    EXPECT_EQ(y->EndNm, 825.0f);
}

// Observers known by four rows each: the tables hold those rows exactly on
// their own grids, and the converter integrates with them.
TEST(Observers, LeastTablesThroughTheKnownRows) {
    const struct {
        TObserverType code;
        int count;
        float first, last, step;
        float rows[4][4];  // nm, x-bar, y-bar, z-bar
    } cases[] = {
        {kObserverStilesBurch1955,
         69,
         390,
         730,
         5,
         {{390, 0.005035f, 0.000021f, 0.023163f},
          {555, 0.50088f, 0.970171f, 0.028764f},
          {600, 1.07163f, 0.651257f, -0.01427f},
          {730, 0.001136f, 0.000422f, -0.000023f}}},
        {kObserverCie1964Aligned,
         471,
         360,
         830,
         1,
         {{360, 0, 0, 0},
          {555, 0.527852f, 0.964083f, 0.025874f},
          {600, 1.06358f, 0.65554f, -0.012259f},
          {830, 0.000001f, 0.000001f, 0}}},
        {kObserverShawFairchild1997,
         61,
         400,
         700,
         5,
         {{400, 0.0500351f, 0.000734392f, 0.193468f},
          {555, 0.508167f, 0.960848f, 0.0269446f},
          {600, 1.0752f, 0.657494f, -0.0160636f},
          {700, 0.0081198f, 0.00362856f, -0.000252957f}}},
    };
    auto f = std::make_unique<TSpectrum[]>(3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_EQ(SpcGetObserver(&f[0], &f[1], &f[2], c.code), 0);
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(f[j].Count, c.count);
            EXPECT_EQ(f[j].StartNm, c.first);
            EXPECT_EQ(f[j].EndNm, c.last);
            EXPECT_EQ(f[j].Scale, 1.0f);
            for (const auto& row : c.rows)
                EXPECT_NEAR(f[j].Values[static_cast<int>((row[0] - c.first) / c.step)], row[j + 1],
                            1e-7f)
                    << row[0] << " function " << j;
        }
        // z-bar is negative from 600 nm on, where the rows are.
        EXPECT_LT(f[2].Values[static_cast<int>((650 - c.first) / c.step)], 0.0f);
        // Six decimals for the aligned 10 degree table.
        if (c.code == kObserverCie1964Aligned) {
            for (int i = 0; i < c.count; ++i)
                for (int j = 0; j < 3; ++j)
                    EXPECT_EQ(f[j].Values[i],
                              static_cast<float>(std::round(f[j].Values[i] * 1e6) / 1e6))
                        << i;
        }
        // Equal energy through the converter: finite, y-bar's sum as Y.
        const TSpectrum* ybar = SpcObserverTable(c.code, 1);
        ASSERT_NE(ybar, nullptr);
        TSpectrum flat{};
        flat.Count = 471;
        flat.StartNm = 360;
        flat.EndNm = 830;
        flat.Scale = 1;
        for (int i = 0; i < 471; ++i) flat.Values[i] = 1.0f;
        float xyz[3] = {0, 0, 0};
        ASSERT_EQ(SpcSpectrumToXyz(xyz, c.code, nullptr, kIlluminantNone, 0.0f, &flat), 0);
        for (float v : xyz) EXPECT_TRUE(std::isfinite(v));
        EXPECT_GT(xyz[1], 0.0f);
    }
}

// Refused codes leave the buffers untouched: none, custom, the converter-only
// camera curves and unknown codes.
TEST(Observers, RefusedCodesCopyNothing) {
    for (TObserverType code :
         {kObserverNone, kObserverCustom, kObserverTlciCamera, 10u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(code);
        auto x = filledSpectrum(5), y = filledSpectrum(5), z = filledSpectrum(5);
        auto before = filledSpectrum(5);
        EXPECT_EQ(SpcGetObserver(x.get(), y.get(), z.get(), code), 1);
        EXPECT_TRUE(sameBytes(*x, *before));
        EXPECT_TRUE(sameBytes(*y, *before));
        EXPECT_TRUE(sameBytes(*z, *before));
    }
    auto x = filledSpectrum(5), y = filledSpectrum(5);
    EXPECT_EQ(SpcGetObserver(x.get(), y.get(), nullptr, kObserverCie1931), 1);
}

TEST(Observers, Names) {
    const struct {
        TObserverType code;
        const char* name;
    } cases[] = {
        {0, "CIE 1931 2 degree observer"},
        {1, "No observer"},
        {2, "Custom observer"},
        {3, "CIE 1931 2 degree observer"},
        {4, "CIE 1964 10 degree observer"},
        {5, "Stiles & Burch 1955 2 degree observer (aligned)"},
        {6, "Judd & Voss 1978 2 degree observer"},
        {7, "CIE 1964 10 degree observer (aligned)"},
        {8, "Shaw & Fairchild 1997 2 degree observer"},
        {9, "Unknown observer"},
        {1000, "Unknown observer"},
    };
    for (const auto& c : cases) EXPECT_STREQ(SpcObserverName(c.code), c.name) << c.code;
}

TEST(Illuminants, NamesAndBoundedCopy) {
    const struct {
        TIlluminantType code;
        const char* name;
    } cases[] = {{0, "Unknown"},    {1, "Unknown"},  {2, "Unknown"},
                 {3, "A"},          {4, "C"},        {5, "D50"},
                 {8, "D75"},        {9, "E"},        {10, "F1"},
                 {19, "F10"},       {21, "F12"},     {22, "Pelicoscan"},
                 {23, "RX160N"},    {24, "RX160N1"}, {25, "Daylight"},
                 {26, "Planckian"}, {27, "Unknown"}, {0xFFFFFFFFu, "Unknown"}};
    for (const auto& c : cases) {
        char buffer[32];
        std::memset(buffer, 'x', sizeof buffer);
        SpcIlluminantName(c.code, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.name) << c.code;
        EXPECT_STREQ(SpcIlluminantNameText(c.code), c.name) << c.code;
    }
    char small[4] = {'x', 'x', 'x', 'x'};
    SpcIlluminantName(kIlluminantPlanckian, small, sizeof small);
    EXPECT_STREQ(small, "Pla");
    SpcIlluminantName(kIlluminantA, small, 0);  // nothing written
    EXPECT_STREQ(small, "Pla");
    SpcIlluminantName(kIlluminantA, nullptr, 10);
}

// The tabled white points are what the tables integrate to, within 2e-4
// (X/Y and Z/Y). Exceptions: F10 keeps the published chromaticity (0.34609,
// 0.35986), which the published F10 table misses by 0.0016 in X and 0.0054
// in Z; C's table gives Z 5e-4 below the published C chromaticity; E is
// (1, 1, 1) by definition.
TEST(Illuminants, WhitePointsMatchTheirTables) {
    for (TIlluminantType code = 0; code <= kIlluminantF12; ++code) {
        if (code == kIlluminantNone || code == kIlluminantCustom) continue;
        SCOPED_TRACE(SpcIlluminantNameText(code) + std::string(" ") + std::to_string(code));
        const TIlluminantInfo* info = SpcIlluminantInfo(code);
        ASSERT_NE(info, nullptr);
        ASSERT_TRUE(info->HasWhitePoint);
        double white[3];
        whitePointOf(SpcIlluminantTable(code), white);
        double tolerance[3] = {2e-4, 0, 2e-4};
        if (code == kIlluminantF12 - 2) {  // F10
            EXPECT_NEAR(white[0], info->White[0] + 0.0016, 1e-4);
            EXPECT_NEAR(white[2], info->White[2] + 0.0054, 1e-4);
            double sum = info->White[0] + 1 + info->White[2];
            EXPECT_NEAR(info->White[0] / sum, 0.34609, 2e-6);
            EXPECT_NEAR(1 / sum, 0.35986, 2e-6);
            continue;
        }
        if (code == kIlluminantC) tolerance[2] = 6e-4;  // published C table vs. its chromaticity
        if (code == kIlluminantE)
            tolerance[2] = 4e-4;  // (1, 1, 1) by definition; z-bar sums a little higher
        EXPECT_NEAR(white[0], info->White[0], tolerance[0]);
        EXPECT_EQ(info->White[1], 1.0f);
        EXPECT_NEAR(white[2], info->White[2], tolerance[2]);
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(info->White100[k], info->White[k] * 100);
    }
}

TEST(Illuminants, InfoOfCodesWithoutTables) {
    EXPECT_EQ(SpcIlluminantInfo(27), nullptr);
    const TIlluminantInfo* none = SpcIlluminantInfo(kIlluminantNone);
    EXPECT_FALSE(none->HasNominalCct);
    EXPECT_FALSE(none->HasWhitePoint);
    const TIlluminantInfo* xenon = SpcIlluminantInfo(kIlluminantXenon);
    EXPECT_FALSE(xenon->HasNominalCct);
    EXPECT_FLOAT_EQ(xenon->White[2], 1.37258f);
    const TIlluminantInfo* rx = SpcIlluminantInfo(kIlluminantRx160n1);
    EXPECT_EQ(rx->NominalCct, 8000.0f);
    EXPECT_EQ(rx->White[1], 0.0f);
    EXPECT_EQ(SpcIlluminantInfo(kIlluminantD65)->NominalCct, 6504.0f);
    EXPECT_EQ(SpcIlluminantInfo(kIlluminantDefault)->NominalCct, 5003.0f);
    EXPECT_FALSE(SpcIlluminantInfo(kIlluminantPlanckian)->HasWhitePoint);
}

TEST(Illuminants, PlanckSpectrum) {
    // 100 at 560 nm at every accepted temperature, finite and non-negative
    // everywhere, also where the exitance itself no longer fits a float
    // (below about 200 K).
    for (float t : {100.0f, 150.0f, 300.0f, 1000.0f, 2856.0f, 6504.0f, 20000.0f, 1000000.0f}) {
        SCOPED_TRACE(t);
        TSpectrum s{};
        ASSERT_EQ(SpcPlanckSpectrum(&s, t), 0);
        EXPECT_EQ(s.Count, 107);
        EXPECT_EQ(s.StartNm, 300.0f);
        EXPECT_EQ(s.EndNm, 830.0f);
        EXPECT_EQ(s.Scale, 1.0f);
        EXPECT_EQ(s.Step, 5.0f);
        EXPECT_EQ(s.Span, 530.0f);
        EXPECT_FLOAT_EQ(s.Values[52], 100.0f);
        for (int i = 0; i < 107; ++i) {
            EXPECT_TRUE(std::isfinite(s.Values[i])) << i;
            EXPECT_GE(s.Values[i], 0.0f) << i;
        }
    }
    // At 2856 K the shape is illuminant A's (A is defined with c2 = 1.435e-2,
    // which moves the ends by up to 2 %).
    TSpectrum p{};
    ASSERT_EQ(SpcPlanckSpectrum(&p, 2856), 0);
    for (int i = 0; i < 107; i += 10)
        EXPECT_NEAR(p.Values[i], lumora_data::kData_cie_a_5nm[i][1],
                    0.025 * lumora_data::kData_cie_a_5nm[i][1]);
    // The spectrum is the radiance ratio.
    double ratio = static_cast<double>(SpcPlanckRadiance(400, 2856) / SpcPlanckRadiance(560, 2856));
    EXPECT_NEAR(p.Values[20], 100 * ratio, 1e-4 * p.Values[20]);
    EXPECT_NEAR(static_cast<double>(SpcPlanckRadiance(560, 5000)),
                3.74183e-16 * std::pow(5.6e-7, -5) / std::expm1(0.014388 / (5.6e-7 * 5000)),
                1e-6 * 3e13);
}

// The exitance in long double, as the generators have always computed it:
// the values the double form must reproduce.
long double exitanceLongDouble(long double lambdaM, long double t) {
    const long double l2 = lambdaM * lambdaM;
    return 3.74183e-16L / (l2 * l2 * lambdaM) / std::expm1(0.014388L / (t * lambdaM));
}

// The Planck spectrum and the Planckian chromaticity are computed in double
// where that gives the float of the long double form, and in long double
// where it does not: either way every value equals the long double one to
// the bit, over temperatures that cover both generators' range densely.
TEST(Illuminants, PlanckValuesEqualTheLongDoubleFormToTheBit) {
    const TCmf5nmTable& cmf = SpcCie1931Cmf5nm();
    int checked = 0;
    for (double td = 95.0; td <= 1000000.0; td *= 1.0021) {
        const float t = static_cast<float>(td);
        SCOPED_TRACE(t);
        TSpectrum s{};
        if (SpcPlanckSpectrum(&s, t) == 0) {
            const float m560 = static_cast<float>(exitanceLongDouble(5.6e-7f, t));
            if (std::isnormal(m560)) {
                for (int i = 0; i < 107; ++i) {
                    const float lambda =
                        static_cast<float>((300.0L + i * (830.0L - 300.0L) / 106.0L) * 1e-9L);
                    const float m = static_cast<float>(exitanceLongDouble(lambda, t));
                    const float v = static_cast<float>(m / (m560 * 0.01L));
                    ASSERT_EQ(std::memcmp(&v, &s.Values[i], sizeof v), 0) << "point " << i;
                }
                ++checked;
            }
        }
        long double sx = 0, sy = 0, sz = 0;
        int row = 0;
        for (float nm = 380.0f; nm < 780.1f; nm += 5.0f, ++row) {
            const long double m = exitanceLongDouble(static_cast<long double>(nm) * 1e-9L, t);
            sx += m * cmf.Rows[row][0];
            sy += m * cmf.Rows[row][1];
            sz += m * cmf.Rows[row][2];
        }
        const long double sum = sx + sy + sz;
        if (sum > 0 && std::isfinite(static_cast<double>(sum))) {
            const float expect[3] = {static_cast<float>(sx / sum), static_cast<float>(sy / sum),
                                     static_cast<float>(sz / sum)};
            float got[3];
            SpcPlanckXy(t, &got[0], &got[1], &got[2]);
            ASSERT_EQ(std::memcmp(expect, got, sizeof got), 0);
        }
    }
    EXPECT_GT(checked, 3000);
}

// A value whose neighbourhood holds a float rounding boundary is not given
// a float; one well inside is.
TEST(Illuminants, FloatOfEveryNearRefusesValuesCloseToARoundingBoundary) {
    float f = 0;
    EXPECT_TRUE(SpcFloatOfEveryNear(1.25, 100.0, &f));
    EXPECT_EQ(f, 1.25f);
    const double mid = (1.0 + static_cast<double>(std::nextafter(1.0f, 2.0f))) / 2.0;
    EXPECT_FALSE(SpcFloatOfEveryNear(mid, 0.0, &f));
    EXPECT_FALSE(SpcFloatOfEveryNear(mid * (1 + 0x1p-45), 1000.0, &f));
    EXPECT_TRUE(SpcFloatOfEveryNear(mid * (1 + 0x1p-30), 1000.0, &f));
    EXPECT_EQ(f, std::nextafter(1.0f, 2.0f));
    EXPECT_FALSE(SpcFloatOfEveryNear(std::nan(""), 1.0, &f));
    EXPECT_FALSE(SpcFloatOfEveryNear(1e300, 1.0, &f));
    EXPECT_FALSE(SpcFloatOfEveryNear(1e-45, 1.0, &f));
}

TEST(Illuminants, GeneratorsRefuseTemperaturesOutsideTheirRange) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        int (*generate)(TSpectrum*, float);
        float t;
        int result;
    };
    const Case cases[] = {
        {"planck", SpcPlanckSpectrum, 0.999f, 1},
        {"planck", SpcPlanckSpectrum, 1.0f, 1},
        {"planck", SpcPlanckSpectrum, 50.0f, 1},
        {"planck", SpcPlanckSpectrum, 100.0f, 0},
        {"planck", SpcPlanckSpectrum, 1000000.0f, 0},
        {"planck", SpcPlanckSpectrum, 1000001.0f, 1},
        {"planck", SpcPlanckSpectrum, -5.0f, 1},
        {"planck", SpcPlanckSpectrum, nan, 1},
        {"daylight", SpcDaylightSpectrum, 999.0f, 1},
        {"daylight", SpcDaylightSpectrum, 1000.0f, 0},
        {"daylight", SpcDaylightSpectrum, 35000.0f, 0},
        {"daylight", SpcDaylightSpectrum, 35001.0f, 1},
        {"daylight", SpcDaylightSpectrum, nan, 1},
        {"blend", SpcTm30ReferenceBlend, 3999.0f, 1},
        {"blend", SpcTm30ReferenceBlend, 4000.0f, 0},
        {"blend", SpcTm30ReferenceBlend, 5000.0f, 0},
        {"blend", SpcTm30ReferenceBlend, 5001.0f, 1},
        {"blend", SpcTm30ReferenceBlend, nan, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.t));
        auto out = filledSpectrum(3), before = filledSpectrum(3);
        EXPECT_EQ(c.generate(out.get(), c.t), c.result);
        if (c.result != 0) {
            EXPECT_TRUE(sameBytes(*out, *before));
        } else {
            EXPECT_EQ(out->Count, 107);
        }
        EXPECT_EQ(c.generate(nullptr, c.t), 1);
    }
}

// The daylight generator reproduces the published D65 and D50 tables within
// 0.03 at every 5-nm point from 300 to 830 nm.
TEST(Illuminants, DaylightReproducesD65AndD50) {
    const struct {
        float t;
        const float (*table)[2];
    } cases[] = {{6504, lumora_data::kData_cie_d65_5nm}, {5003, lumora_data::kData_cie_d50_5nm}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        TSpectrum s{};
        ASSERT_EQ(SpcDaylightSpectrum(&s, c.t), 0);
        EXPECT_EQ(s.Count, 107);
        EXPECT_EQ(s.Scale, 1.0f);
        EXPECT_EQ(s.Step, 5.0f);
        for (int i = 0; i < 107; ++i) EXPECT_NEAR(s.Values[i], c.table[i][1], 0.03) << 300 + 5 * i;
    }
    // The two chromaticity formulas meet at 7000 K: the spectra on both sides
    // of the switch differ by no more than the tiny temperature step.
    TSpectrum below{}, at{};
    ASSERT_EQ(SpcDaylightSpectrum(&below, std::nextafter(7000.0f, 0.0f)), 0);
    ASSERT_EQ(SpcDaylightSpectrum(&at, 7000.0f), 0);
    for (int i = 0; i < 107; ++i) EXPECT_NEAR(below.Values[i], at.Values[i], 2e-3) << i;
}

TEST(Illuminants, Tm30BlendMixesPlanckianAndDaylight) {
    TSpectrum p{}, d{}, b{};
    for (float t : {4000.0f, 4500.0f, 4750.0f, 5000.0f}) {
        SCOPED_TRACE(t);
        ASSERT_EQ(SpcPlanckSpectrum(&p, t), 0);
        ASSERT_EQ(SpcDaylightSpectrum(&d, t), 0);
        ASSERT_EQ(SpcTm30ReferenceBlend(&b, t), 0);
        float w = (5000 - t) / 1000;
        EXPECT_EQ(b.Count, 107);
        EXPECT_EQ(b.Step, 5.0f);
        for (int i = 0; i < 107; ++i)
            EXPECT_NEAR(b.Values[i], w * p.Values[i] + (1 - w) * d.Values[i], 1e-4) << i;
    }
}
