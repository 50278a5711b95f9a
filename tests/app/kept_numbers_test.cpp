// Every number a user types that the program keeps in the settings file,
// through its whole life: typed on one system, kept, read at the next start
// on the same and on other systems, shown again in its box and used. The
// settings file keeps one form every system reads; the box shows the number
// typed in the system's own form; what the program uses is the number typed.
#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <string>

#include "app/settings/ini_file.h"
#include "app/settings/pfd_band.h"
#include "app/store/number_check.h"
#include "binning/bin_editor_rules.h"
#include "binning/checker_rules.h"
#include "dialogs/pfd_band_rules.h"
#include "dialogs/settings_dialog_rules.h"
#include "log/log_schedule.h"
#include "pages/transmission/transmission_rules.h"
#include "support/default_locale_scope.h"

namespace {

const QString kSettings = QStringLiteral("tivon.ini");

// A settings folder of its own for the program.
class TSettingsFolder {
public:
    TSettingsFolder() { qputenv("LUMORA_CONFIG_DIR", QFile::encodeName(dir_.path())); }
    ~TSettingsFolder() { qunsetenv("LUMORA_CONFIG_DIR"); }
    TSettingsFolder(const TSettingsFolder&) = delete;
    TSettingsFolder& operator=(const TSettingsFolder&) = delete;
    QString Path() const { return dir_.path() + u'/' + kSettings; }

private:
    QTemporaryDir dir_;
};

// What the box shows after the restart and what the program then uses;
// Named: the value the file holds could not be read and the user is told.
struct TShown {
    QString Text;
    std::optional<double> Used;
    bool Named = false;
};

// One value the program keeps: how its box's text is kept (the page's own
// writing of the settings file) and how it is read back and shown.
struct TKeptValue {
    const char* Key;
    std::function<void(const QString& typed)> Keep;
    std::function<TShown()> ShowAgain;
};

// The checker's limits: locked (the terms saved), then loaded at the next
// start into the limit boxes; a capture checks against the boxes' numbers,
// and refuses every capture while one is no number.
TKeptValue checkerLimit(const char* key) {
    const QString name = QLatin1String(key);
    return {
        key,
        [name](const QString& typed) {
            IniFile file(QString::fromLocal8Bit(qgetenv("LUMORA_CONFIG_DIR")) + u'/' + kSettings);
            ASSERT_TRUE(
                file.writeString(QLatin1String(kCheckerSection), name, LimitTextForFile(typed)));
        },
        [name]() {
            const IniFile file(QString::fromLocal8Bit(qgetenv("LUMORA_CONFIG_DIR")) + u'/' +
                               kSettings);
            const QString shown = LimitTextFromFile(
                file.readString(QLatin1String(kCheckerSection), name, QStringLiteral("?")));
            TCheckerRow rows[kCheckerRows];
            for (TCheckerRow& row : rows) row = {true, "0", "-100000000", "100000000"};
            (name.endsWith(u"MIN") ? rows[0].Min : rows[0].Max) = shown;
            // A limit that is no number refuses every capture.
            const bool usable = FirstTermsProblem(rows).Kind == TTermsProblem::None;
            return TShown{shown, usable ? DecimalNumberText(shown) : std::nullopt};
        }};
}

// The Setting dialog's three kept fields: written from the edits when the
// dialog goes (at the program's end), read into the edits at the next
// start; OK takes the edits' numbers.
TKeptValue settingField(const char* key, QString TSettingsEntry::*field) {
    return {
        key,
        [field](const QString& typed) {
            TSettingsEntry entry{
                QStringLiteral("1"), QStringLiteral("60"), QStringLiteral("500"), {}, {}, {}, {}};
            entry.*field = typed;
            TSettingsDialogRules::SaveStoredTexts(entry);
        },
        [field]() {
            TSettingsEntry entry{QStringLiteral("1"), QStringLiteral("60"), QStringLiteral("500"),
                                 QStringLiteral("1"), QStringLiteral("1"),  QStringLiteral("0"),
                                 QStringLiteral("0")};
            const auto unread = TSettingsDialogRules::LoadStoredTexts(entry);
            TShown shown{entry.*field, std::nullopt, !unread.isEmpty()};
            if (const auto v = ParseSettingsEntry(entry, nullptr, nullptr)) {
                if (field == &TSettingsEntry::Frequency) shown.Used = v->Frequency;
                if (field == &TSettingsEntry::MaxTime) shown.Used = v->MaxTime;
                if (field == &TSettingsEntry::Averaging) shown.Used = v->Averaging;
            }
            return shown;
        }};
}

const TKeptValue kValues[] = {
    checkerLimit("CHK1MAX"),
    checkerLimit("CHK1MIN"),
    settingField("FREQ", &TSettingsEntry::Frequency),
    settingField("MAX_TIME", &TSettingsEntry::MaxTime),
    settingField("AVG_TIMES", &TSettingsEntry::Averaging),
};

const TKeptValue& value(const char* key) {
    for (const TKeptValue& v : kValues)
        if (std::string(v.Key) == key) return v;
    throw std::invalid_argument(key);
}

// The systems the value is read on after the restart.
const char* const kSystems[] = {"de_DE", "en_US", "fr_FR", "de_CH"};

struct TLife {
    const char* Key;
    const char* TypedOn;  // the system it was typed on
    const char16_t* Typed;
    const char* Kept;  // as the settings file keeps it
    // Shown again on each of kSystems, in order.
    const char16_t* Shown[4];
    double Used;
};

// fr_FR groups with a narrow no-break space, de_CH with a right single
// quotation mark.
const TLife kLives[] = {
    {"CHK1MAX",
     "de_DE",
     u"10.000.000",
     "10000000",
     {u"10.000.000", u"10,000,000", u"10\u202f000\u202f000", u"10\u2019000\u2019000"},
     10000000},
    {"CHK1MIN", "de_DE", u"0,0001", "0.0001", {u"0,0001", u"0.0001", u"0,0001", u"0.0001"}, 0.0001},
    {"CHK1MAX",
     "en_US",
     u"1,000.25",
     "1000.25",
     {u"1.000,25", u"1,000.25", u"1\u202f000,25", u"1\u2019000.25"},
     1000.25},
    {"CHK1MIN", "fr_FR", u"-2,50", "-2.50", {u"-2,50", u"-2.50", u"-2,50", u"-2.50"}, -2.5},
    {"FREQ",
     "de_DE",
     u"2.000,5",
     "2000.5",
     {u"2.000,5", u"2,000.5", u"2\u202f000,5", u"2\u2019000.5"},
     2000},
    {"FREQ", "en_US", u"59.90", "59.90", {u"59,90", u"59.90", u"59,90", u"59.90"}, 59},
    {"MAX_TIME",
     "de_CH",
     u"1'000",
     "1000",
     {u"1.000", u"1,000", u"1\u202f000", u"1\u2019000"},
     1000},
    {"MAX_TIME",
     "de_CH",
     u"1\u2019500",
     "1500",
     {u"1.500", u"1,500", u"1\u202f500", u"1\u2019500"},
     1500},
    {"MAX_TIME",
     "fr_FR",
     u"1\u00a0000",
     "1000",
     {u"1.000", u"1,000", u"1\u202f000", u"1\u2019000"},
     1000},
    {"AVG_TIMES", "de_DE", u"+12", "12", {u"12", u"12", u"12", u"12"}, 12},
};

std::string traced(const QString& text) { return '"' + text.toStdString() + '"'; }

TEST(KeptNumbers, ATypedValueIsKeptInOneFormAndShownAgainAsTypedOnEverySystem) {
    for (const TLife& life : kLives) {
        const TKeptValue& kept = value(life.Key);
        const QString typed = QString::fromUtf16(life.Typed);
        SCOPED_TRACE(std::string(life.Key) + " typed " + traced(typed) + " on " + life.TypedOn);
        const TSettingsFolder folder;
        {
            const TDefaultLocaleScope system{QLocale(QLatin1String(life.TypedOn))};
            kept.Keep(typed);
        }
        const IniFile file(folder.Path());
        const QString section = QString::fromLatin1(life.Key).startsWith(u"CHK")
                                    ? QLatin1String(kCheckerSection)
                                    : QStringLiteral("SETTING");
        EXPECT_EQ(file.readString(section, QLatin1String(life.Key), "?"), life.Kept);
        for (int s = 0; s < 4; ++s) {
            SCOPED_TRACE(std::string("read on ") + kSystems[s]);
            const TDefaultLocaleScope system{QLocale(QLatin1String(kSystems[s]))};
            const TShown shown = kept.ShowAgain();
            EXPECT_EQ(shown.Text, QString::fromUtf16(life.Shown[s]));
            EXPECT_TRUE(shown.Used.has_value());
            if (shown.Used) {
                EXPECT_DOUBLE_EQ(*shown.Used, life.Used);
            }
            EXPECT_FALSE(shown.Named);
        }
    }
}

// What earlier versions kept: a float's digits with an exponent (the
// limits), a text as it was typed (the Setting dialog). A number is read
// and shown as the system writes it; a text no system reads the same way
// is named to the user, and the box shows the default, which is used.
TEST(KeptNumbers, WhatEarlierVersionsKeptIsReadOrNamedToTheUser) {
    const struct {
        const char* Key;
        const char* Kept;
        const char* ReadOn;
        const char16_t* Shown;
        std::optional<double> Used;
        bool Named;
    } cases[] = {
        {"CHK1MAX", "1e+07", "de_DE", u"10.000.000", 10000000, false},
        {"CHK1MAX", "1e+07", "en_US", u"10,000,000", 10000000, false},
        {"CHK1MIN", "9.999999e-05", "de_DE", u"0,00009999999", 0.00009999999, false},
        {"CHK1MIN", "2,5", "en_US", u"2.5", 2.5, false},
        {"CHK1MIN", "abc", "en_US", u"abc", std::nullopt, false},
        {"FREQ", "2.000,5", "de_DE", u"2.000,5", 2000, false},
        {"FREQ", "2.000,5", "en_US", u"60", 60, true},
        {"MAX_TIME", "x", "de_DE", u"500", 500, true},
        {"AVG_TIMES", "0", "de_DE", u"1", 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Key) + "=" + c.Kept + " read on " + c.ReadOn);
        const TSettingsFolder folder;
        {
            IniFile file(folder.Path());
            const QString key = QLatin1String(c.Key);
            ASSERT_TRUE(file.writeString(
                key.startsWith(u"CHK") ? QLatin1String(kCheckerSection) : QStringLiteral("SETTING"),
                key, QLatin1String(c.Kept)));
        }
        const TDefaultLocaleScope system{QLocale(QLatin1String(c.ReadOn))};
        const TShown shown = value(c.Key).ShowAgain();
        EXPECT_EQ(shown.Text, QString::fromUtf16(c.Shown));
        EXPECT_EQ(shown.Used.has_value(), c.Used.has_value());
        if (shown.Used && c.Used) {
            EXPECT_FLOAT_EQ(static_cast<float>(*shown.Used), static_cast<float>(*c.Used));
        }
        EXPECT_EQ(shown.Named, c.Named);
    }
}

// The values the program keeps for the session, past their boxes: typed,
// kept, shown again in their box and used. Each is read as every box reads
// a typed number, and shown again as the number typed.
struct TSessionValue {
    const char* Name;
    // Keeps a typed text; what the box then shows and what is used (none:
    // refused).
    std::function<TShown(const QString& typed)> Keep;
};

TShown logSchedule(const QString& typed, bool count) {
    TLogSchedule s;
    bool warned = false;
    s.Warn = [&warned](const char*, const QString&, const char*) { warned = true; };
    s.Notice = [](const char*) {};
    s.FillUnitLists(100, false, false);
    s.Unit.Select(static_cast<int>(s.Unit.Items.indexOf(QStringLiteral(" sec"))));
    s.FillIntervalList();
    if (count) {
        s.Mode = 1;
        s.Count.Type(typed);
        s.CheckCount();
        return {s.Count.Text, warned ? std::nullopt : std::optional<double>(s.CountRestore)};
    }
    s.Interval.Type(typed);
    s.Update();
    return {s.Interval.Text, warned ? std::nullopt : std::optional<double>(s.IntervalSeconds)};
}

const TSessionValue kSessionValues[] = {
    {"log interval (sec)", [](const QString& t) { return logSchedule(t, false); }},
    {"log count", [](const QString& t) { return logSchedule(t, true); }},
    {"PFD band start",
     [](const QString& t) {
         // The band in force is what every later capture reads; the edits
         // keep the text typed.
         SetPfdBandInForce({380, 780});
         const TPfdBandCheck c = CheckPfdBand(t, QStringLiteral("1500"), 1, 2000);
         if (c.Outcome != TPfdBandCheck::Accepted) return TShown{t, std::nullopt};
         SetPfdBandInForce({c.Start, c.End});
         return TShown{t, static_cast<double>(PfdBandInForce().FirstNm)};
     }},
    {"transmission centre",
     [](const QString& t) {
         const TTransmTypedBand c = CheckTransmBand(t, QStringLiteral("10"), 380, 2000);
         if (c.CentreNotNumber || c.CentreOutside) return TShown{t, std::nullopt};
         return TShown{QString::number(c.Centre), static_cast<double>(c.Centre)};
     }},
    {"bin editor ellipse angle",
     [](const QString& t) {
         TBinEditorTable table;
         table.DecimalSeparator = QLocale().decimalPoint().front().toLatin1();
         BinEllipseTexts edits{u"3000", u"0.4", u"0.4", u"0.01", u"0.005", t.toStdU16String()};
         table.AddEllipse(edits);
         if (table.Ellipses.empty()) return TShown{t, std::nullopt};
         return TShown{QString::fromStdU16String(table.EllipseRowEdits(1)->Angle),
                       static_cast<double>(table.Ellipses[0].Angle)};
     }},
};

TEST(KeptNumbers, AValueKeptForTheSessionIsTheNumberTypedShownAgainAsTyped) {
    const struct {
        const char* Value;
        const char* System;
        const char16_t* Typed;
        const char16_t* Shown;  // null: refused, the value in force stays
        double Used;
    } cases[] = {
        {"log interval (sec)", "de_DE", u"1.000", u"1.000", 1000},
        {"log interval (sec)", "de_CH", u"1'000", u"1'000", 1000},
        {"log interval (sec)", "en_US", u"2,5", nullptr, 0},
        {"log count", "de_DE", u"2.500", u"2.500", 2500},
        {"log count", "fr_FR", u"2\u00a0500", u"2\u00a0500", 2500},
        {"PFD band start", "de_DE", u"1.000", u"1.000", 1000},
        {"PFD band start", "en_US", u"1,000", u"1,000", 1000},
        {"PFD band start", "de_CH", u"1\u2019000", u"1\u2019000", 1000},
        {"transmission centre", "de_DE", u"1.000", u"1000", 1000},
        {"transmission centre", "en_US", u"450.4 nm", u"450", 450},
        {"transmission centre", "en_US", u"6.00", nullptr, 0},
        // The bin list shows an angle with the two decimals the bin file keeps.
        {"bin editor ellipse angle", "de_DE", u"53,1", u"53,10", 53.1},
        {"bin editor ellipse angle", "en_US", u"53.1", u"53.10", 53.1},
        {"bin editor ellipse angle", "de_DE", u"1.000", nullptr, 0},  // 1000 degrees
    };
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf16(c.Typed);
        SCOPED_TRACE(std::string(c.Value) + " typed " + traced(typed) + " on " + c.System);
        const TDefaultLocaleScope system{QLocale(QLatin1String(c.System))};
        const TSessionValue* value = nullptr;
        for (const TSessionValue& v : kSessionValues)
            if (std::string(v.Name) == c.Value) value = &v;
        ASSERT_NE(value, nullptr);
        const TShown shown = value->Keep(typed);
        if (!c.Shown) {
            EXPECT_FALSE(shown.Used.has_value());
            continue;
        }
        EXPECT_EQ(shown.Text, QString::fromUtf16(c.Shown));
        EXPECT_TRUE(shown.Used.has_value());
        if (shown.Used) {
            EXPECT_FLOAT_EQ(static_cast<float>(*shown.Used), static_cast<float>(c.Used));
        }
    }
    SetPfdBandInForce({0, 0});
}

}  // namespace
