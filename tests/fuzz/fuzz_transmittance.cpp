// Fuzz target: transmittance files. What was read is written (as the
// program writes it: UTF-16), read again and written again: the two files
// must agree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "files/transmittance_file.h"
#include "files/workbook_import.h"
#include "fuzz_support.h"

namespace {

std::string fileBytes(const TTransmittanceData& t) {
    return TransmittanceFileBytes(t.Template, t.Inspection, t.Ratio, QString(), t.Start, t.End,
                                  '.');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TTransmittanceData t;
    if (!ReadTransmittanceText(std::string_view(reinterpret_cast<const char*>(data), size), t))
        return 0;
    if (t.End < t.Start) std::abort();
    FuzzAccepted();
    const std::string written = fileBytes(t);
    if (written.empty()) FuzzRoundTripFailed("the data read is not written", {});
    CheckRoundTrip(
        written,
        [](const std::string& bytes) -> std::optional<std::string> {
            std::string text;
            TTransmittanceData again;
            if (ImportWorkbookBytes(bytes, text) < 1 || !ReadTransmittanceText(text, again))
                return std::nullopt;
            return fileBytes(again);
        },
        false);
    return 0;
}
