// Scoped owners of the temporaries of the colour-rendering metrics (a
// spectrum from SpcAlloc and a converter freed through its Delete method)
// and the per-thread store of what a metric computed under its reference.
#pragma once

#include <array>

#include "base/shims.h"
#include "colour/converter.h"
#include "colour/kept_values.h"
#include "colour/records.h"

class TScopedSpectrum {
public:
    TScopedSpectrum() : s_(static_cast<TSpectrum*>(SpcAlloc(sizeof(TSpectrum)))) {}
    ~TScopedSpectrum() { SpcFree(s_); }
    TScopedSpectrum(const TScopedSpectrum&) = delete;
    TScopedSpectrum& operator=(const TScopedSpectrum&) = delete;
    TSpectrum* get() const { return s_; }

private:
    TSpectrum* s_;
};

class TScopedConverter {
public:
    explicit TScopedConverter(TSpectralConverter* c) : c_(c) {}
    ~TScopedConverter() {
        if (c_ != nullptr) c_->Delete(c_);
    }
    TScopedConverter(const TScopedConverter&) = delete;
    TScopedConverter& operator=(const TScopedConverter&) = delete;
    TSpectralConverter* get() const { return c_; }
    // X, Y, Z of a spectrum; false when the conversion is refused.
    bool convert(float xyz[3], const TSpectrum* s) const { return c_->Convert(c_, xyz, s) == 0; }
    // Two spectra at once (each result as convert gives it); false when
    // either is refused.
    bool convertPair(float a[3], const TSpectrum* sa, float b[3], const TSpectrum* sb) const {
        return SpcConvertPair(c_, a, sa, b, sb);
    }

private:
    TSpectralConverter* c_;
};

// What a metric computed under its reference spectrum (the samples' values
// under it), kept per thread for the last N keys. The reference is a
// function of the colour temperature alone, so the key is the temperature
// and the reference white the metric computed this time, compared bit for
// bit: a hit gives what the same steps would compute again. Compute-all of
// a steady light (a run of captures, a log's rows) asks for the same
// temperature call after call.
template <typename T, int N = 8>
class TKeptUnderReference {
public:
    // The kept values of (t, white); null when none are kept.
    const T* Find(float t, const float white[3]) const { return kept_.Find(keyOf(t, white)); }
    // Keeps the values of (t, white) in place of the oldest; the kept copy.
    const T& Keep(float t, const float white[3], const T& value) {
        return kept_.Keep(keyOf(t, white), value);
    }

private:
    using TKey = std::array<float, 4>;
    static TKey keyOf(float t, const float white[3]) { return {t, white[0], white[1], white[2]}; }
    TKeptValues<TKey, T, N> kept_;
};

// The reference spectra a metric built last on this thread, by colour
// temperature (a reference is a function of the temperature alone).
template <int N = 8>
class TKeptReferenceSpectra {
public:
    // Copies the kept spectrum of t into out; false when none is kept.
    bool CopyTo(TSpectrum* out, float t) const {
        const TSpectrum* kept = kept_.Find(t);
        if (kept == nullptr) return false;
        *out = *kept;
        return true;
    }
    void Keep(float t, const TSpectrum& spectrum) { kept_.Keep(t, spectrum); }

private:
    TKeptValues<float, TSpectrum, N> kept_;
};
