// The memo a measurement's report prints, on every road a memo is tested for
// being empty: the view's report record (PrepareReportInfo), the
// report-information dialog's store (StoreReportInfo, shown or not), the
// PPFD report's row and its own fallback, and the saved measurement file.
// A record loaded from a file holds one blank for no memo; that blank is no
// memo anywhere.
#include <gtest/gtest.h>

#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/store/qr_item_info.h"
#include "app/store/sp_tank_q.h"
#include "dialogs/report_info_dialog.h"
#include "files/file_readers.h"
#include "files/measurement_file.h"
#include "pages/view/view_run.h"
#include "reports/ppfd_report.h"
#include "reports/report_forms.h"
#include "support/pages_fixture.h"

namespace {

enum class TItemKind { LoadedFile, LoadedSpectrum, Live };

enum class TDialogAction {
    AsOffered,  // shown, OK with the memo as it was offered
    Emptied,    // shown, the memo cleared, OK
    Typed,      // shown, "one batch" typed over the memo, OK
    NotShown,   // a run's further report: the texts typed last, stored
};

class ReportMemo : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApplication();
        dialog = std::make_unique<TfmReportInfomation>();
        ASSERT_TRUE(dir.isValid());
        InstallFileReaders();
        // A saved measurement without a memo, and a bare spectrum text.
        const std::unique_ptr<TSPTankItem> saved = NewTankItem();
        CopyToField(saved->Model, u"RX610T");
        CopyToField(saved->SN, u"S0001");
        CopyToField(saved->Time, u"2026/12/17_08:00:00");
        ASSERT_TRUE(WriteMeasurementFile(path("lamp one.txt"), saved.get(), '.'));
        QFile spectrum(path("led.txt"));
        ASSERT_TRUE(spectrum.open(QIODevice::WriteOnly));
        spectrum.write("450\t20\n451\t30\n452\t10\n");
    }
    void TearDown() override { SetMeasurementFileReaders(nullptr); }
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    TSPTankItem* item(TItemKind kind, const char* ownMemo) {
        TSPTankItem* made = nullptr;
        if (kind == TItemKind::LoadedFile) made = list.AddFromFile(path("lamp one.txt"), 1);
        if (kind == TItemKind::LoadedSpectrum) made = list.AddFromFile(path("led.txt"), 1);
        if (kind == TItemKind::Live) {
            made = list.Add(NewTankItem());
            if (made) made->Live = 1;
        }
        if (made && ownMemo) CopyToField(made->Memo, QString::fromUtf8(ownMemo));
        return made;
    }

    // The dialog for one report, as the view's report run uses it.
    void useDialog(TQRItemInfo& info, TDialogAction action) {
        dialog->BindInfo(&info);
        if (action == TDialogAction::NotShown) {
            dialog->StoreInfo();
            return;
        }
        QTimer::singleShot(0, dialog.get(), [&] {
            if (action == TDialogAction::Emptied) dialog->sRichEdit1->clear();
            if (action == TDialogAction::Typed) dialog->sRichEdit1->setPlainText("one batch");
            dialog->sButton1->click();
        });
        dialog->ShowModal();
    }

    QTemporaryDir dir;
    TSPTankQMgr list;
    std::unique_ptr<TfmReportInfomation> dialog;  // made once there is an application
};

TEST_F(ReportMemo, ALoadedRecordsBlankIsNoMemoAndAnEmptiedMemoIsEmpty) {
    const QString reportPath = QStringLiteral("/tmp/reports/site report-001");
    struct Case {
        const char* What;
        TItemKind Kind;
        const char* Own;  // the row's memo; null: as the store made it
        TDialogAction Action;
        const char* Printed;  // the two-page and the PPFD report alike
        bool MemoLine;        // the item saved again holds a memo line
    } cases[] = {
        {"loaded file", TItemKind::LoadedFile, nullptr, TDialogAction::AsOffered, "site report-001",
         false},
        {"loaded spectrum", TItemKind::LoadedSpectrum, nullptr, TDialogAction::AsOffered,
         "site report-001", false},
        {"loaded file, emptied", TItemKind::LoadedFile, nullptr, TDialogAction::Emptied,
         "site report-001", false},
        {"loaded file, not shown", TItemKind::LoadedFile, nullptr, TDialogAction::NotShown,
         "site report-001", false},
        {"loaded file, blanks typed into its row", TItemKind::LoadedFile, "   ",
         TDialogAction::AsOffered, "site report-001", false},
        {"loaded file, typed", TItemKind::LoadedFile, nullptr, TDialogAction::Typed, "one batch",
         false},
        {"loaded with a memo", TItemKind::LoadedFile, "bench B", TDialogAction::AsOffered,
         "bench B", true},
        {"loaded with a memo, emptied", TItemKind::LoadedFile, "bench B", TDialogAction::Emptied,
         "site report-001", true},
        {"live", TItemKind::Live, "", TDialogAction::AsOffered, "", false},
        {"live with a memo", TItemKind::Live, "bench A", TDialogAction::AsOffered, "bench A", true},
        {"live with a memo, emptied", TItemKind::Live, "bench A", TDialogAction::Emptied, "", true},
        {"live with a memo, typed", TItemKind::Live, "bench A", TDialogAction::Typed, "one batch",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // The dialog's last memo is another report's: a report not shown
        // takes it as offered.
        TQRItemInfo earlier;
        earlier.FileName = QStringLiteral("/tmp/reports/earlier");
        earlier.LiveCapture = 1;
        earlier.Memo = QStringLiteral("earlier memo");
        useDialog(earlier, TDialogAction::AsOffered);

        TSPTankItem* measured = item(c.Kind, c.Own);
        ASSERT_NE(measured, nullptr);
        TQRItemInfo info;
        PrepareReportInfo(info, *measured, reportPath, QStringLiteral("ENG"), QString(), nullptr);
        useDialog(info, c.Action);
        EXPECT_EQ(info.Memo, QString::fromUtf8(c.Printed)) << "two-page report";

        TspQRItemPPF ppfd;
        ppfd.FillReport(*measured, TMeasurementReportForms::PpfdRow(*measured, info, '.'), "", "");
        EXPECT_EQ(ppfd.MemoLines.join(u'\n'), QString::fromUtf8(c.Printed)) << "PPFD report";

        const QString saved = path("saved again.txt");
        ASSERT_TRUE(WriteMeasurementFile(saved, measured, '.'));
        QFile file(saved);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll().contains("\nMemo\t"), c.MemoLine) << "saved file";
    }
}

// A PPFD report of a loaded record whose memo no dialog filled (its close
// box) prints the record's file name, blank memo or none.
TEST_F(ReportMemo, APpfdReportOfALoadedRecordWithoutAMemoPrintsItsFileName) {
    for (const char* own : {" ", "", "  "}) {
        TSPTankItem* loaded = item(TItemKind::LoadedFile, own);
        ASSERT_NE(loaded, nullptr);
        TspQRItemPPF ppfd;
        ppfd.FillReport(*loaded, {QString::fromUtf8(own), "", ""}, "", "");
        EXPECT_EQ(ppfd.MemoLines, QStringList{"lamp one.txt"}) << '"' << own << '"';
    }
}

}  // namespace
