#include "binning/bin_tank_q.h"

#include <algorithm>
#include <new>

#include "colour/records.h"
#include "files/measurement_file.h"

namespace {

// A new entry with its own zeroed result record; null when memory is short.
TBinTankItem* newItem() {
    auto* item = new (std::nothrow) TBinTankItem;
    if (!item) return nullptr;
    item->Result = SpcNewResult();
    if (!item->Result) {
        delete item;
        return nullptr;
    }
    item->Color = kBinPointColor;
    return item;
}

}  // namespace

void FreeBinTankItem(TBinTankItem* item) {
    if (!item) return;
    SpcFreeResult(item->Result);
    delete item;
}

TBinTankQMgr::TBinTankQMgr() = default;

TBinTankQMgr::~TBinTankQMgr() {
    for (TBinTankItem* item : Items) FreeBinTankItem(item);
    Items.clear();
}

TBinTankItem* TBinTankQMgr::AddMeasurement(const TMeasureResult* result, QStringView model,
                                           QStringView serial) {
    if (!result) return nullptr;
    TBinTankItem* item = newItem();
    if (!item) return nullptr;
    SpcCopyResult(item->Result, result);
    item->Valid = 1;
    CopyToField(item->Model, model);
    CopyToField(item->SN, serial);
    CopyToField(item->Time, CaptureTimeText(Now ? Now() : QDateTime::currentDateTime()));
    item->Origin = 1;
    CopyToField(item->Name, QString::asprintf("%04u", RunningNumber));
    MaskMissingQuantities(item, MaskOption);
    Append(item);
    ++RunningNumber;
    return item;
}

TBinTankItem* TBinTankQMgr::AddFromFile(const QString& path) {
    TBinTankItem* item = newItem();
    if (!item) return nullptr;
    CopyToField(item->Model, u"KX-2760");
    CopyToField(item->SN, u" ");
    CopyToField(item->Memo, u" ");
    CopyToField(item->Time, u"null");
    if (!ReadBinMeasurementFile(path, item, 0)) {
        FreeBinTankItem(item);
        return nullptr;
    }
    item->Valid = 1;
    item->Origin = 0;
    CopyToField(item->Name, path);
    MaskMissingQuantities(item, MaskOption);
    Append(item);
    return item;
}

void TBinTankQMgr::MaskMissingQuantities(TBinTankItem* item, const std::uint8_t* option) {
    if (!item || !item->Result) return;
    MaskModelQuantities(*item->Result, FieldText(item->Model), option);
}

TBinTankItem* TBinTankQMgr::Take(QStringView name) {
    const auto it = std::find_if(Items.begin(), Items.end(), [&](const TBinTankItem* item) {
        return FieldText(item->Name) == name;
    });
    if (it == Items.end()) return nullptr;
    TBinTankItem* item = *it;
    Items.erase(it);
    return item;
}

bool TBinTankQMgr::Append(TBinTankItem* item) {
    if (!item) return false;
    Items.push_back(item);
    return true;
}
