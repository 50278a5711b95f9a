// Optical-brightener compensation and the ultraviolet level of a spectrum.
//
// Model. A media white measured under the instrument illuminant is its own
// reflectance R0 plus the fluorescence F of its brightener, which is excited
// by ultraviolet light and emits in the blue. The emission band is found on
// the white: its lowest value between 450 and 510 nm (the end of the band)
// and its highest value from that wavelength + 70 nm to 630 nm (the plateau);
// below the band end R0 follows the line through those two points, and F is
// what the white has above it. The fluorescence scales with the ultraviolet
// stimulation of the illuminant (the stimulation table weighted by the
// illuminant), and, as a radiance factor, inversely with the illuminant at the
// emitted wavelength; so under the viewing illuminant it becomes
// F x r(lambda), r = (s_view / s_inst) x I_inst(lambda) / I_view(lambda).
//
// A measured sample is taken as the white under a colorant of transmittance
// T(lambda): the light passes the colorant twice, the ultraviolet excitation
// once with transmittance tau, and the emitted light once on the way out:
//     M = R0 T^2 + F tau T.
// For each wavelength this quadratic is solved for T; tau is the mean T over
// the first 20 nm of the white's range, refined in four passes starting from
// tau = 1. The sample under the viewing illuminant is then
//     M' = R0 T^2 + F r tau T = M + F tau T (r - 1).
// Denominators are floored at 1e-9, stimulation values at 0.01.
#include "colour/brightener.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/shims.h"
#include "colour/interpolation.h"

struct TBrightenerState {
    float Step;  // integration step, 1 nm
    int HasCorrection;
    TSpectrum Correction;
    int Active;
    TSpectrum InstrumentIlluminant;
    TSpectrum MediaWhite;
    TSpectrum Baseline;  // R0 on the media white's grid
    TSpectrum Emission;  // F on the media white's grid
    float StimInstrument;
    float StimViewing;
    float Content;
};

namespace {

constexpr float kStimFloor = 0.01f;
constexpr double kDenFloor = 1e-9;
constexpr int kPasses = 4;

// Linear read of a spectrum on its true grid, divided by its scale; 0 outside.
float linearAt(const TSpectrum* s, float nm) {
    float v = 0;
    if (!linearLookupOnGrid(s, gridOf(s), &v, nm)) return 0.0f;
    return v / s->Scale;
}

float stimulationAt(float nm) {
    const TSpectrum* t = SpcBrightenerStimulationTable();
    float v = 0;
    if (!t || nm < t->StartNm || nm > t->EndNm) return 0.0f;
    valueAtOnGrid(t, gridOf(t), &v, nm);
    return v;
}

// Ultraviolet stimulation of an illuminant, at least kStimFloor.
float stimulation(const TSpectrum* illuminant, float step) {
    const TSpectrum* t = SpcBrightenerStimulationTable();
    if (!t) return kStimFloor;
    double sum = 0;
    for (float nm = t->StartNm; nm <= t->EndNm; nm += step)
        sum += stimulationAt(nm) * linearAt(illuminant, nm);
    return std::max(static_cast<float>(sum), kStimFloor);
}

bool sameLayout(const TSpectrum* a, const TSpectrum* b) {
    return a->Count == b->Count && a->StartNm == b->StartNm && a->EndNm == b->EndNm;
}

// Finds the band and fills Baseline, Emission and Content. False when the
// media white does not cover 450 .. 630 nm.
bool prepare(TSpectralConverter* c) {
    TBrightenerState* b = c->Brightener;
    const TSpectrum* w = &b->MediaWhite;
    if (w->StartNm > 450.0f || w->EndNm < 630.0f) return false;
    b->StimInstrument = stimulation(&b->InstrumentIlluminant, b->Step);
    b->StimViewing = stimulation(&c->Illuminant, b->Step);

    float lowNm = 450, lowValue = linearAt(w, 450);
    for (float nm = 451; nm <= 510; nm += 1) {
        const float v = linearAt(w, nm);
        if (v < lowValue) lowValue = v, lowNm = nm;
    }
    float highNm = std::min(lowNm + 70.0f, 630.0f), highValue = linearAt(w, highNm);
    for (float nm = highNm + 1; nm <= 630; nm += 1) {
        const float v = linearAt(w, nm);
        if (v > highValue) highValue = v, highNm = nm;
    }
    const double slope =
        (highValue - lowValue) / std::max(static_cast<double>(highNm - lowNm), kDenFloor);

    SpcCopyWithGrid(&b->Baseline, w);
    SpcCopyWithGrid(&b->Emission, w);
    b->Baseline.Scale = b->Emission.Scale = 1;
    double emitted = 0, base = 0;
    const SpectrumGrid g = gridOf(w);
    for (int i = 0; i < w->Count; ++i) {
        const float nm = w->StartNm + static_cast<float>(i) * g.step;
        const float value = w->Values[i] / w->Scale;
        float r0 = value, f = 0;
        if (nm < lowNm) {
            r0 = static_cast<float>(std::max(0.0, lowValue + slope * (nm - lowNm)));
            f = std::max(0.0f, value - r0);
            r0 = value - f;
            emitted += f;
            base += r0;
        }
        b->Baseline.Values[i] = r0;
        b->Emission.Values[i] = f;
    }
    b->Content = base > kDenFloor ? static_cast<float>(emitted / base) : 0.0f;
    return true;
}

// The input as it would read under the viewing illuminant, on the input's grid.
void compensate(const TSpectralConverter* c, TSpectrum* out, const TSpectrum* input) {
    const TBrightenerState* b = c->Brightener;
    SpcCopyWithGrid(out, input);
    out->Scale = 1;
    const SpectrumGrid g = gridOf(input);
    const int n = input->Count;
    const float ratio = b->StimViewing / b->StimInstrument;
    float t[kSpectrumCapacity];
    double tau = 1.0;
    const float tauEnd = b->MediaWhite.StartNm + 20.0f;
    for (int pass = 0; pass < kPasses; ++pass) {
        double tauSum = 0;
        int tauCount = 0;
        for (int i = 0; i < n; ++i) {
            const float nm = input->StartNm + static_cast<float>(i) * g.step;
            const double m = input->Values[i] / input->Scale;
            const double r0 = linearAt(&b->Baseline, nm);
            const double f = linearAt(&b->Emission, nm) * tau;
            double ti;
            if (m <= 0) {
                ti = 0;
            } else if (r0 < kDenFloor) {
                ti = m / std::max(f, kDenFloor);  // no reflectance left: linear in T
            } else {
                ti = (-f + std::sqrt(f * f + 4.0 * r0 * m)) / (2.0 * r0);
            }
            t[i] = static_cast<float>(ti);
            if (nm >= b->MediaWhite.StartNm && nm <= tauEnd) tauSum += ti, ++tauCount;
        }
        if (tauCount > 0) tau = tauSum / tauCount;
    }
    for (int i = 0; i < n; ++i) {
        const float nm = input->StartNm + static_cast<float>(i) * g.step;
        const double m = input->Values[i] / input->Scale;
        const double f = linearAt(&b->Emission, nm);
        const double iv = std::max(static_cast<double>(linearAt(&c->Illuminant, nm)), kDenFloor);
        const double r = ratio * linearAt(&b->InstrumentIlluminant, nm) / iv;
        out->Values[i] = static_cast<float>(std::max(0.0, m + f * tau * t[i] * (r - 1.0)));
    }
}

TBrightenerState* state(TSpectralConverter* c) {
    if (!c->Brightener) {
        c->Brightener = static_cast<TBrightenerState*>(SpcAlloc(sizeof(TBrightenerState)));
        if (!c->Brightener) return nullptr;
        std::memset(c->Brightener, 0, sizeof(TBrightenerState));
        c->Brightener->Step = 1.0f;
    }
    return c->Brightener;
}

int applyCorrection(TSpectralConverter* c, TSpectrum* out, const TSpectrum* input, bool divide) {
    const TBrightenerState* b = c->Brightener;
    if (!b || !b->HasCorrection || !SpcSpectrumReadable(input) || !out) return 1;
    const TSpectrum* k = &b->Correction;
    if (!sameLayout(input, k)) return 1;
    TSpectrum result;
    SpcCopyWithGrid(&result, input);
    for (int i = 0; i < input->Count; ++i) {
        const float kv = std::max(k->Values[i], 0.01f);
        result.Values[i] = divide ? input->Values[i] / kv : input->Values[i] * kv;
    }
    result.Scale = divide ? input->Scale / k->Scale : input->Scale * k->Scale;
    std::memcpy(out, &result, sizeof(TSpectrum));
    return 0;
}

int divideByCorrection(TSpectralConverter* c, TSpectrum* out, const TSpectrum* input) {
    return applyCorrection(c, out, input, true);
}

int multiplyByCorrection(TSpectralConverter* c, TSpectrum* out, const TSpectrum* input) {
    return applyCorrection(c, out, input, false);
}

// ---- compensating variants of slots 2, 3, 8 and 9 ----

int compensatedConvertSpectrum(TSpectralConverter* c, TSpectrum* out, float xyz[3],
                               const TSpectrum* input) {
    xyz[0] = xyz[1] = xyz[2] = 0.0f;
    if (!SpcSpectrumReadable(input)) return 1;
    auto* work = static_cast<TSpectrum*>(SpcAlloc(sizeof(TSpectrum)));
    if (!work) return 1;
    compensate(c, work, input);
    const int r = converterIntegrate(c, xyz, work);
    if (out) std::memcpy(out, work, sizeof(TSpectrum));
    SpcFree(work);
    return r;
}

int compensatedConvert(TSpectralConverter* c, float xyz[3], const TSpectrum* input) {
    return compensatedConvertSpectrum(c, nullptr, xyz, input);
}

int compensatedCorrection(TSpectralConverter* c, TSpectrum* out, const TSpectrum* input,
                          bool divide) {
    if (!SpcSpectrumReadable(input) || !out) return 1;
    auto* work = static_cast<TSpectrum*>(SpcAlloc(sizeof(TSpectrum)));
    if (!work) return 1;
    compensate(c, work, input);
    const int r = applyCorrection(c, out, work, divide);
    SpcFree(work);
    return r;
}

int compensatedDivide(TSpectralConverter* c, TSpectrum* out, const TSpectrum* input) {
    return compensatedCorrection(c, out, input, true);
}

int compensatedMultiply(TSpectralConverter* c, TSpectrum* out, const TSpectrum* input) {
    return compensatedCorrection(c, out, input, false);
}

// ---- slots 4 to 7 ----

int setCorrectionSpectrum(TSpectralConverter* c, const TSpectrum* spectrum) {
    if (!SpcSpectrumReadable(spectrum)) return 1;
    TBrightenerState* b = state(c);
    if (!b) return 1;
    SpcCopyWithGrid(&b->Correction, spectrum);
    b->HasCorrection = 1;
    return 0;
}

int setBrightenerCompensation(TSpectralConverter* c, const TSpectrum* instrumentIlluminant,
                              const TSpectrum* mediaWhite) {
    if (!SpcSpectrumReadable(instrumentIlluminant) || !SpcSpectrumReadable(mediaWhite)) return 1;
    TBrightenerState* b = state(c);
    if (!b) return 1;
    SpcCopyWithGrid(&b->InstrumentIlluminant, instrumentIlluminant);
    SpcCopyWithGrid(&b->MediaWhite, mediaWhite);
    if (!prepare(c)) {
        b->Active = 0;
        return 1;
    }
    b->Active = 1;
    c->Convert = compensatedConvert;
    c->ConvertSpectrum = compensatedConvertSpectrum;
    c->DivideByCorrection = compensatedDivide;
    c->MultiplyByCorrection = compensatedMultiply;
    return 0;
}

int updateViewingIlluminant(TSpectralConverter* c, const TSpectrum* illuminant) {
    if (!SpcSpectrumReadable(illuminant)) return 1;
    SpcCopyWithGrid(&c->Illuminant, illuminant);
    SpcConverterPrepareWeights(c);  // without the table, conversions weight point by point
    if (c->Brightener && c->Brightener->Active && !prepare(c)) return 1;
    return 0;
}

int getBrightenerContent(TSpectralConverter* c, float* content) {
    const bool active = c->Brightener && c->Brightener->Active;
    *content = active ? c->Brightener->Content : 0.0f;
    return active ? 0 : 1;
}

}  // namespace

void SpcInstallBrightenerMethods(TSpectralConverter* c) {
    c->SetCorrectionSpectrum = setCorrectionSpectrum;
    c->SetBrightenerCompensation = setBrightenerCompensation;
    c->UpdateViewingIlluminant = updateViewingIlluminant;
    c->GetBrightenerContent = getBrightenerContent;
    c->DivideByCorrection = divideByCorrection;
    c->MultiplyByCorrection = multiplyByCorrection;
}

void SpcFreeBrightenerState(TBrightenerState* state) {
    if (state) SpcFree(state);
}

int SpcSetUvLevel(TSpectrum* out, const TSpectrum* input, float level) {
    const TSpectrum* table = SpcBrightenerStimulationTable();
    if (!out || !SpcSpectrumReadable(input) || !table) return 1;
    const SpectrumGrid g = gridOf(input);
    int extra = 0;
    if (table->StartNm < input->StartNm)
        extra = static_cast<int>(std::lround((input->StartNm - table->StartNm) / g.step));
    const int count = std::min(input->Count + extra, kSpectrumCapacity);
    double mean = 0;
    for (int i = 0; i < input->Count; ++i) mean += input->Values[i] / input->Scale;
    mean /= input->Count;

    TSpectrum result;
    std::memset(&result, 0, sizeof result);
    result.Count = count;
    result.StartNm = input->StartNm - static_cast<float>(extra) * g.step;
    result.EndNm = result.StartNm + static_cast<float>(count - 1) * g.step;
    result.Scale = 1;
    result.Span = result.EndNm - result.StartNm;
    result.Step = g.step;
    for (int i = 0; i < count; ++i) {
        const float nm = result.StartNm + static_cast<float>(i) * g.step;
        const double fade = std::clamp((nm - 340.0) / 30.0, 0.0, 1.0);
        const double v = linearAt(input, nm) * fade;
        const double u = mean * level * stimulationAt(nm);
        double o = u < 0 ? std::max(v - u, u) : std::max(v, u);
        result.Values[i] = static_cast<float>(std::max(o, 0.0));
    }
    std::memcpy(out, &result, sizeof(TSpectrum));
    return 0;
}
