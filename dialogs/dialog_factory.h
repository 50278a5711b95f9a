// The dialogs the main window and the pages use: the factory of
// app/dialogs.h (settings dialog, column setup) and the dialogs created once
// at start-up and shared by the pages (report information, plant curve,
// PFD-custom band).
#pragma once

#include <memory>

#include "app/dialogs.h"

class QWidget;
class TReportInfoDialog;
class TfmReportInfomation;
class TPlantSet;
class TPPFDSET;

class TDialogs final : public TDialogFactory {
public:
    std::unique_ptr<TSettingsDialog> CreateSettingsDialog(TAppSettings* settings,
                                                          IniFile* langFile) override;
    std::unique_ptr<TColumnSetupDialog> CreateColumnSetup() override;
};

// The shared dialogs, created hidden by the program after its main window
// and destroyed with this object; null while none exist.
extern TfmReportInfomation* fmReportInfomation;
extern TPlantSet* PlantSet;
extern TPPFDSET* PPFDSET;

// The report-information dialog as the pages' report commands reach it:
// the shared dialog while it exists (the dialogs are created after the main
// window and its pages); while none exists it asks nothing and the report
// goes on with the texts the record holds.
TReportInfoDialog& SharedReportInfoDialog();

class TStartupDialogs {
public:
    explicit TStartupDialogs(QWidget* mainWindow);
    ~TStartupDialogs();
    TStartupDialogs(const TStartupDialogs&) = delete;
    TStartupDialogs& operator=(const TStartupDialogs&) = delete;

private:
    std::unique_ptr<TfmReportInfomation> reportInfo_;
    std::unique_ptr<TPlantSet> plantSet_;
    std::unique_ptr<TPPFDSET> band_;
};
