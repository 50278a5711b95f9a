// Fuzz target: log tables and the temporary log file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "app/store/log_item.h"
#include "files/log_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TLogTankItems items;
    const int code =
        ReadLogTable(std::string_view(reinterpret_cast<const char*>(data), size), items);
    if (code != kLogReadDone && code != kLogReadLastRowCut && !items.empty()) std::abort();
    return 0;
}
