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
    dialog.FailSound->setChecked(true);
    EXPECT_EQ(settings.Language, "JPN");
    EXPECT_EQ(settings.FailSound, 1);

    dialog.SyncMode->setChecked(true);
    EXPECT_TRUE(dialog.Cycles->isEnabled());
    dialog.Frequency->setText("59,7");
    dialog.Cycles->setText("3");
    dialog.PrescanTime->setText("1,5");
    dialog.SyncTimeFast->setChecked(true);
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
    EXPECT_EQ(settings.MaxTimeMs, 500);  // the dialog keeps its maximum time to itself

    // Texts that are not numbers leave their fields as they were.
    dialog.Averaging->setText("a1");
    dialog.Frequency->setText("");
    dialog.Cycles->setText("2.5");
    dialog.AcceptValues();
    EXPECT_EQ(settings.Averaging, 4);
    EXPECT_EQ(settings.Frequency, 59.0f);
    EXPECT_EQ(settings.Cycles, 3);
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
