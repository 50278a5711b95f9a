/*
 * Dense row-major matrix work on doubles: Crout inversion, products, least-squares and four-colour
 * fits between 3 by n tristimulus sets, polynomial fits in |x|, and applying an n by n float or
 * fixed-point matrix to a vector in place. Temporary doubles come from SpcAlloc through Work and
 * are released when the scope ends. applyMatrix copies the input into doubles, forms every row
 * product, and only then stores the results. The float forms skip blocks of eight all-zero
 * entries. A block list from SpcNewMatrixBlocks lets that test be done once per matrix; it is
 * released with SpcFreeMatrixBlocks.
 */
#include "colour/matrix.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "base/shims.h"

namespace {

// A block of doubles from SpcAlloc, freed on scope exit.
class Work {
public:
    // A count of 0 is requested as one double, so the size passed to SpcAlloc is never 0.
    explicit Work(std::size_t count)
        : p_(static_cast<double*>(SpcAlloc(sizeof(double) * (count ? count : 1)))) {}
    ~Work() { SpcFree(p_); }
    Work(const Work&) = delete;
    Work& operator=(const Work&) = delete;
    double* get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    double* p_;
};

// The product is formed in size_t, so a large n does not overflow int before it becomes a byte
// count.
std::size_t sq(int n) { return static_cast<std::size_t>(n) * static_cast<std::size_t>(n); }

void setIdentity(double* m, int n) {
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) m[i * n + j] = i == j ? 1.0 : 0.0;
}

// The Crout inversion in place on t (already holding the source).
bool invertInPlace(double* t, int n) {
    auto at = [t, n](int i, int j) -> double& { return t[i * n + j]; };
    // There are no row exchanges: a zero pivot ends the inversion with false. For example,
    // [[0,1],[1,0]] fails at its first element, and t is then left partly transformed.
    if (at(0, 0) == 0.0) return false;
    // After this factorisation t holds L (lower, diagonal included) with the unit upper factor U
    // above it. For [[2,1],[4,3]], L = [[2,0],[4,1]] and U(0,1) = 0.5.
    for (int j = 1; j < n; ++j) at(0, j) /= at(0, 0);
    for (int i = 1; i < n; ++i) {
        for (int j = i; j < n; ++j) {  // column i of L
            double sum = 0.0;
            for (int k = 0; k < i; ++k) sum += at(j, k) * at(k, i);
            at(j, i) -= sum;
        }
        if (at(i, i) == 0.0) return false;
        for (int j = i + 1; j < n; ++j) {  // row i of the unit upper factor
            double sum = 0.0;
            for (int k = 0; k < i; ++k) sum += at(i, k) * at(k, j);
            at(i, j) = (at(i, j) - sum) / at(i, i);
        }
    }
    // Inverse of L, column by column.
    for (int i = 0; i < n; ++i) {
        for (int j = i; j < n; ++j) {
            double sum = j == i ? 1.0 : 0.0;
            for (int k = i; k < j; ++k) sum -= at(j, k) * at(k, i);
            // In column i, at(k, i) for k below j already holds the inverse, while at(j, k) for k
            // > i still holds L, because columns are done left to right. For j = i this yields 1 /
            // L(i, i).
            at(j, i) = sum / at(j, j);
        }
    }
    // Inverse of U, row by row (unit diagonal implied).
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            double sum = at(i, j);  // k = i: X(i, i) = 1
            for (int k = i + 1; k < j; ++k) sum += at(i, k) * at(k, j);
            at(i, j) = -sum;
        }
    }
    // U^-1 L^-1 in place; this order keeps every element needed later.
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            // U^-1 is zero left of its diagonal and L^-1 is zero above its own, so k starts at
            // max(i, j). For [[2,1],[4,3]] the result is [[1.5,-0.5],[-2,1]].
            const int from = i > j ? i : j;
            double sum = 0.0;
            for (int k = from; k < n; ++k) sum += (k == j ? 1.0 : at(j, k)) * at(k, i);
            at(j, i) = sum;
        }
    }
    return true;
}

// Normalised primaries of one side: N = P diag(P^-1 w), P the first three
// columns, w the last. chromaticity: columns divided by X + Y + Z first.
bool fourColourSide(const double* s, int n, bool chromaticity, double* out) {
    double col[4][3];
    // s is 3 rows by n columns, row-major. Only columns 0, 1, 2 and the last are read; any columns
    // between are ignored.
    const int cols[4] = {0, 1, 2, n - 1};
    for (int c = 0; c < 4; ++c) {
        double sum = 0.0;
        for (int i = 0; i < 3; ++i) {
            col[c][i] = s[i * n + cols[c]];
            sum += col[c][i];
        }
        if (chromaticity) {
            if (sum == 0.0) return false;
            for (int i = 0; i < 3; ++i) col[c][i] /= sum;
        }
    }
    double p[9], pInv[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) p[i * 3 + j] = col[j][i];
    if (!SpcMatInvert(p, pInv, 3)) return false;
    double k[3];
    SpcMatVec(pInv, col[3], k, 3);
    // Each column of out is a primary scaled by k, so out times (1,1,1) equals the last column:
    // the scaled primaries add up to the white.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out[i * 3 + j] = p[i * 3 + j] * k[j];
    return true;
}

bool fourColour(const double* a, const double* b, double* m, int r, int n, bool chromaticity) {
    // Only three rows are handled; any other r leaves an r by r identity in m and returns false.
    if (r != 3 || n < 4) {
        if (r > 0) setIdentity(m, r);
        return false;
    }
    double nMeasured[9], nReference[9], inv[9];
    if (!fourColourSide(a, n, chromaticity, nMeasured) ||
        !fourColourSide(b, n, chromaticity, nReference) || !SpcMatInvert(nMeasured, inv, 3)) {
        setIdentity(m, 3);
        return false;
    }
    // m = N_ref N_meas^-1 sends each scaled measured primary onto the matching reference one.
    // Since each side's scaled primaries sum to its white, the measured white also maps onto the
    // reference white.
    SpcMatMulSquare(nReference, inv, m, 3);
    return true;
}

}  // namespace

bool SpcMatInvert(const double* source, double* target, int n) {
    // 1 by 1 matrices are refused here; the Unchecked form also accepts n = 1. memmove lets source
    // and target overlap. On false, target holds partial results.
    if (n <= 1) return false;
    if (source != target) std::memmove(target, source, sizeof(double) * sq(n));
    return invertInPlace(target, n);
}

bool SpcMatInvertUnchecked(const double* source, double* target, int n) {
    if (n <= 0) return false;
    if (source != target) std::memmove(target, source, sizeof(double) * sq(n));
    return invertInPlace(target, n);
}

// out must not share storage with v, since out[i] is written while v is still read for later rows.
void SpcMatVec(const double* m, const double* v, double* out, int n) {
    for (int i = 0; i < n; ++i) {
        double sum = 0.0;
        for (int j = 0; j < n; ++j) sum += m[i * n + j] * v[j];
        out[i] = sum;
    }
}

void SpcMatVecFloat(const double* m, const float* v, float* out, int n) {
    if (n <= 0) return;
    // The product runs in double on a double copy of v and is rounded to float once per element.
    // If the allocation fails, out is filled with zeros.
    Work work(2 * static_cast<std::size_t>(n));
    if (!work) {
        for (int i = 0; i < n; ++i) out[i] = 0.0f;
        return;
    }
    double* in = work.get();
    double* res = in + n;
    for (int i = 0; i < n; ++i) in[i] = v[i];
    SpcMatVec(m, in, res, n);
    for (int i = 0; i < n; ++i) out[i] = static_cast<float>(res[i]);
}

// a is r by c, b is c by r and out is r by r. out must be separate from a and b, because its
// entries are written while they are still read.
void SpcMatMulRect(const double* a, const double* b, double* out, int r, int c) {
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < r; ++j) {
            double sum = 0.0;
            for (int k = 0; k < c; ++k) sum += a[i * c + k] * b[k * r + j];
            out[i * r + j] = sum;
        }
}

void SpcMatMulSquare(const double* a, const double* b, double* out, int n) {
    SpcMatMulRect(a, b, out, n, n);
}

bool SpcMatMulColumns(const double* a, const double* b, double* out, int r, int c) {
    // Computes out = a b, with a r by r and b r by c, one column at a time through stack buffers,
    // so out may be the same array as b. c = 0 writes nothing and returns true.
    if (r < 1 || r > kMatMulColumnsMaxRows || c < 0) return false;
    double column[kMatMulColumnsMaxRows], product[kMatMulColumnsMaxRows];
    for (int j = 0; j < c; ++j) {
        for (int i = 0; i < r; ++i) column[i] = b[i * c + j];
        SpcMatVec(a, column, product, r);
        for (int i = 0; i < r; ++i) out[i * c + j] = product[i];
    }
    return true;
}

void SpcMatTransposeRect(const double* a, double* out, int r, int c) {
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < c; ++j) out[j * r + i] = a[i * c + j];
}

// Finds m (r by r) = b a^T (a a^T)^-1, the least-squares solution of m a ≈ b over the n columns.
// With r = 1 it returns false, since SpcMatInvert takes only n above 1.
bool SpcLeastSquaresMatrix(const double* a, const double* b, double* m, int r, int n) {
    if (r < 1 || n < 1) return false;
    const std::size_t rn = static_cast<std::size_t>(r) * static_cast<std::size_t>(n);
    Work work(rn + 6 * sq(r));
    if (!work) return false;
    double* at = work.get();    // n x r
    double* aat = at + rn;      // r x r
    double* inv = aat + sq(r);  // r x r
    double* bat = inv + sq(r);  // r x r
    SpcMatTransposeRect(a, at, r, n);
    SpcMatMulRect(a, at, aat, r, n);
    if (!SpcMatInvert(aat, inv, r)) return false;
    SpcMatMulRect(b, at, bat, r, n);
    SpcMatMulSquare(bat, inv, m, r);
    return true;
}

bool SpcWeightedLeastSquaresMatrix(const double* a, const double* b, const double* w, double* m,
                                   int r, int n) {
    if (r < 1 || n < 1) return false;
    const std::size_t rn = static_cast<std::size_t>(r) * static_cast<std::size_t>(n);
    Work work(2 * rn);
    if (!work) return false;
    double* wa = work.get();
    double* wb = wa + rn;
    // Both sides are premultiplied by w, so the fit solves m (w a) ≈ w b. r is bounded by
    // kMatMulColumnsMaxRows.
    if (!SpcMatMulColumns(w, a, wa, r, n) || !SpcMatMulColumns(w, b, wb, r, n)) return false;
    return SpcLeastSquaresMatrix(wa, wb, m, r, n);
}

bool SpcFourColourMatrix(const double* a, const double* b, double* m, int r, int n) {
    return fourColour(a, b, m, r, n, false);
}

bool SpcFourColourMatrixXy(const double* a, const double* b, double* m, int r, int n) {
    return fourColour(a, b, m, r, n, true);
}

bool SpcFourColourMatrixScaled(const double* a, const double* b, double* m, int r, int n) {
    if (n > kFourColourMaxColumns) {
        if (r > 0) setIdentity(m, r);
        return false;
    }
    if (!fourColour(a, b, m, r, n, false)) return false;
    double ratio[kFourColourMaxColumns];
    double mean = 0.0;
    for (int j = 0; j < n; ++j) {
        const double column[3] = {a[j], a[n + j], a[2 * n + j]};
        double mapped[3];
        SpcMatVec(m, column, mapped, 3);
        // This is column j's reference Y over its mapped Y. The last column is the white, which
        // fourColour maps onto b's white, so its ratio is 1 up to rounding.
        ratio[j] = b[n + j] / mapped[1];
        if (!std::isfinite(ratio[j]) || (j == n - 1 && ratio[j] == 0.0)) {
            setIdentity(m, 3);
            return false;
        }
        mean += ratio[j];
    }
    // k is the mean ratio over the white's ratio. For example, ratios 1.2, 1.0, 1.0, 1.0 give k =
    // 1.05, which scales all nine entries.
    const double k = (mean / n) / ratio[n - 1];
    for (int i = 0; i < 9; ++i) m[i] *= k;
    return true;
}

bool SpcPolyFit(const double* x, const double* y, int k, int m, double* c) {
    // x and y are read at 1 .. m and c is written at 1 .. k, with c[p] the coefficient of
    // |x|^(p-1). Index 0 of each array is never touched.
    if (k < 1 || k > kPolyFitMaxCoefficients || m < 1) return false;
    // 1-based like the arguments; row and column 0 unused.
    double g[kPolyFitMaxCoefficients + 1][kPolyFitMaxCoefficients + 1];
    double r[kPolyFitMaxCoefficients + 1];
    for (int p = 1; p <= k; ++p) {
        for (int q = 1; q <= k; ++q) {
            double sum = 0.0;
            // Normal equations: g[p][q] = sum of |x|^(p+q-2) and r[p] = sum of |x|^(p-1) y; pow(0,
            // 0) is 1. For points (1,1) and (2,3) with k = 2, g = [[2,3],[3,5]], r = [4,7] and c =
            // [-1,2].
            for (int s = 1; s <= m; ++s) sum += std::pow(std::fabs(x[s]), p + q - 2);
            g[p][q] = sum;
        }
        double sum = 0.0;
        for (int s = 1; s <= m; ++s) sum += std::pow(std::fabs(x[s]), p - 1) * y[s];
        r[p] = sum;
    }
    for (int t = 1; t <= k; ++t) {
        int pivot = t;
        // Gauss-Jordan elimination with partial pivoting. Only columns t onward are swapped, since
        // earlier columns are no longer read.
        for (int row = t + 1; row <= k; ++row)
            if (std::fabs(g[row][t]) > std::fabs(g[pivot][t])) pivot = row;
        if (pivot != t) {
            for (int q = t; q <= k; ++q) std::swap(g[t][q], g[pivot][q]);
            std::swap(r[t], r[pivot]);
        }
        const double d = g[t][t];
        if (d == 0.0 || !std::isfinite(d)) return false;  // fewer distinct points than coefficients
        for (int q = t + 1; q <= k; ++q) g[t][q] /= d;
        r[t] /= d;
        for (int row = 1; row <= k; ++row) {
            if (row == t) continue;
            const double f = g[row][t];
            for (int q = t + 1; q <= k; ++q) g[row][q] -= f * g[t][q];
            r[row] -= f * r[t];
        }
    }
    for (int p = 1; p <= k; ++p) c[p] = r[p];
    return true;
}

bool SpcPolyFitFloat(const float* x, const float* y, int k, int m, double* c) {
    if (m < 1) return false;
    // The 0-based floats are copied into 1-based doubles with slot 0 set to 0, which is the layout
    // SpcPolyFit expects.
    Work work(2 * (static_cast<std::size_t>(m) + 1));
    if (!work) return false;
    double* xd = work.get();
    double* yd = xd + m + 1;
    xd[0] = yd[0] = 0.0;
    for (int i = 0; i < m; ++i) {
        xd[i + 1] = x[i];
        yd[i + 1] = y[i];
    }
    return SpcPolyFit(xd, yd, k, m, c);
}

double SpcPolyEval(int k, const double* c, double x) {
    double v = 0.0;
    // Horner's rule from c[k] down to the constant c[1]; k < 1 gives 0. This evaluates at x
    // itself, whereas the fit uses |x|.
    for (int i = k; i >= 1; --i) v = v * x + c[i];
    return v;
}

namespace {

// Runs the product of an n x n matrix with the input into a work copy and
// hands each result to store(i, value).
template <typename In, typename Mat, typename Product, typename Store>
bool applyMatrix(In* values, int n, const Mat* matrix, Product product, Store store) {
    if (!matrix || n < 0) return false;
    if (n == 0) return true;
    Work work(2 * static_cast<std::size_t>(n));
    if (!work) return false;
    double* in = work.get();
    double* out = in + n;
    // All inputs are copied before any store, so writing values[i] in place cannot change the
    // inputs of later rows.
    for (int i = 0; i < n; ++i) in[i] = values[i];
    for (int i = 0; i < n; ++i) out[i] = product(matrix + static_cast<std::size_t>(i) * n, in, n);
    for (int i = 0; i < n; ++i) store(i, out[i]);
    return true;
}

std::uint16_t toCount(double v) {
    // NaN and values not above 0 give 0; 65535 and above saturate. Callers truncate before
    // calling.
    if (!(v > 0.0)) return 0;  // negative and NaN
    if (v >= 65535.0) return 65535;
    return static_cast<std::uint16_t>(v);
}

// Blocks of eight zero entries are skipped (a crosstalk matrix is mostly
// zero): a zero term adds nothing to a sum of finite terms, so the sum is the
// same to the bit, still taken in column order.
constexpr int kZeroBlock = 8;

bool zeroBlock(const float* p) {
    std::uint64_t bits[kZeroBlock / 2];
    // The test is on bit patterns, so only +0.0 counts as zero: a block holding -0.0 or a NaN is
    // still summed.
    std::memcpy(bits, p, sizeof bits);
    return (bits[0] | bits[1] | bits[2] | bits[3]) == 0;
}

// The row's sum over the blocks of eight that blocks(add) hands to add (the
// first column of each, ascending), then over the last n % 8 columns.
template <typename Blocks>
double blockSum(const float* row, const double* in, int n, Blocks blocks) {
    double sum = 0.0;
    blocks([&](int j) {
        for (int k = j; k < j + kZeroBlock; ++k) sum += row[k] * in[k];
    });
    // These are the columns after the last full block. For n = 20, the blocks start at 0 and 8,
    // and this loop adds columns 16 .. 19.
    for (int j = n - n % kZeroBlock; j < n; ++j) sum += row[j] * in[j];
    return sum;
}

}  // namespace

// For each row of an N by N float matrix, lists the blocks of eight that are not all zero bits. It
// describes only the matrix it was built from.
struct TMatrixBlocks {
    int N;
    int* RowFirst;  // N + 1 entries: row i's blocks are Column[RowFirst[i] .. RowFirst[i + 1])
    int* Column;    // first column of each block
};

bool SpcApplyMatrixFloat(float* values, int n, const float* matrix) {
    // Tests every block of every row on each call; the Blocks form reads a list built once
    // instead.
    auto product = [](const float* row, const double* in, int n) {
        return blockSum(row, in, n, [&](auto add) {
            for (int j = 0; j + kZeroBlock <= n; j += kZeroBlock)
                if (!zeroBlock(row + j)) add(j);
        });
    };
    return applyMatrix(values, n, matrix, product,
                       [values](int i, double v) { values[i] = static_cast<float>(v); });
}

TMatrixBlocks* SpcNewMatrixBlocks(const float* matrix, int n) {
    if (!matrix || n < 1) return nullptr;
    const int perRow = n / kZeroBlock;
    int total = 0;
    // The first pass counts the non-zero blocks to size Column; the second pass fills it using the
    // same test, so k ends equal to total.
    for (int i = 0; i < n; ++i)
        for (int b = 0; b < perRow; ++b)
            if (!zeroBlock(matrix + static_cast<std::size_t>(i) * n +
                           static_cast<std::size_t>(b) * kZeroBlock))
                ++total;
    auto* blocks = static_cast<TMatrixBlocks*>(SpcAlloc(sizeof(TMatrixBlocks)));
    if (!blocks) return nullptr;
    blocks->N = n;
    blocks->RowFirst = static_cast<int*>(SpcAlloc(sizeof(int) * (static_cast<std::size_t>(n) + 1)));
    blocks->Column = static_cast<int*>(SpcAlloc(sizeof(int) * static_cast<std::size_t>(total)));
    if (!blocks->RowFirst || !blocks->Column) {
        SpcFreeMatrixBlocks(blocks);
        return nullptr;
    }
    int k = 0;
    for (int i = 0; i < n; ++i) {
        blocks->RowFirst[i] = k;
        const float* row = matrix + static_cast<std::size_t>(i) * n;
        for (int b = 0; b < perRow; ++b)
            if (!zeroBlock(row + b * kZeroBlock)) blocks->Column[k++] = b * kZeroBlock;
    }
    blocks->RowFirst[n] = k;
    return blocks;
}

void SpcFreeMatrixBlocks(TMatrixBlocks* blocks) {
    if (!blocks) return;
    SpcFree(blocks->RowFirst);
    SpcFree(blocks->Column);
    SpcFree(blocks);
}

bool SpcApplyMatrixFloatBlocks(float* values, int n, const float* matrix,
                               const TMatrixBlocks* blocks) {
    // Only N is checked, so the blocks must come from this same matrix. Given that, results match
    // SpcApplyMatrixFloat bit for bit, since the same blocks are added in the same order.
    if (!blocks || blocks->N != n) return false;
    auto product = [matrix, blocks](const float* row, const double* in, int n) {
        // applyMatrix passes matrix + i n as the row pointer, so the row index is recovered from
        // the pointer difference.
        const std::size_t i = static_cast<std::size_t>(row - matrix) / static_cast<std::size_t>(n);
        return blockSum(row, in, n, [&](auto add) {
            for (int k = blocks->RowFirst[i]; k < blocks->RowFirst[i + 1]; ++k)
                add(blocks->Column[k]);
        });
    };
    return applyMatrix(values, n, matrix, product,
                       [values](int i, double v) { values[i] = static_cast<float>(v); });
}

bool SpcApplyMatrixU16(std::uint16_t* counts, int n, const float* matrix) {
    auto product = [](const float* row, const double* in, int n) {
        float sum = 0.0f;
        // Unlike the float forms, the products and the sum are in float. The result is truncated
        // and clamped to 0 .. 65535 when stored.
        for (int j = 0; j < n; ++j) sum += row[j] * static_cast<float>(in[j]);
        return static_cast<double>(sum);
    };
    return applyMatrix(counts, n, matrix, product,
                       [counts](int i, double v) { counts[i] = toCount(std::trunc(v)); });
}

bool SpcApplyMatrixFixed(std::uint16_t* counts, int n, const std::int32_t* matrix) {
    auto product = [](const std::int32_t* row, const double* in, int n) {
        // Terms in 64 bits, summed in 64 bits (a 32-bit sum could overflow).
        std::int64_t sum = 0;
        for (int j = 0; j < n; ++j) {
            // Counts are at most 65535, so count << 11 is below 2^27. With a 32-bit entry, each
            // product stays below 2^58 and fits in 64 bits; each term equals entry x count / 2^16.
            const std::int64_t count = static_cast<std::int64_t>(in[j]) << 11;
            sum += (static_cast<std::int64_t>(row[j]) * count) >> 27;
        }
        // 134217728 is 2^27. An entry of 2^27 with count 1000 gives a term of 2048000, then
        // 2048000 / 2^27 x 65535 ≈ 999.98, which is stored as 999.
        const float scaled = static_cast<float>(sum) / 134217728.0f * 65535.0f;
        return static_cast<double>(scaled);
    };
    return applyMatrix(counts, n, matrix, product,
                       [counts](int i, double v) { counts[i] = toCount(std::trunc(v)); });
}

void SpcNormalizeDoubles(double* v, int n) {
    double largest = 0.0;
    for (int i = 0; i < n; ++i)
        if (v[i] > largest) largest = v[i];
    // Values are divided by the largest positive one: {2, 4, -1} becomes {0.5, 1, -0.25}. With no
    // positive value, the array stays unchanged.
    if (largest == 0.0) return;
    for (int i = 0; i < n; ++i) v[i] /= largest;
}
