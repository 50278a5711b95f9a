// Fuzz target: .xlsx workbooks (zip container and sheet XML) through the
// workbook import.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "files/workbook_import.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3 || data[0] != 0x50 || data[1] != 0x4B || data[2] != 0x03) return 0;
    std::string text;
    const std::int32_t code =
        ImportWorkbookBytes(std::string_view(reinterpret_cast<const char*>(data), size), text);
    if (code < 1 && !text.empty()) std::abort();
    if (code >= 1) FuzzAccepted();
    return 0;
}
