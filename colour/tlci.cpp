// TLCI-2012 (EBU Tech 3355).
#include "colour/tlci.h"

#include <cmath>
#include <cstring>

#include "base/shims.h"
#include "colour/cct.h"
#include "colour/colour_spaces.h"
#include "colour/converter.h"
#include "colour/illuminants.h"
#include "colour/interpolation.h"
#include "colour/rendering_support.h"
#include "colour/sample_sets.h"

namespace {

// Only the first 18 entries of the patch set are converted and compared; the neutral patches that
// follow them in the table take no part in the index.
constexpr int kTlciPatches = 18;  // the coloured patches of the chart
// The white that the CIEDE2000 comparison uses for both patch sets; close to what
// SpcTlciDisplayModel gives for R = G = B = 1, which is about (0.950456, 1.0, 1.089058).
const float kDisplayWhite[3] = {0.9504285f, 1.0f, 1.0889003f};
// Both camera whites are multiplied by this, so dividing a patch by its white gives 1.0 for a
// reflectance of 0.9.
constexpr float kPatchWhite = 0.9f;  // a patch of reflectance 0.9 reads 1.0

// Owns one TSpectrum from SpcAlloc for the scope. s stays null when the allocation fails, so every
// user checks it before use.
struct SpectrumGuard {
    TSpectrum* s = static_cast<TSpectrum*>(SpcAlloc(sizeof(TSpectrum)));
    ~SpectrumGuard() {
        if (s) SpcFree(s);
    }
};

}  // namespace

float SpcRec709Luma(float r, float g, float b) { return 0.2126f * r + 0.7152f * g + 0.0722f * b; }

// For example, deltaE 0 gives 100, deltaE 3.16 gives 100 / (1 + 1) = 50, and larger differences
// fall toward 0.
float SpcTlciIndexOfDeltaE(float deltaE) {
    return 100.0f / (1.0f + std::pow(deltaE / 3.16f, 2.4f));
}

void SpcTlciDisplayModel(const float rgb[3], float xyz[3]) {
    const float r = rgb[0], g = rgb[1], b = rgb[2];
    // Each row of the camera matrix sums to 1 (1.182 - 0.209 + 0.027 = 1.0), so a grey input stays
    // grey.
    float c[3] = {1.182f * r - 0.209f * g + 0.027f * b, 0.107f * r + 0.89f * g + 0.003f * b,
                  0.04f * r - 0.134f * g + 1.094f * b};
    // About 1/30: each channel moves a thirtieth toward each of the other two. The rows still sum
    // to 1, so greys pass unchanged.
    const float k = 0.033333335f;
    const float d[3] = {(1 - 2 * k) * c[0] + k * c[1] + k * c[2],
                        k * c[0] + (1 - 2 * k) * c[1] + k * c[2],
                        k * c[0] + k * c[1] + (1 - 2 * k) * c[2]};
    float lin[3];
    for (int i = 0; i < 3; ++i) {
        // Negative channels are clipped before the transfer, because pow of a negative base would
        // give NaN.
        const float l = d[i] < 0.0f ? 0.0f : d[i];
        // BT.709 encoding: linear below 0.018 (0.01 gives 0.045), power curve above it (1.0 gives
        // 1.0).
        float v = l < 0.018f ? 4.5f * l : 1.099f * std::pow(l, 0.45f) - 0.099f;
        if (v < 0.0f) v = 0.0f;
        // Display decoding with gamma 2.4, back to linear light for the primaries below.
        lin[i] = std::pow(v, 2.4f);
    }
    // BT.709 primaries to XYZ.
    xyz[0] = 0.412391f * lin[0] + 0.357584f * lin[1] + 0.180481f * lin[2];
    xyz[1] = 0.212639f * lin[0] + 0.715169f * lin[1] + 0.072192f * lin[2];
    xyz[2] = 0.019331f * lin[0] + 0.119195f * lin[1] + 0.950532f * lin[2];
}

int SpcTlciReference(TSpectrum* out, float t) {
    // Refuses a null output or a non-finite temperature before any generator runs.
    if (!out || !std::isfinite(t)) return 1;
    if (t > 5000.0f) return SpcIndexDaylightSpectrum(out, t);
    if (t < 3400.0f) return SpcPlanckSpectrum(out, t);
    TSpectrum d, p;
    if (SpcDaylightSpectrum(&d, 5000.0f) != 0 || SpcPlanckSpectrum(&p, 3400.0f) != 0) return 1;
    // Linear blend whose weights always sum to 1. At 4200 K, 800 / 1600 of each; at 3400 K pure
    // Planck(3400), at 5000 K pure daylight(5000), so the mixture meets both outer ranges at its
    // ends.
    for (int i = 0; i < d.Count; ++i)
        out->Values[i] = ((t - 3400.0f) * d.Values[i] + (5000.0f - t) * p.Values[i]) / 1600.0f;
    // The record fields are set only after the values, so a refused generator above leaves out
    // untouched.
    out->Count = d.Count;
    out->StartNm = 300.0f;
    out->EndNm = 830.0f;
    out->Scale = 100.0f;
    out->Span = d.Span;
    out->Step = d.Step;
    return 0;
}

namespace {

// The display's X, Y, Z of each patch from its camera R, G, B over the
// white's. Each step for all patches before the next: the patches do not
// wait on one another, so their steps overlap.
void displayXyz(float (*xyz)[3], const float (*rgb)[3], const float white[3]) {
    float n[kTlciPatches][3];
    for (int i = 0; i < kTlciPatches; ++i)
        for (int j = 0; j < 3; ++j) n[i][j] = rgb[i][j] / white[j];
    for (int i = 0; i < kTlciPatches; ++i) SpcTlciDisplayModel(n[i], xyz[i]);
}

// The display's X, Y, Z of the patches under the reference of a temperature.
struct UnderReference {
    float Xyz[kTlciPatches][3];
};
// Per thread, so no locking is needed. An entry is found again only for the same temperature and
// reference white, the only inputs the patch values under the reference depend on.
thread_local TKeptUnderReference<UnderReference> tKeptUnderReference;
// The references built last (at 1 nm, peak 1).
thread_local TKeptReferenceSpectra<> tKeptReferences;

// The body of SpcComputeTlci on cleared outputs; false on failure.
bool computeTlci(TMeasureResult* r) {
    TSpectrum* test = r->SpectrumTlci;
    // The test spectrum is normalised in place below, so the caller's work spectrum changes.
    if (!SpcSpectrumHasLight(test)) return false;

    SpectrumGuard reference;
    if (!reference.s) return false;
    const float t = SpcSourceCct(nullptr, kCctReferenceBlend, kObserverCie1931, nullptr, nullptr,
                                 test, 0, ModeXyz);
    // A negative temperature means no CCT was found.
    if (t < 0) return false;
    // Reuses the reference built last for this temperature; otherwise it generates one, resamples
    // it and keeps it in the same peak-1, scale-1 form, so a kept copy and a fresh one agree.
    if (!tKeptReferences.CopyTo(reference.s, t)) {
        SpectrumGuard generated;
        if (!generated.s || SpcTlciReference(generated.s, t) != 0) return false;
        SpcBuildSpectrum(reference.s, generated.s, 1.0f);
        SpcNormalizeSpectrum(reference.s);
        reference.s->Scale = 1.0f;
        tKeptReferences.Keep(t, *reference.s);
    }
    SpcNormalizeSpectrum(test);
    test->Scale = 1.0f;

    const TSampleSet& patches = TlciPatchSet();
    if (patches.Count < kTlciPatches) return false;

    float whiteRef[3], whiteTest[3];
    {
        TConverterGuard light;
        // With no illuminant, the converter treats each spectrum as a light, so the result is the
        // camera's R, G, B of the light itself, that is, of a perfect white.
        light.c = SpcSharedConverter(kIlluminantNone, kObserverTlciCamera, ModeTlci);
        if (!light.c || !SpcConvertPair(light.c, whiteRef, reference.s, whiteTest, test))
            return false;
    }
    for (int j = 0; j < 3; ++j) {
        whiteRef[j] *= kPatchWhite;
        whiteTest[j] *= kPatchWhite;
        // Written as !(x > 0) so that NaN fails too; a zero white would divide by zero in
        // displayXyz.
        if (!(whiteRef[j] > 0.0f) || !(whiteTest[j] > 0.0f))
            return false;  // a channel sees no light
    }

    const UnderReference* underReference = tKeptUnderReference.Find(t, whiteRef);
    if (!underReference) {
        TConverterGuard underRef;
        underRef.c =
            SpcNewConverter(kIlluminantCustom, reference.s, kObserverTlciCamera, nullptr, ModeTlci);
        if (!underRef.c) return false;
        float refRgb[kTlciPatches][3];
        // Converts only the first kTlciPatches entries.
        if (SpcConvertSampleSet(underRef.c, patches, kTlciPatches, refRgb) != 0) return false;
        UnderReference computed;
        displayXyz(computed.Xyz, refRgb, whiteRef);
        underReference = &tKeptUnderReference.Keep(t, whiteRef, computed);
    }
    const float(&refXyz)[kTlciPatches][3] = underReference->Xyz;
    float testXyz[kTlciPatches][3];
    {
        TConverterGuard underTest;
        underTest.c =
            SpcNewConverter(kIlluminantCustom, test, kObserverTlciCamera, nullptr, ModeTlci);
        if (!underTest.c) return false;
        float testRgb[kTlciPatches][3];
        if (SpcConvertSampleSet(underTest.c, patches, kTlciPatches, testRgb) != 0) return false;
        displayXyz(testXyz, testRgb, whiteTest);
    }
    float deltaE[kTlciPatches];
    // One CIEDE2000 difference per patch, test against reference.
    SpcXyzDeltaE2000Many(kDisplayWhite, kTlciPatches, deltaE, testXyz, refXyz);
    float patchValue[kTlciPatches];
    double sum4 = 0;
    // Patch values come from each delta E; the overall delta E is their fourth-power mean. All
    // eighteen at 2 give (18 x 16 / 18)^0.25 = 2. One at 4 with the rest 0 gives (256 / 18)^0.25 =
    // 1.94, far above the plain mean of 0.22.
    for (int i = 0; i < kTlciPatches; ++i) {
        const float de = deltaE[i];
        patchValue[i] = SpcTlciIndexOfDeltaE(de);
        const double d2 = static_cast<double>(de) * de;
        sum4 += d2 * d2;
    }
    const float dea = static_cast<float>(std::pow(sum4 / kTlciPatches, 0.25));
    const float qa = SpcTlciIndexOfDeltaE(dea);
    // Outputs are written only after every check has passed.
    if (!std::isfinite(qa)) return false;
    std::memcpy(r->TlciPatch, patchValue, sizeof patchValue);
    r->Tlci = qa;
    return true;
}

}  // namespace

bool SpcComputeTlci(TMeasureResult* r) {
    // Nothing of an earlier capture may survive a failure.
    r->Tlci = 0;
    for (float& v : r->TlciPatch) v = 0;
    // On failure every value, the overall one and each patch, reads kNotAvailable rather than the
    // zeros set on entry.
    if (computeTlci(r)) return true;
    // A light the method cannot rate: no value, never 0.
    r->Tlci = kNotAvailable;
    for (float& v : r->TlciPatch) v = kNotAvailable;
    return false;
}
