// Fuzz target: measurement tables (many records; the compare form when the
// first byte is odd).
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/store/sp_tank_q.h"
#include "files/measurement_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TSPTankItems items;
    const bool compare = size > 0 && (data[0] & 1) != 0;
    ReadMeasurementTable(std::string_view(reinterpret_cast<const char*>(data), size), compare,
                         items);
    return 0;
}
