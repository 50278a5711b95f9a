// Fuzz target: bin files (title, bin corners, ellipses). What was read is
// written, read again and written again: the two texts must agree.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "bins/bin_file.h"
#include "fuzz_support.h"

namespace {

std::optional<std::string> binText(const BinTable& table) {
    std::string text;
    if (!FormatBinTable(text, table.Title, table.Bins, table.Ellipses, '.')) return std::nullopt;
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    BinTable table;
    if (!ParseBinTable(reinterpret_cast<const char*>(data), size, table, BinReadLimits{})) return 0;
    FuzzAccepted();
    const std::optional<std::string> written = binText(table);
    if (!written) return 0;
    CheckRoundTrip(
        *written,
        [](const std::string& text) -> std::optional<std::string> {
            BinTable again;
            if (!ParseBinTable(text.data(), text.size(), again, BinReadLimits{}))
                return std::nullopt;
            return binText(again);
        },
        false);
    return 0;
}
