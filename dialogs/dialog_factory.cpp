/*
 * Creates the settings and column-setup dialogs on request, and owns the three start-up dialogs,
 * publishing their addresses in the global pointers for its own lifetime. SharedReportInfoDialog
 * forwards to whichever report dialog the global points to at each call and does nothing while it
 * is null.
 */
#include "dialogs/dialog_factory.h"

#include <QWidget>

#include "dialogs/omlex_bset.h"
#include "dialogs/plant_dialogs.h"
#include "dialogs/report_info_dialog.h"
#include "dialogs/settings_dialog.h"

TfmReportInfomation* fmReportInfomation = nullptr;
TPlantSet* PlantSet = nullptr;
TPPFDSET* PPFDSET = nullptr;

namespace {

// Reads the global on every call, so the one static forwarder works both before TStartupDialogs is
// built and after it is gone.
class TSharedReportInfo final : public TReportInfoDialog {
public:
    void BindInfo(TQRItemInfo* info) override {
        if (fmReportInfomation) fmReportInfomation->BindInfo(info);
    }
    void ShowModal() override {
        if (fmReportInfomation) fmReportInfomation->ShowModal();
    }
    void StoreInfo() override {
        if (fmReportInfomation) fmReportInfomation->StoreInfo();
    }
};

}  // namespace

TReportInfoDialog& SharedReportInfoDialog() {
    static TSharedReportInfo shared;
    return shared;
}

std::unique_ptr<TSettingsDialog> TDialogs::CreateSettingsDialog(TAppSettings* settings,
                                                                IniFile* langFile) {
    return std::make_unique<TfmSet>(nullptr, langFile, settings);
}

std::unique_ptr<TColumnSetupDialog> TDialogs::CreateColumnSetup() {
    return std::make_unique<TOmlexBSet>();
}

TStartupDialogs::TStartupDialogs(QWidget* mainWindow)
    : reportInfo_(std::make_unique<TfmReportInfomation>()),
      plantSet_(std::make_unique<TPlantSet>()),
      band_(
          std::make_unique<TPPFDSET>(nullptr, mainWindow ? mainWindow->frameGeometry() : QRect())) {
    fmReportInfomation = reportInfo_.get();
    PlantSet = plantSet_.get();
    PPFDSET = band_.get();
}

TStartupDialogs::~TStartupDialogs() {
    // The globals are cleared in the destructor body, before the members are destroyed, so no
    // caller reaches a dialog that is being destroyed.
    fmReportInfomation = nullptr;
    PlantSet = nullptr;
    PPFDSET = nullptr;
}
