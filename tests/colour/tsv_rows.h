// Reads the tab-separated tables of colour/data and tests/data:
// lines starting with '#' are comments, the first other line is the header,
// every following line is one row of numbers (non-numeric cells give NaN).
#pragma once

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tsv {

struct Table {
    std::vector<std::string> header;
    std::vector<std::vector<double>> rows;
    std::vector<std::vector<std::string>> cells;  // the raw text of every row
    int column(const std::string& name) const {
        for (size_t i = 0; i < header.size(); ++i)
            if (header[i] == name) return static_cast<int>(i);
        return -1;
    }
};

inline std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> out;
    std::string cell;
    std::istringstream in(line);
    while (std::getline(in, cell, '\t')) {
        if (!cell.empty() && cell.back() == '\r') cell.pop_back();
        out.push_back(cell);
    }
    return out;
}

inline Table read(const std::string& path) {
    Table t;
    std::ifstream in(path);
    std::string line;
    bool haveHeader = false;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        auto cells = split(line);
        if (!haveHeader) {
            t.header = cells;
            haveHeader = true;
            continue;
        }
        std::vector<double> row;
        for (const auto& c : cells) {
            double v = NAN;
            auto r = std::from_chars(c.data(), c.data() + c.size(), v);
            row.push_back(r.ec == std::errc() ? v : NAN);
        }
        t.rows.push_back(row);
        t.cells.push_back(cells);
    }
    return t;
}

inline std::string testData(const std::string& relative) {
    return std::string(LUMORA_TEST_DATA_DIR) + "/" + relative;
}

}  // namespace tsv
