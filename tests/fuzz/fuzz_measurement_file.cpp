// Fuzz target: measurement files (one record, name-value lines); the first
// byte chooses the resampling mode. What was read is written, read again and
// written again: the two texts must agree (the quantities computed again
// from the spectrum read back may differ in their last digits).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/store/sp_tank_q.h"
#include "files/measurement_file.h"
#include "fuzz_support.h"

namespace {

std::optional<std::string> readAndWrite(std::string_view text, std::int32_t mode) {
    const std::unique_ptr<TSPTankItem> item = NewTankItem();
    if (!item || !ReadMeasurementText(text, item.get(), mode)) return std::nullopt;
    bool finite = true;
    std::string written = MeasurementFileText(item.get(), '.', &finite);
    if (!finite) return std::nullopt;
    return written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::int32_t mode = size > 0 ? data[0] % 3 : 0;
    const std::unique_ptr<TSPTankItem> item = NewTankItem();
    if (!item) return 0;
    if (!ReadMeasurementText(std::string_view(reinterpret_cast<const char*>(data), size),
                             item.get(), mode))
        return 0;
    FuzzAccepted();
    bool finite = true;
    const std::string written = MeasurementFileText(item.get(), '.', &finite);
    if (!finite) return 0;
    CheckRoundTrip(
        written, [mode](const std::string& text) { return readAndWrite(text, mode); }, true);
    return 0;
}
