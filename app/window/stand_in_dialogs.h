// The least dialogs that answer what the main window calls: a settings
// dialog with one edit per option of the record, and an empty column-setup
// dialog.
#pragma once

#include <QDialog>

#include "app/dialogs.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

class TStandInSettingsDialog final : public QDialog, public TSettingsDialog {
public:
    // Loads its edits from "SETTING" of the settings file: "FREQ" (default
    // "60"), "MAX_TIME" ("500") and "AVG_TIMES" ("1"); the sync-mode edits
    // start disabled.
    TStandInSettingsDialog(TAppSettings* settings, IniFile* langFile);
    void ShowModal() override;
    // The OK button: writes the edits into the record. An edit whose text is
    // not a number (a decimal point or comma) is named in a message and
    // nothing is written; false then, and the dialog stays open.
    bool AcceptValues();

    QComboBox* Language;
    QCheckBox* PassSound;
    QCheckBox* FailSound;
    QCheckBox* SyncMode;
    QCheckBox* SyncTimeFast;  // "Sync Time - Fast" when ticked
    QCheckBox* FastMode;      // "Fast Mode" when ticked
    QLineEdit* Averaging;
    QLineEdit* Frequency;
    QLineEdit* MaxTime;  // shown and kept, not written into the record
    QLineEdit* Cycles;
    QLineEdit* LeastSamples;
    QLineEdit* PrescanTime;
    QLineEdit* PrescanLevel;

private:
    void setSyncEditsEnabled(bool on);
    TAppSettings* settings_;
    IniFile* langFile_;
};

class TStandInColumnSetup final : public QDialog, public TColumnSetupDialog {
public:
    TStandInColumnSetup();
    void Hide() override { hide(); }
    // Shows nothing and never commits.
    void SetupKind(std::uint32_t) override {}
    void SetDeviceItems(std::uint32_t, bool, const TDevice*, bool) override {}
    int ShowModal() override { return 1; }
    bool TakeCommitFlag() override { return false; }
};

class TStandInDialogFactory final : public TDialogFactory {
public:
    std::unique_ptr<TSettingsDialog> CreateSettingsDialog(TAppSettings* settings, IniFile* langFile) override;
    std::unique_ptr<TColumnSetupDialog> CreateColumnSetup() override;
};
