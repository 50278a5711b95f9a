// Fuzz target: log tables and the temporary log file. What was read is
// written as a whole log (with the spectrum in the unit of the header's
// spectrum titles, or without when it has none), read again and written
// again: the two texts must agree (quantities computed again from a spectrum
// read back may differ in their last digits).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/store/log_item.h"
#include "app/store/sp_tank_q.h"
#include "app/store/text8_decode.h"
#include "files/log_table.h"
#include "files/text_codec.h"
#include "fuzz_support.h"

namespace {

// The whole log's kind for a header line: 2 with photon-flux spectrum
// titles, 1 with other spectrum titles ("380nm", "380nm(mW/m^2)"), else 0.
int headerKind(std::string_view text) {
    const std::string_view head = text.substr(0, text.find('\n'));
    for (const char* first : {"\t360nm", "\t380nm", "\t350nm"}) {
        const std::size_t at = head.find(first);
        if (at == std::string_view::npos) continue;
        return head.substr(at).starts_with(std::string(first) + "(umolm-2s-1)") ? 2 : 1;
    }
    return 0;
}

std::optional<std::string> logText(const TLogTankItems& items, int kind) {
    if (items.empty()) return std::nullopt;
    const TLogColumns columns = LogTableColumns(*items.front(), kind);
    std::string text;
    AppendLogHeader(text, columns);
    for (const auto& item : items)
        if (!AppendLogRow(text, columns, *item, '.')) return std::nullopt;
    return text;
}

// The items' texts, joined, as the log's cells hold them (EncodeCellText8
// to its 30 bytes).
std::string textsOf(const TLogTankItems& items) {
    std::string all;
    for (const auto& item : items) {
        for (const QString& t :
             {FieldText(item->Model), FieldText(item->SN), DecodeIdText(item->Result.IdText),
              FieldText(item->Time), item->Memo})
            all += EncodeCellText8(t, 30) + '|';
        all += '\n';
    }
    return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    TLogTankItems items;
    const int code = ReadLogTable(input, items);
    if (code != kLogReadDone && code != kLogReadLastRowCut) {
        if (!items.empty()) std::abort();
        return 0;
    }
    FuzzAccepted();
    const int kind = headerKind(input);
    const std::optional<std::string> written = logText(items, kind);
    if (!written) return 0;
    const std::string texts = textsOf(items);
    CheckRoundTrip(
        *written,
        [&](const std::string& text) -> std::optional<std::string> {
            TLogTankItems again;
            if (ReadLogTable(text, again) != kLogReadDone) return std::nullopt;
            CheckTextsKept(texts, textsOf(again));
            return logText(again, kind);
        },
        true);
    return 0;
}
