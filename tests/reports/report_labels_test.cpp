// Every label of the reports' information boxes and footers that joins a
// caption and a value does it by one rule, in every language: the caption,
// its colon, exactly one blank, the value ("User :  Tester" and "Light
// Source :Illuminant A" were printed side by side).
#include <gtest/gtest.h>

#include <QStringList>
#include <memory>

#include "app/settings/ini_file.h"
#include "app/store/qr_item_info.h"
#include "app/store/sp_tank_q.h"
#include "colour/records.h"
#include "reports/measurement_report.h"
#include "reports/report_page_draw.h"
#include "reports/report_test_support.h"
#include "reports/tm30_report.h"

namespace {

// "" when the text joins its caption and value by the rule, else why not.
QString brokenRule(const QString& text, const QString& value) {
    // The value must be the text's tail, so "User : Tester" against "Tester" passes this step,
    // while a value followed by anything, even a blank, fails here.
    if (!text.endsWith(value)) return QStringLiteral("the value is not last");
    // What remains is the caption with its joining blank, "User : " in that example.
    const QString head = text.first(text.size() - value.size());
    if (!head.endsWith(u' ')) return QStringLiteral("no blank before the value");
    // Only the one blank is removed, so a doubled blank such as in "User :  Tester" leaves "User :
    // ", which ends in a blank and fails the colon check below.
    const QString caption = head.chopped(1);
    // The colon may be the ASCII one or the fullwidth U+FF1A that the Chinese and Japanese
    // captions end with; an empty caption fails too.
    if (caption.isEmpty() || !(caption.endsWith(u':') || caption.endsWith(QChar(0xFF1A))))
        return QStringLiteral("no colon ends the caption");
    // One blank before the colon, as in "User :", is allowed; two or more are refused.
    if (caption.chopped(1).endsWith(QStringLiteral("  ")))
        return QStringLiteral("blanks before the colon");
    // An empty text is the only answer that means the label keeps the rule.
    return QString();
}

TEST(ReportLabels, EveryCaptionAndValueAreJoinedByOneRuleInEveryLanguage) {
    EnsureGuiApplication();
    IniFile shipped(QStringLiteral(LUMORA_SOURCE_DIR "/resources/lang/glang.ini"));
    // One item and one record serve all eight languages; only the language code changes between
    // rounds.
    std::unique_ptr<TSPTankItem> item = NewTankItem();
    ASSERT_NE(item, nullptr);
    CopyToField(item->Model, u"RX610T");
    // The time field's date and clock parts are the values the date and time labels are expected
    // to end with.
    CopyToField(item->Time, u"2026/12/17_08:30:15");
    TQRItemInfo info;
    info.UserName = QStringLiteral("Tester");
    info.LightSource = QStringLiteral("Illuminant A");
    info.Company = QStringLiteral("Acme");
    info.Address = QStringLiteral("1 Road");
    info.PostcodeTown = QStringLiteral("12345 Town");
    info.TestLocation = QStringLiteral("Lab 2");
    info.LangIni = &shipped;
    const TReportPictures pictures;
    for (const char* code : {"ENG", "CHT", "JPN", "DEU", "ITA", "ESP", "RUS", "FRA"}) {
        SCOPED_TRACE(code);
        info.LangCode = QString::fromLatin1(code);
        // The pages and the TM-30 information are built again for each language, so each label is
        // read after filling with that language's captions.
        TfmTQRA2View page1(pictures);
        page1.Fill(*item, info);
        TfmTQRA2View2 page2(pictures);
        page2.Fill(*item, info);
        const TReportInformation tm30 = ReportInformation(*item, info);
        const struct {
            const char* What;
            QString Text;
            QString Value;
        } labels[] = {
            {"page 1 user", page1.Labels.Text("QRLUser"), info.UserName},
            {"page 1 light source", page1.Labels.Text("QRLLit"), info.LightSource},
            {"page 1 model", page1.Labels.Text("QRLMdl"), "RX610T"},
            {"page 1 time", page1.Labels.Text("QRLTime"), "08:30:15"},
            {"page 1 date", page1.Labels.Text("QRLDate"), "2026/12/17"},
            {"page 1 company", page1.Labels.Text("QRLCompany"), info.Company},
            {"page 1 address", page1.Labels.Text("QRLAdr"), info.Address},
            {"page 1 postcode", page1.Labels.Text("QRLPost"), info.PostcodeTown},
            {"page 1 test location", page1.Labels.Text("QRLTestLoc"), info.TestLocation},
            {"page 2 user", page2.Labels.Text("QRLUser"), info.UserName},
            {"page 2 company", page2.Labels.Text("QRLCompany"), info.Company},
            {"TM-30 user", tm30.User, info.UserName},
            {"TM-30 light source", tm30.LightSource, info.LightSource},
            {"TM-30 model", tm30.Model, "RX610T"},
            {"TM-30 time", tm30.Time, "08:30:15"},
            {"TM-30 date", tm30.Date, "2026/12/17"},
            {"TM-30 company", tm30.Company, info.Company},
            {"TM-30 address", tm30.Address, info.Address},
            {"TM-30 postcode", tm30.Postcode, info.PostcodeTown},
            {"TM-30 test location", tm30.TestLocation, info.TestLocation},
        };
        // Each failure names the label and quotes its whole text, so a language's wrong caption
        // shows at once.
        for (const auto& l : labels)
            EXPECT_EQ(brokenRule(l.Text, l.Value), QString())
                << l.What << ": \"" << l.Text.toStdString() << '"';
    }
    // The rule itself: a caption without its colon gets one.
    EXPECT_EQ(LabelledText("Company", "Acme"), "Company : Acme");
    // A caption that already ends in its colon gets no second one.
    EXPECT_EQ(LabelledText("User :", "Tester"), "User : Tester");
    // Blanks after the colon are cut to the single blank, giving "Time: 08:30:15"; no blank is put
    // before an existing colon.
    EXPECT_EQ(LabelledText("Time:  ", "08:30:15"), "Time: 08:30:15");
    // The fullwidth colon stays as it is and one ordinary blank follows it.
    EXPECT_EQ(LabelledText(QString::fromUtf8("日付："), "2026/12/17"),
              QString::fromUtf8("日付： 2026/12/17"));
}

}  // namespace
