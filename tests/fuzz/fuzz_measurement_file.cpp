// Fuzz target: measurement files (one record, name-value lines).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/store/sp_tank_q.h"
#include "files/measurement_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::unique_ptr<TSPTankItem> item = NewTankItem();
    if (!item) return 0;
    const std::int32_t mode = size > 0 ? data[0] % 3 : 0;
    ReadMeasurementText(std::string_view(reinterpret_cast<const char*>(data), size), item.get(),
                        mode);
    return 0;
}
