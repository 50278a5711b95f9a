/*
 * Holds the logging page's samples as owned items in arrival order. AddMeasurement builds an item
 * from a capture result: it stamps model, serial, capture time, a colour chosen by list position
 * and a four-digit name from the counter, then masks the item and appends it. Add and Adopt append
 * items made elsewhere, such as the rows LoadFromFile gets from the log table reader. View and
 * ViewOf hand out raw pointers that stay valid only while the owning vector keeps the items.
 */
#include "log/log_tank_q.h"

#include <new>
#include <utility>

#include "app/store/sp_tank_q.h"
#include "colour/records.h"
#include "files/log_table.h"

namespace {

constexpr std::int32_t kPalette[5] = {0x1FC38F, 0x7768D3, 0x5CF4FF, 0xDAAB88, 0x0098F3};

}  // namespace

TLogTankItem* TLogTankQMgr::AddMeasurement(const TMeasureResult* result, QStringView model,
                                           QStringView serial) {
    if (!result) return nullptr;
    // On a failed allocation or a failed CompactLogResult, the item is freed and NameCounter stays
    // unchanged.
    std::unique_ptr<TLogTankItem> item(new (std::nothrow) TLogTankItem{});
    if (!item) return nullptr;
    if (!CompactLogResult(item->Result, *result)) return nullptr;
    item->State = 1;
    item->UnitFlag = result->UnitFlag != 0 ? 1 : 0;
    CopyToField(item->Model, model);
    CopyToField(item->SN, serial);
    CopyToField(item->Time, CaptureTimeText(Now ? Now() : QDateTime::currentDateTime()));
    // The colour follows the item's position before appending, so the first item gets palette
    // entry 0.
    item->Color = PaletteColor(static_cast<int>(Items.size()));
    item->Live = 1;
    // The name is zero-padded to four digits: counter 7 gives "0007".
    item->Name = QString::asprintf("%04d", NameCounter);
    MaskMissingQuantities(item.get(), MaskOption);
    Items.push_back(std::move(item));
    ++NameCounter;
    return Items.back().get();
}

void TLogTankQMgr::MaskMissingQuantities(TLogTankItem* item, const std::uint8_t* option) {
    ::MaskMissingQuantities(item, option);
}

bool TLogTankQMgr::Add(std::unique_ptr<TLogTankItem> item) {
    if (!item) return false;
    Items.push_back(std::move(item));
    return true;
}

void TLogTankQMgr::Adopt(std::vector<std::unique_ptr<TLogTankItem>>& read) {
    Items.reserve(Items.size() + read.size());
    for (std::unique_ptr<TLogTankItem>& item : read) Add(std::move(item));
    read.clear();
}

std::vector<TLogTankItem*> TLogTankQMgr::View() const { return ViewOf(Items); }

std::vector<TLogTankItem*> TLogTankQMgr::ViewOf(
    const std::vector<std::unique_ptr<TLogTankItem>>& items) {
    std::vector<TLogTankItem*> view;
    view.reserve(items.size());
    for (const auto& item : items) view.push_back(item.get());
    return view;
}

std::int32_t TLogTankQMgr::PaletteColor(int n) {
    // The C++ remainder keeps the sign of n, so -7 gives -2, which is then flipped to index 2.
    const int i = n % 5;
    return kPalette[i < 0 ? -i : i];
}

void TLogTankQMgr::Clear() { Items.clear(); }

int TLogTankQMgr::LoadFromFile(const QString& path,
                               const std::function<void(const QString& key)>& showMessage) {
    TLogTankItems read;
    const int code = ReadLogTableFile(path, read);
    // The row count is taken before Adopt empties read.
    const std::size_t rows = read.size();
    Adopt(read);
    if (showMessage) showMessage(LoadMessageKey(code, rows));
    return code;
}

bool TLogTankQMgr::Loaded(int code, std::size_t rowsRead) {
    return (code == kLogReadDone || code == kLogReadLastRowCut) && rowsRead > 0;
}

QString TLogTankQMgr::LoadMessageKey(int code, std::size_t rowsRead) {
    // A code other than done or last-row-cut means a wrong file. An accepted code with zero rows
    // means no samples.
    if (code != kLogReadDone && code != kLogReadLastRowCut)
        return QStringLiteral("M_LOG_LOAD_WRONG_FILE");
    if (!Loaded(code, rowsRead)) return QStringLiteral("M_LOG_LOAD_NO_SAMPLES");
    return code == kLogReadDone ? QStringLiteral("M_LOG_LOAD_SUCCESS")
                                : QStringLiteral("M_LOG_LOAD_LAST_ROW_CUT");
}
