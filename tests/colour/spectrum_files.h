// Reads the public test spectra (wavelength TAB value, one header line).
#pragma once

#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace testdata {

struct PointList {
    std::vector<float> wavelength;
    std::vector<float> value;
};

// The spectrum file of tests/data/spectra by name ("CIE_D65"); empty on failure.
inline PointList readSpectrum(const std::string& name) {
    PointList p;
    std::ifstream in(std::string(LUMORA_TEST_DATA_DIR) + "/spectra/" + name + ".tsv");
    std::string header;
    if (!std::getline(in, header)) return p;
    float w, v;
    while (in >> w >> v) {
        p.wavelength.push_back(w);
        p.value.push_back(v);
    }
    return p;
}

}  // namespace testdata
