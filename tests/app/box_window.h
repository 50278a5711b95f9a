// The window on one simulated instrument on a German system, connected,
// shown and active, for the tests of what the pages' boxes take when a key
// or a button leaves them; and typing into a box as the user does.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <memory>

#include "app/capture/capture_tasks.h"
#include "app/fake_pages.h"
#include "app/program_pages.h"
#include "app/window/main_window.h"
#include "sim/sim_spectrometer.h"
#include "support/gui_fixture.h"
#include "support/sim_instruments.h"
#include "support/sim_window.h"
#include "support/typed_keys.h"

// Types into a box the user has clicked into, without Enter.
inline void TypeWithoutEnter(QWidget* box, const QString& text) {
    box->setFocus(Qt::MouseFocusReason);
    if (auto* combo = qobject_cast<QComboBox*>(box))
        combo->lineEdit()->selectAll();
    else if (auto* edit = qobject_cast<QLineEdit*>(box))
        edit->selectAll();
    QTest::keyClicks(box, text);
}

class TBoxWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        pages_.ViewServices.CaptureWaitMs = 20000;
        SetSounds(&sounds_);
        keep();
        instrument_ = sim_.AttachWithPhysics("RX610T", 1);
        form_ = MakeSimWindow(sim_, pages_, dialogs_, 0);
        ASSERT_TRUE(ConnectEveryListed(*form_));
        ASSERT_EQ(form_->ConnectedDevices.size(), 1u);
        form_->resize(TForm1::kDefaultWidth, TForm1::kDefaultHeight);
        form_->show();
        QApplication::setActiveWindow(form_.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    }
    void TearDown() override {
        if (form_) {
            EXPECT_TRUE(form_->close());
        }
        form_.reset();
        EXPECT_TRUE(WaitCaptureTasksIdle(20000));
        SetSounds(nullptr);
    }
    // What the settings file holds before the program starts.
    virtual void keep() {}
    void settle() {
        EXPECT_TRUE(WaitCaptureTasksIdle(20000));
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }

    const TNumberFormat german_{"de_DE"};
    TAppFolders folders_;
    TRecordingSounds sounds_;
    TProgramPages program_;
    TSimInstruments sim_;
    std::shared_ptr<SimSpectrometer> instrument_;
    TPagesFactory& pages_ = program_.Factory;
    TFakeDialogFactory dialogs_;
    std::unique_ptr<TForm1> form_;
};
