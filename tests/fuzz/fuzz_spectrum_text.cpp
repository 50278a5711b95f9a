// Fuzz target: spectrum texts (wavelength and value per line). A text the
// measurement-file reader refuses and this reader takes becomes an item as
// the view's load makes it (model "SPD"); that item is written as a
// measurement file, read again and written again: the two texts must agree
// (the quantities computed again from the spectrum read back may differ in
// their last digits).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/store/sp_tank_q.h"
#include "colour/records.h"
#include "files/measurement_file.h"
#include "files/spectrum_text.h"
#include "fuzz_support.h"

namespace {

std::optional<std::string> readAndWrite(std::string_view text) {
    const std::unique_ptr<TSPTankItem> item = NewTankItem();
    if (!item || !ReadMeasurementText(text, item.get(), 0)) return std::nullopt;
    bool finite = true;
    std::string written = MeasurementFileText(item.get(), '.', &finite);
    if (!finite) return std::nullopt;
    return written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::int32_t unit = size > 0 ? data[0] % 4 : 0;
    const std::unique_ptr<TSPTankItem> item = NewTankItem();
    if (!item || !ReadSpectrumText(input, item->Result, 0, unit)) return 0;
    FuzzAccepted();
    // The view's load reads a measurement file first: such a text is the
    // measurement-file target's.
    if (const std::unique_ptr<TSPTankItem> other = NewTankItem();
        other && ReadMeasurementText(input, other.get(), 0))
        return 0;
    CopyToField(item->Model, u"SPD");
    CopyToField(item->SN, u" ");
    CopyToField(item->Memo, u" ");
    CopyToField(item->Time, u"null");
    bool finite = true;
    const std::string written = MeasurementFileText(item.get(), '.', &finite);
    if (!finite) return 0;
    CheckRoundTrip(written, readAndWrite, true);
    return 0;
}
