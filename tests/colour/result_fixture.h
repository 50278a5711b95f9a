// Result records with a measured spectrum for the quantity tests.
#pragma once

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "colour/records.h"
#include "spectrum_files.h"

namespace fixture {

struct ResultDeleter {
    void operator()(TMeasureResult* r) const { SpcFreeResult(r); }
};
using ResultPtr = std::unique_ptr<TMeasureResult, ResultDeleter>;

inline ResultPtr newResult() { return ResultPtr(SpcNewResult()); }

// Writes a measured-style spectrum (1-nm grid from a whole wavelength, scale
// 1, span and step 0) into s.
inline void setSpectrum(TSpectrum* s, int startNm, const std::vector<float>& values) {
    s->Count = static_cast<int>(values.size());
    s->StartNm = static_cast<float>(startNm);
    s->EndNm = static_cast<float>(startNm + static_cast<int>(values.size()) - 1);
    s->Scale = 1.0f;
    s->Span = 0.0f;
    s->Step = 0.0f;
    for (size_t i = 0; i < values.size(); ++i) s->Values[i] = values[i];
}

// Values f(nm) for nm = first..last.
inline std::vector<float> generate(int firstNm, int lastNm, const std::function<float(int)>& f) {
    std::vector<float> v;
    for (int w = firstNm; w <= lastNm; ++w) v.push_back(f(w));
    return v;
}

// An LED's line of 20 nm full width at half maximum: its value at w.
inline float ledLine(int w, double centreNm, double peak) {
    const double sigma = 20.0 / 2.354820045;
    return static_cast<float>(peak * std::exp(-0.5 * std::pow((w - centreNm) / sigma, 2)));
}

inline std::vector<float> constant(int firstNm, int lastNm, float value) {
    return generate(firstNm, lastNm, [value](int) { return value; });
}

// A shared test spectrum as a 1-nm list (whole wavelengths, no gaps);
// empty when the file is missing or not on a 1-nm grid.
inline std::vector<float> fileSpectrum(const std::string& name, int* startNm) {
    const testdata::PointList p = testdata::readSpectrum(name);
    if (p.wavelength.empty()) return {};
    for (size_t i = 0; i < p.wavelength.size(); ++i)
        if (p.wavelength[i] != p.wavelength[0] + static_cast<float>(i)) return {};
    *startNm = static_cast<int>(p.wavelength[0]);
    return p.value;
}

// Values multiplied by k.
inline std::vector<float> scaled(std::vector<float> v, double k) {
    for (float& x : v) x = static_cast<float>(x * k);
    return v;
}

}  // namespace fixture
