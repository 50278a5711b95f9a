// Every file the program writes reads back with the unit (luminance Lv or
// illuminance LUX) and the time unit (us or ms) it was written with, for
// every model name the program can write: the names of the instruments'
// model codes, the names the editions show for them and the sub-model names
// a capture gives an instrument of the RX610T family.
#include <gtest/gtest.h>

#include <QBuffer>
#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/instruments/sub_model.h"
#include "app/store/log_item.h"
#include "app/store/model_traits.h"
#include "device/device_blocks.h"
#include "file_fixture.h"
#include "files/file_readers.h"
#include "files/log_table.h"
#include "files/measurement_file.h"
#include "files/measurement_table.h"

namespace {

using namespace files_test;

// The units an item carries: its unit flag and its microseconds flag.
struct TUnits {
    int unit = -1;  // 1 luminance, 0 illuminance
    int time = -1;  // 1 us, 0 ms
    bool operator==(const TUnits&) const = default;
};

std::string describe(const TUnits& u) {
    return std::string(u.unit == 1   ? "Lv"
                       : u.unit == 0 ? "LUX"
                                     : "?") +
           "/" +
           (u.time == 1   ? "us"
            : u.time == 0 ? "ms"
                          : "?");
}

// A model name the program can write with the units its measurements carry.
struct TWritten {
    std::string model;
    TUnits units;
};

// Every model name an item can get from a capture, with the unit its
// captures are stamped with (luminance for the RX610T family) and each time
// unit its instruments may count in (the model's own where it has one).
std::vector<TWritten> writtenNames() {
    std::set<std::string> luminance;
    std::set<std::string> illuminance;
    for (int code = 0; code < 65536; ++code) {
        const TModelEntry e = DevModelLookup(static_cast<std::uint16_t>(code));
        std::set<std::string>& family = e.Rx610tFamily ? luminance : illuminance;
        family.insert(e.Name);
        const std::string_view shown = ModelTraitsOf(e.Name).ShownAs;
        if (!shown.empty()) family.insert(std::string(shown));
    }
    for (int kind = 1; kind <= 8; ++kind)
        if (const char* name = SubModelKindEntry(kind).Name) luminance.insert(name);
    std::vector<TWritten> out;
    for (const auto& [names, unit] : {std::pair{&luminance, 1}, std::pair{&illuminance, 0}}) {
        for (const std::string& name : *names) {
            const TTimeUnit own = ModelTraitsOf(name).Times;
            if (own != TTimeUnit::Milliseconds) out.push_back({name, {unit, 1}});
            if (own != TTimeUnit::Microseconds) out.push_back({name, {unit, 0}});
        }
    }
    return out;
}

// What a file says of the units of its measurement where its titles tell
// them (nothing where they do not), and the units its reader gives.
struct TRoundTrip {
    std::optional<int> unitTitle;
    std::optional<int> timeTitle;
    TUnits read;
    std::int32_t time = 0;  // the integration time read back
    bool ok = false;
};

std::optional<int> timeTitleIn(const std::string& text) {
    const bool us = text.find("I-Time(us)\t") != std::string::npos;
    const bool ms = text.find("I-Time(ms)\t") != std::string::npos;
    if (us == ms) return std::nullopt;
    return us ? 1 : 0;
}

ItemPtr itemOf(const TWritten& w) {
    const std::u16string model(w.model.begin(), w.model.end());
    ItemPtr item = fixedItem(model.c_str());
    item->UnitFlag = static_cast<std::uint8_t>(w.units.unit);
    item->Result->TimeInMicroseconds = static_cast<std::int16_t>(w.units.time);
    item->Result->IntegrationTime = w.units.time == 1 ? 20000 : 150;
    return item;
}

TRoundTrip measurementFile(const ItemPtr& item, bool binReader) {
    TRoundTrip t;
    const std::string text = MeasurementFileText(item.get(), '.', nullptr);
    t.timeTitle = timeTitleIn(text);
    if (binReader) {
        TBinTankItem back;
        back.Result = SpcNewResult();
        CopyToField(back.Model, u"KX-2760");  // the bin list's default
        t.ok = ReadBinMeasurementText(text, &back, 0);
        t.read = {back.UnitFlag, back.Result->TimeInMicroseconds};
        t.time = back.Result->IntegrationTime;
    } else {
        ItemPtr back(NewTankItem());
        t.ok = ReadMeasurementText(text, back.get(), 0);
        t.read = {back->UnitFlag, back->Result->TimeInMicroseconds};
        t.time = back->Result->IntegrationTime;
    }
    return t;
}

TRoundTrip measurementTable(const ItemPtr& item) {
    TRoundTrip t;
    const std::string text = MeasurementTableText({item.get()}, '.', nullptr);
    t.timeTitle = timeTitleIn(text);
    TSPTankItems back;
    t.ok = ReadMeasurementTable(text, false, back) && back.size() == 1u;
    if (t.ok) {
        t.read = {back[0]->UnitFlag, back[0]->Result->TimeInMicroseconds};
        t.time = back[0]->Result->IntegrationTime;
    }
    return t;
}

// The same table loaded by the view's list, as "Load" does.
TRoundTrip viewListTable(const ItemPtr& item) {
    TRoundTrip t;
    TempFiles tmp;
    const std::string text = MeasurementTableText({item.get()}, '.', nullptr);
    t.timeTitle = timeTitleIn(text);
    tmp.write(QStringLiteral("table.txt"), text);
    InstallFileReaders();
    TSPTankQMgr list;
    std::vector<TSPTankItem*> added;
    t.ok =
        list.AddFromMultiFile(tmp.path(QStringLiteral("table.txt")), added) && added.size() == 1u;
    if (t.ok) {
        t.read = {added[0]->UnitFlag, added[0]->Result->TimeInMicroseconds};
        t.time = added[0]->Result->IntegrationTime;
    }
    return t;
}

TRoundTrip readLog(const std::string& text, TRoundTrip t) {
    TLogTankItems back;
    t.ok = ReadLogTable(text, back) == kLogReadDone && back.size() == 1u;
    if (t.ok) {
        t.read = {back[0]->UnitFlag, back[0]->Result.TimeInMicroseconds};
        t.time = back[0]->Result.IntegrationTime;
    }
    return t;
}

TRoundTrip logFile(const ItemPtr& item, int kind) {
    const std::unique_ptr<TLogTankItem> log = LogItemOf(item);
    std::string text;
    const TLogColumns columns = LogTableColumns(*log, kind);
    AppendLogHeader(text, columns);
    EXPECT_TRUE(AppendLogRow(text, columns, *log, '.'));
    TRoundTrip t;
    t.timeTitle = timeTitleIn(text);
    return readLog(text, t);
}

TRoundTrip temporaryLog(const ItemPtr& item) {
    const std::unique_ptr<TLogTankItem> log = LogItemOf(item);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    TLogColumns columns;
    EXPECT_TRUE(AppendLogRecord(log.get(), &buffer, true, columns, ','));
    const std::string text(buffer.data().constData(), static_cast<std::size_t>(buffer.size()));
    TRoundTrip t;
    t.timeTitle = timeTitleIn(text);
    const bool lv = text.find("\tLv(nits)\t") != std::string::npos;
    const bool lux = text.find("\tLUX(lx)\t") != std::string::npos;
    if (lv != lux) t.unitTitle = lv ? 1 : 0;
    return readLog(text, t);
}

struct TFileKind {
    const char* name;
    std::function<TRoundTrip(const ItemPtr&)> roundTrip;
};

// Model name x file kind: the units written (the file's titles where it has
// them, else the item's) are the units read back, and so is the time.
TEST(FileUnits, EveryModelNameReadsBackInTheUnitsItWasWrittenWith) {
    const TFileKind kinds[] = {
        {"measurement file", [](const ItemPtr& i) { return measurementFile(i, false); }},
        {"bin list reader", [](const ItemPtr& i) { return measurementFile(i, true); }},
        {"measurement table", measurementTable},
        {"measurement table in the view's list", viewListTable},
        {"log", [](const ItemPtr& i) { return logFile(i, 0); }},
        {"log with spectrum", [](const ItemPtr& i) { return logFile(i, 1); }},
        {"temporary log", temporaryLog},
    };
    const std::vector<TWritten> names = writtenNames();
    // The family under all its names, and the models of either time unit.
    for (const char* name : {"RX610T", "TS140N", "KX-2760", "KX-2760B", "KX-2773", "KX-2764-6",
                             "RX410N", "HT500N", "WN004", "RX410S PREMIUM", "KIRU ONE"}) {
        EXPECT_TRUE(std::any_of(names.begin(), names.end(), [&](const TWritten& w) {
            return w.model == name;
        })) << name;
    }
    for (const TWritten& w : names) {
        for (const TFileKind& kind : kinds) {
            SCOPED_TRACE(w.model + " " + describe(w.units) + ", " + kind.name);
            ItemPtr item = itemOf(w);
            const TRoundTrip t = kind.roundTrip(item);
            ASSERT_TRUE(t.ok);
            const TUnits written{t.unitTitle.value_or(w.units.unit),
                                 t.timeTitle.value_or(w.units.time)};
            EXPECT_EQ(written, w.units) << "written " << describe(written);
            EXPECT_EQ(t.read, w.units) << "read " << describe(t.read);
            EXPECT_EQ(t.time, item->Result->IntegrationTime);
        }
    }
}

// A table of several instruments: each row reads back in its own units and
// with its own integration time, whichever row comes first. A row whose
// model counts in no unit of its own is read in the header's unit, so such a
// row in ms under a header in us is written in us.
TEST(FileUnits, RowsOfATableReadBackInTheirOwnUnits) {
    const struct {
        TWritten written;
        std::int32_t time;
        TUnits read;
        std::int32_t timeRead;
    } rows[] = {
        {{"KX-2773", {1, 1}}, 20000, {1, 1}, 20000},
        {{"RX410N", {0, 0}}, 100, {0, 0}, 100},
        {{"WN004", {0, 0}}, 150, {0, 1}, 150000},
        {{"RX410S PREMIUM", {0, 1}}, 3000, {0, 1}, 3000},
        {{"KX-2760B", {1, 1}}, 40000, {1, 1}, 40000},
    };
    std::vector<ItemPtr> items;
    std::vector<TSPTankItem*> raw;
    for (const auto& row : rows) {
        items.push_back(itemOf(row.written));
        items.back()->Result->IntegrationTime = row.time;
        raw.push_back(items.back().get());
    }
    // Each order: every row first once.
    for (std::size_t first = 0; first < raw.size(); ++first) {
        SCOPED_TRACE(rows[first].written.model + " first");
        std::vector<TSPTankItem*> order = raw;
        std::rotate(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(first), order.end());
        const std::string text = MeasurementTableText(order, '.', nullptr);
        EXPECT_EQ(timeTitleIn(text), 1);
        TSPTankItems back;
        ASSERT_TRUE(ReadMeasurementTable(text, false, back));
        ASSERT_EQ(back.size(), raw.size());
        for (std::size_t k = 0; k < raw.size(); ++k) {
            const auto& row = rows[(first + k) % raw.size()];
            SCOPED_TRACE(row.written.model);
            EXPECT_EQ(FieldText(back[k]->Model), QString::fromStdString(row.written.model));
            const TUnits read{back[k]->UnitFlag, back[k]->Result->TimeInMicroseconds};
            EXPECT_EQ(read, row.read) << describe(read);
            EXPECT_EQ(back[k]->Result->IntegrationTime, row.timeRead);
        }
    }
}

}  // namespace
