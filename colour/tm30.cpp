// IES TM-30-18 / CIE 224:2017 fidelity, gamut and the colour vector graphic.
#include "colour/tm30.h"

#include <cmath>
#include <cstring>

#include "colour/cct.h"
#include "colour/colour_spaces.h"
#include "colour/converter.h"
#include "colour/cri.h"
#include "colour/illuminants.h"
#include "colour/interpolation.h"
#include "colour/rendering_support.h"
#include "colour/sample_sets.h"

namespace {

// The CES count; the sample set must hold at least this many.
constexpr int kSamples = 99;
// Sixteen bins of 22.5 degrees of reference hue.
constexpr int kBins = 16;
constexpr double kPi = 3.14159265358979323846;

// Zeros every TM-30 output, including Tm30Cct, and is used both before a computation and by
// SpcTm30NotAvailable.
void clearTm30(TMeasureResult* r) {
    r->Tm30Cct = 0;
    std::memset(r->Tm30RefJab, 0, sizeof r->Tm30RefJab);
    std::memset(r->Tm30TestJab, 0, sizeof r->Tm30TestJab);
    std::memset(r->Tm30DeltaE, 0, sizeof r->Tm30DeltaE);
    std::memset(r->Tm30RfSampleRaw, 0, sizeof r->Tm30RfSampleRaw);
    std::memset(r->Tm30RfSample, 0, sizeof r->Tm30RfSample);
    std::memset(r->Tm30RefBin, 0, sizeof r->Tm30RefBin);
    std::memset(r->Tm30TestBin, 0, sizeof r->Tm30TestBin);
    r->Rg = 0;
    r->Rf = 0;
    r->Tm30RfRaw = 0;
    std::memset(r->RfHue, 0, sizeof r->RfHue);
    std::memset(r->Tm30RfHueRaw, 0, sizeof r->Tm30RfHueRaw);
    r->Tm30RefArea = 0;
    r->Tm30TestArea = 0;
    std::memset(r->Tm30RefHuePoint, 0, sizeof r->Tm30RefHuePoint);
    std::memset(r->Tm30TestHuePoint, 0, sizeof r->Tm30TestHuePoint);
    std::memset(r->ChromaShift, 0, sizeof r->ChromaShift);
    std::memset(r->HueShift, 0, sizeof r->HueShift);
}

}  // namespace

float SpcTm30Rescale(float r) {
    // 10 ln(e^(r/10) + 1): 100 gives about 100.0005, 0 gives 6.93, and any negative value stays
    // above 0, so low scores are kept positive while high ones barely move.
    return static_cast<float>(10.0 * std::log(std::exp(r / 10.0) + 1.0));
}

// Null or non-finite input returns 1. Up to 4000 K Planckian, strictly between 4000 K and 5000 K
// the blend, from 5000 K on daylight.
int SpcTm30Reference(TSpectrum* out, float t) {
    if (!out || !std::isfinite(t)) return 1;
    if (t <= 4000.0f) return SpcPlanckSpectrum(out, t);
    if (t < 5000.0f) return SpcTm30ReferenceBlend(out, t);
    return SpcDaylightSpectrum(out, t);
}

namespace {

// J', a', b' and hue of the samples under the reference of a temperature.
struct UnderReference {
    // Index 3 is the hue angle that SpcTm30HueBins bins on.
    float Jab[kSamples][4];
};
// Per-thread caches: reference samples keyed by temperature and white, and the last blended
// references.
thread_local TKeptUnderReference<UnderReference> tKeptUnderReference;
// The blended references (4000 K to 5000 K) built last.
thread_local TKeptReferenceSpectra<> tKeptBlends;

// The body of SpcComputeTm30 on cleared outputs; false on failure.
bool computeTm30(TMeasureResult* r) {
    TSpectrum* test = r->Tm30Test;
    TSpectrum* ref = r->Tm30Reference;
    if (!test || !ref || !SpcSpectrumHasLight(test)) return false;

    // Stored before the check, so a failing run can still report the temperature that was found.
    const float t = SpcSourceCct(nullptr, kCctReferencePlanckian, kObserverCie1931, nullptr,
                                 nullptr, test, 0, ModeTm30);
    r->Tm30Cct = t;
    if (t < 0) return false;
    // Only the blend range uses the local cache; outside it the shared rendering reference is
    // used.
    if (t <= 4000.0f || t >= 5000.0f) {
        // Planck or daylight alone: the rendering reference of the same
        // temperature (the one CRI and CQS built when they found it too).
        if (!renderingReferenceSpectrum(ref, t)) return false;
    } else if (!tKeptBlends.CopyTo(ref, t)) {
        TSpectrum generated;
        if (SpcTm30Reference(&generated, t) != 0) return false;
        // Resamples the generated blend onto ref's own grid before it is kept.
        SpcBuildSpectrum(ref, &generated, 1.0f);
        tKeptBlends.Keep(t, *ref);
    }

    const TSampleSet& samples = Tm30SampleSet();
    if (samples.Count < kSamples) return false;

    // Whites at Y = 100 (10 degree observer).
    float whiteRef[3], whiteTest[3];
    {
        TConverterGuard light;
        light.c = SpcSharedConverter(kIlluminantNone, kObserverCie1964, ModeTm30);
        if (!light.c) return false;
        float y[2][3];
        if (!SpcConvertPair(light.c, y[0], ref, y[1], test) || !(y[0][1] > 0.0f) ||
            !(y[1][1] > 0.0f))
            return false;
        // A true value is Values / Scale, so multiplying Scale by Y / 100 brings the light to Y =
        // 100. For example, Y = 250 makes Scale 2.5 times larger. Both output spectra keep this
        // new Scale.
        ref->Scale *= y[0][1] * 0.01f;
        test->Scale *= y[1][1] * 0.01f;
        // The second conversion gives the whites at Y = 100, which set the CAM02-UCS adaptation.
        if (!SpcConvertPair(light.c, whiteRef, ref, whiteTest, test)) return false;
    }

    // The samples' J'a'b' under a light whose white is `white`.
    const auto samplesJab = [&](TSpectrum* light, const auto& white, float(&jab)[kSamples][4]) {
        TConverterGuard under;
        under.c = SpcNewConverter(kIlluminantCustom, light, kObserverCie1964, nullptr, ModeTm30);
        if (!under.c) return false;
        float xyz[kSamples][3];
        if (SpcConvertSampleSet(under.c, samples, kSamples, xyz) != 0) return false;
        TCam02White cam;
        SpcCam02White(&cam, white);
        SpcXyzToCam02UcsMany(cam, kSamples, jab, xyz);
        return true;
    };
    const UnderReference* underReference = tKeptUnderReference.Find(t, whiteRef);
    if (!underReference) {
        UnderReference computed;
        if (!samplesJab(ref, whiteRef, computed.Jab)) return false;
        underReference = &tKeptUnderReference.Keep(t, whiteRef, computed);
    }
    const float(&refJab)[kSamples][4] = underReference->Jab;
    float testJab[kSamples][4];
    if (!samplesJab(test, whiteTest, testJab)) return false;
    std::memcpy(r->Tm30RefJab, refJab, sizeof refJab);
    std::memcpy(r->Tm30TestJab, testJab, sizeof testJab);

    double sum = 0;
    // Euclidean delta E over J', a', b' only (index 3, the hue, is left out). Each sample scores
    // 100 - 6.73 dE, so dE 2 gives 86.54 before rescaling.
    for (int i = 0; i < kSamples; ++i) {
        double d2 = 0;
        for (int k = 0; k < 3; ++k) {
            const double d = static_cast<double>(testJab[i][k]) - refJab[i][k];
            d2 += d * d;
        }
        const float de = static_cast<float>(std::sqrt(d2));
        r->Tm30DeltaE[i] = de;
        r->Tm30RfSampleRaw[i] = 100.0f - 6.73f * de;
        r->Tm30RfSample[i] = SpcTm30Rescale(r->Tm30RfSampleRaw[i]);
        sum += de;
    }
    const float meanDe = static_cast<float>(sum * (1.0 / kSamples));
    // Rf comes from the mean delta E of all 99 samples, not from the mean of their scores.
    r->Tm30RfRaw = 100.0f - 6.73f * meanDe;
    r->Rf = SpcTm30Rescale(r->Tm30RfRaw);
    // Order matters: the vector graphic reads the bin means written by SpcTm30HueBins.
    SpcTm30HueBins(r);
    SpcTm30VectorGraphic(r);
    return true;
}

}  // namespace

void SpcTm30NotAvailable(TMeasureResult* r) {
    clearTm30(r);
    // Only Rf, Rg and the per-bin values are marked not available; every other output stays 0 from
    // clearTm30.
    r->Rf = r->Rg = kNotAvailable;
    for (float& v : r->RfHue) v = kNotAvailable;
    for (float& v : r->ChromaShift) v = kNotAvailable;
    for (float& v : r->HueShift) v = kNotAvailable;
}

bool SpcComputeTm30(TMeasureResult* r) {
    clearTm30(r);
    if (computeTm30(r)) return true;
    // A light the method cannot rate (no CCT where one means something, or a
    // failed step): what the pages show is no value, never 0.
    const float tm30Cct = r->Tm30Cct;
    // clearTm30 would zero the temperature, so it is saved and restored for display.
    SpcTm30NotAvailable(r);
    r->Tm30Cct = tm30Cct;
    return false;
}

namespace {

// The hue bin of a reference hue angle: the j with 22.5 j < h <= 22.5 (j + 1)
// (the bins meet exactly), or -1 (0, above 360, not a number).
int hueBinOf(float h) {
    // Zero, negative, above 360 and NaN all fail this test.
    if (!(h > 0.0f && h <= 22.5f * static_cast<float>(kBins))) return -1;
    // A first guess that the loops correct where float division lands on the wrong side of a
    // boundary. For example, h = 45 guesses 2; 45 > 45 fails, so j becomes 1, and 45 <= 45 holds,
    // so bin 1. h = 360 guesses 16 and is clamped to 15.
    int j = static_cast<int>(h / 22.5f);
    if (j > kBins - 1) j = kBins - 1;
    while (j > 0 && !(h > 22.5f * static_cast<float>(j))) --j;
    while (j < kBins - 1 && !(h <= 22.5f * static_cast<float>(j + 1))) ++j;
    return (h > 22.5f * static_cast<float>(j) && h <= 22.5f * static_cast<float>(j + 1)) ? j : -1;
}

}  // namespace

void SpcTm30HueBins(TMeasureResult* r) {
    // One pass over the samples: each bin still sums its samples in sample
    // order.
    double refSum[kBins][4] = {}, testSum[kBins][4] = {}, deSum[kBins] = {};
    int count[kBins] = {};
    for (int i = 0; i < kSamples; ++i) {
        // Samples whose reference hue falls in no bin are left out of every sum and count.
        const int j = hueBinOf(r->Tm30RefJab[i][3]);
        if (j < 0) continue;
        for (int k = 0; k < 4; ++k) {
            refSum[j][k] += r->Tm30RefJab[i][k];
            testSum[j][k] += r->Tm30TestJab[i][k];
        }
        deSum[j] += r->Tm30DeltaE[i];
        ++count[j];
    }
    for (int j = 0; j < kBins; ++j) {
        if (count[j] > 0) {
            for (int k = 0; k < 4; ++k) {
                // Means of all four columns, including hue, which the vector graphic uses as its
                // angle. Column 4 stores the sample count.
                r->Tm30RefBin[j][k] = static_cast<float>(refSum[j][k] / count[j]);
                r->Tm30TestBin[j][k] = static_cast<float>(testSum[j][k] / count[j]);
            }
            r->Tm30RefBin[j][4] = static_cast<float>(count[j]);
            r->Tm30TestBin[j][4] = static_cast<float>(count[j]);
            r->Tm30RfHueRaw[j] = 100.0f - 6.73f * static_cast<float>(deSum[j] / count[j]);
            r->RfHue[j] = SpcTm30Rescale(r->Tm30RfHueRaw[j]);
        } else {
            for (int k = 0; k < 5; ++k) r->Tm30RefBin[j][k] = r->Tm30TestBin[j][k] = 0;
            r->Tm30RfHueRaw[j] = 0;
            r->RfHue[j] = 0;
        }
    }
    // Row kBins repeats row 0 so that the polygon closes for the area sum.
    for (int k = 0; k < 3; ++k) {
        r->Tm30RefBin[kBins][k] = r->Tm30RefBin[0][k];
        r->Tm30TestBin[kBins][k] = r->Tm30TestBin[0][k];
    }
    // Shoelace sum over the a', b' vertices; the result is twice the polygon area. The factor
    // cancels in Rg, and the absolute value makes the winding direction irrelevant.
    double refArea = 0, testArea = 0;
    for (int j = 0; j < kBins; ++j) {
        const float* a = r->Tm30RefBin[j];
        const float* b = r->Tm30RefBin[j + 1];
        refArea += static_cast<double>(a[1]) * b[2] - static_cast<double>(b[1]) * a[2];
        const float* c = r->Tm30TestBin[j];
        const float* d = r->Tm30TestBin[j + 1];
        testArea += static_cast<double>(c[1]) * d[2] - static_cast<double>(d[1]) * c[2];
    }
    r->Tm30RefArea = static_cast<float>(std::fabs(refArea));
    r->Tm30TestArea = static_cast<float>(std::fabs(testArea));
    // Empty bins sit at the origin and still count as vertices; a zero reference area gives Rg 0
    // rather than a division by zero.
    r->Rg = r->Tm30RefArea > 0.0f ? 100.0f * r->Tm30TestArea / r->Tm30RefArea : 0.0f;
}

void SpcTm30VectorGraphic(TMeasureResult* r) {
    for (int j = 0; j < kBins; ++j) {
        // The bin's mean reference hue sets the direction; the reference point lies on the unit
        // circle.
        const double theta = r->Tm30RefBin[j][3] * kPi / 180.0;
        const double ct = std::cos(theta), st = std::sin(theta);
        r->Tm30RefHuePoint[j][0] = static_cast<float>(ct);
        r->Tm30RefHuePoint[j][1] = static_cast<float>(st);
        const double ar = r->Tm30RefBin[j][1], br = r->Tm30RefBin[j][2];
        double x = ct, y = st;
        // Scales a' and b' separately by test over reference. If either reference component is 0,
        // the test point stays on the reference point, so both shifts are 0.
        if (ar != 0.0 && br != 0.0) {
            x = r->Tm30TestBin[j][1] / ar * ct;
            y = r->Tm30TestBin[j][2] / br * st;
        }
        r->Tm30TestHuePoint[j][0] = static_cast<float>(x);
        r->Tm30TestHuePoint[j][1] = static_cast<float>(y);
        // The bin's centre angle: bin 0 at pi/16 = 11.25 degrees, bin 15 at 348.75 degrees. The
        // shifts project the displacement onto the radial and tangential directions there.
        const double c = (j + 1) * kPi / 8.0 - kPi / 16.0;
        r->ChromaShift[j] = static_cast<float>(std::cos(c) * (x - ct) + std::sin(c) * (y - st));
        r->HueShift[j] = static_cast<float>(std::cos(c) * (y - st) - std::sin(c) * (x - ct));
    }
}
