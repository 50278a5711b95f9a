// The dialogs as a user of each language sees them with the shipped
// language file: every text that can be seen is shown whole and no two
// controls lie over one another.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>

#include "app/settings/app_settings.h"
#include "app/settings/ini_file.h"
#include "app/settings/sp_lang.h"
#include "app/shown_whole.h"
#include "app/store/qr_item_info.h"
#include "dialogs/omlex_bset.h"
#include "dialogs/plant_dialogs.h"
#include "dialogs/report_info_dialog.h"
#include "dialogs/settings_dialog.h"
#include "support/gui_fixture.h"

namespace {

// The faults of a dialog as it shows (laid out by Qt).
QStringList shownFaults(QWidget& dialog) {
    dialog.show();
    QApplication::processEvents();
    const QStringList faults = TextsNotShownWhole(dialog);
    dialog.hide();
    return faults;
}

class DialogTexts : public ::testing::Test {
protected:
    void SetUp() override { EnsureApplication(); }
    IniFile lang{QStringLiteral(LUMORA_SOURCE_DIR "/resources/lang/glang.ini")};
};

TEST_F(DialogTexts, EveryDialogShowsItsTextsWholeInEveryLanguage) {
    for (const QString& code : LanguageCodes()) {
        SCOPED_TRACE(code.toStdString());
        const auto message = [&](const QString& key) { return LanguageMessage(&lang, key, code); };
        TAppSettings settings;
        settings.Language = code;
        TfmSet settingsDialog(nullptr, &lang, &settings);
        settingsDialog.ApplyLanguage(code);
        EXPECT_EQ(shownFaults(settingsDialog), QStringList()) << "settings";

        TfmReportInfomation reportInfo;
        TQRItemInfo info;
        info.LangCode = code;
        info.LangIni = &lang;
        reportInfo.BindInfo(&info);
        EXPECT_EQ(shownFaults(reportInfo), QStringList()) << "report information";

        for (const std::uint32_t kind : {1u, 2u, 3u, 4u, 8u}) {
            TOmlexBSet columns(nullptr, message);
            columns.SetupKind(kind);
            columns.SetDeviceItems(kind, true, nullptr, false);
            EXPECT_EQ(shownFaults(columns), QStringList()) << "column setup " << kind;
        }
        TPlantSet plant;
        EXPECT_EQ(shownFaults(plant), QStringList()) << "plant curve";
        TPPFDSET band(nullptr, QRect(), message);
        EXPECT_EQ(shownFaults(band), QStringList()) << "PFD-custom band";
    }
}

// The memo of the report information lies clear of the OK button below it.
TEST_F(DialogTexts, ReportInformationMemoLiesAboveItsButton) {
    TfmReportInfomation dialog;
    EXPECT_LE(dialog.sRichEdit1->geometry().bottom(), dialog.sButton1->geometry().top());
    EXPECT_LE(dialog.sButton1->geometry().bottom(), dialog.height());
    EXPECT_EQ(dialog.sRichEdit1->size(), QSize(465, 89));
}

}  // namespace
