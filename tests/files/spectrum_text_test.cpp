/*
 * Checks how spectrum text is read: each test feeds text through NormalizeLineEnds into
 * ReadSpectrumText, or a file path into ReadSpectrumTextFile, filling a result that SpcNewResult
 * makes and SpcFreeResult releases. The cases cover separators, decimal commas, the unit factor (0
 * microwatt, 1 milliwatt, 2 watt, any other value milliwatt), a peak fixed at 1, 0.001 or 1000,
 * malformed rows, resampling onto a 1-nm grid and the values that come out of it. For each refusal
 * the read returns false, and the fixed-peak tests also read the refusal left by LastReadRefusal,
 * which ClearFileRefusal resets before each read.
 */
#include "files/spectrum_text.h"

#include <gtest/gtest.h>

#include <QList>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "file_fixture.h"
#include "files/measurement_file.h"
#include "files/reader_steps.h"

namespace {

using namespace files_test;

// Lets a unique_ptr own a result, so it is freed when the test leaves scope, also when an ASSERT
// returns early.
struct ResultDeleter {
    void operator()(TMeasureResult* r) const { SpcFreeResult(r); }
};
using ResultPtr = std::unique_ptr<TMeasureResult, ResultDeleter>;

// Always writes a dot and six decimals, whatever the locale, so the text reads the same on every
// system; for example 0.25 gives "0.250000".
std::string fixed6(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    return std::string(buf, r.ptr);
}

// One row per value, its wavelength rising by 1 nm from startNm; for example 380 and {0.25, 0.5}
// give "380\t0.250000\r\n381\t0.500000\r\n".
std::string rowsOf(int startNm, const std::vector<double>& v, const std::string& sep = "\t") {
    std::string t;
    for (std::size_t i = 0; i < v.size(); ++i)
        t += std::to_string(startNm + static_cast<int>(i)) + sep + fixed6(v[i]) + "\r\n";
    return t;
}

// Line ends are normalized first, so the cases can write CRLF or LF alike; unit defaults to
// milliwatt.
bool read(const std::string& text, TMeasureResult* r, int unit = 1) {
    return ReadSpectrumText(NormalizeLineEnds(text), r, 0, unit);
}

TEST(SpectrumText, ReadCases) {
    struct Case {
        const char* name;
        std::string text;
        int unit;
        bool ok;
        // Checked only where ok: the unit factor brings 250 microwatt and 0.00025 watt alike to
        // 0.25.
        float rawValue0;  // first raw value after the factor
    };
    const std::string lf = "380\t0.25\n381\t0.5\n382\t0.75\n";
    const Case cases[] = {
        {"tab rows in mW", "380\t0.25\r\n381\t0.5\r\n382\t0.75\r\n", 1, true, 0.25f},
        {"LF line ends", lf, 1, true, 0.25f},
        {"comma separator", "380,0.25\r\n381,0.5\r\n382,0.75\r\n", 1, true, 0.25f},
        {"blank separator", "380 0.25\r\n381 0.5\r\n382 0.75\r\n", 1, true, 0.25f},
        {"decimal comma after a tab", "380\t0,25\r\n381\t0,5\r\n382\t0,75\r\n", 1, true, 0.25f},
        {"titles and unit lines skipped",
         "Wavelength\tmW/m^2\r\n\r\n380nm\t0.25\r\n381nm\t0.5\r\n382nm\t0.75\r\n", 1, true, 0.25f},
        {"microwatt", "380\t250\r\n381\t500\r\n382\t750\r\n", 0, true, 0.25f},
        {"watt", "380\t0.00025\r\n381\t0.0005\r\n382\t0.00075\r\n", 2, true, 0.25f},
        {"unknown unit reads as mW", "380\t0.25\r\n381\t0.5\r\n382\t0.75\r\n", 7, true, 0.25f},
        {"peak 0.999 is a measurement", "380\t0.25\r\n381\t0.999\r\n", 1, true, 0.25f},
        {"peak exactly 1 is refused", "380\t0.25\r\n381\t1\r\n", 1, false, 0},
        {"peak exactly 0.001 is refused", "380\t0.0005\r\n381\t0.001\r\n", 0, false, 0},
        {"peak exactly 1000 is refused", "380\t500\r\n381\t1000\r\n", 2, false, 0},
        {"a 129-character line", "380\t0.25\r\n" + std::string(129, 'x') + "\r\n381\t0.5\r\n", 1,
         false, 0},
        {"text after the last line end", "380\t0.25\r\n381\t0.5\r\n382", 1, false, 0},
        {"no row", "Wavelength\tmW\r\n", 1, false, 0},
        {"falling wavelengths", "380\t0.25\r\n382\t0.5\r\n381\t0.75\r\n", 1, false, 0},
        {"wavelength 0", "0\t0.25\r\n1\t0.5\r\n", 1, false, 0},
        {"negative wavelength", "-1\t0.25\r\n380\t0.5\r\n", 1, false, 0},
        {"value not a number", "380\t0.25\r\n381\tabc\r\n", 1, false, 0},
        {"exponent form", "380\t2.5e-1\r\n381\t5E-1\r\n", 1, true, 0.25f},
        {"value beyond the float range", "380\t1\r\n381\t3.5e38\r\n", 1, false, 0},
        {"value too long to be a number", "380\t0.25\r\n381\t" + std::string(40, '9') + "\r\n", 2,
         false, 0},
        {"range wider than a spectrum", "100\t0.25\r\n1101\t0.5\r\n", 1, false, 0},
        {"empty cells after each row", "380\t0.25\t\r\n381\t0.5\t\t\r\n382\t0.75\t\r\n", 1, true,
         0.25f},
        {"a note beside a row", "380\t0.25\tlamp 7\r\n381\t0.5\r\n382\t0.75\r\n", 1, false, 0},
        {"UTF-8 byte-order mark",
         "\xEF\xBB\xBF"
         "380\t0.25\r\n381\t0.5\r\n382\t0.75\r\n",
         1, true, 0.25f},
        // A spreadsheet's semicolon export with decimal commas: no row is
        // read as another number, and without rows the file is refused.
        {"semicolon export",
         "Model Name;RX410N\r\nSerial Number;S1\r\nLambdaPValue(mW/m^2);1,687639\r\n"
         "380nm(mW/m^2);1,687639\r\n381nm(mW/m^2);1,5\r\n382nm(mW/m^2);0,75\r\n",
         1, false, 0},
        {"semicolon export, whole numbers", "380;2\r\n381;4\r\n382;3\r\n", 1, false, 0},
    };
    // Each case gets a fresh result, so no value left by an earlier case can pass a check.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResultPtr r(SpcNewResult());
        EXPECT_EQ(read(c.text, r.get(), c.unit), c.ok);
        if (c.ok) {
            EXPECT_FLOAT_EQ(r->RawValue[0], c.rawValue0);
            // Every accepted text starts at 380 nm, including the one whose rows carry an "nm"
            // suffix.
            EXPECT_EQ(r->Spectrum->StartNm, 380.0f);
        }
    }
}

// A spectrum scaled to a fixed peak is refused for what it is, not as a
// file of another kind.
TEST(SpectrumText, AFixedPeakIsRefusedNamingIt) {
    const struct {
        const char* text;
        int unit;
        const char* peak;
    } cases[] = {{"380\t0.25\r\n381\t1\r\n", 1, "1"},
                 {"380\t0.0005\r\n381\t0.001\r\n", 0, "0.001"},
                 {"380\t500\r\n381\t1000\r\n", 2, "1000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Cleared first, so the refusal read below is the one this read left.
        ClearFileRefusal();
        ResultPtr r(SpcNewResult());
        EXPECT_FALSE(read(c.text, r.get(), c.unit));
        EXPECT_EQ(LastReadRefusal().Key, "M_READ_SPECTRUM_FIXED_PEAK");
        EXPECT_EQ(LastReadRefusal().Line, 0);
        EXPECT_EQ(LastReadRefusal().First, c.peak);
    }
}

TEST(SpectrumText, RowsBeyondTheRawTableAreRefused) {
    std::string rows;
    // kRawPointCapacity + 1 rows at 0.1-nm steps (i = 13 gives "381.3"), rising, so only their
    // count can refuse the file.
    for (int i = 0; i <= kRawPointCapacity; ++i)
        rows += std::to_string(380 + i / 10) + "." + std::to_string(i % 10) + "\t0.5\r\n";
    ResultPtr r(SpcNewResult());
    EXPECT_FALSE(read(rows, r.get()));
}

TEST(SpectrumText, MicrowattFileGivesTheSameSpectrumAsMilliwatt) {
    // The same spectrum once in milliwatt and once times 1000 as microwatt must give the same
    // peak, within one part per million, and the same normalized values.
    const std::vector<double> mw = whiteLed(380, 780, 2.0);
    std::vector<double> uw;
    for (double v : mw) uw.push_back(v * 1000.0);
    ResultPtr a(SpcNewResult());
    ResultPtr b(SpcNewResult());
    ASSERT_TRUE(read(rowsOf(380, mw), a.get(), 1));
    ASSERT_TRUE(read(rowsOf(380, uw), b.get(), 0));
    EXPECT_NEAR(a->PeakValue, b->PeakValue, 1e-6 * a->PeakValue);
    // 401 values: 380 to 780 nm at 1 nm.
    for (int i = 0; i < 401; ++i) ASSERT_NEAR(a->Spectrum->Values[i], b->Spectrum->Values[i], 1e-6);
    EXPECT_NEAR(a->Yxy[1], b->Yxy[1], 1e-6);
}

// CIE illuminant A from Planck's law (c2 = 1.435e-2 m K, 2848 K), read as a
// spectrum text and as a measurement file: the published chromaticity and
// correlated colour temperature of illuminant A.
TEST(SpectrumText, IlluminantAFromPlancksLawGivesItsPublishedValues) {
    // Each sample is at one of the 401 wavelengths from 380 to 780 nm, and the text and the
    // measurement file below both carry every one.
    const std::vector<double> a = planck(2848.0, 380, 780, 100.0);
    ResultPtr text(SpcNewResult());
    ASSERT_TRUE(read(rowsOf(380, a), text.get(), 1));

    // The measurement file states its peak under LambdaPValue, so the largest sample is written
    // there.
    double peak = 0.0;
    for (double v : a) peak = std::max(peak, v);
    std::string m =
        "Model Name\tSPD\r\nSerial Number\t0\r\nLambdaPValue(mW/m^2)\t" + fixed6(peak) + "\r\n";
    for (std::size_t i = 0; i < a.size(); ++i)
        m += std::to_string(380 + static_cast<int>(i)) + "nm(mW/m^2)\t" + fixed6(a[i]) + "\r\n";
    TempFiles tmp;
    ItemPtr item(NewTankItem());
    ASSERT_TRUE(ReadMeasurementFile(tmp.write("a.txt", m), item.get(), 0));

    // Both reads, from spectrum text and from the measurement file, must give the same published
    // x, y, CCT within 3 K and Ra 100.
    for (const TMeasureResult* r : {static_cast<const TMeasureResult*>(text.get()),
                                    static_cast<const TMeasureResult*>(item->Result)}) {
        EXPECT_NEAR(r->Yxy[1], 0.44757, 1e-4);
        EXPECT_NEAR(r->Yxy[2], 0.40745, 1e-4);
        EXPECT_NEAR(static_cast<double>(r->Cct), 2856.0, 3.0);
        EXPECT_NEAR(r->CriRa, 100.0, 0.1);
    }
}

TEST(SpectrumText, ResamplesAtOneNanometreAndKeepsThePeakValue) {
    // 5-nm points in microwatt, a decimal comma, a trailing blank line.
    ResultPtr r(SpcNewResult());
    // Read in microwatt, the four points are 0.1, 0.2005, 0.4 and 0.3 mW; the blank last line is
    // not a row.
    ASSERT_TRUE(read("380\t100\r\n385\t200,5\r\n390\t400\r\n395\t300\r\n\r\n", r.get(), 0));
    EXPECT_EQ(r->RawCount, 4);
    EXPECT_FLOAT_EQ(r->RawValue[1], 0.2005f);
    const TSpectrum* s = r->Spectrum;
    // 380 to 395 nm at 1 nm gives 16 values, each divided by the peak 0.4: 0.1 / 0.4 = 0.25 at
    // 380, 1 at 390, 0.75 at 395.
    EXPECT_EQ(s->Count, 16);
    EXPECT_EQ(s->EndNm, 395.0f);
    EXPECT_FLOAT_EQ(r->PeakValue, 0.4f);
    EXPECT_FLOAT_EQ(r->PeakWl, 390.0f);
    EXPECT_FLOAT_EQ(s->Values[0], 0.25f);
    EXPECT_FLOAT_EQ(s->Values[10], 1.0f);
    // 392 nm lies 2 of 5 nm from 390 toward 395: 0.4 - 0.1 * 2 / 5 = 0.36, divided by 0.4 gives
    // 0.9.
    EXPECT_FLOAT_EQ(s->Values[12], (0.4f + (0.3f - 0.4f) * 2.0f / 5.0f) / 0.4f);
    EXPECT_FLOAT_EQ(s->Values[15], 0.75f);
}

// A published table with its column header line: the header is skipped and
// the values read back on their own grid.
TEST(SpectrumText, PublicSpectrumReadsBackUnchanged) {
    QFile source(QStringLiteral(LUMORA_TEST_DATA_DIR "/spectra/CIE_A.tsv"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray text = source.readAll();
    ResultPtr r(SpcNewResult());
    ASSERT_TRUE(
        read(std::string(text.constData(), static_cast<std::size_t>(text.size())), r.get()));
    // The first line is the column header, so the data lines start at the second.
    const QList<QByteArray> lines = text.trimmed().split('\n').mid(1);
    const TSpectrum* s = r->Spectrum;
    ASSERT_EQ(s->Count, lines.size());
    float peak = 0.0f;
    for (int i = 0; i < s->Count; ++i) {
        const float v = lines[i].split('\t')[1].trimmed().toFloat();
        peak = std::max(peak, v);
        // Values are kept divided by the peak, so each is multiplied back by PeakValue before it
        // is compared with the table.
        EXPECT_NEAR(s->Values[i] * r->PeakValue, v, 1e-5f * v) << i;
    }
    EXPECT_FLOAT_EQ(r->PeakValue, peak);
}

TEST(SpectrumText, ValuesBelowTheFloatRangeReadAsZero) {
    // The public RGB LED's tails fall to 8e-65 at 780 nm.
    QFile source(QStringLiteral(LUMORA_TEST_DATA_DIR "/spectra/GAUSS_RGB_LED.tsv"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray text = source.readAll();
    // Proves the last row really lies below the float range before the read is checked.
    ASSERT_TRUE(text.trimmed().endsWith("780\t8.070923336e-65"));
    ResultPtr r(SpcNewResult());
    ASSERT_TRUE(
        read(std::string(text.constData(), static_cast<std::size_t>(text.size())), r.get()));
    EXPECT_EQ(r->RawCount, 401);
    // The 401st row, at 780 nm, reads as zero instead of refusing the file.
    EXPECT_EQ(r->RawValue[400], 0.0f);
    EXPECT_EQ(r->Spectrum->Count, 401);
    EXPECT_EQ(r->PeakWl, 625.0f);
}

// Files once read as a spectrum (every value NaN, or light at 0 nm and
// below); the failing inputs are kept under tests/bad_input.
TEST(SpectrumText, RefusesOverflowAfterTheUnitAndWavelengthsNotAboveZero) {
    const QString folder = QStringLiteral(LUMORA_SOURCE_DIR "/tests/bad_input/");
    const struct {
        const char* file;
        // Only the unit is set here; the third argument stays 0, as in every other read.
        int unit;
    } cases[] = {
        {"spectrum_overflow_after_unit.txt", 2},  // 3e38 in mW x 1000
        {"spectrum_zero_wavelength.txt", 1},
        {"spectrum_negative_wavelength.txt", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ResultPtr r(SpcNewResult());
        EXPECT_FALSE(ReadSpectrumTextFile(folder + QLatin1String(c.file), r.get(), 0, c.unit));
    }
    // The overflowing file in milliwatt is a spectrum.
    ResultPtr r(SpcNewResult());
    EXPECT_TRUE(ReadSpectrumTextFile(folder + QStringLiteral("spectrum_overflow_after_unit.txt"),
                                     r.get(), 0, 1));
}

TEST(SpectrumText, MissingFileFails) {
    TempFiles tmp;
    ResultPtr r(SpcNewResult());
    // A missing file returns false; the same result then takes a good file, so a failed read
    // leaves it usable.
    EXPECT_FALSE(ReadSpectrumTextFile(tmp.path("none.txt"), r.get(), 0, 1));
    EXPECT_TRUE(ReadSpectrumTextFile(tmp.write("s.txt", "380\t0.25\n381\t0.5\n"), r.get(), 0, 1));
}

}  // namespace
