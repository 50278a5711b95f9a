// The data-logging page's list of samples: log items in order of arrival,
// each with its own compact result record, named by a running counter and
// coloured from a five-colour palette.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/store/log_item.h"

struct TMeasureResult;

// The list of a log's samples.
class TLogTankQMgr {
public:
    TLogTankQMgr() = default;
    TLogTankQMgr(const TLogTankQMgr&) = delete;
    TLogTankQMgr& operator=(const TLogTankQMgr&) = delete;

    std::int32_t NameCounter = 0;  // number of the next captured item; only grows
    std::vector<std::unique_ptr<TLogTankItem>> Items;  // in order of arrival
    const std::uint8_t* MaskOption = nullptr;  // the shared MaskMissingOption, set by the page
    // Clock of the capture time texts (tests replace it).
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

    // New item from a capture, masked and appended (the list keeps it); null
    // when result is null or memory is short (nothing counted then).
    TLogTankItem* AddMeasurement(const TMeasureResult* result, QStringView model,
                                 QStringView serial);
    // The -999 masking of the item's model when the byte behind option is 1.
    static void MaskMissingQuantities(TLogTankItem* item, const std::uint8_t* option);
    // Appends an item; false for null.
    bool Add(std::unique_ptr<TLogTankItem> item);
    // Takes over the items a log table reader made, in their order (read is
    // left empty).
    void Adopt(std::vector<std::unique_ptr<TLogTankItem>>& read);
    // The items in order, for the writers and the report (the list keeps
    // them).
    std::vector<TLogTankItem*> View() const;
    // The same of a list of items the list does not hold (a log being read).
    static std::vector<TLogTankItem*> ViewOf(
        const std::vector<std::unique_ptr<TLogTankItem>>& items);
    // Palette entry n mod 5 (negative n counts as its magnitude).
    static std::int32_t PaletteColor(int n);
    // Drops every item; the name counter stays.
    void Clear();
    // Reads a log table file into the list (rows appended as they are, the
    // counter unchanged) and tells the outcome through showMessage with
    // LoadMessageKey; the reader's code.
    int LoadFromFile(const QString& path,
                     const std::function<void(const QString& key)>& showMessage);
    // Whether a reader's code with this many rows read loaded a log: a
    // table without rows (only its header, or only a cut row) loads nothing.
    static bool Loaded(int code, std::size_t rowsRead);
    // The message of a reader's code and the rows it read:
    // "M_LOG_LOAD_SUCCESS", "M_LOG_LOAD_LAST_ROW_CUT",
    // "M_LOG_LOAD_NO_SAMPLES" (a table without rows) or
    // "M_LOG_LOAD_WRONG_FILE".
    static QString LoadMessageKey(int code, std::size_t rowsRead);
};
