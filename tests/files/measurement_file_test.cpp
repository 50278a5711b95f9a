#include "files/measurement_file.h"

#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "file_fixture.h"
#include "files/reader_steps.h"

namespace {

using namespace files_test;

// A fresh item as the view store hands it to the reader.
ItemPtr storeItem() {
    ItemPtr item(NewTankItem());
    CopyToField(item->Model, u"null");
    CopyToField(item->SN, u" ");
    CopyToField(item->Memo, u" ");
    CopyToField(item->Time, u"null");
    return item;
}

std::string lineOf(const std::string& text, const std::string& key) {
    const std::size_t at = text.find("\r\n" + key + "\t");
    if (at == std::string::npos) return "<none>";
    const std::size_t end = text.find("\r\n", at + 2);
    return text.substr(at + 2, end - at - 2);
}

TEST(MeasurementFile, GoldenBytes) {
    struct Case {
        const char16_t* model;
        char sep;
        const char* golden;
        const char16_t* memo;
    };
    const Case cases[] = {
        {u"RX610T", '.', "measurement_rx610t.txt", u"kitchen lamp"},
        {u"HT300N", '.', "measurement_ht300n.txt", u""},
        {u"WN004", '.', "measurement_wn004.txt", u""},
        {u"LQM800", ',', "measurement_lqm800_comma.txt", u""},
        {u"HT500N", '.', "measurement_ht500n.txt", u""},
    };
    TempFiles tmp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        ItemPtr item = fixedItem(c.model);
        CopyToField(item->Memo, QString::fromUtf16(c.memo));
        ASSERT_TRUE(WriteMeasurementFile(tmp.path("m.txt"), item.get(), c.sep));
        expectGolden(c.golden, tmp.read("m.txt"));
    }
}

TEST(MeasurementFile, WrittenLinesFollowTheItem) {
    ItemPtr item = fixedItem(u"LQM800");
    CopyToField(item->Memo, u"kitchen lamp");
    const std::string text = MeasurementFileText(item.get(), '.');
    // The custom band is the item's own, not a dialog's.
    EXPECT_EQ(lineOf(text, "PFD-Custom(450~650nm)"), "PFD-Custom(450~650nm)\t12.750000");
    // The memo follows the time.
    EXPECT_NE(text.find("Time\t2024/03/05_14:07:09\r\nMemo\tkitchen lamp\r\nLv(nits)\t1234.5\r\n"),
              std::string::npos);
    EXPECT_EQ(lineOf(text, "Pct Flicker"), "Pct Flicker\t0.032500");
    EXPECT_EQ(lineOf(text, "I-Time(us)"), "I-Time(us)\t20000");
    // An empty memo writes no line; a model outside both lists neither the
    // photon-flux nor the flicker lines.
    ItemPtr plain = fixedItem(u"RX610T");
    const std::string p = MeasurementFileText(plain.get(), '.');
    EXPECT_EQ(p.find("Memo"), std::string::npos);
    EXPECT_EQ(p.find("PPFD"), std::string::npos);
    EXPECT_EQ(p.find("Flicker"), std::string::npos);
    // The last line is ended too.
    EXPECT_EQ(p.substr(p.size() - 25), "780nm(mW/m^2)\t12.500000\r\n");
}

TEST(MeasurementFile, WriteFailsWithoutThrowingAndKeepsTheOldFile) {
    TempFiles tmp;
    ItemPtr item = fixedItem(u"RX610T");
    EXPECT_FALSE(WriteMeasurementFile(tmp.path("missing/folder/m.txt"), item.get(), '.'));
    QDir().mkpath(tmp.path("adir"));
    EXPECT_FALSE(WriteMeasurementFile(tmp.path("adir"), item.get(), '.'));
    tmp.write("old.txt", "old");
    TSPTankItem noResult{};
    EXPECT_FALSE(WriteMeasurementFile(tmp.path("old.txt"), &noResult, '.'));
    EXPECT_EQ(tmp.read("old.txt"), "old");
}

// Write, read back: identity texts, integration time, flicker and the
// spectrum are kept (the spectrum within the six decimals of the file); the
// quantities are computed again and match.
TEST(MeasurementFile, RoundTripKeepsTheItem) {
    struct Case {
        const char16_t* model;
        std::vector<double> mw;
        int startNm;
        bool flicker;
    };
    const Case cases[] = {
        {u"RX610T", planck(2856.0, 380, 780, 50.0), 380, false},
        {u"LQM800", whiteLed(380, 780, 0.5), 380, true},
        {u"HT500N", whiteLed(380, 780, 20.0), 380, false},
        {u"VS-470", planck(2856.0, 360, 760, 0.05), 360, false},
    };
    TempFiles tmp;
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.model).toStdString());
        ItemPtr orig = computedItem(c.model, c.startNm, c.mw);
        const TMeasureResult& o = *orig->Result;
        ASSERT_TRUE(WriteMeasurementFile(tmp.path("rt.txt"), orig.get(), '.'));
        ItemPtr back = storeItem();
        ASSERT_TRUE(ReadMeasurementFile(tmp.path("rt.txt"), back.get(), 0));
        const TMeasureResult& b = *back->Result;
        EXPECT_EQ(FieldText(back->Model), FieldText(orig->Model));
        EXPECT_EQ(FieldText(back->SN), FieldText(orig->SN));
        EXPECT_EQ(FieldText(back->Time), FieldText(orig->Time));
        EXPECT_EQ(FieldText(back->Memo), FieldText(orig->Memo));
        EXPECT_STREQ(b.IdText, o.IdText);
        EXPECT_EQ(b.IntegrationTime, o.IntegrationTime);
        if (c.flicker) {
            EXPECT_FLOAT_EQ(b.PctFlicker, o.PctFlicker);
        }
        // The spectrum: the same grid, absolute values within the quantum.
        ASSERT_EQ(b.RawCount, o.Spectrum->Count);  // a second table is not read as spectrum
        ASSERT_EQ(b.Spectrum->Count, o.Spectrum->Count);
        EXPECT_EQ(b.Spectrum->StartNm, o.Spectrum->StartNm);
        for (int i = 0; i < o.Spectrum->Count; ++i) {
            const double want = static_cast<double>(o.Spectrum->Values[i]) * o.PeakValue;
            const double got = static_cast<double>(b.Spectrum->Values[i]) * b.PeakValue;
            ASSERT_NEAR(got, want, 5e-7 + 1e-6 * want) << "at index " << i;
        }
        // Recomputed from the same spectrum.
        EXPECT_NEAR(b.Yxy[1], o.Yxy[1], 1e-5);
        EXPECT_NEAR(b.Yxy[2], o.Yxy[2], 1e-5);
        EXPECT_NEAR(static_cast<double>(b.Cct), static_cast<double>(o.Cct), 1.0);
        EXPECT_NEAR(b.Lux, o.Lux, 1e-4 * o.Lux + 1e-6);
        EXPECT_NEAR(b.CriRa, o.CriRa, 0.01);
    }
}

// Values up to the largest float are written so that the reader takes them
// back as the same float; a NaN or infinite value the reader takes back is
// refused at write time (no file) instead of a line that reads as no number.
TEST(MeasurementFile, LargeValuesReadBackExactlyAndNonFiniteOnesAreRefused) {
    TempFiles tmp;
    for (const char sep : {'.', ','}) {
        for (const float v : kLargeFloats) {
            SCOPED_TRACE(v);
            ItemPtr orig = computedItem(u"LQM800", 380, whiteLed(380, 780, 0.5));
            orig->Result->PctFlicker = v;
            ASSERT_TRUE(WriteMeasurementFile(tmp.path("big.txt"), orig.get(), sep));
            ItemPtr back = storeItem();
            ASSERT_TRUE(ReadMeasurementFile(tmp.path("big.txt"), back.get(), 0));
            EXPECT_EQ(back->Result->PctFlicker, v);
        }
    }
    for (const float v : kNonFiniteFloats) {
        SCOPED_TRACE(v);
        for (const int where : {0, 1, 2}) {
            ItemPtr orig = computedItem(u"LQM800", 380, whiteLed(380, 780, 0.5));
            if (where == 0) orig->Result->PctFlicker = v;
            if (where == 1) orig->Result->PeakValue = v;
            if (where == 2) orig->Result->Spectrum->Values[7] = v;
            bool finite = true;
            MeasurementFileText(orig.get(), '.', &finite);
            EXPECT_FALSE(finite);
            const QString path = tmp.path("nan.txt");
            EXPECT_FALSE(WriteMeasurementFile(path, orig.get(), '.'));
            EXPECT_FALSE(QFile::exists(path));
        }
    }
    // A quantity the reader computes again is written as it is.
    ItemPtr orig = computedItem(u"LQM800", 380, whiteLed(380, 780, 0.5));
    orig->Result->Gai = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(WriteMeasurementFile(tmp.path("gai.txt"), orig.get(), '.'));
}

// The rows hold absolute values and the scale line the peak: a peak whose
// square passes the float range (from about 1.8e19) reads back as written.
TEST(MeasurementFile, LargePeakReadsBack) {
    TempFiles tmp;
    for (const double peak : {1.9e18, 1.9e19, 2.0e30, 1.0e36}) {
        SCOPED_TRACE(peak);
        ItemPtr orig = computedItem(u"RX610T", 380, whiteLed(380, 780, peak));
        const TMeasureResult& o = *orig->Result;
        ASSERT_TRUE(WriteMeasurementFile(tmp.path("peak.txt"), orig.get(), '.'));
        for (const bool bin : {false, true}) {
            TMeasureResult* b = nullptr;
            ItemPtr back = storeItem();
            TBinTankItem binItem;
            binItem.Result = SpcNewResult();
            if (bin) {
                ASSERT_TRUE(ReadBinMeasurementFile(tmp.path("peak.txt"), &binItem, 0));
                b = binItem.Result;
            } else {
                ASSERT_TRUE(ReadMeasurementFile(tmp.path("peak.txt"), back.get(), 0));
                b = back->Result;
            }
            EXPECT_FLOAT_EQ(b->PeakValue, o.PeakValue);
            ASSERT_EQ(b->Spectrum->Count, o.Spectrum->Count);
            for (int i = 0; i < o.Spectrum->Count; ++i)
                ASSERT_NEAR(b->Spectrum->Values[i], o.Spectrum->Values[i], 1e-6) << i;
        }
    }
}

TEST(MeasurementFile, BinReaderKeepsItsFields) {
    TempFiles tmp;
    ItemPtr orig = computedItem(u"KX-2764", 380, planck(2856.0, 380, 780, 10.0));
    ASSERT_TRUE(WriteMeasurementFile(tmp.path("b.txt"), orig.get(), '.'));
    TBinTankItem bin;
    bin.Result = SpcNewResult();
    CopyToField(bin.Model, u"KX-2760");
    CopyToField(bin.Time, u"null");
    ASSERT_TRUE(ReadBinMeasurementFile(tmp.path("b.txt"), &bin, 0));
    EXPECT_EQ(FieldText(bin.Model), u"KX-2764");
    EXPECT_EQ(FieldText(bin.SN), u"B7654321");
    EXPECT_EQ(FieldText(bin.Time), u"2024/11/02_08:30:00");
    EXPECT_EQ(FieldText(bin.Memo), u"kitchen lamp");
    // A sub-model's luminance in microseconds, as the view's reader gives
    // it; the bin reader reads no ID.
    EXPECT_EQ(bin.UnitFlag, 1);
    EXPECT_EQ(bin.Result->TimeInMicroseconds, 1);
    EXPECT_STREQ(bin.Result->IdText, "");
    EXPECT_NEAR(bin.Result->Yxy[1], orig->Result->Yxy[1], 1e-5);
}

// Small files by hand: a header, a scale line and rows.
std::string file(const std::string& head, const std::string& rows,
                 const std::string& lineEnd = "\r\n") {
    std::string t = head + rows;
    std::string out;
    for (char c : t) {
        if (c == '\n')
            out += lineEnd;
        else
            out += c;
    }
    return out;
}
const std::string kHead = "Model Name\tRX610T\nSerial Number\tS1\nLambdaPValue\t8\n";
const std::string kRows = "380\t0.25\n381\t1\n382\t0.5\n";

struct ReadCase {
    const char* name;
    std::string text;
    bool ok;
    std::function<void(const TSPTankItem&)> check;
};

TEST(MeasurementFile, ReadCases) {
    const float peakOf8 = 8.0f;
    const ReadCase cases[] = {
        {"CR LF", file(kHead, kRows), true,
         [&](const TSPTankItem& i) {
             EXPECT_FLOAT_EQ(i.Result->PeakValue, peakOf8);  // normalised rows scaled by the line
             EXPECT_EQ(i.Result->RawCount, 3);
             EXPECT_FLOAT_EQ(i.Result->RawValue[0], 2.0f);
         }},
        {"LF alone", file(kHead, kRows, "\n"), true,
         [&](const TSPTankItem& i) { EXPECT_FLOAT_EQ(i.Result->PeakValue, peakOf8); }},
        {"absolute rows keep their values", file(kHead, "380\t2\n381\t8\n382\t4\n"), true,
         [](const TSPTankItem& i) {
             EXPECT_FLOAT_EQ(i.Result->PeakValue, 8.0f);
             EXPECT_FLOAT_EQ(i.Result->RawValue[0], 2.0f);
         }},
        {"decimal comma in a row", file(kHead, "380\t0,25\n381\t1\n382\t0,5\n"), true,
         [](const TSPTankItem& i) { EXPECT_FLOAT_EQ(i.Result->RawValue[0], 2.0f); }},
        {"I-Time(ms) on a microsecond model", file(kHead + "I-Time(ms)\t20\n", kRows), true,
         [](const TSPTankItem& i) {
             EXPECT_EQ(i.Result->IntegrationTime, 20);
             EXPECT_EQ(i.Result->TimeInMicroseconds, 1);
             EXPECT_EQ(i.UnitFlag, 1);
         }},
        {"I-Time(us) on a millisecond model",
         file("Model Name\tVS-470\nSerial Number\tS1\nI-Time(us)\t20.9\nLambdaPV\t8\n", kRows),
         true,
         [](const TSPTankItem& i) {
             EXPECT_EQ(i.Result->IntegrationTime, 20);
             EXPECT_EQ(i.Result->TimeInMicroseconds, 0);
             EXPECT_EQ(i.UnitFlag, 0);
         }},
        {"only the needed lines (second line Serial)",
         file("title\nSerial\nPeak count = 8\n", kRows), true,
         [](const TSPTankItem& i) {
             EXPECT_EQ(FieldText(i.Model), u"null");
             EXPECT_EQ(FieldText(i.Time), u"null");
             EXPECT_FLOAT_EQ(i.Result->PeakValue, 8.0f);
         }},
        {"first lines x, y, u, v", file("x\ny\nu\nv\nLambdaPV\t8\n", kRows), true, nullptr},
        {"flicker and deltas", file(kHead + "PFlicker\t0.25\ndu\t0.001\ndv\t-0.002\n", kRows), true,
         [](const TSPTankItem& i) { EXPECT_FLOAT_EQ(i.Result->PctFlicker, 0.25f); }},
        {"last line without its line end", file(kHead, kRows) + "383\t0.1", false, nullptr},
        {"no scale line", file("Model Name\tRX610T\nSerial Number\tS1\n", kRows), false, nullptr},
        // A key only a measurement file has, on any line: read with its keys.
        {"keys not on their lines", file("Model Name\tRX610T\nSN\tS1\nLambdaPV\t8\n", kRows), true,
         nullptr},
        {"not a measurement text", file("Model Name\tRX610T\nSN\tS1\nPeak\t8\n", kRows), false,
         nullptr},
        {"no spectrum row", file(kHead, ""), false, nullptr},
        {"falling wavelengths", file(kHead, "380\t0.25\n382\t1\n381\t0.5\n"), false, nullptr},
        {"repeated wavelength", file(kHead, "380\t0.25\n380\t1\n"), false, nullptr},
        {"wavelength 0", file(kHead, "0\t0.25\n1\t1\n"), false, nullptr},
        {"malformed value", file(kHead, "380\t0.25\n381\t1x5\n"), false, nullptr},
        {"malformed scale", file("Model Name\tRX610T\nSerial Number\tS1\nLambdaPV\tlots\n", kRows),
         false, nullptr},
        {"range wider than a spectrum", file(kHead, "100\t0.25\n1200\t1\n"), false, nullptr},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        ItemPtr item = storeItem();
        EXPECT_EQ(ReadMeasurementText(NormalizeLineEnds(c.text), item.get(), 0), c.ok);
        if (c.ok && c.check) c.check(*item);
    }
}

// A written file as a spreadsheet saves it again: a note typed in C1 makes
// a sheet of three columns, so that every row ends in a TAB or holds one
// more cell (its tab export, and the workbook text, write it so).
std::string withNoteInC1(const std::string& text, const std::string& note) {
    std::string out;
    std::size_t pos = 0;
    bool first = true;
    while (pos < text.size()) {
        const std::size_t end = text.find("\r\n", pos);
        std::string line = text.substr(pos, end - pos);
        const auto cells = std::count(line.begin(), line.end(), '\t') + 1;
        if (first) line += "\t" + note;
        for (auto c = cells; c < 3 && !first; ++c) line += '\t';
        out += line + "\r\n";
        first = false;
        pos = end + 2;
    }
    return out;
}

// The file as saved (a note in C1, a byte-order mark, both) reads as the
// file itself: the same texts and the same spectrum, every quantity computed
// from it; never the stored values of an item without a spectrum.
TEST(MeasurementFile, SpreadsheetSavedCopiesReadAsTheFile) {
    for (const char16_t* model : {u"RX410N", u"HT500N"}) {
        SCOPED_TRACE(QString::fromUtf16(model).toStdString());
        ItemPtr orig = computedItem(model, 380, planck(2856.0, 380, 780, 50.0));
        const std::string text = MeasurementFileText(orig.get(), '.');
        ItemPtr plain = storeItem();
        ASSERT_TRUE(ReadMeasurementText(text, plain.get(), 0));
        const std::string noted = withNoteInC1(text, "lamp 7, kitchen");
        const std::string variants[] = {noted, "\xEF\xBB\xBF" + text, "\xEF\xBB\xBF" + noted};
        for (const std::string& v : variants) {
            SCOPED_TRACE(v.substr(0, 40));
            ItemPtr back = storeItem();
            ASSERT_TRUE(ReadMeasurementText(v, back.get(), 0));
            EXPECT_EQ(FieldText(back->Model), QString::fromUtf16(model));
            EXPECT_EQ(FieldText(back->SN), u"B7654321");
            EXPECT_EQ(FieldText(back->Time), u"2024/11/02_08:30:00");
            EXPECT_EQ(FieldText(back->Memo), u"kitchen lamp");
            const TMeasureResult& b = *back->Result;
            EXPECT_EQ(b.RawCount, 401);
            EXPECT_EQ(b.Spectrum->Count, plain->Result->Spectrum->Count);
            EXPECT_EQ(b.Cct, plain->Result->Cct);
            EXPECT_EQ(b.CriRa, plain->Result->CriRa);
            EXPECT_EQ(b.IntegrationTime, 123456);
            TBinTankItem bin;
            bin.Result = SpcNewResult();
            EXPECT_TRUE(ReadBinMeasurementText(v, &bin, 0));
            EXPECT_EQ(bin.Result->RawCount, 401);
        }
    }
}

// A file whose spectrum rows are there but cannot be read is damaged: it is
// refused, never read as an item without a spectrum that keeps its stored
// values.
TEST(MeasurementFile, UnreadableSpectrumRowsAreRefused) {
    ItemPtr orig = computedItem(u"RX410N", 380, planck(2856.0, 380, 780, 50.0));
    const std::string text = MeasurementFileText(orig.get(), '.');
    const std::size_t rows = text.find("380nm(mW/m^2)\t");
    ASSERT_NE(rows, std::string::npos);
    const auto damaged = [&](const std::string& from, const std::string& to) {
        std::string t = text;
        for (std::size_t at = t.find(from, rows); at != std::string::npos;
             at = t.find(from, at + to.size()))
            t.replace(at, from.size(), to);
        return t;
    };
    const std::string cases[] = {
        damaged("nm(mW/m^2)\t", "nm(mW/m^2);"),    // semicolon cells
        damaged("nm(mW/m^2)\t", "nm(mW/m^2) : "),  // cells no row has
        damaged("\r\n", "\tlamp\r\n"),             // a note beside every row
        damaged("nm(mW/m^2)\t", "nm(mW/m^2)x\t"),  // more than a wavelength and its unit
    };
    for (const std::string& t : cases) {
        SCOPED_TRACE(t.substr(rows, 40));
        ItemPtr back = storeItem();
        EXPECT_FALSE(ReadMeasurementText(t, back.get(), 0));
    }
}

TEST(MeasurementFile, SecondTableEndsTheSpectrumAtItsEmptyLine) {
    const std::string text =
        file(kHead, kRows + "\nWavelength\tPPFD\n380nm(umol/(m^2*s))\t9\n381nm(umol/(m^2*s))\t9\n");
    ItemPtr item = storeItem();
    ASSERT_TRUE(ReadMeasurementText(text, item.get(), 0));
    EXPECT_EQ(item->Result->RawCount, 3);
    EXPECT_FLOAT_EQ(item->Result->PeakValue, 8.0f);
}

TEST(MeasurementFile, RowsBeyondTheRawTableAreRefused) {
    std::string rows;
    for (int i = 0; i < kRawPointCapacity + 1; ++i)
        rows += std::to_string(380 + i / 20) + "." + std::to_string(10 + i % 20 * 4) + "\t0.5\n";
    ItemPtr item = storeItem();
    EXPECT_FALSE(ReadMeasurementText(file(kHead, rows), item.get(), 0));
}

TEST(MeasurementFile, TextsAreCutToTheirFieldsAndDecoded) {
    const std::string longText(300, 'm');
    // ID: 34 ASCII bytes, then a two-byte character that no longer fits.
    const std::string id = std::string(34, 'i') + "\xC3\xA9";
    const std::string text =
        file("Model Name\tABCDEFGHIJKLMNOPQRST\nSerial Number\t123456789012\nID\t" + id +
                 "\nTime\t2024/03/05_14:07:09.123\nMemo\t" + longText + "\n" + "LambdaPV\t8\n",
             kRows);
    ItemPtr item = storeItem();
    ASSERT_TRUE(ReadMeasurementText(NormalizeLineEnds(text), item.get(), 0));
    EXPECT_EQ(FieldText(item->Model), u"ABCDEFGHIJKLMNO");
    EXPECT_EQ(FieldText(item->SN), u"12345678");
    EXPECT_EQ(FieldText(item->Time), u"2024/03/05_14:07:09");
    EXPECT_EQ(FieldText(item->Memo).size(), 255);
    // Memos of characters of two and three bytes come back whole, up to the
    // field's 255 characters.
    TempFiles tmp;
    for (const QString& memo : {QString(200, QChar(0xE9)), QString(255, QChar(0x20AC)),
                                QString(127, QChar(0xE9)) + QStringLiteral("x")}) {
        ItemPtr orig = computedItem(u"RX610T", 380, planck(2856.0, 380, 780, 50.0));
        CopyToField(orig->Memo, memo);
        ASSERT_TRUE(WriteMeasurementFile(tmp.path("memo.txt"), orig.get(), '.'));
        ItemPtr back = storeItem();
        ASSERT_TRUE(ReadMeasurementFile(tmp.path("memo.txt"), back.get(), 0));
        EXPECT_EQ(FieldText(back->Memo), memo);
    }
    EXPECT_EQ(std::string(item->Result->IdText), std::string(34, 'i'));

    // Windows-1252 bytes and the instrument's degree sign.
    const std::string legacy = file(
        "Model Name\tRX610T\nSerial Number\tS1\nID\t25\xA2X C\nMemo\tcaf\xE9 \x80 5\nLambdaPV\t8\n",
        kRows);
    ItemPtr other = storeItem();
    ASSERT_TRUE(ReadMeasurementText(NormalizeLineEnds(legacy), other.get(), 0));
    EXPECT_EQ(FieldText(other->Memo), QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC 5"));
    EXPECT_STREQ(other->Result->IdText, "25\xC2\xB0 C");
}

}  // namespace
