/*
 * Checks IniFile against files written into a temporary folder. The tests cover whether writes
 * keep every line they do not change, how look-ups match, trim and unquote, and what a missing
 * file, a file that cannot be read, malformed lines and non-numeric integers give. Each test gets
 * its own folder from the fixture.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "app/gui_fixture.h"
#include "app/settings/ini_file.h"

namespace {

class IniFileTest : public ::testing::Test {
protected:
    // Builds a path inside the test's own folder; the default name serves the tests that use a
    // single file.
    QString path(const char* name = "a.ini") const { return dir.path() + u'/' + QLatin1String(name); }
    QTemporaryDir dir;
};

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
    TAppFolders::WriteFile(path(), original);
    IniFile ini(path());
    // The existing line is rewritten with the key as passed and no spaces around the sign, so
    // "WINWIDTH = 1200" becomes "winwidth=1300".
    EXPECT_TRUE(ini.writeString("form_info", "winwidth", "1300"));  // first occurrence, any case
    EXPECT_TRUE(ini.writeString("FORM_INFO", "STATE", "1"));        // new key after the section's last key
    EXPECT_TRUE(ini.writeString("GLOBAL_INFO", "LANG", "DEU"));     // new section at the end
    EXPECT_TRUE(ini.updateFile());
    // STATE goes after WINHEIGHT and before the section's blank line. GLOBAL_INFO follows the last
    // line with no blank line before it, and comments and the garbage line are kept.
    EXPECT_EQ(TAppFolders::ReadFile(path()),
              QByteArray("; settings\n"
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
    IniFile again(path());
    // A fresh reader sees the written values and finds them in any case.
    EXPECT_EQ(again.readString("Form_Info", "WinWidth", "x"), "1300");
    EXPECT_EQ(again.readString("global_info", "lang", "x"), "DEU");
    EXPECT_EQ(again.readInteger("LOG_INFO", "INTERVAL", 0), 5);
}

TEST_F(IniFileTest, LookUpsFollowTheProfileRules) {
    TAppFolders::WriteFile(path(),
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
    // The first occurrence wins (Key, not KEY), and quotes are stripped only when both ends match,
    // so Half keeps its quote. A value may hold '='. The later [eng] section is not searched, so
    // Other gives the default, and an empty key gives the default.
    const Case cases[] = {
        {"ENG", "key", "spaced value"},   {"eng", "KEY", "spaced value"},   {"ENG", "quoted", "  in quotes  "},
        {"ENG", "Single", "x"},           {"ENG", "Half", "\"open"},        {"ENG", "Commented", "<default>"},
        {"ENG", "Empty", ""},             {"ENG", "Equals", "a=b"},         {"ENG", "Other", "<default>"},
        {"DEU", "KEY", "Wert"},           {"FRA", "Key", "<default>"},      {"ENG", "", "<default>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.readString(c.section, c.key, "<default>"), QString::fromUtf8(c.expected))
            << c.section << "/" << c.key;
    EXPECT_TRUE(ini.sectionExists("Eng"));
    EXPECT_FALSE(ini.sectionExists("FRA"));
    // A write keeps the file's CR LF line ends.
    ASSERT_TRUE(ini.writeString("DEU", "Key", "neu"));
    // writeString alone has put the new value on disk, with the file's CR LF line ends and no
    // updateFile call.
    EXPECT_TRUE(TAppFolders::ReadFile(path()).endsWith("[DEU]\r\nKey=neu\r\n"));
}

TEST_F(IniFileTest, MissingFileReadsDefaultsAndIsNotCreatedByReading) {
    IniFile ini(path("missing.ini"));
    // A missing file counts as readable, so it reads as defaults and may be written later.
    EXPECT_TRUE(ini.isReadable());
    EXPECT_EQ(ini.readString("GLOBAL_INFO", "LANG", "ENG"), "ENG");
    EXPECT_EQ(ini.readInteger("FORM_INFO", "WINWIDTH", 1024), 1024);
    EXPECT_FALSE(QFile::exists(path("missing.ini")));
    ASSERT_TRUE(ini.writeInteger("FORM_INFO", "WINWIDTH", 1100));
    // The first write creates the file with LF line ends.
    EXPECT_EQ(TAppFolders::ReadFile(path("missing.ini")), QByteArray("[FORM_INFO]\nWINWIDTH=1100\n"));
    // A value with line breaks cannot add lines (a forged section or key).
    ASSERT_TRUE(ini.writeString("GLOBAL_INFO", "LANG", "ENG\n[FORM_INFO]\r\nWINWIDTH=1"));
    IniFile again(path("missing.ini"));
    EXPECT_EQ(again.readString("FORM_INFO", "WINWIDTH", ""), "1100");
    // Each CR and each LF became a space: "\n" gives one space and "\r\n" gives two, so the forged
    // lines stay inside LANG's value.
    EXPECT_EQ(again.readString("GLOBAL_INFO", "LANG", ""), "ENG [FORM_INFO]  WINWIDTH=1");
}

TEST_F(IniFileTest, MalformedLinesAreReportedIgnoredAndKept) {
    TAppFolders::WriteFile(path(), "stray=before any section\n[FORM_INFO\nWINWIDTH=wide\nno equals sign\n=novalue\n[OK]\nA=1\n");
    IniFile ini(path());
    EXPECT_EQ(ini.malformedLines(), (QList<int>{2, 4, 5}));
    EXPECT_EQ(ini.readString("OK", "A", ""), "1");
    EXPECT_EQ(ini.readString("FORM_INFO", "WINWIDTH", "none"), "none");  // "[FORM_INFO" opens no section
    EXPECT_EQ(ini.readInteger("OK", "A", 7), 1);
    ASSERT_TRUE(ini.writeString("OK", "B", "2"));
    // The write leaves the malformed lines exactly as they were.
    EXPECT_TRUE(TAppFolders::ReadFile(path()).startsWith("stray=before any section\n[FORM_INFO\nWINWIDTH=wide\n"));
}

TEST_F(IniFileTest, IntegersThatAreNotWholeNumbersGiveTheDefault) {
    // Only a whole number is taken, after trimming, so " -3 " gives -3. A fraction, letters, an
    // empty value or 99999999999, which is too large for an int, give the default.
    TAppFolders::WriteFile(path(), "[N]\na=12\nb=12.5\nc=abc\nd= -3 \ne=99999999999\nf=\n");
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
    // An unreadable file makes every later call fall back: reads give the default, and writes and
    // updateFile fail.
    EXPECT_FALSE(ini.isReadable());
    EXPECT_EQ(ini.readString("A", "B", "d"), "d");
    EXPECT_FALSE(ini.writeString("A", "B", "c"));
    EXPECT_FALSE(ini.updateFile());
    // A file in a folder that does not exist cannot be written either.
    IniFile nowhere(path("no/such/folder/x.ini"));
    // The write returns false and does not create the missing folders.
    EXPECT_FALSE(nowhere.writeString("A", "B", "c"));
}

}  // namespace
