// The settings dialog's decisions, driven without widgets.
#include "dialogs/settings_dialog_rules.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include "app/settings/ini_file.h"
#include "app/settings/sp_lang.h"
#include "support/default_locale_scope.h"

namespace {

// The fields the rules read or change, as the main window starts them.
TAppSettings defaults() {
    // Only the language, the sound flags, Averaging, Frequency and MaxTimeMs are set; every other
    // field, AeMode included, keeps TAppSettings' own default, which the tests compare against a
    // fresh call.
    TAppSettings s;
    s.Language = QStringLiteral("ENG");
    s.PassSound = s.FailSound = 1;
    s.Averaging = 1, s.Frequency = 60, s.MaxTimeMs = 500;
    return s;
}

// The seven texts go in the order Averaging, Frequency, MaxTime, Cycles, LeastSamples,
// PrescanTime, PrescanLevel, as the accept test reads them back; they mix comma and point decimals
// so one form uses both separators.
TSettingsForm goodForm() {
    TSettingsForm f;
    f.Entry = {"3", "59,9", "2000", "4", "5", "1.5", "0,25"};
    return f;
}

// Each radio pair is set as exact complements. A checked "fast" button is stored as 0 and its
// other choice as 1, while sync mode on is 1. AeMode 1 and AeLevel 20000 are written on every
// accept, whatever the form holds.
TEST(SettingsDialogRules, AcceptFillsTheRecordFromTheFormAndFixesAutomaticExposure) {
    struct Case {
        bool syncMode, fastExposure, syncFast;
        int syncModeOut, exposureOut, timingOut;
    } cases[] = {
        {false, true, true, 0, 0, 0},
        {true, false, false, 1, 1, 1},
        {true, true, false, 1, 0, 1},
    };
    for (const Case& c : cases) {
        TAppSettings s = defaults();
        TSettingsDialogRules rules(&s);
        TSettingsForm f = goodForm();
        f.SyncMode = c.syncMode;
        f.FastExposure = c.fastExposure;
        f.NormalExposure = !c.fastExposure;
        f.SyncFast = c.syncFast;
        f.SyncNormal = !c.syncFast;
        EXPECT_FALSE(rules.Accept(f).has_value());
        EXPECT_EQ(s.Averaging, 3);
        // "59,9" is stored as 59.0f: OK truncates the frequency to whole hertz.
        EXPECT_EQ(s.Frequency, 59.0f);
        EXPECT_EQ(s.MaxTimeMs, 2000);
        EXPECT_EQ(s.Cycles, 4);
        EXPECT_EQ(s.LeastSamples, 5);
        EXPECT_EQ(s.PrescanTime, 1.5f);
        EXPECT_EQ(s.PrescanLevel, 0.25f);
        EXPECT_EQ(s.SyncMode, c.syncModeOut);
        EXPECT_EQ(s.ExposureMode, c.exposureOut);
        EXPECT_EQ(s.SyncTiming, c.timingOut);
        EXPECT_EQ(s.AeMode, 1);
        EXPECT_EQ(s.AeLevel, 20000);
    }
    // Without a record OK still answers.
    TSettingsDialogRules none(nullptr);
    EXPECT_FALSE(none.Accept(goodForm()).has_value());
    EXPECT_EQ(none.Language(), "ENG");
}

// The first case has both fields bad, yet it names Averaging, so Averaging is checked before
// MaxTime. NotNumber separates text that does not parse ("abc", "1e") from a number out of range
// ("0", "2147484").
TEST(SettingsDialogRules, RefusalNamesTheFirstBadFieldAndStoresNothing) {
    struct Case {
        const char* averaging;
        const char* maxTime;
        const char* field;
        bool notNumber;
    } cases[] = {
        {"abc", "x", "Averaging", true},
        {"0", "500", "Averaging", false},
        {"2", "2147484", "MaxTime", false},
        {"2", "1e", "MaxTime", true},
    };
    for (const Case& c : cases) {
        TAppSettings s = defaults();
        // A copy taken before Accept, to show that a refusal leaves every field as it was, not
        // just the bad one.
        const TAppSettings before = s;
        TSettingsDialogRules rules(&s);
        TSettingsForm f = goodForm();
        f.Entry.Averaging = QString::fromLatin1(c.averaging);
        f.Entry.MaxTime = QString::fromLatin1(c.maxTime);
        const std::optional<TSettingsRefusal> refusal = rules.Accept(f);
        ASSERT_TRUE(refusal.has_value()) << c.field;
        EXPECT_EQ(refusal->Field, QString::fromLatin1(c.field));
        EXPECT_EQ(refusal->NotNumber, c.notNumber) << c.field;
        EXPECT_EQ(s.Averaging, before.Averaging);
        EXPECT_EQ(s.MaxTimeMs, before.MaxTimeMs);
        EXPECT_EQ(s.AeMode, before.AeMode);
    }
}

// The engine times its sync frames to 1 to 10000 Hz (whole Hz, as OK
// truncates): any other frequency is refused with that range, where it
// would refuse every capture in sync mode.
TEST(SettingsDialogRules, AFrequencyTheEngineCannotTimeIsRefusedWithItsRange) {
    // The range check runs on the value before it is truncated: "10000.9" is refused although it
    // would truncate to 10000, and "0,99" is refused rather than turned into 0.
    struct Case {
        const char* text;
        bool accepted;
        float stored;
    } cases[] = {
        {"2147483647", false, 0}, {"10001", false, 0},   {"20000", false, 0},
        {"0,99", false, 0},       {"-50", false, 0},     {"1", true, 1},
        {"10000", true, 10000},   {"10000.9", false, 0}, {"50", true, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TAppSettings s = defaults();
        TSettingsDialogRules rules(&s);
        TSettingsForm f = goodForm();
        f.Entry.Frequency = QString::fromLatin1(c.text);
        const std::optional<TSettingsRefusal> refusal = rules.Accept(f);
        EXPECT_EQ(!refusal.has_value(), c.accepted);
        // StoredTextUsable gives the same answer as Accept in every case, so a stored text is
        // judged by the rule OK applies.
        EXPECT_EQ(TSettingsDialogRules::StoredTextUsable("Frequency", f.Entry.Frequency),
                  c.accepted);
        if (refusal) {
            EXPECT_EQ(refusal->Field, "Frequency");
            EXPECT_FALSE(refusal->NotNumber);
            EXPECT_EQ(s.Frequency, defaults().Frequency);
        } else {
            EXPECT_EQ(s.Frequency, c.stored);
        }
    }
    // SettingsFieldRange gives the bounds as texts, the same bounds a refusal names.
    EXPECT_EQ(SettingsFieldRange("Frequency"),
              (std::pair<QString, QString>{QStringLiteral("1"), QStringLiteral("10000")}));
}

TEST(SettingsDialogRules, RefusalTextGivesTheCaptionTheReasonAndTheRange) {
    // Maps the three message keys to fixed texts and any other key to an empty string.
    const auto message = [](const QString& key) {
        if (key == u"M_SET_NOT_A_NUMBER") return QStringLiteral("is not a number");
        if (key == u"M_SET_OUT_OF_RANGE") return QStringLiteral("is out of range");
        if (key == u"M_ALLOWED_RANGE") return QStringLiteral("(%1 to %2)");
        return QString();
    };
    // The text is the caption, a colon and the reason. The range is added only for a number out of
    // range, not for text that is not a number.
    EXPECT_EQ(SettingsRefusalText({QStringLiteral("Frequency"), true}, "Frequency", message),
              "Frequency: is not a number");
    const QString range =
        SettingsRefusalText({QStringLiteral("MaxTime"), false}, "max time (ms)", message);
    EXPECT_TRUE(range.startsWith("max time (ms): is out of range ")) << range.toStdString();
    EXPECT_TRUE(range.contains("2147483")) << range.toStdString();
    EXPECT_TRUE(SettingsRefusalText({QStringLiteral("PrescanLevel"), false}, "L", message)
                    .contains("3e38"));
}

// SoundSwitchChanged(0) turns PassSound over and (1) turns FailSound over, one flip per call: from
// 1,1 the calls 0, 0, 1 give Pass 0, then Pass 1, then Fail 0. SelectLanguage writes the record at
// once.
TEST(SettingsDialogRules, SoundSwitchesTurnTheirFlagsOverAndLanguageTakesEffectAtOnce) {
    TAppSettings s = defaults();
    TSettingsDialogRules rules(&s);
    rules.SoundSwitchChanged(0);
    EXPECT_EQ(s.PassSound, 0);
    EXPECT_EQ(s.FailSound, 1);
    rules.SoundSwitchChanged(0);
    rules.SoundSwitchChanged(1);
    EXPECT_EQ(s.PassSound, 1);
    EXPECT_EQ(s.FailSound, 0);
    rules.SelectLanguage(QStringLiteral("DEU"));
    EXPECT_EQ(s.Language, "DEU");
    EXPECT_EQ(rules.Language(), "DEU");
    EXPECT_TRUE(TSettingsDialogRules::SyncOptionsEnabled(true));
    EXPECT_FALSE(TSettingsDialogRules::SyncOptionsEnabled(false));
}

// ShownForm stays null until Shown. After Shown it keeps that form even after a later Accept,
// which is why Averaging still reads "3". RestoreShownRecord undoes the language, the sound flag
// and the accepted values, AeMode included.
TEST(SettingsDialogRules, CancelGivesBackTheShownFormAndRecord) {
    TAppSettings s = defaults();
    TSettingsDialogRules rules(&s);
    EXPECT_EQ(rules.ShownForm(), nullptr);
    TSettingsForm shown = goodForm();
    shown.PassSound = false;
    rules.Shown(shown);
    rules.SelectLanguage(QStringLiteral("JPN"));
    rules.SoundSwitchChanged(1);
    TSettingsForm changed = goodForm();
    changed.Entry.Averaging = "9";
    ASSERT_FALSE(rules.Accept(changed).has_value());
    ASSERT_NE(rules.ShownForm(), nullptr);
    EXPECT_EQ(rules.ShownForm()->Entry.Averaging, "3");
    EXPECT_FALSE(rules.ShownForm()->PassSound);
    rules.RestoreShownRecord();
    EXPECT_EQ(s.Language, "ENG");
    EXPECT_EQ(s.FailSound, 1);
    EXPECT_EQ(s.Averaging, 1);
    EXPECT_EQ(s.AeMode, defaults().AeMode);
}

class SettingSection : public ::testing::Test {
protected:
    // The rules find their file through LUMORA_CONFIG_DIR; TearDown unsets the variable so no
    // other test sees this temporary folder.
    void SetUp() override { qputenv("LUMORA_CONFIG_DIR", QFile::encodeName(dir.path())); }
    void TearDown() override { qunsetenv("LUMORA_CONFIG_DIR"); }
    QString path() const { return dir.path() + QStringLiteral("/tivon.ini"); }
    void write(const QByteArray& text) const {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QTemporaryDir dir;
};

TEST_F(SettingSection, LoadTakesUsableTextsAndDefaultsForTheRest) {
    // In turn: "50,5" is a usable frequency and loads as "50.5"; "x" for MAX_TIME does not parse
    // and "0" for AVG_TIMES is out of range, so both load their defaults, "500" and "1".
    write("[SETTING]\nFREQ=50,5\nMAX_TIME=x\nAVG_TIMES=0\n");
    TSettingsEntry entry{"a", "b", "c", "d", "e", "f", "g"};
    // The default locale is en_US only while this scope lives, so the loaded number is written
    // with a point.
    const TDefaultLocaleScope english{QLocale(QStringLiteral("en_US"))};
    const auto unread = TSettingsDialogRules::LoadStoredTexts(entry);
    EXPECT_EQ(entry.Frequency, "50.5");  // kept by an earlier version with a comma
    EXPECT_EQ(entry.MaxTime, "500");
    EXPECT_EQ(entry.Averaging, "1");
    // The values that could not be read are named, with what is shown.
    ASSERT_EQ(unread.size(), 2);
    EXPECT_EQ(unread[0].Key, "MAX_TIME");
    EXPECT_EQ(unread[0].Text, "x");
    EXPECT_EQ(unread[0].Shown, "500");
    EXPECT_EQ(unread[1].Key, "AVG_TIMES");
    EXPECT_EQ(
        TSettingsDialogRules::UnreadSettingText(
            unread[1], "Average", [](const QString& key) { return BuiltInEnglishMessage(key); }),
        "Average: the settings file holds \"0\", which is outside the values the program "
        "takes; 1 is shown instead. Allowed: 1 to 50.");
    EXPECT_EQ(entry.Cycles, "d");  // not kept in the section
    // Missing keys: the defaults.
    write("[OTHER]\nX=1\n");
    TSettingsDialogRules::LoadStoredTexts(entry);
    EXPECT_EQ(entry.Frequency, "60");
}

TEST_F(SettingSection, SaveKeepsTheThreeNumbersInOneFormAndNothingWithoutAFolder) {
    write("[SETTING]\nOTHER=keep\n");
    {
        // Under de_DE "1.234,5" reads as 1234.5 and is written with a point; the scope ends before
        // the file is read back.
        const TDefaultLocaleScope german{QLocale(QStringLiteral("de_DE"))};
        TSettingsDialogRules::SaveStoredTexts({"7", "not checked", "1.234,5", "d", "e", "f", "g"});
    }
    IniFile file(path());
    EXPECT_EQ(file.readString("SETTING", "AVG_TIMES", "?"), "7");
    // A text that is no number is not kept; a number is kept in one form.
    EXPECT_EQ(file.readString("SETTING", "FREQ", "?"), "?");
    EXPECT_EQ(file.readString("SETTING", "MAX_TIME", "?"), "1234.5");
    EXPECT_EQ(file.readString("SETTING", "OTHER", "?"), "keep");

    // With an empty folder variable the load changes nothing, so Frequency keeps "b".
    qputenv("LUMORA_CONFIG_DIR", "");
    TSettingsEntry entry{"a", "b", "c", "d", "e", "f", "g"};
    TSettingsDialogRules::LoadStoredTexts(entry);
    EXPECT_EQ(entry.Frequency, "b");
}

// The bounds are those Accept applies: 0.5 Hz lies below 1, 2147484 lies above the largest max
// time, and an empty text is never usable.
TEST(SettingsDialogRules, StoredTextUsableAsOkWouldTakeIt) {
    EXPECT_TRUE(TSettingsDialogRules::StoredTextUsable("Frequency", "59.9"));
    EXPECT_FALSE(TSettingsDialogRules::StoredTextUsable("Frequency", "0.5"));
    EXPECT_TRUE(TSettingsDialogRules::StoredTextUsable("MaxTime", "2147483"));
    EXPECT_FALSE(TSettingsDialogRules::StoredTextUsable("MaxTime", "2147484"));
    EXPECT_FALSE(TSettingsDialogRules::StoredTextUsable("Averaging", ""));
}

}  // namespace
