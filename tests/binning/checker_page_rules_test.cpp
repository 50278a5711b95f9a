// The checker page's state and decisions driven without widgets: the lock
// and its refusals, the limit boxes, the capture's refusals, the check of
// a measurement with its marks, verdict and beeps, and the result file.
#include "binning/checker_page_rules.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/store/sp_tank_q.h"
#include "colour/records.h"
#include "dialogs/column_settings.h"

namespace {

QString keyText(const QString& key) { return key; }

TPageNotice warning(const QString& text) { return {TPageNotice::Warning, {}, text}; }

struct ResultDeleter {
    void operator()(TMeasureResult* r) const { SpcFreeResult(r); }
};

class CheckerPageDecisions : public ::testing::Test {
protected:
    CheckerPageDecisions() {
        TColumnRead read;
        read.Names = {"CCT", "x", "y", "Ra", "R9", "LUX", "Duv", "I-Time"};
        rules.TakeColumns(read);
        std::array<TCheckerTerm, kCheckerRows> terms;
        terms[0] = {true, "2900", "3100"};  // CCT
        terms[1] = {true, "0.43", "0.44"};  // x
        terms[2] = {false, "0", "1"};       // y, not ticked
        rules.TakeTerms(terms);
    }

    // A measurement in the list: 3000 K at x 0.4370, y 0.4040.
    const TSPTankItem* measured(float cct) {
        std::unique_ptr<TMeasureResult, ResultDeleter> r(SpcNewResult());
        r->Cct = cct;
        r->Yxy[1] = 0.437f;
        r->Yxy[2] = 0.404f;
        return list.AddMeasurement(r.get(), u"RX410S", u"S0000001");
    }

    TCheckerPageRules rules{keyText};
    TSPTankQMgr list;
};

TEST_F(CheckerPageDecisions, LockingChecksTheTermsAndNamesTheBoxAtFault) {
    EXPECT_TRUE(rules.View().Locked);
    const TCheckerLock unlock = rules.LockClicked();
    EXPECT_FALSE(rules.Locked());
    EXPECT_FALSE(unlock.SaveTerms);

    rules.SetLimit({1, true}, "0,4x");
    const TCheckerLock refused = rules.LockClicked();
    EXPECT_FALSE(rules.Locked());
    EXPECT_EQ(refused.Refusal.Notice, warning("English only\nx, Max: M_SET_NOT_A_NUMBER"));
    EXPECT_EQ(refused.Refusal.Focus, (TLimitBox{1, true}));
    EXPECT_FALSE(refused.SaveTerms);

    // An unticked row counts as well; its caption follows the language.
    rules.SetLimit({1, true}, "0.44");
    rules.SetLimit({2, false}, "1");
    rules.SetLimitCaptions("Mín", "Máx");
    EXPECT_EQ(rules.CheckTerms().Notice, warning("y: M_CHK_MIN_MUST_LESS_MAX"));
    EXPECT_EQ(rules.CheckTerms().Focus, (TLimitBox{2, false}));

    rules.SetLimit({2, false}, "0");
    const TCheckerLock locked = rules.LockClicked();
    EXPECT_TRUE(rules.Locked());
    EXPECT_TRUE(locked.SaveTerms);
    EXPECT_FALSE(locked.Evaluate);  // nothing to check without an instrument
    EXPECT_EQ(rules.Terms()[1].Max, "0.44");
    EXPECT_FALSE(rules.Terms()[2].Ticked);
}

TEST_F(CheckerPageDecisions, LimitBoxesLeaveAndEnter) {
    rules.LockClicked();  // unlocked: the boxes take input
    rules.SetLimit({0, false}, "abc");
    const TCheckerStep left = rules.LeaveLimitBox({0, false});
    EXPECT_EQ(left.Notice, warning("English only\nCCT, Min: M_SET_NOT_A_NUMBER"));
    EXPECT_EQ(left.Focus, (TLimitBox{0, false}));
    EXPECT_EQ(rules.LeaveLimitBox({0, true}).Notice.Kind, TPageNotice::None);

    const struct {
        TLimitBox from;
        std::optional<TLimitBox> to;
    } cases[] = {
        {{0, false}, TLimitBox{0, true}},
        {{0, true}, TLimitBox{1, false}},
        {{1, true}, std::nullopt},  // row 3 is not ticked: its boxes are hidden
        {{7, true}, TLimitBox{0, false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rules.NextLimitBox(c.from), c.to) << c.from.Row << c.from.Max;
    rules.SetLimit({0, false}, "2900");
    rules.LockClicked();
    EXPECT_EQ(rules.NextLimitBox({0, false}), std::nullopt);  // locked: read-only
}

TEST_F(CheckerPageDecisions, CaptureRefusals) {
    rules.LockClicked();
    EXPECT_EQ(rules.CaptureRefusal()->Notice, warning("M_CHK_CLICK_TERM_LOCK"));
    rules.LockClicked();
    EXPECT_EQ(rules.CaptureRefusal()->Notice, warning("M_DEV_CONNECT_FIRST"));
    EXPECT_FALSE(rules.StartCapture(13).Start);

    rules.SetDevice(true, false, 1, 0);
    // A fault in terms read from the file is found at the capture.
    rules.SetLimit({3, false}, "x");
    EXPECT_EQ(rules.CaptureRefusal()->Focus, (TLimitBox{3, false}));
    rules.SetLimit({3, false}, "0");
    EXPECT_EQ(rules.CaptureRefusal(), std::nullopt);

    // Saving waits for the check of a capture that started.
    rules.SetExposureMode(false);
    EXPECT_FALSE(rules.StartCapture(2000).Start);  // 6..1000 ms with the flag
    EXPECT_FALSE(rules.Pending());
    EXPECT_TRUE(rules.StartCapture(500).Start);
    EXPECT_TRUE(rules.Pending());
    EXPECT_EQ(rules.SaveRefusal(), warning("M_DEV_WAIT_FOR_RESULT_TO_SAVE"));
    // While it runs a press starts nothing and says nothing.
    ASSERT_TRUE(rules.CaptureRefusal());
    EXPECT_EQ(rules.CaptureRefusal()->Notice.Kind, TPageNotice::None);
    EXPECT_EQ(rules.CaptureFailed().Text, "M_CAPTURE_FAILED");
    EXPECT_FALSE(rules.Capturing());
    EXPECT_FALSE(rules.Pending());
}

TEST_F(CheckerPageDecisions, CheckOfAMeasurement) {
    EXPECT_EQ(rules.Evaluate(nullptr, '.'), std::nullopt);
    EXPECT_EQ(rules.View().Rows[0].Mark, TRowMark::None);
    EXPECT_EQ(rules.View().Rows[0].Value, "");  // nothing measured: no value

    const TSPTankItem* good = measured(3000);
    rules.ShowValues(good, '.');
    EXPECT_EQ(rules.View().Rows[0].Value, "3000");
    EXPECT_EQ(rules.Evaluate(good, '.'), true);
    EXPECT_EQ(rules.View().Rows[0].Value, "3000K");
    EXPECT_EQ(rules.View().Rows[0].Mark, TRowMark::Tick);
    EXPECT_EQ(rules.View().Rows[1].Mark, TRowMark::Tick);
    EXPECT_EQ(rules.View().Rows[2].Mark, TRowMark::None);  // not ticked: not judged

    const TSPTankItem* warm = measured(2800);
    rules.ShowValues(warm, '.');
    EXPECT_EQ(rules.Evaluate(warm, '.'), false);
    EXPECT_EQ(rules.View().Rows[0].Mark, TRowMark::Cross);

    const TCheckerResult file = rules.ResultFile("Memo:");
    ASSERT_EQ(file.Rows.size(), 7u);  // the ticked rows
    EXPECT_EQ(file.Rows[0], (TCheckerResultRow{"CCT", "2800K", "2900", "3100", false}));
    EXPECT_EQ(file.Rows[1].Name, "x");
    EXPECT_TRUE(file.Rows[1].Pass);
    EXPECT_EQ(file.Memo, "Memo:");
    EXPECT_EQ(rules.SavedNotice(true),
              (TPageNotice{TPageNotice::Information, {}, "M_BIN_SAVE_DONE"}));
    EXPECT_EQ(rules.SavedNotice(false), (TPageNotice{TPageNotice::Error, {}, "M_BIN_SAVE_FAIL"}));
}

TEST(CheckerVerdict, Beeps) {
    const struct {
        bool pass, passSound, failSound;
        int count, millis;
    } cases[] = {
        {true, true, true, 1, 300},
        {true, false, true, 0, 0},
        {false, true, true, 3, 100},
        {false, true, false, 0, 0},
    };
    for (const auto& c : cases) {
        const TVerdictBeeps beeps = VerdictBeeps(c.pass, c.passSound, c.failSound);
        EXPECT_EQ(beeps.Count, c.count);
        if (c.count) {
            EXPECT_EQ(beeps.Millis, c.millis);
        }
    }
}

}  // namespace
