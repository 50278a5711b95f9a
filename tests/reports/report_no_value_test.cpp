// What every report prints for a quantity of no value: "N/A" in every place
// that prints a value, and never the -999 the files keep.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "app/store/qr_item_info.h"
#include "app/store/sp_tank_q.h"
#include "colour/records.h"
#include "draw/tm30_bars.h"
#include "reports/measurement_report.h"
#include "reports/ppfd_report.h"
#include "reports/report_forms.h"
#include "reports/report_page_draw.h"
#include "reports/report_test_support.h"
#include "reports/report_texts.h"
#include "reports/tm30_report.h"

namespace {

using ItemPtr = std::unique_ptr<TSPTankItem>;

// A 660 + 450 nm grow light whose record holds no value in every quantity
// (CCT 0, every other quantity -999), as a light no method rates would
// read; the hue points are 0, as the TM-30 step leaves them.
ItemPtr NoValueItem() {
    ItemPtr item(NewTankItem());
    TMeasureResult& r = *item->Result;
    TQuantities& q = r;
    auto* words = reinterpret_cast<float*>(&q);
    for (std::size_t i = 0; i < sizeof(TQuantities) / sizeof(float); ++i) words[i] = kNotAvailable;
    r.Cct = 0;
    r.TimeInMicroseconds = 0;
    r.UnitFlag = 0;
    r.IntegrationTime = -999;
    r.PfdCustomStart = 400;
    r.PfdCustomEnd = 700;
    for (float* v : {r.CqsQ, r.RfHue, r.ChromaShift, r.HueShift})
        for (int i = 0; i < 15; ++i) v[i] = kNotAvailable;
    for (float* v : {r.RfHue, r.ChromaShift, r.HueShift}) v[15] = kNotAvailable;
    for (float& v : r.TlciPatch) v = kNotAvailable;
    for (float& v : r.Tm30RfSample) v = kNotAvailable;
    TSpectrum& s = *r.Spectrum;
    s.StartNm = 380;
    s.EndNm = 780;
    s.Count = 401;
    s.Scale = 1;
    for (int i = 0; i < 401; ++i) {
        const double w = 380 + i;
        s.Values[i] = static_cast<float>(std::exp(-0.5 * std::pow((w - 660) / 8.5, 2)) +
                                         std::exp(-0.5 * std::pow((w - 450) / 8.5, 2)) / 3);
    }
    CopyToField(item->Model, u"RX410D");  // a model with flicker: every feature is printed
    CopyToField(item->Time, u"2026/12/14_09:08:07");
    return item;
}

// Every printed value of the texts the reports hand to their pages, by place.
TEST(ReportNoValue, EveryPrintedValueReadsNotAvailable) {
    EnsureGuiApplication();
    const ItemPtr item = NoValueItem();
    const TMeasureResult& r = *item->Result;
    const QString na = QString::fromLatin1(kReportNoValue);
    struct Printed {
        QString place;
        QString text;
        QString expected;
    };
    std::vector<Printed> printed;
    for (const TFeatureField& f : FeatureFields(*item, '.'))
        printed.push_back({"measurement feature " + f.Name, f.Value, ": " + na});
    TQRItemInfo info;
    info.BasicNames = {"CCT", "LUX", "x", "y", "CRI"};
    std::array<QString, 5> names, values;
    FillBasicBox(*item, info, '.', names, values);
    for (int k = 0; k < 5; ++k) printed.push_back({"basic box " + names[k], values[k], na});
    const struct {
        TBarChartKind kind;
        const char* title;
    } charts[] = {{TBarChartKind::Cri, "CRI: "},
                  {TBarChartKind::Cqs, "CQS: "},
                  {TBarChartKind::Tlci, "TLCI: "},
                  {TBarChartKind::Tm30, "TM30: "}};
    for (const auto& c : charts) {
        const TBarChartData data = BarChartData(c.kind, r, '.');
        printed.push_back({"chart title", data.Title, QLatin1String(c.title) + na});
        // A bar of no value is left out with its mark (the six TLCI bars
        // past the 18 patches the method rates are no quantity).
        for (const TBar& bar : ReportBarChart(data, '.').Bars)
            if (c.kind != TBarChartKind::Tlci || bar.X < 18)
                printed.push_back(
                    {QStringLiteral("%1 bar %2").arg(c.title).arg(bar.X), bar.Label, ""});
    }
    const TReportPictures pictures;
    TfmTQRA2View2 page2(pictures);
    page2.Fill(*item, info);
    for (int i = 0; i < 15; ++i) {
        printed.push_back({QStringLiteral("R%1 table").arg(i + 1), page2.RValues[i], na});
        printed.push_back({QStringLiteral("Q%1 table").arg(i + 1), page2.QValues[i], na});
    }
    for (int i = 0; i < 16; ++i)
        printed.push_back({QStringLiteral("C%1 table").arg(i + 1), page2.CValues[i], na});
    for (const TPpfdFeature& f : PpfdFeatures(*item, '.'))
        printed.push_back({"PPFD feature " + f.Name, f.Value, ": " + na});
    for (const auto& [name, value] : PpfdBasicRows(*item, '.'))
        printed.push_back({"PPFD basic " + name, value, ": " + na});
    const TReportInformation texts = ReportInformation(*item, info);
    printed.push_back({"TM-30 Rf box", texts.RfBox, "Rf " + na});
    printed.push_back({"TM-30 Rg box", texts.RgBox, "Rg " + na});
    printed.push_back({"TM-30 Rf, Rg label", RfRgLabel(r.Rf, r.Rg), "(" + na + ", " + na + ")"});
    ASSERT_GT(printed.size(), 200u);
    for (const Printed& p : printed) EXPECT_EQ(p.text, p.expected) << p.place.toStdString();
    EXPECT_FALSE(page2.HasRadar);  // no index, no polygon
}

// The pages as written: no -999 (nor -99900 of a percentage) anywhere, and
// the TM-30 hue bars marked "N/A" as their table is (16 x 3 cells, 2 x 16
// bar marks and the Rf and Rg boxes).
TEST(ReportNoValue, WrittenPagesHoldNoMinus999) {
    EnsureGuiApplication();
    qputenv("LUMORA_RESOURCE_DIR", LUMORA_APP_DIR);
    QTemporaryDir dir;
    const ItemPtr item = NoValueItem();
    TQRItemInfo info;
    info.BasicNames = {"CCT", "LUX", "x", "y", "CRI"};
    info.FileName = dir.filePath("rep");
    TMeasurementReportForms forms;
    ASSERT_TRUE(forms.ExportReport(*item, info, 1));
    TspQRItemPPF ppfd;
    ASSERT_TRUE(ppfd.ExportReport(*item, TPpfdRow{"memo", "660", "1.0"}, dir.filePath("ppfd"), "u",
                                  "grow light", 1));
    TTm30Report tm30;
    info.FileName = dir.filePath("tm30");
    ASSERT_TRUE(tm30.ExportPage1(*item, info));
    ASSERT_TRUE(tm30.ExportPage2(*item, info));
    for (const char* file :
         {"rep_p1.pdf", "rep_p2.pdf", "ppfd.pdf", "tm30_p1.pdf", "tm30_p2.pdf"}) {
        const TToolRun words = RunTool("pdftotext", {dir.filePath(file), "-"});
        ASSERT_EQ(words.ExitCode, 0) << file;
        EXPECT_FALSE(words.Output.contains("-999")) << file << ": " << words.Output.toStdString();
        EXPECT_FALSE(words.Output.contains("99900")) << file;
        EXPECT_TRUE(words.Output.contains("N/A")) << file;
        if (QLatin1String(file) == QLatin1String("tm30_p2.pdf")) {
            EXPECT_EQ(words.Output.count("N/A"), 16 * 3 + 2 * 16 + 2) << words.Output.toStdString();
        }
    }
    qunsetenv("LUMORA_RESOURCE_DIR");
}

}  // namespace
