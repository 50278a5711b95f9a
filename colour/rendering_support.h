// Scoped owners of the temporaries of the colour-rendering metrics (a
// spectrum from SpcAlloc and a converter freed through its Delete method)
// and the per-thread store of what a metric computed under its reference.
#pragma once

#include <cstring>

#include "base/shims.h"
#include "colour/converter.h"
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
    const T* Find(float t, const float white[3]) const {
        float key[4];
        makeKey(key, t, white);
        for (const Slot& s : slots_)
            if (s.Valid && std::memcmp(s.Key, key, sizeof key) == 0) return &s.Value;
        return nullptr;
    }
    // Keeps the values of (t, white) in place of the oldest.
    void Keep(float t, const float white[3], const T& value) {
        Slot& s = slots_[next_];
        next_ = (next_ + 1) % N;
        makeKey(s.Key, t, white);
        s.Value = value;
        s.Valid = true;
    }

private:
    static void makeKey(float key[4], float t, const float white[3]) {
        key[0] = t;
        std::memcpy(key + 1, white, 3 * sizeof(float));
    }
    struct Slot {
        bool Valid = false;
        float Key[4];
        T Value;
    };
    Slot slots_[N];
    int next_ = 0;
};

// The reference spectra a metric built last on this thread, by colour
// temperature (a reference is a function of the temperature alone).
template <int N = 8>
class TKeptReferenceSpectra {
public:
    // Copies the kept spectrum of t into out; false when none is kept.
    bool CopyTo(TSpectrum* out, float t) const {
        for (const Slot& s : slots_)
            if (s.Valid && std::memcmp(&s.T, &t, sizeof t) == 0) {
                std::memcpy(out, &s.Spectrum, sizeof(TSpectrum));
                return true;
            }
        return false;
    }
    void Keep(float t, const TSpectrum& spectrum) {
        Slot& s = slots_[next_];
        next_ = (next_ + 1) % N;
        s.T = t;
        std::memcpy(&s.Spectrum, &spectrum, sizeof(TSpectrum));
        s.Valid = true;
    }

private:
    struct Slot {
        bool Valid = false;
        float T = 0;
        TSpectrum Spectrum;
    };
    Slot slots_[N];
    int next_ = 0;
};
