#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "app/settings/ini_file.h"
#include "app/store/qr_item_info.h"
#include "dialogs/report_info_dialog.h"
#include "support/gui_fixture.h"

namespace {

class ReportInfo : public ::testing::Test {
protected:
    ReportInfo() {
        folders.WriteLanguage(
            "[DEU]\nQRLUser.Caption=Benutzer\nQRLMemo.Caption=Notiz\nsButton1.Caption=Gut\n");
        langFile = std::make_unique<IniFile>(folders.LanguagePath());
    }
    TQRItemInfo record(const char* path, int live) {
        TQRItemInfo info;
        info.LangCode = QStringLiteral("DEU");
        info.LangIni = langFile.get();
        info.FileName = QString::fromUtf8(path);
        info.LiveCapture = live;
        return info;
    }
    void runModal(std::function<void()> action) {
        QTimer::singleShot(0, &dialog, std::move(action));
        dialog.ShowModal();
        EXPECT_FALSE(dialog.isVisible());
    }
    TAppFolders folders;
    std::unique_ptr<IniFile> langFile;
    TfmReportInfomation dialog;
};

TEST_F(ReportInfo, BindShowsThePathAndTranslatesOnlyTheQrlLabels) {
    TQRItemInfo info = record("/home/user/reports/lamp 1", 1);
    dialog.BindInfo(&info);
    EXPECT_EQ(dialog.windowTitle(), "/home/user/reports/lamp 1");
    EXPECT_EQ(dialog.QRLUser->text(), "Benutzer");
    EXPECT_EQ(dialog.QRLMemo->text(), "Notiz");
    EXPECT_EQ(dialog.QRLLit->text(), "TsLabel");
    EXPECT_EQ(dialog.sButton1->text(), "OK");
    // No language file: every label the default.
    info.LangIni = nullptr;
    TAppFolders::WriteFile(folders.LanguagePath(), "");
    IniFile empty(folders.LanguagePath());
    info.LangIni = &empty;
    dialog.BindInfo(&info);
    EXPECT_EQ(dialog.QRLUser->text(), "TsLabel");
}

// The field labels follow one rule in every language of the shipped file:
// none ends in a colon (the file gives "Benutzer :" but "Firma").
TEST_F(ReportInfo, EveryLabelFollowsOneRuleInEveryLanguage) {
    IniFile shipped(QStringLiteral(LUMORA_SOURCE_DIR "/resources/lang/glang.ini"));
    TQRItemInfo info = record("/tmp/a", 1);
    info.LangIni = &shipped;
    for (const char* code : {"ENG", "CHT", "JPN", "DEU", "ITA", "ESP", "RUS", "FRA"}) {
        SCOPED_TRACE(code);
        info.LangCode = QString::fromLatin1(code);
        dialog.BindInfo(&info);
        for (const QLabel* l :
             {dialog.QRLUser, dialog.QRLLit, dialog.QRLCompany, dialog.QRLAdr, dialog.QRLPost,
              dialog.QRLTestLoc, dialog.QRLPhoneNumber, dialog.QRLMemo}) {
            const QString text = l->text();
            EXPECT_FALSE(text.isEmpty()) << l->objectName().toStdString();
            EXPECT_FALSE(text.endsWith(u':') || text.endsWith(QChar(0xFF1A)) || text.endsWith(u' '))
                << l->objectName().toStdString() << " [" << text.toStdString() << "]";
        }
    }
}

TEST_F(ReportInfo, OkStoresTheEditsAsTypedAndTheCloseBoxNothing) {
    TQRItemInfo info = record("/tmp/r/first", 1);
    dialog.BindInfo(&info);
    runModal([&] {
        dialog.edtName->setText("  Ana  ");
        dialog.edtLS->setText("LED 4000 K");
        dialog.edtCompany->setText("Lumen & Co");
        dialog.edtAdr->setText("Main street 1");
        dialog.edtPostcode->setText("1234 Town");
        dialog.edtLocation->setText("Lab 2");
        dialog.edtPhoneNumber->setText("+1 555");
        dialog.sRichEdit1->setPlainText("line one\nline two");
        dialog.sButton1->click();
    });
    EXPECT_EQ(info.UserName, "  Ana  ");
    EXPECT_EQ(info.LightSource, "LED 4000 K");
    EXPECT_EQ(info.Company, "Lumen & Co");
    EXPECT_EQ(info.Address, "Main street 1");
    EXPECT_EQ(info.PostcodeTown, "1234 Town");
    EXPECT_EQ(info.TestLocation, "Lab 2");
    EXPECT_EQ(info.Phone, "+1 555");
    EXPECT_EQ(info.Memo, "line one\nline two");

    // The next bind offers the last texts; the close box stores nothing.
    TQRItemInfo second = record("/tmp/r/second", 1);
    second.UserName = "caller's";
    dialog.BindInfo(&second);
    EXPECT_EQ(dialog.edtName->text(), "  Ana  ");
    runModal([&] {
        dialog.edtName->setText("changed");
        dialog.close();
    });
    EXPECT_EQ(second.UserName, "caller's");
    EXPECT_TRUE(second.Memo.isEmpty());
}

// The dialog offers the memo of the measurement it is shown for (the row's
// memo); left as offered, each report of the run keeps its own
// measurement's memo, also those that take the dialog's entries without
// showing it; a memo typed there, or an emptied one, serves every report of
// the run.
TEST_F(ReportInfo, TheMemoStartsFromTheMeasurementsAndAnEmptiedOneIsEmpty) {
    const auto withMemo = [&](const char* path, const char* memo) {
        TQRItemInfo info = record(path, 1);
        info.Memo = QString::fromUtf8(memo);
        return info;
    };
    struct Case {
        const char* What;
        std::function<void()> Typing;  // in the shown dialog, before OK
        const char* First;
        const char* Second;  // the next report, stored without showing
    } cases[] = {
        {"left as offered", [] {}, "bench A lamp", "bench B lamp"},
        {"emptied", [&] { dialog.sRichEdit1->clear(); }, "", ""},
        {"typed", [&] { dialog.sRichEdit1->setPlainText("one batch"); }, "one batch", "one batch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TQRItemInfo first = withMemo("/tmp/r/rep-001", "bench A lamp");
        dialog.BindInfo(&first);
        QString offered;
        runModal([&] {
            offered = dialog.sRichEdit1->toPlainText();
            c.Typing();
            dialog.sButton1->click();
        });
        EXPECT_EQ(offered, "bench A lamp");
        EXPECT_EQ(first.Memo, QString::fromUtf8(c.First));
        TQRItemInfo second = withMemo("/tmp/r/rep-002", "bench B lamp");
        dialog.BindInfo(&second);
        dialog.StoreInfo();
        EXPECT_EQ(second.Memo, QString::fromUtf8(c.Second));
    }
}

// An empty memo: kept empty for a live capture, else the report's file name
// without its folder; StoreInfo works without showing the dialog.
TEST_F(ReportInfo, EmptyMemoBecomesTheFileNameUnlessLive) {
    struct Case {
        const char* path;
        int live;
        const char* memo;
    } cases[] = {
        {"/data/reports/lamp_A", 1, ""},
        {"/data/reports/lamp_A", 0, "lamp_A"},
        {"/data/re:ports/lamp\\B", 0, "lamp\\B"},
        {"plain", 0, "plain"},
        {"", 0, ""},
    };
    dialog.sRichEdit1->clear();
    for (const Case& c : cases) {
        TQRItemInfo info = record(c.path, c.live);
        dialog.BindInfo(&info);
        dialog.StoreInfo();
        EXPECT_EQ(info.Memo, QString::fromUtf8(c.memo)) << c.path << " " << c.live;
    }
    // Nothing bound: nothing happens.
    TfmReportInfomation fresh;
    fresh.StoreInfo();
    fresh.ApplyLanguage();
}

}  // namespace
