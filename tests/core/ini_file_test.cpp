/*
 * Drives IniFile against real files in a per-test temporary folder: each test writes a file's
 * bytes, opens it, reads and writes through section and key names, and compares the bytes left on
 * disk. A write reaches the file at once without updateFile and keeps every other line byte for
 * byte with the file's own line ends. The tests also cover full disks, damaged inputs from
 * tests/bad_input, U+FEFF in names, and DecodeText8.
 */
#include "app/settings/ini_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "app/store/text8_decode.h"
#include "core/core_folders.h"
#include "support/full_disk.h"

namespace {

// QTemporaryDir removes its folder with the fixture, so files never carry over between tests.
class IniFileTest : public ::testing::Test {
protected:
    QString path(const char* name = "a.ini") const {
        return dir.path() + u'/' + QLatin1String(name);
    }
    QTemporaryDir dir;
};

// A write matches section and key in any case and replaces only the first matching line, as
// key=value in the caller's spelling with no blanks. A new key goes after the section's last key
// and before its blank line, and a new section goes at the end.
TEST_F(IniFileTest, WritesKeepEveryOtherLineOfTheFile) {
    const QByteArray original =
        "; settings\n"
        "[SETTING]\n"
        "FREQ=60\n"
        "\n"
        "[FORM_INFO]\n"
        "WINWIDTH = 1200\n"
        "; the height\n"
        "WINHEIGHT=800\n"
        "\n"
        "[LOG_INFO]\n"
        "garbage line\n"
        "INTERVAL=5\n";
    TCoreFolders::WriteFile(path(), original);
    IniFile ini(path());
    EXPECT_TRUE(ini.writeString("form_info", "winwidth", "1300"));  // first occurrence, any case
    EXPECT_TRUE(
        ini.writeString("FORM_INFO", "STATE", "1"));  // new key after the section's last key
    EXPECT_TRUE(ini.writeString("GLOBAL_INFO", "LANG", "DEU"));  // new section at the end
    EXPECT_TRUE(ini.updateFile());
    EXPECT_EQ(TCoreFolders::ReadFile(path()), QByteArray("; settings\n"
                                                         "[SETTING]\n"
                                                         "FREQ=60\n"
                                                         "\n"
                                                         "[FORM_INFO]\n"
                                                         "winwidth=1300\n"
                                                         "; the height\n"
                                                         "WINHEIGHT=800\n"
                                                         "STATE=1\n"
                                                         "\n"
                                                         "[LOG_INFO]\n"
                                                         "garbage line\n"
                                                         "INTERVAL=5\n"
                                                         "[GLOBAL_INFO]\n"
                                                         "LANG=DEU\n"));
    // A fresh IniFile parses the file again, so these reads show what is on disk rather than what
    // the first object holds.
    IniFile again(path());
    EXPECT_EQ(again.readString("Form_Info", "WinWidth", "x"), "1300");
    EXPECT_EQ(again.readString("global_info", "lang", "x"), "DEU");
    EXPECT_EQ(again.readInteger("LOG_INFO", "INTERVAL", 0), 5);
}

// A leading byte-order mark is skipped, names match in any case, and blanks around key and value
// go. The first occurrence wins, and one matching pair of double or single quotes is removed with
// inner blanks kept. An unmatched quote stays, ; lines are skipped, an empty value reads empty,
// and only the first = splits.
TEST_F(IniFileTest, LookUpsFollowTheProfileRules) {
    TCoreFolders::WriteFile(path(),
                            "\xEF\xBB\xBF[ENG]\r\n"
                            "  Key = spaced value  \r\n"
                            "KEY=second occurrence\r\n"
                            "Quoted=\"  in quotes  \"\r\n"
                            "Single='x'\r\n"
                            "Half=\"open\r\n"
                            ";Commented=yes\r\n"
                            "Empty=\r\n"
                            "Equals=a=b\r\n"
                            "[eng]\r\n"
                            "Other=from the second section\r\n"
                            "[DEU]\r\n"
                            "Key=Wert\r\n");
    IniFile ini(path());
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    // Other lies in the second section named eng yet gives the default, so only the first section
    // of a name is searched.
    const Case cases[] = {
        {"ENG", "key", "spaced value"},
        {"eng", "KEY", "spaced value"},
        {"ENG", "quoted", "  in quotes  "},
        {"ENG", "Single", "x"},
        {"ENG", "Half", "\"open"},
        {"ENG", "Commented", "<default>"},
        {"ENG", "Empty", ""},
        {"ENG", "Equals", "a=b"},
        {"ENG", "Other", "<default>"},
        {"DEU", "KEY", "Wert"},
        {"FRA", "Key", "<default>"},
        {"ENG", "", "<default>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.readString(c.section, c.key, "<default>"), QString::fromUtf8(c.expected))
            << c.section << "/" << c.key;
    EXPECT_TRUE(ini.sectionExists("Eng"));
    EXPECT_FALSE(ini.sectionExists("FRA"));
    // A write keeps the file's CR LF line ends.
    ASSERT_TRUE(ini.writeString("DEU", "Key", "neu"));
    // Key in DEU was replaced in place, and no line was added after it.
    EXPECT_TRUE(TCoreFolders::ReadFile(path()).endsWith("[DEU]\r\nKey=neu\r\n"));
}

// A missing file counts as readable and gives defaults, and the first write creates it with LF
// line ends.
TEST_F(IniFileTest, MissingFileReadsDefaultsAndIsNotCreatedByReading) {
    IniFile ini(path("missing.ini"));
    EXPECT_TRUE(ini.isReadable());
    EXPECT_EQ(ini.readString("GLOBAL_INFO", "LANG", "ENG"), "ENG");
    EXPECT_EQ(ini.readInteger("FORM_INFO", "WINWIDTH", 1024), 1024);
    EXPECT_FALSE(QFile::exists(path("missing.ini")));
    ASSERT_TRUE(ini.writeInteger("FORM_INFO", "WINWIDTH", 1100));
    EXPECT_EQ(TCoreFolders::ReadFile(path("missing.ini")),
              QByteArray("[FORM_INFO]\nWINWIDTH=1100\n"));
    // A value with line breaks cannot add lines (a forged section or key).
    ASSERT_TRUE(ini.writeString("GLOBAL_INFO", "LANG", "ENG\n[FORM_INFO]\r\nWINWIDTH=1"));
    // Each line break becomes one blank, so CR LF becomes two, and the forged [FORM_INFO] stays
    // inside the LANG value.
    IniFile again(path("missing.ini"));
    EXPECT_EQ(again.readString("FORM_INFO", "WINWIDTH", ""), "1100");
    EXPECT_EQ(again.readString("GLOBAL_INFO", "LANG", ""), "ENG [FORM_INFO]  WINWIDTH=1");
}

TEST_F(IniFileTest, MalformedLinesAreReportedIgnoredAndKept) {
    TCoreFolders::WriteFile(path(),
                            "stray=before any section\n[FORM_INFO\nWINWIDTH=wide\nno equals "
                            "sign\n=novalue\n[OK]\nA=1\n");
    IniFile ini(path());
    EXPECT_EQ(ini.malformedLines(), (QList<int>{2, 4, 5}));
    EXPECT_EQ(ini.readString("OK", "A", ""), "1");
    EXPECT_EQ(ini.readString("FORM_INFO", "WINWIDTH", "none"),
              "none");  // "[FORM_INFO" opens no section
    EXPECT_EQ(ini.readInteger("OK", "A", 7), 1);
    ASSERT_TRUE(ini.writeString("OK", "B", "2"));
    EXPECT_TRUE(TCoreFolders::ReadFile(path()).startsWith(
        "stray=before any section\n[FORM_INFO\nWINWIDTH=wide\n"));
}

// Blanks around a whole number are allowed, as in -3. A fraction, letters, 99999999999 or an empty
// value give the default.
TEST_F(IniFileTest, IntegersThatAreNotWholeNumbersGiveTheDefault) {
    TCoreFolders::WriteFile(path(), "[N]\na=12\nb=12.5\nc=abc\nd= -3 \ne=99999999999\nf=\n");
    IniFile ini(path());
    EXPECT_EQ(ini.readInteger("N", "a", -1), 12);
    EXPECT_EQ(ini.readInteger("N", "b", -1), -1);
    EXPECT_EQ(ini.readInteger("N", "c", -1), -1);
    EXPECT_EQ(ini.readInteger("N", "d", -1), -3);
    EXPECT_EQ(ini.readInteger("N", "e", -1), -1);
    EXPECT_EQ(ini.readInteger("N", "f", -1), -1);
}

TEST_F(IniFileTest, AFileThatCannotBeReadIsNeverWritten) {
    // A folder in place of the file cannot be read as a file.
    ASSERT_TRUE(QDir().mkpath(path("folder.ini")));
    IniFile ini(path("folder.ini"));
    // A path that exists but cannot be read as a file is reported unreadable; reads give defaults,
    // and writes and updateFile fail.
    EXPECT_FALSE(ini.isReadable());
    EXPECT_EQ(ini.readString("A", "B", "d"), "d");
    EXPECT_FALSE(ini.writeString("A", "B", "c"));
    EXPECT_FALSE(ini.updateFile());
    // A file in a folder that does not exist cannot be written either.
    IniFile nowhere(path("no/such/folder/x.ini"));
    EXPECT_FALSE(nowhere.writeString("A", "B", "c"));
}

// The settings file of a full disk: the write is reported and the file
// keeps every byte (a commit without a checked flush once cut it short).
TEST_F(IniFileTest, AWriteOnAFullDiskIsReportedAndTheFileKeptWhole) {
    // The file is 244 bytes, far above the 43-byte limit below, so the rewrite cannot fit while
    // the limit holds.
    const QByteArray original =
        "[FORM_INFO]\nWINWIDTH=1200\nWINHEIGHT=800\n[GLOBAL_INFO]\nLANG=ENG\n" +
        QByteArray(180, ';') + "\n";
    TCoreFolders::WriteFile(path(), original);
    IniFile ini(path());
    {
        const full_disk::TFileSizeLimit limit(43);
        EXPECT_FALSE(ini.writeString("FORM_INFO", "WINWIDTH", "1300"));
    }
    // The failed write left every byte as it was, not a file cut off at 43 bytes.
    EXPECT_EQ(full_disk::ReadAll(path()), original);
    EXPECT_TRUE(ini.writeString("FORM_INFO", "WINWIDTH", "1300"));
    EXPECT_EQ(IniFile(path()).readString("FORM_INFO", "WINWIDTH", ""), "1300");

    // The rest needs a real full file system and is skipped when none can be mounted.
    full_disk::TFullFileSystem disk;
    if (!disk.Mounted()) GTEST_SKIP() << disk.SkipReason().toStdString();
    const QString file = disk.Path(QStringLiteral("tivon.ini"));
    TCoreFolders::WriteFile(file, original);
    ASSERT_TRUE(disk.Fill());
    IniFile full(file);
    EXPECT_FALSE(full.writeString("FORM_INFO", "WINWIDTH", "1300"));
    EXPECT_FALSE(full.updateFile());
    EXPECT_EQ(full_disk::ReadAll(file), original);
    // No temporary or partial file is left beside the settings file.
    EXPECT_EQ(full_disk::FilesIn(disk.Path(QString())), QStringList{"tivon.ini"});
}

// Settings files that a write once damaged (a Latin-1 comment rewritten
// with replacement characters; a key written with blanks that never read
// back and added a line per write). The inputs are under tests/bad_input.
TEST_F(IniFileTest, WritesKeepTheBytesOfOtherLinesAndTrimKeysAsLookUpsDo) {
    const struct {
        const char* file;
        const char* section;
        const char* key;
        const char* value;
        QByteArray expected;  // the whole file after two writes of the value
    } cases[] = {
        {"settings_latin1_comment.ini", "GLOBAL_INFO", "LANG", "DEU",
         "; Gr\xF6\xDF"
         "e der Fenster\r\n[GLOBAL_INFO]\r\nLANG=DEU\r\n[FORM_INFO]\r\nWINWIDTH=1100\r\n"},
        {"settings_latin1_comment.ini", "NEW", "K",
         "Gr\xC3\xB6\xC3\x9F"
         "e",
         "; Gr\xF6\xDF"
         "e der Fenster\r\n[GLOBAL_INFO]\r\nLANG=ENG\r\n[FORM_INFO]\r\nWINWIDTH=1100\r\n"
         "[NEW]\r\nK=Gr\xC3\xB6\xC3\x9F"
         "e\r\n"},
        {"settings_key_with_blanks.ini", " FORM_INFO ", "  WINWIDTH ", "1200",
         "[FORM_INFO]\nWINWIDTH=1200\n"},
        {"settings_key_with_blanks.ini", "FORM_INFO", "\tWINHEIGHT ", "700",
         "[FORM_INFO]\nWINWIDTH=1100\nWINHEIGHT=700\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file + std::string(" ") + c.key);
        const QString file = path("case.ini");
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(
            QStringLiteral(LUMORA_SOURCE_DIR "/tests/bad_input/") + QLatin1String(c.file), file));
        // QFile::copy keeps the source's permissions, so the copy is made writable for its owner.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        const QString value = QString::fromUtf8(c.value);
        for (int write = 0; write < 2; ++write) {
            IniFile ini(file);
            ASSERT_TRUE(
                ini.writeString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), value));
            EXPECT_EQ(
                ini.readString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), "none"),
                value);
        }
        EXPECT_EQ(TCoreFolders::ReadFile(file), c.expected);
        IniFile again(file);
        // Reading with trimmed names finds the value, so the key on disk is the trimmed one.
        EXPECT_EQ(again.readString(QString::fromUtf8(c.section).trimmed(),
                                   QString::fromUtf8(c.key).trimmed(), "none"),
                  value);
    }
}

// A name or value that begins with U+FEFF is written and read back with it,
// also after the file's own byte-order mark.
TEST_F(IniFileTest, NamesBeginningWithUFeffReadBack) {
    const QString feff(QChar(0xFEFF));
    const struct {
        QByteArray start;
        QString section, key, value;
    } cases[] = {
        {"", "S", feff + "KEY", "v"},
        {"[S]\nA=1\n", "S", feff + "KEY", "v"},
        {"\xEF\xBB\xBF[S]\n", "S", feff, "v"},
        {"", "S", feff + feff + "K", feff + "v"},
        {"", feff + "S", "K", "v"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        const QString file = path(("feff" + std::to_string(n++) + ".ini").c_str());
        TCoreFolders::WriteFile(file, c.start);
        IniFile ini(file);
        ASSERT_TRUE(ini.writeString(c.section, c.key, c.value));
        EXPECT_EQ(ini.readString(c.section, c.key, "none"), c.value);
        const IniFile again(file);
        EXPECT_EQ(again.readString(c.section, c.key, "none"), c.value);
        EXPECT_TRUE(again.malformedLines().isEmpty());
        // The file's own mark stays the only one dropped.
        EXPECT_EQ(TCoreFolders::ReadFile(file).startsWith("\xEF\xBB\xBF"),
                  !c.start.isEmpty() && c.start[0] == '\xEF');
    }
}

// Valid UTF-8 is decoded as UTF-8. In each case with a cut, overlong or surrogate sequence, every
// byte is read as Windows-1252, and bytes 1252 leaves undefined, such as 0x81, become the same
// code point. Characters beyond 16 bits come out as a surrogate pair.
TEST(DecodeText8, ValidUtf8ElseWindows1252ByteForByte) {
    const struct {
        QByteArray bytes;
        const char16_t* text;
    } cases[] = {
        {"Gr\xC3\xB6\xC3\x9F"
         "e",
         u"Gr\u00F6\u00DFe"},  // UTF-8
        {"Gr\xF6\xDF"
         "e",
         u"Gr\u00F6\u00DFe"},                         // Latin-1
        {"\x80 \x9F \x81", u"\u20AC \u0178 \u0081"},  // 1252's own and its undefined bytes
        {"\xC3", u"\u00C3"},                          // a sequence cut at the end
        {"\xC0\xAF", u"\u00C0\u00AF"},                // overlong form
        {"\xED\xA0\x80", u"\u00ED\u00A0\u20AC"},      // a surrogate
        {"\xF0\x9F\x98\x80!", u"\U0001F600!"},        // beyond 16 bits
        {"", u""},
        {"\xEF\xBB\xBFk", u"\uFEFFk"},  // U+FEFF is a character like any other
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeText8(std::string_view(c.bytes.constData(),
                                               static_cast<std::size_t>(c.bytes.size()))),
                  Utf16Text(c.text))
            << c.bytes.toHex().toStdString();
}

}  // namespace
