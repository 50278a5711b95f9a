/*
 * Computes CIE 13.3 Ra and R1 to R15, the test samples' XYZ and u'v', and GAI for
 * TMeasureResult::SpectrumCri, and builds the reference spectrum shared with CQS. computeCri finds
 * the CCT and builds the reference, rescales both sources by Y, and measures the u,v distance DC
 * of the two whites. It then von Kries-adapts each test sample through the c,d ratios and compares
 * it with reference U*V*W* values kept per thread. SpcComputeCri wraps computeCri, marking outputs
 * missing on failure and reporting DC against its tolerance. SpcComputeGai recomputes GAI from the
 * stored XYZ and needs a completed CRI step first.
 */
#include "colour/cri.h"

#include <cmath>
#include <cstring>

#include "colour/cct.h"
#include "colour/colour_spaces.h"
#include "colour/illuminants.h"
#include "colour/interpolation.h"
#include "colour/rendering_support.h"
#include "colour/sample_sets.h"

namespace {

constexpr int kSamples = 15;
// GAI uses only the first eight samples.
constexpr int kGaiSamples = 8;
// From this temperature on, the reference is CIE daylight instead of the Planckian radiator.
constexpr float kDaylightFromK = 5000.0f;
// SpcComputeCri compares DC against this limit.
constexpr float kDcTolerance = 0.0054f;  // CIE 13.3
// 1 / 0.007354, the area of the u'v' polygon of samples 1-8 under the
// equal-energy spectrum.
constexpr double kGaiAreaFactor = 135.98041881968996;

// Clears every CRI output, including the per-sample arrays.
void clearCriOutputs(TMeasureResult* r) {
    r->CriRa = 0.0f;
    std::memset(r->CriR, 0, sizeof r->CriR);
    std::memset(r->CriSampleXyz, 0, sizeof r->CriSampleXyz);
    std::memset(r->CriSampleYupvp, 0, sizeof r->CriSampleYupvp);
    r->Gai = 0.0f;
}

// A light the method cannot rate (no CCT where one means something, or a
// failed step): the indices are no value, never 0.
void markCriMissing(TMeasureResult* r) {
    // After clearing, the XYZ and u'v' arrays stay 0; only Ra, R and Gai get kNotAvailable.
    clearCriOutputs(r);
    r->CriRa = kNotAvailable;
    for (float& v : r->CriR) v = kNotAvailable;
    r->Gai = kNotAvailable;
}

bool finite3(const float v[3]) {
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// GAI from the u', v' of samples 1 to 8 (a closed polygon).
float gaiOf(const float yupvp[][3]) {
    // The sum runs over each polygon edge, with the index wrapping from the eighth sample back to
    // the first. Half its magnitude, times 100 and kGaiAreaFactor, gives 100 for the equal-energy
    // area of 0.007354.
    double s = 0.0;
    for (int i = 0; i < kGaiSamples; ++i) {
        const float* p = yupvp[i];
        const float* q = yupvp[(i + 1) % kGaiSamples];
        s += SpcCross2d(p[1], p[2], q[1], q[2]);
    }
    const double gai = std::fabs(s) * 0.5 * 100.0 * kGaiAreaFactor;
    // A non-finite area yields 0 rather than NaN.
    return std::isfinite(gai) ? static_cast<float>(gai) : 0.0f;
}

// U*, V*, W* of the samples under the reference of a temperature.
struct UnderReference {
    float Uvw[kSamples][3];
};
// Each thread keeps its own reference U*V*W* values.
thread_local TKeptUnderReference<UnderReference> tKeptUnderReference;

// The body of SpcComputeCri on cleared outputs; false on failure.
bool computeCri(TMeasureResult* result, float* dc) {
    TSpectrum* test = result->SpectrumCri;
    if (test == nullptr) return false;
    const TSampleSet& samples = TcsSampleSet();
    if (samples.Count < kSamples) return false;
    TScopedSpectrum ref;
    if (ref.get() == nullptr) return false;

    const float cct = SpcSourceCct(nullptr, kCctReferencePlanckian, kObserverCie1931, nullptr,
                                   nullptr, test, 0.0f, ModeCri);
    // The negated test also rejects NaN.
    if (!(cct >= 0.0f)) return false;
    if (!renderingReferenceSpectrum(ref.get(), cct)) return false;

    // Both sources at Y = 1.
    float white[3], testWhite[3];
    {
        TScopedConverter emissive(SpcSharedConverter(kIlluminantNone, kObserverCie1931, ModeCri));
        if (emissive.get() == nullptr) return false;
        if (!emissive.convertPair(white, ref.get(), testWhite, test)) return false;
        if (!(white[1] > 0.0f) || !(testWhite[1] > 0.0f)) return false;
        ref.get()->Scale *= white[1];
        // This rescales result->SpectrumCri in place, and the change persists after return.
        test->Scale *= testWhite[1];
        if (!emissive.convertPair(white, ref.get(), testWhite, test)) return false;
    }

    float yuvRef[3], yuvTest[3], cdRef[3] = {0, 0, 0}, cdTest[3] = {0, 0, 0};
    SpcXyzToYuv(yuvRef, white);
    SpcXyzToYuv(yuvTest, testWhite);
    SpcUvToCd(cdRef, yuvRef);
    SpcUvToCd(cdTest, yuvTest);
    // DC is the u,v distance of the two whites; du 0.003 and dv 0.004 give 0.005, which is within
    // 0.0054.
    const double du = static_cast<double>(yuvRef[1]) - yuvTest[1];
    const double dv = static_cast<double>(yuvRef[2]) - yuvTest[2];
    *dc = static_cast<float>(std::sqrt(du * du + dv * dv));
    // c and d of a light are never 0; 0 means the chromaticity was unusable.
    if (cdTest[1] == 0.0f || cdTest[2] == 0.0f) return false;
    // The reference-to-test ratios of c and d drive the adaptation of each sample below.
    const double cRatio = static_cast<double>(cdRef[1]) / cdTest[1];
    const double dRatio = static_cast<double>(cdRef[2]) / cdTest[2];

    const UnderReference* underReference = tKeptUnderReference.Find(cct, white);
    if (underReference == nullptr) {
        TScopedConverter underRef(
            SpcNewConverter(kIlluminantCustom, ref.get(), kObserverCie1931, nullptr, ModeCri));
        if (underRef.get() == nullptr) return false;
        float xyz[kSamples][3];
        if (SpcConvertSampleSet(underRef.get(), samples, kSamples, xyz) != 0) return false;
        UnderReference computed;
        for (int i = 0; i < kSamples; ++i) SpcXyzToUvw(white, computed.Uvw[i], xyz[i]);
        underReference = &tKeptUnderReference.Keep(cct, white, computed);
    }
    const float(&uvwRef)[kSamples][3] = underReference->Uvw;

    float uvwTest[kSamples][3];
    {
        TScopedConverter underTest(
            SpcNewConverter(kIlluminantCustom, test, kObserverCie1931, nullptr, ModeCri));
        if (underTest.get() == nullptr) return false;
        // The test-sample XYZ values go straight into the result, where SpcComputeGai later reads
        // them.
        if (SpcConvertSampleSet(underTest.get(), samples, kSamples, result->CriSampleXyz) != 0)
            return false;
        for (int i = 0; i < kSamples; ++i) {
            float* xyz = result->CriSampleXyz[i];
            SpcXyzToYupvp(result->CriSampleYupvp[i], xyz);
            float yuv[3], cd[3] = {0, 0, 0};
            SpcXyzToYuv(yuv, xyz);
            SpcUvToCd(cd, yuv);
            // von Kries adaptation to the reference (CIE 13.3).
            const double k = 16.518 + 1.481 * cRatio * cd[1] - dRatio * cd[2];
            float adapted[3] = {yuv[0], 0.0f, 0.0f};
            // Below 1e-9 the adapted u and v stay 0 instead of being divided by a near-zero k.
            if (!(k < 1e-9)) {
                adapted[1] = static_cast<float>(
                    (10.872 + 0.404 * cRatio * cd[1] - 4.0 * dRatio * cd[2]) / k);
                adapted[2] = static_cast<float>(5.52 / k);
            }
            // Adapted samples are expressed in U*V*W* against the reference white, matching the
            // kept reference values.
            SpcYuvToUvw(white, uvwTest[i], adapted);
        }
    }

    // GAI uses the unadapted u'v' of the samples under the test source.
    result->Gai = gaiOf(result->CriSampleYupvp);

    double sum = 0.0;
    for (int i = 0; i < kSamples; ++i) {
        // dE 2 gives 90.8, and dE 30 gives -38, which is kept because only the upper bound is
        // clamped.
        double ri = 100.0 - 4.6 * SpcDeltaE(uvwRef[i], uvwTest[i]);
        if (ri > 100.0) ri = 100.0;  // no lower bound
        result->CriR[i] = static_cast<float>(ri);
        // Ra averages R1 to R8 only, while all fifteen R values are stored.
        if (i < 8) sum += ri;
    }
    double ra = sum / 8.0;
    // Unlike the special indices, Ra is clamped to 0..100.
    if (ra < 0.0) ra = 0.0;
    if (ra > 100.0) ra = 100.0;
    result->CriRa = static_cast<float>(ra);

    // Nothing that is not a number leaves this computation.
    for (int i = 0; i < kSamples; ++i)
        if (!std::isfinite(result->CriR[i]) || !finite3(result->CriSampleXyz[i]) ||
            !finite3(result->CriSampleYupvp[i]))
            return false;
    // DC must also be finite for success.
    return std::isfinite(result->CriRa) && std::isfinite(*dc);
}

}  // namespace

namespace {

// The last reference this thread built (CRI and CQS of one compute-all ask
// for the same temperature).
thread_local TKeptReferenceSpectra<1> tLastReference;

}  // namespace

// Tries the last reference this thread built at the same temperature before generating one. The
// result is false when the spectrum ends with no points.
bool renderingReferenceSpectrum(TSpectrum* out, float cctK) {
    if (out == nullptr || !std::isfinite(cctK)) return false;
    // A hit copies the kept spectrum, so CQS after CRI at the same CCT skips regeneration.
    if (tLastReference.CopyTo(out, cctK)) return out->Count > 0;
    TSpectrum generated;
    const int refused = cctK < kDaylightFromK ? SpcPlanckSpectrum(&generated, cctK)
                                              : SpcIndexDaylightSpectrum(&generated, cctK);
    if (refused != 0) return false;
    SpcBuildSpectrum(out, &generated, 1.0f);
    // Stores the newly built spectrum as this thread's last reference, replacing the one before.
    tLastReference.Keep(cctK, *out);
    return out->Count > 0;
}

bool SpcComputeCri(bool* dcExceeded, TMeasureResult* result) {
    // dcExceeded is reset before the null check, so it is false on every failure path.
    if (dcExceeded != nullptr) *dcExceeded = false;
    if (result == nullptr) return false;
    clearCriOutputs(result);
    float dc = 0.0f;
    if (!computeCri(result, &dc)) {
        markCriMissing(result);
        return false;
    }
    // For example, a DC of 0.006 exceeds 0.0054 and sets the flag.
    if (dcExceeded != nullptr) *dcExceeded = dc > kDcTolerance;
    // Ra clamped to 0 gives false even though the outputs are valid numbers.
    return result->CriRa != 0.0f;
}

void SpcComputeGai(TMeasureResult* result) {
    if (result == nullptr) return;
    // The samples under the light come from the CRI step: without them, no
    // value.
    if (result->CriRa == kNotAvailable) {
        // kNotAvailable in Ra marks a failed CRI step, whose XYZ values are zeros.
        result->Gai = kNotAvailable;
        return;
    }
    // Non-finite rows are zeroed, so gaiOf sees them as vertices at the origin.
    for (int i = 0; i < kSamples; ++i) {
        if (finite3(result->CriSampleXyz[i]))
            SpcXyzToYupvp(result->CriSampleYupvp[i], result->CriSampleXyz[i]);
        else
            std::memset(result->CriSampleYupvp[i], 0, sizeof result->CriSampleYupvp[i]);
    }
    result->Gai = gaiOf(result->CriSampleYupvp);
}
