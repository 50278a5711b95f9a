// Scoped owners of the temporaries of the colour-rendering metrics: a
// spectrum from SpcAlloc and a converter freed through its Delete method.
#pragma once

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
