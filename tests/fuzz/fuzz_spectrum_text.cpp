// Fuzz target: spectrum texts (wavelength and value per line).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "colour/records.h"
#include "files/spectrum_text.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TMeasureResult* result = SpcNewResult();
    if (!result) return 0;
    const std::int32_t unit = size > 0 ? data[0] % 4 : 0;
    if (ReadSpectrumText(std::string_view(reinterpret_cast<const char*>(data), size), result, 0,
                         unit))
        FuzzAccepted();
    SpcFreeResult(result);
    return 0;
}
