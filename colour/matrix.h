// Small dense linear algebra: inversion, products, the solvers of 3x3 colour
// correction matrices, a polynomial least-squares fit, and the application of
// a correction matrix to float values or 16-bit detector counts.
//
// Matrices are row-major arrays of doubles: element (i, j) of an r x c matrix
// is entry i * c + j. Dimensions are passed as ints; nothing is owned.
#pragma once

#include <cstdint>

constexpr int kMatMulColumnsMaxRows = 20;  // rows of SpcMatMulColumns
constexpr int kPolyFitMaxCoefficients = 49;
constexpr int kFourColourMaxColumns = 13;  // columns of SpcFourColourMatrixScaled

// Inverts an n x n matrix (Crout decomposition without pivoting). False for
// n <= 1, a zero first element or any zero pivot; the target is then partly
// transformed.
bool SpcMatInvert(const double* source, double* target, int n);
// The same decomposition without the refusals of n = 1 and of the first
// element; a zero pivot (which would divide by zero) still gives false.
bool SpcMatInvertUnchecked(const double* source, double* target, int n);

// out = M v (n x n times n).
void SpcMatVec(const double* m, const double* v, double* out, int n);
// The same on float vectors; all 0 when the work memory cannot be had.
void SpcMatVecFloat(const double* m, const float* v, float* out, int n);
// out (r x r) = A (r x c) B (c x r).
void SpcMatMulRect(const double* a, const double* b, double* out, int r, int c);
// out (n x n) = A B.
void SpcMatMulSquare(const double* a, const double* b, double* out, int n);
// out (r x c) = A (r x r) times each column of B (r x c). At most 20 rows:
// false (out untouched) beyond, true when formed.
bool SpcMatMulColumns(const double* a, const double* b, double* out, int r, int c);
// out (c x r) = transpose of A (r x c).
void SpcMatTransposeRect(const double* a, double* out, int r, int c);

// M (r x r) = B A^T (A A^T)^-1 for measured A and reference B (r x n each).
// False when A A^T cannot be inverted or memory is short.
bool SpcLeastSquaresMatrix(const double* a, const double* b, double* m, int r, int n);
// The same on W A and W B (W r x r).
bool SpcWeightedLeastSquaresMatrix(const double* a, const double* b, const double* w, double* m,
                                   int r, int n);
// Four-colour method on 3 x n tristimulus matrices: columns 0..2 are the red,
// green and blue primaries, column n - 1 the white. False (M set to the
// identity) when r is not 3, n is below 4 or a primary matrix is singular.
bool SpcFourColourMatrix(const double* a, const double* b, double* m, int r, int n);
// Four-colour matrix rescaled by the mean Y ratio of all columns over that of
// the white. At most 13 columns; false (M identity) beyond, or when a Y ratio
// cannot be formed.
bool SpcFourColourMatrixScaled(const double* a, const double* b, double* m, int r, int n);
// Four-colour matrix on chromaticities (x, y, z) instead of X, Y, Z.
bool SpcFourColourMatrixXy(const double* a, const double* b, double* m, int r, int n);

// Least-squares polynomial through the points x[1..m], y[1..m] (arrays
// indexed from 1): c[1..k] with p(x) = c[1] + c[2] x + ... + c[k] x^(k-1).
// False (c untouched) for k outside 1..49, m < 1, or singular normal equations.
bool SpcPolyFit(const double* x, const double* y, int k, int m, double* c);
// SpcPolyFit of float arrays x[0..m-1], y[0..m-1]; c[1..k] as above.
bool SpcPolyFitFloat(const float* x, const float* y, int k, int m, double* c);
// c[1] + c[2] x + ... + c[k] x^(k-1).
double SpcPolyEval(int k, const double* c, double x);

// In-place correction of a vector by an n x n matrix. False (input left as it
// was) when no matrix is given or memory is short. SpcApplyMatrixFloat sums
// each row in double in column order, leaving out runs of zero entries.
bool SpcApplyMatrixFloat(float* values, int n, const float* matrix);
// The blocks of eight columns (from column 0) of each row of an n x n matrix
// that hold an entry whose bits are not all zero: found once for a matrix
// that is then only read. Null when n < 1 or memory is short; free with
// SpcFreeMatrixBlocks.
struct TMatrixBlocks;
TMatrixBlocks* SpcNewMatrixBlocks(const float* matrix, int n);
void SpcFreeMatrixBlocks(TMatrixBlocks* blocks);
// SpcApplyMatrixFloat reading only those blocks and the last n % 8 columns of
// each row: the same sums to the bit. False (input left as it was) when the
// blocks are of another size.
bool SpcApplyMatrixFloatBlocks(float* values, int n, const float* matrix,
                               const TMatrixBlocks* blocks);
// Counts: product truncated toward zero, negative to 0, above 65535 to 65535.
bool SpcApplyMatrixU16(std::uint16_t* counts, int n, const float* matrix);
// Fixed point: the matrix in Q27 (2^27 = 1.0); the result is the product
// scaled by 65535/65536, truncated, clamped to 0..65535.
bool SpcApplyMatrixFixed(std::uint16_t* counts, int n, const std::int32_t* matrix);

// Divides every value by the largest (searched from 0); unchanged when the
// largest is 0.
void SpcNormalizeDoubles(double* v, int n);
