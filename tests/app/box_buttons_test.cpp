// Every button that uses a typed box, pressed with the mouse while the box
// holds a text typed and not entered, on the window with a simulated
// instrument: the button takes the typed text first, as Enter would. A text
// that is no number is refused with its message and the button does nothing
// (no capture, no run, nothing kept); a number is taken: the capture runs
// with it and the box shows it in force.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>
#include <string>

#include "app/box_shot.h"
#include "app/box_window.h"
#include "app/capture/capture_tasks.h"
#include "app/fake_pages.h"
#include "app/program_pages.h"
#include "app/settings/app_settings.h"
#include "app/settings/ini_file.h"
#include "app/settings/sp_lang.h"
#include "app/window/main_window.h"
#include "binning/checker_page.h"
#include "binning/checker_rules.h"
#include "dialogs/settings_dialog.h"
#include "log/frame_log.h"
#include "pages/page_factory.h"
#include "sim/sim_spectrometer.h"
#include "support/gui_fixture.h"
#include "support/sim_instruments.h"
#include "support/sim_window.h"
#include "support/typed_keys.h"

namespace {

QString english(const char* key) { return BuiltInEnglishMessage(QLatin1String(key)); }

QString boxText(QWidget* box) {
    if (auto* combo = qobject_cast<QComboBox*>(box)) return combo->currentText();
    return qobject_cast<QLineEdit*>(box)->text();
}

class ButtonsThatUseABox : public TBoxWindowTest {};

// A capturing page's exposure box and a button that captures with it.
struct TCaptureButton {
    const char* Page;
    QWidget* TForm1::*Sheet;
    const char* Box;
    const char* Manual;  // the page's manual-exposure button
    const char* Button;
    const char* StopButton;        // a run started is stopped by it (none: a single capture)
    const char* Reveal = nullptr;  // entered in the box first to show the button
};

const TCaptureButton kCaptureButtons[] = {
    {"view", &TForm1::fsVIEW, "cbExpTime", "sbtnManual", "sbtnCapture", nullptr},
    {"view", &TForm1::fsVIEW, "cbExpTime", "sbtnManual", "sSpeedButton2", nullptr, "mix up"},
    {"view", &TForm1::fsVIEW, "cbExpTime", "sbtnManual", "sbtnConCapture", "sbtnConCapture"},
    {"checker", &TForm1::fsCHECKER, "cbChkExpTime", "tbtnChkManual", "sbtnChkCapture", nullptr},
    {"binning", &TForm1::fsBIN, "cbBinExpTime", "tbtnBinManual", "sbtnBinCapture", nullptr},
    {"TM-30", &TForm1::fsTM30, "cbExpTime", "sbtnManual", "sbtnCapture", nullptr},
    {"transmission", &TForm1::fsTRANSMIT, "cbChkExpTime", "tbtnTranManual", "tbtnTemplate",
     nullptr},
    {"transmission", &TForm1::fsTRANSMIT, "cbChkExpTime", "tbtnTranManual", "tbtnInspection",
     nullptr},
    {"log", &TForm1::fsLOG, "cbExpTime", "tbtnLogManual", "tbtnLogGo", "tbtnLogStop"},
};

TEST_F(ButtonsThatUseABox, ACaptureButtonTakesTheTypedTimeFirstOrRefusesIt) {
    // The instrument takes 300..1000000 us: on a German system "2.500" is
    // 2500 us.
    const struct {
        const char* Typed;
        const char* Message;  // null: taken
        std::uint32_t Exposure;
        const char* Shown;
    } texts[] = {
        {"abc", "M_NOT_A_NUMBER", 0, nullptr},
        {"2.500", nullptr, 2500, "2500 us"},
        {"9", "M_VIEW_WRONG_EXPORE_TIME", 0, nullptr},
        {"1500,4", nullptr, 1500, "1500 us"},
    };
    for (const TCaptureButton& row : kCaptureButtons) {
        QWidget* sheet = (*form_).*row.Sheet;
        ASSERT_NE(sheet, nullptr) << row.Page;
        form_->pcMain->setCurrentWidget(sheet);
        settle();
        auto* box = sheet->findChild<QComboBox*>(QLatin1String(row.Box));
        auto* manual = sheet->findChild<QAbstractButton*>(QLatin1String(row.Manual));
        auto* button = sheet->findChild<QAbstractButton*>(QLatin1String(row.Button));
        ASSERT_TRUE(box && manual && button) << row.Page << " " << row.Button;
        QTest::mouseClick(manual, Qt::LeftButton);
        settle();
        if (row.Reveal) TypeIntoBox(box, QLatin1String(row.Reveal));
        settle();
        ASSERT_TRUE(button->isVisible()) << row.Page << " " << row.Button;
        for (const auto& text : texts) {
            SCOPED_TRACE(std::string(row.Page) + " " + row.Button + " with \"" + text.Typed +
                         "\" typed");
            const QString before = box->currentText();
            TypeWithoutEnter(box, QString::fromLatin1(text.Typed));
            folders_.boxes.Shown.clear();
            const double clock = instrument_->clockSeconds();
            QTest::mouseClick(button, Qt::LeftButton);
            settle();
            if (text.Message) {
                // Refused with its message; nothing captured; the time in
                // force stays in the box.
                ASSERT_FALSE(folders_.boxes.Shown.isEmpty());
                EXPECT_TRUE(folders_.boxes.Shown.front().startsWith(english(text.Message)))
                    << folders_.boxes.Shown.join(u'|').toStdString();
                EXPECT_EQ(instrument_->clockSeconds(), clock);
                EXPECT_EQ(box->currentText(), before);
                continue;
            }
            // Taken: captured with the typed time, which the box shows (a
            // log run takes its first sample after a moment).
            for (int wait = 0; wait < 1000 && instrument_->clockSeconds() == clock; ++wait)
                QTest::qWait(10);
            EXPECT_NE(instrument_->clockSeconds(), clock);
            EXPECT_EQ(instrument_->lastExposure(), text.Exposure);
            EXPECT_EQ(box->currentText(), QLatin1String(text.Shown));
            if (row.StopButton) {
                auto* stop = sheet->findChild<QAbstractButton*>(QLatin1String(row.StopButton));
                QTest::mouseClick(stop, Qt::LeftButton);
                settle();
            }
            // Leaving the box keeps what it took.
            box->setFocus(Qt::MouseFocusReason);
            form_->pcMain->setFocus(Qt::TabFocusReason);
            EXPECT_EQ(box->currentText(), QLatin1String(text.Shown));
        }
    }
}

// Buttons that use line edits: the checker's Lock keeps the limits typed,
// the Setting dialog's OK its fields.
TEST_F(ButtonsThatUseABox, ALockOrOkButtonTakesTheTypedTextOrRefusesIt) {
    form_->pcMain->setCurrentWidget(form_->fsCHECKER);
    settle();
    auto* checker = static_cast<TframeChecker*>(form_->CheckerPage);
    const auto lock = [&] {
        QTest::mouseClick(checker->sbtnChkLock, Qt::LeftButton);
        settle();
    };
    lock();  // unlocked
    ASSERT_FALSE(checker->sMax[0]->isReadOnly());
    folders_.boxes.Shown.clear();
    TypeWithoutEnter(checker->sMax[0], QStringLiteral("abc"));
    lock();
    ASSERT_FALSE(folders_.boxes.Shown.isEmpty());
    EXPECT_TRUE(folders_.boxes.Shown.join(u'|').contains(english("M_SET_NOT_A_NUMBER")))
        << folders_.boxes.Shown.join(u'|').toStdString();
    EXPECT_FALSE(checker->sMax[0]->isReadOnly());  // still unlocked
    folders_.boxes.Shown.clear();
    TypeWithoutEnter(checker->sMax[0], QStringLiteral("10.000.000"));
    lock();
    EXPECT_TRUE(folders_.boxes.Shown.isEmpty()) << folders_.boxes.Shown.join(u'|').toStdString();
    EXPECT_TRUE(checker->sMax[0]->isReadOnly());  // locked
    const IniFile file(folders_.SettingsPath());
    EXPECT_EQ(file.readString(QLatin1String(kCheckerSection), TermMaxKey(1), "?"), "10000000");

    TAppSettings settings;
    settings.Language = QStringLiteral("ENG");
    TfmSet dialog(nullptr, nullptr, &settings);
    dialog.show();
    const struct {
        const char* Typed;
        const char* Message;  // null: taken
        float Frequency;
    } fields[] = {
        {"abc", "M_SET_NOT_A_NUMBER", 60},
        {"2.000,5", nullptr, 2000},
    };
    for (const auto& field : fields) {
        SCOPED_TRACE(field.Typed);
        folders_.boxes.Shown.clear();
        settings.Frequency = 60;
        dialog.setResult(-1);
        TypeWithoutEnter(dialog.edtFreqSet, QString::fromLatin1(field.Typed));
        QTest::mouseClick(dialog.sButton1, Qt::LeftButton);
        if (field.Message) {
            ASSERT_EQ(folders_.boxes.Shown.size(), 1);
            EXPECT_TRUE(folders_.boxes.Shown.front().contains(english(field.Message)))
                << folders_.boxes.Shown.front().toStdString();
            EXPECT_EQ(dialog.result(), -1);  // the dialog stays open
        } else {
            EXPECT_TRUE(folders_.boxes.Shown.isEmpty());
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
        }
        EXPECT_EQ(settings.Frequency, field.Frequency);
        EXPECT_EQ(boxText(dialog.edtFreqSet), QLatin1String(field.Typed));
    }
}

}  // namespace
