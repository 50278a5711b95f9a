/*
 * Checks that WriteTransmittanceFile and the transmittance readers agree. The writer puts a UTF-16
 * text with a byte-order mark into the file: a wavelength title row, then rows A, B and Ratio,
 * each cell followed by a TAB, then the result text. The tests pin that layout and one set of
 * golden bytes. They read the file back as written and as 8-bit copies with other row ends and
 * separators. They feed the reader hand-made texts and bad texts, the bad ones with sentinel data
 * that must stay untouched. Each test keeps its files in its own TempFiles.
 */
#include "files/transmittance_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <string>
#include <vector>

#include "file_fixture.h"

namespace {

using namespace files_test;

// Curves whose values take both number forms: the template from 5e-05 (exponent
// form) up to 4.5 at index 300, the inspection a smaller hump, the ratio a
// constant.
struct Curves {
    float a[401];
    float b[401];
    float ratio[401];
    Curves() {
        for (int i = 0; i < 401; ++i) {
            // Rises from 0.00005 at i = 0 to 4.50005 at i = 300, then falls to 3.00005 at i = 400
            // (600 - 400 = 200).
            a[i] = 0.00005f + 4.5f * static_cast<float>(i <= 300 ? i : 600 - i) / 300.0f;
            // A quarter of the template plus 0, 0.125 or 0.25 by i mod 3, so the inspection curve
            // never follows the template exactly.
            b[i] = 0.25f * a[i] + 0.125f * static_cast<float>(i % 3);
            // Capped at 100: at i = 0 the ratio is 25, but at i = 1 (a ≈ 0.01505, b ≈ 0.12876) it
            // would be about 855 and is written as 100.
            ratio[i] = 100.0f * b[i] / a[i] > 100.0f ? 100.0f : 100.0f * b[i] / a[i];
        }
    }
};

// Holds a newline and ends with a non-ASCII degree sign, so the written text splits into two more
// lines and is not pure ASCII.
const QString kResultText = QStringLiteral("Transmittance: 87.5 %\nResult: PASS °");

// The written file's text without its byte-order mark.
QString utf16Text(const std::string& bytes) {
    // Anything shorter than the two-byte mark gives an empty text.
    if (bytes.size() < 2) return {};
    // Skips the mark and takes (size - 2) / 2 code units, so an odd last byte is dropped.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.data() + 2),
                              static_cast<qsizetype>((bytes.size() - 2) / 2));
}

TEST(TransmittanceFile, WrittenLayout) {
    const Curves c;
    // Every case spans start to start + 400, that is 401 wavelengths, the only range the writer
    // accepts.
    for (const int start : {360, 380}) {
        for (const char sep : {'.', ','}) {
            SCOPED_TRACE(std::to_string(start) + sep);
            TempFiles tmp;
            const QString path = tmp.path("t.xls");
            ASSERT_TRUE(WriteTransmittanceFile(path, c.a, c.b, c.ratio, kResultText, start,
                                               start + 400, sep));
            const std::string bytes = tmp.read("t.xls");
            ASSERT_GT(bytes.size(), 2u);
            EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
            const QString text = utf16Text(bytes);
            EXPECT_FALSE(text.contains(u'\r'));
            const QStringList lines = text.split(u'\n');
            ASSERT_EQ(lines.size(), 6);  // four lines, then the result text's two
            const char16_t* titles[] = {u"Wavelength(nm)", u"A", u"B", u"Ratio"};
            for (int l = 0; l < 4; ++l) {
                const QStringList cells = lines[l].split(u'\t');
                // One title cell plus 401 values gives 402 cells, and the TAB after the last cell
                // yields an empty 403rd.
                ASSERT_EQ(cells.size(), 403) << l;  // 402 cells, each followed by a TAB
                EXPECT_EQ(cells[0], QString::fromUtf16(titles[l]));
                EXPECT_TRUE(cells[402].isEmpty());
            }
            const QStringList head = lines[0].split(u'\t');
            EXPECT_EQ(head[1], QStringLiteral("%1nm(mW/m^2)").arg(start));
            EXPECT_EQ(head[401], QStringLiteral("%1nm(mW/m^2)").arg(start + 400));
            const QStringList rowA = lines[1].split(u'\t');
            const QString other = sep == '.' ? QStringLiteral(",") : QStringLiteral(".");
            // The float nearest 5e-05 is written with 15 significant digits in exponent form, and
            // its decimal mark follows sep.
            EXPECT_EQ(rowA[1], QStringLiteral("4.99999987368938E-05").replace(u'.', QChar(sep)));
            EXPECT_EQ(rowA[301], QStringLiteral("4.50005006790161").replace(u'.', QChar(sep)));
            // The row holds no other mark, not even inside an exponent value.
            EXPECT_FALSE(lines[1].contains(other));
            // The last row ends with TAB LF, and the result text follows with no line end of its
            // own.
            EXPECT_TRUE(text.endsWith(QStringLiteral("\t\n") + kResultText));
        }
    }
}

TEST(TransmittanceFile, GoldenBytes) {
    const Curves c;
    TempFiles tmp;
    ASSERT_TRUE(
        WriteTransmittanceFile(tmp.path("t.xls"), c.a, c.b, c.ratio, kResultText, 380, 780, '.'));
    // Only the 380 nm, point-separated file is pinned to bytes.
    expectGolden("transmittance_380.xls", tmp.read("t.xls"));
}

// The written file's text as 8-bit bytes (its characters are ASCII but for
// the result text's last one).
std::string eightBit(const QString& text) {
    // The degree sign becomes two UTF-8 bytes; every other character is one byte.
    const QByteArray b = text.toUtf8();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so replacing "\n" with "\r\n" does not match its
    // own LF again.
    for (std::size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size()))
        s.replace(p, from.size(), to);
    return s;
}

TEST(TransmittanceFile, ReadsBackAsUtf16AndAsEightBitCopies) {
    const Curves c;
    float peakA = 0.0f;
    float peakB = 0.0f;
    // The template peaks at index 300 (4.50005); the inspection peak is searched the same way.
    for (int i = 0; i < 401; ++i) {
        peakA = std::max(peakA, c.a[i]);
        peakB = std::max(peakB, c.b[i]);
    }
    for (const int start : {360, 380}) {
        for (const char sep : {'.', ','}) {
            TempFiles tmp;
            const QString path = tmp.path("t.xls");
            ASSERT_TRUE(WriteTransmittanceFile(path, c.a, c.b, c.ratio, kResultText, start,
                                               start + 400, sep));
            const std::string eight = eightBit(utf16Text(tmp.read("t.xls")));
            const struct {
                const char* name;
                QString path;
            } forms[] = {
                {"UTF-16", path},
                {"8-bit, TAB LF rows", tmp.write("t8.txt", eight)},
                {"8-bit, TAB CR LF rows", tmp.write("t8crlf.txt", replaceAll(eight, "\n", "\r\n"))},
                {"8-bit, blanks", tmp.write("blanks.txt", replaceAll(eight, "\t", "  "))},
            };
            for (const auto& form : forms) {
                SCOPED_TRACE(std::to_string(start) + sep + " " + form.name);
                TTransmittanceData d;
                // A sentinel that shows the reader leaves the ratio row unread.
                for (float& r : d.Ratio) r = -3.0f;
                ASSERT_TRUE(ReadTransmittanceFile(form.path, d));
                EXPECT_EQ(d.Start, start);
                EXPECT_EQ(d.End, start + 400);
                // The peaks match exactly, so the written digits must read back as the very same
                // floats.
                EXPECT_EQ(d.TemplatePeak, peakA);
                EXPECT_EQ(d.InspectionPeak, peakB);
                float topA = 0.0f;
                float topB = 0.0f;
                for (int i = 0; i < 401; ++i) {
                    // The reader divides each value by its row's peak, so each stored value is the
                    // source value over that peak.
                    ASSERT_EQ(d.Template[i], c.a[i] / peakA) << i;
                    ASSERT_EQ(d.Inspection[i], c.b[i] / peakB) << i;
                    topA = std::max(topA, d.Template[i]);
                    topB = std::max(topB, d.Inspection[i]);
                    ASSERT_EQ(d.Ratio[i], -3.0f);  // the ratio row is not read
                }
                // The peak divided by itself is exactly 1.
                EXPECT_EQ(topA, 1.0f);
                EXPECT_EQ(topB, 1.0f);
            }
        }
    }
}

// An 8-bit text of the writer's layout with the given value texts of A and B.
std::string layout(int start, const std::string& a, const std::string& b) {
    std::string s = "Wavelength(nm)\t";
    for (int n = start; n <= start + 400; ++n) s += std::to_string(n) + "nm(mW/m^2)\t";
    s += "\nA\t";
    for (int i = 0; i < 401; ++i) s += a + "\t";
    s += "\nB\t";
    for (int i = 0; i < 401; ++i) s += b + "\t";
    return s + "\n";
}

TEST(TransmittanceFile, ReadsOtherTexts) {
    // Exponent values in both decimal forms, the title anywhere in the text,
    // a long word in the result text.
    std::string text =
        "Exported\r\n" + layout(390, "1.5E-05", "2,5e3") + "Ratio\t" + std::string(64, 'x');
    // Only the first A value, "1.5E-05" (seven characters), becomes "3E-5". That makes it the
    // peak, so every other template value normalizes to 1.5e-5 / 3e-5 = 0.5.
    text.replace(text.find("A\t1.5E-05\t") + 2, 7, "3E-5");
    TTransmittanceData d;
    ASSERT_TRUE(ReadTransmittanceText(text, d));
    EXPECT_EQ(d.Start, 390);
    EXPECT_EQ(d.End, 790);
    EXPECT_FLOAT_EQ(d.TemplatePeak, 3e-5f);
    EXPECT_FLOAT_EQ(d.Template[1], 0.5f);
    // "2,5e3" combines a comma mark with an exponent and reads as 2500. All B values are equal, so
    // each normalizes to 1.
    EXPECT_EQ(d.InspectionPeak, 2500.0f);
    EXPECT_EQ(d.Inspection[400], 1.0f);
}

TEST(TransmittanceFile, RefusesBadTextsAndLeavesTheDataAlone) {
    const std::string good = layout(380, "1", "2");
    std::string shortRow = good;
    shortRow.erase(shortRow.find("\t\nB"), 2);  // A: 400 values, "B" becomes a value
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"no title", replaceAll(good, "Wavelength(nm)", "Wavelength")},
        {"no B row", good.substr(0, good.find("\nB"))},
        {"row of 400 values", shortRow},
        {"all zero", layout(380, "0", "2")},
        {"negative", layout(380, "1", "-2")},
        {"not a number", replaceAll(layout(380, "1", "2"), "\t2\t", "\tx\t")},
        {"value beyond the float range", layout(380, "1", "4e38")},
        {"value of 32 characters", layout(380, "1", "0." + std::string(30, '1'))},
        {"first title not a number", replaceAll(good, "380nm", "abcnm")},
        // The writer would refuse these ranges: they are refused when read.
        {"first wavelength 3e9", replaceAll(good, "380nm", "3000000000nm")},
        {"first wavelength 0", replaceAll(good, "380nm", "0nm")},
        {"first wavelength negative", replaceAll(good, "380nm", "-20nm")},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTransmittanceData d;
        // Sentinels that a refused read must leave exactly as they were.
        d.Start = 7;
        d.Template[0] = 9.0f;
        d.TemplatePeak = 9.0f;
        EXPECT_FALSE(ReadTransmittanceText(c.text, d));
        EXPECT_EQ(d.Start, 7);
        EXPECT_EQ(d.Template[0], 9.0f);
        EXPECT_EQ(d.TemplatePeak, 9.0f);
    }
    TTransmittanceData d;
    EXPECT_TRUE(ReadTransmittanceText(layout(380, "1", "0." + std::string(29, '1')), d));
    TempFiles tmp;
    EXPECT_FALSE(ReadTransmittanceFile(tmp.path("missing.xls"), d));
    // A byte-order mark followed by a text that is not whole UTF-16 content is refused.
    EXPECT_FALSE(ReadTransmittanceFile(tmp.write("odd.xls",
                                                 "\xFF\xFE"
                                                 "W\0a"),
                                       d));
}

TEST(TransmittanceFile, WriterRefusals) {
    const Curves c;
    TempFiles tmp;
    // A range other than 400 nm: nothing written, an older file kept.
    const QString path = tmp.write("t.xls", "old");
    // 779 - 380 is 399 nm, not the required 400.
    EXPECT_FALSE(WriteTransmittanceFile(path, c.a, c.b, c.ratio, kResultText, 380, 779, '.'));
    EXPECT_EQ(tmp.read("t.xls"), "old");
    // A folder that does not exist.
    EXPECT_FALSE(WriteTransmittanceFile(tmp.path("no/such/t.xls"), c.a, c.b, c.ratio, kResultText,
                                        380, 780, '.'));
}

}  // namespace
