// Files that read back as what was saved or loaded: the photon-flux table of
// a measurement file to its last row, spectrum texts whose rows lie outside
// the wavelengths the instruments measure, and texts holding a TAB, CR, LF
// or NUL in every line-based file.
#include <gtest/gtest.h>

#include <QString>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/capture/measure_dispatch.h"
#include "app/store/log_item.h"
#include "app/store/sp_tank_q.h"
#include "colour/photometry.h"
#include "colour/records.h"
#include "file_fixture.h"
#include "files/checker_result_file.h"
#include "files/file_readers.h"
#include "files/log_table.h"
#include "files/measurement_file.h"
#include "files/measurement_table.h"
#include "files/spectrum_text.h"
#include "files/text_codec.h"
#include "support/capture_sim_fixture.h"

namespace {

using namespace files_test;

// The line of a measurement text that begins with key and a TAB (without its
// line end); empty when there is none.
std::string lineOf(const std::string& text, const std::string& key) {
    const std::size_t at = text.find("\r\n" + key + "\t");
    if (at == std::string::npos) return {};
    const std::size_t end = text.find("\r\n", at + 2);
    return text.substr(at + 2, end - at - 2);
}

std::optional<float> lineValue(const std::string& text, const std::string& key) {
    const std::string line = lineOf(text, key);
    if (line.empty()) return std::nullopt;
    float v = 0.0f;
    const char* const first = line.data() + key.size() + 1;
    const auto [end, ec] = std::from_chars(first, line.data() + line.size(), v);
    if (ec != std::errc() || end != line.data() + line.size()) return std::nullopt;
    return v;
}

QString q(const char16_t* text) { return QString::fromUtf16(text); }

std::string umolKey(int nm) { return std::to_string(nm) + "nm(umol/(m^2*s))"; }
std::string mwKey(int nm) { return std::to_string(nm) + "nm(mW/m^2)"; }

// ---- The photon-flux table of a measurement file ----

// Each row is the flux of the band nm..nm+1, and the last row, whose band
// would lie past the spectrum's end, the flux density at its own wavelength:
// no row reads 0 where the light is not 0.
TEST(PpfdTable, EachRowIsItsBandsFluxAndTheLastOneTheFluxAtItsWavelength) {
    const struct { int first, last; } ranges[] = {{380, 780}, {350, 800}, {360, 760}};
    for (const auto& range : ranges) {
        SCOPED_TRACE(std::to_string(range.first) + ".." + std::to_string(range.last));
        const ItemPtr item =
            computedItem(u"HT500N", range.first, planck(2856, range.first, range.last, 40.0));
        const TMeasureResult& r = *item->Result;
        const std::string text = MeasurementFileText(item.get(), '.');
        for (int nm = range.first; nm <= range.last; ++nm) {
            const std::optional<float> flux = lineValue(text, umolKey(nm));
            const std::optional<float> mw = lineValue(text, mwKey(nm));
            ASSERT_TRUE(flux && mw) << nm;
            const float expected = nm < range.last ? SpcBandPhotonFlux(&r, nm, nm + 1) * r.PeakValue
                                                   : SpcPhotonFluxAt(*mw, nm);
            EXPECT_NEAR(*flux, expected, 1e-6f + 1e-6f * expected) << nm;
            EXPECT_GT(*flux, 0.0f) << nm;
        }
        EXPECT_FALSE(lineValue(text, umolKey(range.last + 1)));
    }
}

// A capture of a simulated HT500N, saved as the view page saves it.
class SavedHt500nCapture : public CaptureSimTest {};

TEST_F(SavedHt500nCapture, LastPhotonFluxRowHoldsTheFluxAtItsWavelength) {
    const int index = openIndex("HT500N");
    ASSERT_GE(index, 0);
    const ItemPtr item(NewTankItem());
    ASSERT_TRUE(MeasureDevice(index, item->Result, 1, 13, 1));
    CopyToField(item->Model, u"HT500N");
    CopyToField(item->SN, u"SIM00001");
    CopyToField(item->Time, u"2026/12/16_10:00:00");
    const std::string text = MeasurementFileText(item.get(), '.');
    // The rows as saved, for the record (--gtest_output=xml keeps them).
    for (const int nm : {779, 780}) {
        RecordProperty("mW_" + std::to_string(nm), lineOf(text, mwKey(nm)));
        RecordProperty("umol_" + std::to_string(nm), lineOf(text, umolKey(nm)));
    }
    const std::optional<float> mw780 = lineValue(text, mwKey(780));
    const std::optional<float> flux779 = lineValue(text, umolKey(779));
    const std::optional<float> flux780 = lineValue(text, umolKey(780));
    ASSERT_TRUE(mw780 && flux779 && flux780);
    ASSERT_GT(*mw780, 1.0f);
    // As the log's photon-flux columns give it: mW/(m^2 nm) x nm x 0.008359347 / 1000.
    const double density = static_cast<double>(*mw780) * 780.0 * 0.008359347 / 1000.0;
    EXPECT_NEAR(*flux780, density, 2e-6 + 1e-6 * density);
    EXPECT_GT(*flux779, 0.0f);
    EXPECT_NEAR(*flux780, *flux779, 0.1f * *flux779);  // a smooth light's neighbours
}

// ---- Spectrum rows outside the instruments' wavelengths ----

const QString kRoundTripDir = QStringLiteral(LUMORA_SOURCE_DIR "/tests/files/roundtrip/");

class LoadedSpectra : public ::testing::Test {
protected:
    void SetUp() override { InstallFileReaders(); }
    void TearDown() override { SetMeasurementFileReaders(nullptr); }
    TempFiles tmp;
};

// Damaged files once taken as a spectrum at 33,333,333 nm and at 0.5 nm,
// whose written copies read back as another spectrum or not at all: the
// view's load refuses them (its damaged-file message), in every unit.
TEST_F(LoadedSpectra, DamagedFilesAreRefusedByTheLoad) {
    for (const char* name : {"spectrum-row-at-33333333nm.txt", "spectrum-row-at-half-nm.txt"}) {
        SCOPED_TRACE(name);
        const QString path = kRoundTripDir + QString::fromLatin1(name);
        ASSERT_NE(TempFiles::readPath(path), "<missing>");
        for (const int unit : {0, 1, 2}) {
            TSPTankQMgr store;
            EXPECT_EQ(store.AddFromFile(path, unit), nullptr) << unit;
            const ItemPtr item(NewTankItem());
            EXPECT_FALSE(ReadSpectrumTextFile(path, item->Result, 0, unit)) << unit;
        }
        const ItemPtr item(NewTankItem());
        EXPECT_FALSE(ReadMeasurementFile(path, item.get(), 0));
    }
}

// What the load accepts, as a spectrum text or as a measurement file, is
// written and read back as the same item; rows outside 300..1100 nm are
// refused.
TEST_F(LoadedSpectra, WhatTheLoadAcceptsReadsBackAsTheSameItem) {
    const std::string kMeasurementHead = "\r\nSerial\nLambdaPV\t4\n";
    const struct {
        const char* rows;
        bool accepted;
    } cases[] = {
        {"300\t1.5\n700\t2.5\n1100\t0.5\n", true},
        {"380.5\t1.5\n381.25\t2.5\n382.75\t0.5\n", true},
        {"380\t0\n381\t0\n", true},
        {"299.9\t1.5\n700\t2.5\n", false},
        {"700\t2.5\n1100.5\t1.5\n", false},
        {"0.5\t0\n", false},
        {"33333333\t0\n", false},
        {"-380\t2\n", false},
    };
    for (const auto& c : cases) {
        for (const bool measurement : {false, true}) {
            const std::string text = (measurement ? kMeasurementHead : "Spectrum\n") + c.rows;
            SCOPED_TRACE(text);
            TSPTankQMgr store;
            const QString path = tmp.write(QStringLiteral("loaded.txt"), text);
            TSPTankItem* loaded = store.AddFromFile(path, 1);
            ASSERT_EQ(loaded != nullptr, c.accepted);
            if (!loaded) continue;
            const QString saved = tmp.path(QStringLiteral("saved.txt"));
            ASSERT_TRUE(WriteMeasurementFile(saved, loaded, '.'));
            TSPTankItem* back = store.AddFromFile(saved, 1);
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(FieldText(back->Model), FieldText(loaded->Model));
            EXPECT_EQ(FieldText(back->SN), FieldText(loaded->SN));
            EXPECT_EQ(FieldText(back->Time), FieldText(loaded->Time));
            const TSpectrum& a = *loaded->Result->Spectrum;
            const TSpectrum& b = *back->Result->Spectrum;
            ASSERT_EQ(b.Count, a.Count);
            EXPECT_EQ(b.StartNm, a.StartNm);
            EXPECT_EQ(b.EndNm, a.EndNm);
            for (int i = 0; i < a.Count; ++i) {
                const float x = a.Values[i] * loaded->Result->PeakValue;
                EXPECT_NEAR(b.Values[i] * back->Result->PeakValue, x, 1e-6f + 1e-6f * x) << i;
            }
            // Saved again and loaded, the same item to the byte: the
            // spectrum read back is the spectrum written.
            const QString again = tmp.path(QStringLiteral("again.txt"));
            ASSERT_TRUE(WriteMeasurementFile(again, back, '.'));
            TSPTankItem* third = store.AddFromFile(again, 1);
            ASSERT_NE(third, nullptr);
            EXPECT_EQ(MeasurementFileText(third, '.'), MeasurementFileText(back, '.'));
        }
    }
}

// A dim light (peak 4e-5 mW/(m^2 nm)) reads back with its spectrum and the
// quantities of it, from the measurement file and from the table.
TEST(DimLight, MeasurementFileAndTableKeepItsSpectrum) {
    const ItemPtr item = computedItem(u"HT500N", 380, whiteLed(380, 780, 4.0e-5));
    const TMeasureResult& r = *item->Result;
    const ItemPtr one(NewTankItem());
    ASSERT_TRUE(ReadMeasurementText(MeasurementFileText(item.get(), '.'), one.get(), 0));
    TSPTankItems rows;
    ASSERT_TRUE(ReadMeasurementTable(MeasurementTableText({item.get()}, ','), false, rows));
    ASSERT_EQ(rows.size(), 1u);
    for (const TMeasureResult* back : {one->Result, rows[0]->Result}) {
        ASSERT_EQ(SpcValidCount(back->Spectrum), 401);
        EXPECT_NEAR(back->PeakValue, r.PeakValue, 1e-5 * r.PeakValue);
        for (int i = 0; i < 401; ++i) {
            const float want = r.Spectrum->Values[i] * r.PeakValue;
            EXPECT_NEAR(back->Spectrum->Values[i] * back->PeakValue, want, 1e-5f * want) << i;
        }
        EXPECT_EQ(back->Cct, r.Cct);
        EXPECT_NEAR(back->BlueRatio, r.BlueRatio, 1e-5f);
        EXPECT_NEAR(back->Lux, r.Lux, 1e-5f * r.Lux);
    }
}

// A purple grow light (660 + 450 nm, 3:1): its complementary wavelength is
// negative, and it has no CCT, Duv or rendering index. The measurement file,
// the table and the log write those as they are and read them back the same.
TEST(PurpleLight, ComplementaryWavelengthAndNoValuesReadBack) {
    std::vector<double> mw;
    for (int nm = 380; nm <= 780; ++nm)
        mw.push_back(3.0 * std::exp(-0.5 * std::pow((nm - 660.0) / 8.5, 2)) +
                     std::exp(-0.5 * std::pow((nm - 450.0) / 8.5, 2)));
    const ItemPtr item = computedItem(u"HT500N", 380, mw);
    const TMeasureResult& r = *item->Result;
    ASSERT_EQ(r.DominantWl, -559.0f);
    ASSERT_EQ(r.Cct, 0u);
    ASSERT_EQ(r.Duv, kNotAvailable);
    ASSERT_EQ(r.CriRa, kNotAvailable);
    const auto expectKept = [&r](const TQuantities& back) {
        EXPECT_EQ(back.DominantWl, r.DominantWl);
        EXPECT_NEAR(back.Purity, r.Purity, 1e-6f);
        EXPECT_EQ(back.Cct, 0u);
        EXPECT_EQ(back.Duv, kNotAvailable);
        EXPECT_EQ(back.CriRa, kNotAvailable);
        EXPECT_EQ(back.Rf, kNotAvailable);
        EXPECT_EQ(back.CqsQa, kNotAvailable);
    };
    const std::string file = MeasurementFileText(item.get(), '.');
    EXPECT_EQ(lineOf(file, "LambdaD(nm)"), "LambdaD(nm)\t-559");
    EXPECT_EQ(lineOf(file, "CCT(K)"), "CCT(K)\t-999");
    const ItemPtr one(NewTankItem());
    ASSERT_TRUE(ReadMeasurementText(file, one.get(), 0));
    expectKept(*one->Result);
    TSPTankItems rows;
    ASSERT_TRUE(ReadMeasurementTable(MeasurementTableText({item.get()}, ','), false, rows));
    ASSERT_EQ(rows.size(), 1u);
    expectKept(*rows[0]->Result);
    const std::unique_ptr<TLogTankItem> logged = LogItemOf(item);
    const TLogColumns columns = LogTableColumns(*logged, 0);
    std::string log;
    AppendLogHeader(log, columns);
    ASSERT_TRUE(AppendLogRow(log, columns, *logged, '.'));
    TLogTankItems logRows;
    ASSERT_EQ(ReadLogTable(log, logRows), kLogReadDone);
    ASSERT_EQ(logRows.size(), 1u);
    expectKept(logRows[0]->Result);
}

// ---- Texts that hold a TAB, CR, LF or NUL ----

// Each character that would move a cell, split a line or end a field.
QString awkward(int k, const QString& around) {
    static const char16_t kBreaks[][3] = {u"\t", u"\r", u"\n", u"\r\n", {u'\0'}, u"\t\r"};
    const char16_t* b = kBreaks[k % std::size(kBreaks)];
    const qsizetype n =
        b[0] == u'\0' ? 1 : static_cast<qsizetype>(std::char_traits<char16_t>::length(b));
    return around.left(1) + QString(reinterpret_cast<const QChar*>(b), n) + around.mid(1);
}
constexpr int kAwkwardKinds = 6;

// The texts of an item, and the item whose texts are those as its files
// hold them (LineText of what its fields keep).
struct TTexts {
    QString model, sn, id, time, memo;
};
void setTexts(TSPTankItem& item, const TTexts& t) {
    CopyToField(item.Model, t.model);
    CopyToField(item.SN, t.sn);
    SetIdText(item.Result->IdText, t.id);
    CopyToField(item.Time, t.time);
    CopyToField(item.Memo, t.memo);
}
TTexts textsOf(const TSPTankItem& item) {
    return {FieldText(item.Model), FieldText(item.SN),
            DecodeIdText(std::string_view(
                item.Result->IdText, strnlen(item.Result->IdText, sizeof item.Result->IdText))),
            FieldText(item.Time), FieldText(item.Memo)};
}
// LineText of the text, and the blanks around it dropped as the readers
// drop them (a text of one blank stays).
QString heldText(const QString& text) {
    QString held = LineText(text);
    qsizetype from = 0, to = held.size();
    while (from < to && held[from] == u' ') ++from;
    while (to > from && held[to - 1] == u' ') --to;
    return held == u" " ? held : held.mid(from, to - from);
}
TTexts asFilesHoldThem(const TTexts& t) {
    return {heldText(t.model), heldText(t.sn), heldText(t.id), heldText(t.time), heldText(t.memo)};
}
void expectTexts(const TTexts& got, const TTexts& want) {
    EXPECT_EQ(got.model.toStdString(), want.model.toStdString());
    EXPECT_EQ(got.sn.toStdString(), want.sn.toStdString());
    EXPECT_EQ(got.id.toStdString(), want.id.toStdString());
    EXPECT_EQ(got.time.toStdString(), want.time.toStdString());
    EXPECT_EQ(got.memo.toStdString(), want.memo.toStdString());
}

// Every text of a measurement file and a measurement table: the file is the
// one of the same item with its texts as LineText gives them, byte for byte,
// so every other value reads back unchanged, and the texts read back so.
TEST(TextsInLines, MeasurementFileAndTableWriteEachTextOnItsLine) {
    for (int k = 0; k < kAwkwardKinds; ++k) {
        for (const char16_t* model : {u"HT500N", u"LQM800"}) {
            SCOPED_TRACE(std::to_string(k) + " " + QString::fromUtf16(model).toStdString());
            const ItemPtr item = computedItem(model, 380, whiteLed(380, 780, 2.5));
            setTexts(*item, {awkward(k, QString::fromUtf16(model)), awkward(k, q(u"B7654321")),
                             awkward(k, q(u"Bench 3")), awkward(k, q(u"2024/11/02_08:30:00")),
                             awkward(k, q(u"kitchen lamp"))});
            const TTexts clean = asFilesHoldThem(textsOf(*item));
            const ItemPtr plain = computedItem(model, 380, whiteLed(380, 780, 2.5));
            setTexts(*plain, clean);

            const std::string file = MeasurementFileText(item.get(), '.');
            EXPECT_EQ(file, MeasurementFileText(plain.get(), '.'));
            const ItemPtr back(NewTankItem());
            ASSERT_TRUE(ReadMeasurementText(file, back.get(), 0));
            expectTexts(textsOf(*back), clean);
            EXPECT_EQ(back->Result->IntegrationTime, item->Result->IntegrationTime);
            EXPECT_EQ(SpcValidCount(back->Result->Spectrum), 401);

            const std::string table = MeasurementTableText({item.get()}, '.');
            EXPECT_EQ(table, MeasurementTableText({plain.get()}, '.'));
            TSPTankItems rows;
            ASSERT_TRUE(ReadMeasurementTable(table, false, rows));
            ASSERT_EQ(rows.size(), 1u);
            expectTexts(textsOf(*rows[0]), clean);
        }
    }
}

// A measurement file whose texts hold a lone CR (before other bytes and
// before the line end) is loaded with those as blanks, as its written copy
// holds them (one at a text's end dropped with the blanks around it), and a
// key line takes its first value cell (what follows a
// further TAB is a note beside it): the copy reads back as the same item.
TEST(TextsInLines, LoadedTextsAreWrittenAndReadBackAsThemselves) {
    const std::string file =
        "Model Name\tHT\r500N\r\nSerial Number\tA1\t23\r\nID\tL\ramp\r\n"
        "Time\t2024/03/05\r14:07:09\r\nMemo\tx\ry\r\r\nLambdaPV\t4\r\n"
        "380\t1\r\n381\t2\r\n382\t1\r\n";
    const ItemPtr loaded(NewTankItem());
    ASSERT_TRUE(ReadMeasurementText(file, loaded.get(), 0));
    expectTexts(textsOf(*loaded),
                {q(u"HT 500N"), q(u"A1"), q(u"L amp"), q(u"2024/03/05_14:07:09"), q(u"x y")});
    const std::string written = MeasurementFileText(loaded.get(), '.');
    const ItemPtr back(NewTankItem());
    ASSERT_TRUE(ReadMeasurementText(written, back.get(), 0));
    expectTexts(textsOf(*back), textsOf(*loaded));
    EXPECT_EQ(MeasurementFileText(back.get(), '.'), written);

    // A table's cells likewise.
    loaded->State = 1;  // a ticked row
    const std::string table = MeasurementTableText({loaded.get()}, '.');
    std::string damaged = table;
    const std::size_t at = damaged.find("HT 500N");
    ASSERT_NE(at, std::string::npos);
    damaged[at + 2] = '\r';
    TSPTankItems rows;
    ASSERT_TRUE(ReadMeasurementTable(damaged, false, rows));
    ASSERT_EQ(rows.size(), 1u);
    rows[0]->State = 1;
    EXPECT_EQ(MeasurementTableText({rows[0].get()}, '.'), table);
}

// The texts of every log file kind (the whole log of each kind and the
// temporary file): written as one cell each, and read back so, with every
// other cell unchanged.
TEST(TextsInLines, LogFilesWriteEachTextAsOneCell) {
    for (int k = 0; k < kAwkwardKinds; ++k) {
        SCOPED_TRACE(k);
        const ItemPtr lit = computedItem(u"HT500N", 380, whiteLed(380, 780, 2.5));
        const std::unique_ptr<TLogTankItem> item = LogItemOf(lit);
        const std::unique_ptr<TLogTankItem> plain = LogItemOf(lit);
        CopyToField(item->Model, awkward(k, q(u"HT500N")));
        CopyToField(item->SN, awkward(k, q(u"B7654321")));
        SetIdText(item->Result.IdText, awkward(k, q(u"Bench 3")));
        CopyToField(item->Time, awkward(k, q(u"2024/11/02_08:30:00")));
        item->Memo = awkward(k, q(u"kitchen lamp"));
        CopyToField(plain->Model, LineText(FieldText(item->Model)));
        CopyToField(plain->SN, LineText(FieldText(item->SN)));
        SetIdText(
            plain->Result.IdText,
            LineText(DecodeIdText(std::string_view(
                item->Result.IdText, strnlen(item->Result.IdText, sizeof item->Result.IdText)))));
        CopyToField(plain->Time, LineText(FieldText(item->Time)));
        plain->Memo = LineText(item->Memo);
        for (const int kind : {0, 1, 2, -1}) {
            SCOPED_TRACE(kind);
            const auto text = [&](const TLogTankItem& row) {
                const TLogColumns columns =
                    kind < 0 ? TemporaryLogColumns(row) : LogTableColumns(row, kind);
                std::string out;
                AppendLogHeader(out, columns);
                EXPECT_TRUE(AppendLogRow(out, columns, row, '.'));
                return out;
            };
            const std::string written = text(*item);
            EXPECT_EQ(written, text(*plain));
            TLogTankItems rows;
            ASSERT_EQ(ReadLogTable(written, rows), kLogReadDone);
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(FieldText(rows[0]->Model), FieldText(plain->Model));
            EXPECT_EQ(FieldText(rows[0]->SN), FieldText(plain->SN));
            EXPECT_EQ(FieldText(rows[0]->Time), FieldText(plain->Time));
            EXPECT_EQ(rows[0]->Memo, plain->Memo);
        }
    }
}

// The checker's result file: a row's texts as one field each.
TEST(TextsInLines, CheckerResultWritesEachTextAsOneField) {
    for (int k = 0; k < kAwkwardKinds; ++k) {
        SCOPED_TRACE(k);
        TCheckerResult result;
        result.Rows.push_back({awkward(k, q(u"CCT")), awkward(k, q(u"5234K")),
                               awkward(k, q(u"5000")), awkward(k, q(u"6000")), true});
        result.Rows.push_back({q(u"LUX"), q(u"N/A"), q(u"1"), q(u"2"), false});
        result.Memo = q(u"Line 1\nline 2");
        TCheckerResult plain = result;
        for (QString* text :
             {&plain.Rows[0].Name, &plain.Rows[0].Value, &plain.Rows[0].Min, &plain.Rows[0].Max})
            *text = LineText(*text);
        const QByteArray bytes = CheckerResultText(result);
        EXPECT_EQ(bytes, CheckerResultText(plain));
        TCheckerResult back;
        ASSERT_TRUE(ReadCheckerResultText(bytes, &back));
        EXPECT_EQ(back, plain);
    }
}

}  // namespace
