/*
 * Creates, frees, clears and copies measurement result records, and normalises and restores
 * spectrum values. A record points at six separately allocated spectra and into one raw-table
 * block. Clearing and copying overwrite the whole record with memset or memcpy, so saveOwned and
 * restoreOwned bracket each bulk write to keep the target's own pointers. rawTablesOf finds the
 * block again through RawWavelength, which pointIntoTables aims at the block's start.
 * SpcDropWorkBuffers frees every buffer but the measured spectrum and nulls their pointers; after
 * that, the clear and copy functions skip what is gone by testing those pointers.
 */
#include "colour/records.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "base/shims.h"

namespace {

// The six owned spectrum buffers of a record, by role; the measured
// spectrum first (a stored record keeps only that one).
TSpectrum* TMeasureResult::*const kBuffers[] = {
    &TMeasureResult::Spectrum,     &TMeasureResult::SpectrumCri,   &TMeasureResult::SpectrumCqs,
    &TMeasureResult::SpectrumTlci, &TMeasureResult::Tm30Reference, &TMeasureResult::Tm30Test,
};
// Must equal the length of kBuffers. Index 0 is Spectrum, which SpcDropWorkBuffers keeps by
// starting its loop at 1.
constexpr int kBufferCount = 6;

// What a record owns: its spectrum buffers and its raw tables, whose
// pointers a copy of the fields keeps.
struct Owned {
    TSpectrum* p[kBufferCount];
    // The six raw-table pointers, in kTables order.
    float* Table[6];
    std::uint16_t* Pixels;
};

// Same order as the first six arrays of TRawTables. RawWavelength comes first because it also
// marks the block's start for rawTablesOf. RawPixels has another type and is saved separately.
float* TMeasureResult::*const kTables[] = {
    &TMeasureResult::RawWavelength,        &TMeasureResult::RawValue,
    &TMeasureResult::CountPointWavelength, &TMeasureResult::CountPointValue,
    &TMeasureResult::NetPointWavelength,   &TMeasureResult::NetPointValue,
};

// Snapshot of every owning pointer, taken before a whole-record memset or memcpy overwrites them.
Owned saveOwned(const TMeasureResult* r) {
    Owned b;
    for (int i = 0; i < kBufferCount; ++i) b.p[i] = r->*kBuffers[i];
    for (int i = 0; i < 6; ++i) b.Table[i] = r->*kTables[i];
    b.Pixels = r->RawPixels;
    return b;
}

// Writes the snapshot back, so after a bulk copy the target points at its own blocks and not at
// the source's; SpcFreeResult would otherwise free the same block twice.
void restoreOwned(TMeasureResult* r, const Owned& b) {
    for (int i = 0; i < kBufferCount; ++i) r->*kBuffers[i] = b.p[i];
    for (int i = 0; i < 6; ++i) r->*kTables[i] = b.Table[i];
    r->RawPixels = b.Pixels;
}

// The raw tables' block of a record (the first table starts it), or null.
static_assert(offsetof(TRawTables, RawWavelength) == 0);
// Null for a stored record, whose RawWavelength is null. The static_assert above makes the cast
// back to the block valid.
TRawTables* rawTablesOf(const TMeasureResult* r) {
    return reinterpret_cast<TRawTables*>(r->RawWavelength);
}

// Each pointer aims at its array inside the one block, so freeing the block through RawWavelength
// releases all seven arrays at once.
void pointIntoTables(TMeasureResult* r, TRawTables* t) {
    r->RawWavelength = t->RawWavelength;
    r->RawValue = t->RawValue;
    r->CountPointWavelength = t->CountPointWavelength;
    r->CountPointValue = t->CountPointValue;
    r->NetPointWavelength = t->NetPointWavelength;
    r->NetPointValue = t->NetPointValue;
    r->RawPixels = t->RawPixels;
}

// Factors of 1 and an identity correction matrix; every other field keeps the zero SpcAlloc gave
// it.
void setDefaults(TMeasureResult* r) {
    r->XyzFactors[0] = r->XyzFactors[1] = r->XyzFactors[2] = 1.0f;
    r->SpectrumFactor = 1.0f;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r->CorrectionMatrix[i][j] = i == j ? 1.0 : 0.0;
}

}  // namespace

// SpcAlloc hands out zeroed blocks: the record and its buffers are not
// written again here, so the pages of a buffer never used (the work buffers
// of a stored record, dropped at once) are never touched.
TMeasureResult* SpcNewResult() {
    auto* r = static_cast<TMeasureResult*>(SpcAlloc(sizeof(TMeasureResult)));
    if (!r) return nullptr;
    for (auto member : kBuffers) {
        auto* s = static_cast<TSpectrum*>(SpcAlloc(sizeof(TSpectrum)));
        // SpcFreeResult releases the buffers obtained so far and the record itself.
        if (!s) {
            SpcFreeResult(r);
            return nullptr;
        }
        r->*member = s;
    }
    auto* tables = static_cast<TRawTables*>(SpcAlloc(sizeof(TRawTables)));
    if (!tables) {
        SpcFreeResult(r);
        return nullptr;
    }
    pointIntoTables(r, tables);
    setDefaults(r);
    return r;
}

// Frees the six spectra, the raw block (found through RawWavelength) and then the record last,
// because the first two are reached through it.
void SpcFreeResult(TMeasureResult* result) {
    if (!result) return;
    for (auto member : kBuffers) SpcFree(result->*member);
    SpcFree(rawTablesOf(result));
    SpcFree(result);
}

void SpcDropWorkBuffers(TMeasureResult* result) {
    if (!result) return;
    for (int i = 1; i < kBufferCount; ++i) {
        SpcFree(result->*kBuffers[i]);
        result->*kBuffers[i] = nullptr;
    }
    SpcFree(rawTablesOf(result));
    // Owned{{Spectrum}, {}, nullptr} keeps p[0] and nulls the other spectra, the six table
    // pointers and RawPixels in one step. The block was freed just before, while RawWavelength
    // still led to it.
    restoreOwned(result, Owned{{result->Spectrum}, {}, nullptr});
    result->RawCount = result->CountPointCount = result->NetPointCount = 0;
    result->RawPixelCount = 0;
}

// Tests one table pointer and one spectrum pointer: SpcNewResult sets both and SpcDropWorkBuffers
// nulls both.
bool SpcHasWorkBuffers(const TMeasureResult* result) {
    return result && result->RawWavelength != nullptr && result->Tm30Test != nullptr;
}

// After this the XyzFactors and CorrectionMatrix are 0, not the defaults SpcNewResult set.
void SpcClearResult(TMeasureResult* result) {
    const Owned b = saveOwned(result);
    std::memset(static_cast<void*>(result), 0, sizeof *result);
    restoreOwned(result, b);
    // Null entries are spectra of a stored record.
    for (TSpectrum* s : b.p)
        if (s) std::memset(s, 0, sizeof *s);
    if (TRawTables* t = rawTablesOf(result)) std::memset(t, 0, sizeof *t);
}

void SpcCopyResultQuantities(TMeasureResult* target, const TMeasureResult* source) {
    if (target == source) return;
    const Owned b = saveOwned(target);
    // Copies the raw counts along with everything else; the restore then puts back the target's
    // pointers.
    std::memcpy(static_cast<void*>(target), source, sizeof *target);
    restoreOwned(target, b);
    if (!rawTablesOf(target)) {
        // A stored record holds no raw points.
        target->RawCount = target->CountPointCount = target->NetPointCount = 0;
        target->RawPixelCount = 0;
    }
}

void SpcCopyResultFields(TMeasureResult* target, const TMeasureResult* source) {
    if (target == source) return;
    SpcCopyResultQuantities(target, source);
    TRawTables* to = rawTablesOf(target);
    const TRawTables* from = rawTablesOf(source);
    // When the source is a stored record its counts were copied as 0, so zeroing the target's
    // tables keeps counts and contents in step.
    if (to && from)
        std::memcpy(to, from, sizeof *to);
    else if (to)
        std::memset(to, 0, sizeof *to);
}

void SpcCopyResult(TMeasureResult* target, const TMeasureResult* source) {
    if (target == source) return;
    SpcCopyResultFields(target, source);
    // A target spectrum gets the source's contents, or zeros when the source has dropped that
    // buffer. A null target spectrum is skipped.
    for (auto member : kBuffers) {
        TSpectrum* to = target->*member;
        const TSpectrum* from = source->*member;
        if (to && from)
            std::memcpy(to, from, sizeof *to);
        else if (to)
            std::memset(to, 0, sizeof *to);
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
    // Row-major: m[i] goes to row i / 3, column i % 3; for example m12 (i = 5) lands at [1][2].
    for (int i = 0; i < 9; ++i) result->CorrectionMatrix[i / 3][i % 3] = m[i];
}

// peak starts at 0, so only positive values can raise it. A spectrum with no positive value keeps
// its values and gets Scale 1. Example: a peak of 0.5 doubles every value and sets Scale to 0.5.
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
    // Multiplies by Scale times factor, then sets Scale to 1. A second call therefore applies only
    // factor again. Example: Scale 0.5 and factor 2 give a multiplier of 1.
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
    // Either failed allocation frees the buffer and whatever it already holds.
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
