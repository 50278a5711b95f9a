#include "colour/interpolation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

// A heap spectrum (the record is 4 KB) on start..end with the given values
// of f(i); Span and Step as given.
std::unique_ptr<TSpectrum> makeSpectrum(int count, float start, float end, float span, float step,
                                        float (*f)(int)) {
    auto s = std::make_unique<TSpectrum>();
    std::memset(s.get(), 0, sizeof(TSpectrum));
    s->Count = count;
    s->StartNm = start;
    s->EndNm = end;
    s->Scale = 1;
    s->Span = span;
    s->Step = step;
    for (int i = 0; i < count; ++i) s->Values[i] = f(i);
    return s;
}

float ramp(int i) { return 10.0f + 3.0f * i + 0.25f * i * i; }

// A 1-nm spectrum 380..780 with Span and Step 0, as measured.
std::unique_ptr<TSpectrum> measured() { return makeSpectrum(401, 380, 780, 0, 0, ramp); }
// A 5-nm table 380..780 with its grid set.
std::unique_ptr<TSpectrum> table5(float span = 400, float step = 5) {
    return makeSpectrum(81, 380, 780, span, step, ramp);
}

}  // namespace

TEST(Interpolation, OneNanometreIsReadDirectly) {
    auto s = measured();
    float v = -1;
    EXPECT_EQ(SpcLookup(s.get(), &v, 383.7f), 1);
    EXPECT_EQ(v, s->Values[3]);
    // At the end the last sample is read, each sample once.
    EXPECT_EQ(SpcLookup(s.get(), &v, 780), 1);
    EXPECT_EQ(v, s->Values[400]);
    // A step of exactly 1 nm (and finer) reads the same way.
    s->Span = 400;
    s->Step = 1;
    EXPECT_EQ(SpcLookup(s.get(), &v, 383.7f), 1);
    EXPECT_EQ(v, s->Values[3]);
    s->Step = 0.5f;
    EXPECT_EQ(SpcLinearLookup(s.get(), &v, 390.9f), 1);
    EXPECT_EQ(v, s->Values[10]);
}

TEST(Interpolation, TableWithoutGridIsReadAsOneNanometre) {
    // A 5-nm table stored with Span and Step 0 is read by the direct path,
    // its samples taken 1 nm apart; with its grid it is read at 5 nm.
    auto t = table5(0, 0);
    float v = 0;
    EXPECT_EQ(SpcLookup(t.get(), &v, 382.0f), 1);
    EXPECT_EQ(v, t->Values[2]);
    EXPECT_EQ(lookupOnGrid(t.get(), gridOf(t.get()), &v, 562.0f), 1);
    EXPECT_NEAR(v, 0.6 * t->Values[36] + 0.4 * t->Values[37], 1e-3);
    // The table itself was not given a grid.
    EXPECT_EQ(t->Span, 0);
    EXPECT_EQ(t->Step, 0);
}

TEST(Interpolation, LinearBelowFivePointZeroOne) {
    auto t = table5();
    float v = 0;
    EXPECT_EQ(SpcLookup(t.get(), &v, 562.0f), 1);
    EXPECT_NEAR(v, 0.6 * t->Values[36] + 0.4 * t->Values[37], 1e-3);
    // At a node the node's value, at the last node the last value.
    EXPECT_EQ(SpcLookup(t.get(), &v, 565.0f), 1);
    EXPECT_NEAR(v, t->Values[37], 1e-3);
    EXPECT_EQ(SpcLookup(t.get(), &v, 780.0f), 1);
    EXPECT_FLOAT_EQ(v, t->Values[80]);
    // Outside the range: 0 with result 0.
    for (float x : {379.9f, 800.0f, NAN}) {
        v = 7;
        EXPECT_EQ(SpcLookup(t.get(), &v, x), 0) << x;
        EXPECT_EQ(v, 0) << x;
    }
    // Negative entries pass the linear lookup unchanged.
    t->Values[36] = t->Values[37] = -2;
    EXPECT_EQ(SpcLookup(t.get(), &v, 562.0f), 1);
    EXPECT_FLOAT_EQ(v, -2);
}

TEST(Interpolation, CubicAboveFivePointZeroOne) {
    // A cubic polynomial on a 12-nm grid is reproduced exactly inside.
    auto cubic = [](double x) { return 5 + 0.1 * x - 0.002 * x * x + 0.00001 * x * x * x; };
    auto t = makeSpectrum(31, 380, 740, 360, 12, [](int) { return 0.0f; });
    for (int i = 0; i < 31; ++i) t->Values[i] = static_cast<float>(cubic(12.0 * i));
    float v = 0;
    for (float x : {400.0f, 431.5f, 600.25f, 700.0f}) {
        EXPECT_EQ(SpcLookup(t.get(), &v, x), 1) << x;
        EXPECT_NEAR(v, cubic(x - 380.0), 1e-3) << x;
    }
    // 20 nm above the end: the value at the end with result 0; a 5-nm table
    // gives 0 there.
    EXPECT_EQ(SpcLookup(t.get(), &v, 760.0f), 0);
    EXPECT_NEAR(v, t->Values[30], 1e-3);
    EXPECT_EQ(SpcLookup(t.get(), &v, 360.0f), 0);
    EXPECT_NEAR(v, t->Values[0], 1e-3);
    auto t5 = table5();
    EXPECT_EQ(SpcLookup(t5.get(), &v, 800.0f), 0);
    EXPECT_EQ(v, 0);
}

TEST(Interpolation, CubicDipBelowZeroReadsZero) {
    // Samples 10, 0, 0, 10: the polynomial is -1.25 halfway between the zeros.
    auto t =
        makeSpectrum(4, 400, 436, 36, 12, [](int i) { return i == 1 || i == 2 ? 0.0f : 10.0f; });
    float v = -1;
    EXPECT_EQ(SpcCubicLookup(t.get(), &v, 418.0f), 1);
    EXPECT_EQ(v, 0);
}

TEST(Interpolation, CountOneOrZeroNeverReadsOutside) {
    // Scale sits just before Values: a read of index -1 would show it.
    for (bool cubic : {false, true}) {
        auto one = makeSpectrum(1, 500, 500, 0, cubic ? 12 : 0, [](int) { return 4.0f; });
        one->Scale = 77;
        float v = 0;
        EXPECT_EQ(SpcLookup(one.get(), &v, 500.0f), 1);
        EXPECT_EQ(v, 4.0f);
        EXPECT_EQ(SpcSampleAt(one.get(), &v, 500.0f), 1);
        EXPECT_EQ(v, 4.0f);
        auto none = makeSpectrum(0, 500, 500, 0, cubic ? 12 : 0, [](int) { return 0.0f; });
        none->Scale = 77;
        v = 3;
        EXPECT_EQ(SpcLookup(none.get(), &v, 500.0f), 0);
        EXPECT_EQ(v, 0);
        EXPECT_EQ(SpcSampleAt(none.get(), &v, 500.0f), 0);
        EXPECT_EQ(v, 0);
    }
    // A spectrum with two samples (the cubic reads its nodes from both).
    auto two = makeSpectrum(2, 500, 512, 12, 12, [](int i) { return 1.0f + i; });
    float v = 0;
    EXPECT_EQ(SpcCubicLookup(two.get(), &v, 506.0f), 1);
    EXPECT_NEAR(v, 1.5, 1e-4);
}

TEST(Interpolation, InconsistentGridStaysInside) {
    // A stale span much shorter than the range must not index past the count.
    auto t = table5(100, 5);
    float v = 0;
    EXPECT_EQ(SpcLookup(t.get(), &v, 770.0f), 1);
    EXPECT_EQ(v, t->Values[80]);
    t->Step = 12;
    EXPECT_EQ(SpcLookup(t.get(), &v, 770.0f), 1);
    EXPECT_TRUE(std::isfinite(v));
    t->Span = 0;
    EXPECT_EQ(SpcLookup(t.get(), &v, 770.0f), 1);
    EXPECT_TRUE(std::isfinite(v));
}

TEST(Interpolation, ValueAtDividesByScale) {
    auto t = table5();
    t->Scale = 100;
    float raw = 0, v = 0;
    EXPECT_EQ(SpcLookup(t.get(), &raw, 562.0f), 1);
    EXPECT_EQ(SpcValueAt(t.get(), &v, 562.0f), 1);
    EXPECT_FLOAT_EQ(v, raw / 100);
    EXPECT_FLOAT_EQ(SpcLookupValue(t.get(), 562.0f), raw);
    EXPECT_EQ(SpcLinearValueAt(t.get(), &v, 562.0f), 1);
    EXPECT_FLOAT_EQ(v, raw / 100);
    // A zeroed scale is read as 1, never as a division by zero.
    t->Scale = 0;
    EXPECT_EQ(SpcValueAt(t.get(), &v, 562.0f), 1);
    EXPECT_FLOAT_EQ(v, raw);
}

TEST(Interpolation, SampleAtReadsWithoutInterpolation) {
    auto t = table5();
    float v = 0;
    EXPECT_EQ(SpcSampleAt(t.get(), &v, 383.9f), 1);
    EXPECT_EQ(v, t->Values[3]);
    EXPECT_EQ(SpcSampleAt(t.get(), &v, 300.0f), 0);
    EXPECT_EQ(v, t->Values[0]);
    // Above the end the nearer end is read, clamped to the last sample.
    EXPECT_EQ(SpcSampleAt(t.get(), &v, 900.0f), 0);
    EXPECT_EQ(v, t->Values[80]);
}

TEST(Interpolation, ApplyScaleFoldsTheDivisor) {
    auto t = table5();
    t->Scale = 20;
    const float v3 = t->Values[3];
    EXPECT_EQ(SpcApplyScale(t.get()), 81);
    EXPECT_FLOAT_EQ(t->Values[3], v3 / 20);
    EXPECT_EQ(t->Scale, 1);
}

TEST(Interpolation, ResampleLike) {
    // Equal layouts: values copied, then multiplied by layout / source scale.
    auto a = table5();
    auto b = table5();
    a->Scale = 100;
    b->Scale = 1;
    TSpectrum r = SpcResampleLike(a.get(), b.get());
    EXPECT_EQ(r.Count, 81);
    EXPECT_EQ(r.Scale, 100);
    EXPECT_FLOAT_EQ(r.Values[10], b->Values[10] * 100);
    r = SpcResampleLike(b.get(), a.get());
    EXPECT_EQ(r.Scale, 1);
    EXPECT_FLOAT_EQ(r.Values[10], a->Values[10] * 0.01f);

    // A 5-nm source on a 1-nm layout is interpolated, span and step set.
    auto layout = measured();
    TSpectrum m = SpcResampleLike(layout.get(), b.get());
    EXPECT_EQ(m.Count, 401);
    EXPECT_FLOAT_EQ(m.Span, 400);
    EXPECT_FLOAT_EQ(m.Step, 1);
    EXPECT_NEAR(m.Values[182], 0.6 * b->Values[36] + 0.4 * b->Values[37], 1e-3);
    EXPECT_NEAR(m.Values[185], b->Values[37], 1e-3);
}

TEST(Interpolation, BuildSpectrumFromConstTable) {
    // A 5-nm table as stored: Span and Step 0, divisor in the scale.
    auto t = table5(0, 0);
    t->Scale = 100;
    TSpectrum before;
    std::memcpy(&before, t.get(), sizeof before);
    auto target = std::make_unique<TSpectrum>();
    SpcBuildSpectrum(target.get(), t.get(), 1.0f);
    EXPECT_EQ(target->Count, 401);
    EXPECT_EQ(target->StartNm, 380);
    EXPECT_EQ(target->EndNm, 780);
    EXPECT_EQ(target->Scale, 100);
    EXPECT_EQ(target->Step, 1);
    EXPECT_EQ(target->Span, 400);
    for (int i = 0; i < 81; ++i)
        EXPECT_NEAR(target->Values[5 * i], t->Values[i], 1e-5 * t->Values[i]) << i;
    EXPECT_NEAR(target->Values[182], 0.6 * t->Values[36] + 0.4 * t->Values[37], 1e-3);
    // The shared table is only read.
    EXPECT_EQ(std::memcmp(&before, t.get(), sizeof before), 0);
}

// A thread keeps where the points of its last linear build fall: builds of
// other tables, ranges and steps in turn equal those of a thread that builds
// each of them first.
TEST(Interpolation, BuildSpectrumInTurnEqualsEachBuildAlone) {
    auto a = table5(0, 0);
    auto b = table5();
    b->StartNm = 300;
    b->EndNm = 830;
    b->Count = 107;
    b->Span = b->Step = 0;
    for (int i = 0; i < 107; ++i) b->Values[i] = 1.0f + 0.37f * static_cast<float>(i % 11);
    struct Build {
        const TSpectrum* table;
        float step;
    };
    const std::vector<Build> builds = {{a.get(), 1.0f}, {b.get(), 1.0f}, {a.get(), 3.0f},
                                       {b.get(), 2.5f}, {a.get(), 1.0f}, {b.get(), 1.0f}};
    std::vector<TSpectrum> alone(builds.size());
    for (std::size_t k = 0; k < builds.size(); ++k)
        std::thread([&] { SpcBuildSpectrum(&alone[k], builds[k].table, builds[k].step); }).join();
    for (std::size_t k = 0; k < builds.size(); ++k) {
        TSpectrum t;
        SpcBuildSpectrum(&t, builds[k].table, builds[k].step);
        ASSERT_EQ(t.Count, alone[k].Count) << k;
        EXPECT_EQ(std::memcmp(t.Values, alone[k].Values,
                              sizeof(float) * static_cast<std::size_t>(t.Count)),
                  0)
            << k;
    }
    EXPECT_NEAR(alone[1].Values[5 * 20 + 2], 0.6 * b->Values[20] + 0.4 * b->Values[21], 1e-5);
}

TEST(Interpolation, BuildSpectrumLimits) {
    auto t = table5(0, 0);
    auto target = std::make_unique<TSpectrum>();
    // 0.1 nm over 400 nm would be 4001 values: cut at the capacity.
    SpcBuildSpectrum(target.get(), t.get(), 0.1f);
    EXPECT_EQ(target->Count, kSpectrumCapacity);
    EXPECT_NEAR(target->Values[50], t->Values[1], 1e-3);
    // A step that is not above 0 builds nothing.
    for (float d : {0.0f, -1.0f, NAN}) {
        SpcBuildSpectrum(target.get(), t.get(), d);
        EXPECT_EQ(target->Count, 0) << d;
    }
    // A step that does not divide the range: trunc((end - start) / d + 1).
    SpcBuildSpectrum(target.get(), t.get(), 3.0f);
    EXPECT_EQ(target->Count, 134);
    // Building a table over itself reads it before writing.
    const float v7 = t->Values[7];
    SpcBuildSpectrum(t.get(), t.get(), 5.0f);
    EXPECT_EQ(t->Count, 81);
    EXPECT_NEAR(t->Values[7], v7, 1e-3);
}
