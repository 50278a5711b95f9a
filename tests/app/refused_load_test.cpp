// Every page's load, as the user loads: a file the page's reader refuses
// (naming its line) says why and changes nothing the page held: the view
// page's measurements and table rows, the TM-30 page's measurement, the
// binning page's table and its measurement, the transmission page's pair and
// the log page's rows.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/box_shot.h"
#include "app/fake_pages.h"
#include "app/program_pages.h"
#include "app/window/main_window.h"
#include "app/window/message_boxes.h"
#include "binning/bin_editor.h"
#include "binning/bin_page.h"
#include "log/frame_log.h"
#include "pages/page_factory.h"
#include "pages/tm30/tm30_page.h"
#include "pages/transmission/transmission_page.h"
#include "pages/view/view_page.h"
#include "support/gui_fixture.h"
#include "support/recording_services.h"
#include "support/sim_instruments.h"
#include "support/sim_window.h"

namespace {

QString source(const char* path) { return QStringLiteral(LUMORA_SOURCE_DIR "/tests/") + path; }

class RefusedLoads : public ::testing::Test {
protected:
    void SetUp() override {
        SetFileDialogs(&files_);
        SetSounds(&sounds_);
        sim_.AttachWithPhysics("RX610T", 1);
        form_ = MakeSimWindow(sim_, pages_, dialogs_, 0);
        ASSERT_TRUE(ConnectEveryListed(*form_));
        ASSERT_TRUE(dir_.isValid());
    }
    void TearDown() override {
        if (form_) {
            EXPECT_TRUE(form_->close());
        }
        form_.reset();
        SetSounds(nullptr);
        SetFileDialogs(nullptr);
    }
    // A file of the test's own.
    QString write(const char* name, const std::string& bytes) {
        const QString path = dir_.filePath(QLatin1String(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return path;
    }
    // A look at the screen, not a check (with LUMORA_SHOTS_DIR set): the
    // window on the transmission page after the refusal.
    void lookAtTheTransmissionPage() {
        if (qEnvironmentVariableIsEmpty("LUMORA_SHOTS_DIR") || !form_->fsTRANSMIT) return;
        form_->resize(TForm1::kDefaultWidth, TForm1::kDefaultHeight);
        form_->show();
        QCoreApplication::processEvents();
        const int tab = form_->pcMain->indexOf(form_->fsTRANSMIT);
        for (int i = 0; i < form_->pcMain->count() && !form_->pcMain->isTabVisible(tab); ++i)
            form_->ssb_nextClick();
        form_->pcMain->setCurrentWidget(form_->fsTRANSMIT);
        QCoreApplication::processEvents();
        SaveWidgetShot(QStringLiteral("transmission_after_refusal"), form_.get());
    }
    // The luminance meter's file with its time as a date that reads two ways.
    QString refusedMeasurement() {
        QFile f(source("files/workbooks/sheet_kx2773.txt"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        std::string text = f.readAll().toStdString();
        const std::string time = "2026/12/16_22:30:00";
        text.replace(text.find(time), time.size(), "31.02.2024 14:07");
        return write("refused_measurement.txt", text);
    }

    TAppFolders folders_;
    TRecordingFileDialogs files_;
    TRecordingSounds sounds_;
    TProgramPages program_;
    TSimInstruments sim_;
    TPagesFactory& pages_ = program_.Factory;
    TFakeDialogFactory dialogs_;
    std::unique_ptr<TForm1> form_;
    QTemporaryDir dir_;
};

// One page's load: what it loads first, the file it refuses, the message,
// and what the page holds (compared before and after the refusal).
struct TPageLoad {
    const char* page;
    std::function<void()> load;  // the load as the user starts it (the dialog's answer set)
    QString good;                // a file the page loads
    QString refused;             // one it refuses
    const char* told;            // the message's text after "Warning: "
    std::function<QString()> held;
};

TEST_F(RefusedLoads, ARefusedFileChangesNothingOnAnyPage) {
    TfrmView* view = pages_.View;
    TfrmTM30* tm30 = pages_.Tm30;
    TfrTransm* transmit = pages_.Transmit;
    auto* bin = static_cast<TframeBin*>(form_->BinPage);
    auto* log = static_cast<TframeLog*>(form_->LogPage);
    ASSERT_TRUE(view);
    ASSERT_TRUE(tm30);
    ASSERT_TRUE(transmit);
    ASSERT_TRUE(bin);
    ASSERT_TRUE(log);
    const QString measurement = refusedMeasurement();
    const char* measurementTold =
        "Line 4: \"31.02.2024 14:07\" is no date and time the program reads; write it as "
        "yyyy/mm/dd hh:mm:ss.";
    const auto names = [](const TSPTankQMgr& list) {
        QStringList all;
        for (const auto& item : list.Items) all << FieldText(item->Name);
        return all.join(u',');
    };
    const TPageLoad loads[] = {
        {"view, measurement files",
         [&] {
             files_.NextOpenFiles = {files_.NextOpen};
             view->LoadMeasurementFiles(1);
         },
         source("files/golden/measurement_rx610t.txt"), measurement, measurementTold,
         [&] {
             return names(view->List()) + u'|' +
                    (view->CurrentItem() ? FieldText(view->CurrentItem()->Name) : QString());
         }},
        {"view, table", [&] { view->LoadTableFile(false); },
         source("files/golden/table_rx410n_first.txt"),
         source("calc_saved/forms/table_cleared.txt"),
         "Line 3: a cell that must hold a number is empty.", [&] { return names(view->List()); }},
        {"TM-30", [&] { tm30->Load(); }, source("files/golden/measurement_rx610t.txt"), measurement,
         measurementTold,
         [&] {
             return names(tm30->List()) + u'|' +
                    (tm30->CurrentItem() ? FieldText(tm30->CurrentItem()->Name) : QString());
         }},
        {"binning, table", [&] { bin->miBinLoadBinClick(); }, source("bins/data/demo_table.txt"),
         write("refused_bins.txt",
               "Refused\r\nA1\t\r\n0.4000\t0.3900\r\n0.4200\tx\r\n0.4150\t0.4100\r\n"
               "0.3950\t0.4050\r\n\t\t\t\t\t\r\n"
               "CCT\tPoint(cx)\tPoint(cy)\ta\tb\tEllipse Rotation Angle\r\n"),
         "Line 4: corner 2 of bin \"A1\" is not two numbers. The bin table in force stays.",
         [&] {
             return bin->slbBinName->text() + u'|' + QString::number(bin->Editor().Bins().size());
         }},
        {"binning, measurement", [&] { bin->miBinLoadMKClick(); },
         source("files/golden/measurement_rx610t.txt"), measurement, measurementTold,
         [&] { return bin->LastShownItem() ? FieldText(bin->LastShownItem()->Name) : QString(); }},
        {"transmission", [&] { transmit->sbtnLoadDataClick(); },
         source("files/golden/transmittance_380.xls"),
         write("refused_transmittance.txt", "Wavelength(nm)\t1\t2\nA\tx\n"),
         "Line 2: row \"A\" holds \"x\", which is not a number.",
         [&] {
             return names(transmit->List()) + u'|' + transmit->transmit_value->text() + u'|' +
                    QString::number(transmit->Data().Template[100]);
         }},
        {"log", [&] { log->tbtnLoadLogClick(); }, QString(),
         source("calc_saved/forms/log_cleared.txt"),
         "Line 2: the cell under \"CCT(K)\" is empty. The log was not loaded.",
         [&] { return QString::number(log->LogList().Items.size()); }},
    };
    for (const TPageLoad& l : loads) {
        SCOPED_TRACE(l.page);
        if (!l.good.isEmpty()) {
            files_.NextOpen = l.good;
            l.load();
        }
        const QString before = l.held();
        // The log page loads into an empty list only: it holds none.
        EXPECT_TRUE(l.good.isEmpty() || before != QStringLiteral("|")) << before.toStdString();
        folders_.boxes.Shown.clear();
        files_.NextOpen = l.refused;
        l.load();
        EXPECT_EQ(l.held(), before);
        EXPECT_TRUE(folders_.boxes.Shown.join(u'|').contains(QString::fromUtf8(l.told)))
            << folders_.boxes.Shown.join(u'|').toStdString();
        if (l.page == std::string_view("transmission")) lookAtTheTransmissionPage();
    }
}

}  // namespace
