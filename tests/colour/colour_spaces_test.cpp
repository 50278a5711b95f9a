/*
 * Exercises the colour-space library in four groups: 3x3 matrix, vector and geometry helpers;
 * conversions from tristimulus values to chromaticities and uniform colour spaces, checked against
 * the CIE formulas; CAM02-UCS, including its batched form; and colour-difference formulas, ending
 * with the colour-system table. Expected values are either written inline or read from TSV tables
 * through tsv::read. Each batched function is compared with its one-colour counterpart by memcmp,
 * so a difference in a single bit fails. Refusals are checked through a return code of 1, and by
 * confirming that the output was left untouched.
 */
#include "colour/colour_spaces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tsv_rows.h"

namespace {

// D65 white in XYZ, scaled so that Y is 100. It serves both as the reference white and as a colour
// to convert.
const float kD65[3] = {95.047f, 100.0f, 108.883f};

SpcVec3 vec(float x, float y, float z) { return SpcVec3{{x, y, z}}; }

// Compares the vectors component by component with one absolute tolerance. A tolerance of 0
// demands exact equality, and the streamed index names the component that failed.
void expectVecNear(const SpcVec3& a, const SpcVec3& b, float tol) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tol) << "component " << i;
}

}  // namespace

// ---- vectors, matrices, geometry ----

TEST(ColourSpacesMatrix, InverseTimesMatrixIsIdentityAndAliasingIsSafe) {
    // Read as rows {2,1,0}, {-1,3,2}, {0.5,0,1}, the first-row expansion is 2*(3*1-2*0) -
    // 1*(-1*1-2*0.5) + 0 = 6 + 2 = 8. The transposed reading gives the same determinant.
    SpcMat3 m = {{2, 1, 0, -1, 3, 2, 0.5f, 0, 1}};
    SpcMat3 inv;
    ASSERT_EQ(SpcMatInverse(&inv, m), 0);
    EXPECT_NEAR(SpcMatDet(m), 2 * 3 - 1 * (-1 - 1) + 0 + 0 - 2 * 0 * 2,
                1e-5);  // 2*(3-0) - 1*(-1-1) = 8
    SpcMat3 p;
    SpcMatMul(&p, m, inv);
    // In nine stored floats the diagonal sits at indices 0, 4 and 8, which is what i % 4 == 0
    // selects.
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(p.m[i], i % 4 == 0 ? 1.0f : 0.0f, 1e-6f);
    // dst may be an input
    SpcMat3 q = m;
    // q is both the destination and the left operand. If entries were written while q was still
    // being read, later entries would use overwritten values. Matching p shows the product is
    // formed correctly under aliasing.
    SpcMatMul(&q, q, inv);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(q.m[i], p.m[i], 1e-6f);
    SpcMat3 r = inv;
    // Matching p shows that PreMul puts m on the left, in the same operand order as SpcMatMul(&p,
    // m, inv).
    SpcMatPreMul(&r, m);  // r = m inv
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(r.m[i], p.m[i], 1e-6f);
    SpcMat3 t = m;
    // An in-place transpose swaps entries 1 and 3, and entries 2 and 6. The two checks below
    // sample those swaps.
    SpcMatTranspose(&t, t);
    EXPECT_EQ(t.m[1], m.m[3]);
    EXPECT_EQ(t.m[6], m.m[2]);
    // adjugate = det * inverse
    SpcMat3 adj;
    SpcMatAdjugate(&adj, m);
    // With a determinant of 8, each adjugate entry is 8 times the matching inverse entry. The
    // tolerance absorbs float rounding.
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(adj.m[i], 8.0f * inv.m[i], 1e-5f);
}

TEST(ColourSpacesMatrix, NearSingularMatrixIsRefusedAndOutputUnchanged) {
    // A scaled identity has full rank, yet it is refused. The refusal therefore depends on the
    // size of the determinant, not on rank.
    SpcMat3 m = {{1e-3f, 0, 0, 0, 1e-3f, 0, 0, 0, 1e-3f}};  // det 1e-9
    SpcMat3 out;
    // Pre-filled with the identity, so the loop below can prove that the refused call wrote
    // nothing.
    SpcMatIdentity(&out);
    EXPECT_EQ(SpcMatInverse(&out, m), 1);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(out.m[i], i % 4 == 0 ? 1.0f : 0.0f);
}

TEST(ColourSpacesMatrix, SmallOperations) {
    SpcVec3 out;
    // Blending at 0.25 gives a + 0.25(b - a). Each step is 10 * 0.25 = 2.5, giving 2.5, 4.5 and
    // 6.5.
    SpcVecBlend(&out, vec(0, 2, 4), vec(10, 12, 14), 0.25f);
    expectVecNear(out, vec(2.5f, 4.5f, 6.5f), 1e-6f);
    SpcVecCross(&out, vec(1, 0, 0), vec(0, 1, 0));
    expectVecNear(out, vec(0, 0, 1), 0);
    // 9 + 16 + 144 = 169 is a perfect square, so the norm is exactly 13 in float.
    EXPECT_FLOAT_EQ(SpcVecNorm(vec(3, 4, 12)), 13);
    EXPECT_FLOAT_EQ(SpcVecNormSq(vec(3, 4, 12)), 169);
    // The direction runs from the second point to the first: (4,5,6) - (1,1,6) = (3,4,0), length
    // 5. Scaled to length 10 it becomes (6,8,0), and adding (1,1,6) gives (7,9,6).
    ASSERT_EQ(SpcVecSetLength(&out, vec(4, 5, 6), vec(1, 1, 6), 10), 0);
    expectVecNear(out, vec(7, 9, 6), 1e-5f);
    SpcVec3 keep = vec(9, 9, 9);
    // Coincident points give no direction, so the call returns 1 and keep stays (9,9,9).
    EXPECT_EQ(SpcVecSetLength(&keep, vec(1, 1, 1), vec(1, 1, 1), 3), 1);
    expectVecNear(keep, vec(9, 9, 9), 0);
    SpcMat3 tens;
    // The checks place a[i]*b[j] at index 3*i + j: index 5 = 3*1+2 and index 6 = 3*2+0, and both
    // products are 12.
    SpcVecTensor(&tens, vec(1, 2, 3), vec(4, 5, 6));
    EXPECT_EQ(tens.m[5], 12);  // a[1] b[2]
    EXPECT_EQ(tens.m[6], 12);  // a[2] b[0]
    float v2[2];
    const float m2[4] = {1, 2, 3, 4};
    const float x2[2] = {5, 6};
    // Taking m2 row by row: 1*5 + 2*6 = 17 and 3*5 + 4*6 = 39.
    SpcMat2MulVec(v2, m2, x2);
    EXPECT_EQ(v2[0], 17);
    EXPECT_EQ(v2[1], 39);
}

TEST(ColourSpacesGeometry, RotationTurnsSourceIntoTarget) {
    struct Case {
        SpcVec3 s, t;
    } cases[] = {
        {vec(1, 0, 0), vec(0, 2, 0)},
        {vec(1, 2, 3), vec(-2, 0.5f, 1)},
        {vec(1, 1, 0), vec(-3, -3, 0)},  // opposite: identity times the length ratio
        {vec(0, 0, 1), vec(0, 0, 5)},    // parallel
    };
    // Each source is mapped through the matrix and must land on the target. The matrix therefore
    // scales by |t|/|s| as well as turning.
    for (const auto& c : cases) {
        SpcMat3 r;
        SpcRotationMatrix(&r, c.s, c.t);
        SpcVec3 out;
        SpcMatMulVec(&out, r, c.s);
        // Opposite vectors have no single rotation axis, so the function returns a scaled identity
        // instead. For (1,1,0) to (-3,-3,0) the factor is 3*sqrt(2)/sqrt(2) = 3.
        const bool opposite = SpcVecDot(c.s, c.t) < 0;
        if (opposite) {
            const float f = SpcVecNorm(c.t) / SpcVecNorm(c.s);
            for (int i = 0; i < 9; ++i) EXPECT_NEAR(r.m[i], i % 4 == 0 ? f : 0.0f, 1e-6f);
        } else {
            expectVecNear(out, c.t, 1e-5f);
        }
    }
    SpcMat3 r;
    // A zero source has no direction, so the result is the plain identity with no scaling.
    SpcRotationMatrix(&r, vec(0, 0, 0), vec(1, 2, 3));
    for (int i = 0; i < 9; ++i) EXPECT_EQ(r.m[i], i % 4 == 0 ? 1.0f : 0.0f);
}

TEST(ColourSpacesGeometry, SegmentTransformMapsEndpoints) {
    const SpcVec3 s0 = vec(1, 1, 1), s1 = vec(2, 1, 1), t0 = vec(0, 5, 0), t1 = vec(0, 5, 3);
    SpcMat34 m;
    // The second endpoint of each segment comes first in the arguments. The unit segment along x
    // becomes a segment of length 3 along z, so the linear part must scale by 3 as well as turn.
    SpcSegmentTransform(&m, s1, s0, t1, t0);
    SpcVec3 out;
    SpcMat34Apply(&out, m, s0);
    expectVecNear(out, t0, 1e-5f);
    SpcMat34Apply(&out, m, s1);
    expectVecNear(out, t1, 1e-5f);
    SpcMat34 copy;
    SpcMat34Copy(&copy, m);
    EXPECT_EQ(std::memcmp(&copy, &m, sizeof m), 0);
}

TEST(ColourSpacesGeometry, LinesAndPlanes) {
    SpcPlane plane;
    // The three points lie in the plane z = 2. The normal is unit length along z, but its sign is
    // not fixed, hence fabs.
    ASSERT_EQ(SpcPlaneFromPoints(&plane, vec(0, 0, 2), vec(1, 0, 2), vec(0, 1, 2)), 0);
    EXPECT_NEAR(std::fabs(plane.n[2]), 1, 1e-6);
    EXPECT_NEAR(SpcPlaneDistance(plane, vec(3, 4, 2)), 0, 1e-6);
    // The distance is signed, so only its magnitude, 3, is checked.
    EXPECT_NEAR(std::fabs(SpcPlaneDistance(plane, vec(3, 4, 5))), 3, 1e-6);
    // Collinear points span no plane, so the call returns 1.
    EXPECT_EQ(SpcPlaneFromPoints(&plane, vec(0, 0, 0), vec(1, 1, 1), vec(2, 2, 2)), 1);

    SpcVec3 hit;
    const SpcVec3 n = vec(0, 0, 1);
    // Offset -2 with normal (0,0,1) is the plane z = 2. The line through (1,1,4) and (1,1,0)
    // crosses it at (1,1,2).
    ASSERT_EQ(SpcLinePlaneIntersect(&hit, -2, n, vec(1, 1, 4), vec(1, 1, 0)), 0);
    expectVecNear(hit, vec(1, 1, 2), 1e-6f);
    // This line stays in z = 0, parallel to the plane, so there is no hit and the call returns 1.
    EXPECT_EQ(SpcLinePlaneIntersect(&hit, -2, n, vec(5, 1, 0), vec(1, 1, 0)), 1);

    SpcVec3 pa, pb;
    float ta = 0, tb = 0;
    // Seen from above, the two segments cross at x = 1, and they lie 3 apart in z. The closest
    // points are the midpoints of both segments, so both parameters are 0.5.
    ASSERT_EQ(SpcLineLineClosest(&pa, &pb, &ta, &tb, vec(0, 0, 0), vec(2, 0, 0), vec(1, -1, 3),
                                 vec(1, 1, 3)),
              0);
    expectVecNear(pa, vec(1, 0, 0), 1e-6f);
    expectVecNear(pb, vec(1, 0, 3), 1e-6f);
    EXPECT_NEAR(ta, 0.5f, 1e-6f);
    EXPECT_NEAR(tb, 0.5f, 1e-6f);
    // Parallel lines have no unique closest pair, so the call returns 1. It accepts null for every
    // output.
    EXPECT_EQ(SpcLineLineClosest(nullptr, nullptr, nullptr, nullptr, vec(0, 0, 0), vec(1, 0, 0),
                                 vec(0, 1, 0), vec(2, 1, 0)),
              1);
    // With pb the only output requested, the call still succeeds.
    EXPECT_EQ(SpcLineLineClosest(nullptr, &pb, nullptr, nullptr, vec(0, 0, 0), vec(2, 0, 0),
                                 vec(1, -1, 3), vec(1, 1, 3)),
              0);
}

// ---- chromaticities and colour spaces ----

TEST(ColourSpaces, ZeroTristimulusGivesZeroChromaticities) {
    const float zero[3] = {0, 0, 0};
    // The 7s are there to prove that every entry is overwritten. Each chromaticity divides by a
    // sum of X, Y and Z, which is zero here, and the result must be 0 rather than NaN.
    float yxy[3] = {7, 7, 7}, yupvp[3] = {7, 7, 7}, yuv[3] = {7, 7, 7};
    SpcXyzToYxy(yxy, zero);
    SpcXyzToYupvp(yupvp, zero);
    SpcXyzToYuv(yuv, zero);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(yxy[i], 0);
        EXPECT_EQ(yupvp[i], 0);
        EXPECT_EQ(yuv[i], 0);
    }
}

TEST(ColourSpaces, ChromaticitiesOfD65) {
    float yxy[3], yuv[3], yupvp[3];
    SpcXyzToYxy(yxy, kD65);
    SpcXyzToYuv(yuv, kD65);
    SpcXyzToYupvp(yupvp, kD65);
    // Y passes through unchanged.
    EXPECT_FLOAT_EQ(yxy[0], 100);
    EXPECT_NEAR(yxy[1], 0.31271, 2e-5);
    EXPECT_NEAR(yxy[2], 0.32902, 2e-5);
    EXPECT_NEAR(yuv[1], 0.19783, 2e-5);
    EXPECT_NEAR(yuv[2], 0.31222, 2e-5);
    // u' equals the 1960 u exactly, and v' is 1.5 times v.
    EXPECT_EQ(yupvp[1], yuv[1]);
    EXPECT_NEAR(yupvp[2], 1.5f * yuv[2], 1e-6);
    float x, y;
    // Converting u', v' back must reproduce x and y within 1e-6.
    SpcUpvpToXy(yupvp[1], yupvp[2], &x, &y);
    EXPECT_NEAR(x, yxy[1], 1e-6);
    EXPECT_NEAR(y, yxy[2], 1e-6);
}

TEST(ColourSpaces, LightnessFunctionBranches) {
    // Breakpoint of the lightness function, where the linear branch applies.
    const double t = 0.008856451586;
    EXPECT_NEAR(SpcYToLstar(static_cast<float>(t)), 116 * (7.787036979 * t + 16.0 / 116) - 16,
                1e-4);
    // Above the breakpoint the cube-root branch applies.
    EXPECT_NEAR(SpcYToLstar(0.5f), 116 * std::cbrt(0.5) - 16, 1e-4);
    // Y is relative here, with white = 1, not 100.
    EXPECT_FLOAT_EQ(SpcYToLstar(1.0f), 100);
    EXPECT_FLOAT_EQ(SpcYToLstar(0.0f), 0);
}

TEST(ColourSpaces, WhiteMapsToNeutralInEverySpace) {
    float lab[3], luv[3], uvw[3], hunter[3];
    // Argument order is white, output, colour.
    SpcXyzToLab(kD65, lab, kD65);
    SpcXyzToLuv(kD65, luv, kD65);
    SpcXyzToUvw(kD65, uvw, kD65);
    SpcXyzToHunterLab(kD65, hunter, kD65);
    // The white itself has lightness 100 and zero on both opponent axes in Lab, Luv and Hunter
    // Lab.
    for (const float* t : {lab, luv, hunter}) {
        EXPECT_NEAR(t[0], 100, 1e-4);
        EXPECT_NEAR(t[1], 0, 1e-5);
        EXPECT_NEAR(t[2], 0, 1e-5);
    }
    EXPECT_NEAR(uvw[0], 0, 1e-5);
    EXPECT_NEAR(uvw[1], 0, 1e-5);
    // U* and V* vanish for the white. W* = 25 * 100^(1/3) - 17, about 99.04.
    EXPECT_NEAR(uvw[2], 25 * std::cbrt(100.0) - 17, 1e-4);
}

TEST(ColourSpaces, KnownColourValues) {
    // A saturated red against D65, values of the CIE formulas.
    const float xyz[3] = {41.24564f, 21.26729f, 1.93339f};  // the sRGB red primary
    float lab[3], lch[3], luv[3], hunter[3], uvw[3];
    SpcXyzToLab(kD65, lab, xyz);
    EXPECT_NEAR(lab[0], 53.2408, 2e-3);
    EXPECT_NEAR(lab[1], 80.0925, 2e-3);
    EXPECT_NEAR(lab[2], 67.2032, 2e-3);
    SpcLabToLch(lch, lab);
    // Chroma is the hypotenuse of a* and b*. Hue is atan2(b*, a*) in degrees, about 40 degrees
    // here.
    EXPECT_NEAR(lch[1], std::hypot(80.0925, 67.2032), 3e-3);
    EXPECT_NEAR(lch[2], std::atan2(67.2032, 80.0925) * 180 / M_PI, 1e-3);
    SpcXyzToLuv(kD65, luv, xyz);
    // L* is the same in Luv and Lab, because both use the same lightness function of Y.
    EXPECT_NEAR(luv[0], 53.2408, 2e-3);
    EXPECT_NEAR(luv[1], 175.0151, 5e-3);
    EXPECT_NEAR(luv[2], 37.7564, 5e-3);
    SpcXyzToHunterLab(kD65, hunter, xyz);
    // Each component is divided by its white value. The Hunter coefficients are restated as
    // 175/198.04 * (Xn + Yn) and 70/218.11 * (Yn + Zn).
    const double y = xyz[1] / 100.0, x = xyz[0] / 95.047, z = xyz[2] / 108.883;
    EXPECT_NEAR(hunter[0], 100 * std::sqrt(y), 1e-3);
    EXPECT_NEAR(hunter[1], 175.0 / 198.04 * (95.047 + 100) * (x - y) / std::sqrt(y), 2e-3);
    EXPECT_NEAR(hunter[2], 70.0 / 218.11 * (100 + 108.883) * (y - z) / std::sqrt(y), 2e-3);
    // U*V*W* from Y, u, v equals the one from X, Y, Z
    float yuv[3], uvw2[3];
    SpcXyzToYuv(yuv, xyz);
    SpcXyzToUvw(kD65, uvw, xyz);
    SpcYuvToUvw(kD65, uvw2, yuv);
    // EXPECT_EQ, not a tolerance, so the route through Y, u, v must agree with the direct route
    // bit for bit.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(uvw[i], uvw2[i]);
    // Hunter of black: no infinities
    const float black[3] = {0, 0, 0};
    // Hunter a and b divide by sqrt(Y). For black they must come out 0, not inf or NaN.
    SpcXyzToHunterLab(kD65, hunter, black);
    for (float v : hunter) EXPECT_EQ(v, 0);
}

TEST(ColourSpaces, LchHueQuadrants) {
    struct Case {
        float a, b, h;
    } cases[] = {{0, -1, 270}, {-1, 0, 180}, {1, 0, 0}, {0, 1, 90}, {-1, -1, 225}};
    for (const auto& c : cases) {
        const float lab[3] = {50, c.a, c.b};
        float lch[3];
        SpcLabToLch(lch, lab);
        EXPECT_NEAR(lch[2], c.h, 1e-4) << c.a << ", " << c.b;
        EXPECT_EQ(lch[0], 50);
    }
}

TEST(ColourSpaces, AdaptationMatricesAndTheirInverses) {
    const float in[3] = {30, 40, 50};
    float fwd[3], back[3];
    SpcCat02Forward(fwd, in);
    // First forward row applied term by term: 21.984 + 17.184 - 8.12 = 31.048.
    EXPECT_NEAR(fwd[0], 0.7328 * 30 + 0.4296 * 40 - 0.1624 * 50, 1e-4);
    SpcCat02Inverse(back, fwd);
    // The round trip back to the input within 2e-4 shows each inverse matches its forward matrix.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], in[i], 2e-4);
    SpcCmccat2000Forward(fwd, in);
    EXPECT_NEAR(fwd[2], 0.0008 * 30 + 0.0239 * 40 + 0.9753 * 50, 1e-4);
    SpcCmccat2000Inverse(back, fwd);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], in[i], 2e-4);
    SpcHpeForward(fwd, in);
    EXPECT_NEAR(fwd[1], -0.22981 * 30 + 1.18340 * 40 + 0.04641 * 50, 1e-4);
    // The third output equals Z exactly, so the third row is (0, 0, 1).
    EXPECT_EQ(fwd[2], 50);
}

// ---- CAM02-UCS ----

TEST(ColourSpacesCam02Ucs, WhiteHasLightness100) {
    const float whites[][3] = {{95.047f, 100, 108.883f}, {109.85f, 100, 35.585f}, {100, 100, 100}};
    for (const auto& w : whites) {
        float out[4];
        // The white is both the reference and the colour, so J' must be 100 and a', b' near 0.
        SpcXyzToCam02Ucs(w, out, w);
        EXPECT_NEAR(out[0], 100, 1e-4);
        EXPECT_NEAR(out[1], 0, 0.01);  // the HPE row sum 1.00001 leaves a trace of chroma
        EXPECT_NEAR(out[2], 0, 0.01);
    }
}

TEST(ColourSpacesCam02Ucs, PublishedWorkedExamples) {
    // Columns are found by header name. The white's three values start at Xw, the colour's at X,
    // and the expected J', a', b' at Jp, with neighbours reached by offset.
    const auto t = tsv::read(tsv::testData("tables/cam02ucs_examples.tsv"));
    ASSERT_EQ(t.rows.size(), 3u);
    const int cXw = t.column("Xw"), cX = t.column("X"), cJ = t.column("Jp");
    ASSERT_GE(cXw, 0);
    for (size_t r = 0; r < t.rows.size(); ++r) {
        const auto& row = t.rows[r];
        const float white[3] = {float(row[cXw]), float(row[cXw + 1]), float(row[cXw + 2])};
        const float xyz[3] = {float(row[cX]), float(row[cX + 1]), float(row[cX + 2])};
        float out[4];
        SpcXyzToCam02Ucs(white, out, xyz);
        // The first cell of each row labels the example in failure messages.
        EXPECT_NEAR(out[0], row[cJ], 1e-3) << t.cells[r][0];
        EXPECT_NEAR(out[1], row[cJ + 1], 1e-3) << t.cells[r][0];
        EXPECT_NEAR(out[2], row[cJ + 2], 1e-3) << t.cells[r][0];
        // The expected hue is derived from the table's a' and b', shifted into [0, 360) to match
        // the library's range.
        double h = std::atan2(row[cJ + 2], row[cJ + 1]) * 180 / M_PI;
        if (h < 0) h += 360;
        EXPECT_NEAR(out[3], h, 1e-3) << t.cells[r][0];
    }
}

TEST(ColourSpacesCam02Ucs, ColoursOutsideTheLocusStayFinite) {
    const float white[3] = {95.047f, 100, 108.883f};
    // Black, a negative X, a negative Y, and a colour with only Z are inputs that could push the
    // model's powers or divisions to NaN or inf.
    const float odd[][3] = {{0, 0, 0}, {-5, 10, 2}, {60, -1, 0}, {0, 0, 80}};
    for (const auto& c : odd) {
        float out[4];
        SpcXyzToCam02Ucs(white, out, c);
        for (float v : out) EXPECT_TRUE(std::isfinite(v));
    }
}

// Many colours converted together give each colour's own conversion to the
// bit, across the group boundary and for the odd colours (black, negative
// responses, a = 0).
TEST(ColourSpacesCam02Ucs, ManyColoursEqualEachConversionAlone) {
    // The white differs from D65, so the precomputed white state is not the usual one.
    const float whiteXyz[3] = {98.1f, 100, 83.4f};
    TCam02White white;
    // The white-dependent terms are computed once into white and shared by the batched call and
    // the single call.
    SpcCam02White(&white, whiteXyz);
    // 71 is prime, so no group width above 1 divides it evenly and the last group is only partly
    // filled.
    constexpr int kCount = 71;
    float xyz[kCount][3];
    for (int i = 0; i < kCount; ++i) {
        xyz[i][0] = 3.7f * static_cast<float>(i % 23) + 0.25f;
        xyz[i][1] = 2.9f * static_cast<float>(i % 31) + 0.5f;
        xyz[i][2] = 4.3f * static_cast<float>(i % 19);
    }
    const float odd[][3] = {{0, 0, 0}, {-5, 10, 2}, {60, -1, 0}, {0, 0, 80}, {98.1f, 100, 83.4f}};
    // The odd colours go at positions 30 to 34, in the middle of the array rather than at its
    // ends.
    for (int k = 0; k < 5; ++k)
        for (int j = 0; j < 3; ++j) xyz[30 + k][j] = odd[k][j];
    float many[kCount][4];
    SpcXyzToCam02UcsMany(white, kCount, many, xyz);
    for (int i = 0; i < kCount; ++i) {
        float one[4];
        SpcXyzToCam02UcsUnder(white, one, xyz[i]);
        // The comparison is by bytes, so a differing last bit or +0 against -0 fails.
        EXPECT_EQ(std::memcmp(one, many[i], sizeof one), 0) << "colour " << i;
    }
}

// ---- colour differences ----

// Many pairs at once give each pair's own CIEDE2000 to the bit, across the
// group boundary and for neutral colours and hue ties.
TEST(ColourDifference, Ciede2000ManyPairsEqualEachPairAlone) {
    const float white[3] = {95.047f, 100, 108.883f};
    constexpr int kCount = 45;
    float a[kCount][3], b[kCount][3];
    for (int i = 0; i < kCount; ++i) {
        a[i][0] = 1.7f * static_cast<float>(i % 29) + 0.5f;
        a[i][1] = 2.3f * static_cast<float>(i % 37) + 1.0f;
        a[i][2] = 3.1f * static_cast<float>(i % 17);
        b[i][0] = 2.9f * static_cast<float>((i * 7) % 31) + 0.25f;
        b[i][1] = 1.3f * static_cast<float>((i * 5) % 41);
        b[i][2] = 2.2f * static_cast<float>((i * 3) % 23) + 0.75f;
    }
    for (int j = 0; j < 3; ++j) {
        // Pair 33 is the same white twice, whose difference must be exactly 0. Pair 34 keeps a
        // coloured b against the white, so chroma is 0 on one side only.
        a[33][j] = b[33][j] = white[j];  // both neutral: 0
        a[34][j] = white[j];             // one neutral
    }
    float many[kCount];
    // Argument order is white, count, output, first colours, second colours.
    SpcXyzDeltaE2000Many(white, kCount, many, a, b);
    for (int i = 0; i < kCount; ++i) {
        const float one = SpcXyzDeltaE2000(white, a[i], b[i]);
        EXPECT_EQ(std::memcmp(&one, &many[i], sizeof one), 0)
            << "pair " << i << ": " << one << " " << many[i];
    }
    EXPECT_EQ(many[33], 0.0f);
}

TEST(ColourDifference, Ciede2000MatchesSharmaPairs) {
    const auto t = tsv::read(tsv::testData("tables/ciede2000_sharma_pairs.tsv"));
    ASSERT_EQ(t.rows.size(), 34u);
    const int cL1 = t.column("L1"), cL2 = t.column("L2"), cDe = t.column("dE00");
    ASSERT_GE(cDe, 0);
    for (const auto& row : t.rows) {
        const float lab1[3] = {float(row[cL1]), float(row[cL1 + 1]), float(row[cL1 + 2])};
        const float lab2[3] = {float(row[cL2]), float(row[cL2 + 1]), float(row[cL2 + 2])};
        // SpcCiede2000Sq returns the square, so its root is compared with the table. The second
        // check swaps the colours to test symmetry.
        EXPECT_NEAR(std::sqrt(SpcCiede2000Sq(lab1, lab2)), row[cDe], 1e-4) << "pair " << row[0];
        EXPECT_NEAR(std::sqrt(SpcCiede2000Sq(lab2, lab1)), row[cDe], 1e-4)
            << "pair " << row[0] << " swapped";
    }
}

TEST(ColourDifference, Ciede2000OfIdenticalAndNeutralColours) {
    const float a[3] = {40, 12, -7};
    EXPECT_EQ(SpcCiede2000Sq(a, a), 0);
    const float n1[3] = {40, 0, 0}, n2[3] = {60, 0, 0};
    // Neutral pair: only the lightness term remains.
    const double sl = 1 + 0.015 * 0 / std::sqrt(20.0);
    EXPECT_NEAR(SpcCiede2000Sq(n1, n2), (20 / sl) * (20 / sl), 1e-3);
    // XYZ form: same colour 0, the white against a darker grey > 0
    EXPECT_EQ(SpcXyzDeltaE2000(kD65, kD65, kD65), 0);
    // Half of D65 has relative Y = 0.5 and the same chromaticity as the white, so a* = b* = 0 and
    // the difference reduces to lightness.
    const float grey[3] = {47.5235f, 50, 54.4415f};
    const float labGrey[3] = {SpcYToLstar(0.5f), 0, 0}, labWhite[3] = {100, 0, 0};
    EXPECT_NEAR(SpcXyzDeltaE2000(kD65, kD65, grey), std::sqrt(SpcCiede2000Sq(labWhite, labGrey)),
                1e-3);
}

TEST(ColourDifference, EuclideanCie76AndCie94) {
    const float a[3] = {1, 2, 3}, b[3] = {4, 6, 15};
    // The differences 3, 4 and 12 give exactly 13 in all three forms.
    EXPECT_FLOAT_EQ(SpcDeltaE(a, b), 13);
    EXPECT_FLOAT_EQ(SpcDeltaE3(a, b), 13);
    EXPECT_FLOAT_EQ(SpcDeltaESq(a, b), 169);
    float lab1[3], lab2[3];
    const float xyz1[3] = {20, 25, 10}, xyz2[3] = {30, 20, 15};
    SpcXyzToLab(kD65, lab1, xyz1);
    SpcXyzToLab(kD65, lab2, xyz2);
    // The XYZ form must equal converting both colours to Lab and taking the Euclidean distance.
    EXPECT_FLOAT_EQ(SpcXyzDeltaEab(kD65, xyz1, xyz2), SpcDeltaE(lab1, lab2));
    // CIE 1994: chroma-only and hue-only differences, weights 1 + 0.048 C and 1 + 0.014 C
    const float g[3] = {50, 0, 0}, c5[3] = {50, 3, 4};
    // The first colour has chroma 0, so the chroma weight is 1, and the chroma difference of 5
    // squared gives 25.
    EXPECT_NEAR(SpcCie94Sq(g, c5), 25, 1e-4);
    const float h1[3] = {50, 10, 0}, h2[3] = {50, 0, 10};
    // Both chromas are 10, so the chroma difference is 0. The squared hue difference is 10^2 +
    // 10^2 = 200, divided by the weight 1.14 squared.
    EXPECT_NEAR(SpcCie94Sq(h1, h2), 200 / (1.14 * 1.14), 1e-3);
    const float l1[3] = {50, 10, 0}, l2[3] = {53, 10, 0};
    // Lightness alone differs by 3, with weight 1, giving 9.
    EXPECT_NEAR(SpcCie94Sq(l1, l2), 9, 1e-4);
}

// ---- colour systems ----

TEST(ColourSystems, TableLookupsAndReverseIndex) {
    EXPECT_STREQ(SpcColourSystemByIndex(0).Name, "NTSC 1953");
    EXPECT_STREQ(SpcColourSystemByIndex(16).Name, "sRGB HDTV");
    EXPECT_FLOAT_EQ(SpcColourSystemByIndex(7).XWhite, 0.28f);
    // Exact float equality holds only if the stored value is the float nearest 1/3.
    EXPECT_EQ(SpcColourSystemByIndex(10).XWhite, 1.0f / 3.0f);
    // An index past 16, or a negative one, returns the entry named "Custom".
    for (int bad : {17, -1, 1000}) EXPECT_STREQ(SpcColourSystemByIndex(bad).Name, "Custom");
    for (int i = 0; i < 17; ++i) EXPECT_EQ(SpcColourSystemIndex(SpcColourSystemByIndex(i)), i);
    // Both the Custom entry and an entry with one changed field reverse-map to index 10.
    EXPECT_EQ(SpcColourSystemIndex(SpcColourSystemByIndex(17)), 10);
    TColourSystem changed = SpcColourSystemByIndex(3);
    changed.Exponent = 2.0f;
    EXPECT_EQ(SpcColourSystemIndex(changed), 10);
}
