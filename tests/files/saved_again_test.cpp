// A file that the program wrote, loaded and saved again, is the same text,
// and so is a second load and save: every file kind that can hold a
// measurement without its spectrum (the whole log of each kind, the
// temporary log, the view page's measurement table and the measurement
// file), with random values in every quantity in the texts the writers
// write them, with either decimal separator. A cell that the record holds
// in another scale than the file (BL%: percent in the log, a fraction in
// the record) must come back to its text too.
#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "app/store/log_item.h"
#include "app/store/model_traits.h"
#include "app/store/quantity_table.h"
#include "app/store/sp_tank_q.h"
#include "colour/records.h"
#include "file_fixture.h"
#include "files/log_table.h"
#include "files/measurement_file.h"
#include "files/measurement_table.h"
#include "files/text_codec.h"

namespace {

using namespace files_test;

// Random values from the generator's own outputs (their sequence is the
// standard's), so that every machine draws the same.
class TDraw {
public:
    explicit TDraw(std::uint32_t seed) : random_(seed) {}
    std::uint32_t Below(std::uint32_t n) { return random_() % n; }
    // 0 <= value < 1 with 24 random bits.
    double Unit() { return static_cast<double>(random_() >> 8) / 16777216.0; }
    // A float of any sign from 1e-6 to 1e7, all its digits random; now and
    // then 0 or -999 (a quantity the model lacks).
    float Value() {
        switch (Below(16)) {
            case 0:
                return kNotAvailable;
            case 1:
                return 0.0f;
            default:
                break;
        }
        const double magnitude =
            (1.0 + 9.0 * Unit()) * std::pow(10.0, static_cast<int>(Below(14)) - 7);
        return static_cast<float>(Below(4) == 0 ? -magnitude : magnitude);
    }
    // A fraction that the texts show in percent.
    float Fraction() { return Below(16) == 0 ? kNotAvailable : static_cast<float>(Unit() * 1.2); }
    // A text with blanks inside but not at its ends, as a cell reads back
    // (the readers drop blanks around a cell).
    QString Text(int length) {
        static const char16_t kLetters[] = u"abcdefghijkLMNOPQRSTUVWXYZ 0123456789-_.:/ü";
        QString text;
        for (int i = 0; i < length; ++i)
            text.append(QChar(kLetters[Below(std::size(kLetters) - 1)]));
        if (text.startsWith(u' ')) text[0] = u'_';
        if (text.endsWith(u' ')) text[text.size() - 1] = u'_';
        return text;
    }
    // A text as the readers keep it: the blanks around a text are no part
    // of it, so none stands at either end.
    QString HeldText(int length) {
        QString text = Text(length);
        if (text.startsWith(u' ')) text[0] = u'x';
        if (text.endsWith(u' ')) text[text.size() - 1] = u'x';
        return text;
    }

private:
    std::mt19937 random_;
};

// Every quantity field of the record (each row of the table of quantities)
// random: fractions for the quantities the texts show in percent, whole
// numbers for the integer fields.
void drawQuantities(TQuantities& r, TDraw& draw) {
    for (const TQuantityRow& row : kQuantityTable) {
        const TQuantityStore field = row.Field(r);
        if (float* const* f = std::get_if<float*>(&field))
            **f = row.Times100 ? draw.Fraction() : draw.Value();
        if (std::int32_t* const* i = std::get_if<std::int32_t*>(&field))
            **i = draw.Below(16) == 0 ? -999 : static_cast<std::int32_t>(1 + draw.Below(5000000));
        if (std::uint32_t* const* u = std::get_if<std::uint32_t*>(&field)) **u = draw.Below(100000);
    }
}

// Models of each column set: plant light and flicker, plant light with its
// own time unit, luminance in microseconds, flicker, none of them in ms.
const char16_t* const kModels[] = {u"LQM800", u"HT500N", u"RX610T", u"WN004", u"RX410N"};

std::optional<bool> ownMicroseconds(const char16_t* model) {
    switch (ModelTraitsOf(QString::fromUtf16(model)).Times) {
        case TTimeUnit::Microseconds:
            return true;
        case TTimeUnit::Milliseconds:
            return false;
        default:
            return std::nullopt;
    }
}

using LogPtr = std::unique_ptr<TLogTankItem>;

// A log row as a file read without its spectrum gives it.
LogPtr drawLogItem(TDraw& draw, const char16_t* model, bool microseconds, bool luminance) {
    auto item = std::make_unique<TLogTankItem>();
    item->State = 1;
    CopyToField(item->Model, QString::fromUtf16(model));
    CopyToField(item->SN, draw.Text(8));
    CopyToField(item->Time, QStringLiteral("2024/03/%1_14:07:09").arg(10 + draw.Below(20)));
    item->Memo = draw.Text(static_cast<int>(draw.Below(12)));
    item->UnitFlag = luminance ? 1 : 0;
    drawQuantities(item->Result, draw);
    SetIdText(item->Result.IdText, draw.Text(static_cast<int>(1 + draw.Below(10))));
    item->Result.TimeInMicroseconds = microseconds ? 1 : 0;
    return item;
}

// A captured light of the model, with its spectrum.
LogPtr litLogItem(const char16_t* model, bool microseconds) {
    ItemPtr lit = computedItem(model, 380, whiteLed(380, 780, 2.5));
    lit->Result->TimeInMicroseconds = microseconds ? 1 : 0;
    return LogItemOf(lit);
}

std::vector<TLogTankItem*> pointers(const std::vector<LogPtr>& items) {
    std::vector<TLogTankItem*> out;
    for (const LogPtr& item : items) out.push_back(item.get());
    return out;
}

std::string wholeLog(const TempFiles& tmp, const std::vector<TLogTankItem*>& items, int kind,
                     char sep) {
    const QString path = tmp.path(QStringLiteral("log.txt"));
    bool finite = false;
    EXPECT_TRUE(WriteLogTableFile(path, items, kind, sep, &finite));
    EXPECT_TRUE(finite);
    return TempFiles::readPath(path);
}

std::string temporaryLog(const TempFiles& tmp, const std::vector<TLogTankItem*>& items, char sep) {
    const QString path = tmp.path(QStringLiteral("temp.txt"));
    QFile::remove(path);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
    TLogColumns columns;
    bool header = true;
    for (const TLogTankItem* item : items) {
        EXPECT_TRUE(AppendLogRecord(item, &file, header, columns, sep));
        header = false;
    }
    file.close();
    return TempFiles::readPath(path);
}

// The first line that differs, for the failure message.
std::string firstDifference(const std::string& a, const std::string& b) {
    for (int line = 0;; ++line) {
        const auto x = cellsOfLine(a, line);
        const auto y = cellsOfLine(b, line);
        if (x.empty() && y.empty()) return "the same lines";
        const auto head = cellsOfLine(a, 0);
        for (std::size_t k = 0; k < std::max(x.size(), y.size()); ++k) {
            const std::string was = k < x.size() ? x[k] : "<none>";
            const std::string is = k < y.size() ? y[k] : "<none>";
            if (was != is)
                return "line " + std::to_string(line) + " " + (k < head.size() ? head[k] : "?") +
                       ": " + was + " -> " + is;
        }
    }
}

// Loads the log text and saves it again with write.
template <class Write>
std::string logSavedAgain(const std::string& text, const Write& write) {
    TLogTankItems loaded;
    EXPECT_EQ(ReadLogTable(text, loaded), kLogReadDone);
    if (loaded.empty()) return {};
    return write(pointers(loaded));
}

TEST(SavedAgain, WholeLogOfEachKind) {
    TDraw draw(80);
    TempFiles tmp;
    for (const char16_t* first : kModels) {
        for (const bool microseconds : {false, true}) {
            // Rows of every model in the first model's columns, one of
            // them a light with its spectrum.
            std::vector<LogPtr> rows;
            for (int i = 0; i < 40; ++i)
                rows.push_back(drawLogItem(draw, i == 0 ? first : kModels[draw.Below(5)],
                                           microseconds, false));
            // A row that read "6.514963" and wrote "6.514964".
            rows[1]->Result.BluePercent = 0.06514963f;
            std::vector<LogPtr> mixed;
            for (LogPtr& row : rows) mixed.push_back(std::make_unique<TLogTankItem>(*row));
            mixed.insert(mixed.begin() + 5, litLogItem(first, microseconds));
            for (const int kind : {0, 1, 2}) {
                for (const char sep : {'.', ','}) {
                    SCOPED_TRACE(QString::fromUtf16(first).toStdString() + " us " +
                                 std::to_string(microseconds) + " kind " + std::to_string(kind) +
                                 " separator " + sep);
                    const auto write = [&](const std::vector<TLogTankItem*>& items) {
                        return wholeLog(tmp, items, kind, sep);
                    };
                    // Rows without a spectrum only: the very text again.
                    const std::string written = write(pointers(rows));
                    const std::string again = logSavedAgain(written, write);
                    EXPECT_TRUE(again == written) << firstDifference(written, again);
                    // With a light among them: load, save, load, save.
                    const std::string once = logSavedAgain(write(pointers(mixed)), write);
                    const std::string twice = logSavedAgain(once, write);
                    EXPECT_TRUE(twice == once) << firstDifference(once, twice);
                }
            }
        }
    }
}

// A row that counts in microseconds after one in milliseconds: the whole
// log's time column counts in microseconds, so that neither row loses a
// part of its time (1234 us written as 1.234 ms read back as 1 ms).
TEST(SavedAgain, WholeLogOfRowsInBothTimeUnits) {
    TDraw draw(84);
    TempFiles tmp;
    std::vector<LogPtr> rows;
    rows.push_back(drawLogItem(draw, u"RX410N", false, false));
    rows.push_back(drawLogItem(draw, u"RX610T", true, false));
    rows[0]->Result.IntegrationTime = 50;
    rows[1]->Result.IntegrationTime = 1234;
    const auto write = [&](const std::vector<TLogTankItem*>& items) {
        return wholeLog(tmp, items, 0, '.');
    };
    const std::string written = write(pointers(rows));
    EXPECT_EQ(cellsOfLine(written, 0)[9], "I-Time(us)");
    TLogTankItems loaded;
    ASSERT_EQ(ReadLogTable(written, loaded), kLogReadDone);
    ASSERT_EQ(loaded.size(), 2u);
    for (const auto& row : loaded) EXPECT_EQ(row->Result.TimeInMicroseconds, 1);
    EXPECT_EQ(loaded[0]->Result.IntegrationTime, 50000);
    EXPECT_EQ(loaded[1]->Result.IntegrationTime, 1234);
    EXPECT_EQ(write(pointers(loaded)), written);
}

TEST(SavedAgain, TemporaryLog) {
    TDraw draw(81);
    TempFiles tmp;
    for (const char16_t* model : kModels) {
        for (const bool luminance : {false, true}) {
            for (const char sep : {'.', ','}) {
                SCOPED_TRACE(QString::fromUtf16(model).toStdString() + " luminance " +
                             std::to_string(luminance) + " separator " + sep);
                const bool microseconds = ownMicroseconds(model).value_or(true);
                std::vector<LogPtr> rows;
                for (int i = 0; i < 8; ++i)
                    rows.push_back(drawLogItem(draw, model, microseconds, luminance));
                const auto write = [&](const std::vector<TLogTankItem*>& items) {
                    return temporaryLog(tmp, items, sep);
                };
                const std::string written = write(pointers(rows));
                const std::string again = logSavedAgain(written, write);
                EXPECT_TRUE(again == written) << firstDifference(written, again);
                // A run's file: its first record with a spectrum.
                rows.insert(rows.begin(), litLogItem(model, microseconds));
                const std::string once = logSavedAgain(write(pointers(rows)), write);
                const std::string twice = logSavedAgain(once, write);
                EXPECT_TRUE(twice == once) << firstDifference(once, twice);
            }
        }
    }
}

// The view page's items as the readers make them.
ItemPtr drawViewItem(TDraw& draw, const char16_t* model, bool fileMicroseconds) {
    ItemPtr item(NewTankItem());
    item->State = 1;
    CopyToField(item->Model, QString::fromUtf16(model));
    CopyToField(item->SN, draw.HeldText(8));
    CopyToField(item->Time, QStringLiteral("2024/03/%1_14:07:09").arg(10 + draw.Below(20)));
    CopyToField(item->Memo, draw.HeldText(static_cast<int>(1 + draw.Below(12))));
    TMeasureResult& r = *item->Result;
    drawQuantities(r, draw);
    SetIdText(r.IdText, draw.HeldText(static_cast<int>(1 + draw.Below(10))));
    r.TimeInMicroseconds = ownMicroseconds(model).value_or(fileMicroseconds) ? 1 : 0;
    r.Spectrum->Count = 0;
    return item;
}

TEST(SavedAgain, MeasurementTable) {
    TDraw draw(82);
    for (const char16_t* first : kModels) {
        for (const bool microseconds : {false, true}) {
            for (const char sep : {'.', ','}) {
                SCOPED_TRACE(QString::fromUtf16(first).toStdString() + " us " +
                             std::to_string(microseconds) + " separator " + sep);
                std::vector<ItemPtr> rows;
                for (int i = 0; i < 12; ++i)
                    rows.push_back(
                        drawViewItem(draw, i == 0 ? first : kModels[draw.Below(5)], microseconds));
                std::vector<TSPTankItem*> items;
                for (const ItemPtr& row : rows) items.push_back(row.get());
                const auto savedAgain = [&](const std::string& text) {
                    TSPTankItems loaded;
                    EXPECT_TRUE(ReadMeasurementTable(text, false, loaded));
                    std::vector<TSPTankItem*> back;
                    for (const auto& item : loaded) {
                        item->State = 1;
                        back.push_back(item.get());
                    }
                    return MeasurementTableText(back, sep);
                };
                const std::string written = MeasurementTableText(items, sep);
                const std::string again = savedAgain(written);
                EXPECT_TRUE(again == written) << firstDifference(written, again);
                // With a light among them: load, save, load, save.
                ItemPtr lit = computedItem(first, 380, whiteLed(380, 780, 2.5));
                items.insert(items.begin() + 3, lit.get());
                const std::string once = savedAgain(MeasurementTableText(items, sep));
                const std::string twice = savedAgain(once);
                EXPECT_TRUE(twice == once) << firstDifference(once, twice);
            }
        }
    }
}

TEST(SavedAgain, MeasurementFile) {
    TDraw draw(83);
    for (int n = 0; n < 40; ++n) {
        const char16_t* model = kModels[n % 5];
        for (const char sep : {'.', ','}) {
            SCOPED_TRACE(QString::fromUtf16(model).toStdString() + " " + std::to_string(n) +
                         " separator " + sep);
            const ItemPtr item = drawViewItem(draw, model, n % 2 == 0);
            const auto savedAgain = [&](const std::string& text) {
                const ItemPtr back(NewTankItem());
                EXPECT_TRUE(ReadMeasurementText(text, back.get(), 0));
                return MeasurementFileText(back.get(), sep);
            };
            const std::string written = MeasurementFileText(item.get(), sep);
            const std::string again = savedAgain(written);
            EXPECT_EQ(again, written);
            EXPECT_EQ(savedAgain(again), again);
        }
    }
}

}  // namespace
