/*
 * Tests ReadSpectrumTextFile, which reads tab-separated wavelength and value lines into a
 * TMeasureResult. It scales the values by the unit, resamples them onto a 1-nm spectrum normalised
 * by its peak, and then runs the engine's compute hook. The fixture installs a counting compute
 * hook, so each test can tell whether the compute ran and what peak it saw. Every refused file
 * must leave the record's raw data and spectrum empty. The last test covers
 * TSPTankQMgr::AddFromFile, which imports through the same reader.
 */
#include "app/store/spectrum_text_reader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QList>

#include <algorithm>
#include <QTemporaryDir>

#include "app/capture/engine_hooks.h"
#include "app/store/sp_tank_q.h"
#include "colour/records.h"

namespace {

// The number of compute calls, reset by each fixture; a refused file must leave it at 0.
int gCalls = 0;
// PeakValue as the compute hook saw it, which shows the peak is set before the compute runs.
float gPeakSeen = 0.0f;
void countingCompute(TMeasureResult* r) {
    ++gCalls;
    gPeakSeen = r->PeakValue;
}

struct SpectrumTextTest : ::testing::Test {
    QTemporaryDir dir;
    TMeasureResult* r = SpcNewResult();
    SpectrumTextTest() {
        gCalls = 0;
        // Only the compute hook is set. The destructor's SetEngineHooks({}) clears it again, so no
        // later test runs countingCompute.
        SetEngineHooks({&countingCompute, nullptr});
    }
    ~SpectrumTextTest() override {
        SetEngineHooks({});
        SpcFreeResult(r);
    }
    QString write(const char* name, const QByteArray& text) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }
};

TEST_F(SpectrumTextTest, ReadsResamplesNormalisesAndComputes) {
    // 5-nm points, CR LF, a decimal comma, a trailing blank line.
    const QString path = write("lamp.txt", "380\t100\r\n385\t200,5\r\n390\t400\r\n395\t300\r\n\r\n");
    // Unit 0 multiplies by 0.001, so "200,5" (a decimal comma) becomes 0.2005 and the peak 400
    // becomes 0.4.
    ASSERT_TRUE(ReadSpectrumTextFile(path, r, 0, 0));  // microwatt: x 0.001
    EXPECT_EQ(gCalls, 1);
    EXPECT_EQ(r->RawCount, 4);
    EXPECT_FLOAT_EQ(r->RawWavelength[1], 385.0f);
    EXPECT_FLOAT_EQ(r->RawValue[1], 0.2005f);
    const TSpectrum* s = r->Spectrum;
    // 380 to 395 nm at 1 nm gives 16 points. Values[0] is 0.1/0.4 = 0.25 and Values[10] (390 nm)
    // is 1. Values[12] (392 nm) lies 2/5 of the way from 0.4 to 0.3, and Values[15] is 0.3/0.4 =
    // 0.75.
    EXPECT_EQ(s->Count, 16);
    EXPECT_EQ(s->StartNm, 380.0f);
    EXPECT_EQ(s->EndNm, 395.0f);
    EXPECT_FLOAT_EQ(s->Scale, 0.4f);
    EXPECT_FLOAT_EQ(r->PeakValue, 0.4f);
    EXPECT_FLOAT_EQ(gPeakSeen, 0.4f);
    EXPECT_FLOAT_EQ(r->PeakWl, 390.0f);
    EXPECT_FLOAT_EQ(s->Values[0], 0.25f);
    EXPECT_FLOAT_EQ(s->Values[10], 1.0f);
    EXPECT_FLOAT_EQ(s->Values[12], (0.4f + (0.3f - 0.4f) * 2.0f / 5.0f) / 0.4f);
    EXPECT_FLOAT_EQ(s->Values[15], 0.75f);
}

TEST_F(SpectrumTextTest, PublicSpectrumOnItsOwnGridReadsBackUnchanged) {
    QFile source(QStringLiteral(LUMORA_SHARED_DIR "/testdata/spectra/CIE_A.tsv"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray text = source.readAll();
    const QByteArray header = text.left(text.indexOf('\n') + 1);
    ASSERT_TRUE(header.startsWith("wavelength"));
    // The table's column header is not a spectrum line.
    EXPECT_FALSE(ReadSpectrumTextFile(write("a_header.txt", text), r, 0, 1));
    text.remove(0, header.size());
    ASSERT_TRUE(ReadSpectrumTextFile(write("a.txt", text), r, 0, 1));
    const QList<QByteArray> lines = text.trimmed().split('\n');
    const TSpectrum* s = r->Spectrum;
    // The data is already on a 1-nm grid, so each point maps to one value and Values times Scale
    // gives the input back within a relative 1e-5.
    ASSERT_EQ(s->Count, lines.size());
    EXPECT_EQ(s->StartNm, lines.front().split('\t')[0].toFloat());
    EXPECT_EQ(s->EndNm, lines.back().split('\t')[0].toFloat());
    float peak = 0.0f;
    for (int i = 0; i < s->Count; ++i) {
        const float v = lines[i].split('\t')[1].trimmed().toFloat();
        peak = std::max(peak, v);
        EXPECT_NEAR(s->Values[i] * s->Scale, v, 1e-5f * v) << i;
    }
    EXPECT_FLOAT_EQ(r->PeakValue, peak);
    EXPECT_EQ(r->PeakWl, s->EndNm);  // CIE A rises to the end of the visible range
}

TEST_F(SpectrumTextTest, ValuesBelowTheFloatRangeReadAsZero) {
    // The public RGB LED's tails fall to 8e-65 at 780 nm.
    QFile source(QStringLiteral(LUMORA_SHARED_DIR "/testdata/spectra/GAUSS_RGB_LED.tsv"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray text = source.readAll();
    text.remove(0, text.indexOf('\n') + 1);  // the column header
    ASSERT_TRUE(text.trimmed().endsWith("780\t8.070923336e-65"));
    ASSERT_TRUE(ReadSpectrumTextFile(write("led.txt", text), r, 0, 1));
    EXPECT_EQ(r->RawCount, 401);
    // 8e-65 is below the smallest float and reads as 0 instead of being refused, whereas 3.5e38 is
    // above the largest float and is refused.
    EXPECT_EQ(r->RawValue[400], 0.0f);
    EXPECT_EQ(r->Spectrum->Count, 401);
    EXPECT_EQ(r->PeakWl, 625.0f);
    // A value beyond the float range is refused.
    EXPECT_FALSE(ReadSpectrumTextFile(write("big.txt", "380\t1\n381\t3.5e38\n"), r, 0, 1));
}

TEST_F(SpectrumTextTest, UnitsScaleTheValues) {
    const QString path = write("u.txt", "500\t2\n501\t4\n");
    // Unit 2 multiplies by 1000 (4 becomes 4000), and unit 1 leaves the value as written.
    ASSERT_TRUE(ReadSpectrumTextFile(path, r, 0, 2));
    EXPECT_FLOAT_EQ(r->RawValue[1], 4000.0f);
    ASSERT_TRUE(ReadSpectrumTextFile(path, r, 0, 1));
    EXPECT_FLOAT_EQ(r->RawValue[1], 4.0f);
    EXPECT_FLOAT_EQ(r->PeakValue, 4.0f);
}

TEST_F(SpectrumTextTest, RejectsBadFilesWithoutTouchingTheRecord) {
    const struct {
        const char* what;
        QByteArray text;
        int unit;
    } cases[] = {
        {"no tab", "380 1\n381 2\n", 1},
        {"text value", "380\t1\n381\tabc\n", 1},
        {"trailing junk", "380\t1.5x\n381\t2\n", 1},
        {"third cell", "380\t1\t3\n381\t2\n", 1},
        {"descending", "381\t1\n380\t2\n", 1},
        {"repeated wavelength", "380\t1\n380\t2\n", 1},
        {"one point", "380\t2\n", 1},
        {"empty", "", 1},
        {"nan", "380\tnan\n381\t2\n", 1},
        {"inf", "380\t2\n381\tinf\n", 1},
        {"span beyond a spectrum", "100\t2\n1200\t3\n", 1},
        {"normalised, milliwatt", "380\t0.5\n381\t1\n", 1},
        {"normalised, microwatt", "380\t0.5\n381\t1\n", 0},
        {"normalised, watt", "380\t0.5\n381\t1\n", 2},
        {"binary", QByteArray("\x00\x01\x02\x03", 4), 1},
    };
    // Each case starts from a cleared record with Lux set to 5, so a changed Lux would show the
    // reader wrote into the record before refusing. The "normalised" cases, with values 0.5 and 1,
    // are refused at every unit.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SpcClearResult(r);
        r->Lux = 5.0f;
        EXPECT_FALSE(ReadSpectrumTextFile(write("bad.txt", c.text), r, 0, c.unit));
        EXPECT_EQ(r->RawCount, 0);
        EXPECT_EQ(r->Spectrum->Count, 0);
        EXPECT_EQ(r->Lux, 5.0f);
    }
    // A missing file and a null record are refused as well. gCalls staying 0 shows the compute
    // never ran for any refusal.
    EXPECT_FALSE(ReadSpectrumTextFile(dir.filePath(QStringLiteral("missing.txt")), r, 0, 1));
    EXPECT_FALSE(ReadSpectrumTextFile(write("ok.txt", "380\t2\n381\t3\n"), nullptr, 0, 1));
    EXPECT_EQ(gCalls, 0);
}

// Files once read as a spectrum (every value NaN, or light at 0 nm and
// below); the failing inputs are kept under tests/bad_input.
TEST_F(SpectrumTextTest, RefusesOverflowAfterTheUnitAndWavelengthsNotAboveZero) {
    const struct {
        const char* file;
        int unit;
    } cases[] = {
        {"spectrum_overflow_after_unit.txt", 2},  // 3e38 in mW x 1000
        {"spectrum_zero_wavelength.txt", 1},
        {"spectrum_negative_wavelength.txt", 1},
    };
    // The overflow check comes after the unit scaling: 3e38 times 1000 overflows at unit 2, but
    // the same file is accepted at unit 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        SpcClearResult(r);
        EXPECT_FALSE(ReadSpectrumTextFile(QStringLiteral(LUMORA_SOURCE_DIR "/tests/bad_input/") + QLatin1String(c.file),
                                          r, 0, c.unit));
        EXPECT_EQ(r->RawCount, 0);
        EXPECT_EQ(r->Spectrum->Count, 0);
    }
    EXPECT_EQ(gCalls, 0);
    // The overflowing file in milliwatt is a spectrum.
    EXPECT_TRUE(ReadSpectrumTextFile(QStringLiteral(LUMORA_SOURCE_DIR "/tests/bad_input/spectrum_overflow_after_unit.txt"),
                                     r, 0, 1));
}

TEST_F(SpectrumTextTest, WithoutTheComputeHookNothingIsImported) {
    // With no compute hook the reader refuses even a good file. The store then adds nothing, and
    // its NameCounter stays 0.
    SetEngineHooks({});
    EXPECT_FALSE(ReadSpectrumTextFile(write("ok.txt", "380\t2\n381\t3\n"), r, 0, 1));
    EXPECT_EQ(r->RawCount, 0);

    TSPTankQMgr store;
    EXPECT_EQ(store.AddFromFile(write("ok2.txt", "380\t2\n381\t3\n"), 1), nullptr);
    EXPECT_EQ(store.NameCounter, 0);
}

TEST_F(SpectrumTextTest, StoreImportsThroughTheDefaultReaders) {
    TSPTankQMgr store;
    const QString path = write("led.txt", "450\t20\n451\t30\n452\t10\n");
    // The item's name is the store's counter as "0000_" followed by the path. The model is "SPD",
    // and the peak is at 451 nm, where 30 is the largest value.
    TSPTankItem* item = store.AddFromFile(path, 1);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(FieldText(item->Model), u"SPD");
    EXPECT_EQ(FieldText(item->Name), QStringLiteral("0000_") + path);
    EXPECT_FLOAT_EQ(item->Result->PeakWl, 451.0f);
    EXPECT_EQ(gCalls, 1);
}

}  // namespace
