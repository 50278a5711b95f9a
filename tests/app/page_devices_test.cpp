// Every page of the main window keeps the instrument the window holds, over
// two simulated instruments and the program's own pages: after a
// single-instrument page kept the first of them, after the view page took
// both back, after the settings' OK, a change of language, a failed capture
// and a dark calibration. Each page is tried as the user tries it: its
// capture (or its own "connect first" check) and its exposure list.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QTabWidget>
#include <map>
#include <memory>
#include <ostream>
#include <tuple>
#include <vector>

#include "app/box_shot.h"
#include "app/capture/capture_tasks.h"
#include "app/fake_pages.h"
#include "app/program_pages.h"
#include "app/window/main_window.h"
#include "binning/bin_page.h"
#include "binning/capture_wait.h"
#include "binning/checker_page.h"
#include "log/frame_log.h"
#include "pages/page_factory.h"
#include "pages/tm30/tm30_page.h"
#include "pages/transmission/transmission_page.h"
#include "pages/view/view_page.h"
#include "sim/sim_spectrometer.h"
#include "support/gui_fixture.h"
#include "support/sim_instruments.h"
#include "support/sim_window.h"

namespace {

// What the user does after connecting both instruments.
enum class TStep {
    LogPage,
    CheckerPage,
    ViewPage,
    DeviceSheet,
    TransmitPageLaidOut,  // the transmission page entered by a layout of the tabs
    SettingsOk,
    LanguageChange,
    FailedCapture,  // a capture on the view page that the first instrument fails
    DarkCalibration,
};

struct TWay {
    const char* Name;
    std::vector<TStep> Steps;
};

void PrintTo(const TWay& way, std::ostream* os) { *os << way.Name; }

const TWay kWays[] = {
    {"LogPageCut", {TStep::LogPage}},
    {"CheckerPageCut", {TStep::CheckerPage}},
    {"TransmissionPageCut", {TStep::TransmitPageLaidOut}},
    {"ViewPageAfterTheLogPage", {TStep::LogPage, TStep::ViewPage}},
    {"SettingsOkAfterTheCheckerPage", {TStep::CheckerPage, TStep::DeviceSheet, TStep::SettingsOk}},
    {"LanguageChangeAfterTheLogPage", {TStep::LogPage, TStep::DeviceSheet, TStep::LanguageChange}},
    {"FailedCaptureAfterTheCheckerPage",
     {TStep::CheckerPage, TStep::ViewPage, TStep::FailedCapture}},
    {"DarkCalibrationAfterTheLogPage",
     {TStep::LogPage, TStep::DeviceSheet, TStep::DarkCalibration}},
};

// What one page shows of its instrument: the serials of what a capture there
// took (the log page: of the instrument it holds; the checker page shows
// none), its exposure list and what the user was told when trying it.
struct TPageLook {
    QString Serials;
    QString Exposures;
    QStringList Told;

    bool operator==(const TPageLook&) const = default;
};

void PrintTo(const TPageLook& look, std::ostream* os) {
    *os << "{serials \"" << look.Serials.toStdString() << "\", exposures \""
        << look.Exposures.toStdString() << "\", told \"" << look.Told.join(u'|').toStdString()
        << "\"}";
}

// An exposure list by its ends, its length and the entry shown:
// "300 us .. 1000000 us (35), shown 1000 us".
QString listOf(const QComboBox* box) {
    if (box->count() == 0) return QStringLiteral("none, shown ") + box->currentText();
    return QStringLiteral("%1 .. %2 (%3), shown %4")
        .arg(box->itemText(0), box->itemText(box->count() - 1))
        .arg(box->count())
        .arg(box->currentText());
}

// The serial of the measurement a capture added to the list (which may
// have let an earlier one go); empty when none was added since the list
// named `named`.
QString newestSerial(const TSPTankQMgr& list, std::int32_t named) {
    if (list.NameCounter == named || list.Items.empty()) return QString();
    return FieldText(list.Items.back()->SN);
}

// Two simulated instruments of a model the edition lists.
const char* modelOf(int edition, int number) {
    if (edition == 3) return "VS900N";
    return number == 1 ? "RX610T" : "TS140N";
}

class PagesKeepTheirInstrument : public ::testing::TestWithParam<std::tuple<int, TWay>> {
protected:
    void SetUp() override {
        pages_.ViewServices.CaptureWaitMs = 20000;
        SetSounds(&sounds_);
    }
    void TearDown() override {
        if (form_) {
            EXPECT_TRUE(form_->close());
        }
        form_.reset();
        EXPECT_TRUE(WaitCaptureTasksIdle(20000));
        SetSounds(nullptr);
    }

    // The window of the edition with both instruments connected.
    void connectBoth(int edition) {
        first_ = sim_.AttachWithPhysics(modelOf(edition, 1), 1);
        sim_.AttachWithPhysics(modelOf(edition, 2), 2);
        form_ = MakeSimWindow(sim_, pages_, dialogs_, edition);
        ASSERT_TRUE(ConnectEveryListed(*form_));
        ASSERT_EQ(form_->AllDevices.size(), 2u);
        ASSERT_EQ(form_->ConnectedDevices.size(), 2u);
    }

    void take(TStep step) {
        TForm1& form = *form_;
        switch (step) {
            case TStep::LogPage:
                return show(form.fsLOG);
            case TStep::CheckerPage:
                return show(form.fsCHECKER);
            case TStep::ViewPage:
                return show(form.fsVIEW);
            case TStep::DeviceSheet:
                return show(form.tsDEVICE);
            case TStep::TransmitPageLaidOut:
                if (!form.fsTRANSMIT) return;
                show(form.fsTRANSMIT);
                return form.EnterPage(form.fsTRANSMIT, TForm1::PageEntry::Layout);
            case TStep::SettingsOk:
                return form.btnSetting->click();
            case TStep::LanguageChange:
                form.Settings.Language = QStringLiteral("DEU");
                return form.btnSetting->click();
            case TStep::FailedCapture:
                first_->addFault({SimFaultKind::BadStatus, 0x8003, -1});
                pages_.View->CaptureOnce();
                first_->clearFaults();
                return;
            case TStep::DarkCalibration:
                return form.btnDarkClick();
        }
    }
    void show(QWidget* sheet) {
        form_->pcMain->setCurrentWidget(sheet);
        ASSERT_EQ(form_->pcMain->currentWidget(), sheet);
    }

    // Each page of the window as the user finds it, by page name.
    std::map<QString, TPageLook> looks() {
        std::map<QString, TPageLook> all;
        const auto told = [this](qsizetype from) { return folders_.boxes.Shown.mid(from); };
        if (TfrmView* view = pages_.View) {
            const qsizetype boxes = folders_.boxes.Shown.size();
            const std::size_t before = view->List().Items.size();
            view->CaptureClicked();
            QStringList serials;
            for (std::size_t i = before; i < view->List().Items.size(); ++i)
                serials << FieldText(view->List().Items[i]->SN);
            all["view"] = {serials.join(u','), listOf(view->cbExpTime), told(boxes)};
        }
        if (auto* log = static_cast<TframeLog*>(form_->LogPage)) {
            const qsizetype boxes = folders_.boxes.Shown.size();
            log->tbtnLogStopClick();  // refused without an instrument, else nothing to stop
            all["log"] = {QString::fromLatin1(log->Device().Serial), listOf(log->cbExpTime),
                          told(boxes)};
        }
        if (auto* checker = static_cast<TframeChecker*>(form_->CheckerPage)) {
            const TPageNotice refusal = checker->Rules().ColumnListRefusal();
            all["checker"] = {
                QString(), listOf(checker->cbChkExpTime),
                refusal.Kind == TPageNotice::None ? QStringList() : QStringList{refusal.Text}};
        }
        if (auto* bin = static_cast<TframeBin*>(form_->BinPage)) {
            const qsizetype boxes = folders_.boxes.Shown.size();
            const TBinTankItem* last = bin->LastShownItem();
            bin->sbtnBinCaptureClick();
            EXPECT_TRUE(WaitForCapture(*bin));
            const TBinTankItem* shown = bin->LastShownItem();
            all["binning"] = {shown && shown != last ? FieldText(shown->SN) : QString(),
                              listOf(bin->cbBinExpTime), told(boxes)};
        }
        if (TfrmTM30* tm30 = pages_.Tm30) {
            const qsizetype boxes = folders_.boxes.Shown.size();
            const std::int32_t named = tm30->List().NameCounter;
            tm30->Capture();
            all["TM-30"] = {newestSerial(tm30->List(), named), listOf(tm30->ExposureBox()),
                            told(boxes)};
        }
        if (TfrTransm* transmit = pages_.Transmit) {
            const qsizetype boxes = folders_.boxes.Shown.size();
            const std::int32_t named = transmit->List().NameCounter;
            transmit->tbtnTemplateClick();
            all["transmission"] = {newestSerial(transmit->List(), named),
                                   listOf(transmit->cbChkExpTime), told(boxes)};
        }
        return all;
    }
    // A look at the screen, not a check (with LUMORA_SHOTS_DIR set): the
    // window shown on the transmission page.
    void lookAtTheTransmissionPage(const QString& name) {
        if (qEnvironmentVariableIsEmpty("LUMORA_SHOTS_DIR") || !form_->fsTRANSMIT) return;
        form_->resize(TForm1::kDefaultWidth, TForm1::kDefaultHeight);
        form_->show();
        QCoreApplication::processEvents();
        // The tab column shows five tabs: scrolled down to the page's.
        const int tab = form_->pcMain->indexOf(form_->fsTRANSMIT);
        for (int i = 0; i < form_->pcMain->count() && !form_->pcMain->isTabVisible(tab); ++i)
            form_->ssb_nextClick();
        form_->pcMain->setCurrentWidget(form_->fsTRANSMIT);
        QCoreApplication::processEvents();
        SaveWidgetShot(name, form_.get());
    }
    QString serialOf(TDevice* device) {
        return QString::fromLatin1(sim_.library.Facts(device).Serial);
    }

    TAppFolders folders_;
    TRecordingSounds sounds_;
    TProgramPages program_;
    TSimInstruments sim_;
    std::shared_ptr<SimSpectrometer> first_;
    TPagesFactory& pages_ = program_.Factory;
    TFakeDialogFactory dialogs_;
    std::unique_ptr<TForm1> form_;
};

TEST_P(PagesKeepTheirInstrument, EveryPageCapturesFromTheInstrumentTheWindowHolds) {
    const auto& [edition, way] = GetParam();
    connectBoth(edition);
    if (HasFatalFailure()) return;
    // The pages this edition shows, as the connect left them: each captures
    // from the first instrument (the view page from both) with its list.
    std::map<QString, TPageLook> expected = looks();
    const QString kept = serialOf(form_->ConnectedDevices.front());
    const QString both = kept + u',' + serialOf(form_->ConnectedDevices.back());
    ASSERT_EQ(expected.size(), edition == 1 ? 3u : edition == 3 ? 5u : 6u);
    for (auto& [page, look] : expected) {
        EXPECT_EQ(look.Serials, page == "view"      ? both
                                : page == "checker" ? QString()
                                                    : kept)
            << page.toStdString();
        EXPECT_EQ(look.Told, QStringList()) << page.toStdString();
    }

    for (TStep step : way.Steps) take(step);
    ASSERT_EQ(form_->ConnectState, 1);
    ASSERT_EQ(serialOf(form_->ConnectedDevices.front()), kept);
    // Every page still captures from the instrument kept, with its list
    // (the view page from every instrument the window holds).
    expected["view"].Serials = form_->ConnectedDevices.size() == 2 ? both : kept;
    folders_.boxes.Shown.clear();
    const std::map<QString, TPageLook> found = looks();
    for (const auto& [page, look] : expected) {
        const auto it = found.find(page);
        ASSERT_NE(it, found.end()) << page.toStdString();
        EXPECT_EQ(it->second, look) << page.toStdString();
    }
    lookAtTheTransmissionPage(QStringLiteral("transmission_edition%1_after_%2")
                                  .arg(edition)
                                  .arg(QLatin1String(way.Name)));
}

std::string wayName(const ::testing::TestParamInfo<std::tuple<int, TWay>>& info) {
    return "Edition" + std::to_string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).Name;
}

INSTANTIATE_TEST_SUITE_P(EditionsAndWays, PagesKeepTheirInstrument,
                         ::testing::Combine(::testing::Values(0, 1, 3), ::testing::ValuesIn(kWays)),
                         wayName);

}  // namespace
