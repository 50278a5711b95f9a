// The on/off switch shows the keyboard's focus.
#include "dialogs/switch_button.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>

#include "support/gui_fixture.h"

namespace {

// A switch after a box, as in the settings dialog, in a window that is
// active.
struct TSwitchForm {
    bool app = (EnsureApplication(), true);
    QWidget window;
    QLineEdit* before = new QLineEdit(&window);
    TSwitchButton* switchButton = new TSwitchButton(&window);
    TSwitchForm() {
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(switchButton);
        window.show();
        window.activateWindow();
        QApplication::processEvents();
        before->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }
    void pressTab() {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &release);
        QApplication::processEvents();
    }
    QImage shot() { return switchButton->grab().toImage(); }
};

// Tab to the switch: it is drawn with a mark (the focus ring of black
// dashes over white) that it lacks before and after, in either position.
TEST(SwitchButton, ShowsAFocusMarkWhenReachedByTheKeyboard) {
    for (const bool on : {false, true}) {
        TSwitchForm form;
        form.switchButton->setChecked(on);
        ASSERT_TRUE(form.before->hasFocus());
        const QImage unfocused = form.shot();
        EXPECT_FALSE(form.switchButton->ShowsFocusMark());
        form.pressTab();
        ASSERT_TRUE(form.switchButton->hasFocus()) << on;
        EXPECT_TRUE(form.switchButton->ShowsFocusMark()) << on;
        const QImage focused = form.shot();
        ASSERT_EQ(focused.size(), unfocused.size());
        EXPECT_NE(focused, unfocused) << on;
        // The ring along the top edge, in the middle of the switch: a dash
        // or the white under it.
        const QRgb top = focused.pixel(focused.width() / 2, 1) | 0xFF000000;
        EXPECT_TRUE(top == qRgb(0, 0, 0) || top == qRgb(255, 255, 255)) << on;
        EXPECT_NE(unfocused.pixel(unfocused.width() / 2, 1) | 0xFF000000, top) << on;
        // The focus moves on: the mark goes.
        form.pressTab();
        EXPECT_FALSE(form.switchButton->hasFocus());
        EXPECT_EQ(form.shot(), unfocused) << on;
    }
}

}  // namespace
