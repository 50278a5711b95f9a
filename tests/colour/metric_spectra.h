// Result records loaded with the public test spectra, for the metric and
// compute-all tests.
#pragma once

#include <memory>
#include <string>

#include "colour/records.h"
#include "spectrum_files.h"

namespace metric {

struct ResultDeleter {
    void operator()(TMeasureResult* r) const { SpcFreeResult(r); }
};
using ResultPtr = std::unique_ptr<TMeasureResult, ResultDeleter>;

// The shared spectrum (1 nm, 380-780 nm) as an absolute spectrum, values x k,
// scale 1, span and step 0. False when the file is missing or not on a 1-nm grid.
inline bool loadSpectrum(TSpectrum* s, const std::string& name, float k = 1.0f) {
    const testdata::PointList p = testdata::readSpectrum(name);
    if (p.wavelength.size() < 2 || p.wavelength.size() > kSpectrumCapacity) return false;
    for (size_t i = 0; i < p.wavelength.size(); ++i) {
        if (p.wavelength[i] != p.wavelength[0] + static_cast<float>(i)) return false;
        s->Values[i] = p.value[i] * k;
    }
    s->Count = static_cast<int>(p.wavelength.size());
    s->StartNm = p.wavelength.front();
    s->EndNm = p.wavelength.back();
    s->Scale = 1.0f;
    s->Span = 0.0f;
    s->Step = 0.0f;
    return true;
}

inline ResultPtr newResult() { return ResultPtr(SpcNewResult()); }

}  // namespace metric
