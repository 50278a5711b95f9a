// Fuzz target: bin files (title, bin corners, ellipses).
#include <cstddef>
#include <cstdint>

#include "bins/bin_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    BinTable table;
    ParseBinTable(reinterpret_cast<const char*>(data), size, table, BinReadLimits{});
    return 0;
}
