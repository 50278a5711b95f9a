// The spectrum-to-tristimulus converter, the one-call conversion, the fast
// emissive sum and the standard-illuminant lookup.
#include "colour/converter.h"

#include <cmath>
#include <cstring>

#include "colour/brightener.h"
#include "colour/colour_spaces.h"
#include "colour/illuminants.h"
#include "colour/interpolation.h"
#include "colour/sample_sets.h"
#include "colour/shims.h"

namespace {

constexpr float kEmissiveFactor = 0.683f;  // 683 lm/W x 0.001 W/mW
const float kD50White[3] = {0.964212f, 1.0f, 0.825188f};

// A spectrum that can be read on its true grid: at least two values within
// the capacity, a finite rising range and a usable scale divisor.
bool usable(const TSpectrum* s) {
    return s && s->Count >= 2 && s->Count <= kSpectrumCapacity && std::isfinite(s->StartNm) &&
           std::isfinite(s->EndNm) && s->EndNm > s->StartNm && std::isfinite(s->Scale) &&
           s->Scale != 0.0f;
}

// Copies a record and gives the copy its true Span and Step.
void copyWithGrid(TSpectrum* dst, const TSpectrum* src) {
    std::memcpy(dst, src, sizeof(TSpectrum));
    const SpectrumGrid g = gridOf(dst);
    dst->Span = g.span;
    dst->Step = g.step;
}

bool knownMode(std::uint32_t mode) {
    return mode == ModeXyz || mode == ModeLab || mode == ModeCri || mode == ModeCqs ||
           mode == ModeTlci || mode == ModeTm30;
}

// Final factor k of the integration; n is the sum of illuminant x y-bar.
float modeFactor(const TSpectralConverter* c, float n) {
    if (c->Mode == ModeTlci) return 0.2f;
    if (c->Mode == ModeTm30) return 1.0f;
    if (c->Emissive) return kEmissiveFactor;
    return 1.0f / n;
}

}  // namespace

// The plain integration (slot 3 without compensation). The input is read on
// its true grid; it is not written.
int converterIntegrate(TSpectralConverter* c, float xyz[3], const TSpectrum* input) {
    xyz[0] = xyz[1] = xyz[2] = 0.0f;
    if (!usable(input)) return 1;
    const SpectrumGrid grid = gridOf(input);
    float sums[3] = {0, 0, 0};
    float n = 0;
    for (int j = 0; j < 3; ++j) {
        const TSpectrum* obs = &c->Observer[j];
        float sum = 0;
        const int steps = static_cast<int>(obs->EndNm - obs->StartNm);
        for (int i = 0; i <= steps; ++i) {
            const float nm = obs->StartNm + static_cast<float>(i);
            float s = 0, o = 0, v = 0;
            SpcValueAt(&c->Illuminant, &s, nm);
            SpcValueAt(obs, &o, nm);
            valueAtOnGrid(input, grid, &v, nm);
            if (j == 1) n += s * o;
            sum += s * o * v;
        }
        sums[j] = sum;
    }
    const float k = modeFactor(c, n);
    float out[3];
    for (int j = 0; j < 3; ++j) out[j] = k * sums[j];
    if (c->Lab) {
        float lab[3];
        SpcXyzToLab(kD50White, lab, out);
        for (int j = 0; j < 3; ++j) out[j] = lab[j];
    }
    if (!std::isfinite(out[0]) || !std::isfinite(out[1]) || !std::isfinite(out[2])) return 1;
    for (int j = 0; j < 3; ++j) xyz[j] = out[j];
    return 0;
}

namespace {

void converterDelete(TSpectralConverter* c) {
    if (!c) return;
    SpcFreeBrightenerState(c->Brightener);
    SpcFree(c);
}

int converterConvertSpectrum(TSpectralConverter* c, TSpectrum* out, float xyz[3], const TSpectrum* input) {
    const int r = converterIntegrate(c, xyz, input);
    if (out && input && out != input) copyWithGrid(out, input);
    return r;
}

int converterConvert(TSpectralConverter* c, float xyz[3], const TSpectrum* input) {
    return converterIntegrate(c, xyz, input);
}

bool setIlluminant(TSpectralConverter* c, TIlluminantType code, const TSpectrum* custom) {
    if (code > kIlluminantRx160n1) return false;
    if (code == kIlluminantCustom) {
        if (!usable(custom)) return false;
        copyWithGrid(&c->Illuminant, custom);
        return true;
    }
    const TSpectrum* table = SpcIlluminantTable(code);
    if (!table) return false;
    copyWithGrid(&c->Illuminant, table);
    c->Emissive = code == kIlluminantNone ? 1 : 0;
    return true;
}

bool setObserver(TSpectralConverter* c, TObserverType code, const TCustomObserver* custom) {
    const TSpectrum* f[3] = {nullptr, nullptr, nullptr};
    if (code == kObserverCustom) {
        if (!custom) return false;
        f[0] = custom->XBar;
        f[1] = custom->YBar;
        f[2] = custom->ZBar;
    } else if (code == kObserverTlciCamera) {
        const TSampleSet& set = TlciCameraSet();
        if (set.Count < 3) return false;
        for (int j = 0; j < 3; ++j) f[j] = set.Entries[j];
    } else if (code == kObserverNone || code > kObserverTlciCamera) {
        return false;
    } else {
        for (int j = 0; j < 3; ++j) f[j] = SpcObserverTable(code, j);
    }
    for (int j = 0; j < 3; ++j)
        if (!usable(f[j])) return false;
    for (int j = 0; j < 3; ++j) copyWithGrid(&c->Observer[j], f[j]);
    return true;
}

}  // namespace

TSpectralConverter* SpcNewConverter(TIlluminantType illuminant, const TSpectrum* customIlluminant,
                                    TObserverType observer, const TCustomObserver* customObserver,
                                    std::uint32_t mode) {
    auto* c = static_cast<TSpectralConverter*>(SpcAlloc(sizeof(TSpectralConverter)));
    if (!c) return nullptr;
    std::memset(c, 0, sizeof(TSpectralConverter));
    if (!setIlluminant(c, illuminant, customIlluminant) || !setObserver(c, observer, customObserver) ||
        !knownMode(mode)) {
        SpcFree(c);
        return nullptr;
    }
    c->Mode = mode;
    c->Lab = mode == ModeLab ? 1 : 0;
    c->Delete = converterDelete;
    c->Convert = converterConvert;
    c->ConvertSpectrum = converterConvertSpectrum;
    SpcInstallBrightenerMethods(c);
    return c;
}

int SpcSpectrumToXyz(float xyz[3], TObserverType observer, const TCustomObserver* customObserver,
                     TIlluminantType illuminant, float /*unused*/, const TSpectrum* spectrum) {
    xyz[0] = xyz[1] = xyz[2] = 0.0f;
    TSpectralConverter* c = SpcNewConverter(illuminant, spectrum, observer, customObserver, ModeXyz);
    if (!c) return 1;
    const int r = c->Convert(c, xyz, spectrum);
    c->Delete(c);
    return r;
}

int SpcXyzDirectSum(float xyz[3], const TSpectrum* spectrum) {
    xyz[0] = xyz[1] = xyz[2] = 0.0f;
    if (!usable(spectrum)) return 1;
    const SpectrumGrid g = gridOf(spectrum);
    const float start = spectrum->StartNm;
    if (g.step != 1.0f || start != std::floor(start) || start > 380.0f || spectrum->EndNm < 779.0f)
        return 1;
    const TSpectrum* obs[3];
    for (int j = 0; j < 3; ++j) {
        obs[j] = SpcObserverTable(kObserverCie1931, j);
        if (!obs[j]) return 1;
    }
    const int first = static_cast<int>(380.0f - start);
    const int obsFirst = static_cast<int>(380.0f - obs[0]->StartNm);
    float sums[3] = {0, 0, 0};
    for (int i = 0; i < 400; ++i) {
        const float v = spectrum->Values[first + i];
        for (int j = 0; j < 3; ++j) sums[j] += v * obs[j]->Values[obsFirst + i];
    }
    for (int j = 0; j < 3; ++j) xyz[j] = kEmissiveFactor * sums[j];
    return 0;
}

int SpcStandardIlluminant(TSpectrum* out, TIlluminantType code, TObserverType observer,
                          float* temperature, float white[3]) {
    auto copyTable = [out](TIlluminantType c) {
        const TSpectrum* t = SpcIlluminantTable(c);
        if (t) std::memcpy(out, t, sizeof(TSpectrum));
        return t != nullptr;
    };
    auto setWhite = [white](TIlluminantType c) {
        const TIlluminantInfo* info = SpcIlluminantInfo(c);
        for (int j = 0; j < 3; ++j) white[j] = info && info->HasWhitePoint ? info->White[j] : 0.0f;
    };
    if (code == kIlluminantNone || code == kIlluminantCustom) {
        copyTable(kIlluminantD50);
        *temperature = 0;
        return 1;
    }
    if (code == kIlluminantDaylight || code == kIlluminantPlanckian) {
        const int refused = code == kIlluminantDaylight ? SpcDaylightSpectrum(out, *temperature)
                                                        : SpcPlanckSpectrum(out, *temperature);
        if (refused) return 1;
        float xyz[3];
        if (SpcSpectrumToXyz(xyz, observer, nullptr, kIlluminantNone, 0.0f, out) != 0) return 1;
        if (!(xyz[1] > 0.0f)) return 1;
        white[0] = xyz[0] / xyz[1];
        white[1] = 1.0f;
        white[2] = xyz[2] / xyz[1];
        return 0;
    }
    if (code > kIlluminantPlanckian) code = kIlluminantD65;
    if (code == kIlluminantDefault) code = kIlluminantD50;
    if (!copyTable(code)) return 1;
    setWhite(code);
    if (code == kIlluminantRx160n || code == kIlluminantRx160n1) {
        *temperature = 8000;
    } else if (code != kIlluminantXenon) {
        const TIlluminantInfo* info = SpcIlluminantInfo(code);
        if (info && info->HasNominalCct) *temperature = info->NominalCct;
    }
    return 0;
}
