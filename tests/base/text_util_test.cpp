/*
 * Checks the text helpers that turn wide and narrow text into numbers, find and count characters,
 * and copy between wide and narrow strings. The number tests expect either a point or a comma to
 * be read as the decimal mark, values past the float or int range to clamp, and nothing to be read
 * beyond the narrow reader's 127 characters. The CommaLocale helper switches the process to a
 * decimal-comma locale, so one test can show those results do not change with the locale.
 */
#include "base/text_util.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <string>

namespace {

// Switches the C and C++ locales to a decimal-comma locale; compiles one
// into a temporary folder (LOCPATH) when the system has none generated.
class CommaLocale {
public:
    // Installed locales are tried first. Failing that, de_DE is compiled with localedef into a
    // temporary folder, LOCPATH is pointed there, and the locales are tried again. If both steps
    // fail, the locale stays as it was and active() reports false.
    CommaLocale() {
        if (trySet()) return;
        dir_ = std::filesystem::temp_directory_path() /
               ("lumora-locale-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        const std::string cmd =
            "localedef -i de_DE -f UTF-8 '" + (dir_ / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) == 0) {
            ::setenv("LOCPATH", dir_.c_str(), 1);
            trySet();
        }
    }
    // Puts both the C and the C++ locale back to the classic one before removing the folder. The
    // error_code overload of remove_all reports failure instead of throwing out of a destructor.
    ~CommaLocale() {
        std::setlocale(LC_ALL, "C");
        std::locale::global(std::locale::classic());
        ::unsetenv("LOCPATH");
        if (!dir_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(dir_, ec);
        }
    }
    bool active() const { return std::string(std::localeconv()->decimal_point) == ","; }

private:
    // The first name setlocale accepts wins. A failure to build the matching std::locale is
    // swallowed, because active() and std::atof read only the C locale.
    bool trySet() {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"}) {
            if (std::setlocale(LC_ALL, name)) {
                try {
                    std::locale::global(std::locale(name));
                } catch (...) {
                }
                return true;
            }
        }
        return false;
    }
    std::filesystem::path dir_;
};

}  // namespace

TEST(TextUtil, TextToNumber) {
    struct Case {
        const char16_t* text;
        float value;
    } cases[] = {
        {u"12.5", 12.5f},
        {u"12,5", 12.5f},
        {u"12.50", 12.5f},
        {u"-3,25", -3.25f},
        {u"7", 7.0f},
        {u"-7", -7.0f},
        {u"0.001", 0.001f},
        {u"0", 0.0f},
        {u"", 0.0f},
        {u".5", 0.5f},
        {u"-.5", -0.5f},
        {u",25", 0.25f},
        {u"100.", 100.0f},
        {u"2147483648", 2147483648.0f},  // beyond 32 bits: no wrap
        {u"-98765432109876", -98765432109876.0f},
    };
    for (const Case& c : cases) {
        const std::string label(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        EXPECT_FLOAT_EQ(SpcTextToFloatW(c.text), c.value) << label;
    }
    EXPECT_EQ(SpcTextToFloatW(nullptr), 0.0f);
    // A digit run beyond the float range saturates instead of overflowing.
    const std::u16string huge(60, u'9');
    // Sixty nines is about 1e60, far above the float maximum of about 3.4e38, so the result is
    // clamped to FLT_MAX rather than becoming infinity.
    EXPECT_EQ(SpcTextToFloatW(huge.c_str()), FLT_MAX);
    EXPECT_EQ(SpcTextToFloatW((u"-" + huge).c_str()), -FLT_MAX);
    EXPECT_EQ(SpcTextToIntW(huge.c_str()), INT_MAX);
    EXPECT_EQ(SpcTextToIntW((u"-" + huge).c_str()), INT_MIN);
}

TEST(TextUtil, TextToIntTruncates) {
    EXPECT_EQ(SpcTextToIntW(u"-2.7"), -2);
    EXPECT_EQ(SpcTextToIntW(u"2,7"), 2);
    EXPECT_EQ(SpcTextToIntW(u"42"), 42);
}

TEST(TextUtil, NarrowTextToNumber) {
    EXPECT_FLOAT_EQ(SpcTextToFloatA("12,5"), 12.5f);
    EXPECT_FLOAT_EQ(SpcTextToFloatA("-3.25"), -3.25f);
    EXPECT_EQ(SpcTextToFloatA(nullptr), 0.0f);
    // Only the first 127 characters are read: a longer text cannot overrun
    // the work buffer.
    std::string longText = "1." + std::string(125, '0');
    EXPECT_EQ(longText.size(), 127u);
    // The appended nines would start at the 128th character, so the reader stops before them and
    // returns exactly 1.
    EXPECT_FLOAT_EQ(SpcTextToFloatA((longText + "99999").c_str()), 1.0f);
}

TEST(TextUtil, IndependentOfTheProcessLocale) {
    CommaLocale locale;
    if (!locale.active()) GTEST_SKIP() << "no decimal-comma locale can be set on this machine";
    // Proves the locale really switched before checking that the helpers still read both marks.
    ASSERT_EQ(std::atof("2,5"), 2.5);  // the C library now reads a comma
    EXPECT_FLOAT_EQ(SpcTextToFloatW(u"12.5"), 12.5f);
    EXPECT_FLOAT_EQ(SpcTextToFloatW(u"12,5"), 12.5f);
    EXPECT_FLOAT_EQ(SpcTextToFloatA("-3,25"), -3.25f);
    EXPECT_FLOAT_EQ(SpcTextToFloatA("-3.25"), -3.25f);
    EXPECT_EQ(SpcTextToIntW(u"-2.7"), -2);
}

TEST(TextUtil, Searches) {
    // Results are one-based positions: the comma at index 1 of "a,b" yields 2, and the point at
    // index 2 of "ab.c" yields 3.
    EXPECT_EQ(SpcWcsFindFrom1(u"a,b", u','), 2);
    EXPECT_EQ(SpcWcsFindFrom1(u",ab", u','), -1);  // the first character is not searched
    EXPECT_EQ(SpcWcsFindFrom1(u"", u','), -1);
    EXPECT_EQ(SpcWcsFindFrom1(nullptr, u','), -1);
    EXPECT_EQ(SpcFindCharA("ab.c", '.'), 3);
    EXPECT_EQ(SpcFindCharA(".ab", '.'), -1);
    EXPECT_EQ(SpcFindCharA("", '.'), -1);
    // Counting skips the first character too, so ",a" counts 0.
    EXPECT_EQ(SpcCountCharA("a,b,c", ','), 2);
    EXPECT_EQ(SpcCountCharA(",a", ','), 0);
    EXPECT_EQ(SpcCountCharA("", ','), 0);
}

TEST(TextUtil, Copies) {
    char16_t w[32];
    SpcWcsCopy(w, u"ab");
    SpcWcsAppend(w, u"cd");
    EXPECT_EQ(std::u16string(w), u"abcd");
    EXPECT_EQ(SpcWcsLength(w), 4);
    EXPECT_EQ(SpcWcsLength(nullptr), 0);
    SpcWcsCopy(w, nullptr);
    EXPECT_EQ(SpcWcsLength(w), 0);

    SpcWidenCopy(w, "x\x80\xff");
    EXPECT_EQ(w[0], u'x');
    // 0x80 read as a signed char is -128, which widens to 0xFF80; 0xff is -1, which widens to
    // 0xFFFF.
    EXPECT_EQ(w[1], 0xFF80);  // bytes are sign-extended
    EXPECT_EQ(w[2], 0xFFFF);
    EXPECT_EQ(w[3], 0);
    SpcWidenAppend(w, "/y");
    // The three widened units plus "/y" make 5.
    EXPECT_EQ(SpcWcsLength(w), 5);
    SpcWidenCopy(w, nullptr);
    EXPECT_EQ(w[0], 0);

    char n[32];
    // U+0142 keeps its low byte 0x42; the expected literal is split so that 'b' is not read as
    // another hex digit of \x42.
    SpcNarrowCopy(n, u"a\u0142b");  // low byte of each character
    EXPECT_EQ(std::string(n), std::string("a\x42"
                                          "b"));
    SpcNarrowCopy(n, nullptr);
    EXPECT_EQ(n[0], 0);
}
