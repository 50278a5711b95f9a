/*
 * Drives the PFD-custom band dialog and the plant-curve dialog through real modal runs. Each test
 * queues a zero-delay timer before ShowModal, so the typing and clicks happen inside the dialog's
 * event loop and end it. The band lives in static state on TPPFDSET, which the fixture sets to
 * 380..780 and clears afterwards so tests do not leak into one another. Messages the dialog raises
 * are read back from folders.boxes.Shown. A test without widgets checks that the custom PFD counts
 * only the part of a band inside the spectrum.
 */
#include "dialogs/plant_dialogs.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include "app/settings/pfd_band.h"
#include "app/store/sp_tank_q.h"
#include "colour/photometry.h"
#include "colour/records.h"
#include "support/gui_fixture.h"

namespace {

// A measurement item whose spectrum spans 380..780 nm (a flat spectrum
// normalised to its peak of 2).
class BandItem {
public:
    // The 401 samples at 1 nm steps cover 380..780 with both ends included, every one of them at
    // 1.
    BandItem() {
        item.Result = SpcNewResult();
        TSpectrum* s = item.Result->Spectrum;
        s->StartNm = 380;
        s->EndNm = 780;
        s->Count = 401;
        s->Span = 400;
        s->Step = 1;
        s->Scale = 1;
        for (int i = 0; i < 401; ++i) s->Values[i] = 1.0f;
        item.Result->PeakValue = 2.0f;
    }
    TSPTankItem item{};  // frees its record
};

class BandDialog : public ::testing::Test {
protected:
    // The band is static state, set here and cleared in the destructor.
    BandDialog() { TPPFDSET::SetBand(380, 780); }
    ~BandDialog() override { TPPFDSET::SetBand(0, 0); }
    // Types the band and presses OK inside the modal run.
    void apply(const char* start, const char* end) {
        // This runs once ShowModal has entered its loop; the second button is clicked only if OK
        // left the dialog open, so that the run ends.
        QTimer::singleShot(0, &dialog, [&] {
            dialog.edppfstart->setText(start);
            dialog.edppfend->setText(end);
            dialog.btppfrangeok->click();
            if (dialog.isVisible()) dialog.btppfrangerng->click();
        });
        dialog.ShowModal();
    }
    TAppFolders folders;
    // The look-up returns its key unchanged, so messages are checked by key.
    TPPFDSET dialog{nullptr, QRect(100, 50, 800, 600), [](const QString& key) { return key; }};
    BandItem target;
};

TEST_F(BandDialog, AcceptedBandsApplyToTheItemAndEveryLaterCapture) {
    // The dialog's position is the centre of the given rectangle: 100 + 800/2 = 500 and 50 + 600/2
    // = 350.
    EXPECT_EQ(dialog.pos(), QPoint(500, 350));
    dialog.TargetItem = &target.item;
    apply("400", "700");
    EXPECT_TRUE(folders.boxes.Shown.isEmpty());
    EXPECT_EQ(TPPFDSET::Band(), (TPfdBand{400, 700}));
    // The band the capture reads is the same band the dialog stored.
    EXPECT_EQ(PfdBandInForce(), (TPfdBand{400, 700}));  // what the capture reads
    EXPECT_EQ(target.item.Result->PfdCustomStart, 400);
    EXPECT_EQ(target.item.Result->PfdCustomEnd, 700);
    // The stored value is the band's photon flux scaled by 2, the same number as the item's
    // PeakValue.
    EXPECT_FLOAT_EQ(target.item.Result->PfdCustom,
                    2.0f * SpcBandPhotonFlux(target.item.Result, 400, 700));
    EXPECT_GT(target.item.Result->PfdCustom, 0.0f);
    EXPECT_TRUE(dialog.RangeChanged);

    // A band of one wavelength, with start equal to end, is accepted.
    apply("500", "500");
    EXPECT_EQ(TPPFDSET::Band(), (TPfdBand{500, 500}));
    EXPECT_TRUE(folders.boxes.Shown.isEmpty());
}

TEST_F(BandDialog, RefusedBandsKeepTheBandAndTheTypedTextsWithTheDialogOpen) {
    dialog.TargetItem = &target.item;
    dialog.RangeChanged = true;
    // The three bands fall below the spectrum, above it, and in reversed order.
    for (auto [start, end] : {std::pair{"370", "700"}, {"400", "781"}, {"600", "500"}}) {
        bool openAfter = false;
        QTimer::singleShot(0, &dialog, [&] {
            dialog.edppfstart->setText(start);
            dialog.edppfend->setText(end);
            dialog.btppfrangeok->click();
            openAfter = dialog.isVisible();
            dialog.btppfrangerng->click();
        });
        dialog.ShowModal();
        EXPECT_TRUE(openAfter) << start << " " << end;
        EXPECT_EQ(dialog.edppfstart->text(), start);
        EXPECT_EQ(dialog.edppfend->text(), end);
        EXPECT_EQ(TPPFDSET::Band(), (TPfdBand{380, 780}));
        // RangeChanged, set true before the loop, is cleared by each refusal.
        EXPECT_FALSE(dialog.RangeChanged);
        EXPECT_EQ(target.item.Result->PfdCustomStart, 0);
    }
    // The messages by key (the dialog's look-up answers with the key): a
    // band inside the spectrum but reversed says so, not "out of range".
    const QString outside = QStringLiteral("M_WAVELENGTH_RANGE_ERROR Allowed: 380 to 780.");
    // Both out-of-spectrum bands give the same message with the limits appended.
    EXPECT_EQ(folders.boxes.Shown, (QStringList{outside, outside, "M_START_BELOW_END"}));
}

// Enter in either edit is OK.
TEST_F(BandDialog, EnterInAnEditAppliesTheBand) {
    dialog.TargetItem = &target.item;
    // The start differs per edit, so the stored band shows which edit's Enter applied it.
    for (QLineEdit* edit : {dialog.edppfstart, dialog.edppfend}) {
        QTimer::singleShot(0, &dialog, [&] {
            dialog.edppfstart->setText(edit == dialog.edppfstart ? "420" : "430");
            dialog.edppfend->setText("650");
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(edit, &enter);
            if (dialog.isVisible()) dialog.btppfrangerng->click();
        });
        dialog.ShowModal();
        EXPECT_EQ(TPPFDSET::Band(), (TPfdBand{edit == dialog.edppfstart ? 420 : 430, 650}));
        EXPECT_EQ(target.item.Result->PfdCustomEnd, 650);
    }
}

// A text that is no whole number: a message of its fault, nothing stored,
// still open.
TEST_F(BandDialog, NonIntegerTextIsRefusedWithTheDialogOpen) {
    dialog.TargetItem = &target.item;
    // The empty text and the one with a letter give M_NOT_A_NUMBER; the decimal gives
    // M_PFD_RANGE_NOT_A_NUMBER.
    for (const char* text : {"", "4o0", "400.5"}) {
        bool openAfter = false;
        QTimer::singleShot(0, &dialog, [&] {
            dialog.edppfstart->setText(text);
            dialog.edppfend->setText("700");
            dialog.btppfrangeok->click();
            openAfter = dialog.isVisible();
            dialog.btppfrangerng->click();
        });
        dialog.ShowModal();
        EXPECT_TRUE(openAfter) << text;
    }
    EXPECT_EQ(folders.boxes.Shown,
              (QStringList{"M_NOT_A_NUMBER", "M_NOT_A_NUMBER", "M_PFD_RANGE_NOT_A_NUMBER"}));
    EXPECT_EQ(TPPFDSET::Band().FirstNm, 380);
    EXPECT_FALSE(dialog.RangeChanged);
    // Without an item nothing happens.
    dialog.TargetItem = nullptr;
    // Calling the handler directly with no item adds no message, so the count stays 3.
    dialog.btppfrangeokClick();
    EXPECT_EQ(folders.boxes.Shown.size(), 3);
}

// The band counts only where it overlaps the spectrum, since the view
// recomputes every measurement with it.
TEST(CustomPfd, OnlyThePartOfTheBandInsideTheSpectrumCounts) {
    BandItem m;
    TMeasureResult* r = m.item.Result;
    SpcComputeCustomPfd(r, 380, 780);
    const float whole = r->PfdCustom;
    // The band 350..800 covers the whole spectrum, so the result equals that of 380..780.
    SpcComputeCustomPfd(r, 350, 800);
    EXPECT_FLOAT_EQ(r->PfdCustom, whole);
    // Bands lying wholly outside the spectrum give zero.
    SpcComputeCustomPfd(r, 800, 900);
    EXPECT_EQ(r->PfdCustom, 0.0f);
    SpcComputeCustomPfd(r, 300, 370);
    EXPECT_EQ(r->PfdCustom, 0.0f);
}

TEST(PlantSet, ChoiceOkCloseAndTheCloseBox) {
    TAppFolders folders;
    TPlantSet dialog;
    // -1 means no curve is chosen.
    EXPECT_EQ(dialog.SelectedCurve, -1);
    auto run = [&](std::function<void()> action) {
        QTimer::singleShot(0, &dialog, std::move(action));
        dialog.ShowModal();
    };
    run([&] { dialog.btok->click(); });  // nothing chosen
    EXPECT_EQ(dialog.SelectedCurve, -1);
    run([&] {
        dialog.plantItems->button(3)->click();
        dialog.btok->click();
    });
    EXPECT_EQ(dialog.SelectedCurve, 3);
    EXPECT_EQ(dialog.plantItems->button(3)->text(), "Phytochrome A - red");
    // Closing through the close box keeps the choice, while btclose sets it back to -1.
    run([&] { dialog.close(); });  // the close box keeps the choice
    EXPECT_EQ(dialog.SelectedCurve, 3);
    run([&] { dialog.btclose->click(); });
    EXPECT_EQ(dialog.SelectedCurve, -1);
    // btclose does not reset the radio group.
    EXPECT_TRUE(dialog.plantItems->button(3)->isChecked());  // the group keeps its choice
}

}  // namespace
