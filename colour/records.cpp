#include "colour/records.h"

#include <cmath>
#include <cstring>

#include "base/shims.h"

namespace {

// The six owned buffers of a record, by role.
TSpectrum* TMeasureResult::*const kBuffers[] = {
    &TMeasureResult::Spectrum,     &TMeasureResult::SpectrumCri,   &TMeasureResult::SpectrumCqs,
    &TMeasureResult::SpectrumTlci, &TMeasureResult::Tm30Reference, &TMeasureResult::Tm30Test,
};

struct Buffers {
    TSpectrum* p[6];
};

Buffers saveBuffers(const TMeasureResult* r) {
    Buffers b;
    for (int i = 0; i < 6; ++i) b.p[i] = r->*kBuffers[i];
    return b;
}

void restoreBuffers(TMeasureResult* r, const Buffers& b) {
    for (int i = 0; i < 6; ++i) r->*kBuffers[i] = b.p[i];
}

void setDefaults(TMeasureResult* r) {
    r->XyzFactors[0] = r->XyzFactors[1] = r->XyzFactors[2] = 1.0f;
    r->SpectrumFactor = 1.0f;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r->CorrectionMatrix[i][j] = i == j ? 1.0 : 0.0;
}

}  // namespace

TMeasureResult* SpcNewResult() {
    auto* r = static_cast<TMeasureResult*>(SpcAlloc(sizeof(TMeasureResult)));
    if (!r) return nullptr;
    std::memset(r, 0, sizeof *r);
    for (auto member : kBuffers) {
        auto* s = static_cast<TSpectrum*>(SpcAlloc(sizeof(TSpectrum)));
        if (!s) {
            SpcFreeResult(r);
            return nullptr;
        }
        std::memset(s, 0, sizeof *s);
        r->*member = s;
    }
    setDefaults(r);
    return r;
}

void SpcFreeResult(TMeasureResult* result) {
    if (!result) return;
    for (auto member : kBuffers) SpcFree(result->*member);
    SpcFree(result);
}

void SpcClearResult(TMeasureResult* result) {
    Buffers b = saveBuffers(result);
    std::memset(result, 0, sizeof *result);
    restoreBuffers(result, b);
    for (TSpectrum* s : b.p)
        if (s) std::memset(s, 0, sizeof *s);
}

void SpcCopyResultFields(TMeasureResult* target, const TMeasureResult* source) {
    if (target == source) return;
    Buffers b = saveBuffers(target);
    std::memcpy(target, source, sizeof *target);
    restoreBuffers(target, b);
}

void SpcCopyResult(TMeasureResult* target, const TMeasureResult* source) {
    if (target == source) return;
    SpcCopyResultFields(target, source);
    for (auto member : kBuffers) {
        TSpectrum* to = target->*member;
        const TSpectrum* from = source->*member;
        if (to && from) std::memcpy(to, from, sizeof *to);
    }
}

void SpcSetXyzFactors(TMeasureResult* result, float fx, float fy, float fz) {
    result->XyzFactors[0] = fx;
    result->XyzFactors[1] = fy;
    result->XyzFactors[2] = fz;
}

void SpcSetSpectrumFactor(TMeasureResult* result, float factor) { result->SpectrumFactor = factor; }

void SpcSetCorrectionMatrix(TMeasureResult* result, double m00, double m01, double m02, double m10,
                            double m11, double m12, double m20, double m21, double m22) {
    const double m[9] = {m00, m01, m02, m10, m11, m12, m20, m21, m22};
    for (int i = 0; i < 9; ++i) result->CorrectionMatrix[i / 3][i % 3] = m[i];
}

void SpcNormalizeSpectrum(TSpectrum* spectrum) {
    const int n = SpcValidCount(spectrum);
    float peak = 0.0f;
    for (int i = 0; i < n; ++i)
        if (spectrum->Values[i] > peak) peak = spectrum->Values[i];
    if (std::fabs(peak) < 1e-9f) peak = 1.0f;
    for (int i = 0; i < n; ++i) spectrum->Values[i] /= peak;
    spectrum->Scale = peak;
}

void SpcDenormalizeSpectrum(TSpectrum* spectrum) { SpcDenormalizeSpectrumScaled(spectrum, 1.0f); }

void SpcDenormalizeSpectrumScaled(TSpectrum* spectrum, float factor) {
    const int n = SpcValidCount(spectrum);
    const float k = factor * spectrum->Scale;
    for (int i = 0; i < n; ++i) spectrum->Values[i] *= k;
    spectrum->Scale = 1.0f;
}

TSignalBuffer* SpcNewSignalBuffer(int capacity) {
    if (capacity < 0) return nullptr;
    auto* b = static_cast<TSignalBuffer*>(SpcAlloc(sizeof(TSignalBuffer)));
    if (!b) return nullptr;
    b->Count = 0;
    b->Capacity = capacity;
    b->Input = static_cast<float*>(SpcAlloc(sizeof(float) * static_cast<std::size_t>(capacity)));
    b->Output = static_cast<float*>(SpcAlloc(sizeof(float) * static_cast<std::size_t>(capacity)));
    if (!b->Input || !b->Output) {
        SpcFreeSignalBuffer(b);
        return nullptr;
    }
    return b;
}

void SpcFreeSignalBuffer(TSignalBuffer* buffer) {
    if (!buffer) return;
    SpcFree(buffer->Input);
    SpcFree(buffer->Output);
    SpcFree(buffer);
}
