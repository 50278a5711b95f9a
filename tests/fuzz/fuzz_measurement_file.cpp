// Fuzz target: measurement files (one record, name-value lines), read as the
// program reads them (resampled at 1 nm); the first byte chooses one of the
// other resampling modes as well. What was read is written, read again and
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

// The item's texts, joined.
std::string textsOf(const TSPTankItem& item) {
    return (FieldText(item.Model) + u'|' + FieldText(item.SN) + u'|' +
            QString::fromUtf8(item.Result->IdText) + u'|' + FieldText(item.Time) + u'|' +
            FieldText(item.Memo))
        .toStdString();
}

std::optional<std::string> readAndWrite(std::string_view text, std::int32_t mode,
                                        const std::string& texts) {
    const std::unique_ptr<TSPTankItem> item = NewTankItem();
    if (!item || !ReadMeasurementText(text, item.get(), mode)) return std::nullopt;
    CheckTextsKept(texts, textsOf(*item));
    bool finite = true;
    std::string written = MeasurementFileText(item.get(), '.', &finite);
    if (!finite) return std::nullopt;
    return written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (const std::int32_t mode = size > 0 ? data[0] % 3 : 0; mode != 0) {
        const std::unique_ptr<TSPTankItem> other = NewTankItem();
        if (other) ReadMeasurementText(input, other.get(), mode);
    }
    const std::unique_ptr<TSPTankItem> item = NewTankItem();
    if (!item || !ReadMeasurementText(input, item.get(), 0)) return 0;
    FuzzAccepted();
    bool finite = true;
    const std::string written = MeasurementFileText(item.get(), '.', &finite);
    if (!finite) return 0;
    const std::string texts = textsOf(*item);
    CheckRoundTrip(
        written, [&](const std::string& text) { return readAndWrite(text, 0, texts); }, true);
    return 0;
}
