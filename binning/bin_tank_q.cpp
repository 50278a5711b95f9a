/*
 * Keeps the binning page's measurement entries in insertion order, each created with its own
 * result record by newItem. AddMeasurement copies a live result and names it from the running
 * number. AddFromFile fills default texts, then reads a measurement file over them and names the
 * entry by its path. Both paths mask the model's missing quantities through the shared option and
 * then pass ownership to Append. Take and Remove find entries by exact name.
 */
#include "binning/bin_tank_q.h"

#include <algorithm>
#include <new>

#include "colour/records.h"
#include "files/measurement_file.h"

namespace {

// A new entry with its own zeroed result record; null when memory is short.
std::unique_ptr<TBinTankItem> newItem() {
    std::unique_ptr<TBinTankItem> item(new (std::nothrow) TBinTankItem);
    if (!item) return nullptr;
    // Each entry gets a fresh result record, so a copied capture does not share the caller's
    // record.
    item->Result = SpcNewResult();
    if (!item->Result) return nullptr;
    item->Color = kBinPointColor;
    return item;
}

}  // namespace

TBinTankQMgr::TBinTankQMgr() = default;

TBinTankQMgr::~TBinTankQMgr() = default;

TBinTankItem* TBinTankQMgr::AddMeasurement(const TMeasureResult* result, QStringView model,
                                           QStringView serial) {
    if (!result) return nullptr;
    std::unique_ptr<TBinTankItem> item = newItem();
    if (!item) return nullptr;
    SpcCopyResult(item->Result, result);
    // Any nonzero unit flag is stored as 1.
    item->UnitFlag = result->UnitFlag != 0 ? 1 : 0;
    item->Valid = 1;
    CopyToField(item->Model, model);
    CopyToField(item->SN, serial);
    CopyToField(item->Time, CaptureTimeText(Now ? Now() : QDateTime::currentDateTime()));
    item->Origin = 1;
    // The name is at least four digits wide: running number 7 gives "0007" and 12345 gives
    // "12345".
    CopyToField(item->Name, QString::asprintf("%04u", RunningNumber));
    // Masking runs after the model has been stored, because the model decides which quantities are
    // missing.
    MaskMissingQuantities(item.get(), MaskOption);
    // The running number advances only after the entry has been filled, and it never advances when
    // the result is null or memory is short.
    ++RunningNumber;
    return Append(std::move(item));
}

TBinTankItem* TBinTankQMgr::AddFromFile(const QString& path) {
    std::unique_ptr<TBinTankItem> item = newItem();
    if (!item) return nullptr;
    // These defaults are set before the read so that the file's own texts replace them. Any text
    // the file lacks keeps its default.
    CopyToField(item->Model, u"KX-2760");
    CopyToField(item->SN, u" ");
    CopyToField(item->Memo, u" ");
    CopyToField(item->Time, u"null");
    // On a failed read the unique_ptr frees the entry, so nothing is added.
    if (!ReadBinMeasurementFile(path, item.get(), 0)) return nullptr;
    item->Valid = 1;
    item->Origin = 0;
    CopyToField(item->Name, path);
    // Masking follows the read because the file may bring its own model.
    MaskMissingQuantities(item.get(), MaskOption);
    return Append(std::move(item));
}

void TBinTankQMgr::MaskMissingQuantities(TBinTankItem* item, const std::uint8_t* option) {
    if (!item || !item->Result) return;
    MaskModelQuantities(*item->Result, FieldText(item->Model), option);
}

std::unique_ptr<TBinTankItem> TBinTankQMgr::Take(QStringView name) {
    // Only the first entry with a matching name is found. Later duplicates stay in the list.
    const auto it = std::find_if(Items.begin(), Items.end(),
                                 [&](const auto& item) { return FieldText(item->Name) == name; });
    if (it == Items.end()) return nullptr;
    std::unique_ptr<TBinTankItem> item = std::move(*it);
    // erase keeps the remaining entries in their order.
    Items.erase(it);
    return item;
}

TBinTankItem* TBinTankQMgr::Append(std::unique_ptr<TBinTankItem> item) {
    if (!item) return nullptr;
    Items.push_back(std::move(item));
    // The returned pointer stays valid while the entry remains in the list, because growing the
    // vector moves the unique_ptrs and not the entries.
    return Items.back().get();
}
