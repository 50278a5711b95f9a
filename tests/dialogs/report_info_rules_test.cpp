// The report-information dialog's decisions, driven without widgets.
#include "dialogs/report_info_rules.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "app/store/qr_item_info.h"

namespace {

TEST(ReportInfoRules, StoresTheTextsAsTypedAndFillsAMemoLeftEmptyUnlessLive) {
    const TReportInfoEntry typed{"Ann",       "LED 4000 K", "Acme",   "Main St 1",
                                 "1234 Town", "Hall B",     "+1 555", ""};
    // own: the record's memo before (the measurement's, as its row shows it);
    // offered: the memo edit holds what it was shown with.
    struct Case {
        int live;
        const char* own;
        const char* memo;
        bool offered;
        const char* stored;
    } cases[] = {
        {0, "", "", true, "run 7.spd"},
        {1, "", "", true, ""},
        {0, " ", " ", true, "run 7.spd"},  // a loaded record's blank is no memo
        {0, "", "typed memo", false, "typed memo"},
        {1, "", "typed memo", false, "typed memo"},
        {1, "bench A lamp", "bench A lamp", true, "bench A lamp"},
        {0, "bench B lamp", "bench A lamp", true, "bench B lamp"},
        {1, "bench A lamp", "", false, ""},
        {0, "bench A lamp", "", false, "run 7.spd"},
        {0, "bench A lamp", "  ", false, "run 7.spd"},
        {1, "bench A lamp", "typed memo", false, "typed memo"},
    };
    // When the edit still holds what it was shown, a non-blank memo of the record's own is kept;
    // otherwise a non-blank typed memo wins. A blank result becomes the file name after the last
    // slash, "run 7.spd", except for a live capture, which stores an empty memo.
    for (const Case& c : cases) {
        TQRItemInfo info;
        info.FileName = QStringLiteral("/data/site/run 7.spd");
        info.LiveCapture = c.live;
        info.Memo = QString::fromLatin1(c.own);
        TReportInfoEntry entry = typed;
        entry.Memo = QString::fromLatin1(c.memo);
        entry.MemoAsOffered = c.offered;
        StoreReportInfo(entry, info);
        const QStringList stored{info.UserName,     info.LightSource,  info.Company, info.Address,
                                 info.PostcodeTown, info.TestLocation, info.Phone};
        // Every row stores the seven text fields exactly as typed, whatever happens to the memo.
        EXPECT_EQ(stored, (QStringList{"Ann", "LED 4000 K", "Acme", "Main St 1", "1234 Town",
                                       "Hall B", "+1 555"}));
        EXPECT_EQ(info.Memo, QString::fromLatin1(c.stored))
            << c.live << " " << c.own << " " << c.memo << " " << c.offered;
    }
}

}  // namespace
