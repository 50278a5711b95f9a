// The report-information dialog's decisions, driven without widgets.
#include "dialogs/report_info_rules.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "app/store/qr_item_info.h"

namespace {

TEST(ReportInfoRules, StoresTheTextsAsTypedAndFillsAnEmptyMemoUnlessLive) {
    const TReportInfoEntry typed{"Ann",       "LED 4000 K", "Acme",   "Main St 1",
                                 "1234 Town", "Hall B",     "+1 555", ""};
    // own: the record's memo before (the measurement's, as its row shows it).
    struct Case {
        int live;
        const char* own;
        const char* memo;
        const char* stored;
    } cases[] = {
        {0, "", "", "run 7.spd"},
        {1, "", "", ""},
        {0, "", "typed memo", "typed memo"},
        {1, "", "typed memo", "typed memo"},
        {1, "bench A lamp", "", "bench A lamp"},
        {0, "bench A lamp", "", "bench A lamp"},
        {1, "bench A lamp", "typed memo", "typed memo"},
    };
    for (const Case& c : cases) {
        TQRItemInfo info;
        info.FileName = QStringLiteral("/data/site/run 7.spd");
        info.LiveCapture = c.live;
        info.Memo = QString::fromLatin1(c.own);
        TReportInfoEntry entry = typed;
        entry.Memo = QString::fromLatin1(c.memo);
        StoreReportInfo(entry, info);
        const QStringList stored{info.UserName,     info.LightSource,  info.Company, info.Address,
                                 info.PostcodeTown, info.TestLocation, info.Phone};
        EXPECT_EQ(stored, (QStringList{"Ann", "LED 4000 K", "Acme", "Main St 1", "1234 Town",
                                       "Hall B", "+1 555"}));
        EXPECT_EQ(info.Memo, QString::fromLatin1(c.stored))
            << c.live << " " << c.own << " " << c.memo;
    }
}

}  // namespace
