// Compute-all and its 2- and 10-degree colour steps.
#include "colour/compute_all.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "colour/cct.h"
#include "colour/colour_spaces.h"
#include "colour/converter.h"
#include "colour/cqs.h"
#include "colour/cri.h"
#include "colour/photometry.h"
#include "colour/point_table.h"
#include "colour/tlci.h"
#include "colour/tm30.h"

namespace {

constexpr float kEmptyScale = 1e-9f;

void copySpectrum(TSpectrum* target, const TSpectrum* source) {
    if (target && target != source) std::memcpy(target, source, sizeof(TSpectrum));
}

// Step 1 to 3 of every compute operation.
void prepare(TMeasureResult* r) {
    SpcDenormalizeSpectrumScaled(r->Spectrum, r->SpectrumFactor);
    r->IlluminantCode = static_cast<std::int32_t>(kIlluminantNone);
    copySpectrum(r->SpectrumCri, r->Spectrum);
    copySpectrum(r->SpectrumCqs, r->Spectrum);
    copySpectrum(r->SpectrumTlci, r->Spectrum);
    copySpectrum(r->Tm30Test, r->Spectrum);
}

void finish(TMeasureResult* r) {
    SpcNormalizeSpectrum(r->Spectrum);
    r->PeakValue = r->Spectrum->Scale;
}

// out = m x in (row-major, double arithmetic).
void applyMatrix(const double m[9], float v[3]) {
    double out[3];
    for (int i = 0; i < 3; ++i)
        out[i] = m[3 * i] * v[0] + m[3 * i + 1] * v[1] + m[3 * i + 2] * v[2];
    for (int i = 0; i < 3; ++i) v[i] = static_cast<float>(out[i]);
}

bool finite3(const float v[3]) {
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// The narrow-band test on a scratch copy of the record: 1 single peak, 0 not,
// -1 when the copy cannot be made.
int singlePeak(const TMeasureResult* r) {
    TMeasureResult* scratch = SpcNewResult();
    if (!scratch) return -1;
    SpcCopyResult(scratch, r);
    std::int32_t single = 0;
    DevIsSinglePeak(scratch, &single);
    SpcFreeResult(scratch);
    return single ? 1 : 0;
}

bool xyz10With(TMeasureResult* r, const double m[9]) {
    const TSpectrum* s = r->Spectrum;
    if (!(std::fabs(s->Scale) >= kEmptyScale)) return false;
    float xyz[3];
    if (SpcSpectrumToXyz(xyz, kObserverCie1964, nullptr,
                         static_cast<TIlluminantType>(r->IlluminantCode), 0, s) != 0)
        return false;
    for (int j = 0; j < 3; ++j) xyz[j] *= r->XyzFactors[j];
    applyMatrix(m, xyz);
    if (!finite3(xyz)) return false;
    std::memcpy(r->Xyz10, xyz, sizeof xyz);
    if (std::fabs(xyz[0] + xyz[1] + xyz[2]) < 1e-9f) return false;
    SpcXyzToYxy(r->Yxy10, r->Xyz10);
    SpcXyzToYupvp(r->Yupvp10, r->Xyz10);
    return true;
}

void basicQuantities(TMeasureResult* r) {
    r->Lux = r->Xyz[1];
    SpcLuxWeightedBoth(r, &r->LuxPhotopic, &r->LuxScotopic);
    r->SpRatio = SpcComputeSpRatio(r);
}

void colourTail(TMeasureResult* r) {
    SpcComputeDuv(r, &r->Duv);
    SpcComputeFootCandles(r);
    r->DominantWl = static_cast<float>(SpcDominantWavelength(r));
}

// The rendering indices of a light without a colour step: no value.
void metricsMissing(TMeasureResult* r) {
    constexpr float na = kNotAvailable;
    r->CriRa = r->CqsQa = r->Tlci = r->Gai = na;
    for (float& v : r->CriR) v = na;
    for (float& v : r->CqsQ) v = na;
    for (float& v : r->TlciPatch) v = na;
    std::memset(r->CriSampleXyz, 0, sizeof r->CriSampleXyz);
    std::memset(r->CriSampleYupvp, 0, sizeof r->CriSampleYupvp);
    SpcTm30NotAvailable(r);
    if (r->Tm30Reference) std::memset(r->Tm30Reference, 0, sizeof(TSpectrum));
}

// Every quantity a compute operation writes becomes no value (kNotAvailable;
// CCT 0) before the operation computes what its spectrum gives: a record is
// used again for capture after capture, and a value that one light's path
// leaves unwritten must never be an earlier light's. What the operations do
// not compute (integration time, flicker, the custom band, the peak
// wavelength) stays.
void clearComputed(TMeasureResult* r) {
    constexpr float na = kNotAvailable;
    for (float* v : {r->Xyz, r->Yxy, r->Xyz10, r->Yxy10, r->Yupvp, r->Yupvp10, r->Yuv})
        v[0] = v[1] = v[2] = na;
    r->Cct = 0;
    for (float* v : {&r->DominantWl,    &r->Lux,
                     &r->Duv,           &r->DeltaX,
                     &r->DeltaY,        &r->DeltaUp,
                     &r->DeltaVp,       &r->Purity,
                     &r->FootCandles,   &r->Pfd,
                     &r->Ppfd,          &r->PfdUv,
                     &r->PfdB,          &r->PfdG,
                     &r->PfdR,          &r->PfdFr,
                     &r->PfdBgRatio,    &r->PfdRfrRatio,
                     &r->LuxPhotopic,   &r->LuxScotopic,
                     &r->SpRatio,       &r->Irradiance,
                     &r->BluePercent,   &r->BlueRatio,
                     &r->MelIrradiance, &r->MelDaylightLux,
                     &r->MelanopicLux,  &r->MelanopicRatio,
                     &r->RhodopicLux,   &r->ChloropicLux,
                     &r->ErythropicLux, &r->CyanopicLux})
        *v = na;
    metricsMissing(r);
}

}  // namespace

bool SpcComputeResultXyz10(TMeasureResult* r) {
    if (!r || !r->Spectrum) return false;
    return xyz10With(r, &r->CorrectionMatrix[0][0]);
}

bool SpcComputeResultXyzDual(TMeasureResult* r, TObserverType /*observer*/, const double m1[9],
                             const double m2[9]) {
    if (!r || !r->Spectrum || !m1 || !m2) return false;
    if (!(std::fabs(r->Spectrum->Scale) >= kEmptyScale)) return false;
    const int single = singlePeak(r);
    if (single < 0) return false;
    float xyz[3];
    if (SpcXyzDirectSum(xyz, r->Spectrum) != 0) return false;
    for (int j = 0; j < 3; ++j) xyz[j] *= r->XyzFactors[j];
    applyMatrix(single ? m2 : m1, xyz);
    if (!finite3(xyz)) return false;
    std::memcpy(r->Xyz, xyz, sizeof xyz);
    if (std::fabs(xyz[0] + xyz[1] + xyz[2]) < 1e-9f) return false;
    SpcXyzToYxy(r->Yxy, r->Xyz);
    SpcXyzToYuv(r->Yuv, r->Xyz);
    SpcXyzToYupvp(r->Yupvp, r->Xyz);
    SpcCctRobertson(&r->Cct, xyz[0], xyz[1], xyz[2]);
    return true;
}

bool SpcComputeResultXyz10Dual(TMeasureResult* r, const double m1[9], const double m2[9]) {
    if (!r || !r->Spectrum || !m1 || !m2) return false;
    const int single = singlePeak(r);
    if (single < 0) return false;
    return xyz10With(r, single ? m2 : m1);
}

void SpcComputeAll(TMeasureResult* r) {
    if (!r || !r->Spectrum) return;
    prepare(r);
    clearComputed(r);
    const bool colour = SpcComputeResultXyz(nullptr, r, kObserverCie1931);
    // What needs only the spectrum is computed from the spectrum, whatever its
    // colour step gives: a dark-subtracted red light whose X + Y + Z comes out
    // at or below 0 still carries its photons, and a dark reads none.
    const bool spectrum = SpcSpectrumReadable(r->Spectrum);
    if (colour) {
        SpcComputeResultXyz10(r);
        basicQuantities(r);
    } else if (spectrum) {
        SpcLuxWeightedBoth(r, &r->LuxPhotopic, &r->LuxScotopic);
    }
    if (spectrum) SpcComputePfdBands(r);
    if (colour) {
        const float scale = r->Spectrum->Scale;
        bool dcExceeded = false;
        SpcComputeCri(&dcExceeded, r);
        r->Spectrum->Scale = scale;
        SpcComputeCqs(r);
        SpcComputeTlci(r);
        SpcComputeTm30(r);
        SpcComputeGai(r);
    }
    if (spectrum) {
        SpcComputeMelanopic(r);  // its ratio to Lux: no value when Lux is none
        r->BluePercent = SpcBluePercent(r);
        SpcAlphaOpicLuxes(r, &r->RhodopicLux, &r->ChloropicLux, &r->ErythropicLux, &r->CyanopicLux);
        SpcComputeIrradiance(r);
    }
    if (colour) colourTail(r);
    finish(r);
    SpcComputeBlueRatio(r);
}

void SpcComputeBasic(TMeasureResult* r) {
    if (!r || !r->Spectrum) return;
    prepare(r);
    clearComputed(r);
    if (SpcComputeResultXyz(nullptr, r, kObserverCie1931)) {
        SpcComputeResultXyz10(r);
        basicQuantities(r);
        colourTail(r);
    } else if (SpcSpectrumReadable(r->Spectrum)) {
        SpcLuxWeightedBoth(r, &r->LuxPhotopic, &r->LuxScotopic);
    }
    finish(r);
}

void SpcComputeBasicDualMatrix(TMeasureResult* r, const double m1[9], const double m2[9]) {
    if (!r || !r->Spectrum) return;
    prepare(r);
    clearComputed(r);
    if (SpcComputeResultXyzDual(r, kObserverCie1931, m1, m2)) {
        SpcComputeResultXyz10Dual(r, m1, m2);
        basicQuantities(r);
        colourTail(r);
    } else if (SpcSpectrumReadable(r->Spectrum)) {
        SpcLuxWeightedBoth(r, &r->LuxPhotopic, &r->LuxScotopic);
    }
    finish(r);
}
