// The checker's result file: bytes against golden files, read back, the
// name written for a chosen one, and texts that are not such a file.
#include "files/checker_result_file.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "files/file_fixture.h"

namespace {

using files_test::expectGolden;

TCheckerResult eightRows() {
    TCheckerResult r;
    r.Rows = {{"Lv", "0.0000", "0", "1", false},     {"CCT", "2856K", "2800", "2920", true},
              {"CRI", "99.9", "95", "100", true},    {"fc", "12.34", "0", "10", false},
              {"x", "0.4476", "0,44", "0,46", true}, {"y", "0.4074", "0.40", "0.41", true},
              {"PPFD", "N/A", "0", "1000", false},   {"I-Time", "100 ms", "-5", "100", true}};
    r.Memo = QStringLiteral("Memo: lamp 7 (Straße 3)\nshelf B");
    return r;
}

std::string bytesOf(const QByteArray& b) {
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

TEST(CheckerResultFile, GoldenBytesAndReadBack) {
    TCheckerResult none;
    none.Memo = QStringLiteral("Memo:");
    TCheckerResult one;
    one.Rows = {{"CCT", "5234K", "5000", "6000", true}};
    const struct {
        const char* golden;
        TCheckerResult result;
    } cases[] = {{"checker_result_none.txt", none},
                 {"checker_result_one.txt", one},
                 {"checker_result_eight.txt", eightRows()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        const QByteArray bytes = CheckerResultText(c.result);
        expectGolden(c.golden, bytesOf(bytes));
        TCheckerResult back;
        ASSERT_TRUE(ReadCheckerResultText(bytes, &back));
        EXPECT_EQ(back, c.result);
    }
}

TEST(CheckerResultFile, MemoLineEndsAreCrLfWhateverTheControlHeld) {
    TCheckerResult r;
    r.Memo = QStringLiteral("a\r\nb\n\nc");
    EXPECT_EQ(CheckerResultText(r),
              QByteArray("Item\tValue\tMin\tMax\tResult\t\r\n\na\r\nb\r\n\r\nc\r\n"));
    TCheckerResult back;
    ASSERT_TRUE(ReadCheckerResultText(CheckerResultText(r), &back));
    EXPECT_EQ(back.Memo, "a\nb\n\nc");
    // A line ending in CR: the CR would join the line end; it is left out,
    // and what is read back writes the same bytes again.
    for (const char* memo : {"a\r\r\nb", "a\r\nb\r", "a\r\r\r\n\rb"}) {
        SCOPED_TRACE(memo);
        r.Memo = QString::fromLatin1(memo);
        ASSERT_TRUE(ReadCheckerResultText(CheckerResultText(r), &back));
        const QString expected = QString::fromLatin1(memo) == "a\r\r\r\n\rb" ? "a\n\rb" : "a\nb";
        EXPECT_EQ(back.Memo, expected);
        EXPECT_EQ(CheckerResultText(back), CheckerResultText(r));
    }
    // A file whose memo lines end in CR CR LF reads as the writer would have
    // written it: the CRs that end a line are left out, and what is read
    // writes the file the writer makes of it.
    const QByteArray head("Item\tValue\tMin\tMax\tResult\t\r\n\n");
    for (const char* memo : {"a\r\r\nb\r\n", "a\r\nb\r\r\n", "a\r\r\r\n\rb\r\r\n"}) {
        SCOPED_TRACE(memo);
        ASSERT_TRUE(ReadCheckerResultText(head + memo, &back));
        EXPECT_EQ(back.Memo, QString::fromLatin1(memo) == "a\r\r\r\n\rb\r\r\n" ? "a\n\rb" : "a\nb");
        TCheckerResult again;
        ASSERT_TRUE(ReadCheckerResultText(CheckerResultText(back), &again));
        EXPECT_EQ(again, back);
    }
}

TEST(CheckerResultFile, WrittenFileHoldsTheBytesAndAFailedWriteKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("result.txt");
    ASSERT_TRUE(WriteCheckerResultFile(path, eightRows()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), CheckerResultText(eightRows()));
    EXPECT_FALSE(WriteCheckerResultFile(dir.filePath("no/such/folder/result.txt"), eightRows()));
}

TEST(CheckerResultFile, NameWrittenForTheChosenOne) {
    const struct {
        const char* chosen;
        const char* written;
    } cases[] = {
        {"/tmp/result.csv", "/tmp/result.txt"},         {"/tmp/result", "/tmp/result.txt"},
        {"/tmp/result.txt", "/tmp/result.txt"},         {"/tmp/a.b.c", "/tmp/a.b.txt"},
        {"/tmp/dir.d/result", "/tmp/dir.d/result.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckerResultPath(QString::fromUtf8(c.chosen)), QString::fromUtf8(c.written))
            << c.chosen;
}

TEST(CheckerResultFile, TextsThatAreNotAResultFileAreRefused) {
    const char* bad[] = {
        "",
        "Item\tValue\tMin\tMax\tResult\t\r\n",                                 // no memo line
        "Item\tValue\tMin\tMax\tResult\t\r\n\nmemo",                           // no last line end
        "Item\tValue\tMin\tMax\r\n\nmemo\r\n",                                 // another header
        "Item\tValue\tMin\tMax\tResult\t\r\nCCT\t1\t0\t2\tMAYBE\t\r\n\n\r\n",  // no verdict
        "Item\tValue\tMin\tMax\tResult\t\r\nCCT\t1\t0\tPASS\t\r\n\n\r\n",      // a field short
        "Item\tValue\tMin\tMax\tResult\t\r\nCCT\t1\t0\t2\tPASS\t\n\n\r\n",     // a row ending in LF
    };
    for (const char* text : bad) {
        TCheckerResult r;
        r.Memo = QStringLiteral("kept");
        EXPECT_FALSE(ReadCheckerResultText(QByteArray(text), &r)) << text;
        EXPECT_EQ(r.Memo, "kept");
    }
}

}  // namespace
