// The binning page's state and decisions driven without widgets: captures
// and their refusals, the typed exposure, the value rows and the unit flag,
// the column names, the editor's hand-over and the file menus' boxes.
#include "binning/bin_page_rules.h"

#include <gtest/gtest.h>

#include <memory>

#include "binning/bin_tank_q.h"
#include "colour/records.h"
#include "dialogs/column_settings.h"

namespace {

// Every message is its key, so that a test sees which one was chosen.
QString keyText(const QString& key) { return key; }

TPageNotice warning(const QString& text, const QString& title = {}) {
    return {TPageNotice::Warning, title, text};
}

struct ResultDeleter {
    void operator()(TMeasureResult* r) const { SpcFreeResult(r); }
};

class BinPageDecisions : public ::testing::Test {
protected:
    // One measurement in the list: CCT 3000 K at (0.4370, 0.4040), 120 lx.
    const TBinTankItem& measured() {
        std::unique_ptr<TMeasureResult, ResultDeleter> r(SpcNewResult());
        r->Cct = 3000;
        r->Yxy[0] = 120;
        r->Yxy[1] = 0.437f;
        r->Yxy[2] = 0.404f;
        return *list.AddMeasurement(r.get(), u"RX410S", u"S0000001");
    }

    TBinPageRules rules{keyText};
    TBinTankQMgr list;
};

TEST_F(BinPageDecisions, CaptureNeedsAnInstrumentAndOneAtATime) {
    EXPECT_EQ(rules.CaptureClicked(13).Notice, warning("M_DEV_CONNECT_FIRST"));
    EXPECT_FALSE(rules.Capturing());
    rules.SetDevice(true, false, 1, 0);
    EXPECT_TRUE(rules.CaptureClicked(13).Start);
    EXPECT_TRUE(rules.Capturing());
    // A second press while it runs starts nothing and says nothing.
    EXPECT_EQ(rules.CaptureClicked(13), TCaptureStart{});
    rules.CaptureMeasured();
    EXPECT_FALSE(rules.Capturing());
}

TEST_F(BinPageDecisions, TypedExposure) {
    const struct {
        bool longExposure;
        const char* typed;
        bool accepted;
        int boxIndex;
        const char* boxText;
    } cases[] = {
        // A refused text gives way to the time in force (never a default one).
        {false, "15000", true, -1, "15000 ms"},
        {false, "50000", false, -2, "70 ms"},
        {false, "abc", false, -2, "70 ms"},
        {true, "250", false, -2, "7500 us"},
        {true, "5000 us", true, -1, "5000 us"},
        // A time typed in the other unit is turned into the box's.
        {true, "5000 ms", false, -2, "7500 us"},
        {true, "1,5 ms", true, -1, "1500 us"},
        {false, "15000 us", true, -1, "15 ms"},
    };
    for (const auto& c : cases) {
        rules.SetDevice(true, c.longExposure, 0, 0);
        rules.TakeExposure(13);
        const QString inForce =
            c.longExposure ? QStringLiteral("7500 us") : QStringLiteral("70 ms");
        const TExposureEntry entry = rules.EnterExposure(QString::fromLatin1(c.typed), inForce);
        EXPECT_EQ(entry.Accepted, c.accepted) << c.typed;
        // -2: no entry set by the rules (the page selects the one in force).
        EXPECT_EQ(entry.BoxIndex.value_or(-2), c.boxIndex) << c.typed;
        EXPECT_EQ(entry.BoxText, c.boxText) << c.typed;
        EXPECT_EQ(entry.Notice.Kind, c.accepted ? TPageNotice::None : TPageNotice::Warning);
        EXPECT_EQ(rules.Exposure(), c.accepted ? entry.Exposure : 13) << c.typed;
    }
}

TEST_F(BinPageDecisions, ValueRowsFollowTheColumnsAndTheUnitFlag) {
    TColumnRead read;
    read.Names = {"Lv", "x", "y", "u'", "CCT"};
    EXPECT_EQ(rules.TakeColumns(read), "");
    rules.SetDevice(true, false, 1, 0);
    const TBinTankItem& item = measured();
    rules.Classified(item, "3000K", std::nullopt, '.');
    EXPECT_EQ(rules.View().Names[0], "LUX");  // the unit flag names the illuminance
    EXPECT_EQ(rules.View().Values[1], "0.4370");
    EXPECT_EQ(rules.View().Values[4], "3000K");
    EXPECT_EQ(rules.View().Result, "BIN: 3000K");
    EXPECT_EQ(rules.View().Sdcm, "0");
    EXPECT_EQ(rules.LastShown(), &item);

    rules.Classified(item, "", QStringLiteral("2.1"), ',');
    EXPECT_EQ(rules.View().Result, "M_BIN_GET_NOTHING");
    EXPECT_EQ(rules.View().Sdcm, "2.1");
    EXPECT_EQ(rules.View().Values[1], "0,4370");

    // Another item leaving the list keeps this one shown.
    rules.ItemTakenOut(nullptr);
    EXPECT_EQ(rules.LastShown(), &item);
    rules.ItemTakenOut(&item);
    EXPECT_EQ(rules.LastShown(), nullptr);
}

TEST_F(BinPageDecisions, ColumnNamesStayWithoutASettingsFile) {
    TColumnRead read;
    read.State = TColumnRead::NoFolder;
    read.Names = {"Lv"};
    EXPECT_EQ(rules.TakeColumns(read), "");
    read.State = TColumnRead::Unreadable;
    EXPECT_EQ(rules.TakeColumns(read), "M_CAN_OPEN_INI_FILE");
    EXPECT_EQ(rules.View().Names, (TBinPageView{}.Names));
}

TEST_F(BinPageDecisions, EditorHandOver) {
    // The stored table is asked for once the data folder is known, and only once.
    EXPECT_EQ(rules.EditorPreloadPath(""), "");
    EXPECT_EQ(rules.EditorPreloadPath("/data"), "/data/LoadBIN.xls");
    EXPECT_EQ(rules.EditorPreloadPath("/data"), "");

    const struct {
        bool ellipses;
        int kind;
        bool bins;
        bool ellipseCopy;
    } cases[] = {
        {false, 1, true, false}, {false, 2, false, false}, {false, 0, false, false},
        {true, 2, false, true},  {true, 1, false, false},
    };
    for (const auto& c : cases) {
        const TBinEditorClosed closed = rules.EditorClosed(c.ellipses, c.kind, "Demo");
        EXPECT_EQ(closed.CopyBins, c.bins) << c.ellipses << c.kind;
        EXPECT_EQ(closed.CopyEllipses, c.ellipseCopy) << c.ellipses << c.kind;
    }
    EXPECT_EQ(rules.View().TableTitle, "Demo");
}

TEST_F(BinPageDecisions, ViewsAndFileBoxes) {
    rules.ToggleEllipseView();
    EXPECT_TRUE(rules.View().EllipseView);
    rules.ToggleEllipseView();
    EXPECT_FALSE(rules.View().EllipseView);
    rules.SelectDiagram(true);
    EXPECT_TRUE(rules.View().Cie1976);
    EXPECT_EQ(rules.EllipseStep(), 3);  // the step the page opens with

    EXPECT_EQ(rules.SaveTableRefusal(false), warning("M_BIN_NO_BIN_SAVE"));
    EXPECT_EQ(rules.SaveTableRefusal(true), TPageNotice{});
    EXPECT_EQ(rules.SavedNotice("d/BIN_a.xls", true),
              (TPageNotice{TPageNotice::Information, {}, "d/BIN_a.xls M_BIN_SAVE_DONE"}));
    EXPECT_EQ(rules.SavedNotice("d/BIN_a.xls", false),
              (TPageNotice{TPageNotice::Error, {}, "d/BIN_a.xls M_BIN_SAVE_FAIL"}));
    EXPECT_EQ(rules.OverwriteQuestion("d/a.jpg"),
              (TPageNotice{TPageNotice::Question, "M_WARNING", "M_BIN_SAVE_OVERWRITEd/a.jpg?"}));
    EXPECT_EQ(rules.TableRefused().Kind, TPageNotice::Error);
    EXPECT_EQ(rules.MeasurementFileRefused().Title, "M_WARNING");
}

}  // namespace
