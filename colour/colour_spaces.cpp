// Vector, matrix and geometry operations and the colour-space conversions.
// Intermediate values are doubles; inputs and outputs are 32-bit floats.
#include "colour/colour_spaces.h"

#include <cmath>

namespace {

// Degrees per radian (180 / pi); SpcLabToLch multiplies atan2's radians by it to get a hue in
// degrees.
constexpr double kDegPerRad = 57.29577951307855;

// Double working copy of a SpcVec3, so that the geometry's sums and products run in double and
// round to float only once, in store.
struct D3 {
    double x, y, z;
};

D3 toD(const SpcVec3& v) { return {v[0], v[1], v[2]}; }
// The only point where D3 results are narrowed back to float; each component is rounded
// separately.
void store(SpcVec3* out, const D3& d) {
    out->v[0] = static_cast<float>(d.x);
    out->v[1] = static_cast<float>(d.y);
    out->v[2] = static_cast<float>(d.z);
}
D3 sub(const D3& a, const D3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
// Right-handed cross product: (1,0,0) x (0,1,0) gives (0,0,1).
D3 cross(const D3& a, const D3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double dot(const D3& a, const D3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// out = m in, with m given row by row.
void applyMatrix(float out[3], const double m[9], const float in[3]) {
    // All three inputs are read into locals before anything is written, so out may be the same
    // array as in.
    const double x = in[0], y = in[1], z = in[2];
    const double r0 = m[0] * x + m[1] * y + m[2] * z;
    const double r1 = m[3] * x + m[4] * y + m[5] * z;
    const double r2 = m[6] * x + m[7] * y + m[8] * z;
    out[0] = static_cast<float>(r0);
    out[1] = static_cast<float>(r1);
    out[2] = static_cast<float>(r2);
}

// CIE 1976 lightness function.
double labF(double t) { return t > 0.008856451586 ? std::cbrt(t) : 7.787036979 * t + 16.0 / 116.0; }

// Stored row by row for applyMatrix and mulD; each forward table has its own stored inverse table,
// and nothing computes one from the other.
constexpr double kCmccat2000[9] = {0.7982, 0.3389, -0.1371, -0.5918, 1.5512,
                                   0.0406, 0.0008, 0.0239,  0.9753};
constexpr double kCmccat2000Inv[9] = {1.076450, -0.237662, 0.161212,  0.410964, 0.554342,
                                      0.034694, -0.010954, -0.013389, 1.024343};
constexpr double kCat02[9] = {0.7328, 0.4296, -0.1624, -0.7036, 1.6975,
                              0.0061, 0.0030, 0.0136,  0.9834};
constexpr double kCat02Inv[9] = {1.096124, -0.278869, 0.182745,  0.454369, 0.473533,
                                 0.072098, -0.009628, -0.005698, 1.015326};
// The third row passes Z through unchanged as the third response.
constexpr double kHpe[9] = {0.38971, 0.68898, -0.07868, -0.22981, 1.18340, 0.04641, 0, 0, 1};

}  // namespace

// ---- vectors ----

void SpcVecAdd(SpcVec3* out, const SpcVec3& a, const SpcVec3& b) {
    // Element i is read and written in the same step, so out may be a or b; the same holds for
    // SpcVecSub and SpcVecScale.
    for (int i = 0; i < 3; ++i) out->v[i] = a[i] + b[i];
}

void SpcVecSub(SpcVec3* out, const SpcVec3& a, const SpcVec3& b) {
    for (int i = 0; i < 3; ++i) out->v[i] = a[i] - b[i];
}

void SpcVecScale(SpcVec3* out, const SpcVec3& v, float f) {
    for (int i = 0; i < 3; ++i) out->v[i] = f * v[i];
}

void SpcVecBlend(SpcVec3* out, const SpcVec3& a, const SpcVec3& b, float t) {
    // Blended in double: t = 0 gives a, t = 1 gives b, and t = 0.25 of a = 0, b = 4 gives 1.
    for (int i = 0; i < 3; ++i)
        out->v[i] = static_cast<float>((1.0 - t) * a[i] + static_cast<double>(t) * b[i]);
}

float SpcVecDot(const SpcVec3& a, const SpcVec3& b) {
    return static_cast<float>(dot(toD(a), toD(b)));
}

void SpcVecCross(SpcVec3* out, const SpcVec3& a, const SpcVec3& b) {
    store(out, cross(toD(a), toD(b)));
}

float SpcVecNormSq(const SpcVec3& v) { return static_cast<float>(dot(toD(v), toD(v))); }

float SpcVecNorm(const SpcVec3& v) { return static_cast<float>(std::sqrt(dot(toD(v), toD(v)))); }

// Moves p along the ray from origin so that its distance becomes length; for example p = (3,4,0),
// origin 0, length 10 gives len 5, f 2, out (6,8,0).
int SpcVecSetLength(SpcVec3* out, const SpcVec3& p, const SpcVec3& origin, float length) {
    const D3 o = toD(origin);
    const D3 d = sub(toD(p), o);
    const double len = std::sqrt(dot(d, d));
    // Written as !(len >= 1e-8) so that a NaN length is refused as well as a near-zero one; out is
    // left untouched on refusal.
    if (!(len >= 1e-8)) return 1;
    const double f = length / len;
    store(out, {o.x + d.x * f, o.y + d.y * f, o.z + d.z * f});
    return 0;
}

// ---- matrices ----

void SpcMatIdentity(SpcMat3* m) {
    // Indices 0, 4 and 8 are the only multiples of 4 below 9, and they are the diagonal of the
    // row-major layout.
    for (int i = 0; i < 9; ++i) m->m[i] = (i % 4 == 0) ? 1.0f : 0.0f;
}

void SpcMatCopy(SpcMat3* dst, const SpcMat3& src) { *dst = src; }

void SpcMat34Copy(SpcMat34* dst, const SpcMat34& src) { *dst = src; }

void SpcMatScale(SpcMat3* dst, const SpcMat3& src, float f) {
    for (int i = 0; i < 9; ++i) dst->m[i] = src.m[i] * f;
}

void SpcMatAdd(SpcMat3* dst, const SpcMat3& a, const SpcMat3& b) {
    for (int i = 0; i < 9; ++i) dst->m[i] = a.m[i] + b.m[i];
}

void SpcMatMulVec(SpcVec3* out, const SpcMat3& m, const SpcVec3& v) {
    // v is copied into x before store writes, so out may be v.
    const D3 x = toD(v);
    D3 r;
    r.x = m.m[0] * x.x + m.m[1] * x.y + m.m[2] * x.z;
    r.y = m.m[3] * x.x + m.m[4] * x.y + m.m[5] * x.z;
    r.z = m.m[6] * x.x + m.m[7] * x.y + m.m[8] * x.z;
    store(out, r);
}

void SpcVecTensor(SpcMat3* dst, const SpcVec3& a, const SpcVec3& b) {
    // Copies of a and b are taken first; row i is a[i] times b, so a = (1,2,3), b = (1,0,0) fills
    // column 0 with 1, 2, 3 and leaves the rest zero.
    const SpcVec3 ca = a, cb = b;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) dst->m[i * 3 + j] = ca[i] * cb[j];
}

void SpcMatMul(SpcMat3* dst, const SpcMat3& a, const SpcMat3& b) {
    // Results go into the temporary r and are copied at the end, so dst may be a or b; each entry
    // is summed in double.
    SpcMat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0;
            for (int k = 0; k < 3; ++k) s += static_cast<double>(a.m[i * 3 + k]) * b.m[k * 3 + j];
            r.m[i * 3 + j] = static_cast<float>(s);
        }
    *dst = r;
}

// Relies on SpcMatMul's temporary, since b is both the destination and the right-hand factor.
void SpcMatPreMul(SpcMat3* b, const SpcMat3& a) { SpcMatMul(b, a, *b); }

void SpcMatAdjugate(SpcMat3* dst, const SpcMat3& src) {
    const float* s = src.m;
    // Entries are widened to double so each 2x2 cofactor is formed before rounding; src times the
    // result equals det(src) times the identity.
    auto e = [s](int r, int c) { return static_cast<double>(s[r * 3 + c]); };
    double r[9];
    // Transposed cofactors: r[i][j] = cofactor(j, i).
    r[0] = e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1);
    r[1] = e(0, 2) * e(2, 1) - e(0, 1) * e(2, 2);
    r[2] = e(0, 1) * e(1, 2) - e(0, 2) * e(1, 1);
    r[3] = e(1, 2) * e(2, 0) - e(1, 0) * e(2, 2);
    r[4] = e(0, 0) * e(2, 2) - e(0, 2) * e(2, 0);
    r[5] = e(0, 2) * e(1, 0) - e(0, 0) * e(1, 2);
    r[6] = e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0);
    r[7] = e(0, 1) * e(2, 0) - e(0, 0) * e(2, 1);
    r[8] = e(0, 0) * e(1, 1) - e(0, 1) * e(1, 0);
    for (int i = 0; i < 9; ++i) dst->m[i] = static_cast<float>(r[i]);
}

namespace {
// Cofactor expansion along the first row, in double.
double det3(const SpcMat3& a) {
    const float* s = a.m;
    return static_cast<double>(s[0]) *
               (static_cast<double>(s[4]) * s[8] - static_cast<double>(s[5]) * s[7]) -
           static_cast<double>(s[1]) *
               (static_cast<double>(s[3]) * s[8] - static_cast<double>(s[5]) * s[6]) +
           static_cast<double>(s[2]) *
               (static_cast<double>(s[3]) * s[7] - static_cast<double>(s[4]) * s[6]);
}
}  // namespace

float SpcMatDet(const SpcMat3& m) { return static_cast<float>(det3(m)); }

int SpcMatInverse(SpcMat3* dst, const SpcMat3& src) {
    const double det = det3(src);
    // The negated comparison also refuses a NaN determinant; dst stays unchanged on refusal.
    if (!(std::fabs(det) >= 1e-8)) return 1;
    SpcMat3 adj;
    // Inverse is the adjugate divided by the determinant, the division done in double before each
    // entry is rounded.
    SpcMatAdjugate(&adj, src);
    for (int i = 0; i < 9; ++i) dst->m[i] = static_cast<float>(adj.m[i] / det);
    return 0;
}

void SpcMatTranspose(SpcMat3* dst, const SpcMat3& src) {
    // The copy of src lets dst be the same matrix; without it, in-place transposition would
    // overwrite entries before they are read.
    const SpcMat3 s = src;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) dst->m[i * 3 + j] = s.m[j * 3 + i];
}

// m is row-major: out[0] = m[0] v[0] + m[1] v[1], out[1] = m[2] v[0] + m[3] v[1].
void SpcMat2MulVec(float out[2], const float m[4], const float v[2]) {
    const double x = v[0], y = v[1];
    const double r0 = m[0] * x + m[1] * y;
    const double r1 = m[2] * x + m[3] * y;
    out[0] = static_cast<float>(r0);
    out[1] = static_cast<float>(r1);
}

// Affine map: the 3x3 linear part from columns 0..2 plus the offset column 3; v is read first, so
// out may be v.
void SpcMat34Apply(SpcVec3* out, const SpcMat34& m, const SpcVec3& v) {
    const D3 x = toD(v);
    const float* a = m.m;
    D3 r;
    r.x = a[0] * x.x + a[1] * x.y + a[2] * x.z + a[3];
    r.y = a[4] * x.x + a[5] * x.y + a[6] * x.z + a[7];
    r.z = a[8] * x.x + a[9] * x.y + a[10] * x.z + a[11];
    store(out, r);
}

// ---- geometry ----

void SpcRotationMatrix(SpcMat3* dst, const SpcVec3& s, const SpcVec3& t) {
    D3 a = toD(s), b = toD(t);
    // Identity remains the result when either length is below 1e-12.
    const double ls = std::sqrt(dot(a, a)), lt = std::sqrt(dot(b, b));
    double r[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (ls >= 1e-12 && lt >= 1e-12) {
        a = {a.x / ls, a.y / ls, a.z / ls};
        b = {b.x / lt, b.y / lt, b.z / lt};
        // With unit a and b, |n| is the sine and c the cosine of the angle between them.
        const D3 n = cross(a, b);
        const double c = dot(a, b);
        const double n2 = dot(n, n);
        const double f = lt / ls;
        // When the directions are parallel or opposite there is no rotation axis, and the result
        // is the identity scaled by f.
        if (n2 < 1e-12) {
            r[0] = r[4] = r[8] = f;
        } else {
            // Rotation about n written with the unnormalised axis: (1 - c) / |n|^2. For s =
            // (2,0,0), t = (0,4,0): n = (0,0,1), c = 0, bb = 1, f = 2, and s maps to (0,4,0).
            const double bb = (1.0 - c) / n2;
            const double x = n.x, y = n.y, z = n.z;
            const double rod[9] = {c + x * x * bb, x * y * bb - z, x * z * bb + y,
                                   x * y * bb + z, c + y * y * bb, y * z * bb - x,
                                   x * z * bb - y, y * z * bb + x, c + z * z * bb};
            for (int i = 0; i < 9; ++i) r[i] = f * rod[i];
        }
    }
    for (int i = 0; i < 9; ++i) dst->m[i] = static_cast<float>(r[i]);
}

void SpcSegmentTransform(SpcMat34* dst, const SpcVec3& sourceEnd, const SpcVec3& sourceStart,
                         const SpcVec3& targetEnd, const SpcVec3& targetStart) {
    SpcVec3 ds, dt;
    SpcVecSub(&ds, sourceEnd, sourceStart);
    SpcVecSub(&dt, targetEnd, targetStart);
    SpcMat3 rot;
    SpcRotationMatrix(&rot, ds, dt);
    SpcVec3 moved;
    // Offset = targetStart - rot sourceStart, so sourceStart lands on targetStart and sourceEnd on
    // targetStart + rot (sourceEnd - sourceStart) = targetEnd.
    SpcMatMulVec(&moved, rot, sourceStart);
    const SpcVec3 ts = targetStart;
    for (int i = 0; i < 3; ++i) {
        dst->m[i * 4 + 0] = rot.m[i * 3 + 0];
        dst->m[i * 4 + 1] = rot.m[i * 3 + 1];
        dst->m[i * 4 + 2] = rot.m[i * 3 + 2];
        dst->m[i * 4 + 3] = ts[i] - moved[i];
    }
}

// Note the argument order: p1 comes before p0, and the line runs from p0 towards p1.
int SpcLinePlaneIntersect(SpcVec3* out, float d, const SpcVec3& n, const SpcVec3& p1,
                          const SpcVec3& p0) {
    const D3 nn = toD(n), a = toD(p0);
    const D3 dir = sub(toD(p1), a);
    const double den = dot(nn, dir);
    if (!(std::fabs(den) >= 1e-12)) return 1;
    // Solves n . (p0 + t dir) + d = 0 for t; for n = (0,0,1), d = -2, p0 = 0, p1 = (0,0,1): den 1,
    // t 2, point (0,0,2).
    const double t = -(dot(nn, a) + d) / den;
    store(out, {a.x + t * dir.x, a.y + t * dir.y, a.z + t * dir.z});
    return 0;
}

// ta and tb are line parameters (0 at a0 or b0, 1 at a1 or b1), not limited to the segments.
int SpcLineLineClosest(SpcVec3* pa, SpcVec3* pb, float* ta, float* tb, const SpcVec3& a0,
                       const SpcVec3& a1, const SpcVec3& b0, const SpcVec3& b1) {
    const D3 A0 = toD(a0), B0 = toD(b0);
    const D3 va = sub(toD(a1), A0), vb = sub(toD(b1), B0);
    const D3 nn = cross(va, vb);
    const double n2 = dot(nn, nn);
    if (!(n2 >= 1e-12)) return 1;
    const D3 w = sub(B0, A0);
    // Closest-point parameters from cross products with n = va x vb. For a: (0,0,0)-(1,0,0), b:
    // (0,1,1)-(0,2,1): sa 0, sb -1, giving (0,0,0) and (0,0,1).
    const double sa = dot(cross(w, vb), nn) / n2;
    const double sb = dot(cross(w, va), nn) / n2;
    if (pa) store(pa, {A0.x + sa * va.x, A0.y + sa * va.y, A0.z + sa * va.z});
    if (pb) store(pb, {B0.x + sb * vb.x, B0.y + sb * vb.y, B0.z + sb * vb.z});
    if (ta) *ta = static_cast<float>(sa);
    if (tb) *tb = static_cast<float>(sb);
    return 0;
}

int SpcPlaneFromPoints(SpcPlane* plane, const SpcVec3& p0, const SpcVec3& p1, const SpcVec3& p2) {
    const D3 a = toD(p0);
    // The normal is (p2 - p0) x (p1 - p0); for p0 = 0, p1 = (1,0,0), p2 = (0,1,0) it points along
    // -z, so the point order decides the side.
    D3 n = cross(sub(toD(p2), a), sub(toD(p1), a));
    const double len = std::sqrt(dot(n, n));
    if (!(len >= 1e-10)) return 1;
    n = {n.x / len, n.y / len, n.z / len};
    plane->n[0] = static_cast<float>(n.x);
    plane->n[1] = static_cast<float>(n.y);
    plane->n[2] = static_cast<float>(n.z);
    // d = -n . p0, so p0 lies on the plane; the result is built in locals and written only after
    // the collinearity check.
    plane->d = static_cast<float>(-dot(n, a));
    return 0;
}

// Signed distance because the normal is unit length; its sign follows the normal's side.
float SpcPlaneDistance(const SpcPlane& plane, const SpcVec3& p) {
    return static_cast<float>(static_cast<double>(plane.n[0]) * p[0] +
                              static_cast<double>(plane.n[1]) * p[1] +
                              static_cast<double>(plane.n[2]) * p[2] + plane.d);
}

// ---- colour conversions ----

void SpcXyzToYxy(float out[3], const float xyz[3]) {
    const double x = xyz[0], y = xyz[1], z = xyz[2];
    const double s = x + y + z;
    // A near-zero sum returns 0, 0, 0 including Y; otherwise X = Y = Z = 1 gives Y 1, x = y = 1/3.
    if (std::fabs(s) < 1e-9) {
        out[0] = out[1] = out[2] = 0.0f;
        return;
    }
    out[0] = static_cast<float>(y);
    out[1] = static_cast<float>(x / s);
    out[2] = static_cast<float>(y / s);
}

namespace {
// Y, u, v with v = vFactor * Y / d (6 for CIE 1960, 9 for CIE 1976).
void toUcs(float out[3], const float xyz[3], double vFactor) {
    // d uses d < 1e-9 rather than its magnitude, so a negative denominator also yields u = v = 0,
    // while Y is still copied through.
    const double x = xyz[0], y = xyz[1], z = xyz[2];
    const double d = x + 15.0 * y + 3.0 * z;
    out[0] = xyz[1];
    if (d < 1e-9) {
        out[1] = out[2] = 0.0f;
        return;
    }
    out[1] = static_cast<float>(4.0 * x / d);
    out[2] = static_cast<float>(vFactor * y / d);
}
}  // namespace

void SpcXyzToYuv(float out[3], const float xyz[3]) { toUcs(out, xyz, 6.0); }

void SpcXyzToYupvp(float out[3], const float xyz[3]) { toUcs(out, xyz, 9.0); }

void SpcUpvpToXy(float up, float vp, float* x, float* y) {
    // Converts u', v' back to x, y; for example u' = 4/19, v' = 9/19 gives c = 72/19, x = 0.5, y =
    // 0.5.
    const double c = 6.0 * up - 16.0 * vp + 12.0;
    *x = static_cast<float>(9.0 * up / c);
    *y = static_cast<float>(4.0 * vp / c);
}

// labF's two branches meet near the threshold (both about 0.2069), so Y / Yn = 1 gives 100 and Y /
// Yn = 0 gives 0.
float SpcYToLstar(float yRatio) { return static_cast<float>(116.0 * labF(yRatio) - 16.0); }

void SpcXyzToLab(const float white[3], float out[3], const float xyz[3]) {
    // Each component is divided by the matching white component in double before labF; the white
    // itself yields L* 100, a* 0, b* 0.
    const double fx = labF(static_cast<double>(xyz[0]) / white[0]);
    const double fy = labF(static_cast<double>(xyz[1]) / white[1]);
    const double fz = labF(static_cast<double>(xyz[2]) / white[2]);
    out[0] = static_cast<float>(116.0 * fy - 16.0);
    out[1] = static_cast<float>(500.0 * (fx - fy));
    out[2] = static_cast<float>(200.0 * (fy - fz));
}

void SpcLabToLch(float out[3], const float lab[3]) {
    const double a = lab[1], b = lab[2];
    // atan2 gives (-180, 180] degrees; negatives are moved up, so a = 0, b = -1 gives 270.
    double h = std::atan2(b, a) * kDegPerRad;
    if (h < 0) h += 360.0;
    out[0] = lab[0];
    out[1] = static_cast<float>(std::sqrt(a * a + b * b));
    out[2] = static_cast<float>(h);
}

void SpcXyzToLuv(const float white[3], float out[3], const float xyz[3]) {
    const double x = xyz[0], y = xyz[1], z = xyz[2];
    const double xn = white[0], yn = white[1], zn = white[2];
    const double d = x + 15.0 * y + 3.0 * z;
    const double dn = xn + 15.0 * yn + 3.0 * zn;
    // L* comes from Y / Yn as in SpcYToLstar; u and v then compare the colour's 4X/d and 9Y/d with
    // the white's.
    const double l = 116.0 * labF(y / yn) - 16.0;
    out[0] = static_cast<float>(l);
    out[1] = static_cast<float>(13.0 * l * (4.0 * x / d - 4.0 * xn / dn));
    out[2] = static_cast<float>(13.0 * l * (9.0 * y / d - 9.0 * yn / dn));
}

void SpcYuvToUvw(const float white[3], float out[3], const float yuv[3]) {
    float wn[3];
    // The white goes through the same 1960 conversion, giving its Y, u and v; a colour with Y
    // equal to the white's gives W = 25 cbrt(100) - 17, about 99.04.
    SpcXyzToYuv(wn, white);
    const double w = 25.0 * std::cbrt(100.0 * yuv[0] / wn[0]) - 17.0;
    out[0] = static_cast<float>(13.0 * w * (static_cast<double>(yuv[1]) - wn[1]));
    out[1] = static_cast<float>(13.0 * w * (static_cast<double>(yuv[2]) - wn[2]));
    out[2] = static_cast<float>(w);
}

void SpcXyzToUvw(const float white[3], float out[3], const float xyz[3]) {
    float yuv[3];
    // Chains the two conversions; out is U, V, W, with W last.
    SpcXyzToYuv(yuv, xyz);
    SpcYuvToUvw(white, out, yuv);
}

void SpcXyzToHunterLab(const float white[3], float out[3], const float xyz[3]) {
    const double xn = white[0], yn = white[1], zn = white[2];
    // Both coefficients scale with sums of the white's components; they are computed on every
    // call.
    const double ka = 175.0 * 0.005049484952534842 * (xn + yn);
    const double kb = 70.0 * 0.004584842510659759 * (yn + zn);
    const double x = xyz[0] / xn, y = xyz[1] / yn, z = xyz[2] / zn;
    if (!(y > 0.0)) {
        // Black (or a negative Y): the chromatic terms are 0/0; report black
        // rather than infinities.
        out[0] = out[1] = out[2] = 0.0f;
        return;
    }
    // L = 100 sqrt(Y / Yn), so Y = Yn / 4 gives 50; a is 0 whenever X / Xn equals Y / Yn.
    const double sy = std::sqrt(y);
    out[0] = static_cast<float>(100.0 * sy);
    out[1] = static_cast<float>(ka * (x - y) / sy);
    out[2] = static_cast<float>(kb * (y - z) / sy);
}

// Each wrapper applies one fixed row-major table through applyMatrix; out may alias in.
void SpcCmccat2000Forward(float out[3], const float in[3]) { applyMatrix(out, kCmccat2000, in); }
void SpcCmccat2000Inverse(float out[3], const float in[3]) { applyMatrix(out, kCmccat2000Inv, in); }
void SpcCat02Forward(float out[3], const float in[3]) { applyMatrix(out, kCat02, in); }
void SpcCat02Inverse(float out[3], const float in[3]) { applyMatrix(out, kCat02Inv, in); }
void SpcHpeForward(float out[3], const float in[3]) { applyMatrix(out, kHpe, in); }

namespace {

// Computes all three rows before writing, so out may be the same array as in.
void mulD(double out[3], const double m[9], const double in[3]) {
    const double r0 = m[0] * in[0] + m[1] * in[1] + m[2] * in[2];
    const double r1 = m[3] * in[0] + m[4] * in[1] + m[5] * in[2];
    const double r2 = m[6] * in[0] + m[7] * in[1] + m[8] * in[2];
    out[0] = r0;
    out[1] = r1;
    out[2] = r2;
}

// Post-adaptation compression of one cone response. Negative responses
// (possible for colours outside the spectrum locus) keep their sign instead
// of turning into NaN.
double compress(double value) {
    constexpr double kFl = 0.7937005;
    // The compressed magnitude stays below 400 for any input, and zero input gives 0.1 after the
    // offset.
    const double q = std::pow(kFl * std::fabs(value) / 100.0, 0.42);
    const double r = 400.0 * q / (27.13 + q);
    return (value < 0 ? -r : r) + 0.1;
}

}  // namespace

namespace {

constexpr double kCam02Nbb = 1.000304;  // = Ncb

}  // namespace

// Adapt makes the white's adapted CAT02 response exactly 100 per channel; rgbW is then set to
// those 100s so Aw follows the same path cam02Cones takes for the white itself.
void SpcCam02White(TCam02White* out, const float white[3]) {
    double w[3] = {white[0], white[1], white[2]};
    double rgbW[3];
    mulD(rgbW, kCat02, w);
    for (int i = 0; i < 3; ++i) {
        out->Adapt[i] = 100.0 / rgbW[i];
        rgbW[i] = 100.0;
    }
    double xyzW[3], hpeW[3];
    mulD(xyzW, kCat02Inv, rgbW);
    mulD(hpeW, kHpe, xyzW);
    const double raW = compress(hpeW[0]), gaW = compress(hpeW[1]), baW = compress(hpeW[2]);
    // Same formula as A in cam02HueAndLightness, so the white gets ratio 1 and hence J = 100.
    out->Aw = (2.0 * raW + gaW + 0.05 * baW - 0.305) * kCam02Nbb;
}

// Rebuilds the white's data on every call; for many colours under one white, SpcCam02White once
// plus SpcXyzToCam02UcsUnder avoids that.
void SpcXyzToCam02Ucs(const float white[3], float out[4], const float xyz[3]) {
    TCam02White w;
    SpcCam02White(&w, white);
    SpcXyzToCam02UcsUnder(w, out, xyz);
}

namespace {

// One colour on its way through CAM02-UCS: what each stage hands the next.
struct TCam02Stage {
    double Ra, Ga, Ba;  // compressed cone responses
    double A, B, H;     // opponent signals and hue angle (radians)
    double J;           // lightness
    double Mp;          // the UCS colourfulness
};

// Stage 1: adaptation to the white and compression of the cone responses
// (three pows).
inline void cam02Cones(const TCam02White& white, TCam02Stage& s, const float xyz[3]) {
    double c[3] = {xyz[0], xyz[1], xyz[2]};
    double rgb[3];
    mulD(rgb, kCat02, c);
    // Scales each cone response by the white's factor before returning through the inverse CAT02
    // to the HPE cones.
    for (int i = 0; i < 3; ++i) rgb[i] *= white.Adapt[i];
    double xyzC[3], hpe[3];
    mulD(xyzC, kCat02Inv, rgb);
    mulD(hpe, kHpe, xyzC);
    s.Ra = compress(hpe[0]);
    s.Ga = compress(hpe[1]);
    s.Ba = compress(hpe[2]);
}

// Stage 2: opponent signals, hue angle and lightness.
inline void cam02HueAndLightness(const TCam02White& white, TCam02Stage& s) {
    constexpr double kNbb = kCam02Nbb;
    constexpr double kZ = 1.9272135;
    constexpr double kC = 0.69;
    constexpr double kPi = 3.14159265358979323846;
    const double ra = s.Ra, ga = s.Ga, ba = s.Ba;
    // Opponent signals from the compressed responses; the 0.1 offsets cancel here because the
    // weights of a and of b sum to zero.
    const double a = ra - 12.0 / 11.0 * ga + 1.0 / 11.0 * ba;
    const double b = (ra + ga - 2.0 * ba) / 9.0;
    // Folds atan(|b / a|) into the right quadrant: a = -1, b = 1 gives pi - pi/4 = 3pi/4 (135
    // degrees).
    double h = (a == 0.0) ? 0.0 : std::atan(std::fabs(b / a));
    if (a < 0) {
        h = (b > 0) ? kPi - h : h + kPi;
    } else if (b < 0) {
        h = 2.0 * kPi - h;
    }
    const double bigA = (2.0 * ra + ga + 0.05 * ba - 0.305) * kNbb;
    const double ratio = bigA / white.Aw;
    // A below 0 (far outside any real colour) has no lightness; take J = 0.
    s.A = a;
    s.B = b;
    s.H = h;
    // J is never negative, which the square root of j / 100 in stage 3 requires.
    s.J = ratio > 0 ? 100.0 * std::pow(ratio, kC * kZ) : 0.0;
}

// Stage 3: eccentricity, chroma and the UCS colourfulness.
inline void cam02Colourfulness(TCam02Stage& s) {
    constexpr double kNbb = kCam02Nbb;
    constexpr double kNc = 1.0;
    const double a = s.A, b = s.B, j = s.J;
    // Eccentricity uses the hue in radians shifted by 2 radians.
    const double et = (std::cos(s.H + 2.0) + 3.8) / 4.0;
    const double t =
        (50000.0 / 13.0) * kNc * kNbb * et * std::sqrt(a * a + b * b) / (s.Ra + s.Ga + 1.05 * s.Ba);
    // t <= 0 yields zero chroma rather than a power of a non-positive number.
    const double chroma = (t > 0 ? std::pow(t, 0.9) : 0.0) * std::sqrt(j / 100.0) * 0.895217884813;
    const double m = chroma * 0.9438741563056462;
    // Logarithmic compression of colourfulness: small M gives M' close to M, and M' stays
    // non-negative.
    s.Mp = std::log(1.0 + 0.0228 * m) / 0.0228;
}

// Stage 4: J', a', b' and the hue in degrees.
inline void cam02Ucs(const TCam02Stage& s, float out[4]) {
    const double j = s.J, h = s.H, mp = s.Mp;
    // J = 100 gives 170 / 1.7 = 100, so the white keeps J' = 100.
    const double jp = 1.7 * j / (1.0 + 0.007 * j);
    out[0] = static_cast<float>(jp);
    out[1] = static_cast<float>(mp * std::cos(h));
    out[2] = static_cast<float>(mp * std::sin(h));
    // h is in radians in [0, 2pi); the output hue is in degrees.
    out[3] = static_cast<float>(h * 57.29577951308232);
}

}  // namespace

// The stages run in order because each reads the fields its predecessors filled: stage 3 needs Ra,
// Ga, Ba from stage 1 and A, B, H, J from stage 2.
void SpcXyzToCam02UcsUnder(const TCam02White& white, float out[4], const float xyz[3]) {
    TCam02Stage s;
    cam02Cones(white, s, xyz);
    cam02HueAndLightness(white, s);
    cam02Colourfulness(s);
    cam02Ucs(s, out);
}

void SpcXyzToCam02UcsMany(const TCam02White& white, int count, float (*out)[4],
                          const float (*xyz)[3]) {
    // Stage by stage over a group of colours: one colour's steps wait on each
    // other (pow, atan, cos and log in a chain), the colours of a group do
    // not, so their steps overlap. Each colour gets exactly the steps of
    // SpcXyzToCam02UcsUnder.
    constexpr int kGroup = 32;
    // One stage array is reused for every group; its entries are overwritten before they are read.
    TCam02Stage s[kGroup];
    for (int g = 0; g < count; g += kGroup) {
        // The last group takes the remainder: count 70 runs groups of 32, 32 and 6, and count 0 or
        // below runs none.
        const int n = count - g < kGroup ? count - g : kGroup;
        for (int k = 0; k < n; ++k) cam02Cones(white, s[k], xyz[g + k]);
        for (int k = 0; k < n; ++k) cam02HueAndLightness(white, s[k]);
        for (int k = 0; k < n; ++k) cam02Colourfulness(s[k]);
        for (int k = 0; k < n; ++k) cam02Ucs(s[k], out[g + k]);
    }
}
