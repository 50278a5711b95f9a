#include "app/window/message_boxes.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>

#include "app/gui_fixture.h"

namespace {

// The Qt boxes show texts from outside as they stand, never as markup; the
// answer is the button pressed.
TEST(QtMessageBoxes, TextsArePlainAndAnswersFollowTheButton) {
    EnsureApplication();
    SetMessageBoxes(nullptr);
    const QString markup = QStringLiteral("Last Version: <img src=\"x\"><b>2.1</b>");
    struct Seen {
        Qt::TextFormat format = Qt::AutoText;
        QString text;
    };
    // Closes the next modal box with the given button, noting what it showed.
    const auto closeNextBox = [](Seen* seen, QMessageBox::StandardButton button) {
        QTimer::singleShot(0, [seen, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seen->format = box->textFormat();
            seen->text = box->text();
            box->button(button)->click();
        });
    };
    Seen info, question, warning;
    closeNextBox(&info, QMessageBox::Ok);
    MessageBoxes().ShowMessage(markup);
    closeNextBox(&question, QMessageBox::Cancel);
    EXPECT_EQ(MessageBoxes().AskOkCancel(QStringLiteral("Update Firmware"), markup), TMessageBoxes::Cancel);
    closeNextBox(&warning, QMessageBox::Ok);
    MessageBoxes().ShowWarning(QStringLiteral("Warning"), markup);
    for (const Seen* s : {&info, &question, &warning}) {
        EXPECT_EQ(s->format, Qt::PlainText);
        EXPECT_EQ(s->text, markup);
    }
    Seen ok;
    closeNextBox(&ok, QMessageBox::Ok);
    EXPECT_EQ(MessageBoxes().AskOkCancel(QStringLiteral("Update Firmware"), QStringLiteral("Update now?")),
              TMessageBoxes::Ok);
}

}  // namespace
