#include "files/log_table.h"

#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/store/log_item.h"
#include "app/store/quantity_text.h"
#include "base/cell_text.h"
#include "file_fixture.h"
#include "files/measurement_table.h"
#include "files/reader_steps.h"
#include "support/narrowed_affinity.h"
#include "support/saved_text_changes.h"

namespace {

using namespace files_test;

using LogPtr = std::unique_ptr<TLogTankItem>;

LogPtr logItem(const ItemPtr& src) { return LogItemOf(src); }

LogPtr fixedLog(const char16_t* model, int startNm = 380, int endNm = 780) {
    return logItem(fixedItem(model, startNm, endNm));
}

struct LogList {
    TLogTankItems items;
};

std::string writeLog(const TempFiles& tmp, const std::vector<TLogTankItem*>& items, int kind,
                     char sep = '.') {
    const QString path = tmp.path(QStringLiteral("log.txt"));
    EXPECT_TRUE(WriteLogTableFile(path, items, kind, sep));
    return TempFiles::readPath(path);
}

int lineCount(const std::string& text) {
    int n = 0;
    for (std::size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", p + 2))
        ++n;
    return n;
}

// Every line ends with TAB CR LF and no lone LF or CR.
void expectLineEnds(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ASSERT_TRUE(i >= 2 && text[i - 1] == '\r' && text[i - 2] == '\t') << "at " << i;
        }
        if (text[i] == '\r') {
            ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n');
        }
    }
    ASSERT_TRUE(text.size() >= 3 && text.substr(text.size() - 3) == "\t\r\n");
}

const char* const kNamed53[] = {"Model Name",  "Serial Number",
                                "Id",          "Time",
                                "Memo",        "Lv(nits)",
                                "fc",          "CCT(K)",
                                "Duv",         "I-Time(us)",
                                "x",           "y",
                                "x10",         "y10",
                                "u'",          "v'",
                                "u'10",        "v'10",
                                "deltax",      "deltay",
                                "deltau'",     "deltav'",
                                "LambdaP(nm)", "LambdaPValue(mW/m^2)",
                                "LambdaD(nm)", "X",
                                "Y",           "Z",
                                "S/P",         "Purity(%)",
                                "CRI",         "R1",
                                "R2",          "R3",
                                "R4",          "R5",
                                "R6",          "R7",
                                "R8",          "R9",
                                "R10",         "R11",
                                "R12",         "R13",
                                "R14",         "R15",
                                "CQS",         "GAI",
                                "TLCI",        "Rf",
                                "Rg",          "IRR",
                                "BL%"};
const char* const kPlant10[] = {"PFD",    "PFD-UV",        "PFD-B",          "PFD-G",      "PFD-R",
                                "PFD-FR", "PFD-B:G ratio", "PFD-R:FR ratio", "PFD-custom", "PPFD"};

TEST(LogTableFile, HeadersOfTheWholeLogByModelAndKind) {
    TempFiles tmp;
    struct Case {
        const char16_t* model;
        int kind;
        const char* golden;
        int named;     // named titles
        int spectrum;  // spectrum titles
        const char* firstSpectrum;
    };
    const Case cases[] = {
        {u"RX410N", 0, "log_kind0_rx410n.txt", 53, 0, nullptr},
        {u"HT300N", 1, "log_kind1_ht300n.txt", 63, 401, "380nm(mW/m^2)"},
        {u"WN004", 1, "log_kind1_wn004.txt", 54, 401, "380nm(mW/m^2)"},
        {u"HT300N", 2, "log_kind2_ht300n.txt", 63, 401, "380nm(umolm-2s-1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        LogPtr a = fixedLog(c.model);
        LogPtr b = fixedLog(c.model);
        b->Memo = QString::fromUtf16(u"second row");
        b->Result.Cct = 6504;
        const std::string text = writeLog(tmp, {a.get(), b.get()}, c.kind);
        expectGolden(c.golden, text);
        expectLineEnds(text);
        EXPECT_EQ(lineCount(text), 3);
        const auto head = cellsOfLine(text, 0);
        ASSERT_EQ(head.size(), static_cast<std::size_t>(c.named + c.spectrum));
        for (int i = 0; i < 53; ++i) EXPECT_EQ(head[i], kNamed53[i]);
        const bool plant = c.named == 63;
        for (const char* t : kPlant10)
            EXPECT_EQ(std::count(head.begin(), head.end(), t), plant ? 1 : 0) << t;
        EXPECT_EQ(std::count(head.begin(), head.end(), "Pct Flicker"),
                  std::u16string_view(c.model) == u"WN004" ? 1 : 0);
        if (c.spectrum) {
            EXPECT_EQ(head[c.named], c.firstSpectrum);
            EXPECT_EQ(head.back(),
                      std::string("780") + (c.kind == 2 ? "nm(umolm-2s-1)" : "nm(mW/m^2)"));
        }
        for (int line = 1; line <= 2; ++line)
            EXPECT_EQ(cellsOfLine(text, line).size(), head.size());
        // The file's own first bytes, as the reader checks them.
        EXPECT_EQ(text.substr(0, 5), "Model");
        EXPECT_EQ(text[11], 'S');
    }
}

TEST(LogTableFile, KindZeroReadsEveryKnownQuantityBackFromItsCell) {
    TempFiles tmp;
    LogPtr a = fixedLog(u"HT300N");
    a->Result.Xyz[2] = kNotAvailable;  // -999 is written and read as it is
    a->Result.PctFlicker = 0.0f;
    a->Memo = QString::fromUtf16(u"north wall, 2 m");
    CopyToField(a->Time, u"20240506123456");  // the compact time form
    const std::string text = writeLog(tmp, {a.get()}, 0);
    const auto row = cellsOfLine(text, 1);
    EXPECT_EQ(row[3], "2024/05/06_12:34:56");
    EXPECT_EQ(row[27], "-999.000000");

    LogList read;
    ASSERT_EQ(ReadLogTableFile(tmp.path(QStringLiteral("log.txt")), read.items), kLogReadDone);
    ASSERT_EQ(read.items.size(), 1u);
    const TLogTankItem& b = *read.items[0];
    EXPECT_EQ(FieldText(b.Model), u"HT300N");
    EXPECT_EQ(FieldText(b.SN), u"A1234567");
    EXPECT_EQ(b.Memo, u"north wall, 2 m");
    EXPECT_EQ(FieldText(b.Time), u"2024/05/06_12:34:56");
    EXPECT_STREQ(b.Result.IdText, "Lamp 7");
    EXPECT_EQ(b.Result.TimeInMicroseconds, 1);
    EXPECT_EQ(b.State, 0);
    EXPECT_EQ(b.Live, 0);
    EXPECT_TRUE(b.Name.isEmpty());
    // Every column comes back ("BL%" among them); so do the ratios and the
    // custom band, which a row without a spectrum cannot compute again.
    for (const char* name :
         {"I-Time", "x",      "y",       "u'",      "v'",      "x10",      "y10",     "u'10",
          "v'10",   "CCT",    "LUX",     "fc",      "LambdaP", "LambdaPV", "LambdaD", "Duv",
          "deltax", "deltay", "deltau'", "deltav'", "Purity",  "PPFD",     "PFD-UV",  "PFD-B",
          "PFD-G",  "PFD-R",  "PFD-FR",  "PFD",     "X",       "Y",        "Z",       "TLCI",
          "CQS",    "GAI",    "S/P",     "Rf",      "Rg",      "IRR",      "CRI",     "R1",
          "R9",     "R15",    "BL%"}) {
        EXPECT_NEAR(LogItemQuantityValue(name, &b), LogItemQuantityValue(name, a.get()), 6e-5)
            << name;
    }
    for (const char* name : {"BL%", "PFD-B:G ratio", "PFD-R:FR ratio", "PFD-custom"}) {
        ASSERT_NE(LogItemQuantityValue(name, a.get()), 0.0f) << name;
        EXPECT_NEAR(LogItemQuantityValue(name, &b), LogItemQuantityValue(name, a.get()), 6e-5)
            << name;
    }
    // The next save writes the same row.
    const std::string again = writeLog(tmp, {read.items[0].get()}, 0);
    EXPECT_EQ(cellsOfLine(again, 1), row);
}

TEST(LogTableFile, KindTwoCellsArePhotonFluxAndReadBackToTheMilliwattSpectrum) {
    // umol/J per nm from the CODATA 2018 exact constants: a spectral value
    // in mW/(m^2 nm) at lambda nm is value * lambda * 1e-6 / (h c N_A)
    // umol/(m^2 s nm).
    const double h = 6.62607015e-34, c = 299792458.0, na = 6.02214076e23;
    const double perMwNm = 1e-6 / (h * c * na);
    EXPECT_NEAR(perMwNm, 8.35935e-6, 1e-11);

    TempFiles tmp;
    ItemPtr src = computedItem(u"HT300N", 380, whiteLed(380, 780, 25.0));
    LogPtr a = logItem(src);
    const std::string text = writeLog(tmp, {a.get()}, 2);
    const auto head = cellsOfLine(text, 0);
    const auto row = cellsOfLine(text, 1);
    const std::size_t first = 63;
    ASSERT_EQ(row.size(), first + 401);
    const std::vector<double> mw = whiteLed(380, 780, 25.0);
    for (int i = 0; i <= 400; ++i) {
        const double cell = std::stod(row[first + i]);
        const double mwValue = a->Result.Spectrum.Values[i] * a->Result.PeakValue;
        EXPECT_NEAR(cell, mwValue * (380 + i) * perMwNm, 5e-7 + 1e-6 * std::fabs(cell)) << 380 + i;
    }

    LogList read;
    ASSERT_EQ(ReadLogTableFile(tmp.path(QStringLiteral("log.txt")), read.items), kLogReadDone);
    ASSERT_EQ(read.items.size(), 1u);
    const TLogResult& b = read.items[0]->Result;
    ASSERT_EQ(b.Spectrum.StartNm, 380.0f);
    ASSERT_EQ(b.Spectrum.EndNm, 780.0f);
    for (int i = 0; i <= 400; i += 5) {
        // A six-decimal umol cell holds the mW value to 5e-7 / (lambda * 8.36e-6).
        const double tol = 5e-7 / ((380 + i) * perMwNm) + 1e-5 * mw[i];
        EXPECT_NEAR(b.Spectrum.Values[i] * b.PeakValue, mw[i], tol) << 380 + i;
    }
    // Quantities are recomputed from the spectrum: the same light.
    EXPECT_NEAR(static_cast<double>(b.Cct), static_cast<double>(src->Result->Cct), 2.0);
    EXPECT_NEAR(b.Lux, src->Result->Lux, 1e-3 * src->Result->Lux);
    EXPECT_EQ(b.IntegrationTime, 123456);
    EXPECT_FLOAT_EQ(b.PctFlicker, 0.0f);  // HT300N has no flicker column
}

TEST(LogTableFile, KindOneSpectrumAndKeptCellsReadBack) {
    TempFiles tmp;
    ItemPtr src = computedItem(u"WN004", 380, planck(2856.0, 380, 780, 40.0));
    LogPtr a = logItem(src);
    const std::string text = writeLog(tmp, {a.get()}, 1, ',');
    LogList read;
    ASSERT_EQ(ReadLogTableFile(tmp.path(QStringLiteral("log.txt")), read.items), kLogReadDone);
    const TLogResult& b = read.items.at(0)->Result;
    for (int i = 0; i <= 400; i += 10)
        EXPECT_NEAR(b.Spectrum.Values[i] * b.PeakValue,
                    a->Result.Spectrum.Values[i] * a->Result.PeakValue, 1e-5)
            << 380 + i;
    EXPECT_NEAR(b.PctFlicker, 0.0425f, 1e-6);
    EXPECT_EQ(b.IntegrationTime, 123456);
    EXPECT_STREQ(b.IdText, "Bench 3");
    EXPECT_NEAR(b.Rf, a->Result.Rf, 0.05);
    EXPECT_NEAR(b.CriRa, a->Result.CriRa, 0.05);
}

// The named cells of an item's row as a file without a spectrum holds them.
std::vector<std::string> namedCells(const TLogTankItem& item) {
    const TLogColumns columns = LogTableColumns(item, 0);
    std::string text;
    AppendLogHeader(text, columns);
    EXPECT_TRUE(AppendLogRow(text, columns, item, '.'));
    return cellsOfLine(text, 1);
}

// A row read from a file without a spectrum holds none. Saved with the
// spectrum, in either unit, it reads back as it was: its own LambdaP,
// LambdaPV, X, Y, Z and every other cell, not the quantities of a dark
// spectrum. A list of such rows only gets no spectrum columns; beside rows
// with a spectrum, first or not, its spectrum cells are empty.
TEST(LogTableFile, RowsWithoutSpectrumSavedWithSpectrumReadBackAsTheyWere) {
    TempFiles tmp;
    LogPtr a = fixedLog(u"HT300N");
    LogPtr b = fixedLog(u"HT300N");
    b->Memo = QString::fromUtf16(u"second row");
    b->Result.PeakWl = 455.0f;
    b->Result.Xyz[0] = 12.25f;
    const std::string plain = writeLog(tmp, {a.get(), b.get()}, 0);
    LogList loaded;
    ASSERT_EQ(ReadLogTable(plain, loaded.items), kLogReadDone);
    ASSERT_EQ(loaded.items.size(), 2u);
    TLogTankItem* const without[] = {loaded.items[0].get(), loaded.items[1].get()};
    for (const TLogTankItem* item : without) EXPECT_EQ(SpcValidCount(&item->Result.Spectrum), 0);
    LogPtr lit = fixedLog(u"HT300N");
    LogPtr lit2 = fixedLog(u"HT300N");
    lit2->Result.PeakValue = 0.0037f;  // a dim light

    struct Case {
        const char* what;
        std::vector<TLogTankItem*> items;
        const char* golden;  // of kind 1
    };
    const Case cases[] = {
        {"rows without a spectrum only", {without[0], without[1]}, nullptr},
        {"first, before rows with one",
         {without[0], lit.get(), without[1], lit2.get()},
         "log_kind1_rows_without_spectrum.txt"},
        {"after a row with one", {lit.get(), without[1], without[0]}, nullptr},
    };
    for (const Case& c : cases) {
        for (const int kind : {1, 2}) {
            SCOPED_TRACE(std::string(c.what) + ", kind " + std::to_string(kind));
            const std::string text = writeLog(tmp, c.items, kind);
            if (c.golden && kind == 1) expectGolden(c.golden, text);
            const auto head = cellsOfLine(text, 0);
            const std::size_t named = 63;
            const bool anySpectrum = c.items.size() > 2;
            if (!anySpectrum) {
                EXPECT_TRUE(text == plain) << "spectrum columns written";
            }
            LogList read;
            ASSERT_EQ(ReadLogTable(text, read.items), kLogReadDone);
            ASSERT_EQ(read.items.size(), c.items.size());
            // The view page's table reader takes the file too (in mW/m^2).
            TSPTankItems table;
            if (kind == 1) {
                ASSERT_TRUE(ReadMeasurementTable(text, false, table));
            }
            for (std::size_t i = 0; i < c.items.size(); ++i) {
                SCOPED_TRACE(i);
                const TLogTankItem& back = *read.items[i];
                const auto row = cellsOfLine(text, static_cast<int>(i) + 1);
                ASSERT_EQ(row.size(), head.size());
                const bool rowWithout = c.items[i] == without[0] || c.items[i] == without[1];
                if (!rowWithout) {
                    EXPECT_EQ(SpcValidCount(&back.Result.Spectrum), 401);
                    continue;
                }
                EXPECT_EQ(std::count(row.begin() + named, row.end(), ""),
                          static_cast<std::ptrdiff_t>(row.size() - named));
                EXPECT_EQ(SpcValidCount(&back.Result.Spectrum), 0);
                EXPECT_EQ(namedCells(back), namedCells(*c.items[i]));
                const TLogTankItem& was = *c.items[i];
                for (const char* name : {"LambdaP", "LambdaPV", "X", "Y", "Z", "CCT", "PFD-custom"})
                    EXPECT_EQ(LogItemQuantityValue(name, &back), LogItemQuantityValue(name, &was))
                        << name;
                if (kind != 1) continue;
                const TMeasureResult& inTable = *table.at(i)->Result;
                EXPECT_EQ(inTable.PeakWl, was.Result.PeakWl);
                EXPECT_EQ(inTable.PeakValue, was.Result.PeakValue);
                EXPECT_EQ(inTable.Xyz[0], was.Result.Xyz[0]);
                EXPECT_EQ(inTable.Xyz[2], was.Result.Xyz[2]);
            }
        }
    }
    EXPECT_EQ(LogItemQuantityValue("LambdaP", without[1]), 455.0f);
    EXPECT_EQ(LogItemQuantityValue("LambdaPV", without[1]), 12.5f);
}

// Random lights, dim to bright (their spectra from 1e-4 to 1e3 mW/(m^2 nm),
// given to the float), read, saved with the spectrum in either unit and
// decimal separator, and read back: every cell reads back as it was written,
// the quantities computed again from the spectrum read back among them.
// Six-decimal cells rounded a dim light's spectrum, in photon units (about
// 1/200 of the mW value) most of all, and the quantities moved with it (R7
// -3.1956 to -3.2046).
TEST(LogTableFile, RandomLightsSavedWithSpectrumReadBackAsWritten) {
    std::mt19937 random(20240611);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::string input;
    for (int n = 0; n < 24; ++n) {
        const double scale = std::pow(10.0, -4.0 + 7.0 * u(random));
        const double c1 = 400 + 350 * u(random), w1 = 5 + 80 * u(random);
        const double c2 = 400 + 350 * u(random), w2 = 5 + 80 * u(random), h2 = 0.5 * u(random);
        LogPtr light = fixedLog(u"HT300N");
        if (n == 0) AppendLogHeader(input, LogTableColumns(*light, 1));
        std::string row;
        ASSERT_TRUE(AppendLogRow(row, LogTableColumns(*light, 0), *light, '.'));
        row.resize(row.size() - 2);  // the named cells, without the line end
        for (int nm = 380; nm <= 780; ++nm) {
            const double g1 = std::exp(-0.5 * std::pow((nm - c1) / w1, 2));
            const double g2 = h2 * std::exp(-0.5 * std::pow((nm - c2) / w2, 2));
            char cell[64];
            const float mw = static_cast<float>(scale * (g1 + g2 + 0.01 * u(random)));
            row.append(cell,
                       std::to_chars(cell, cell + sizeof cell, mw, std::chars_format::fixed).ptr);
            row += '\t';
        }
        input += row + "\r\n";
    }
    LogList lights;
    ASSERT_EQ(ReadLogTable(input, lights.items), kLogReadDone);
    ASSERT_EQ(lights.items.size(), 24u);
    const auto write = [](const TLogTankItems& items, int kind, char sep) {
        const TLogColumns columns = LogTableColumns(*items.front(), kind);
        std::string text;
        AppendLogHeader(text, columns);
        for (const auto& item : items) EXPECT_TRUE(AppendLogRow(text, columns, *item, sep));
        return text;
    };
    for (const int kind : {1, 2}) {
        for (const char sep : {'.', ','}) {
            SCOPED_TRACE(std::string("kind ") + std::to_string(kind) + ", separator " + sep);
            const std::string saved = write(lights.items, kind, sep);
            LogList back;
            ASSERT_EQ(ReadLogTable(saved, back.items), kLogReadDone);
            const std::string again = write(back.items, kind, sep);
            const auto head = cellsOfLine(saved, 0);
            int differ = 0;
            for (int line = 1; line <= 24 && differ < 8; ++line) {
                const auto was = cellsOfLine(saved, line);
                const auto is = cellsOfLine(again, line);
                ASSERT_EQ(was.size(), is.size());
                for (std::size_t k = 0; k < was.size() && differ < 8; ++k) {
                    if (was[k] == is[k]) continue;
                    ++differ;
                    ADD_FAILURE() << "row " << line << " " << head[k] << ": " << was[k] << " -> "
                                  << is[k];
                }
            }
        }
    }
}

TEST(LogTableFile, RowsOfOtherModelsWriteExactlyTheHeadersColumns) {
    TempFiles tmp;
    LogPtr plant = fixedLog(u"HT300N");            // plant group, 380-780, us
    LogPtr other = fixedLog(u"RX410N", 360, 760);  // no plant group, ms
    other->Result.TimeInMicroseconds = 0;
    other->Result.IntegrationTime = 25;
    const std::string text = writeLog(tmp, {plant.get(), other.get()}, 1);
    const auto head = cellsOfLine(text, 0);
    const auto row = cellsOfLine(text, 2);
    ASSERT_EQ(row.size(), head.size());
    auto at = [&](const char* title) {
        return row[std::find(head.begin(), head.end(), title) - head.begin()];
    };
    EXPECT_EQ(at("PFD"), "-999.000000");
    EXPECT_EQ(at("PFD-custom"), "-999.000000");
    EXPECT_EQ(at("I-Time(us)"), "25000.000000");  // in the header's unit
    // Its own values at the header's wavelengths, 0 beyond its range.
    const float peak = other->Result.PeakValue;
    std::string expected;
    EXPECT_EQ(at("380nm(mW/m^2)"),
              FileFixedExact(expected, other->Result.Spectrum.Values[20] * peak, '.'));
    EXPECT_EQ(at("760nm(mW/m^2)"),
              FileFixedExact(expected, other->Result.Spectrum.Values[400] * peak, '.'));
    EXPECT_EQ(at("761nm(mW/m^2)"), "0.000000");
    EXPECT_EQ(at("780nm(mW/m^2)"), "0.000000");
}

TEST(LogTableFile, TextCellsAreCutAndCannotMoveColumns) {
    TempFiles tmp;
    LogPtr a = fixedLog(u"HT300N");
    a->Memo = QString::fromUtf16(u"a memo\twith a tab and more than thirty characters");
    const std::string text = writeLog(tmp, {a.get()}, 0);
    const auto row = cellsOfLine(text, 1);
    ASSERT_EQ(row.size(), 63u);
    EXPECT_EQ(row[4], "a memo with a tab and more tha");
}

// Values up to the largest float read back as the same float, spectrum
// cells above 1e8 too; a NaN or infinite value refuses the log at write
// time (no file) and the temporary file's row (nothing appended).
TEST(LogTableFile, LargeValuesReadBackExactlyAndNonFiniteOnesAreRefused) {
    TempFiles tmp;
    for (const float v : kLargeFloats) {
        SCOPED_TRACE(v);
        LogPtr a = fixedLog(u"HT300N");
        a->Result.Xyz[0] = v;
        a->Result.PeakValue = 1.0e9f;
        for (const int kind : {0, 1}) {
            const std::string text = writeLog(tmp, {a.get()}, kind, ',');
            LogList read;
            ASSERT_EQ(ReadLogTable(text, read.items), kLogReadDone) << kind;
            ASSERT_EQ(read.items.size(), 1u);
            // With the spectrum (kind 1) the quantities are computed from it.
            if (kind == 0) {
                EXPECT_EQ(LogItemQuantityValue("X", read.items[0].get()), v);
            }
        }
    }
    for (const float v : kNonFiniteFloats) {
        SCOPED_TRACE(v);
        LogPtr a = fixedLog(u"HT300N");
        LogPtr b = fixedLog(u"HT300N");
        b->Result.Xyz[0] = v;
        const QString path = tmp.path(QStringLiteral("nan.txt"));
        bool finite = true;
        EXPECT_FALSE(WriteLogTableFile(path, {a.get(), b.get()}, 0, '.', &finite));
        EXPECT_FALSE(finite);
        EXPECT_FALSE(QFile::exists(path));
        QFile file(tmp.path(QStringLiteral("temp.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        TLogColumns columns;
        EXPECT_TRUE(AppendLogRecord(a.get(), &file, true, columns, '.', &finite));
        EXPECT_TRUE(finite);
        const qint64 size = file.size();
        EXPECT_FALSE(AppendLogRecord(b.get(), &file, false, columns, '.', &finite));
        EXPECT_FALSE(finite);
        EXPECT_EQ(file.size(), size);
    }
}

TEST(LogTableFile, WriterFailures) {
    TempFiles tmp;
    LogPtr a = fixedLog(u"HT300N");
    EXPECT_FALSE(WriteLogTableFile(tmp.path(QStringLiteral("log.txt")), {}, 1, '.'));
    EXPECT_FALSE(QFile::exists(tmp.path(QStringLiteral("log.txt"))));
    const QString noDir = tmp.path(QStringLiteral("missing/log.txt"));
    EXPECT_FALSE(WriteLogTableFile(noDir, {a.get()}, 1, '.'));
    EXPECT_FALSE(QFile::exists(noDir));
    // An existing file is replaced whole.
    const QString path = tmp.write(QStringLiteral("old.txt"), std::string(100000, 'x'));
    ASSERT_TRUE(WriteLogTableFile(path, {a.get()}, 0, '.'));
    EXPECT_EQ(TempFiles::readPath(path).substr(0, 10), "Model Name");
    EXPECT_EQ(TempFiles::readPath(path).find('x' + std::string(50, 'x')), std::string::npos);
}

// ---------------------------------------------------------------------------
// The temporary log file.

TEST(TemporaryLogFile, RecordsOfLuminanceAndIlluminanceItemsWithDecimalComma) {
    TempFiles tmp;
    struct Case {
        const char16_t* model;
        std::uint8_t luminance;
        const char* golden;
        const char* lvTitle;
        const char* melTitle;
        bool flicker;
    };
    const Case cases[] = {
        {u"RX610T", 1, "templog_rx610t.txt", "Lv(nits)", "MEL(nits)", false},
        {u"WN004", 0, "templog_wn004.txt", "LUX(lx)", "MEL(lx)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        LogPtr a = fixedLog(c.model);
        a->UnitFlag = c.luminance;
        a->Result.MelanopicLux = 321.5f;
        a->Result.MelanopicRatio = 0.25f;
        LogPtr b = fixedLog(c.model);
        b->UnitFlag = c.luminance;
        CopyToField(b->Time, u"20240506123457");
        const QString path = tmp.path(QString::fromLatin1(c.golden));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::Append));
        TLogColumns columns;
        EXPECT_TRUE(AppendLogRecord(a.get(), &file, true, columns, ','));
        EXPECT_TRUE(AppendLogRecord(b.get(), &file, false, columns, ','));
        file.close();
        const std::string text = TempFiles::readPath(path);
        expectGolden(c.golden, text);
        expectLineEnds(text);
        const auto head = cellsOfLine(text, 0);
        const auto row = cellsOfLine(text, 1);
        ASSERT_EQ(head.size(), (c.flicker ? 61u : 60u) + 401u);
        ASSERT_EQ(row.size(), head.size());
        EXPECT_EQ(head[4], c.lvTitle);
        EXPECT_EQ(std::count(head.begin(), head.end(), c.melTitle), 1);
        EXPECT_EQ(std::count(head.begin(), head.end(), "Id"), 0);
        EXPECT_EQ(std::count(head.begin(), head.end(), "BL%"), 0);
        EXPECT_EQ(std::count(head.begin(), head.end(), "PPFD"), 1);
        EXPECT_EQ(std::count(head.begin(), head.end(), "PFD-custom"), 0);
        EXPECT_EQ(row[4], "1234,500000");    // named numbers with ","
        EXPECT_EQ(row.back(), "12.500000");  // spectrum with "."
        EXPECT_EQ(cellsOfLine(text, 2)[2], "2024/05/06_12:34:57");

        LogList read;
        ASSERT_EQ(ReadLogTableFile(path, read.items), kLogReadDone);
        ASSERT_EQ(read.items.size(), 2u);
        EXPECT_EQ(read.items[0]->UnitFlag, c.luminance);
        EXPECT_EQ(FieldText(read.items[1]->Model), QString::fromUtf16(c.model));
        // Recomputed from the ramp spectrum: 12.5 mW at 780 nm.
        EXPECT_NEAR(read.items[0]->Result.PeakValue, 12.5f, 1e-4);
        EXPECT_EQ(read.items[0]->Result.PeakWl, 780.0f);
    }
}

TEST(TemporaryLogFile, HeaderColumnsHoldAcrossRunsAndFailuresAreReported) {
    TempFiles tmp;
    LogPtr first = fixedLog(u"WN004");             // flicker column
    LogPtr later = fixedLog(u"HT300N", 360, 760);  // no flicker, another range
    QFile file(tmp.path(QStringLiteral("t.xls")));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::Append));
    TLogColumns columns;
    ASSERT_TRUE(AppendLogRecord(first.get(), &file, true, columns, '.'));
    ASSERT_TRUE(AppendLogRecord(later.get(), &file, false, columns, '.'));
    file.close();
    const std::string text = TempFiles::readPath(file.fileName());
    const auto head = cellsOfLine(text, 0);
    const auto row = cellsOfLine(text, 2);
    ASSERT_EQ(row.size(), head.size());
    EXPECT_EQ(row[std::find(head.begin(), head.end(), "Pct Flicker") - head.begin()],
              "-999.000000");
    EXPECT_EQ(row.back(), "0.000000");  // 780 nm lies beyond its 760 nm

    TLogColumns none;
    EXPECT_FALSE(AppendLogRecord(first.get(), nullptr, true, none, '.'));
    EXPECT_FALSE(AppendLogRecord(first.get(), &file, true, none, '.'));  // closed
    QFile readOnly(file.fileName());
    ASSERT_TRUE(readOnly.open(QIODevice::ReadOnly));
    EXPECT_FALSE(AppendLogRecord(first.get(), &readOnly, true, none, '.'));
    QFile full(QStringLiteral("/dev/full"));
    if (full.open(QIODevice::WriteOnly | QIODevice::Append)) {
        EXPECT_FALSE(AppendLogRecord(first.get(), &full, true, none, '.'));
    }
}

// ---------------------------------------------------------------------------
// The reader on texts of its own.

std::string header(const std::string& titles) { return "Model Name\tSerial Number\t" + titles; }

std::string spectrumCells(int from, int to, const char* value) {
    std::string s;
    for (int nm = from; nm <= to; ++nm) s += std::string(value) + '\t';
    return s;
}

std::string spectrumTitles(int from, int to, const char* unit) {
    std::string s;
    for (int nm = from; nm <= to; ++nm) s += std::to_string(nm) + unit + '\t';
    return s;
}

TEST(LogTableReader, CasesOfHeadersAndRows) {
    struct Case {
        const char* what;
        std::string text;
        int code;
        int rows;
    };
    const std::string twoCols = header("") + "\r\n";
    const Case cases[] = {
        {"header only", twoCols, kLogReadDone, 0},
        {"twelfth byte not S", "Model Name\tXerial Number\t\r\nA\tB\t\r\n", kLogReadNotLog, 0},
        {"no line end", "Model Name\tSerial Number\t", kLogReadNotLog, 0},
        {"not Model", "Modal Name\tSerial Number\t\r\n", kLogReadNotLog, 0},
        {"empty", "", kLogReadNotLog, 0},
        {"blank lines skipped", twoCols + "\r\nHT300N\t123\t\r\n\r\n\t\r\nHT300N\t456\t\r\n",
         kLogReadDone, 2},
        {"LF only", "Model Name\tSerial Number\t\nHT300N\t123\t\nHT300N\t4\t\n", kLogReadDone, 2},
        {"last line without line end", twoCols + "HT300N\tA1\t", kLogReadDone, 1},
        {"last line cut in its last cell", twoCols + "HT300N\tA1\r\nHT300N\tA", kLogReadLastRowCut,
         1},
        {"last line cut before its last cell", twoCols + "HT300N\tA1\r\nHT300N\t",
         kLogReadLastRowCut, 1},
        {"short row", twoCols + "HT300N\r\nHT300N\tA1\t\r\n", kLogReadNotLog, 0},
        {"short last row with its line end", twoCols + "HT300N\tA1\t\r\nHT300N\r\n", kLogReadNotLog,
         0},
        {"title of 25 characters", header("abcdefghijklmnopqrstuvwxy\t") + "\r\n", kLogReadNotLog,
         0},
        {"title of 24 characters", header("abcdefghijklmnopqrstuvwx\t") + "\r\n", kLogReadDone, 0},
        // Any number the writer writes is taken (the largest floats take 40
        // characters); a longer one is not.
        {"spectrum token of 40 characters",
         header("LambdaPV\t" + spectrumTitles(380, 780, "nm")) + "\r\nA\tB\t1\t" +
             spectrumCells(380, 779, "1") + "1." + std::string(38, '0') + "\t\r\n",
         kLogReadDone, 1},
        {"spectrum token of 41 characters",
         header("LambdaPV\t" + spectrumTitles(380, 780, "nm")) + "\r\nA\tB\t1\t" +
             spectrumCells(380, 779, "1") + "1." + std::string(39, '0') + "\t\r\n",
         kLogReadNotLog, 0},
        {"spectrum cells missing",
         header(spectrumTitles(380, 780, "nm")) + "\r\nA\tB\t" + spectrumCells(380, 700, "1") +
             "\r\n",
         kLogReadNotLog, 0},
        // A row saved without a spectrum: every spectrum cell empty.
        {"spectrum cells all empty",
         header(spectrumTitles(380, 780, "nm")) + "\r\nA\tB\t" + spectrumCells(380, 780, "") +
             "\r\nA\tB\t" + spectrumCells(380, 780, "1") + "\r\n",
         kLogReadDone, 2},
        {"spectrum cells partly empty",
         header(spectrumTitles(380, 780, "nm")) + "\r\nA\tB\t" + spectrumCells(380, 779, "") +
             "1\t\r\n",
         kLogReadNotLog, 0},
        {"spectrum cell not a number",
         header(spectrumTitles(380, 780, "nm")) + "\r\nA\tB\t" + spectrumCells(380, 779, "1") +
             "N/A\t\r\n",
         kLogReadNotLog, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogList read;
        read.items.push_back(std::make_unique<TLogTankItem>());
        const TLogTankItem* keep = read.items[0].get();
        EXPECT_EQ(ReadLogTable(c.text, read.items), c.code);
        EXPECT_EQ(read.items.size(), 1u + c.rows);
        EXPECT_EQ(read.items[0].get(), keep);  // items already in the list stay
    }
    // 101 titles before the spectrum are refused, 100 taken.
    std::string many;
    for (int i = 0; i < 98; ++i) many += "t" + std::to_string(i) + '\t';
    LogList read;
    EXPECT_EQ(ReadLogTable(header(many) + "\r\n", read.items), kLogReadDone);
    EXPECT_EQ(ReadLogTable(header(many + "t98\t") + "\r\n", read.items), kLogReadNotLog);
}

// What a crash between or inside writes leaves of the temporary file: cut
// anywhere in its last row, the file gives every whole row before it
// and says that the last one was cut; a row never reads with zeros for the
// quantities it lacks.
TEST(TemporaryLogFile, FileCutAtEveryByteOfItsLastRowLoadsTheWholeRows) {
    TempFiles tmp;
    const QString path = tmp.path(QStringLiteral("run.xls"));
    std::vector<std::size_t> rowEnds;
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::Append));
        TLogColumns columns;
        for (int i = 0; i < 3; ++i) {
            LogPtr a = fixedLog(u"RX610T");
            ASSERT_TRUE(AppendLogRecord(a.get(), &file, i == 0, columns, '.'));
            rowEnds.push_back(static_cast<std::size_t>(file.size()));
        }
    }
    const std::string whole = TempFiles::readPath(path);
    LogList all;
    ASSERT_EQ(ReadLogTable(whole, all.items), kLogReadDone);
    ASSERT_EQ(all.items.size(), 3u);
    ASSERT_GT(all.items[0]->Result.CriRa, 0.0f);
    const std::size_t lastStart = rowEnds[1];
    // Every byte of the first cells, then every 211th byte, then the last bytes (each read computes
    // the rows again).
    std::vector<std::size_t> cuts;
    for (std::size_t n = lastStart; n < whole.size(); n += n < lastStart + 160 ? 1 : 211)
        cuts.push_back(n);
    for (std::size_t n = whole.size() - 4; n < whole.size(); ++n) cuts.push_back(n);
    for (const std::size_t n : cuts) {
        SCOPED_TRACE(n - lastStart);
        LogList read;
        const int code = ReadLogTable(whole.substr(0, n), read.items);
        // Cut after the row's last TAB (before its CR LF) the row is whole.
        const bool rowWhole = n >= whole.size() - 2;
        EXPECT_EQ(code, n == lastStart ? kLogReadDone
                        : rowWhole     ? kLogReadDone
                                       : kLogReadLastRowCut);
        ASSERT_EQ(read.items.size(), rowWhole ? 3u : 2u);
        for (std::size_t i = 0; i < read.items.size(); ++i) {
            EXPECT_EQ(read.items[i]->Result.CriRa, all.items[i]->Result.CriRa) << i;
            EXPECT_EQ(read.items[i]->Result.Cct, all.items[i]->Result.Cct) << i;
        }
    }
}

TEST(LogTableReader, CellsGoToTheirFieldsOnly) {
    const std::string head = header("Memo\tCCT(K)\tXX\tName\tId\tTime\tI-Time(ms)\t") + "\r\n";
    LogList read;
    ASSERT_EQ(
        ReadLogTable(
            head +
                // a digits-only serial number stays a text
                "RX410N\t12345678\tnote\t0\t42,5\t0007\tLamp\xA2X\t2024/05/06_12:34:56\t15\t\r\n"
                // a row of every cell, its texts empty
                "RX610T\t9\t\t0\t0\t\t\t\t0\t\r\n"
                // a longer row
                "HT300N\tS1\t\t0\t-999\tn\tid\tt\t1\textra\tcells\t\r\n",
            read.items),
        kLogReadDone);
    ASSERT_EQ(read.items.size(), 3u);
    const TLogTankItem& a = *read.items[0];
    EXPECT_EQ(FieldText(a.SN), u"12345678");
    EXPECT_EQ(a.Memo, u"note");
    EXPECT_EQ(a.Result.Cct, 0u);
    EXPECT_FLOAT_EQ(a.Result.Xyz[0], 42.5f);
    EXPECT_EQ(a.Name, u"0007");
    EXPECT_STREQ(a.Result.IdText, "Lamp\xC2\xB0");  // A2 58 reads as the degree sign
    EXPECT_EQ(a.Result.IntegrationTime, 15);
    EXPECT_EQ(a.Result.TimeInMicroseconds, 0);
    EXPECT_EQ(a.Result.Spectrum.StartNm, 380.0f);  // the header's range, not the model's
    EXPECT_EQ(a.UnitFlag, 0);
    const TLogTankItem& b = *read.items[1];
    EXPECT_EQ(FieldText(b.SN), u"9");
    EXPECT_EQ(b.UnitFlag, 1);
    EXPECT_EQ(b.Result.IntegrationTime, 0);
    const TLogTankItem& c = *read.items[2];
    EXPECT_EQ(c.Result.Cct, 0u);
    EXPECT_FLOAT_EQ(c.Result.Xyz[0], -999.0f);
    EXPECT_EQ(c.Result.IntegrationTime, 1);
    // "N/A" in a number column leaves no quantity at 0: the file is refused
    // with the line and the column; a column the reader does not know
    // ("Note") is not read.
    LogList refused;
    TLineRefusal why;
    EXPECT_EQ(ReadLogTable(head + "RX410N\tA\t\tN/A\t1\r\n", refused.items, {}, &why),
              kLogReadNotLog);
    EXPECT_TRUE(refused.items.empty());
    EXPECT_EQ(why.Key, "M_LOG_LINE_NOT_NUMBER");
    EXPECT_EQ(why.Line, 2);
    EXPECT_EQ(why.First, "CCT(K)");
    EXPECT_EQ(why.Second, "N/A");
    LogList noted;
    ASSERT_EQ(
        ReadLogTable(header("Note\tCCT(K)\t") + "\r\nRX410N\tA\tabout\t2856\t\r\n", noted.items),
        kLogReadDone);
    EXPECT_EQ(noted.items.at(0)->Result.Cct, 2856u);
}

// A log read on several threads (pieces of 256 KB) names the first row in
// the file that does not read, whichever thread met it, with its line
// counted over the whole file, whatever its line ends.
TEST(LogTableReader, ARefusedRowOfALongLogNamesItsLine) {
    const std::string golden = TempFiles::readPath(
        QStringLiteral(LUMORA_SOURCE_DIR "/tests/files/golden/log_kind0_rx410n.txt"));
    const std::size_t headEnd = golden.find('\n') + 1;
    std::string text = golden.substr(0, headEnd);
    // About 1.7 MB: 3000 rows.
    for (int i = 0; i < 1500; ++i) text += golden.substr(headEnd);
    ASSERT_GT(text.size(), 6 * 256 * 1024u);
    const struct {
        std::vector<int> noted;  // lines whose CCT holds a note
        long long named;
    } cases[] = {{{2500}, 2500}, {{2900, 2500}, 2500}, {{3, 2999}, 3}, {{3001}, 3001}};
    for (const auto& c : cases) {
        for (const char* end : {"\r\n", "\r"}) {
            SCOPED_TRACE(testing::PrintToString(c.noted) + (end[1] ? " CR LF" : " CR"));
            std::string noted = text;
            for (const int line : c.noted) noted = saved_text::withCell(noted, line, 7, "warm");
            if (end[1] == '\0') noted = saved_text::withLineEnds(noted, "");
            LogList read;
            TLineRefusal why;
            EXPECT_EQ(ReadLogTable(noted, read.items, {}, &why), kLogReadNotLog);
            EXPECT_TRUE(read.items.empty());
            EXPECT_EQ(why.Key, "M_LOG_LINE_NOT_NUMBER");
            EXPECT_EQ(why.Line, c.named);
            EXPECT_EQ(why.Second, "warm");
        }
    }
}

TEST(LogTableReader, SpectrumRangesByTheirFirstTitle) {
    struct Case {
        int first, last;
        const char* unit;
    };
    for (const Case& c :
         {Case{350, 800, "nm"}, Case{360, 760, "nm(mW/m^2)"}, Case{380, 780, "nm(umolm-2s-1)"}}) {
        SCOPED_TRACE(c.first);
        const std::string text = header("LambdaPV\t" + spectrumTitles(c.first, c.last, c.unit)) +
                                 "\r\nHT300N\tA\t2\t" + spectrumCells(c.first, c.last, "0.5") +
                                 "\r\n";
        LogList read;
        ASSERT_EQ(ReadLogTable(text, read.items), kLogReadDone);
        const TLogResult& r = read.items.at(0)->Result;
        EXPECT_EQ(r.Spectrum.StartNm, static_cast<float>(c.first));
        EXPECT_EQ(r.Spectrum.EndNm, static_cast<float>(c.last));
        EXPECT_EQ(r.Spectrum.Count, c.last - c.first + 1);
        // A flat cell: the spectrum is flat; in umol it rises toward the blue.
        const float lo = r.Spectrum.Values[0], hi = r.Spectrum.Values[c.last - c.first];
        if (std::string(c.unit).find("umol") != std::string::npos)
            EXPECT_NEAR(lo / hi, 780.0 / 380.0, 1e-3);
        else
            EXPECT_NEAR(lo, hi, 1e-6);
    }
}

TEST(LogTableReader, MutatedFilesEndInARefusalOrConsistentItems) {
    TempFiles tmp;
    ItemPtr src = computedItem(u"LQM800", 380, whiteLed(380, 780, 5.0));
    LogPtr a = logItem(src);
    LogPtr b = fixedLog(u"RX610T");
    std::vector<std::string> texts;
    for (int kind : {0, 1, 2})
        texts.push_back(writeLog(tmp, {a.get(), b.get()}, kind, kind == 1 ? ',' : '.'));
    std::string temp;
    {
        QFile file(tmp.path(QStringLiteral("t.xls")));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::Append));
        TLogColumns columns;
        AppendLogRecord(a.get(), &file, true, columns, ',');
        AppendLogRecord(b.get(), &file, false, columns, ',');
    }
    texts.push_back(TempFiles::readPath(tmp.path(QStringLiteral("t.xls"))));

    std::mt19937 rng(20261214);
    const char pool[] = "0123456789\t\r\n ,.-nmPSxyuvIDeE\xA2\xC3";
    int accepted = 0;
    for (int round = 0; round < 160; ++round) {
        std::string s = texts[static_cast<std::size_t>(round) % texts.size()];
        std::uniform_int_distribution<std::size_t> at(0, s.size() - 1);
        std::uniform_int_distribution<std::size_t> pick(0, sizeof pool - 2);
        const std::size_t p = at(rng);
        switch (round % 4) {
            case 0:
                s.resize(p);
                break;
            case 1:
                s[p] = pool[pick(rng)];
                break;
            case 2:
                s.insert(p, 1, pool[pick(rng)]);
                break;
            case 3:
                s.erase(p, 1 + at(rng) % 40);
                break;
        }
        LogList read;
        const int code = ReadLogTable(s, read.items);
        ASSERT_TRUE(code == kLogReadDone || code == kLogReadNotLog || code == kLogReadLastRowCut)
            << round;
        if (code == kLogReadNotLog) {
            EXPECT_TRUE(read.items.empty());
            continue;
        }
        ++accepted;
        for (const auto& item : read.items) {
            EXPECT_LT(FieldText(item->Model).size(), 16);
            EXPECT_LE(SpcValidCount(&item->Result.Spectrum), kSpectrumCapacity);
            EXPECT_EQ(item->Result.IdText[35], 0);
        }
    }
    EXPECT_GT(accepted, 0);
}

}  // namespace

namespace {

// Every row of the items in the whole log's columns (kind 1) of the first.
std::string rowsOf(const TLogTankItems& items) {
    std::string out;
    if (items.empty()) return out;
    const TLogColumns columns = LogTableColumns(*items.front(), 1);
    for (const auto& item : items) AppendLogRow(out, columns, *item, '.');
    return out;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t p = text.find(from); p != std::string::npos;
         p = text.find(from, p + to.size()))
        text.replace(p, from.size(), to);
    return text;
}

}  // namespace

// The reader splits lines at CR LF and at a bare LF, and leaves any other CR
// in its line: a text reads exactly as its line-end normalised form, row
// for row and value for value. A CR inside a text cell reads as the blank
// the writer writes for it.
TEST(LogTableReader, LineEndsReadAsTheirNormalisedText) {
    TempFiles tmp;
    LogPtr a = fixedLog(u"HT300N"), b = fixedLog(u"HT300N"), c = fixedLog(u"RX610T");
    b->Memo = QString::fromUtf16(u"second");
    const std::string crlf = writeLog(tmp, {a.get(), b.get(), c.get()}, 1);
    std::string mixed = crlf;
    mixed.erase(mixed.rfind("\r\n"), 1);  // the last row ends in a bare LF
    std::string memoCr = crlf;
    memoCr.insert(memoCr.find("second") + 3, "\r");
    const std::string cases[] = {
        crlf,
        replaced(crlf, "\r\n", "\n"),
        mixed,
        replaced(crlf, "\r\n", "\r\r\n"),
        memoCr,
        crlf + "\r\n\n \t\n",
        crlf.substr(0, crlf.size() - 2),    // no line end after the last row
        crlf.substr(0, crlf.size() - 500),  // the last row cut
        "\n" + crlf,
        crlf.substr(0, crlf.find('\n')) + "\r",
    };
    int index = 0;
    for (const std::string& text : cases) {
        SCOPED_TRACE(index++);
        LogList raw, normal;
        const int code = ReadLogTable(text, raw.items);
        EXPECT_EQ(code, ReadLogTable(NormalizeLineEnds(text), normal.items));
        EXPECT_EQ(raw.items.size(), normal.items.size());
        EXPECT_EQ(rowsOf(raw.items), rowsOf(normal.items));
    }
    LogList whole;
    ASSERT_EQ(ReadLogTable(cases[1], whole.items), kLogReadDone);
    ASSERT_EQ(whole.items.size(), 3u);
    EXPECT_EQ(whole.items[1]->Memo, u"second");
    LogList cr;
    ASSERT_EQ(ReadLogTable(memoCr, cr.items), kLogReadDone);
    EXPECT_EQ(cr.items[1]->Memo, u"sec ond");
}

// A log of kLargeLogRows rows with their spectra, written to log.txt: more
// than 4 MB, so its rows are read in many pieces.
constexpr std::size_t kLargeLogRows = 1200;
std::string writeLargeLog(const TempFiles& tmp) {
    std::vector<LogPtr> owned;
    std::vector<TLogTankItem*> items;
    for (std::size_t i = 0; i < kLargeLogRows; ++i) {
        owned.push_back(fixedLog(u"HT300N"));
        items.push_back(owned.back().get());
    }
    return writeLog(tmp, items, 1);
}

// A file read with progress tells its steps in order: the read begun, the
// header read, then the rows' bytes read, in pieces, up to the bytes after
// the header; an answer of false at any step cancels the read and adds
// nothing.
TEST(LogTableFile, ReadTellsTheHeaderAndTheRowsReadAndCanBeCancelledAtEachStep) {
    TempFiles tmp;
    const std::string text = writeLargeLog(tmp);
    const QString path = tmp.path(QStringLiteral("log.txt"));
    const auto size = static_cast<std::int64_t>(text.size());
    const auto header = static_cast<std::int64_t>(text.find('\n') + 1);
    ASSERT_GT(size, 4 * 1024 * 1024);  // more than one piece
    struct Told {
        TLogReadStep step;
        std::int64_t done, total;
    };
    std::vector<Told> told;
    LogList read;
    ASSERT_EQ(ReadLogTableFile(path, read.items,
                               [&](TLogReadStep step, std::int64_t done, std::int64_t total) {
                                   told.push_back({step, done, total});
                                   return true;
                               }),
              kLogReadDone);
    EXPECT_EQ(read.items.size(), kLargeLogRows);
    ASSERT_FALSE(told.empty());
    for (std::size_t i = 0; i < told.size(); ++i) {
        const Told& t = told[i];
        EXPECT_LE(t.done, t.total);
        if (i == 0) continue;
        const Told& before = told[i - 1];
        EXPECT_GE(static_cast<int>(t.step), static_cast<int>(before.step)) << i;
        if (t.step == before.step) {
            EXPECT_GE(t.done, before.done) << i;
        }
    }
    const auto lastOf = [&](TLogReadStep step) {
        for (auto it = told.rbegin(); it != told.rend(); ++it)
            if (it->step == step) return *it;
        return Told{step, -1, -1};
    };
    EXPECT_EQ(told.front().step, TLogReadStep::Reading);
    EXPECT_EQ(told.front().total, size);
    EXPECT_EQ(lastOf(TLogReadStep::Splitting).done, header);
    EXPECT_EQ(lastOf(TLogReadStep::Splitting).total, size);
    EXPECT_EQ(lastOf(TLogReadStep::Rows).done, size - header);
    EXPECT_EQ(lastOf(TLogReadStep::Rows).total, size - header);
    for (const TLogReadStep cancelAt :
         {TLogReadStep::Reading, TLogReadStep::Splitting, TLogReadStep::Rows}) {
        LogList cancelled;
        EXPECT_EQ(ReadLogTableFile(path, cancelled.items,
                                   [&](TLogReadStep step, std::int64_t, std::int64_t) {
                                       return step != cancelAt;
                                   }),
                  kLogReadCancelled)
            << static_cast<int>(cancelAt);
        EXPECT_TRUE(cancelled.items.empty());
    }
    // Without a file: nothing told.
    told.clear();
    LogList none;
    EXPECT_EQ(ReadLogTableFile(tmp.path(QStringLiteral("missing.txt")), none.items,
                               [&](TLogReadStep step, std::int64_t done, std::int64_t total) {
                                   told.push_back({step, done, total});
                                   return true;
                               }),
              kLogReadNoFile);
    EXPECT_TRUE(told.empty());
}

// A text of several megabytes is split on several threads, each taking the
// lines that start in its share of the bytes: every row is read once, in
// its place, whatever line ends and blank lines lie at the shares' edges,
// and a cut last row is still left out.
TEST(LogTableReader, LargeTextReadsEveryRowOnceInItsOrder) {
    TempFiles tmp;
    constexpr int kRows = 1500;
    std::vector<LogPtr> owned;
    std::vector<TLogTankItem*> items;
    for (int i = 0; i < kRows; ++i) {
        owned.push_back(fixedLog(i % 3 == 0 ? u"RX610T" : u"HT300N"));
        owned.back()->Memo = QString::number(i);
        items.push_back(owned.back().get());
    }
    const std::string crlf = writeLog(tmp, items, 1);
    ASSERT_GT(crlf.size(), 4u * 1024 * 1024);
    // Every line's end by turns CR LF, LF, CR LF and a blank line, two LFs.
    std::string mixed;
    std::size_t from = 0;
    for (int line = 0; from < crlf.size(); ++line) {
        const std::size_t end = crlf.find("\r\n", from);
        mixed.append(crlf, from, end - from);
        static const char* const kEnds[] = {"\r\n", "\n", "\r\n \t\r\n", "\n\n"};
        mixed += kEnds[line % 4];
        from = end + 2;
    }
    const std::size_t lastRow = crlf.rfind("\r\n", crlf.size() - 3) + 2;
    struct Case {
        std::string text;
        int code;
        int rows;
    };
    const Case cases[] = {
        {crlf, kLogReadDone, kRows},
        {mixed, kLogReadDone, kRows},
        {replaced(crlf, "\r\n", "\n").insert(crlf.find('\n') - 1, "\n\n"), kLogReadDone, kRows},
        {crlf.substr(0, lastRow + 100), kLogReadLastRowCut, kRows - 1},
        {crlf.substr(0, crlf.size() - 2), kLogReadDone, kRows},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(index++);
        LogList read;
        ASSERT_EQ(ReadLogTable(c.text, read.items), c.code);
        ASSERT_EQ(read.items.size(), static_cast<std::size_t>(c.rows));
        for (int i = 0; i < c.rows; ++i) ASSERT_EQ(read.items[i]->Memo, QString::number(i)) << i;
    }
}

// The threads of this process now.
std::size_t threadsOfProcess() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

// The rows are read on as many threads as the process may run on cores (as
// taskset narrows them), not on as many as the machine has.
TEST(LogTableReader, RowsAreReadOnTheCoresTheProcessMayRunOn) {
    TempFiles tmp;
    const std::string text = writeLargeLog(tmp);
    ASSERT_GT(text.size(), 4u * 1024 * 1024);  // work for eight threads and more
    // A sanitizer starts a thread of its own with the first thread started.
    std::thread([] {}).join();
    for (const std::size_t cores : {1u, 2u}) {
        SCOPED_TRACE(cores);
        const TNarrowedAffinity narrowed(static_cast<int>(cores));
        if (!narrowed.Narrowed()) GTEST_SKIP() << "fewer than " << cores << " cores to run on";
        EXPECT_EQ(LogReadingThreads(), cores);
        // With a progress to tell, the calling thread waits while the
        // threads it starts read the rows.
        const std::size_t before = threadsOfProcess();
        std::size_t most = before;
        LogList read;
        ASSERT_EQ(ReadLogTable(text, read.items,
                               [&](TLogReadStep, std::int64_t, std::int64_t) {
                                   most = std::max(most, threadsOfProcess());
                                   return true;
                               }),
                  kLogReadDone);
        EXPECT_EQ(read.items.size(), kLargeLogRows);
        EXPECT_EQ(most - before, cores);
    }
}

// Each row starts from a fresh record however different the rows before it
// were: a log of unlike spectra reads to the same items, to the bit, as
// each of its rows read alone after the header.
TEST(LogTableReader, RowsReadTogetherEqualEachRowReadAlone) {
    TempFiles tmp;
    std::vector<std::vector<double>> spectra;
    for (int k = 0; k < 6; ++k) {
        std::vector<double> mw(401);
        for (int i = 0; i < 401; ++i) {
            const double nm = 380 + i;
            switch (k % 3) {
                case 0:  // a smooth lamp
                    mw[i] = (1 + k) * std::exp(-std::pow((nm - 450 - 40 * k) / 90, 2));
                    break;
                case 1:  // a narrow peak on a floor
                    mw[i] = 0.01 + (std::abs(nm - 520 - 10 * k) < 3 ? 5.0 : 0.0);
                    break;
                default:  // a ramp with a dark blue end
                    mw[i] = nm < 420 ? 0.0 : (nm - 420) / 360 * k;
            }
        }
        spectra.push_back(std::move(mw));
    }
    std::vector<LogPtr> owned;
    std::vector<TLogTankItem*> items;
    for (const std::vector<double>& mw : spectra) {
        owned.push_back(logItem(computedItem(u"RX610T", 380, mw)));
        items.push_back(owned.back().get());
    }
    const std::string text = writeLog(tmp, items, 1);
    const std::size_t headEnd = text.find("\r\n") + 2;
    LogList all;
    ASSERT_EQ(ReadLogTable(text, all.items), kLogReadDone);
    ASSERT_EQ(all.items.size(), items.size());
    std::size_t from = headEnd;
    for (std::size_t k = 0; k < items.size(); ++k) {
        SCOPED_TRACE(k);
        const std::size_t end = text.find("\r\n", from) + 2;
        LogList alone;
        ASSERT_EQ(
            ReadLogTable(text.substr(0, headEnd) + text.substr(from, end - from), alone.items),
            kLogReadDone);
        ASSERT_EQ(alone.items.size(), 1u);
        const TLogResult& a = all.items[k]->Result;
        const TLogResult& b = alone.items[0]->Result;
        EXPECT_EQ(std::memcmp(static_cast<const TQuantities*>(&a),
                              static_cast<const TQuantities*>(&b), sizeof(TQuantities)),
                  0);
        ASSERT_EQ(a.Spectrum.Count, b.Spectrum.Count);
        EXPECT_EQ(std::memcmp(a.Spectrum.Values.get(), b.Spectrum.Values.get(),
                              sizeof(float) * static_cast<std::size_t>(a.Spectrum.Count)),
                  0);
        from = end;
    }
}
