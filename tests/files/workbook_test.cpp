/*
 * Checks the workbook import against fixture workbooks and hand-built .xlsx zips: ImportExcelFile
 * and ImportWorkbookBytes turn a sheet into tab-separated text with CRLF rows and return a code, 1
 * or 3 in the successes shown, and a code below 1 with empty text on refusal. The measurement,
 * spectrum and transmittance readers are fed each workbook kind and compared with the same reader
 * run on the plain text form. Further tests pin the cell conversions: dates by style and date
 * system, number text of fifteen digits with exponent form past 127 characters, size limits and
 * damaged input.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <charconv>
#include <random>
#include <string>
#include <vector>

#include "file_fixture.h"
#include "files/measurement_file.h"
#include "files/spectrum_text.h"
#include "files/transmittance_file.h"
#include "files/workbook_import.h"
#include "support/zip_bytes.h"

namespace {

using namespace files_test;

// LUMORA_SOURCE_DIR must be a string literal, since it is joined to the folder literal at compile
// time.
QString fixture(const std::string& name) {
    return QString::fromStdString(LUMORA_SOURCE_DIR "/tests/files/workbooks/" + name);
}

std::string bytesOf(const std::string& name) { return TempFiles::readPath(fixture(name)); }

// A fixture may exist as any of these three kinds; every one present must give the same text.
const char* const kKinds[] = {".xls", ".xlsx", ".utf16.txt"};

// Each name's .expected file holds the exact text that every existing kind of that workbook must
// import to, together with the code given beside it.
TEST(Workbook, FixturesImportToTheirTextAndCode) {
    const struct {
        const char* name;
        std::int32_t code;
    } cases[] = {
        {"header", 3},      {"other", 1},    {"shape", 1},         {"offset", 1}, {"onecol", 1},
        {"measurement", 3}, {"spectrum", 1}, {"transmittance", 1}, {"dates", 1},
    };
    for (const auto& c : cases) {
        const std::string expected = bytesOf(std::string(c.name) + ".expected");
        for (const char* kind : kKinds) {
            const std::string file = std::string(c.name) + kind;
            if (!QFile::exists(fixture(file))) continue;  // 402 columns do not fit an .xls sheet
            SCOPED_TRACE(file);
            std::string text;
            EXPECT_EQ(ImportExcelFile(fixture(file), text), c.code);
            EXPECT_EQ(text, expected);
        }
    }
    // header.xlsx is also checked against a literal text, independent of its .expected file.
    std::string text;
    ASSERT_EQ(ImportExcelFile(fixture("header.xlsx"), text), 3);
    // B3 stays in its column: the empty A3 before it is an empty cell.
    EXPECT_EQ(text, "Model Name\tRX610T\r\nSerial Number\t\r\n\t0.5\r\n");
}

// Each cell repeats one 21-character phrase five times (105 characters); 20 cells a row with TABs
// between and CRLF after, over 2000 rows, so the text is 2000 row lengths and more than ten times
// the file, which shows the text is expanded in full rather than capped by the file size.
TEST(Workbook, TextManyTimesTheFileSizeImportsWhole) {
    std::string text;
    ASSERT_EQ(ImportExcelFile(fixture("repeated.xlsx"), text), 1);
    const std::string cell(std::string("repeated shared text ") + "repeated shared text " +
                           "repeated shared text " + "repeated shared text " +
                           "repeated shared text ");
    std::string row;
    for (int c = 0; c < 20; ++c) row += cell + (c < 19 ? "\t" : "\r\n");
    ASSERT_EQ(text.size(), 2000 * row.size());
    EXPECT_EQ(text.substr(text.size() - row.size()), row);
    EXPECT_GT(text.size(), 10 * bytesOf("repeated.xlsx").size());
}

// Each reader first reads the plain .expected text through a temporary file to get a reference,
// then reads every workbook kind and must give the same fields and values.
TEST(Workbook, ReadersReadTheKindsAlike) {
    TempFiles tmp;
    // Measurement file.
    ItemPtr base(NewTankItem());
    ASSERT_TRUE(
        ReadMeasurementFile(tmp.write("m.txt", bytesOf("measurement.expected")), base.get(), 0));
    for (const char* kind : kKinds) {
        SCOPED_TRACE(kind);
        ItemPtr item(NewTankItem());
        ASSERT_TRUE(ReadMeasurementFile(fixture(std::string("measurement") + kind), item.get(), 0));
        EXPECT_EQ(FieldText(item->Model), u"RX610T");
        EXPECT_STREQ(item->Result->IdText, "Lamp 7");
        EXPECT_EQ(item->Result->IntegrationTime, 20000);
        EXPECT_EQ(item->Result->RawCount, base->Result->RawCount);
        EXPECT_FLOAT_EQ(item->Result->PeakValue, base->Result->PeakValue);
        EXPECT_FLOAT_EQ(item->Result->Yxy[1], base->Result->Yxy[1]);
    }
    // Spectrum text.
    TMeasureResult* ref = SpcNewResult();
    ASSERT_TRUE(ReadSpectrumTextFile(tmp.write("s.txt", bytesOf("spectrum.expected")), ref, 0, 1));
    for (const char* kind : kKinds) {
        SCOPED_TRACE(kind);
        TMeasureResult* r = SpcNewResult();
        ASSERT_TRUE(ReadSpectrumTextFile(fixture(std::string("spectrum") + kind), r, 0, 1));
        EXPECT_EQ(r->RawCount, 7);
        EXPECT_FLOAT_EQ(r->PeakValue, ref->PeakValue);
        SpcFreeResult(r);
    }
    SpcFreeResult(ref);
    // Transmittance file.
    TTransmittanceData want;
    ASSERT_TRUE(ReadTransmittanceFile(tmp.write("t.txt", bytesOf("transmittance.expected")), want));
    // Transmittance is checked only as .xlsx and UTF-16 text, with no .xls kind.
    for (const char* kind : {".xlsx", ".utf16.txt"}) {
        SCOPED_TRACE(kind);
        TTransmittanceData got;
        ASSERT_TRUE(ReadTransmittanceFile(fixture(std::string("transmittance") + kind), got));
        EXPECT_EQ(got.Start, 380);
        EXPECT_EQ(got.End, 780);
        EXPECT_FLOAT_EQ(got.TemplatePeak, want.TemplatePeak);
        EXPECT_FLOAT_EQ(got.Inspection[200], want.Inspection[200]);
    }
}

// A measurement file as the program saved it (RX410N), opened in a
// spreadsheet program (LibreOffice), a note typed in C1, saved again as
// .xlsx, .xls and tab text (make_noted.sh): each loads with the spectrum of
// the file itself and the quantities computed from it, under its own model.
TEST(Workbook, MeasurementWithANoteInC1LoadsWithItsSpectrum) {
    // The untouched text file is read first and serves as the reference for all four re-saved
    // forms.
    ItemPtr saved(NewTankItem());
    ASSERT_TRUE(ReadMeasurementFile(fixture("noted_rx410n.txt"), saved.get(), 0));
    const TMeasureResult& s = *saved->Result;
    ASSERT_EQ(s.RawCount, 401);
    for (const char* name : {"noted_rx410n_c1.txt", "noted_rx410n_c1.xlsx", "noted_rx410n_c1.xls",
                             "noted_rx410n_c1_tabs.txt"}) {
        SCOPED_TRACE(name);
        ItemPtr item(NewTankItem());
        ASSERT_TRUE(ReadMeasurementFile(fixture(name), item.get(), 0));
        const TMeasureResult& r = *item->Result;
        EXPECT_EQ(FieldText(item->Model), u"RX410N");
        EXPECT_EQ(FieldText(item->SN), FieldText(saved->SN));
        EXPECT_EQ(FieldText(item->Time), FieldText(saved->Time));
        EXPECT_EQ(r.IntegrationTime, s.IntegrationTime);
        ASSERT_EQ(r.RawCount, s.RawCount);
        ASSERT_EQ(r.Spectrum->Count, s.Spectrum->Count);
        // Stops at the first differing spectrum value and reports its index.
        for (int i = 0; i < s.Spectrum->Count; ++i)
            ASSERT_FLOAT_EQ(r.Spectrum->Values[i], s.Spectrum->Values[i]) << i;
        EXPECT_FLOAT_EQ(r.PeakValue, s.PeakValue);
        EXPECT_EQ(r.Cct, s.Cct);
        EXPECT_FLOAT_EQ(r.CriRa, s.CriRa);
        EXPECT_FLOAT_EQ(r.Yxy[1], s.Yxy[1]);
    }
}

// Each damaged or foreign input must give a code below 1 and replace the caller's "old" text with
// an empty string, and ReadMeasurementFile must refuse the same bytes saved under an .xlsx name.
TEST(Workbook, BadInputGivesACodeBelowOne) {
    const std::string xlsx = bytesOf("measurement.xlsx");
    const std::string xls = bytesOf("measurement.xls");
    const std::string sheetHead =
        "<worksheet "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    // A sheet padded with 70 MiB of spaces and no cells; it must be refused like the other cases.
    std::string bomb = sheetHead;
    bomb.append(70u * 1024 * 1024, ' ');
    bomb += "</sheetData></worksheet>";
    const struct {
        // Truncated .xlsx and .xls, a zip holding no workbook part, and a bare zip signature with
        // nothing after it.
        const char* name;
        // The DTD case declares an entity before an empty sheet; the shared-string case names
        // index 5 with no shared strings part; after the FF FE mark three bytes leave half a
        // UTF-16 character; the lone-surrogate bytes give a, a high surrogate D800, then b, with
        // the length 8 keeping the NUL bytes; the last is plain tab text.
        std::string bytes;
    } cases[] = {
        {"truncated xlsx", xlsx.substr(0, xlsx.size() / 2)},
        {"truncated xls", xls.substr(0, 1500)},
        {"zip that is no workbook", ZipOf("readme.txt", "hello")},
        {"PK and nothing", "PK\x03\x04"},
        {"zip bomb", ZipOf("xl/worksheets/sheet1.xml", bomb)},
        {"DTD", ZipOf("xl/worksheets/sheet1.xml", "<!DOCTYPE x [<!ENTITY a \"aaaa\">]>" +
                                                      sheetHead + "</sheetData></worksheet>")},
        {"shared string out of range",
         ZipOf("xl/worksheets/sheet1.xml",
               sheetHead +
                   "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>5</v></c></row></sheetData></worksheet>")},
        {"odd-length UTF-16",
         "\xFF\xFE"
         "a\0b"},
        {"lone surrogate", std::string("\xFF\xFE"
                                       "a\0\x00\xD8"
                                       "b\0",
                                       8)},
        {"not a workbook", "Model Name\tRX610T\r\n"},
    };
    TempFiles tmp;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = "old";
        EXPECT_LT(ImportWorkbookBytes(c.bytes, text), 1);
        EXPECT_EQ(text, "");
        ItemPtr item(NewTankItem());
        EXPECT_FALSE(ReadMeasurementFile(tmp.write("bad.xlsx", c.bytes), item.get(), 0));
    }
    // Formula, boolean, error and inline cells.
    std::string text;
    // A boolean shows as TRUE, an error as its own text, a formula by its cached value (the number
    // cut to fifteen significant digits), and an inline string as its runs joined, with the
    // phonetic rPh text left out.
    EXPECT_EQ(
        ImportWorkbookBytes(
            ZipOf(
                "xl/worksheets/sheet1.xml",
                sheetHead +
                    "<row><c t=\"b\"><v>1</v></c><c t=\"e\"><v>#DIV/0!</v></c>"
                    "<c t=\"str\"><f>A1</f><v>x</v></c><c><f>1/3</f><v>0.33333333333333331</v></c>"
                    "<c "
                    "t=\"inlineStr\"><is><r><t>a</t></r><r><t>b</t></r><rPh><t>z</t></rPh></is></c>"
                    "</row></sheetData></worksheet>"),
            text),
        1);
    EXPECT_EQ(text, "TRUE\t#DIV/0!\tx\t0.333333333333333\tab\r\n");
}

// TAB, CR and LF inside a cell each become one space, so "c&#13;&#10;d\ne" gives "c  d e" with two
// spaces, and no cell text can break the TAB and CRLF layout.
TEST(Workbook, TabsAndLineEndsInsideACellStayInTheCell) {
    const std::string sheetHead =
        "<worksheet "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    const std::string shared =
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<si><t xml:space=\"preserve\">a\tb</t></si><si><t>c&#13;&#10;d\ne</t></si></sst>";
    std::string text;
    EXPECT_EQ(
        ImportWorkbookBytes(
            ZipOf({{"xl/sharedStrings.xml", shared},
                   {"xl/worksheets/sheet1.xml",
                    sheetHead +
                        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" "
                        "t=\"s\"><v>1</v></c><c r=\"C1\" t=\"inlineStr\"><is><t>f&#9;g</t></is></c>"
                        "<c r=\"D1\" t=\"str\"><v>h&#13;i</v></c></row>"
                        "<row r=\"2\"><c r=\"D2\"><v>1</v></c></row></sheetData></worksheet>"}}),
            text),
        1);
    EXPECT_EQ(text, "a b\tc  d e\tf g\th i\r\n\t\t\t1\r\n");  // D2 in its column
}

// One shared string of 32767 characters named by 10,000 cells is kept once;
// the sheet's text (127 characters a cell) is within the limit. The same
// string named by 600,000 cells makes a text past the limit: refused with its
// own code.
TEST(Workbook, SharedStringsAreKeptOnceAndTheTextIsBounded) {
    const std::string ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    const std::string shared =
        "<sst " + ns + "><si><t>" + std::string(32767, 'x') + "</t></si></sst>";
    // Builds cells / 100 rows of 100 shared-string cells, all naming string 0; a count not
    // divisible by 100 loses its remainder.
    auto sheetOf = [&](int cells) {
        std::string sheet = "<worksheet " + ns + "><sheetData>";
        for (int r = 0; r < cells / 100; ++r) {
            sheet += "<row>";
            for (int c = 0; c < 100; ++c) sheet += "<c t=\"s\"><v>0</v></c>";
            sheet += "</row>";
        }
        return sheet + "</sheetData></worksheet>";
    };
    std::string text;
    ASSERT_EQ(ImportWorkbookBytes(ZipOf({{"xl/sharedStrings.xml", shared},
                                         {"xl/worksheets/sheet1.xml", sheetOf(10000)}}),
                                  text),
              1);
    // The 32767-character string comes out cut to 127 characters a cell: each row is 100 × 127 +
    // 99 TABs + CRLF = 12801 bytes, and 100 rows make 1,280,100.
    std::string row;
    for (int c = 0; c < 100; ++c) row += std::string(127, 'x') + (c < 99 ? "\t" : "\r\n");
    EXPECT_EQ(text.size(), 100 * row.size());
    EXPECT_EQ(text.substr(0, row.size()), row);
    // 600,000 cells at 128 bytes each (127 characters and a separator) come to 76.8 million bytes.
    const std::string tooLarge =
        ZipOf({{"xl/sharedStrings.xml", shared}, {"xl/worksheets/sheet1.xml", sheetOf(600000)}});
    EXPECT_EQ(ImportWorkbookBytes(tooLarge, text), kWorkbookTooLarge);
    EXPECT_EQ(text, "");
    // A string of 127 characters shown by 530,000 cells: 128 bytes a cell
    // with its TAB pass the limit too (the cells are refused as they are
    // read, before any text is built).
    const std::string shared127 =
        "<sst " + ns + "><si><t>" + std::string(127, 'y') + "</t></si></sst>";
    // 530,000 × 128 = 67,840,000 bytes, also refused with kWorkbookTooLarge.
    EXPECT_EQ(ImportWorkbookBytes(ZipOf({{"xl/sharedStrings.xml", shared127},
                                         {"xl/worksheets/sheet1.xml", sheetOf(530000)}}),
                                  text),
              kWorkbookTooLarge);
    EXPECT_EQ(text, "");
    // A reader refuses the file; its caller learns why.
    TempFiles tmp;
    // The import code is kept apart from the reader's bool result; clearing it first shows that
    // the reader itself set it.
    ClearWorkbookImportCode();
    EXPECT_EQ(LastWorkbookImportCode(), 0);
    ItemPtr item(NewTankItem());
    EXPECT_FALSE(ReadMeasurementFile(tmp.write("big.xlsx", tooLarge), item.get(), 0));
    EXPECT_EQ(LastWorkbookImportCode(), kWorkbookTooLarge);
}

// The fixed seed 7 keeps the byte changes the same on every run; each of 40 rounds overwrites 1 to
// 8 bytes (1 + round % 8) at positions from 3 on, leaving the first three bytes. A successful text
// is not checked, only that a refusal leaves the text empty.
TEST(Workbook, MutatedFixturesNeverCrash) {
    std::mt19937 rng(7);
    for (const char* name : {"measurement.xlsx", "measurement.xls", "transmittance.utf16.txt"}) {
        const std::string src = bytesOf(name);
        for (int round = 0; round < 40; ++round) {
            std::string b = src;
            std::uniform_int_distribution<std::size_t> at(3, b.size() - 1);
            for (int k = 0; k < 1 + round % 8; ++k) b[at(rng)] = static_cast<char>(rng());
            std::string text;
            const std::int32_t code = ImportWorkbookBytes(b, text);
            if (code < 1) {
                EXPECT_EQ(text, "");
            }
        }
    }
}

TEST(Workbook, DatesOfFormattedNumbers) {
    const std::string ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    // cellXfs entries 0 to 5 map to number formats 0, 14, 164, 165, 166 and 22, and a cell's s
    // attribute indexes this list; format 165's only d is quoted, and D1 under it stays the plain
    // number 45356, not even given two decimals.
    const std::string styles =
        "<styleSheet " + ns +
        "><numFmts count=\"3\"><numFmt numFmtId=\"164\" formatCode=\"d&quot;. &quot;mmmm yyyy\"/>"
        "<numFmt numFmtId=\"165\" formatCode=\"[Red]0.00&quot;d&quot;\"/>"
        "<numFmt numFmtId=\"166\" formatCode=\"[h]:mm\"/></numFmts>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"14\"/></cellStyleXfs>"
        "<cellXfs count=\"6\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/>"
        "<xf numFmtId=\"165\"/><xf numFmtId=\"166\"/><xf numFmtId=\"22\"/></cellXfs></styleSheet>";
    // Traced per cell: A1 has no style and stays a number; B1 and C1 use date formats and C1's
    // quarter day is dropped; E1's [h]:mm gives 0.75 × 24 h = 18:00:00; F1 under format 22 rounds
    // to the next midnight; G1's style 9 lies past the six cellXfs and H1 is a negative serial, so
    // both stay numbers.
    const std::string sheet =
        "<worksheet " + ns +
        "><sheetData><row r=\"1\"><c r=\"A1\"><v>45356</v></c>"
        "<c r=\"B1\" s=\"1\"><v>45356</v></c><c r=\"C1\" s=\"2\"><v>45356.25</v></c>"
        "<c r=\"D1\" s=\"3\"><v>45356</v></c><c r=\"E1\" s=\"4\"><v>0.75</v></c>"
        "<c r=\"F1\" s=\"5\"><v>45356.99999999</v></c><c r=\"G1\" s=\"9\"><v>1</v></c>"
        "<c r=\"H1\" s=\"1\"><v>-1</v></c></row></sheetData></worksheet>";
    const struct {
        const char* name;
        const char* workbook;
        const char* text;
    } cases[] = {
        {"1900", "<workbookPr/>",
         "45356\t2024-03-05\t2024-03-05\t45356\t18:00:00\t2024-03-06 00:00:00\t1\t-1\r\n"},
        {"1904", "<workbookPr date1904=\"1\"/>",
         "45356\t2028-03-06\t2028-03-06\t45356\t18:00:00\t2028-03-07 00:00:00\t1\t-1\r\n"},
    };
    // The 1904 system puts each serial 1462 days later: 2024-03-05 becomes 2028-03-06.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string workbook = "<workbook " + ns + ">" + c.workbook + "</workbook>";
        std::string text;
        EXPECT_EQ(ImportWorkbookBytes(ZipOf({{"xl/workbook.xml", workbook},
                                             {"xl/styles.xml", styles},
                                             {"xl/worksheets/sheet1.xml", sheet}}),
                                      text),
                  1);
        EXPECT_EQ(text, c.text);
    }
    // The 1900 system's own 29 February and the days around it.
    EXPECT_EQ(WorkbookDateText(59, false, true, false), "1900-02-28");
    // Serial 60 is that day and 61 is 1 March; 2958465.5 is noon of the last day, 9999-12-31, and
    // 2958466 past it comes back as its number text.
    EXPECT_EQ(WorkbookDateText(60, false, true, false), "1900-02-29");
    EXPECT_EQ(WorkbookDateText(61, false, true, false), "1900-03-01");
    EXPECT_EQ(WorkbookDateText(2958465.5, false, true, true), "9999-12-31 12:00:00");
    EXPECT_EQ(WorkbookDateText(2958466, false, true, false), "2958466");
}

// Numbers are written in fixed notation with at most fifteen significant digits and no trailing
// zeros, so 1/3 ends after fifteen 3s and 0.1 + 0.2 rounds to 0.3.
TEST(Workbook, NumberTexts) {
    EXPECT_EQ(WorkbookNumberText(0.5), "0.5");
    EXPECT_EQ(WorkbookNumberText(20000), "20000");
    EXPECT_EQ(WorkbookNumberText(-7), "-7");
    EXPECT_EQ(WorkbookNumberText(1e-7), "0.0000001");
    EXPECT_EQ(WorkbookNumberText(1e20), "100000000000000000000");
    EXPECT_EQ(WorkbookNumberText(1.0 / 3.0), "0.333333333333333");
    EXPECT_EQ(WorkbookNumberText(0.1 + 0.2), "0.3");
    EXPECT_EQ(WorkbookNumberText(123456.789), "123456.789");
}

// A number whose fixed text would not fit a cell's 127 characters is given
// in exponent form and reads back as the value it was; up to that length the
// fixed text stays.
TEST(Workbook, NumbersBeyondACellInExponentForm) {
    // The limit is 127 characters: 1e126 is a 1 and 126 zeros (127) and stays fixed, while -1e126
    // and 1e127 would need 128 and switch; likewise 1e-125 fits as "0." with 124 zeros and a 1,
    // but 1.5e-125 would need one more digit.
    const struct {
        double value;
        std::string text;
    } cases[] = {
        {1e300, "1E+300"},
        {1.5e-300, "1.5E-300"},
        {-2.5e-200, "-2.5E-200"},
        {1.7976931348623157e308, "1.79769313486232E+308"},
        {-1e126, "-1E+126"},
        {1e127, "1E+127"},
        {1e126, "1" + std::string(126, '0')},
        {1e-125, "0." + std::string(124, '0') + "1"},
        {1.5e-125, "1.5E-125"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = WorkbookNumberText(c.value);
        EXPECT_EQ(text, c.text);
        EXPECT_LE(text.size(), kWorkbookCellChars);
        // Fifteen digits of the largest double lie beyond it.
        if (c.value == 1.7976931348623157e308) continue;
        // from_chars must consume the whole text and give back the exact double.
        double back = 0.0;
        const auto res = std::from_chars(text.data(), text.data() + text.size(), back);
        ASSERT_EQ(res.ec, std::errc());
        EXPECT_EQ(res.ptr, text.data() + text.size());
        EXPECT_EQ(back, c.value);
    }
    // As cells of an .xlsx sheet.
    const std::string ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    // Values already written in exponent form in a sheet come out in the same form.
    std::string text;
    EXPECT_EQ(
        ImportWorkbookBytes(ZipOf("xl/worksheets/sheet1.xml",
                                  "<worksheet " + ns +
                                      "><sheetData><row><c><v>1E+300</v></c><c><v>1.5E-300</v></c>"
                                      "<c><v>-2.5E-200</v></c></row></sheetData></worksheet>"),
                            text),
        1);
    EXPECT_EQ(text, "1E+300\t1.5E-300\t-2.5E-200\r\n");
}

}  // namespace
