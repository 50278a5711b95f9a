#include "colour/photometry.h"

#include <cmath>
#include <limits>

#include "base/shims.h"
#include "colour/interpolation.h"
#include "colour/sample_sets.h"
#include "colour/std_tables.h"

namespace {

constexpr double kLumensPerMilliwatt = 0.683;  // 683 lm/W x 0.001 W/mW
constexpr double kScotopicFactor = 1.7;        // 1700 lm/W x 0.001 W/mW
constexpr double kFootCandlesPerLux = 0.0929368029739777;
constexpr double kMelanopicFactor = 1.21834119129943;
constexpr double kMelDaylightFactor = 0.906;
constexpr float kPhotonFluxPerNm = 0.008359347f;  // umol/J per nm of wavelength
// Wavelengths beyond this magnitude are not a spectrum's range.
constexpr double kRangeLimitNm = 100000.0;

// An energy, flux or illuminance: a negative or non-finite sum (no light,
// noise, or a broken spectrum) reads 0.
double physical(double x) { return (std::isfinite(x) && x > 0.0) ? x : 0.0; }

// a / b as a float; no value (kNotAvailable) when b is not above 0, a or b
// is not finite, or the quotient is beyond what a float holds.
float ratio(double a, double b) {
    if (!(b > 0.0) || !std::isfinite(b) || !std::isfinite(a)) return kNotAvailable;
    const double q = a / b;
    if (!(std::fabs(q) <= std::numeric_limits<float>::max())) return kNotAvailable;
    return static_cast<float>(q);
}

// The share of the whole spectrum's sum below which a band holds nothing the
// spectrum resolves (the tails of lines elsewhere, noise): a ratio over such
// a band means nothing and is no value.
constexpr double kResolvedShare = 1e-3;

// band / denominator band as ratio() gives it; no value when the
// denominator band is below kResolvedShare of the whole spectrum's sum.
float bandRatio(double band, double denominatorBand, double whole) {
    if (!(denominatorBand >= kResolvedShare * whole)) return kNotAvailable;
    return ratio(band, denominatorBand);
}

// The whole-wavelength range c..d of a 1-nm spectrum, d limited to the
// values the spectrum holds.
struct WholeRange {
    int c;
    int d;
};

bool wholeRange(const TSpectrum* s, WholeRange* r) {
    if (s == nullptr) return false;
    const int n = SpcValidCount(s);
    if (n <= 0) return false;
    const double start = s->StartNm, end = s->EndNm;
    if (!(std::fabs(start) < kRangeLimitNm) || !(std::fabs(end) < kRangeLimitNm) || end < start)
        return false;
    r->c = static_cast<int>(start);
    r->d = static_cast<int>(end);
    if (r->d > r->c + n - 1) r->d = r->c + n - 1;
    return r->d >= r->c;
}

// The value of whole wavelength w (c <= w <= d).
float valueAtWhole(const TSpectrum* s, const WholeRange& r, int w) { return s->Values[w - r.c]; }

// The spectrum read at a whole wavelength the way the lookups read it
// (direct sampling on a 1-nm record, linear between coarser samples);
// stored values, the scale not applied.
double spectrumAt(const TSpectrum* s, int w) {
    float v = 0.0f;
    SpcLookup(s, &v, static_cast<float>(w));
    return v;
}

// spectrumAt(s, w) for the whole wavelengths a <= w <= b, into out[w - a].
// A record read by direct sampling (stored step of 1 nm or less, or none)
// is read here by index exactly as the lookup reads it: 0 outside
// [start, end], else value[trunc(w - start)] with the index held to
// 0 .. count - 1; other records go through the lookup.
void spectrumAtWholes(const TSpectrum* s, int a, int b, double* out) {
    const int n = SpcValidCount(s);
    if (n < 2 || storedGrid(s).step > 1.0f) {
        for (int w = a; w <= b; ++w) out[w - a] = spectrumAt(s, w);
        return;
    }
    const float lo = s->StartNm, hi = s->EndNm;
    for (int w = a; w <= b; ++w) {
        const float nm = static_cast<float>(w);
        if (!(nm >= lo && nm <= hi)) {
            out[w - a] = 0.0;
            continue;
        }
        const double position = std::trunc(static_cast<double>(nm) - lo);
        const int i =
            !(position >= 0) ? 0 : (position >= n - 1 ? n - 1 : static_cast<int>(position));
        out[w - a] = s->Values[i];
    }
}

// A constant table at a whole wavelength, its divisor applied; 0 outside.
double tableAt(const TSpectrum* t, int w) {
    float v = 0.0f;
    SpcValueAt(t, &v, static_cast<float>(w));
    return v;
}

// Trapezoid rule over the whole wavelengths of [a, b] that the spectrum
// covers, on the per-wavelength term f(value, w): the sum minus half of the
// first and the last term, where a band reaching beyond the spectrum takes
// the spectrum's end values. 0 for a band outside the spectrum or a > b.
template <typename Term>
double bandTrapezoid(const TSpectrum* s, int a, int b, Term f) {
    WholeRange r;
    if (!wholeRange(s, &r) || a > b || b < r.c || a > r.d) return 0.0;
    const int lo = a < r.c ? r.c : a;
    const int hi = b > r.d ? r.d : b;
    double sum = 0.0;
    for (int w = lo; w <= hi; ++w) sum += f(valueAtWhole(s, r, w), w);
    const double first = f(valueAtWhole(s, r, lo), lo);
    const double last = f(valueAtWhole(s, r, hi), hi);
    return sum - 0.5 * (first + last);
}

// value x 0.008359347 x nm x 0.001, each product in single precision; a
// value that is not a number stays one, so that a band holding it reads 0.
float photonFlux(float value, int wavelengthNm) {
    float f = value * kPhotonFluxPerNm;
    f = f * static_cast<float>(wavelengthNm);
    return f * 0.001f;
}

// A spectrum whose layout can be read at all.
bool readable(const TSpectrum* s) {
    WholeRange r;
    return wholeRange(s, &r);
}

// The alpha-opic action spectra at 1 nm from 380 to 780 nm, their divisors
// applied: built once per process, then only read.
struct AlphaOpicWeights {
    bool Valid[kAlphaOpicCount];
    double At[kAlphaOpicCount][401];
};

const AlphaOpicWeights& alphaOpicWeights() {
    static const AlphaOpicWeights weights = [] {
        AlphaOpicWeights a{};
        TSpectrum work;
        for (int k = 0; k < kAlphaOpicCount; ++k) {
            const TSpectrum* table = SpcAlphaOpicTable(static_cast<TAlphaOpic>(k));
            a.Valid[k] = table != nullptr;
            if (!table) continue;
            SpcBuildSpectrum(&work, table, 1.0f);
            for (int w = 380; w <= 780; ++w) a.At[k][w - 380] = tableAt(&work, w);
        }
        return a;
    }();
    return weights;
}

float alphaOpicLux(const TMeasureResult* result, TAlphaOpic kind) {
    if (result == nullptr || !readable(result->Spectrum)) return 0.0f;
    const int k = static_cast<int>(kind);
    if (k < 0 || k >= kAlphaOpicCount) return 0.0f;
    const AlphaOpicWeights& a = alphaOpicWeights();
    if (!a.Valid[k]) return 0.0f;
    double v[401];
    spectrumAtWholes(result->Spectrum, 380, 780, v);
    double sum = 0.0;
    for (int w = 380; w <= 780; ++w) sum += a.At[k][w - 380] * v[w - 380];
    return static_cast<float>(physical(sum) * kLumensPerMilliwatt * SpcAlphaOpicFactor(kind));
}

}  // namespace

void SpcComputeFootCandles(TMeasureResult* result) {
    if (result == nullptr) return;
    result->FootCandles = static_cast<float>(physical(result->Lux) * kFootCandlesPerLux);
}

void SpcComputeIrradiance(TMeasureResult* result) {
    if (result == nullptr) return;
    const TSpectrum* s = result->Spectrum;
    WholeRange r;
    if (!wholeRange(s, &r)) {
        result->Irradiance = 0.0f;
        return;
    }
    double sum = 0.0;
    for (int w = r.c; w <= r.d; ++w) sum += valueAtWhole(s, r, w);
    sum -= 0.5 * valueAtWhole(s, r, r.c) + 0.5 * valueAtWhole(s, r, r.d);
    result->Irradiance = static_cast<float>(physical(sum * 0.001));
}

namespace {

// The photopic (360..800 nm) and scotopic (360..780 nm) tables at whole
// wavelengths, their divisors applied: read once per process, then only read.
struct LuxWeights {
    bool Valid[2];
    int Last[2];
    double At[2][441];
};

const LuxWeights& luxWeights() {
    static const LuxWeights weights = [] {
        LuxWeights l{};
        const TSpectrum* tables[2] = {SpcPhotopicTable(),
                                      SpcScotopicTable()};  // scotopic: 0 below 380 nm
        l.Last[0] = 800;
        l.Last[1] = 780;
        for (int k = 0; k < 2; ++k) {
            l.Valid[k] = tables[k] != nullptr;
            if (!tables[k]) continue;
            for (int w = 360; w <= l.Last[k]; ++w) l.At[k][w - 360] = tableAt(tables[k], w);
        }
        return l;
    }();
    return weights;
}

}  // namespace

float SpcLuxWeighted(const TMeasureResult* result, int kind) {
    if (result == nullptr || !readable(result->Spectrum)) return 0.0f;
    int k;
    double factor;
    if (kind == kLuxPhotopic) {
        k = 0;
        factor = kLumensPerMilliwatt;
    } else if (kind == kLuxScotopic) {
        k = 1;
        factor = kScotopicFactor;
    } else {
        return 0.0f;
    }
    const LuxWeights& l = luxWeights();
    if (!l.Valid[k]) return 0.0f;
    const int last = l.Last[k];
    double v[441];
    spectrumAtWholes(result->Spectrum, 360, last, v);
    double sum = 0.0;
    for (int w = 360; w <= last; ++w) sum += l.At[k][w - 360] * v[w - 360];
    return static_cast<float>(physical(sum) * factor);
}

void SpcLuxWeightedBoth(const TMeasureResult* result, float* photopic, float* scotopic) {
    *photopic = *scotopic = 0.0f;
    if (result == nullptr || !readable(result->Spectrum)) return;
    const LuxWeights& l = luxWeights();
    const int last0 = l.Last[0], last1 = l.Last[1];
    if (last1 > last0) {
        *photopic = SpcLuxWeighted(result, kLuxPhotopic);
        *scotopic = SpcLuxWeighted(result, kLuxScotopic);
        return;
    }
    // One reading of the spectrum; the two sums run side by side over the
    // scotopic range, each in wavelength order, and the photopic one goes on.
    double v[441];
    spectrumAtWholes(result->Spectrum, 360, last0, v);
    const double *p = l.At[0], *q = l.At[1];
    double s0 = 0.0, s1 = 0.0;
    int i = 0;
    for (; i <= last1 - 360; ++i) {
        s0 += p[i] * v[i];
        s1 += q[i] * v[i];
    }
    for (; i <= last0 - 360; ++i) s0 += p[i] * v[i];
    if (l.Valid[0]) *photopic = static_cast<float>(physical(s0) * kLumensPerMilliwatt);
    if (l.Valid[1]) *scotopic = static_cast<float>(physical(s1) * kScotopicFactor);
}

void SpcComputeLuxFast(TMeasureResult* result) {
    if (result == nullptr) return;
    const TSpectrum* s = result->Spectrum;
    const TSpectrum* ybar = SpcObserverTable(kObserverCie1931, 1);
    if (!readable(s) || ybar == nullptr) {
        result->Lux = 0.0f;
        return;
    }
    const double scale = s->Scale;
    double sum = 0.0;
    for (int w = 380; w <= 780; ++w) sum += tableAt(ybar, w) * scale * spectrumAt(s, w);
    result->Lux = static_cast<float>(physical(sum) * kLumensPerMilliwatt);
}

float SpcComputeSpRatio(const TMeasureResult* result) {
    if (result == nullptr) return 0.0f;
    if (result->Lux == 0.0f) return kNotAvailable;
    return ratio(result->LuxScotopic, result->LuxPhotopic);
}

namespace {

// The white point of the dominant wavelength.
constexpr double kWhite = 1.0 / 3.0;
// Chromaticities closer than this are one point: the white point itself, the
// end of the purple line, the run of equal locus points at the red end.
constexpr double kSamePoint = 1e-6;
// Beyond this purity a chromaticity is no light's (not noise around one).
constexpr double kMaxPurity = 1.2;

struct Xy {
    double x, y;
};

Xy locusPoint(const TSpectralLocus& locus, int i) { return {locus.X[i], locus.Y[i]}; }

double distance(Xy a, Xy b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Where the ray from white along d meets the segment a-b: white + t d =
// a + s (b - a) with t > 0 and s in [0, 1]. False for a parallel segment or
// one the ray misses.
bool rayMeets(Xy d, Xy a, Xy b, double* t, double* s) {
    const double ex = b.x - a.x, ey = b.y - a.y;
    const double den = d.x * ey - d.y * ex;
    if (den == 0.0 || !std::isfinite(den)) return false;
    const double rx = a.x - kWhite, ry = a.y - kWhite;
    *t = (rx * ey - ry * ex) / den;
    *s = (rx * d.y - ry * d.x) / den;
    constexpr double kEdge = 1e-12;  // the shared end of two segments belongs to both
    return *t > 0.0 && *s >= -kEdge && *s <= 1.0 + kEdge;
}

// Equal neighbouring locus points are one point, named by the first of them
// (the 1931 locus stands still from 699 nm on).
int firstOfRun(const TSpectralLocus& locus, int index) {
    while (index > 0 &&
           distance(locusPoint(locus, index - 1), locusPoint(locus, index)) < kSamePoint)
        --index;
    return index;
}

// The first crossing of the ray along d with the spectral part of the locus
// (points 0 .. points - 1): the ray's t and the locus point nearest the
// crossing (the first of a run of equal points). False when the ray meets no
// segment.
bool locusCrossing(const TSpectralLocus& locus, int points, Xy d, double* t, int* index) {
    bool found = false;
    for (int i = 0; i + 1 < points; ++i) {
        const Xy a = locusPoint(locus, i), b = locusPoint(locus, i + 1);
        double ti, si;
        if (!rayMeets(d, a, b, &ti, &si) || (found && ti >= *t)) continue;
        found = true;
        *t = ti;
        *index = si <= 0.5 ? i : i + 1;
    }
    if (found) *index = firstOfRun(locus, *index);
    return found;
}

// The end of the locus the point p lies at: the first point of the run at
// the last point, or the first point.
int nearestEnd(const TSpectralLocus& locus, int points, Xy p) {
    const Xy first = locusPoint(locus, 0), last = locusPoint(locus, points - 1);
    if (distance(p, first) <= distance(p, last)) return 0;
    return firstOfRun(locus, points - 1);
}

// The wavelength where the ray from white along d leaves the locus, and the
// ray's t there (the crossing is white + t d): the spectral point nearest a
// crossing of the spectral locus, or for a crossing of the purple line the
// complementary wavelength (where the opposite ray meets the locus) as a
// negative number. False when the ray meets nothing.
bool alongRay(const TSpectralLocus& locus, int points, Xy d, int* nm, double* t) {
    const Xy first = locusPoint(locus, 0), last = locusPoint(locus, points - 1);
    double tPurple = 0.0, sPurple = 0.0;
    const bool meetsPurple = rayMeets(d, last, first, &tPurple, &sPurple);
    // The purple line without its ends: a crossing at an end is that end
    // of the locus, whichever side of the boundary the sample lies.
    const double margin = kSamePoint / distance(first, last);
    int index = 0;
    if (meetsPurple && sPurple > margin && sPurple < 1.0 - margin) {
        *t = tPurple;
        double tOpposite;
        if (!locusCrossing(locus, points, {-d.x, -d.y}, &tOpposite, &index)) return false;
        *nm = -(locus.FirstNm + index);
        return true;
    }
    if (locusCrossing(locus, points, d, t, &index)) {
        *nm = locus.FirstNm + index;
        return true;
    }
    if (!meetsPurple) return false;
    // Just past an end of the locus, on the boundary line.
    *t = tPurple;
    *nm = locus.FirstNm + nearestEnd(locus, points, {kWhite + *t * d.x, kWhite + *t * d.y});
    return true;
}

// A sample a hair outside the locus (noise): the wavelength of the nearest
// point p of the locus or the purple line, and the purity to that point.
// Near the red end, where the locus stands still, that is its end whichever
// side of the boundary line the noise put the sample.
bool nearestOnBoundary(const TSpectralLocus& locus, int points, Xy sample, int* nm,
                       double* purity) {
    double best = -1.0, bestS = 0.0;
    int bestSegment = 0;  // points - 1: the purple line
    for (int i = 0; i < points; ++i) {
        const Xy a = locusPoint(locus, i), b = locusPoint(locus, i + 1 < points ? i + 1 : 0);
        const double ex = b.x - a.x, ey = b.y - a.y, length2 = ex * ex + ey * ey;
        if (!(length2 > 0.0)) continue;
        double s = ((sample.x - a.x) * ex + (sample.y - a.y) * ey) / length2;
        s = s < 0.0 ? 0.0 : (s > 1.0 ? 1.0 : s);
        const double dist = distance({a.x + s * ex, a.y + s * ey}, sample);
        if (best < 0.0 || dist < best) {
            best = dist;
            bestS = s;
            bestSegment = i;
        }
    }
    if (best < 0.0) return false;
    const Xy a = locusPoint(locus, bestSegment);
    const Xy b = locusPoint(locus, bestSegment + 1 < points ? bestSegment + 1 : 0);
    const Xy p{a.x + bestS * (b.x - a.x), a.y + bestS * (b.y - a.y)};
    *purity = distance(sample, {kWhite, kWhite}) / distance(p, {kWhite, kWhite});
    if (bestSegment == points - 1) {
        // On the purple line: the ray through p gives the wavelength.
        double t;
        return alongRay(locus, points, {p.x - kWhite, p.y - kWhite}, nm, &t);
    }
    *nm = locus.FirstNm + firstOfRun(locus, bestS <= 0.5 ? bestSegment : bestSegment + 1);
    return true;
}

}  // namespace

int SpcDominantWavelength(TMeasureResult* result) {
    if (result == nullptr) return 0;
    const TSpectralLocus& locus = SpcSpectralLocus();
    const int points = locus.Count < 0 ? 0 : (locus.Count > 401 ? 401 : locus.Count);
    if (points == 0) return 0;
    const int none = static_cast<int>(kNotAvailable);
    const double x = result->Yxy[1], y = result->Yxy[2];
    const Xy d{x - kWhite, y - kWhite};
    const double length = std::hypot(d.x, d.y);
    if (!std::isfinite(length) || points < 2) {
        result->Purity = kNotAvailable;
        return none;
    }
    // White itself has no direction.
    if (length < kSamePoint) {
        result->Purity = 0.0f;
        return none;
    }
    int nm = 0;
    double t = 0.0;
    if (!alongRay(locus, points, d, &nm, &t) || !(1.0 / t <= kMaxPurity)) {
        result->Purity = kNotAvailable;
        return none;
    }
    double purity = 1.0 / t;
    if (purity > 1.0 && !nearestOnBoundary(locus, points, {x, y}, &nm, &purity)) {
        result->Purity = kNotAvailable;
        return none;
    }
    result->Purity = static_cast<float>(purity);
    return nm;
}

void SpcComputeMelanopic(TMeasureResult* result) {
    if (result == nullptr) return;
    const TSpectrum* s = result->Spectrum;
    const TSpectrum* mel = SpcMelanopicSpectrum();
    WholeRange r;
    double sum = 0.0;
    if (mel != nullptr && wholeRange(s, &r)) {
        const int melStart = static_cast<int>(mel->StartNm);
        const int melCount = SpcValidCount(mel);
        for (int w = 380; w <= 780; ++w) {
            if (w < r.c || w > r.d || w < melStart || w - melStart >= melCount) continue;
            sum += static_cast<double>(valueAtWhole(s, r, w)) * mel->Values[w - melStart];
        }
    }
    sum = physical(sum);
    const double lux = sum * kLumensPerMilliwatt * kMelanopicFactor;
    result->MelanopicLux = static_cast<float>(lux);
    result->MelanopicRatio = ratio(lux, result->Lux);
    result->MelDaylightLux = static_cast<float>(lux * kMelDaylightFactor);
    result->MelIrradiance = static_cast<float>(0.1 * sum);
}

void SpcAlphaOpicLuxes(const TMeasureResult* result, float* rhodopic, float* chloropic,
                       float* erythropic, float* cyanopic) {
    const TAlphaOpic kinds[4] = {TAlphaOpic::Rhodopic, TAlphaOpic::Chloropic,
                                 TAlphaOpic::Erythropic, TAlphaOpic::Cyanopic};
    float* out[4] = {rhodopic, chloropic, erythropic, cyanopic};
    for (float* o : out) *o = 0.0f;
    if (result == nullptr || !readable(result->Spectrum)) return;
    const AlphaOpicWeights& a = alphaOpicWeights();
    int k[4];
    for (int j = 0; j < 4; ++j) {
        k[j] = static_cast<int>(kinds[j]);
        if (k[j] < 0 || k[j] >= kAlphaOpicCount) return;
    }
    // The spectrum is read once; the four sums run side by side, each in
    // wavelength order as alphaOpicLux adds it.
    double v[401];
    spectrumAtWholes(result->Spectrum, 380, 780, v);
    const double *a0 = a.At[k[0]], *a1 = a.At[k[1]], *a2 = a.At[k[2]], *a3 = a.At[k[3]];
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    for (int i = 0; i <= 780 - 380; ++i) {
        s0 += a0[i] * v[i];
        s1 += a1[i] * v[i];
        s2 += a2[i] * v[i];
        s3 += a3[i] * v[i];
    }
    const double sums[4] = {s0, s1, s2, s3};
    for (int j = 0; j < 4; ++j)
        if (a.Valid[k[j]])
            *out[j] = static_cast<float>(physical(sums[j]) * kLumensPerMilliwatt *
                                         SpcAlphaOpicFactor(kinds[j]));
}

float SpcRhodopicLux(const TMeasureResult* result) {
    return alphaOpicLux(result, TAlphaOpic::Rhodopic);
}
float SpcChloropicLux(const TMeasureResult* result) {
    return alphaOpicLux(result, TAlphaOpic::Chloropic);
}
float SpcErythropicLux(const TMeasureResult* result) {
    return alphaOpicLux(result, TAlphaOpic::Erythropic);
}
float SpcCyanopicLux(const TMeasureResult* result) {
    return alphaOpicLux(result, TAlphaOpic::Cyanopic);
}

float SpcBandEnergy(const TMeasureResult* result, int firstNm, int lastNm) {
    if (result == nullptr) return 0.0f;
    const double e = bandTrapezoid(result->Spectrum, firstNm, lastNm,
                                   [](float v, int) { return static_cast<double>(v); });
    return static_cast<float>(physical(e * 0.001));
}

float SpcBluePercent(const TMeasureResult* result) {
    return ratio(SpcBandEnergy(result, 401, 500), SpcBandEnergy(result, 380, 780));
}

void SpcComputeBlueRatio(TMeasureResult* result) {
    if (result == nullptr) return;
    const TSpectrum* s = result->Spectrum;
    WholeRange r;
    if (!wholeRange(s, &r)) {
        result->BlueRatio = kNotAvailable;
        return;
    }
    double total = 0.0, part = 0.0, whole = 0.0;
    for (int w = r.c; w < r.d; ++w) {  // the last value is not visited
        const double v = valueAtWhole(s, r, w);
        if (w >= 400 && w <= 500) total += v;
        if (w >= 415 && w <= 455) part += v;
        if (v > 0.0) whole += v;
    }
    // A band without light, or with less than the spectrum resolves, gives
    // no ratio (never the value of an earlier light).
    result->BlueRatio = part > 0.0 && total > 0.0 && std::isfinite(part) && std::isfinite(total)
                            ? bandRatio(part, total, whole)
                            : kNotAvailable;
}

float SpcPhotonFluxAt(float value, int wavelengthNm) {
    const float f = photonFlux(value, wavelengthNm);
    return std::isfinite(f) ? f : 0.0f;
}

float SpcBandPhotonFlux(const TMeasureResult* result, int firstNm, int lastNm) {
    if (result == nullptr) return 0.0f;
    const TSpectrum* s = result->Spectrum;
    if (firstNm == lastNm) {
        WholeRange r;
        if (!wholeRange(s, &r) || firstNm < r.c || firstNm > r.d) return 0.0f;
        return static_cast<float>(physical(photonFlux(valueAtWhole(s, r, firstNm), firstNm)));
    }
    const double f = bandTrapezoid(
        s, firstNm, lastNm, [](float v, int w) { return static_cast<double>(photonFlux(v, w)); });
    return static_cast<float>(physical(f));
}

void SpcComputePfdBands(TMeasureResult* result) {
    if (result == nullptr) return;
    WholeRange r;
    if (!wholeRange(result->Spectrum, &r)) r = {0, -1};  // every band reads 0
    result->Pfd = r.d >= r.c ? SpcBandPhotonFlux(result, r.c, r.d) : 0.0f;
    result->Ppfd = SpcBandPhotonFlux(result, 400, 700);
    result->PfdB = SpcBandPhotonFlux(result, 400, 500);
    result->PfdG = SpcBandPhotonFlux(result, 500, 600);
    result->PfdR = SpcBandPhotonFlux(result, 600, 700);
    result->PfdUv = r.d >= r.c ? SpcBandPhotonFlux(result, r.c, 400) : 0.0f;
    result->PfdFr = r.d >= r.c ? SpcBandPhotonFlux(result, 700, r.d) : 0.0f;
    result->PfdBgRatio = bandRatio(result->PfdB, result->PfdG, result->Pfd);
    result->PfdRfrRatio = bandRatio(result->PfdR, result->PfdFr, result->Pfd);
}

void SpcComputeCustomPfd(TMeasureResult* result, int firstNm, int lastNm) {
    if (result == nullptr) return;
    const double f =
        static_cast<double>(result->PeakValue) * SpcBandPhotonFlux(result, firstNm, lastNm);
    result->PfdCustom = static_cast<float>(physical(f));
}
