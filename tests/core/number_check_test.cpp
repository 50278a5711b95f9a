#include "app/store/number_check.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <optional>

namespace {

TEST(NumberCheck, ParseExposureText) {
    const struct {
        const char16_t* text;
        int value;
    } cases[] = {
        {u"500 ms", 500},
        {u"1000 us", 1000},
        {u"12", 12},
        {u"7", 7},
        {u"abc", -1},
        {u"", -1},
        {u"1.5 ms", -1},
        {u"-20 ms", -20},
        {u"-1 ms", -1},
        {u"+30 ms", 30},
        {u"500ms", 50},
        {u"5 0 ms", -1},
        {u"- ms", -1},
        {u"2147483647 us", 2147483647},
        {u"2147483648 us", -1},
        {u"-2147483648 us", -2147483647 - 1},
        {u"99999999999999999999 ms", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseExposureText(QStringView(c.text)), c.value)
            << QString::fromUtf16(c.text).toStdString();
    EXPECT_EQ(ParseExposureText(QString()), -1);
}

TEST(NumberCheck, ExtractDigits) {
    const struct {
        const char16_t* text;
        const char16_t* result;
    } cases[] = {
        {u"-12a3", u"-123"},
        {u"5-0", u"50"},
        {u"abc", u"-50"},
        {u"-", u"-50"},
        {u"", u"-50"},
        {u"500 ms", u"500"},
        {u"589nm", u"589"},
        {u"12345678901234567890123", u"1234567890123456789"},
        {u"-12345678901234567890123", u"-123456789012345678"},
    };
    for (const auto& c : cases) {
        QString out = QStringLiteral("old");
        EXPECT_EQ(&ExtractDigits(QStringView(c.text), out), &out);
        EXPECT_EQ(out, QString::fromUtf16(c.result)) << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(NumberCheck, IsFloatText) {
    const struct {
        const char16_t* text;
        bool valid;
    } cases[] = {
        {u"12.5", true},   {u"12,5", true}, {u".", true},    {u"5.", true},
        {u".5", true},     {u"-.5", true},  {u"-5.", false}, {u"-", false},
        {u"1.2.3", false}, {u"1a", false},  {u"+5", false},  {u"", false},
        {u"-12", true},    {u"5-", false},  {u"1 2", false}, {u"1.2,3", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsFloatText(QStringView(c.text)), c.valid)
            << QString::fromUtf16(c.text).toStdString();
    EXPECT_FALSE(IsFloatText(QString()));
}

// The one reading of typed numbers: a decimal point and a decimal comma
// alike, on a system writing 1.5 and on one writing 1,5 (the process locale
// never counts), nothing read by dropping characters.
TEST(NumberCheck, TypedNumbersKeepTheirDecimalSeparator) {
    const struct {
        const char16_t* text;
        std::optional<double> decimal;
        std::optional<std::int64_t> whole;
    } cases[] = {
        {u"2500,5", 2500.5, {}}, {u"2500.5", 2500.5, {}}, {u" 12 ", 12.0, 12},
        {u"-0,25", -0.25, {}},   {u",5", 0.5, {}},        {u"5.", 5.0, {}},
        {u"-7", -7.0, -7},       {u"1,5,0", {}, {}},      {u"1.000,5", {}, {}},
        {u"1e3", {}, {}},        {u"+5", {}, {}},         {u"5-", {}, {}},
        {u"--5", {}, {}},        {u"2 500", {}, {}},      {u"12a", {}, {}},
        {u"-", {}, {}},          {u",", {}, {}},          {u"", {}, {}},
        {u"\uff11", {}, {}},  // a full-width digit
    };
    const QLocale before;
    for (const char* format : {"de_DE", "en_US", "C"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(format)));
        for (const auto& c : cases) {
            const QString text = QString::fromUtf16(c.text);
            SCOPED_TRACE(std::string(format) + " " + text.toStdString());
            EXPECT_EQ(DecimalNumberText(text), c.decimal);
            EXPECT_EQ(WholeNumberText(text), c.whole);
        }
    }
    QLocale::setDefault(before);
}

TEST(NumberCheck, TypedNumberBeforeItsUnitAndTheNearestWhole) {
    EXPECT_EQ(DecimalNumberBeforeUnit(u"2500,5 us", {u"ms", u"us"}), 2500.5);
    EXPECT_EQ(DecimalNumberBeforeUnit(u"250MS", {u"ms", u"us"}), 250.0);
    EXPECT_EQ(DecimalNumberBeforeUnit(u"12,5", {u"nm"}), 12.5);
    EXPECT_EQ(DecimalNumberBeforeUnit(u"12 nm", {u"nm"}), 12.0);
    EXPECT_EQ(DecimalNumberBeforeUnit(u"us", {u"us"}), std::nullopt);
    EXPECT_EQ(DecimalNumberBeforeUnit(u"5 sec", {u"ms", u"us"}), std::nullopt);
    EXPECT_EQ(DecimalNumberBeforeUnit(u"5 ms ms", {u"ms"}), std::nullopt);
    int unit = 5;
    EXPECT_EQ(DecimalNumberBeforeUnit(u"250 US", {u"ms", u"us"}, &unit), 250.0);
    EXPECT_EQ(unit, 1);
    EXPECT_EQ(DecimalNumberBeforeUnit(u"250", {u"ms", u"us"}, &unit), 250.0);
    EXPECT_EQ(unit, -1);
    EXPECT_EQ(NearestWhole(2500.5), 2501);
    EXPECT_EQ(NearestWhole(2500.49), 2500);
    EXPECT_EQ(NearestWhole(-2.5), -3);
    EXPECT_EQ(NearestWhole(1e300), 2147483647);
    EXPECT_EQ(NearestWhole(-1e300), -2147483647 - 1);
}

}  // namespace
