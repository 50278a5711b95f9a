// Test spectra of the shared test folder as TSpectrum records.
#pragma once

#include <cstring>
#include <string>

#include "colour/records.h"
#include "tsv_rows.h"

namespace testspectra {

// A 1-nm test spectrum (testdata/spectra/<name>.tsv), scale 1, Span and Step
// 0 like a measured spectrum, values multiplied by factor. Count 0 when the
// file cannot be read.
inline TSpectrum load(const std::string& name, float factor = 1.0f) {
    TSpectrum s;
    std::memset(&s, 0, sizeof s);
    const auto t = tsv::read(tsv::testData("spectra/" + name + ".tsv"));
    if (t.rows.empty() || t.rows.size() > static_cast<size_t>(kSpectrumCapacity)) return s;
    s.Count = static_cast<int>(t.rows.size());
    s.StartNm = static_cast<float>(t.rows.front()[0]);
    s.EndNm = static_cast<float>(t.rows.back()[0]);
    s.Scale = 1;
    for (int i = 0; i < s.Count; ++i) s.Values[i] = static_cast<float>(t.rows[i][1]) * factor;
    return s;
}

// A spectrum of count values from startNm at stepNm, all equal to value.
inline TSpectrum flat(float startNm, float endNm, int count, float value) {
    TSpectrum s;
    std::memset(&s, 0, sizeof s);
    s.Count = count;
    s.StartNm = startNm;
    s.EndNm = endNm;
    s.Scale = 1;
    for (int i = 0; i < count; ++i) s.Values[i] = value;
    return s;
}

}  // namespace testspectra
