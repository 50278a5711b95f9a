/*
 * Tests for TfmSet, the settings dialog, and for ParseSettingsEntry, which the dialog uses to
 * check its texts. Each test builds the dialog over a TAppSettings record and a language file,
 * usually the one SetUp writes. Through runModal, a zero-delay timer runs the test's action inside
 * ShowModal's event loop. Each warning the dialog raises lands in folders.boxes, with its text in
 * Shown and its kind in Kinds. The dialog loads the [SETTING] texts into its edits when it is
 * built and writes them back when it is destroyed.
 */
#include "dialogs/settings_dialog.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "app/settings/app_settings.h"
#include "app/settings/ini_file.h"
#include "dialogs/switch_button.h"
#include "support/gui_fixture.h"

namespace {

// The main window's defaults.
TAppSettings mainWindowDefaults() {
    TAppSettings s;
    s.Language = QStringLiteral("ENG");
    s.PassSound = 1;
    s.FailSound = 1;
    s.Averaging = 1;
    s.Frequency = 60;
    s.MaxTimeMs = 500;
    return s;
}

class SettingsDialog : public ::testing::Test {
protected:
    // The DEU section holds only three keys, so other German lookups do not find their text, as
    // the language test shows.
    void SetUp() override {
        folders.WriteLanguage(
            "[ENG]\nbtnSetting.Caption=Setting\nsTBVolume.Hint=General "
            "Options\nslbeepok.Caption=Pass sound\n"
            "sButton1.Caption=Confirm\nenlabFreqSet.Caption=Frequency\nsltimes.Caption=Average\n"
            "enMaxTime.Caption=max time (ms)\n"
            "M_SET_NOT_A_NUMBER=is not a number\nM_SET_OUT_OF_RANGE=is out of range\n"
            "[DEU]\nbtnSetting.Caption=Einstellung\nsTBVolume.Hint=Allgemein\nenlabFreqSet.Caption="
            "Frequenz\n");
        langFile = std::make_unique<IniFile>(folders.LanguagePath());
    }
    std::unique_ptr<TfmSet> make() {
        // No parent; the dialog reads its captions from langFile and writes into settings, which
        // must outlive it.
        return std::make_unique<TfmSet>(nullptr, langFile.get(), &settings);
    }
    // ShowModal's answer: true when the dialog closed as OK.
    bool runModal(TfmSet& dialog, std::function<void()> action) {
        QTimer::singleShot(0, &dialog, std::move(action));
        const bool ok = dialog.ShowModal();
        EXPECT_FALSE(dialog.isVisible());
        return ok;
    }

    TAppFolders folders;
    std::unique_ptr<IniFile> langFile;
    TAppSettings settings = mainWindowDefaults();
};

TEST_F(SettingsDialog, OkFillsTheRecordFromTheEditsAndSwitches) {
    // The dialog loads these texts when it is built, so the two values come from the file and not
    // from the form.
    folders.WriteSettings("[SETTING]\nMAX_TIME=750\nFREQ=59.9\n");
    auto dialog = make();
    EXPECT_EQ(dialog->edtMaxTime->text(), "750");
    EXPECT_FALSE(dialog->edtMaxTime->isEnabled());
    EXPECT_TRUE(runModal(*dialog, [&] { dialog->sButton1->click(); }));
    // Every other value comes from the form's texts, and the switches are off.
    EXPECT_EQ(settings.MaxTimeMs, 750);  // never seen by the user, taken all the same
    EXPECT_EQ(settings.Frequency, 59.0f);
    EXPECT_EQ(settings.Averaging, 1);
    EXPECT_EQ(settings.SyncTiming, 0);
    EXPECT_EQ(settings.SyncMode, 0);
    EXPECT_EQ(settings.ExposureMode, 0);
    EXPECT_EQ(settings.Cycles, 10);
    EXPECT_EQ(settings.LeastSamples, 1);
    EXPECT_EQ(settings.PrescanTime, 2.0f);
    EXPECT_EQ(settings.PrescanLevel, 0.5f);
    EXPECT_EQ(settings.AeMode, 1);
    EXPECT_EQ(settings.AeLevel, 20000);

    // sSlider2 is the sync mode switch; with it on, max time and the sync radios are enabled.
    dialog->sSlider2
        ->click();  // sync mode on: its detailed controls follow, the frequency stays enabled
    EXPECT_TRUE(dialog->edtMaxTime->isEnabled());
    EXPECT_TRUE(dialog->rbSyncModeNormal->isEnabled());
    EXPECT_TRUE(dialog->edtFreqSet->isEnabled());
    dialog->rbNormalMode->setChecked(true);
    dialog->rbSyncModeNormal->setChecked(true);
    dialog->edtFreqSet->setText("59,9");
    dialog->edtAvgTimes->setText("4");
    // sButton1Click runs the OK handler directly, without showing the dialog. Normal exposure and
    // normal timing are stored as 1, and "59,9" is truncated to 59.
    dialog->sButton1Click();
    EXPECT_EQ(settings.SyncMode, 1);
    EXPECT_EQ(settings.ExposureMode, 1);
    EXPECT_EQ(settings.SyncTiming, 1);
    EXPECT_EQ(settings.Frequency, 59.0f);
    EXPECT_EQ(settings.Averaging, 4);
    // Turning sync mode off again disables the prescan level edit.
    dialog->sSlider2->click();
    EXPECT_FALSE(dialog->edtSyncModePreScanLevel->isEnabled());
}

// Every text is checked before anything is stored: a refusal names the
// field, stores nothing and keeps the dialog open.
TEST(SettingsEntry, ConvertsAndChecksEveryField) {
    const TSettingsEntry good{"1", "60", "500", "10", "1", "2", "0.5"};
    struct Case {
        const char* field;
        const char* text;
        const char* refused;  // null: accepted
        bool notNumber;
    } cases[] = {
        {"Frequency", "59.9", nullptr, false},         {"Frequency", "59,9", nullptr, false},
        {"Frequency", " 60 ", nullptr, false},         {"Frequency", "abc", "Frequency", true},
        {"Frequency", "", "Frequency", true},          {"Frequency", "5.9.9", "Frequency", true},
        {"Frequency", "-3", "Frequency", false},       {"Frequency", "0.5", "Frequency", false},
        {"Averaging", "x", "Averaging", true},         {"Averaging", "0", "Averaging", false},
        {"Averaging", "2.5", "Averaging", false},      {"MaxTime", "2147483", nullptr, false},
        {"MaxTime", "2147484", "MaxTime", false},      {"MaxTime", "0", "MaxTime", false},
        {"MaxTime", "99999999999", "MaxTime", false},  {"Cycles", "0", "Cycles", false},
        {"LeastSamples", "-1", "LeastSamples", false}, {"PrescanTime", "0", nullptr, false},
        {"PrescanTime", "-0.5", "PrescanTime", false}, {"PrescanLevel", "0,25", nullptr, false},
        {"PrescanLevel", "1e3", "PrescanLevel", true},
    };
    for (const Case& c : cases) {
        TSettingsEntry e = good;
        const QString field = QString::fromLatin1(c.field), text = QString::fromLatin1(c.text);
        if (field == u"Frequency") e.Frequency = text;
        if (field == u"Averaging") e.Averaging = text;
        if (field == u"MaxTime") e.MaxTime = text;
        if (field == u"Cycles") e.Cycles = text;
        if (field == u"LeastSamples") e.LeastSamples = text;
        if (field == u"PrescanTime") e.PrescanTime = text;
        if (field == u"PrescanLevel") e.PrescanLevel = text;
        QString bad;
        bool notNumber = false;
        const auto v = ParseSettingsEntry(e, &bad, &notNumber);
        const std::string where = std::string(c.field) + " \"" + c.text + "\"";
        if (!c.refused) {
            EXPECT_TRUE(v.has_value()) << where;
            continue;
        }
        EXPECT_FALSE(v.has_value()) << where;
        EXPECT_EQ(bad, QString::fromLatin1(c.refused)) << where;
        EXPECT_EQ(notNumber, c.notNumber) << where;
    }
    // A decimal where a whole number is needed is a number, only not whole.
    QString bad;
    // notNumber starts true to show that a refusal for a number that is not whole sets it to
    // false; the fourth pointer reports that case.
    bool notNumber = true, notWhole = false;
    TSettingsEntry decimal = good;
    decimal.Averaging = QStringLiteral("2,5");
    EXPECT_FALSE(ParseSettingsEntry(decimal, &bad, &notNumber, &notWhole));
    EXPECT_EQ(bad, "Averaging");
    EXPECT_FALSE(notNumber);
    EXPECT_TRUE(notWhole);
    // Both out-pointers may be null, and the fourth may be left out.
    const auto v =
        ParseSettingsEntry({"3", "59,9", "2147483", "4", "5", "1.5", "0,25"}, nullptr, nullptr);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->Averaging, 3);
    EXPECT_EQ(v->Frequency, 59);
    EXPECT_EQ(v->MaxTime, 2147483);
    EXPECT_EQ(v->Cycles, 4);
    EXPECT_EQ(v->LeastSamples, 5);
    EXPECT_EQ(v->PrescanTime, 1.5f);
    EXPECT_EQ(v->PrescanLevel, 0.25f);
}

// The frequency is made valid first so that Averaging is the only bad field on the first click.
TEST_F(SettingsDialog, RefusedTextNamesTheFieldStoresNothingAndKeepsTheDialogOpen) {
    auto dialog = make();
    dialog->edtFreqSet->setText("50");
    dialog->edtAvgTimes->setText("abc");
    const TAppSettings before = settings;
    runModal(*dialog, [&] {
        dialog->sButton1->click();
        EXPECT_TRUE(dialog->isVisible());
        dialog->edtAvgTimes->setText("1");
        dialog->edtMaxTime->setText("0");
        dialog->sButton1->click();
        EXPECT_TRUE(dialog->isVisible());
        dialog->close();
    });
    // In the second text the range sentence appears, although the language file written here has
    // no M_ALLOWED_RANGE key.
    EXPECT_EQ(folders.boxes.Shown,
              (QStringList{"Average: is not a number",
                           "max time (ms): is out of range Allowed: 1 to 2147483."}));
    EXPECT_EQ(folders.boxes.Kinds, (QStringList{"warning", "warning"}));
    EXPECT_EQ(settings.Frequency, before.Frequency);
    EXPECT_EQ(settings.Averaging, before.Averaging);
    // Accept always sets AeLevel to 20000, so 0 here shows that no click reached the stored
    // values.
    EXPECT_EQ(settings.AeLevel, 0);
}

TEST_F(SettingsDialog, LanguageButtonTakesEffectEvenWhenClosedByTheCloseBox) {
    auto dialog = make();
    EXPECT_EQ(dialog->windowTitle(), "Setting");
    EXPECT_EQ(dialog->slideVoice->title(), "General Options");
    runModal(*dialog, [&] {
        dialog->edtFreqSet->setText("50");
        // The language switch writes the record at once and renders the dialog again, so it holds
        // after the close box, unlike the typed frequency.
        dialog->sbtnDEU->click();
        dialog->close();
    });
    EXPECT_EQ(settings.Language, "DEU");
    EXPECT_EQ(settings.Frequency, 60.0f);  // not taken without OK
    EXPECT_EQ(dialog->windowTitle(), "Einstellung");
    EXPECT_EQ(dialog->slideVoice->title(), "Allgemein");
    EXPECT_EQ(dialog->enlabFreqSet->text(), "Frequenz");
    // The tail holds in every language.
    EXPECT_EQ(dialog->slbeepok->text(), "Pass");
    EXPECT_EQ(dialog->slbeepng->text(), "Fail");
    EXPECT_EQ(dialog->sButton1->text(), "OK");
    EXPECT_EQ(dialog->sbtnENG->text(), "TsButton");  // a missing key shows the class name
    // The switches show the fixed keys' defaults.
    EXPECT_EQ(dialog->sSlider0->CurrentCaption(), "TsSlider On");
}

// A refused value names the range it must lie in, in the dialog's language
// (the shipped texts).
TEST_F(SettingsDialog, OutOfRangeTextNamesTheAllowedRangeInTheLanguage) {
    langFile =
        std::make_unique<IniFile>(QStringLiteral(LUMORA_SOURCE_DIR "/resources/lang/glang.ini"));
    const struct {
        const char* language;
        const char* field;
        const char* text;
        const char* shown;
    } cases[] = {
        {"ENG", "avg", "0",
         "Average Times: out of range. Please correct the value. Allowed: 1 to 50."},
        {"DEU", "avg", "-3",
         "Mittelungen: außerhalb des Bereichs. Bitte den Wert korrigieren. Erlaubt: 1 bis "
         "50."},
        {"JPN", "freq", "0.5",
         "周波数 (Hz): 範囲外です。値を修正してください。 許容範囲：1 ～ 10000。"},
        // Beyond the frequencies the engine times its frames to.
        {"ENG", "freq", "2147483647",
         "Frequency (Hz): out of range. Please correct the value. Allowed: 1 to 10000."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        folders.boxes.Shown.clear();
        // The language is set before make, so the dialog is built in it.
        settings.Language = QString::fromLatin1(c.language);
        auto dialog = make();
        (QLatin1String(c.field) == QLatin1String("avg") ? dialog->edtAvgTimes : dialog->edtFreqSet)
            ->setText(QString::fromLatin1(c.text));
        dialog->sButton1Click();
        EXPECT_EQ(folders.boxes.Shown, QStringList{QString::fromUtf8(c.shown)});
    }
}

// A decimal typed where a whole number is needed is named as such (not "not
// a number"), whether the system writes 1,5 or 1.5; the process's number
// format changes nothing.
TEST_F(SettingsDialog, ADecimalAverageCountIsNotAWholeNumber) {
    langFile =
        std::make_unique<IniFile>(QStringLiteral(LUMORA_SOURCE_DIR "/resources/lang/glang.ini"));
    const QLocale before;
    const struct {
        const char* language;
        const char* text;
        const char* shown;
    } cases[] = {
        {"ENG", "1,5",
         "Average Times: not a whole number. Please correct the value. Allowed: 1 to 50."},
        {"ENG", "1.5",
         "Average Times: not a whole number. Please correct the value. Allowed: 1 to 50."},
        {"DEU", "2,5",
         "Mittelungen: keine ganze Zahl. Bitte den Wert korrigieren. Erlaubt: 1 bis 50."},
        {"ENG", "1,5,0", "Average Times: not a number. Please correct the value."},
        {"ENG", "abc", "Average Times: not a number. Please correct the value."},
    };
    // Both default locales give the same messages: "1,5" and "1.5" are each read as a decimal that
    // is not whole, and only text like "1,5,0" that fails to parse is not a number, with no range
    // named.
    for (const char* format : {"de_DE", "en_US"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(format)));
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(format) + " " + c.text);
            folders.boxes.Shown.clear();
            settings.Language = QString::fromLatin1(c.language);
            auto dialog = make();
            dialog->edtAvgTimes->setText(QString::fromLatin1(c.text));
            dialog->sButton1Click();
            EXPECT_EQ(folders.boxes.Shown, QStringList{QString::fromUtf8(c.shown)});
        }
    }
    // Puts back the locale captured at the start, so the locale set in the last pass does not
    // reach later tests.
    QLocale::setDefault(before);
}

// Cancel leaves the record, the edits and the switches as they were when
// the dialog was shown, language and sound switches included.
TEST_F(SettingsDialog, CancelLeavesEverythingAsItWas) {
    auto dialog = make();
    const TAppSettings before = settings;
    EXPECT_FALSE(runModal(*dialog, [&] {
        dialog->sbtnDEU->click();
        dialog->sSlider0->click();
        dialog->sSlider2->click();
        dialog->rbNormalMode->setChecked(true);
        dialog->edtAvgTimes->setText("9");
        // The language and the sound switch are already in the record while the dialog is open;
        // Cancel, via sButton2, must undo them.
        EXPECT_EQ(settings.Language, "DEU");
        EXPECT_EQ(settings.PassSound, 0);
        dialog->sButton2->click();
    }));
    EXPECT_EQ(settings.Language, before.Language);
    EXPECT_EQ(settings.PassSound, before.PassSound);
    EXPECT_EQ(settings.Averaging, before.Averaging);
    // Edits, switches and radios go back to their shown state as well, and so do the enabled
    // states and the title.
    EXPECT_EQ(dialog->edtAvgTimes->text(), "1");
    EXPECT_FALSE(dialog->sSlider2->isChecked());
    EXPECT_FALSE(dialog->edtMaxTime->isEnabled());
    EXPECT_TRUE(dialog->rbFastMode->isChecked());
    EXPECT_TRUE(dialog->sSlider0->isChecked());
    EXPECT_EQ(dialog->windowTitle(), "Setting");
    // The next showing starts from the present state again.
    EXPECT_TRUE(runModal(*dialog, [&] {
        dialog->edtAvgTimes->setText("3");
        dialog->sButton1->click();
    }));
    EXPECT_EQ(settings.Averaging, 3);
}

// Each click turns over only its own flag: sSlider0 is the pass sound and sSlider1 the fail sound.
TEST_F(SettingsDialog, SoundSwitchTurnsItsFlagOverOnEveryChange) {
    auto dialog = make();
    dialog->sSlider0->click();
    EXPECT_EQ(settings.PassSound, 0);
    dialog->sSlider0->click();
    EXPECT_EQ(settings.PassSound, 1);
    dialog->sSlider1->click();
    EXPECT_EQ(settings.FailSound, 0);
    EXPECT_EQ(settings.PassSound, 1);
}

TEST_F(SettingsDialog, SettingSectionHoldsTheEditTextsWhenDestroyed) {
    // FREQ is usable; MAX_TIME and AVG_TIMES are not and are shown as defaults. OTHER and the
    // GLOBAL_INFO section are there to show that the write leaves them alone.
    folders.WriteSettings(
        "[SETTING]\nFREQ=50\nMAX_TIME=x\nAVG_TIMES=0\nOTHER=keep\n[GLOBAL_INFO]\nLANG=DEU\n");
    {
        auto dialog = make();
        // Values that OK would refuse load as their defaults.
        EXPECT_EQ(dialog->edtFreqSet->text(), "50");
        EXPECT_EQ(dialog->edtMaxTime->text(), "500");
        EXPECT_EQ(dialog->edtAvgTimes->text(), "1");
        runModal(*dialog, [&] {
            dialog->edtAvgTimes->setText("7");  // not confirmed
            dialog->close();
        });
    }
    // The dialog was destroyed when the block ended, and that wrote the edits' texts, the
    // unconfirmed 7 included, while the record kept Averaging 1.
    IniFile file(folders.SettingsPath());
    EXPECT_EQ(file.readString("SETTING", "FREQ", "?"), "50");
    EXPECT_EQ(file.readString("SETTING", "MAX_TIME", "?"), "500");
    EXPECT_EQ(file.readString("SETTING", "AVG_TIMES", "?"), "7");
    EXPECT_EQ(file.readString("SETTING", "OTHER", "?"), "keep");
    EXPECT_EQ(file.readString("GLOBAL_INFO", "LANG", "?"), "DEU");
    EXPECT_EQ(settings.Averaging, 1);

    // Without a settings folder: the form's texts, nothing written.
    qputenv("LUMORA_CONFIG_DIR", "");
    auto dialog = make();
    EXPECT_EQ(dialog->edtMaxTime->text(), "5000");
}

}  // namespace
