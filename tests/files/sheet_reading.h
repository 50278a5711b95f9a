// Reading a file the way the pages load it, for the tests of files a
// spreadsheet edited: through the measurement list (a measurement file or a
// saved table), the log reader or the bin table reader, giving the first
// items' values or the refusal the page shows, in English.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "app/settings/sp_lang.h"
#include "app/store/log_item.h"
#include "app/store/sp_tank_q.h"
#include "base/cell_text.h"
#include "bins/bin_file.h"
#include "colour/records.h"
#include "files/file_readers.h"
#include "files/log_table.h"
#include "files/reader_steps.h"

namespace sheet_reading {

// What a reader gave: the first item's values (the time of the second item
// too), or nothing and the refusal.
struct TRead {
    std::size_t items = 0;
    QString refusal;
    std::string model, id, time, time2, title;
    int nits = -1;
    double iTime = -1, cct = -1, lux = -1, peak = -1;
    int microseconds = -1;
    // A bin table's: the first bin's second corner's y, the first ellipse's angle.
    double cornerY = -1;
    double angle = -1;
};

inline QString english(const TLineRefusal& refusal) {
    return LineRefusalText(BuiltInEnglishMessage(QString::fromStdString(refusal.Key)), refusal);
}

// The message the view page shows for the file the list refused last.
inline QString pageRefusal() {
    return FileRefusalText([](const char* key) { return BuiltInEnglishMessage(key); },
                           "M_LOG_LOAD_WRONG_FILE");
}

// The quantities a measurement record and a log record share.
template <class TResult>
void takeResult(const TResult& r, TRead& out) {
    out.id = r.IdText;
    out.iTime = r.IntegrationTime;
    out.microseconds = r.TimeInMicroseconds;
    out.cct = r.Cct;
    out.lux = r.Lux;
    out.peak = r.PeakValue;
}

// The count, the first item's model, unit and time, the second's time.
template <class TItems>
void takeItems(const TItems& items, TRead& out) {
    out.items = items.size();
    if (items.empty()) return;
    out.model = FieldText(items[0]->Model).toStdString();
    out.nits = items[0]->UnitFlag;
    out.time = FieldText(items[0]->Time).toStdString();
    if (items.size() > 1) out.time2 = FieldText(items[1]->Time).toStdString();
}

// A measurement file, or a saved table where `table`, through the list.
inline TRead readStore(const QString& path, bool table) {
    InstallFileReaders();
    TRead out;
    TSPTankQMgr list;
    ClearFileRefusal();
    std::vector<TSPTankItem*> items;
    if (table) {
        list.AddFromMultiFile(path, items);
    } else if (TSPTankItem* item = list.AddFromFile(path, 1)) {
        items.push_back(item);
    }
    takeItems(items, out);
    if (items.empty()) {
        out.refusal = pageRefusal();
        return out;
    }
    takeResult(*items[0]->Result, out);
    return out;
}

inline TRead readLog(const QString& path) {
    TRead out;
    TLogTankItems items;
    TLineRefusal refusal;
    const int code = ReadLogTableFile(path, items, {}, &refusal);
    if (code != kLogReadDone) {
        out.refusal = refusal.Key.empty() ? QStringLiteral("code %1").arg(code) : english(refusal);
        return out;
    }
    takeItems(items, out);
    if (!items.empty()) takeResult(items[0]->Result, out);
    return out;
}

// A bin table: its bins, title, first bin's second corner's y and first
// ellipse's angle.
inline TRead readBins(const QString& path) {
    TRead out;
    std::string bytes;
    BinTable table;
    TLineRefusal why;
    if (!ReadFileBytes(path.toStdString(), bytes) ||
        !ParseBinTable(bytes.data(), bytes.size(), table, BinReadLimits{}, &why)) {
        out.refusal = why.Key.empty() ? QStringLiteral("not read") : english(why);
        return out;
    }
    out.items = table.Bins.size();
    out.title = table.Title;
    if (!table.Bins.empty()) out.cornerY = table.Bins[0].P[1].Y;
    if (!table.Ellipses.empty()) out.angle = table.Ellipses[0].Angle;
    return out;
}

}  // namespace sheet_reading
