// Fuzz target: measurement tables (many records). A table whose first byte
// is a TAB is read as a compare table (its unnamed first column), as the
// readers take it; every other first byte is read as a measurement table.
// What was read is written as a table, read again and written again: the
// two texts must agree (quantities computed again from the spectrum read
// back may differ in their last digits).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/store/sp_tank_q.h"
#include "files/measurement_table.h"
#include "fuzz_support.h"

namespace {

// The items' texts, joined.
std::string textsOf(const TSPTankItems& items) {
    QString all;
    for (const auto& item : items)
        all += FieldText(item->Model) + u'|' + FieldText(item->SN) + u'|' +
               QString::fromUtf8(item->Result->IdText) + u'|' + FieldText(item->Time) + u'|' +
               FieldText(item->Memo) + u'\n';
    return all.toStdString();
}

// The table written of items (each checked, so that it is written);
// nothing when a number is not finite or no item has a result.
std::optional<std::string> tableText(const TSPTankItems& items) {
    std::vector<TSPTankItem*> list;
    for (const auto& item : items) {
        item->State |= 1;
        list.push_back(item.get());
    }
    bool finite = true;
    std::string text = MeasurementTableText(list, '.', &finite);
    if (!finite || text.empty()) return std::nullopt;
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TSPTankItems items;
    const bool compare = size > 0 && data[0] == '\t';
    if (!ReadMeasurementTable(std::string_view(reinterpret_cast<const char*>(data), size), compare,
                              items))
        return 0;
    FuzzAccepted();
    const std::optional<std::string> written = tableText(items);
    if (!written) return 0;
    const std::string texts = textsOf(items);
    CheckRoundTrip(
        *written,
        [&](const std::string& text) -> std::optional<std::string> {
            TSPTankItems again;
            if (!ReadMeasurementTable(text, false, again)) return std::nullopt;
            CheckTextsKept(texts, textsOf(again));
            return tableText(again);
        },
        true);
    return 0;
}
