// Fuzz target: transmittance files.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "files/transmittance_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TTransmittanceData t;
    if (ReadTransmittanceText(std::string_view(reinterpret_cast<const char*>(data), size), t) &&
        t.End < t.Start)
        std::abort();
    return 0;
}
