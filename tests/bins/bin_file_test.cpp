#include "bins/bin_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "base/cell_text.h"
#include "base/text_util.h"
#include "bin_test_support.h"
#include "support/saved_text_changes.h"

namespace {

constexpr std::string_view kSeparator = "\t\t\t\t\t\r\n";
constexpr std::string_view kHeader = "CCT\tPoint(cx)\tPoint(cy)\ta\tb\tEllipse Rotation Angle\r\n";

BinTable demoTable() {
    BinTable t;
    t.Title = "Demo";
    t.Bins.push_back(makeQuad("A1", {0.40f, 0.39f, 0.42f, 0.395f, 0.415f, 0.41f, 0.395f, 0.405f}));
    t.Ellipses.push_back(makeEllipse("3000", 0.437f, 0.404f, 0.0094f, 0.004f, 53.1f));
    return t;
}

std::string format(const BinTable& t, char sep = '.') {
    std::string out;
    EXPECT_TRUE(FormatBinTable(out, t.Title, t.Bins, t.Ellipses, sep));
    return out;
}

bool parse(std::string_view bytes, BinTable& t, BinReadLimits limits = {}) {
    return ParseBinTable(bytes.data(), bytes.size(), t, limits);
}

// The value a file cell reads as.
// A cell's value as every reader reads it.
float cellValue(const char* text) {
    float v = 0.0f;
    EXPECT_TRUE(ReadNumberCell(text, v)) << text;
    return v;
}

TEST(BinFile, GoldenTablesWithPointOrComma) {
    BinTable empty;
    empty.Title = "Empty";
    const struct {
        const char* file;
        BinTable table;
    } cases[] = {{"demo_table.txt", demoTable()}, {"empty_table.txt", empty}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string golden = fileBytes(binDataPath(c.file));
        EXPECT_EQ(format(c.table, '.'), golden);
        EXPECT_EQ(format(c.table, ','), golden);

        ScratchDir dir;
        ASSERT_TRUE(
            WriteBinFile(dir / "first.xls", c.table.Title, c.table.Bins, c.table.Ellipses, ','));
        EXPECT_EQ(fileBytes(dir / "first.xls"), golden);
        BinTable read;
        EXPECT_TRUE(parse(fileBytes(dir / "first.xls"), read));
        EXPECT_EQ(read.Title, c.table.Title);
        ASSERT_EQ(read.Bins.size(), c.table.Bins.size());
        ASSERT_EQ(read.Ellipses.size(), c.table.Ellipses.size());
        ASSERT_TRUE(WriteBinFile(dir / "second.xls", read.Title, read.Bins, read.Ellipses, ','));
        EXPECT_EQ(fileBytes(dir / "second.xls"), golden);
    }
}

TEST(BinFile, DemoTableReadsItsValues) {
    BinTable t;
    ASSERT_TRUE(parse(fileBytes(binDataPath("demo_table.txt")), t));
    EXPECT_EQ(t.Title, "Demo");
    {
        // Saved again as UTF-8 with a byte-order mark: the mark is no part
        // of the title.
        BinTable marked;
        ASSERT_TRUE(parse("\xEF\xBB\xBF" + fileBytes(binDataPath("demo_table.txt")), marked));
        EXPECT_EQ(marked.Title, "Demo");
        EXPECT_EQ(marked.Bins.size(), t.Bins.size());
        // Nor is a mark after line ends that read as blanks (a fuzzer's find):
        // written first in the file it would be taken for the file's own.
        std::string text;
        ASSERT_TRUE(FormatBinTable(text, "\r\r\xEF\xBB\xBF Demo", t.Bins, t.Ellipses, '.'));
        EXPECT_TRUE(text.starts_with("Demo\r\n")) << text.substr(0, 12);
        BinTable back;
        ASSERT_TRUE(parse(text, back));
        EXPECT_EQ(back.Title, "Demo");
    }
    ASSERT_EQ(t.Bins.size(), 1u);
    EXPECT_EQ(BinName(t.Bins[0].Name), "A1");
    const char* corners[8] = {"0.4000", "0.3900", "0.4200", "0.3950",
                              "0.4150", "0.4100", "0.3950", "0.4050"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(t.Bins[0].P[i].X, cellValue(corners[2 * i]));
        EXPECT_EQ(t.Bins[0].P[i].Y, cellValue(corners[2 * i + 1]));
    }
    EXPECT_EQ(t.Bins[0].DeleteMark, 0);
    ASSERT_EQ(t.Ellipses.size(), 1u);
    const TBinEllipse& e = t.Ellipses[0];
    EXPECT_EQ(BinName(e.Name), "3000");
    EXPECT_EQ(e.Cx, cellValue("0.437"));
    EXPECT_EQ(e.Cy, cellValue("0.404"));
    EXPECT_EQ(e.A, cellValue("0.00940"));
    EXPECT_EQ(e.B, cellValue("0.00400"));
    EXPECT_EQ(e.Angle, cellValue("53.10"));
}

// The title (up to a bin manager's 255 bytes) and the names (up to a
// record's 35) are written whole, so that a table read writes back as
// itself; numbers are rounded to their cells.
TEST(BinFile, WriterCutsAndRounds) {
    BinTable t;
    t.Title = std::string(300, 'T');
    t.Bins.push_back(makeQuad("A,B", {-0.1234f, 0.1234f, 0.5f, 0.5f, 0.5f, 0.6f, 0.4f, 0.6f}));
    t.Bins.push_back(makeQuad(std::string(40, 'n').c_str(), {0, 0, 1, 0, 1, 1, 0, 1}));
    t.Ellipses.push_back(makeEllipse("3000", 0.43724f, 0.40449f, 0.0094f, 0.004f, 53.125f));
    const std::string text = format(t, ',');
    EXPECT_EQ(text.substr(0, 257), std::string(255, 'T') + "\r\n");
    // Numbers take a point; a name keeps its comma.
    EXPECT_NE(text.find("A,B\t\r\n-0.1234\t0.1234\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n" + std::string(35, 'n') + "\t\r\n0.0000\t0.0000\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("\r\n3000\t0.437\t0.404\t0.00940\t0.00400\t53.13\r\n"), std::string::npos);

    BinTable read;
    ASSERT_TRUE(parse(text, read));
    EXPECT_EQ(read.Title, std::string(255, 'T'));
    ASSERT_EQ(read.Bins.size(), 2u);
    EXPECT_EQ(BinName(read.Bins[0].Name), "A,B");
    // A negative corner reads back whole: its '-' is not cut as a foreign character.
    EXPECT_EQ(read.Bins[0].P[0].X, cellValue("-0.1234"));
    EXPECT_EQ(read.Bins[0].P[0].Y, cellValue("0.1234"));
    EXPECT_EQ(BinName(read.Bins[1].Name), std::string(35, 'n'));
    ASSERT_EQ(read.Ellipses.size(), 1u);
    EXPECT_EQ(read.Ellipses[0].Cx, cellValue("0.437"));
    EXPECT_EQ(read.Ellipses[0].Cy, cellValue("0.404"));
}

TEST(BinFile, WriterKeepsUtf8SequencesWhole) {
    BinTable t;
    t.Title = std::string(254, 'T') + "\xC3\xA9";  // the 255th character is two bytes
    const std::string text = format(t);
    EXPECT_EQ(text.substr(0, 256), std::string(254, 'T') + "\r\n");
}

// Names as written read back with every bin after them: an empty name (not
// first), names with a TAB or line end (written with blanks instead).
TEST(BinFile, NamesThatEndedTheBinsReadBackWithTheBinsAfterThem) {
    const std::array<float, 8> c = {0.40f, 0.39f, 0.42f, 0.395f, 0.415f, 0.41f, 0.395f, 0.405f};
    const struct {
        std::vector<const char*> names;
        std::vector<const char*> read;
    } cases[] = {
        {{"A", "", "C"}, {"A", "", "C"}},
        {{"", "", "C"}, {"", "", "C"}},
        {{"A", "b\tx", "c\r\nd", "E"}, {"A", "b x", "c  d", "E"}},
    };
    for (const auto& k : cases) {
        BinTable t = demoTable();
        t.Bins.clear();
        for (const char* n : k.names) t.Bins.push_back(makeQuad(n, c));
        BinTable back;
        ASSERT_TRUE(parse(format(t), back));
        ASSERT_EQ(back.Bins.size(), k.read.size());
        for (std::size_t i = 0; i < k.read.size(); ++i)
            EXPECT_EQ(BinName(back.Bins[i].Name), k.read[i]) << i;
        EXPECT_EQ(back.Ellipses.size(), 1u);
    }
    // An unnamed bin's name line (one TAB) without corner lines refuses the
    // table at the header, rather than drop what follows.
    BinTable back;
    TLineRefusal why;
    const std::string text = "T\r\nA\t\r\n1\t2\r\n3\t4\r\n5\t6\r\n7\t8\r\n\t\r\n" +
                             std::string(kHeader) + "3000\t0.437\t0.404\t0.0094\t0.004\t53.1\r\n";
    EXPECT_FALSE(ParseBinTable(text.data(), text.size(), back, {}, &why));
    EXPECT_EQ(back.Bins.size(), 1u);
    EXPECT_EQ(why.Key, "M_BIN_LINE_CORNERS_MISSING");
    EXPECT_EQ(why.Line, 8);
}

// Every name reads back as written, with every bin after it, whatever its
// bytes: names whose first bytes pass the reader's separator test (five
// bytes summing to 45, as five TABs do), blank and empty names, names like
// the ellipse header, commas, bytes that are no UTF-8. Only a TAB or line
// end becomes a blank.
// A loaded table whose title and names hold a lone CR (inside a line) reads
// it as a blank, as the writer writes it: the table is written and read back
// as itself.
TEST(BinFile, LoneCarriageReturnsInNamesReadAsTheWriterWritesThem) {
    const std::string file =
        "T\ritle\r\nA\r1\t\r\n0.4\t0.39\r\n0.42\t0.395\r\n0.415\t0.41\r\n"
        "0.395\t0.405\r\n" +
        std::string(kSeparator) + std::string(kHeader) +
        "30\r00\t0.437\t0.404\t0.0094\t0.004\t53.1\r\n";
    BinTable loaded;
    ASSERT_TRUE(parse(file, loaded));
    EXPECT_EQ(loaded.Title, "T itle");
    ASSERT_EQ(loaded.Bins.size(), 1u);
    EXPECT_EQ(BinName(loaded.Bins[0].Name), "A 1");
    ASSERT_EQ(loaded.Ellipses.size(), 1u);
    EXPECT_EQ(BinName(loaded.Ellipses[0].Name), "30 00");
    const std::string written = format(loaded);
    BinTable back;
    ASSERT_TRUE(parse(written, back));
    EXPECT_EQ(back.Title, loaded.Title);
    EXPECT_EQ(BinName(back.Bins[0].Name), BinName(loaded.Bins[0].Name));
    EXPECT_EQ(BinName(back.Ellipses[0].Name), BinName(loaded.Ellipses[0].Name));
    EXPECT_EQ(format(back), written);
}

TEST(BinFile, AwkwardNamesReadBackWithTheBinsAfterThem) {
    const std::array<float, 8> c = {0.40f, 0.39f, 0.42f, 0.395f, 0.415f, 0.41f, 0.395f, 0.405f};
    const struct {
        const char* name;
        const char* read;
    } names[] = {
        {"\xC3\xA9"
         "AA?",
         "\xC3\xA9"
         "AA?"},  // -61 - 87 + 65 + 65 + 63 = 45
        {"\x0B\x0B\x0B\x0B\x01", "\x0B\x0B\x0B\x0B\x01"},
        {"\xDD", "\xDD"},  // -35 + TAB, CR, LF and the corner line's '0': 45
        {"\t\t\t\t\t", "     "},
        {"-", "-"},
        {" ", " "},
        {"   ", "   "},
        {"", ""},
        {"CCT", "CCT"},
        {"CCT\tPoint(cx)", "CCT Point(cx)"},
        {"A,B", "A,B"},
        {"0.5", "0.5"},
        {"1\r\n2", "1  2"},
        {"\x80\x81\xFE\xFF", "\x80\x81\xFE\xFF"},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(testing::PrintToString(std::string(n.name)));
        for (const bool first : {true, false}) {
            BinTable t = demoTable();
            t.Title = "T\r\nitle";
            t.Bins.clear();
            if (!first) t.Bins.push_back(makeQuad("A", c));
            t.Bins.push_back(makeQuad(n.name, c));
            t.Bins.push_back(makeQuad("Z", c));
            t.Ellipses.push_back(makeEllipse(n.name, 0.43f, 0.40f, 0.01f, 0.004f, 12.5f));
            BinTable back;
            ASSERT_TRUE(parse(format(t, ','), back));
            EXPECT_EQ(back.Title, "T  itle");
            ASSERT_EQ(back.Bins.size(), t.Bins.size());
            EXPECT_EQ(BinName(back.Bins[first ? 0 : 1].Name), n.read);
            EXPECT_EQ(BinName(back.Bins.back().Name), "Z");
            EXPECT_EQ(back.Bins[first ? 0 : 1].P[3].Y, cellValue("0.4050"));
            ASSERT_EQ(back.Ellipses.size(), 2u);
            EXPECT_EQ(BinName(back.Ellipses[1].Name), n.read);
            EXPECT_EQ(back.Ellipses[1].Angle, cellValue("12.50"));
        }
    }
    // A table without bins still reads as one: its separator line follows
    // the title.
    BinTable t = demoTable();
    t.Bins.clear();
    BinTable back;
    ASSERT_TRUE(parse(format(t), back));
    EXPECT_TRUE(back.Bins.empty());
    EXPECT_EQ(back.Ellipses.size(), 1u);
}

TEST(BinFile, WriterRefusesATextOverTheLimit) {
    BinTable t;
    t.Title = "Big";
    TBinQuad q = makeQuad(std::string(32, 'n').c_str(), {0, 0, 1, 0, 1, 1, 0, 1});
    // 35 + 4 * 15 bytes a bin.
    t.Bins.assign(kBinFileTextLimit / 95 + 1, q);
    std::string out = "old";
    EXPECT_FALSE(FormatBinTable(out, t.Title, t.Bins, t.Ellipses, '.'));
    EXPECT_TRUE(out.empty());
    ScratchDir dir;
    EXPECT_FALSE(WriteBinFile(dir / "big.xls", t.Title, t.Bins, t.Ellipses, '.'));
    EXPECT_FALSE(std::filesystem::exists(dir / "big.xls"));

    t.Bins.resize(kBinFileTextLimit / 95 - 1);
    EXPECT_TRUE(FormatBinTable(out, t.Title, t.Bins, t.Ellipses, '.'));
    EXPECT_LE(out.size(), kBinFileTextLimit);
    EXPECT_FALSE(WriteBinFile(dir / "no_such_folder" / "t.xls", t.Title, t.Bins, t.Ellipses, '.'));
}

std::string binLines(const char* name,
                     const char* corners = "0.4\t0.3\r\n0.5\t0.3\r\n0.5\t0.4\r\n0.4\t0.4\r\n") {
    return std::string(name) + "\t\r\n" + corners;
}

TEST(BinFile, ReadingCases) {
    const std::string head = std::string(kSeparator) + std::string(kHeader);
    const std::string e1 = "3000\t0.437\t0.404\t0.00940\t0.00400\t53.10\r\n";
    const std::string e2 = "4000\t0.381\t0.380\t0.00900\t0.00400\t53.00\r\n";
    const struct {
        const char* what;
        std::string bytes;
        bool result;
        std::size_t bins, ellipses;
        std::string title;
    } cases[] = {
        {"empty data: no header", "", false, 0, 0, ""},
        {"title only: no header", "T\r\n", false, 0, 0, "T"},
        {"ends after the header", "T\r\n" + binLines("A") + head, true, 1, 0, "T"},
        {"two ellipses", "T\r\n" + binLines("A") + head + e1 + e2, true, 1, 2, "T"},
        {"empty line after the last ellipse", "T\r\n" + head + e1 + e2 + "\r\n", true, 0, 2, "T"},
        {"bytes after the last ellipse", "T\r\n" + head + e1 + "4000\t0.3", false, 0, 1, "T"},
        {"a bin of one corner", "T\n" + std::string("A\t\n0.4\t0.3\n") + "\t\t\t\t\t\n", false, 0,
         0, "T"},
        {"title holding CCT, no bins", "CCT table\r\n" + head + e1, true, 0, 1, "CCT table"},
        {"empty title", "\r\n" + binLines("A") + head + e1, true, 1, 1, ""},
        {"corner line without its TAB refuses the table",
         "T\r\n" + binLines("A") +
             binLines("B", "0.4 0.3\r\n0.5\t0.3\r\n0.5\t0.4\r\n0.4\t0.4\r\n") + head + e1,
         false, 1, 0, "T"},
        {"blank line between bins is skipped",
         "T\r\n" + binLines("A") + " \t \r\n" + binLines("B") + head + e1, true, 2, 1, "T"},
        {"corner with a trailing blank",
         "T\r\n" + binLines("A", "0.4 \t0.3\r\n0.5\t0.3\r\n0.5\t0.4\r\n0.4\t0.4\r\n") + head, true,
         1, 0, "T"},
        {"corner with a leading blank",
         "T\r\n" + binLines("A", " 0.4\t0.3\r\n0.5\t0.3\r\n0.5\t0.4\r\n0.4\t0.4\r\n") + head, true,
         1, 0, "T"},
        {"corner cell over 19 characters refuses the table",
         "T\r\n" +
             binLines("A", "0.40000000000000000001\t0.3\r\n0.5\t0.3\r\n0.5\t0.4\r\n0.4\t0.4\r\n") +
             head,
         false, 0, 0, "T"},
        {"ellipse line of five cells", "T\r\n" + head + "3000\t0.437\t0.404\t0.00940\t0.00400\r\n",
         false, 0, 0, "T"},
        {"ellipse line of seven cells", "T\r\n" + head + e1.substr(0, e1.size() - 2) + "\t1\r\n",
         false, 0, 0, "T"},
        {"ellipse cell that is no number",
         "T\r\n" + head + "3000\t0.4x7\t0.404\t0.00940\t0.00400\t53.10\r\n", false, 0, 0, "T"},
        {"ellipse cell over 31 bytes",
         "T\r\n" + head + "3000\t0.4370000000000000000000000000001\t0.404\t0.0094\t0.004\t53.1\r\n",
         false, 0, 0, "T"},
        {"no header", "T\r\n" + binLines("A") + std::string(kSeparator) + e1, false, 1, 0, "T"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BinTable t;
        t.Title = "previous";
        EXPECT_EQ(parse(c.bytes, t), c.result);
        EXPECT_EQ(t.Bins.size(), c.bins);
        EXPECT_EQ(t.Ellipses.size(), c.ellipses);
        EXPECT_EQ(t.Title, c.title);
    }
}

// The readers take exactly the numbers the writer writes back into cells they
// take: a corner of up to 14 integer digits (13 with a '-'), ellipse numbers
// whose written text fits 31 characters (the angle 29).
TEST(BinFile, ReadAndWrittenRangesAreTheSame) {
    const auto cornerLines = [](const std::string& x) {
        return binLines("A", (x + "\t0.3\r\n0.5\t0.3\r\n0.5\t0.4\r\n0.4\t0.4\r\n").c_str());
    };
    const std::string head = std::string(kSeparator) + std::string(kHeader);
    const std::string e1 = "3000\t0.437\t0.404\t0.00940\t0.00400\t53.10\r\n";
    const struct {
        const char* what;
        std::string corner;
        bool read;
    } corners[] = {
        {"14 digits that a float rounds up to 15", "99999999999999", false},
        {"a float of 14 digits", "99999991611392", true},
        {"13 digits and a minus", "-9999999999999", true},
        {"14 digits and a minus", "-20000000000000", false},
        {"a unit after 14 digits", "99999999999999nm", false},
    };
    for (const auto& c : corners) {
        SCOPED_TRACE(c.what);
        // A bin that cannot be written back refuses the table, whatever
        // its name.
        for (const std::string name : {"A", "CCT 3000"}) {
            BinTable t;
            std::string text = "T\r\n" + cornerLines(c.corner) + head + e1;
            if (name != "A") text.replace(text.find("A\t"), 1, name);
            EXPECT_EQ(parse(text, t), c.read);
            ASSERT_EQ(t.Bins.size(), c.read ? 1u : 0u);
            if (!c.read) continue;
            // What was read is written and read back the same.
            BinTable back;
            ASSERT_TRUE(parse(format(t), back));
            ASSERT_EQ(back.Bins.size(), 1u);
            EXPECT_EQ(back.Bins[0].P[0].X, t.Bins[0].P[0].X);
        }
    }
    const struct {
        const char* what;
        std::string line;
        bool read;
    } ellipses[] = {
        {"centre of 27 digits", "3000\t" + std::string(27, '9') + "\t0.4\t0.01\t0.004\t53\r\n",
         true},
        {"centre of 31 digits", "3000\t" + std::string(31, '9') + "\t0.4\t0.01\t0.004\t53\r\n",
         false},
        {"axis of 26 digits", "3000\t0.4\t0.4\t" + std::string(26, '9') + "\t0.004\t53\r\n", false},
        {"angle of 27 digits", "3000\t0.4\t0.4\t0.01\t0.004\t" + std::string(27, '9') + "\r\n",
         false},
    };
    for (const auto& c : ellipses) {
        SCOPED_TRACE(c.what);
        BinTable t;
        EXPECT_EQ(parse("T\r\n" + head + c.line, t), c.read);
        if (!c.read) continue;
        ASSERT_EQ(t.Ellipses.size(), 1u);
        BinTable back;
        ASSERT_TRUE(parse(format(t), back));
        ASSERT_EQ(back.Ellipses.size(), 1u);
        EXPECT_EQ(back.Ellipses[0].Cx, t.Ellipses[0].Cx);
    }
    EXPECT_TRUE(BinCornerFits(1.0f));
    EXPECT_TRUE(BinCornerFits(-1.0f));
    EXPECT_FALSE(BinCornerFits(1e14f));
    EXPECT_FALSE(BinCornerFits(-2e13f));
}

TEST(BinFile, CellValuesAsTheyRead) {
    BinTable t;
    const std::string text =
        "T\r\n" + binLines("A", "0.3127 \t-0.25\r\n0.5\t0.3\r\n0.5\t0.4\r\n0.4\t0.4\t\r\n") +
        std::string(kSeparator) + std::string(kHeader) + "3000\t0.437\t-0.404\t1\t2\t3\r\n";
    // A corner or an ellipse cell written with the other decimal separator
    // than the first corner is refused naming both lines.
    for (const auto& [from, to, line] :
         {std::tuple{"\n0.5\t0.3", "\n0,5\t0.3", 4LL}, std::tuple{"\t0.437", "\t0,437", 9LL}}) {
        std::string mixed = text;
        mixed.replace(mixed.find(from), std::string_view(from).size(), to);
        TLineRefusal why;
        EXPECT_FALSE(ParseBinTable(mixed.data(), mixed.size(), t, {}, &why));
        EXPECT_EQ(why.Key, "M_READ_LINE_MARK");
        EXPECT_EQ(why.Line, line);
        EXPECT_EQ(why.Second, "3");
    }
    ASSERT_TRUE(parse(text, t));
    ASSERT_EQ(t.Bins.size(), 1u);
    EXPECT_EQ(t.Bins[0].P[0].X, cellValue("0.3127"));
    EXPECT_EQ(t.Bins[0].P[0].Y, -0.25f);
    EXPECT_EQ(t.Bins[0].P[1].X, 0.5f);
    EXPECT_EQ(t.Bins[0].P[3].Y, cellValue("0.4"));  // the TAB before CR LF is cut
    ASSERT_EQ(t.Ellipses.size(), 1u);
    EXPECT_EQ(t.Ellipses[0].Cx, cellValue("0.437"));
    EXPECT_EQ(t.Ellipses[0].Cy, cellValue("-0.404"));
    EXPECT_EQ(t.Ellipses[0].Angle, 3.0f);
}

TEST(BinFile, ReaderKeepsTheFirstRecordsUpToItsLimits) {
    BinTable big;
    big.Title = std::string(300, 't');
    for (int i = 0; i < 300; ++i) {
        big.Bins.push_back(makeQuad(("B" + std::to_string(i)).c_str(), {0, 0, 1, 0, 1, 1, 0, 1}));
        big.Ellipses.push_back(
            makeEllipse(std::to_string(3000 + i).c_str(), 0.4f, 0.4f, 0.01f, 0.005f, 10));
    }
    // A title over the writer's limit cannot be written; the reader cuts it.
    const std::string written = format(big);
    const std::string text = big.Title + written.substr(written.find("\r\n"));
    BinTable t;
    BinReadLimits limits;
    limits.MaxTitle = kEditorTitleLength;
    limits.MaxBins = limits.MaxEllipses = 200;
    EXPECT_FALSE(parse(text, t, limits));
    EXPECT_EQ(t.Title, std::string(99, 't'));
    ASSERT_EQ(t.Bins.size(), 200u);
    EXPECT_EQ(BinName(t.Bins[199].Name), "B199");
    ASSERT_EQ(t.Ellipses.size(), 200u);
    EXPECT_EQ(BinName(t.Ellipses[199].Name), "3199");
    EXPECT_TRUE(parse(text, t));
    EXPECT_EQ(t.Bins.size(), 300u);
}

TEST(BinFile, LongNamesAreCutToTheRecord) {
    const std::string name(40, 'n');
    BinTable t;
    ASSERT_TRUE(parse("T\r\n" + binLines(name.c_str()) + std::string(kSeparator) +
                          std::string(kHeader) + name + "\t0.4\t0.4\t0.01\t0.01\t0\r\n",
                      t));
    ASSERT_EQ(t.Bins.size(), 1u);
    EXPECT_EQ(BinName(t.Bins[0].Name), name.substr(0, kBinNameLength));
    ASSERT_EQ(t.Ellipses.size(), 1u);
    EXPECT_EQ(BinName(t.Ellipses[0].Name), name.substr(0, kBinNameLength));
}

TEST(BinFile, UnreadablePaths) {
    ScratchDir dir;
    std::string bytes = "kept";
    EXPECT_FALSE(ReadFileBytes(dir / "missing.xls", bytes));
    EXPECT_FALSE(ReadFileBytes(dir / "", bytes));
    EXPECT_EQ(bytes, "kept");
}

}  // namespace

namespace {

std::string calcSaved(const char* name) {
    return fileBytes(std::filesystem::path(LUMORA_SOURCE_DIR) / "tests/calc_saved" / name);
}

}  // namespace

// The program's bin file as a spreadsheet saves it after a user's edit
// (tests/calc_saved: LF line ends, every row padded to six cells), with the
// line ends of other systems and the blanks of a fixed-width edit: each
// reads as the program's own file, or is refused naming its line and bin.
TEST(BinFile, SpreadsheetSavedTablesReadOrNameTheirLine) {
    BinTable own;
    ASSERT_TRUE(parse(calcSaved("bin_table.txt"), own));
    ASSERT_EQ(own.Bins.size(), 3u);
    ASSERT_EQ(own.Ellipses.size(), 2u);
    using namespace saved_text;
    const std::string saved = calcSaved("bins_calc.txt");
    const struct {
        const char* what;
        std::string bytes;
        float tolerance;      // how near each number reads (Calc's formats)
        const char* refusal;  // the refusal's key, else null
        long long line;
        const char* named;  // the bin or ellipse the refusal names
    } cases[] = {
        {"LF", saved, 0.0f, nullptr, 0, ""},
        {"CR LF", withLineEnds(saved, "\r\n"), 0.0f, nullptr, 0, ""},
        {"CR", withLineEnds(saved, "\r"), 0.0f, nullptr, 0, ""},
        {"two blanks after every line", withLineEnds(saved, "  \n"), 0.0f, nullptr, 0, ""},
        {"blanks around every cell", withBlanksAroundCells(saved), 0.0f, nullptr, 0, ""},
        {"decimal comma", calcSaved("bins_comma.txt"), 0.0f, nullptr, 0, ""},
        {"0.00E+00", calcSaved("bins_exponent.txt"), 0.0006f, nullptr, 0, ""},
        {"a blank row", calcSaved("bins_blank_row.txt"), 0.0f, nullptr, 0, ""},
        {"a blank row, CR", withLineEnds(calcSaved("bins_blank_row.txt"), "\r"), 0.0f, nullptr, 0,
         ""},
        {"a corner row deleted", withoutLine(saved, 9), 0.0f, "M_BIN_LINE_CORNERS_MISSING", 11,
         "3000K"},
        {"a corner row deleted from the last bin", withoutLine(saved, 16), 0.0f,
         "M_BIN_LINE_CORNERS_MISSING", 17, "3500K"},
        {"a note in a corner", withCell(saved, 4, 1, "n/a"), 0.0f, "M_BIN_LINE_CORNER", 4, "2700K"},
        {"a note in an ellipse", withCell(saved, 19, 3, "wide"), 0.0f, "M_BIN_LINE_ELLIPSE", 19,
         "3000"},
        {"a note beside a name", withCell(saved, 7, 2, "warm"), 0.0f, "M_BIN_LINE_UNKNOWN", 7,
         "3000K"},
        {"the ellipse header deleted", withoutLine(saved, 18), 0.0f, "M_BIN_LINE_UNKNOWN", 18,
         "3000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BinTable t;
        TLineRefusal why;
        const bool whole = ParseBinTable(c.bytes.data(), c.bytes.size(), t, {}, &why);
        if (c.refusal) {
            EXPECT_FALSE(whole);
            EXPECT_EQ(why.Key, c.refusal);
            EXPECT_EQ(why.Line, c.line);
            EXPECT_EQ(why.First, c.named);
            continue;
        }
        EXPECT_TRUE(whole) << why.Key << " line " << why.Line;
        EXPECT_EQ(t.Title, own.Title);
        EXPECT_EQ(t.Bins.size(), own.Bins.size());
        for (std::size_t b = 0; b < std::min(t.Bins.size(), own.Bins.size()); ++b) {
            EXPECT_EQ(BinName(t.Bins[b].Name), BinName(own.Bins[b].Name));
            for (int p = 0; p < 4; ++p) {
                EXPECT_NEAR(t.Bins[b].P[p].X, own.Bins[b].P[p].X, c.tolerance) << b << " " << p;
                EXPECT_NEAR(t.Bins[b].P[p].Y, own.Bins[b].P[p].Y, c.tolerance) << b << " " << p;
            }
        }
        EXPECT_EQ(t.Ellipses.size(), own.Ellipses.size());
        for (std::size_t e = 0; e < std::min(t.Ellipses.size(), own.Ellipses.size()); ++e) {
            EXPECT_EQ(BinName(t.Ellipses[e].Name), BinName(own.Ellipses[e].Name));
            EXPECT_EQ(t.Ellipses[e].Cx, own.Ellipses[e].Cx);
            EXPECT_EQ(t.Ellipses[e].Angle, own.Ellipses[e].Angle);
        }
    }
}
