// Colour-space arithmetic: small vector and 3x3 matrix operations, geometry,
// conversions from CIE X, Y, Z into chromaticity and appearance spaces,
// chromatic-adaptation matrices, colour differences, the Planckian
// chromaticity and the table of RGB colour systems.
//
// Free functions over plain 32-bit float records; nothing allocates and
// nothing keeps state. Outputs come first; operations that can refuse
// return 0 on success and 1 when refused (their outputs then unchanged).
// Colour triples are float[3] in the order of their names (Y, x, y keeps Y
// first; L*, a*, b*; L, C, h), so record fields can be passed directly.
#pragma once

// Three floats: X, Y, Z, any colour triple, or a point in space.
struct SpcVec3 {
    float v[3];
    float& operator[](int i) { return v[i]; }
    float operator[](int i) const { return v[i]; }
};

// 3x3 matrix, row by row: m[row * 3 + column].
struct SpcMat3 {
    float m[9];
};

// Three rows of four: columns 0..2 the linear part, column 3 an offset.
struct SpcMat34 {
    float m[12];
};

// Plane n . p + d = 0 with unit normal n.
struct SpcPlane {
    float n[3];
    float d;
};

// One row of the RGB colour-system table.
struct TColourSystem {
    const char* Name;
    float XRed, YRed, XGreen, YGreen, XBlue, YBlue;
    float XWhite, YWhite;
    float Exponent;           // exponent of the display transfer function
    const char16_t* Picture;  // file name of the chromaticity-diagram picture
};

constexpr int kColourSystemCount = 18;  // 17 fixed rows and "Custom"
constexpr int kColourSystemCustom = 17;

// ---- vectors ----
void SpcVecAdd(SpcVec3* out, const SpcVec3& a, const SpcVec3& b);
void SpcVecSub(SpcVec3* out, const SpcVec3& a, const SpcVec3& b);
void SpcVecScale(SpcVec3* out, const SpcVec3& v, float f);
// out = (1 - t) a + t b
void SpcVecBlend(SpcVec3* out, const SpcVec3& a, const SpcVec3& b, float t);
float SpcVecDot(const SpcVec3& a, const SpcVec3& b);
void SpcVecCross(SpcVec3* out, const SpcVec3& a, const SpcVec3& b);
float SpcVecNormSq(const SpcVec3& v);
float SpcVecNorm(const SpcVec3& v);
// out = origin + (p - origin) * length / |p - origin|; 1 when |p - origin| < 1e-8.
int SpcVecSetLength(SpcVec3* out, const SpcVec3& p, const SpcVec3& origin, float length);

// ---- 3x3 matrices (dst may alias an input everywhere) ----
void SpcMatIdentity(SpcMat3* m);
void SpcMatCopy(SpcMat3* dst, const SpcMat3& src);
void SpcMat34Copy(SpcMat34* dst, const SpcMat34& src);
void SpcMatScale(SpcMat3* dst, const SpcMat3& src, float f);
void SpcMatAdd(SpcMat3* dst, const SpcMat3& a, const SpcMat3& b);
void SpcMatMulVec(SpcVec3* out, const SpcMat3& m, const SpcVec3& v);
// dst[i][j] = a[i] b[j]
void SpcVecTensor(SpcMat3* dst, const SpcVec3& a, const SpcVec3& b);
void SpcMatMul(SpcMat3* dst, const SpcMat3& a, const SpcMat3& b);
// b becomes a b
void SpcMatPreMul(SpcMat3* b, const SpcMat3& a);
void SpcMatAdjugate(SpcMat3* dst, const SpcMat3& src);
float SpcMatDet(const SpcMat3& m);
// 1 when |det| < 1e-8.
int SpcMatInverse(SpcMat3* dst, const SpcMat3& src);
void SpcMatTranspose(SpcMat3* dst, const SpcMat3& src);
// 2x2 matrix (four floats row by row) times a two-element vector.
void SpcMat2MulVec(float out[2], const float m[4], const float v[2]);
void SpcMat34Apply(SpcVec3* out, const SpcMat34& m, const SpcVec3& v);

// ---- geometry ----
// Rotation (scaled by |t| / |s|) that turns direction s into direction t.
// Identity for degenerate vectors; never refuses.
void SpcRotationMatrix(SpcMat3* dst, const SpcVec3& s, const SpcVec3& t);
// Maps the segment sourceStart-sourceEnd onto targetStart-targetEnd.
void SpcSegmentTransform(SpcMat34* dst, const SpcVec3& sourceEnd, const SpcVec3& sourceStart,
                         const SpcVec3& targetEnd, const SpcVec3& targetStart);
// Point of the line p0-p1 on the plane n . p + d = 0; 1 when parallel.
int SpcLinePlaneIntersect(SpcVec3* out, float d, const SpcVec3& n, const SpcVec3& p1,
                          const SpcVec3& p0);
// Closest points (and parameters) of lines a0-a1 and b0-b1; any output may
// be null; 1 when the lines are parallel.
int SpcLineLineClosest(SpcVec3* pa, SpcVec3* pb, float* ta, float* tb, const SpcVec3& a0,
                       const SpcVec3& a1, const SpcVec3& b0, const SpcVec3& b1);
// 1 when the points are collinear.
int SpcPlaneFromPoints(SpcPlane* plane, const SpcVec3& p0, const SpcVec3& p1, const SpcVec3& p2);
float SpcPlaneDistance(const SpcPlane& plane, const SpcVec3& p);

// ---- colour conversions ----
void SpcXyzToYxy(float out[3], const float xyz[3]);
void SpcXyzToYuv(float out[3], const float xyz[3]);    // CIE 1960 UCS
void SpcXyzToYupvp(float out[3], const float xyz[3]);  // CIE 1976 UCS
void SpcUpvpToXy(float up, float vp, float* x, float* y);
float SpcYToLstar(float yRatio);  // argument Y / Yn
// The Lab family divides by the white's components: a white with a zero
// component is the caller's error.
void SpcXyzToLab(const float white[3], float out[3], const float xyz[3]);
void SpcLabToLch(float out[3], const float lab[3]);
void SpcXyzToLuv(const float white[3], float out[3], const float xyz[3]);
void SpcXyzToUvw(const float white[3], float out[3], const float xyz[3]);
void SpcYuvToUvw(const float white[3], float out[3], const float yuv[3]);
void SpcXyzToHunterLab(const float white[3], float out[3], const float xyz[3]);
void SpcCmccat2000Forward(float out[3], const float in[3]);
void SpcCmccat2000Inverse(float out[3], const float in[3]);
void SpcCat02Forward(float out[3], const float in[3]);
void SpcCat02Inverse(float out[3], const float in[3]);
void SpcHpeForward(float out[3], const float in[3]);
// CAM02-UCS under fixed viewing conditions (L_A 100 cd/m^2, Y_b 20, average
// surround, D = 1); the white at Yw = 100. out: J', a', b', hue in degrees.
void SpcXyzToCam02Ucs(const float white[3], float out[4], const float xyz[3]);
// What CAM02-UCS takes of the white: made once for the colours of one white,
// the conversions give the same values as SpcXyzToCam02Ucs.
struct TCam02White {
    double Adapt[3];  // 100 / the white's CAT02 response
    double Aw;        // achromatic response of the white
};
void SpcCam02White(TCam02White* out, const float white[3]);
void SpcXyzToCam02UcsUnder(const TCam02White& white, float out[4], const float xyz[3]);
// The same for count colours under one white, each to the bit as
// SpcXyzToCam02UcsUnder gives it (the colours' steps overlap).
void SpcXyzToCam02UcsMany(const TCam02White& white, int count, float (*out)[4],
                          const float (*xyz)[3]);

// ---- RGB colour systems ----
// The row of an index 0..16; any other index gives the "Custom" row.
const TColourSystem& SpcColourSystemByIndex(int index);
// Index 0..16 of a row equal to one of the fixed rows; 10 for any other row.
int SpcColourSystemIndex(const TColourSystem& row);

// ---- colour differences ----
float SpcDeltaE(const float a[3], const float b[3]);
float SpcDeltaE3(const float a[3], const float b[3]);
float SpcDeltaESq(const float a[3], const float b[3]);
float SpcXyzDeltaEab(const float white[3], const float xyz1[3], const float xyz2[3]);
float SpcCie94Sq(const float lab1[3], const float lab2[3]);
float SpcCiede2000Sq(const float lab1[3], const float lab2[3]);
float SpcXyzDeltaE2000(const float white[3], const float xyz1[3], const float xyz2[3]);
// The same for count pairs (de[k] from xyz1[k] and xyz2[k]), each to the bit
// as SpcXyzDeltaE2000 gives it.
void SpcXyzDeltaE2000Many(const float white[3], int count, float* de, const float (*xyz1)[3],
                          const float (*xyz2)[3]);

// ---- Planckian chromaticity ----
// x, y, z of a Planckian radiator at T kelvin, summed over 380..780 nm with
// the four-decimal 5-nm CIE 1931 table; 0, 0, 0 at 1 K and below.
void SpcPlanckXy(float temperature, float* x, float* y, float* z);
