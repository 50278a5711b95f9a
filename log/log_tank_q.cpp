#include "log/log_tank_q.h"

#include <new>

#include "app/store/sp_tank_q.h"
#include "colour/records.h"
#include "files/log_table.h"

namespace {

constexpr std::int32_t kPalette[5] = {0x1FC38F, 0x7768D3, 0x5CF4FF, 0xDAAB88, 0x0098F3};

}  // namespace

TLogTankQMgr::~TLogTankQMgr() { Clear(); }

TLogTankItem* TLogTankQMgr::AddMeasurement(const TMeasureResult* result, QStringView model,
                                           QStringView serial) {
    if (!result) return nullptr;
    auto* item = new (std::nothrow) TLogTankItem{};
    if (!item) return nullptr;
    CompactLogResult(item->Result, *result);
    item->State = 1;
    item->UnitFlag = result->UnitFlag != 0 ? 1 : 0;
    CopyToField(item->Model, model);
    CopyToField(item->SN, serial);
    CopyToField(item->Time, CaptureTimeText(Now ? Now() : QDateTime::currentDateTime()));
    item->Color = PaletteColor(static_cast<int>(Items.size()));
    item->Live = 1;
    CopyToField(item->Name, QString::asprintf("%04d", NameCounter));
    MaskMissingQuantities(item, MaskOption);
    Items.push_back(item);
    ++NameCounter;
    return item;
}

void TLogTankQMgr::MaskMissingQuantities(TLogTankItem* item, const std::uint8_t* option) {
    ::MaskMissingQuantities(item, option);
}

bool TLogTankQMgr::Add(TLogTankItem* item) {
    if (!item) return false;
    Items.push_back(item);
    return true;
}

std::int32_t TLogTankQMgr::PaletteColor(int n) {
    const int i = n % 5;
    return kPalette[i < 0 ? -i : i];
}

void TLogTankQMgr::Clear() {
    for (TLogTankItem* item : Items) delete item;
    Items.clear();
}

int TLogTankQMgr::LoadFromFile(const QString& path,
                               const std::function<void(const QString& key)>& showMessage) {
    const int code = ReadLogTableFile(path, Items);
    if (showMessage) showMessage(LoadMessageKey(code));
    return code;
}

QString TLogTankQMgr::LoadMessageKey(int code) {
    return code == kLogReadDone         ? QStringLiteral("M_LOG_LOAD_SUCCESS")
           : code == kLogReadLastRowCut ? QStringLiteral("M_LOG_LOAD_LAST_ROW_CUT")
                                        : QStringLiteral("M_LOG_LOAD_WRONG_FILE");
}
