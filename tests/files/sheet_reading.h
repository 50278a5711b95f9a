// Reading a file the way the pages load it, for the tests of files a
// spreadsheet edited: through the measurement list (a measurement file or a
// saved table), the log reader or the bin table reader, giving the first
// items' values or the refusal the page shows, in English; and what a case
// of those tests expects a file to read as.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <cmath>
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

enum class TReader { Measurement, Table, Spectrum, Log, Transmittance, Bins };

// What a file reads as: its first item's values that the case looks at (the
// values set; -1 and null are not looked at), or the refusal the page shows.
struct TCase {
    const char* file;
    TReader reader;
    const char* refusal = nullptr;
    const char* locale = nullptr;  // the system's, where the file leaves the date order to it
    std::size_t items = 1;
    const char* model = nullptr;
    int nits = -1;                // the unit: 1 luminance, 0 illuminance
    const char* id = nullptr;     // the ID as read
    const char* time = nullptr;   // the first item's, as the program keeps it
    const char* time2 = nullptr;  // the second item's
    double iTime = -1;            // the integration time
    int microseconds = -1;
    double cct = -1;
    double lux = -1;
    double peak = -1;  // the spectrum's peak value
    // A bin table's: the first bin's second corner's y, the first ellipse's angle.
    double cornerY = -1;
    double angle = -1;
    const char* title = nullptr;  // a bin table's title
};

// Checks what a file read as against its case.
inline void ExpectRead(const TCase& c, const TRead& got) {
    if (c.refusal) {
        EXPECT_EQ(got.items, 0u);
        EXPECT_EQ(got.refusal.toStdString(), c.refusal);
        return;
    }
    EXPECT_EQ(got.items, c.items) << got.refusal.toStdString();
    if (got.items == 0) return;
    EXPECT_TRUE(!c.model || got.model == c.model) << got.model;
    EXPECT_TRUE(c.nits < 0 || got.nits == c.nits) << got.nits;
    EXPECT_TRUE(!c.id || got.id == c.id) << got.id;
    EXPECT_TRUE(!c.time || got.time == c.time) << got.time;
    EXPECT_TRUE(!c.time2 || got.time2 == c.time2) << got.time2;
    EXPECT_TRUE(c.iTime < 0 || got.iTime == c.iTime) << got.iTime;
    EXPECT_TRUE(c.microseconds < 0 || got.microseconds == c.microseconds) << got.microseconds;
    EXPECT_TRUE(c.cct < 0 || std::fabs(got.cct - c.cct) <= 3) << got.cct;
    EXPECT_TRUE(c.lux < 0 || std::fabs(got.lux - c.lux) <= 0.01) << got.lux;
    EXPECT_TRUE(c.peak < 0 || std::fabs(got.peak - c.peak) <= 1e-4) << got.peak;
    EXPECT_TRUE(c.cornerY < 0 || std::fabs(got.cornerY - c.cornerY) <= 1e-6) << got.cornerY;
    EXPECT_TRUE(c.angle < 0 || std::fabs(got.angle - c.angle) <= 1e-4) << got.angle;
    EXPECT_TRUE(!c.title || got.title == c.title) << got.title;
}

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
