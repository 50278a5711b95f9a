// The keys of every multi-line edit the program shows (the memos of the
// pages, the about page's texts, the report-information dialog's memo): Tab
// and Shift+Tab move to the next and the previous field, as in every other
// field; Ctrl+Tab types a TAB into an editable memo.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextEdit>
#include <algorithm>
#include <memory>

#include "app/fake_pages.h"
#include "app/program_pages.h"
#include "app/window/main_window.h"
#include "dialogs/report_info_dialog.h"
#include "support/gui_fixture.h"
#include "support/sim_instruments.h"
#include "support/sim_window.h"

namespace {

// The key as the window sends it, with the TAB character it types.
void press(QWidget* to, int key, Qt::KeyboardModifiers modifiers) {
    const QString text = QStringLiteral("\t");
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(to, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(to, &up);
    QApplication::processEvents();
}

// Every multi-line edit of the windows shown, by object name.
std::vector<QPlainTextEdit*> memosOf(const std::vector<QWidget*>& windows) {
    std::vector<QPlainTextEdit*> memos;
    for (QWidget* w : QApplication::allWidgets()) {
        if (std::find(windows.begin(), windows.end(), w->window()) == windows.end()) continue;
        // A QTextEdit would be listed by name too, so that the table below
        // cannot miss it.
        if (qobject_cast<QTextEdit*>(w))
            ADD_FAILURE() << "a QTextEdit: " << w->objectName().toStdString();
        if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) memos.push_back(memo);
    }
    std::sort(memos.begin(), memos.end(), [](const QPlainTextEdit* a, const QPlainTextEdit* b) {
        return a->objectName() < b->objectName();
    });
    return memos;
}

class MemoTab : public ::testing::Test {
protected:
    TAppFolders folders;
    TProgramPages program;
    TSimInstruments sim;
    TFakeDialogFactory dialogs;
};

TEST_F(MemoTab, TabLeavesEveryMultiLineEditAndCtrlTabTypesOne) {
    // Edition 0 shows every page.
    std::unique_ptr<TForm1> form = MakeSimWindow(sim, program.Factory, dialogs, 0);
    form->FinishPageBuilding();
    form->resize(TForm1::kDefaultWidth, TForm1::kDefaultHeight);
    form->show();
    TfmReportInfomation reportInfo;
    reportInfo.show();
    QApplication::processEvents();

    const std::vector<QPlainTextEdit*> memos = memosOf({form.get(), &reportInfo});
    QStringList names;
    for (const QPlainTextEdit* memo : memos) names << memo->objectName();
    // The bin page's and the transmission page's memos share their name.
    EXPECT_EQ(names, (QStringList{"sMemo1", "sMemoBin", "sMemoBin", "sMemoChk", "sMemoSysInfo",
                                  "sRichEdit1"}));

    for (QPlainTextEdit* memo : memos) {
        SCOPED_TRACE(memo->objectName().toStdString());
        QWidget* window = memo->window();
        for (int i = 0; i < form->pcMain->count(); ++i)
            if (form->pcMain->widget(i)->isAncestorOf(memo)) form->pcMain->setCurrentIndex(i);
        window->activateWindow();
        QApplication::processEvents();
        ASSERT_TRUE(memo->isVisible());
        const auto focusOn = [&] {
            memo->setPlainText(QStringLiteral("ab"));
            memo->moveCursor(QTextCursor::End);
            memo->setFocus(Qt::OtherFocusReason);
            QApplication::processEvents();
            ASSERT_TRUE(memo->hasFocus());
        };

        focusOn();
        press(memo, Qt::Key_Tab, Qt::NoModifier);
        EXPECT_FALSE(memo->hasFocus()) << "Tab stays in the memo";
        EXPECT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(memo->toPlainText(), "ab");

        focusOn();
        press(memo, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_FALSE(memo->hasFocus()) << "Shift+Tab stays in the memo";
        EXPECT_EQ(memo->toPlainText(), "ab");

        focusOn();
        press(memo, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(memo->toPlainText(), memo->isReadOnly() ? "ab" : "ab\t");
    }
    reportInfo.close();
    form->close();
}

}  // namespace
