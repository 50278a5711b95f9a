// A published spectrum of the standard tables as the light of a simulated
// instrument: on a 1-nm grid from 300 nm (linear between the table's points,
// 0 outside it), scaled to an illuminance (0.683 x the 1-nm sum against
// ybar over 380..780 nm, mW/(m^2 nm)).
#pragma once

#include <string>
#include <vector>

#include "colour/tsv_rows.h"

struct PublishedLight {
    static constexpr double kStartNm = 300.0;
    std::vector<float> values;  // 1-nm steps from kStartNm

    // Linear between the 1-nm points, 0 outside.
    double operator()(double nm) const {
        const double x = nm - kStartNm;
        if (values.empty() || x < 0.0 || x > double(values.size() - 1)) return 0.0;
        const auto i = static_cast<std::size_t>(x);
        if (i + 1 >= values.size()) return values.back();
        const double f = x - double(i);
        return values[i] * (1.0 - f) + values[i + 1] * f;
    }
};

// The published sources the end-to-end checks measure at 1000 lx, with their
// published chromaticity and correlated colour temperature.
struct PublishedSource {
    const char* file;
    const char* column;
    double x, y, cct;
};
inline constexpr PublishedSource kPublishedSources[] = {
    {"cie_a_5nm.tsv", "A", 0.44757, 0.40745, 2856},
    {"cie_d65_5nm.tsv", "D65", 0.31271, 0.32902, 6504},
    {"cie_f1_f12_5nm.tsv", "F2", 0.37208, 0.37529, 4230}};

inline std::string standardTableFile(const std::string& name) {
    return std::string(LUMORA_SOURCE_DIR) + "/colour/data/" + name;
}

inline PublishedLight publishedLightAtLux(const std::string& file, const std::string& column,
                                          double lux) {
    const tsv::Table t = tsv::read(standardTableFile(file));
    const int c = t.column(column);
    std::vector<double> nm, value;
    for (const auto& row : t.rows) {
        nm.push_back(row[0]);
        value.push_back(row[c]);
    }
    auto at = [&](double w) {
        if (nm.empty() || w < nm.front() || w > nm.back()) return 0.0;
        std::size_t i = 1;
        while (i < nm.size() && nm[i] < w) ++i;
        if (i == nm.size()) return value.back();
        const double f = (w - nm[i - 1]) / (nm[i] - nm[i - 1]);
        return value[i - 1] + f * (value[i] - value[i - 1]);
    };
    const tsv::Table cmf = tsv::read(standardTableFile("cie1931_2deg_1nm.tsv"));
    double sum = 0.0;
    for (const auto& row : cmf.rows)
        if (row[0] >= 380 && row[0] <= 780) sum += at(row[0]) * row[2];
    const double factor = lux / (0.683 * sum);
    PublishedLight light;
    light.values.resize(601);
    for (std::size_t i = 0; i < light.values.size(); ++i)
        light.values[i] = static_cast<float>(at(PublishedLight::kStartNm + double(i)) * factor);
    return light;
}
