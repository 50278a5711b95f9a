// The stand-in settings and column-setup dialogs and their creation by the
// main window.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "app/settings/app_settings.h"
#include "app/dialogs.h"
#include "app/gui_fixture.h"
#include "app/window/main_window.h"
#include "app/window/stand_in_dialogs.h"
#include "app/window/stand_in_pages.h"

namespace {

TEST(StandInSettingsDialog, StartsFromTheSettingSectionAndOkWritesTheRecord) {
    TAppFolders folders;
    // The file's values (50, 800, 4) differ from the defaults (60, 500, 1) and from the record's
    // MaxTimeMs of 500, so the edits below can only have come from the SETTING section.
    folders.WriteSettings("[SETTING]\nFREQ=50\nMAX_TIME=800\nAVG_TIMES=4\n");
    TAppSettings settings;
    settings.MaxTimeMs = 500;
    TStandInSettingsDialog dialog(&settings, nullptr);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.Frequency->text(), "50");
    EXPECT_EQ(dialog.MaxTime->text(), "800");
    EXPECT_EQ(dialog.Averaging->text(), "4");
    EXPECT_FALSE(dialog.Cycles->isEnabled());  // sync-mode edits start disabled

    // Language and sounds take effect at once.
    dialog.Language->setCurrentText("JPN");
    // Unlike the numeric edits, these write the record as soon as they change, before AcceptValues
    // runs.
    dialog.FailSound->setChecked(true);
    EXPECT_EQ(settings.Language, "JPN");
    EXPECT_EQ(settings.FailSound, 1);

    // Checking SyncMode is what enables Cycles and the other sync-mode edits.
    dialog.SyncMode->setChecked(true);
    EXPECT_TRUE(dialog.Cycles->isEnabled());
    // "59,7" ends as 59 because the frequency keeps only its whole part, while "1,5" for the
    // prescan time keeps its fraction as 1.5.
    dialog.Frequency->setText("59,7");
    dialog.Cycles->setText("3");
    dialog.PrescanTime->setText("1,5");
    dialog.SyncTimeFast->setChecked(true);
    // Averaging 4 was never typed; it is the file's value left in its edit. AeMode and AeLevel
    // come from edits left as the dialog filled them.
    dialog.AcceptValues();
    EXPECT_EQ(settings.Averaging, 4);
    EXPECT_EQ(settings.Frequency, 59.0f);  // as a whole number
    EXPECT_EQ(settings.SyncMode, 1);
    EXPECT_EQ(settings.SyncTiming, 0);
    EXPECT_EQ(settings.ExposureMode, 1);  // "Normal Mode"
    EXPECT_EQ(settings.Cycles, 3);
    EXPECT_EQ(settings.PrescanTime, 1.5f);
    EXPECT_EQ(settings.AeMode, 1);
    EXPECT_EQ(settings.AeLevel, 20000);
    // The MaxTime edit showed 800, yet AcceptValues does not copy it into the record.
    EXPECT_EQ(settings.MaxTimeMs, 500);  // the dialog keeps its maximum time to itself

}

// A text that is not a number is named in a message; nothing is taken and
// OK keeps the dialog open.
TEST(StandInSettingsDialog, RefusesATextThatIsNotANumberWithAMessage) {
    // No settings file is written, so each dialog starts from the defaults.
    TAppFolders folders;
    TAppSettings settings;
    settings.Averaging = 4;
    settings.Frequency = 59.0f;
    settings.Cycles = 3;
    settings.PrescanTime = 1.5f;
    settings.Language = "ENG";
    // Each case picks an edit through a pointer to member, gives the text to type into it, and
    // names the label the message must quote.
    const struct {
        QLineEdit* TStandInSettingsDialog::*edit;
        const char* text;
        const char* label;
    } cases[] = {
        {&TStandInSettingsDialog::PrescanTime, "abc-5", "Prescan Time"},
        {&TStandInSettingsDialog::Frequency, "abc-5", "Frequency"},
        {&TStandInSettingsDialog::Frequency, "", "Frequency"},
        {&TStandInSettingsDialog::Frequency, "5e10", "Frequency"},
        {&TStandInSettingsDialog::Averaging, "a1", "Average"},
        {&TStandInSettingsDialog::Cycles, "2.5", "Cycles"},
        {&TStandInSettingsDialog::PrescanLevel, "1,5x", "Prescan Level"},
        {&TStandInSettingsDialog::PrescanLevel, "nan", "Prescan Level"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Clearing the list means the size check counts only this case's message boxes.
        folders.boxes.Shown.clear();
        TStandInSettingsDialog dialog(&settings, nullptr);
        // Cycles gets a valid number so that the case's own edit holds the only bad text. The
        // Cycles case then overwrites it.
        dialog.Cycles->setText("7");
        (dialog.*c.edit)->setText(QString::fromLatin1(c.text));
        // A false return is the dialog staying open on OK.
        EXPECT_FALSE(dialog.AcceptValues());
        ASSERT_EQ(folders.boxes.Shown.size(), 1);
        EXPECT_TRUE(folders.boxes.Shown[0].startsWith("not a number. Please correct the value.")) << folders.boxes.Shown[0].toStdString();
        // For the empty Frequency case, for example, the message must contain `Frequency: ""`.
        EXPECT_TRUE(folders.boxes.Shown[0].contains(QStringLiteral("%1: \"%2\"").arg(c.label, c.text)));
        // A refusal takes none of the edits, so the record keeps the values set before the loop.
        EXPECT_EQ(settings.Averaging, 4);
        EXPECT_EQ(settings.Frequency, 59.0f);
        EXPECT_EQ(settings.Cycles, 3);
        EXPECT_EQ(settings.PrescanTime, 1.5f);
    }
}

TEST(StandInSettingsDialog, WithoutSettingsFileTheEditsHoldTheDefaults) {
    TAppFolders folders;
    TAppSettings settings;
    TStandInSettingsDialog dialog(&settings, nullptr);
    EXPECT_EQ(dialog.Frequency->text(), "60");
    EXPECT_EQ(dialog.MaxTime->text(), "500");
    EXPECT_EQ(dialog.Averaging->text(), "1");
}

TEST(StandInSettingsDialog, TheMainWindowCreatesBothDialogsHidden) {
    TAppFolders folders;
    TStandInPageFactory pages;
    TMainWindowSetup setup;
    setup.Pages = &pages;
    setup.SplashMs = 0;
    TForm1 form(setup);
    auto* settings = dynamic_cast<TStandInSettingsDialog*>(form.SettingsDialog.get());
    auto* columns = dynamic_cast<TStandInColumnSetup*>(form.ColumnSetup.get());
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(columns, nullptr);
    EXPECT_FALSE(settings->isVisible());
    EXPECT_FALSE(columns->isVisible());
    // The dialog edits the window's own record.
    settings->Language->setCurrentText("FRA");
    EXPECT_EQ(form.Settings.Language, "FRA");
}

}  // namespace
