/*
 * Computes the colour quality scale (Qa and Q1 to Q15) for the spectrum in
 * TMeasureResult::SpectrumCqs. SpcComputeCqs clears the outputs, runs computeCqs, and on failure
 * marks every output kNotAvailable. computeCqs finds the CCT, builds the reference spectrum at
 * that temperature and rescales both sources by their Y. It then derives CMCCAT2000 gains from the
 * test white to the reference white and compares the samples in L*a*b*. The L*a*b* values under
 * the reference are kept per thread, keyed by CCT and white, so a repeated temperature skips that
 * conversion.
 */
#include "colour/cqs.h"

#include <cmath>
#include <cstring>

#include "colour/cct.h"
#include "colour/colour_spaces.h"
#include "colour/cri.h"
#include "colour/rendering_support.h"
#include "colour/sample_sets.h"

namespace {

// Samples compared; the sample set must hold at least this many or the computation fails.
constexpr int kSamples = 15;
// Multiplies the colour difference inside cqsScaleTo100 before the soft limit.
constexpr double kScaleFactor = 3.1;

// Zeroes Qa and every Q entry so that no earlier measurement's values survive.
void clearCqsOutputs(TMeasureResult* r) {
    r->CqsQa = 0.0f;
    std::memset(r->CqsQ, 0, sizeof r->CqsQ);
}

// Chroma sqrt(a*^2 + b*^2), taken in double precision.
double chroma(const float lab[3]) {
    return std::hypot(static_cast<double>(lab[1]), static_cast<double>(lab[2]));
}

// CMCCAT2000 adaptation with per-channel gains: inverse(g x forward(xyz)).
// The transform is linear, so this equals the adaptation of the normalised
// tristimulus values scaled back by their Y, without dividing by Y.
void adapt(float out[3], const double gain[3], const float xyz[3]) {
    float rgb[3];
    SpcCmccat2000Forward(rgb, xyz);
    for (int j = 0; j < 3; ++j) rgb[j] = static_cast<float>(gain[j] * rgb[j]);
    SpcCmccat2000Inverse(out, rgb);
}

// L*, a*, b* of the samples under the reference of a temperature.
struct UnderReference {
    float Lab[kSamples][3];
};
// Each thread has its own cache of reference L*a*b* values.
thread_local TKeptUnderReference<UnderReference> tKeptUnderReference;

// The body of SpcComputeCqs on cleared outputs; false on failure.
bool computeCqs(TMeasureResult* result, double* rms) {
    TSpectrum* test = result->SpectrumCqs;
    if (test == nullptr) return false;
    const TSampleSet& samples = CqsSampleSet();
    if (samples.Count < kSamples) return false;
    TScopedSpectrum ref;
    if (ref.get() == nullptr) return false;

    const float cct = SpcSourceCct(nullptr, kCctReferencePlanckian, kObserverCie1931, nullptr,
                                   nullptr, test, 0.0f, ModeCqs);
    // The negated test also rejects a NaN temperature.
    if (!(cct >= 0.0f)) return false;
    if (!renderingReferenceSpectrum(ref.get(), cct)) return false;
    const double m = cqsCctFactor(cct);

    // Both sources at Y = 1.
    float whiteRef[3], whiteTest[3];
    {
        TScopedConverter emissive(SpcSharedConverter(kIlluminantNone, kObserverCie1931, ModeCqs));
        if (emissive.get() == nullptr) return false;
        if (!emissive.convertPair(whiteRef, ref.get(), whiteTest, test)) return false;
        if (!(whiteRef[1] > 0.0f) || !(whiteTest[1] > 0.0f)) return false;
        // The test spectrum is result->SpectrumCqs itself, so its rescaled Scale stays after
        // return; the second convertPair re-reads both whites from the rescaled spectra.
        ref.get()->Scale *= whiteRef[1];
        test->Scale *= whiteTest[1];
        if (!emissive.convertPair(whiteRef, ref.get(), whiteTest, test)) return false;
        if (!(whiteRef[1] > 0.0f) || !(whiteTest[1] > 0.0f)) return false;
    }

    // Adaptation gains from the test white to the reference white.
    double gain[3];
    {
        float nr[3], nt[3], rgbRef[3], rgbTest[3];
        for (int j = 0; j < 3; ++j) {
            // Dividing by Y before the forward transform makes the gains depend only on
            // chromaticity.
            nr[j] = whiteRef[j] / whiteRef[1];
            nt[j] = whiteTest[j] / whiteTest[1];
        }
        SpcCmccat2000Forward(rgbRef, nr);
        SpcCmccat2000Forward(rgbTest, nt);
        for (int j = 0; j < 3; ++j) {
            // A zero test response would divide by zero; isfinite below catches overflow and NaN.
            if (rgbTest[j] == 0.0f) return false;
            gain[j] = static_cast<double>(rgbRef[j]) / rgbTest[j];
            if (!std::isfinite(gain[j])) return false;
        }
    }

    // A hit reuses L*a*b* values built earlier for the same temperature and reference white.
    const UnderReference* underReference = tKeptUnderReference.Find(cct, whiteRef);
    if (underReference == nullptr) {
        TScopedConverter underRef(
            SpcNewConverter(kIlluminantCustom, ref.get(), kObserverCie1931, nullptr, ModeCqs));
        if (underRef.get() == nullptr) return false;
        float xyz[kSamples][3];
        if (SpcConvertSampleSet(underRef.get(), samples, kSamples, xyz) != 0) return false;
        UnderReference computed;
        for (int i = 0; i < kSamples; ++i) SpcXyzToLab(whiteRef, computed.Lab[i], xyz[i]);
        // underReference then points at the kept copy, not at the local computed.
        underReference = &tKeptUnderReference.Keep(cct, whiteRef, computed);
    }
    const float(&labRef)[kSamples][3] = underReference->Lab;

    float adaptedWhite[3];
    // The test white carried through the gains becomes the white of the test samples' L*a*b*; any
    // component not above zero, or NaN, fails.
    adapt(adaptedWhite, gain, whiteTest);
    if (!(adaptedWhite[0] > 0.0f) || !(adaptedWhite[1] > 0.0f) || !(adaptedWhite[2] > 0.0f))
        return false;

    float labTest[kSamples][3];
    {
        TScopedConverter underTest(
            SpcNewConverter(kIlluminantCustom, test, kObserverCie1931, nullptr, ModeCqs));
        if (underTest.get() == nullptr) return false;
        float xyz[kSamples][3];
        if (SpcConvertSampleSet(underTest.get(), samples, kSamples, xyz) != 0) return false;
        for (int i = 0; i < kSamples; ++i) {
            float adapted[3];
            adapt(adapted, gain, xyz[i]);
            SpcXyzToLab(adaptedWhite, labTest[i], adapted);
        }
    }

    double sumSq = 0.0;
    for (int i = 0; i < kSamples; ++i) {
        const double de = SpcDeltaE(labRef[i], labTest[i]);
        // A positive chroma difference means the test source saturates the sample more; for
        // example, dE 5 and dC 3 give sqrt(25 - 9) = 4.
        const double des = cqsSaturationCorrected(de, chroma(labTest[i]) - chroma(labRef[i]));
        const double q = cqsScaleTo100(des, m);
        if (!std::isfinite(q)) return false;
        result->CqsQ[i] = static_cast<float>(q);
        // The RMS uses the saturation-corrected differences, not the scaled Q values.
        sumSq += des * des;
    }
    *rms = std::sqrt(sumSq / kSamples);
    const double qa = cqsScaleTo100(*rms, m);
    if (!std::isfinite(qa)) return false;
    result->CqsQa = static_cast<float>(qa);
    return true;
}

}  // namespace

// Cubic in temperature, capped at 1. For example, 2800 K gives 2.034 - 6.582 + 7.14 - 1.612 =
// 0.980, while 6500 K gives about 4.94, which is capped to 1.
double cqsCctFactor(double cctK) {
    const double t = cctK;
    const double m = 9.2672e-11 * t * t * t - 8.3959e-7 * t * t + 0.00255 * t - 1.612;
    return m > 1.0 ? 1.0 : m;  // no lower bound
}

double cqsSaturationCorrected(double deltaE, double deltaChroma) {
    // A NaN or non-positive chroma difference returns dE unchanged.
    if (!(deltaChroma > 0.0)) return deltaE;
    const double d = deltaE * deltaE - deltaChroma * deltaChroma;
    return d > 0.0 ? std::sqrt(d) : 0.0;  // rounding may leave dC a hair above dE
}

double cqsScaleTo100(double deltaE, double cctFactor) {
    // Soft limit: dE 0 gives about 100.0005 and dE 10 gives 10 ln(e^6.9 + 1) = 69.01, both times
    // the factor; large dE approaches 0 without going negative.
    return 10.0 * std::log(std::exp((100.0 - kScaleFactor * deltaE) / 10.0) + 1.0) * cctFactor;
}

bool SpcComputeCqs(TMeasureResult* result) {
    if (result == nullptr) return false;
    // Clearing comes first so that every path writes the outputs.
    clearCqsOutputs(result);
    double rms = 0.0;
    if (!computeCqs(result, &rms)) {
        // A light the method cannot rate: no value, never 0.
        result->CqsQa = kNotAvailable;
        for (float& q : result->CqsQ) q = kNotAvailable;
        return false;
    }
    // Returns false when the RMS is exactly 0, even though Qa and Q are then written.
    return rms != 0.0;
}
