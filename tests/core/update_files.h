// Files and firmware images for the update tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace updatetest {

inline void writeFile(const std::filesystem::path& p, const std::vector<std::uint8_t>& data) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

inline std::vector<std::uint8_t> readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>());
}

inline std::vector<std::uint8_t> text(const std::string& s) {
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

// An image of size bytes (byte i = i * step + seed) whose bytes 20..23 hold
// the byte sum of the bytes from offset 24 on.
inline std::vector<std::uint8_t> goodImage(std::size_t size, std::uint8_t seed, std::uint8_t step) {
    std::vector<std::uint8_t> image(size);
    for (std::size_t i = 0; i < size; ++i) image[i] = std::uint8_t(i * step + seed);
    std::uint32_t sum = 0;
    for (std::size_t i = 24; i < size; ++i) sum += image[i];
    for (int b = 0; b < 4; ++b) image[20 + std::size_t(b)] = std::uint8_t(sum >> (8 * b));
    return image;
}

}  // namespace updatetest
