// The log table and the transmittance file as a spreadsheet saves them after
// a user's edit: the fixtures of tests/calc_saved (the program's own files
// opened in LibreOffice Calc, edited and saved again by make_calc_saved.py),
// and those files with the line ends of other systems and the blanks of a
// fixed-width edit. Each reads as it holds, or is refused naming its line.
#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/store/log_item.h"
#include "base/cell_text.h"
#include "file_fixture.h"
#include "files/log_table.h"
#include "files/transmittance_file.h"
#include "support/saved_text_changes.h"

namespace {

using namespace files_test;

// Reads tests/<folder>/<name> as raw bytes. readPath gives the text "<missing>" when the file
// cannot be opened; the EXPECT_NE reports the name but does not stop the test, so the case goes on
// with that text and fails further on.
std::string sourceFile(const char* folder, const char* name) {
    const std::string bytes =
        TempFiles::readPath(QStringLiteral(LUMORA_SOURCE_DIR "/tests/") + QLatin1String(folder) +
                            u'/' + QLatin1String(name));
    EXPECT_NE(bytes, "<missing>") << name;
    return bytes;
}

// Fixtures under tests/calc_saved, the files as the spreadsheet saved them.
std::string calcSaved(const char* name) { return sourceFile("calc_saved", name); }

// What a text becomes on its way to the reader.
using TChange = std::function<std::string(const std::string&)>;

// Leaves the fixture's bytes as they are, so these cases test the file exactly as it was saved.
std::string asSaved(const std::string& text) { return text; }

// These give the same text with every line end replaced by the one passed.
std::string crLf(const std::string& text) { return saved_text::withLineEnds(text, "\r\n"); }
std::string crOnly(const std::string& text) { return saved_text::withLineEnds(text, "\r"); }
// Two blanks at the end of every line, as a fixed-width edit leaves them.
std::string trailingBlanks(const std::string& text) {
    // The blanks are placed before the LF, so each line end becomes "  \n" and the blanks trail
    // the last cell.
    return saved_text::withLineEnds(text, "  \n");
}
std::string blanksAroundCells(const std::string& text) {
    // Pads the cells with blanks, as a fixed-width edit does; the reader must ignore them to get
    // the same values.
    return saved_text::withBlanksAroundCells(text);
}
// The cell `column` (from 0) of line `line` (from 1) replaced by text.
TChange cellReplaced(int line, int column, std::string text) {
    // line, column and text are captured by value, so the change can be kept in the cases table
    // and applied later. In the composed cases, such as crLf(cellReplaced(...)(t)), the cell is
    // replaced first, so the line and column count within the saved fixture.
    return [=](const std::string& in) { return saved_text::withCell(in, line, column, text); };
}

bool near(double a, double b, double relative) {
    // A zero relative tolerance leaves only exact equality. The a == b test also passes two equal
    // infinities, whose difference would be NaN. Example: with b = 2856 and relative 0.005, any a
    // within 14.28 of b passes.
    return a == b || std::fabs(a - b) <= relative * std::fabs(b);
}

// The values a log row is compared by.
struct TLogRowValues {
    std::u16string model, serial, memo;
    // Kept as doubles so that near applies to all of them alike.
    double lux, cct, duv, x, bluePercent, ra;
};
// x is the second entry of Yxy, and CCT is widened to double so that it is compared with the same
// tolerance as the rest.
TLogRowValues valuesOf(const TLogTankItem& item) {
    const TLogResult& r = item.Result;
    return {FieldText(item.Model).toStdU16String(),
            FieldText(item.SN).toStdU16String(),
            item.Memo.toStdU16String(),
            r.Lux,
            static_cast<double>(r.Cct),
            r.Duv,
            r.Yxy[1],
            r.BluePercent,
            r.CriRa};
}

TEST(CalcSavedFiles, LogTablesReadAsTheyHoldOrNameTheirLine) {
    const std::string withoutSpectrum = sourceFile("files/golden", "log_kind0_rx410n.txt");
    const std::string withSpectrum = sourceFile("files/golden", "log_kind1_ht300n.txt");
    // original is the golden file the fixture was saved from; each case's values are checked
    // against what that golden file reads as, not against numbers written here.
    const struct {
        const char* file;
        const char* change;
        TChange apply;
        const std::string* original;  // the program's file the fixture was saved from
        double relative;              // how near each value reads (Calc's formats)
        const char* refusal;          // the refusal's key, else null
        long long line;               // its line
    } cases[] = {
        {"log_calc.txt", "LF", asSaved, &withoutSpectrum, 0.0, nullptr, 0},
        {"log_calc.txt", "CR LF", crLf, &withoutSpectrum, 0.0, nullptr, 0},
        {"log_calc.txt", "CR", crOnly, &withoutSpectrum, 0.0, nullptr, 0},
        {"log_calc.txt", "two blanks after every line", trailingBlanks, &withoutSpectrum, 0.0,
         nullptr, 0},
        {"log_calc.txt", "blanks around every cell", blanksAroundCells, &withoutSpectrum, 0.0,
         nullptr, 0},
        {"log_comma.txt", "decimal comma", asSaved, &withoutSpectrum, 0.0, nullptr, 0},
        {"log_exponent.txt", "0.00E+00", asSaved, &withoutSpectrum, 0.005, nullptr, 0},
        {"log_exponent.txt", "0.00E+00, CR LF", crLf, &withoutSpectrum, 0.005, nullptr, 0},
        {"log_blank_row.txt", "a blank row", asSaved, &withoutSpectrum, 0.0, nullptr, 0},
        {"log_blank_row.txt", "a blank row, CR", crOnly, &withoutSpectrum, 0.0, nullptr, 0},
        {"log_spectrum_calc.txt", "with spectrum", asSaved, &withSpectrum, 1e-5, nullptr, 0},
        {"log_spectrum_calc.txt", "with spectrum, two blanks after every line", trailingBlanks,
         &withSpectrum, 1e-5, nullptr, 0},
        {"log_spectrum_calc.txt", "with spectrum, blanks around every cell, CR",
         [](const std::string& t) { return crOnly(blanksAroundCells(t)); }, &withSpectrum, 1e-5,
         nullptr, 0},
        {"log_spectrum_blank_row.txt", "with spectrum, a blank row", asSaved, &withSpectrum, 1e-5,
         nullptr, 0},
        // Cells that do not read refuse the file with their line.
        {"log_calc.txt", "a note in BL%", cellReplaced(3, 52, "about 12"), &withoutSpectrum, 0.0,
         "M_LOG_LINE_NOT_NUMBER", 3},
        {"log_blank_row.txt", "a note in CCT below a blank row, CR LF",
         [](const std::string& t) { return crLf(cellReplaced(4, 7, "warm")(t)); }, &withoutSpectrum,
         0.0, "M_LOG_LINE_NOT_NUMBER", 4},
        {"log_spectrum_calc.txt", "a note in a spectrum cell", cellReplaced(3, 200, "n/a"),
         &withSpectrum, 0.0, "M_LOG_LINE_NOT_NUMBER", 3},
        {"log_calc.txt", "a row cut short", cellReplaced(2, 10, "0.4476\n"), &withoutSpectrum, 0.0,
         "M_LOG_LINE_CELLS_MISSING", 2},
    };
    // SCOPED_TRACE names the fixture and its change in every failure inside the case.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ", " + c.change);
        TLogTankItems expected;
        // The expected rows are read again for every case, because two originals are in use.
        ASSERT_EQ(ReadLogTable(*c.original, expected), kLogReadDone);
        const std::string text = c.apply(calcSaved(c.file));
        TLogTankItems read;
        TLineRefusal why;
        // The empty braces pass default options; why receives the refusal's key and line.
        const int code = ReadLogTable(text, read, {}, &why);
        if (c.refusal) {
            EXPECT_EQ(code, kLogReadNotLog);
            // A refused file leaves no rows behind: nothing read before the bad line is kept.
            EXPECT_TRUE(read.empty());
            EXPECT_EQ(why.Key, c.refusal);
            EXPECT_EQ(why.Line, c.line);
            continue;
        }
        // On failure the refusal's key and line are printed, to show where the reader stopped.
        EXPECT_EQ(code, kLogReadDone) << why.Key << " line " << why.Line;
        EXPECT_EQ(read.size(), expected.size());
        // Only the rows both sides hold are compared, so a count mismatch, already reported above,
        // cannot index past the end.
        for (std::size_t i = 0; i < std::min(read.size(), expected.size()); ++i) {
            SCOPED_TRACE(i);
            const TLogRowValues got = valuesOf(*read[i]);
            const TLogRowValues want = valuesOf(*expected[i]);
            EXPECT_EQ(got.model, want.model);
            EXPECT_EQ(got.serial, want.serial);
            EXPECT_EQ(got.memo, want.memo);
            EXPECT_EQ(read[i]->UnitFlag, expected[i]->UnitFlag);
            EXPECT_PRED3(near, got.lux, want.lux, c.relative);
            EXPECT_PRED3(near, got.cct, want.cct, c.relative);
            EXPECT_PRED3(near, got.duv, want.duv, c.relative);
            EXPECT_PRED3(near, got.x, want.x, c.relative);
            EXPECT_PRED3(near, got.bluePercent, want.bluePercent, c.relative);
            EXPECT_PRED3(near, got.ra, want.ra, c.relative);
            // Spectrum counts must match exactly, whatever the tolerance, so no sample is lost or
            // gained.
            EXPECT_EQ(read[i]->Result.Spectrum.Count, expected[i]->Result.Spectrum.Count);
        }
    }
}

TEST(CalcSavedFiles, TransmittanceFilesReadAsTheyHoldOrNameTheirLine) {
    TTransmittanceData expected;
    // The reference is the program's own transmittance file, the one the Calc fixtures were saved
    // from.
    ASSERT_TRUE(ReadTransmittanceFile(
        QStringLiteral(LUMORA_SOURCE_DIR "/tests/files/golden/transmittance_380.xls"), expected));
    TempFiles tmp;
    const struct {
        const char* file;
        const char* change;
        TChange apply;
        double relative;
        const char* refusal;
        long long line;
    } cases[] = {
        {"transmittance_calc.txt", "LF", asSaved, 0.0, nullptr, 0},
        {"transmittance_calc.txt", "CR LF", crLf, 0.0, nullptr, 0},
        {"transmittance_calc.txt", "CR", crOnly, 0.0, nullptr, 0},
        {"transmittance_calc.txt", "two blanks after every line", trailingBlanks, 0.0, nullptr, 0},
        {"transmittance_calc.txt", "blanks around every cell", blanksAroundCells, 0.0, nullptr, 0},
        {"transmittance_calc.xlsx", "workbook", asSaved, 0.0, nullptr, 0},
        {"transmittance_comma.txt", "decimal comma", asSaved, 0.0, nullptr, 0},
        {"transmittance_exponent.txt", "0.00E+00", asSaved, 0.006, nullptr, 0},
        {"transmittance_blank_row.txt", "a blank row", asSaved, 0.0, nullptr, 0},
        {"transmittance_blank_row.txt", "a blank row, CR", crOnly, 0.0, nullptr, 0},
        {"transmittance_blank_row.txt", "a value deleted below a blank row",
         cellReplaced(4, 17, ""), 0.0, "M_TRANSM_LINE_SHORT", 4},
        {"transmittance_calc.txt", "a note among the values, CR LF",
         [](const std::string& t) { return crLf(cellReplaced(2, 30, "high")(t)); }, 0.0,
         "M_TRANSM_LINE_NOT_NUMBER", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ", " + c.change);
        // The reader takes a path, so each changed text is written to its own temporary file
        // first; the file name keeps the fixture's extension.
        const QString path = tmp.path(QStringLiteral("t_") + QLatin1String(c.file));
        {
            const std::string bytes = c.apply(calcSaved(c.file));
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes.data(), static_cast<qint64>(bytes.size()));
        }
        TTransmittanceData read;
        TLineRefusal why;
        // why is filled only when the file does not read whole; it carries the refusal's key and
        // line.
        const bool whole = ReadTransmittanceFile(path, read, &why);
        if (c.refusal) {
            EXPECT_FALSE(whole);
            EXPECT_EQ(why.Key, c.refusal);
            EXPECT_EQ(why.Line, c.line);
            continue;
        }
        EXPECT_TRUE(whole) << why.Key << " line " << why.Line;
        // After a refusal, read may hold only part of the data, so the value checks are skipped.
        if (!whole) continue;
        EXPECT_EQ(read.Start, expected.Start);
        EXPECT_EQ(read.End, expected.End);
        EXPECT_PRED3(near, read.TemplatePeak, expected.TemplatePeak, c.relative);
        EXPECT_PRED3(near, read.InspectionPeak, expected.InspectionPeak, c.relative);
        for (int i = 0; i < 401; ++i) {
            SCOPED_TRACE(i);
            // Values shown with three digits lie within half their last digit
            // of the peak's.
            EXPECT_NEAR(read.Template[i], expected.Template[i], c.relative);
            EXPECT_NEAR(read.Inspection[i], expected.Inspection[i], c.relative);
        }
    }
}

}  // namespace
