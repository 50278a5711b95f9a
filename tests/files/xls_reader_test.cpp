/*
 * Builds legacy .xls workbooks byte by byte, BIFF8 records wrapped in a version 3 compound file,
 * and imports them with ImportWorkbookBytes. compoundOf lays out the header, allocation table,
 * directory and stream sectors; workbookOf assembles the globals and one sheet with the sheet
 * offset the globals must name; rec, str8 and cellHead build the records. The tests cover each
 * cell record kind, exponent-form numbers, damaged containers and records that must fail with
 * kWorkbookFailed and empty text, and a cut and byte-damage sweep over a real fixture.
 */
#include "files/xls_reader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <cstring>
#include <string>
#include <vector>

#include "file_fixture.h"
#include "files/workbook_import.h"

namespace {

using namespace files_test;

std::string fixtureBytes(const std::string& name) {
    return TempFiles::readPath(
        QString::fromStdString(LUMORA_SOURCE_DIR "/tests/files/workbooks/" + name));
}

// Writes the low 16 bits of v little-endian at s[at] and s[at + 1]; higher bits are dropped and s
// must already be long enough.
void put16(std::string& s, std::size_t at, std::uint32_t v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& s, std::size_t at, std::uint32_t v) {
    put16(s, at, v & 0xFFFF);
    put16(s, at + 2, v >> 16);
}
std::string le16(std::uint32_t v) {
    std::string s(2, '\0');
    put16(s, 0, v);
    return s;
}
std::string le32(std::uint32_t v) {
    std::string s(4, '\0');
    put32(s, 0, v);
    return s;
}
// The double's bytes in memory order, which matches the little-endian record layout on a
// little-endian host.
std::string f64(double v) {
    std::string s(8, '\0');
    std::memcpy(s.data(), &v, 8);
    return s;
}

// A BIFF record: 16-bit type, 16-bit data length, then the data; data over 65535 bytes would wrap
// the length.
std::string rec(std::uint32_t type, const std::string& data) {
    return le16(type) + le16(static_cast<std::uint32_t>(data.size())) + data;
}
// An 8-bit string of the 16-bit-count layout.
std::string str8(const std::string& s, std::uint32_t flags = 0) {
    return le16(static_cast<std::uint32_t>(s.size())) + std::string(1, static_cast<char>(flags)) +
           s;
}
// Row, column and XF index, the six bytes that open each cell record built here.
std::string cellHead(std::uint32_t row, std::uint32_t col, std::uint32_t xf = 0) {
    return le16(row) + le16(col) + le16(xf);
}

// End-of-chain and free markers of the compound file's allocation tables.
const std::uint32_t kEnd = 0xFFFFFFFEu;
const std::uint32_t kFree = 0xFFFFFFFFu;

// A version 3 compound file (512-byte sectors, one allocation sector) with
// one stream "Workbook"; a stream under 4096 bytes goes into the mini stream.
std::string compoundOf(const std::string& stream) {
    const std::size_t sector = 512;
    std::vector<std::string> sectors;
    std::vector<std::uint32_t> fat;
    // Appends bytes as whole 512-byte sectors padded with zeros and chains them in the table: each
    // new entry names the sector after it and the last is set to kEnd; the at == 0 test gives
    // empty bytes one sector. Returns the first sector's number.
    auto add = [&](const std::string& bytes) {
        const auto first = static_cast<std::uint32_t>(sectors.size());
        for (std::size_t at = 0; at < bytes.size() || at == 0; at += sector) {
            std::string s = bytes.substr(at, sector);
            s.resize(sector, '\0');
            sectors.push_back(s);
            fat.push_back(static_cast<std::uint32_t>(sectors.size()));
        }
        fat.back() = kEnd;
        return first;
    };
    // Sector 0 is the allocation table itself, marked with the FAT-sector value 0xFFFFFFFD; the
    // next add makes sector 1 the directory.
    sectors.emplace_back(sector, '\0');  // the allocation table, filled at the end
    fat.push_back(0xFFFFFFFDu);
    // Four 128-byte directory entries in one sector.
    std::string dir(512, '\0');
    const std::uint32_t dirAt = add(dir);
    const bool mini = stream.size() < 4096;
    std::uint32_t miniFatAt = kEnd;
    std::uint32_t miniFatCount = 0;
    std::uint32_t rootStart = kEnd;
    std::uint32_t rootSize = 0;
    std::uint32_t streamStart = 0;
    if (mini) {
        std::string miniFat;
        // Mini sectors are 64 bytes: a 100-byte stream takes (100 + 63) / 64 = 2, chained 0 to 1
        // to end, with the rest of the mini table free (0xFF bytes).
        const std::size_t n = (stream.size() + 63) / 64;
        for (std::size_t i = 0; i < n; ++i)
            miniFat += le32(i + 1 == n ? kEnd : static_cast<std::uint32_t>(i + 1));
        miniFat.resize(512, '\xFF');
        miniFatAt = add(miniFat);
        miniFatCount = 1;
        std::string data = stream;
        data.resize(n * 64, '\0');
        // The padded mini data becomes the root entry's stream, whose size is the whole mini area.
        rootStart = add(data);
        rootSize = static_cast<std::uint32_t>(data.size());
    } else {
        streamStart = add(stream);
    }
    // Fills one directory entry: UTF-16 name and its byte length with terminator at 0x40, type at
    // 0x42, colour at 0x43, no left or right sibling, then child, start sector and size.
    auto entry = [&](std::size_t at, const std::u16string& name, int type, std::uint32_t child,
                     std::uint32_t start, std::uint32_t size) {
        for (std::size_t i = 0; i < name.size(); ++i) put16(dir, at + i * 2, name[i]);
        put16(dir, at + 0x40, static_cast<std::uint32_t>(name.size() * 2 + 2));
        dir[at + 0x42] = static_cast<char>(type);
        dir[at + 0x43] = 1;
        put32(dir, at + 0x44, kFree);
        put32(dir, at + 0x48, kFree);
        put32(dir, at + 0x4C, child);
        put32(dir, at + 0x74, start);
        put32(dir, at + 0x78, size);
    };
    // Root (type 5) has the Workbook stream (type 2) at entry 1 as its only child; a mini stream
    // starts at mini sector 0.
    entry(0, u"Root Entry", 5, 1, rootStart, rootSize);
    entry(128, u"Workbook", 2, kFree, mini ? 0 : streamStart,
          static_cast<std::uint32_t>(stream.size()));
    // The two unused entries still get free sibling and child ids.
    for (std::size_t at = 256; at < 512; at += 128) {
        put32(dir, at + 0x44, kFree);
        put32(dir, at + 0x48, kFree);
        put32(dir, at + 0x4C, kFree);
    }
    sectors[dirAt] = dir;
    std::string fatBytes;
    for (const std::uint32_t v : fat) fatBytes += le32(v);
    fatBytes.resize(512, '\xFF');
    sectors[0] = fatBytes;
    // Header: signature, minor version 0x3E, major 3, byte order FFFE, sector shift 9 (512) and
    // mini shift 6 (64), one FAT sector, directory start, the 4096-byte mini cutoff, mini table
    // start and count, no extra FAT list, then the 109 header FAT slots with sector 0 first.
    std::string header(512, '\0');
    const unsigned char sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(header.data(), sig, 8);
    put16(header, 0x18, 0x3E);
    put16(header, 0x1A, 3);
    put16(header, 0x1C, 0xFFFE);
    put16(header, 0x1E, 9);
    put16(header, 0x20, 6);
    put32(header, 0x2C, 1);
    put32(header, 0x30, dirAt);
    put32(header, 0x38, 4096);
    put32(header, 0x3C, miniFatAt);
    put32(header, 0x40, miniFatCount);
    put32(header, 0x44, kEnd);
    put32(header, 0x48, 0);
    for (std::size_t i = 0; i < 109; ++i) put32(header, 0x4C + i * 4, i == 0 ? 0 : kFree);
    std::string out = header;
    for (const std::string& s : sectors) out += s;
    return out;
}

// A BIFF8 workbook stream: globals (with the given records before the sheet
// entry), then one worksheet of the given records.
std::string workbookOf(const std::string& globals, const std::string& sheet) {
    // BOF with BIFF8 version 0x0600 and type 5 for the globals; the sheet's BOF below uses type
    // 0x10.
    const std::string bofGlobals = rec(0x0809, le16(0x0600) + le16(0x0005) + std::string(12, '\0'));
    const std::string eof = rec(0x000A, "");
    // The sheet entry's offset is known once the globals' length is.
    const std::string sheetName = std::string(1, '\x06') + std::string(1, '\0') + "Sheet1";
    // The offset counts the globals' BOF, the given records, the BOUNDSHEET record itself (4
    // header + 4 offset + 2 flag bytes + name) and the globals' EOF, which puts it exactly at the
    // sheet's BOF.
    const std::size_t globalsSize =
        bofGlobals.size() + globals.size() + 4 + 6 + sheetName.size() + eof.size();
    const std::string bound = rec(
        0x0085, le32(static_cast<std::uint32_t>(globalsSize)) + std::string(2, '\0') + sheetName);
    const std::string bofSheet = rec(0x0809, le16(0x0600) + le16(0x0010) + std::string(12, '\0'));
    return bofGlobals + globals + bound + eof + bofSheet + sheet + eof;
}

// Returns only the text; the code goes to *code when a pointer is given.
std::string importText(const std::string& bytes, std::int32_t* code = nullptr) {
    std::string text;
    const std::int32_t c = ImportWorkbookBytes(bytes, text);
    if (code) *code = c;
    return text;
}

TEST(XlsReader, CellRecordsOfEveryKind) {
    // Shared strings: the second one's characters go on in a CONTINUE record
    // as 16-bit characters; the third has rich-text runs and a phonetic
    // block that are skipped; the fourth holds a TAB and a line end.
    const std::string sst = rec(0x00FC, le32(5) + le32(4) + str8("Model Name") + le16(6) +
                                            std::string(1, '\0') + "abc") +
                            rec(0x003C, std::string(1, '\x01') + std::string("d\0e\0\xE9\0", 6) +
                                            le16(3) + std::string(1, '\x0C') + le16(1) + le32(3) +
                                            "xyz" + le32(0) + "PHO" + str8("a\tb\r\nc"));
    // Custom formats 164, a date, and 165, a number with a quoted d.
    const std::string formats = rec(0x041E, le16(164) + str8("YYYY-MM-DD")) +
                                rec(0x041E, le16(165) + str8("[Red]0.00\"d\""));
    std::string xfs;
    // XF records 0 to 4 get number formats 0, 164, 165, 21 and 22; cells pick them by the XF index
    // in cellHead.
    for (const std::uint32_t f : {0u, 164u, 165u, 21u, 22u})
        xfs += rec(0x00E0, le16(0) + le16(f) + std::string(16, '\0'));
    // Row 0 shows the four shared strings, row 1 a NUMBER and three RK values: bit 1 marks a
    // 30-bit integer and bit 0 a division by 100, so 12345 gives 12345 and 123.45, and -7 × 4
    // keeps its sign. Row 2 is one MULRK over columns 0 to 2: 45356 under XF 1 is a date, under XF
    // 2 stays a number, and 0x3FF00000 holds the top bits of the double 1.0.
    const std::string sheet =
        rec(0x00FD, cellHead(0, 0) + le32(0)) + rec(0x00FD, cellHead(0, 1) + le32(1)) +
        rec(0x00FD, cellHead(0, 2) + le32(2)) + rec(0x00FD, cellHead(0, 3) + le32(3)) +
        rec(0x0203, cellHead(1, 0) + f64(0.5)) +
        rec(0x027E, cellHead(1, 1) + le32((12345u << 2) | 2u)) +  // integer
        rec(0x027E, cellHead(1, 2) + le32((12345u << 2) | 3u)) +  // integer / 100
        rec(0x027E, cellHead(1, 3) + le32(static_cast<std::uint32_t>(-7 * 4) | 2u)) +
        rec(0x00BD, le16(2) + le16(0) + le16(1) + le32((45356u << 2) | 2u) + le16(2) +
                        le32((45356u << 2) | 2u) + le16(0) + le32(0x3FF00000u) + le16(2)) +
        rec(0x0204, cellHead(3, 0) + str8("inline")) +
        rec(0x0006, cellHead(3, 1) + f64(1.0 / 3.0) + le16(0) + le32(0) + le16(0)) +
        rec(0x0006,
            cellHead(3, 2) + std::string("\0\0\0\0\0\0\xFF\xFF", 8) + le16(0) + le32(0) + le16(0)) +
        rec(0x0207, str8("result")) +
        rec(0x0006, cellHead(3, 3) + std::string("\x01\0\x01\0\0\0\xFF\xFF", 8) + le16(0) +
                        le32(0) + le16(0)) +
        rec(0x0006, cellHead(4, 0) + std::string("\x02\0\x07\0\0\0\xFF\xFF", 8) + le16(0) +
                        le32(0) + le16(0)) +
        rec(0x0205, cellHead(4, 1) + std::string("\x00\x00", 2)) +
        rec(0x0205, cellHead(4, 2) + std::string("\x2A\x01", 2)) +
        rec(0x0203, cellHead(4, 3, 3) + f64(0.75)) + rec(0x0203, cellHead(5, 0, 4) + f64(45356.5)) +
        rec(0x0201, cellHead(5, 1));  // blank
    // DATEMODE 0 selects the 1900 date system; the 1904 case below sets it to 1.
    const std::string globals = rec(0x0022, le16(0)) + formats + xfs + sst;
    // Run once with a stream under 4096 bytes, read through the mini stream, and once padded to
    // 9000 bytes in regular sectors.
    for (const bool big : {false, true}) {
        SCOPED_TRACE(big ? "regular sectors" : "mini stream");
        std::string stream = workbookOf(globals, sheet);
        if (big) stream.resize(9000, '\0');  // past the end of the sheet: never read
        std::int32_t code = 0;
        // FORMULA results: FF FF in the last two result bytes marks a non-number, with type 0 a
        // string taken from the following STRING record, 1 a boolean and 2 an error (7 is
        // #DIV/0!); BOOLERR 0 with flag 0 is FALSE and 0x2A with flag 1 is #N/A; XF 3 and 4 give
        // 0.75 as 18:00:00 and 45356.5 as a date at noon.
        EXPECT_EQ(importText(compoundOf(stream), &code),
                  "Model Name\tabcdeé\txyz\ta b  c\r\n"
                  "0.5\t12345\t123.45\t-7\r\n"
                  "2024-03-05\t45356\t1\t\r\n"
                  "inline\t0.333333333333333\tresult\tTRUE\r\n"
                  "#DIV/0!\tFALSE\t#N/A\t18:00:00\r\n"
                  "2024-03-05 12:00:00\t\r\n");
        EXPECT_EQ(code, 1);
    }
    // The 1904 date system.
    std::string text = importText(compoundOf(workbookOf(
        rec(0x0022, le16(1)) + formats + xfs, rec(0x0203, cellHead(0, 0, 1) + f64(45356)))));
    // DATEMODE 1 with XF 1 (format 164): serial 45356 lands 1462 days after its 1900 date.
    EXPECT_EQ(text, "2028-03-06\r\n");
}

// Numbers whose fixed text would not fit a cell read in exponent form.
TEST(XlsReader, NumbersBeyondACellInExponentForm) {
    EXPECT_EQ(
        importText(compoundOf(workbookOf("", rec(0x0203, cellHead(0, 0) + f64(1e300)) +
                                                 rec(0x0203, cellHead(0, 1) + f64(1.5e-300)) +
                                                 rec(0x0203, cellHead(0, 2) + f64(-2.5e-200))))),
        "1E+300\t1.5E-300\t-2.5E-200\r\n");
}

TEST(XlsReader, DamagedContainersAndRecordsAreRefused) {
    // A good file in both layouts is checked first, so each refusal below comes from the one
    // changed value.
    const std::string sheet = rec(0x0203, cellHead(0, 0) + f64(2.5));
    const std::string good = compoundOf(workbookOf("", sheet));
    ASSERT_EQ(importText(good), "2.5\r\n");
    const std::string bigStream = workbookOf("", sheet) + std::string(5000, '\0');
    const std::string big = compoundOf(bigStream);
    ASSERT_EQ(importText(big), "2.5\r\n");
    // Copy of b with v written little-endian at at.
    auto with32 = [](std::string b, std::size_t at, std::uint32_t v) {
        put32(b, at, v);
        return b;
    };
    // In the big file the stream's sectors start at 2; the table is sector 0
    // (file offset 512), so the entry of sector k lies at 512 + 4k.
    const struct {
        // Sector 3 linked to itself or 5 back to 2 loops; sector 4 set to kEnd or to 4000 cuts the
        // chain short or leaves the file; directory sector 1 links to itself; the first header FAT
        // slot or the FAT sector count points past the file.
        const char* name;
        // The extra-FAT-list case needs more than the 109 header slots: 250 added sectors, 246 FAT
        // sectors, the list starting at sector 0 and its last entry, the link to the next list
        // sector, pointing back to 0. The size case writes at 512 + 512 + 128 + 0x78, the Workbook
        // entry's size. In the small file sector 2 is the mini table, whose first entry pointing
        // to 0 loops; 0x0014FFFE keeps FFFE at 0x1C and sets the sector shift at 0x1E to 20.
        std::string bytes;
    } cases[] = {
        {"stream chain comes back to itself", with32(big, 512 + 4 * 3, 3)},
        {"stream chain back to its start", with32(big, 512 + 4 * 5, 2)},
        {"stream chain ends early", with32(big, 512 + 4 * 4, kEnd)},
        {"stream chain leaves the file", with32(big, 512 + 4 * 4, 4000)},
        {"directory chain is a cycle", with32(big, 512 + 4 * 1, 1)},
        {"FAT sector outside the file", with32(big, 0x4C, 70000)},
        {"FAT sector count beyond the file", with32(big, 0x2C, 100000)},
        {"extra FAT list is a cycle",
         with32(with32(with32(big + std::string(250 * 512, '\0'), 0x2C, 246), 0x44, 0),
                512 + 127 * 4, 0)},
        {"stream size beyond its chain", with32(big, 512 + 512 + 128 + 0x78, 0x7FFFFFFF)},
        {"mini chain is a cycle", with32(good, 512 + 1024, 0)},
        {"sector size 2^20", with32(good, 0x1C, 0x0014FFFE)},
        {"no BOF", compoundOf(rec(0x0203, cellHead(0, 0) + f64(1)))},
        {"sheet offset past the stream",
         compoundOf(rec(0x0809, le16(0x0600) + le16(5)) +
                    rec(0x0085, le32(100000) + std::string(2, '\0') + "\x01\0S") +
                    rec(0x000A, ""))},
        {"record longer than the stream", compoundOf(workbookOf("", "\x03\x02\xFF\xFF"))},
        {"short NUMBER", compoundOf(workbookOf("", rec(0x0203, cellHead(0, 0))))},
        {"shared string index past the table",
         compoundOf(workbookOf("", rec(0x00FD, cellHead(0, 0) + le32(0))))},
        {"string longer than its record",
         compoundOf(
             workbookOf("", rec(0x0204, cellHead(0, 0) + le16(50) + std::string("\0ab", 3))))},
        {"MULRK whose last column does not match",
         compoundOf(workbookOf("", rec(0x00BD, cellHead(0, 0) + le32(0) + le16(9))))},
        {"encrypted", compoundOf(workbookOf(rec(0x002F, le16(1)), sheet))},
        {"sheet without end",
         compoundOf(workbookOf("", sheet).substr(0, workbookOf("", sheet).size() - 4))},
    };
    // Record damage: no BOF first, BOUNDSHEET at offset 100000, a NUMBER header claiming 0xFFFF
    // bytes, a NUMBER with no value, LABELSST with no SST, a LABEL claiming 50 characters with two
    // present, a MULRK with one entry but last column 9, FILEPASS marking the globals encrypted,
    // and the sheet's 4-byte EOF cut off. Every case must give empty text and kWorkbookFailed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::int32_t code = 0;
        EXPECT_EQ(importText(c.bytes, &code), "");
        EXPECT_EQ(code, kWorkbookFailed);
    }
}

// Every cut of a real workbook and every single damaged byte of its first
// 2 KB: never a read outside the input (the sanitizers), never a crash.
TEST(XlsReader, EveryCutAndDamagedByteOfAFixture) {
    // The fixture imports with code 3 before any damage.
    const std::string bytes = fixtureBytes("measurement.xls");
    std::string text;
    ASSERT_EQ(ImportWorkbookBytes(bytes, text), 3);
    // Every seventh prefix length, from empty up to just short of the whole file.
    for (std::size_t n = 0; n < bytes.size(); n += 7) {
        const std::int32_t code = ImportWorkbookBytes(bytes.substr(0, n), text);
        if (code < 1) {
            EXPECT_EQ(text, "");
        }
    }
    // Bytes 3 to 2047 are set in turn to 0, 0xFF and 0x7F; only a refusal's empty text is checked.
    for (std::size_t at = 3; at < 2048; ++at) {
        for (const char v : {'\0', '\xFF', '\x7F'}) {
            std::string b = bytes;
            b[at] = v;
            const std::int32_t code = ImportWorkbookBytes(b, text);
            if (code < 1) {
                EXPECT_EQ(text, "");
            }
        }
    }
}

}  // namespace
