#include "colour/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

void expectMatrixNear(const double* actual, const std::vector<double>& expected, double tol) {
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tol) << "element " << i;
}

std::vector<double> identity(int n, double d = 1.0) {
    std::vector<double> m(static_cast<std::size_t>(n * n), 0.0);
    for (int i = 0; i < n; ++i) m[static_cast<std::size_t>(i * n + i)] = d;
    return m;
}

// Tristimulus values of red, green, blue and white (3 x 4, one column each).
const std::vector<double> kPrimaries = {
    41.24, 35.76, 18.05, 95.05,  // X
    21.26, 71.52, 7.22,  100.0,  // Y
    1.93,  11.92, 95.05, 108.9,  // Z
};

}  // namespace

TEST(Matrix, InvertKnownMatrices) {
    double t[16];
    const auto id3 = identity(3);
    ASSERT_TRUE(SpcMatInvert(id3.data(), t, 3));
    expectMatrixNear(t, id3, 0);

    const double d[] = {2, 0, 0, 4};
    ASSERT_TRUE(SpcMatInvert(d, t, 2));
    expectMatrixNear(t, {0.5, 0, 0, 0.25}, 0);

    // A general 4x4 (no pivoting needed): A A^-1 = I.
    const double a[] = {4, 1, 2, 0.5, 1, 5, 1, 2, 2, 1, 6, 1, 0.5, 2, 1, 7};
    ASSERT_TRUE(SpcMatInvert(a, t, 4));
    double p[16];
    SpcMatMulSquare(a, t, p, 4);
    expectMatrixNear(p, identity(4), 1e-12);

    // In place.
    double b[] = {4, 1, 2, 0.5, 1, 5, 1, 2, 2, 1, 6, 1, 0.5, 2, 1, 7};
    ASSERT_TRUE(SpcMatInvert(b, b, 4));
    expectMatrixNear(b, std::vector<double>(t, t + 16), 1e-15);
}

TEST(Matrix, InvertRefusals) {
    double t[9];
    const double swap[] = {0, 1, 1, 0};  // first element 0, no pivoting
    EXPECT_FALSE(SpcMatInvert(swap, t, 2));
    const double one[] = {5};
    EXPECT_FALSE(SpcMatInvert(one, t, 1));
    const double singular[] = {1, 2, 3, 2, 4, 6, 1, 1, 1};  // zero second pivot
    EXPECT_FALSE(SpcMatInvert(singular, t, 3));
    // The unchecked copy inverts 1x1 but not a zero pivot.
    EXPECT_TRUE(SpcMatInvertUnchecked(one, t, 1));
    EXPECT_DOUBLE_EQ(t[0], 0.2);
    EXPECT_FALSE(SpcMatInvertUnchecked(swap, t, 2));
}

TEST(Matrix, Products) {
    const double a[] = {1, 2, 3, 4, 5, 6};     // 2 x 3
    const double b[] = {7, 8, 9, 10, 11, 12};  // 3 x 2
    double out[6];
    SpcMatMulRect(a, b, out, 2, 3);
    expectMatrixNear(out, {58, 64, 139, 154}, 0);
    SpcMatTransposeRect(a, out, 2, 3);
    expectMatrixNear(out, {1, 4, 2, 5, 3, 6}, 0);

    const double m[] = {0, 1, 2, 0};
    ASSERT_TRUE(SpcMatMulColumns(m, a, out, 2, 3));
    expectMatrixNear(out, {4, 5, 6, 2, 4, 6}, 0);
    // More rows than the column buffer holds: refused, output untouched.
    std::vector<double> big(21 * 21, 1.0), col(21, 1.0), res(21, -1.0);
    EXPECT_FALSE(SpcMatMulColumns(big.data(), col.data(), res.data(), 21, 1));
    EXPECT_EQ(res[0], -1.0);

    const float v[] = {1, 2};
    float fv[2];
    SpcMatVecFloat(m, v, fv, 2);
    EXPECT_FLOAT_EQ(fv[0], 2);
    EXPECT_FLOAT_EQ(fv[1], 2);
}

TEST(Matrix, LeastSquaresRecoversScaling) {
    std::vector<double> b2(kPrimaries);
    for (double& v : b2) v *= 2;
    double m[9];
    ASSERT_TRUE(SpcLeastSquaresMatrix(kPrimaries.data(), b2.data(), m, 3, 4));
    expectMatrixNear(m, identity(3, 2), 1e-9);
    // Equal weights change nothing.
    const auto w = identity(3, 3);
    ASSERT_TRUE(SpcWeightedLeastSquaresMatrix(kPrimaries.data(), b2.data(), w.data(), m, 3, 4));
    expectMatrixNear(m, identity(3, 2), 1e-9);
    // A rank-deficient A (all columns equal) is refused.
    const std::vector<double> flat = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};
    EXPECT_FALSE(SpcLeastSquaresMatrix(flat.data(), flat.data(), m, 3, 4));
}

TEST(Matrix, FourColourMapsPrimariesAndWhite) {
    // Reference = T x measured for a known T: all three methods find T.
    const double tm[] = {1.1, 0.05, -0.02, 0.03, 0.95, 0.01, -0.01, 0.04, 1.2};
    std::vector<double> ref(12);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 3; ++i) {
            double s = 0;
            for (int k = 0; k < 3; ++k)
                s += tm[i * 3 + k] * kPrimaries[static_cast<std::size_t>(k * 4 + j)];
            ref[static_cast<std::size_t>(i * 4 + j)] = s;
        }
    double m[9];
    ASSERT_TRUE(SpcFourColourMatrix(kPrimaries.data(), ref.data(), m, 3, 4));
    expectMatrixNear(m, std::vector<double>(tm, tm + 9), 1e-9);
    ASSERT_TRUE(SpcFourColourMatrixScaled(kPrimaries.data(), ref.data(), m, 3, 4));
    expectMatrixNear(m, std::vector<double>(tm, tm + 9), 1e-9);

    // On chromaticities the matrix maps measured chromaticities onto the
    // reference ones (up to a common factor per column).
    ASSERT_TRUE(SpcFourColourMatrixXy(kPrimaries.data(), ref.data(), m, 3, 4));
    for (int j = 0; j < 4; ++j) {
        double in[3], out[3], sumIn = 0, sumRef = 0, sumOut = 0;
        for (int i = 0; i < 3; ++i)
            sumIn += in[i] = kPrimaries[static_cast<std::size_t>(i * 4 + j)];
        for (int i = 0; i < 3; ++i) in[i] /= sumIn;
        SpcMatVec(m, in, out, 3);
        for (int i = 0; i < 3; ++i) {
            sumOut += out[i];
            sumRef += ref[static_cast<std::size_t>(i * 4 + j)];
        }
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(out[i] / sumOut, ref[static_cast<std::size_t>(i * 4 + j)] / sumRef, 1e-9);
    }

    // Singular primaries, a wrong size or too many columns: false, identity.
    const std::vector<double> flat = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};
    EXPECT_FALSE(SpcFourColourMatrix(flat.data(), ref.data(), m, 3, 4));
    expectMatrixNear(m, identity(3), 0);
    EXPECT_FALSE(SpcFourColourMatrix(kPrimaries.data(), ref.data(), m, 3, 3));
    std::vector<double> wide(3 * 14, 1.0);
    EXPECT_FALSE(SpcFourColourMatrixScaled(wide.data(), wide.data(), m, 3, 14));
    expectMatrixNear(m, identity(3), 0);
}

TEST(Matrix, PolyFit) {
    // Three exact points of 1 + 2x + 3x^2 (1-based arrays).
    const double x[] = {0, 1, 2, 3};
    double y[4] = {0};
    for (int i = 1; i <= 3; ++i) y[i] = 1 + 2 * x[i] + 3 * x[i] * x[i];
    double c[4] = {0};
    ASSERT_TRUE(SpcPolyFit(x, y, 3, 3, c));
    EXPECT_NEAR(c[1], 1, 1e-9);
    EXPECT_NEAR(c[2], 2, 1e-9);
    EXPECT_NEAR(c[3], 3, 1e-9);
    EXPECT_NEAR(SpcPolyEval(3, c, 4.0), 1 + 8 + 48, 1e-8);

    // Least squares of a line through noisy-free float points, 0-based.
    const float xf[] = {400, 410, 420, 430, 440};
    float yf[5];
    for (int i = 0; i < 5; ++i) yf[i] = 0.5f * xf[i] - 3;
    ASSERT_TRUE(SpcPolyFitFloat(xf, yf, 2, 5, c));
    EXPECT_NEAR(c[1], -3, 1e-6);
    EXPECT_NEAR(c[2], 0.5, 1e-8);

    // Beyond 49 coefficients, or fewer distinct points than coefficients: refused.
    double many[60] = {0};
    std::vector<double> xs(60, 1.0), ys(60, 1.0);
    many[1] = 42;
    EXPECT_FALSE(SpcPolyFit(xs.data(), ys.data(), 50, 59, many));
    EXPECT_EQ(many[1], 42);
    EXPECT_FALSE(SpcPolyFit(xs.data(), ys.data(), 3, 10, c));  // every x equal
}

TEST(Matrix, ApplyToCounts) {
    // Fixed point with the identity: the product scaled by 65535/65536.
    const std::int32_t q27 = 1 << 27;
    const std::int32_t fixedId[] = {q27, 0, 0, q27};
    std::uint16_t counts[] = {65535, 1000};
    ASSERT_TRUE(SpcApplyMatrixFixed(counts, 2, fixedId));
    EXPECT_EQ(counts[0], 65534);
    EXPECT_EQ(counts[1], 999);
    // A gain above 1 saturates at 65535 instead of wrapping; a large negative
    // matrix gives 0.
    const std::int32_t gain[] = {2 * q27, q27, -q27, -q27};
    std::uint16_t big[] = {60000, 60000};
    ASSERT_TRUE(SpcApplyMatrixFixed(big, 2, gain));
    EXPECT_EQ(big[0], 65535);
    EXPECT_EQ(big[1], 0);

    const float negId[] = {-1, 0, 0, -1};
    std::uint16_t c16[] = {100, 65535};
    ASSERT_TRUE(SpcApplyMatrixU16(c16, 2, negId));
    EXPECT_EQ(c16[0], 0);
    EXPECT_EQ(c16[1], 0);
    const float mix[] = {0.5f, 0.25f, 3.0f, 0.0f};
    std::uint16_t c2[] = {101, 40001};
    ASSERT_TRUE(SpcApplyMatrixU16(c2, 2, mix));
    EXPECT_EQ(c2[0], 10050);  // 50.5 + 10000.25 truncated
    EXPECT_EQ(c2[1], 303);

    float fv[] = {1, 2};
    ASSERT_TRUE(SpcApplyMatrixFloat(fv, 2, mix));
    EXPECT_FLOAT_EQ(fv[0], 1.0f);
    EXPECT_FLOAT_EQ(fv[1], 3.0f);

    // Without a matrix nothing changes.
    EXPECT_FALSE(SpcApplyMatrixFloat(fv, 2, nullptr));
    EXPECT_FALSE(SpcApplyMatrixU16(c2, 2, nullptr));
    EXPECT_FALSE(SpcApplyMatrixFixed(c2, 2, nullptr));
    EXPECT_EQ(c2[0], 10050);
    EXPECT_FLOAT_EQ(fv[0], 1.0f);
}

// The blocks of a matrix found once give every row's sum as the whole
// matrix gives it, to the bit: a banded matrix (sizes with and without a
// partial last block), a -0.0 entry (its block is read), a row of zeros.
TEST(Matrix, FloatProductOverFoundBlocksEqualsTheWholeMatrix) {
    for (const int n : {1, 7, 8, 37, 64, 203}) {
        std::vector<float> m(static_cast<std::size_t>(n) * n, 0.0f);
        for (int i = 0; i < n; ++i) {
            m[static_cast<std::size_t>(i) * n + i] = 1.0f + 0.013f * static_cast<float>(i % 11);
            if (i > 0) m[static_cast<std::size_t>(i) * n + i - 1] = -0.0371f;
            if (i + 1 < n)
                m[static_cast<std::size_t>(i) * n + i + 1] =
                    -0.0293f * static_cast<float>(1 + i % 3);
            if (i + 9 < n) m[static_cast<std::size_t>(i) * n + i + 9] = 1e-7f;
        }
        if (n > 20) {
            m[static_cast<std::size_t>(3) * n + 17] = -0.0f;
            for (int j = 0; j < n; ++j) m[static_cast<std::size_t>(5) * n + j] = 0.0f;
        }
        std::vector<float> whole(static_cast<std::size_t>(n)), byBlocks;
        for (int i = 0; i < n; ++i)
            whole[static_cast<std::size_t>(i)] =
                1000.0f + 37.25f * static_cast<float>(i % 29) - 0.001f * static_cast<float>(i);
        byBlocks = whole;
        TMatrixBlocks* blocks = SpcNewMatrixBlocks(m.data(), n);
        ASSERT_NE(blocks, nullptr) << n;
        ASSERT_TRUE(SpcApplyMatrixFloat(whole.data(), n, m.data()));
        ASSERT_TRUE(SpcApplyMatrixFloatBlocks(byBlocks.data(), n, m.data(), blocks));
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(std::memcmp(&whole[static_cast<std::size_t>(i)],
                                  &byBlocks[static_cast<std::size_t>(i)], 4),
                      0)
                << "n " << n << " row " << i << ": " << whole[static_cast<std::size_t>(i)] << " "
                << byBlocks[static_cast<std::size_t>(i)];
        // Blocks of another size are refused and change nothing.
        std::vector<float> other(static_cast<std::size_t>(n) + 1, 2.0f);
        EXPECT_FALSE(SpcApplyMatrixFloatBlocks(other.data(), n + 1, m.data(), blocks));
        EXPECT_EQ(other[0], 2.0f);
        SpcFreeMatrixBlocks(blocks);
    }
    EXPECT_EQ(SpcNewMatrixBlocks(nullptr, 4), nullptr);
    float v[] = {1.0f};
    const float one[] = {1.0f};
    EXPECT_FALSE(SpcApplyMatrixFloatBlocks(v, 1, one, nullptr));
}

TEST(Matrix, NormalizeDoubles) {
    double v[] = {1, 4, -2};
    SpcNormalizeDoubles(v, 3);
    EXPECT_DOUBLE_EQ(v[0], 0.25);
    EXPECT_DOUBLE_EQ(v[1], 1);
    EXPECT_DOUBLE_EQ(v[2], -0.5);
    double z[] = {0, -1};
    SpcNormalizeDoubles(z, 2);
    EXPECT_DOUBLE_EQ(z[1], -1);
}
