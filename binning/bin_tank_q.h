// The binning page's measurement list: entries from live captures and from
// saved measurement files, each owning its own result record. New entries of
// a model that lacks some quantities get kNotAvailable in those when the
// shared masking option is 1.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/store/sp_tank_q.h"

struct TMeasureResult;

// Colour of every entry's point on the diagrams (Windows colour value: black,
// which stands out on every part of the chromaticity background).
inline constexpr std::int32_t kBinPointColor = 0x000000;

class TBinTankQMgr {
public:
    TBinTankQMgr();
    ~TBinTankQMgr();
    TBinTankQMgr(const TBinTankQMgr&) = delete;
    TBinTankQMgr& operator=(const TBinTankQMgr&) = delete;

    std::uint32_t RunningNumber = 0;                   // number of the next capture's name
    std::vector<std::unique_ptr<TBinTankItem>> Items;  // in insertion order
    const std::uint8_t* MaskOption = nullptr;  // the shared masking option, set by the owner
    // Clock of the capture time texts (tests replace it).
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

    // A live capture: the entry holds its own copy of result (the caller
    // keeps its record), is named "%04d" of the running number, which then
    // advances. Model and serial are cut to their fields. The list keeps the
    // entry. Null when result is null or memory is short.
    TBinTankItem* AddMeasurement(const TMeasureResult* result, QStringView model,
                                 QStringView serial);
    // An entry read from a saved measurement file, named by the path (cut to
    // 255 code units); texts the file lacks keep "KX-2760", " ", " " and
    // "null". Null, with nothing added, when the file cannot be read as a
    // measurement file. The running number does not change.
    TBinTankItem* AddFromFile(const QString& path);
    // Writes kNotAvailable into the quantities the entry's model lacks when
    // the byte behind option is 1.
    static void MaskMissingQuantities(TBinTankItem* item, const std::uint8_t* option);
    // Takes the first entry of exactly that name out of the list and hands it
    // to the caller. Null when no entry has the name.
    std::unique_ptr<TBinTankItem> Take(QStringView name);
    // Take, the entry freed: true when one was taken out.
    bool Remove(QStringView name) { return Take(name) != nullptr; }
    // Appends the entry and returns it (null is refused with null).
    TBinTankItem* Append(std::unique_ptr<TBinTankItem> item);
    TBinTankItem* First() const { return Items.empty() ? nullptr : Items.front().get(); }
};
