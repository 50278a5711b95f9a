/*
 * Tests the rules behind the device pages and two of the window's widgets: how editions rename and
 * filter model names, which product picture each model gets, the clock record, SPD gain text, tab
 * column layout, the About page's system lines and the captions of the dark dialog. Most tests are
 * table-driven: each case row holds inputs and the expected answer, and a loop checks each row
 * with the model or text streamed into the failure message. Tests that build or draw widgets call
 * EnsureApplication first, because Qt widgets and painting need an application object.
 */
#include "app/window/device_page_rules.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <cmath>
#include <memory>

#include "app/instruments/instrument_library.h"
#include "app/settings/ini_file.h"
#include "app/settings/sp_lang.h"
#include "app/shown_whole.h"
#include "app/window/dark_dialog.h"
#include "app/window/system_info.h"
#include "app/window/tab_layout.h"
#include "colour/compute_all.h"
#include "colour/records.h"
#include "support/gui_fixture.h"

// Each case gives a model, the name each of five editions shows it under, and whether that edition
// keeps the renamed instrument; VK800N, for one, is KIRU ONE in every edition but kept only by
// editions 0 and 2.
TEST(EditionFilter, RenamesAndKeepsPerEdition) {
    struct Case {
        const char* model;
        // Slot e of names and kept belongs to editions[e], so slot 4 is edition 7.
        const char* names[5];  // editions 0..3 and 7
        bool kept[5];
    };
    const Case cases[] = {
        {"VK800N",
         {"KIRU ONE", "KIRU ONE", "KIRU ONE", "KIRU ONE", "KIRU ONE"},
         {true, false, true, false, false}},
        {"VS900N",
         {"VS-470", "VS-470", "VS-470", "VS-470", "VS-470"},
         {true, false, false, true, false}},
        {"RX610T",
         {"RX610T", "KX-2760", "RX610T", "RX610T", "RX610T"},
         {true, true, false, false, false}},
        {"TS140N",
         {"TS140N", "KX-2760B", "TS140N", "TS140N", "TS140N"},
         {true, true, false, false, false}},
        {"RX410N",
         {"RX410N", "RX410N", "RX410N", "RX410N", "RX410N"},
         {true, false, false, false, false}},
        {"KX-2760",
         {"KX-2760", "KX-2760", "KX-2760", "KX-2760", "KX-2760"},
         {true, true, false, false, false}},
    };
    const int editions[] = {0, 1, 2, 3, 7};
    for (const Case& c : cases) {
        for (int e = 0; e < 5; ++e) {
            // EditionKeeps is asked about the renamed name, not the raw model, so each kept flag
            // judges what EditionModelName returned.
            const QByteArray name = EditionModelName(editions[e], c.model);
            EXPECT_EQ(name, QByteArray(c.names[e])) << c.model << " edition " << editions[e];
            EXPECT_EQ(EditionKeeps(editions[e], name), c.kept[e])
                << c.model << " edition " << editions[e];
            // Renaming again changes nothing.
            EXPECT_EQ(EditionModelName(editions[e], name), name);
        }
    }
}

// A sub-model display name is mapped back to its family for filtering: KX-2774 gives KX-2760B,
// which edition 1 keeps after renaming, while a plain model such as TS140N passes through
// unchanged.
TEST(EditionFilter, SubModelDisplayNameStaysInTheFamily) {
    TDeviceFacts facts;
    facts.ModelName = "KX-2774";  // the display name a capture gave it
    EXPECT_EQ(FilterModelName(facts), QByteArray("KX-2760B"));
    EXPECT_TRUE(EditionKeeps(1, EditionModelName(1, FilterModelName(facts))));
    facts.ModelName = "TS140N";
    EXPECT_EQ(FilterModelName(facts), QByteArray("TS140N"));
}

// Each row gives a model, a sub-model kind, the picture file unconnected and connected, and the
// photon model expected when connected. Only KX-2760B rows vary the kind: kinds 1 to 8 pick their
// own pictures, while 0 and 9 fall back to KXB.jpg. TS140N and a lower-case rx410n get no file and
// photon model -1.
TEST(ProductPicture, TableOfModels) {
    struct Case {
        const char* model;
        int kind;
        const char* picture;
        const char* connected;
        int photon;
    };
    const Case cases[] = {
        {"RX410N", 0, "N.jpg", "NC.jpg", 0},
        {"RX410S", 0, "S.jpg", "SC.jpg", 0},
        {"RX410D", 0, "D.jpg", "DC.jpg", 0},
        {"RX410NPLUS", 0, "NP.jpg", "NPC.jpg", 0},
        {"RX610T", 0, "T.jpg", "TC.jpg", 0},
        {"LQM800", 0, "P.jpg", "DC.jpg", 1},
        {"WN004", 0, "WN004.jpg", "WN004C.jpg", 1},
        {"RX410N PREMIUM", 0, "NPE.jpg", "NPEC.jpg", 0},
        {"RX410S PREMIUM", 0, "SP.jpg", "SPC.jpg", 1},
        {"HT300N", 0, "Hexo.jpg", "HexoC.jpg", 1},
        {"TS140N", 0, "", "", -1},
        {"KX-2760", 0, "KX.jpg", "KXC.jpg", 0},
        {"KX-2760B", 1, "KX-2774.jpg", "KX-2774C.jpg", 0},
        {"KX-2760B", 2, "KX-2764.jpg", "KX-2764C.jpg", 0},
        {"KX-2760B", 3, "KX-2773.jpg", "KX-2773C.jpg", 0},
        {"KX-2760B", 4, "PWL-2760.jpg", "PWL-2760C.jpg", 0},
        {"KX-2760B", 5, "KX-2770B.jpg", "KX-2770BC.jpg", 0},
        {"KX-2760B", 6, "KX-2764-5.jpg", "KX-2764-5C.jpg", 0},
        {"KX-2760B", 7, "KX-2764-6.jpg", "KX-2764-6C.jpg", 0},
        {"KX-2760B", 8, "KX-2764-5A.jpg", "KX-2764-5AC.jpg", 0},
        {"KX-2760B", 0, "KXB.jpg", "KXBC.jpg", 0},
        {"KX-2760B", 9, "KXB.jpg", "KXBC.jpg", 0},
        {"KIRU ONE", 0, "KIRU.jpg", "KIRUC.jpg", -1},
        {"VS-470", 0, "ZAREL.jpg", "ZARELC.jpg", 1},
        {"HT500N", 0, "Hexo2.jpg", "Hexo2C.jpg", 1},
        {"rx410n", 0, "", "", -1},
    };
    for (const Case& c : cases) {
        const TProductPicture off = ProductPictureFor(c.model, c.kind, false);
        const TProductPicture on = ProductPictureFor(c.model, c.kind, true);
        EXPECT_EQ(off.File, QString::fromLatin1(c.picture)) << c.model << c.kind;
        // Unconnected, the photon model is -1 for every row; only the connected lookup carries the
        // row's value.
        EXPECT_EQ(off.PhotonModel, -1) << c.model;
        EXPECT_EQ(on.File, QString::fromLatin1(c.connected)) << c.model << c.kind;
        EXPECT_EQ(on.PhotonModel, c.photon) << c.model;
    }
}

// Drawing with no picture file: the connected drawing must differ from the unconnected one, and
// from the connected drawing of another model name.
TEST(ProductPicture, OwnDrawingMarksConnected) {
    EnsureApplication();
    const QImage off = DrawProductPicture(QStringLiteral("KX-2760"), false, 120, 120);
    const QImage on = DrawProductPicture(QStringLiteral("KX-2760"), true, 120, 120);
    // The image comes back at the requested width and height.
    ASSERT_EQ(off.size(), QSize(120, 120));
    EXPECT_NE(off, on);
    EXPECT_NE(on, DrawProductPicture(QStringLiteral("KX-2760B"), true, 120, 120));
}

// The names an instrument is shown under: the edition's, or the sub-model
// name a capture gave it.
TEST(DisplayModelName, EditionNamesAndSubModelNames) {
    // Edition 1 renames RX610T to KX-2760 and TS140N to KX-2760B, but leaves a sub-model name such
    // as KX-2773 and the model RX410N as they are. Edition 0 keeps RX610T, yet still shows VK800N
    // as KIRU ONE.
    const struct {
        int edition;
        const char* model;
        const char* shown;
    } cases[] = {
        {1, "RX610T", "KX-2760"}, {1, "TS140N", "KX-2760B"}, {1, "KX-2773", "KX-2773"},
        {0, "RX610T", "RX610T"},  {0, "VK800N", "KIRU ONE"}, {3, "VS900N", "VS-470"},
        {1, "RX410N", "RX410N"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DisplayModelName(c.edition, c.model), QByteArray(c.shown)) << c.model;
}

TEST(ClockRecord, LastSecondOfTheYear) {
    // The record runs second, minute, hour, day, month, year, with the month counted from 1 and
    // the full four-digit year.
    const auto r = ClockRecordFor(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)));
    EXPECT_EQ(r, (std::array<std::int32_t, 6>{59, 59, 23, 31, 12, 2024}));
}

TEST(SpdGain, TextChecks) {
    // CountDigits counts digit characters wherever they stand: "a1,2" has two.
    EXPECT_EQ(CountDigits("grid show"), 0);
    EXPECT_EQ(CountDigits("a1,2"), 2);
    // Gain is accepted, NotNumber fails to parse, and OutOfRange parses but lies outside
    // kSpdGainLeast to kSpdGainMost.
    enum Answer { Gain, NotNumber, OutOfRange };
    struct Case {
        const char* text;
        Answer answer;
        float value;
    };
    // A comma is read as the decimal point, and spaces around the number and a leading plus are
    // accepted. Letters, an exponent, inf, nan, an empty text and a second comma all count as not
    // a number.
    const Case cases[] = {
        {"1,25", Gain, 1.25f},
        {"1.25", Gain, 1.25f},
        {" 2 ", Gain, 2.0f},
        {"a1", NotNumber, 0},
        {"1,2,3", NotNumber, 0},
        {"", NotNumber, 0},
        {"1e3", NotNumber, 0},
        {"+2", Gain, 2.0f},
        {"inf", NotNumber, 0},
        {"nan", NotNumber, 0},
        // The range's ends are taken, a step beyond them is refused.
        {"0.0001", Gain, kSpdGainLeast},
        {"0,0001", Gain, kSpdGainLeast},
        {"10000", Gain, kSpdGainMost},
        {"10000.0", Gain, kSpdGainMost},
        {"0.00009", OutOfRange, 0},
        {"10000.01", OutOfRange, 0},
        {"0", OutOfRange, 0},
        {"0.0", OutOfRange, 0},
        {"-3", OutOfRange, 0},
        // A float can hold it, the readings cannot; nor a double the next.
        {"340000000000000000000000000000000000000", OutOfRange, 0},
        {"99999999999999999999999999999999999999999", OutOfRange, 0},
        {"0.000000000000000000000000000000000000000000001", OutOfRange, 0},
    };
    // %1 and %2 take the range's ends; the expected refusal shows them as 0.0001 and 10000, after
    // the gain message and a space.
    const QString range = QStringLiteral("Allowed: %1 to %2.");
    for (const Case& c : cases) {
        const TTypedSpdGain typed = ParseSpdGain(c.text);
        EXPECT_EQ(typed.Accepted(), c.answer == Gain) << c.text;
        // Number is true for out-of-range texts too, even 1e41, which overflows a float; only the
        // range test refuses them.
        EXPECT_EQ(typed.Number, c.answer != NotNumber) << c.text;
        if (c.answer == Gain) {
            // Equality is exact, so the texts at the range's ends must yield the very constants
            // kSpdGainLeast and kSpdGainMost.
            EXPECT_EQ(typed.Value, c.value) << c.text;
            continue;
        }
        // A text that is not a number gets the not-number message alone; an out-of-range one gets
        // the gain message followed by the filled range.
        EXPECT_EQ(SpdGainRefusalText(typed, QStringLiteral("Not a number."),
                                     QStringLiteral("Please input the correct gain."), range),
                  c.answer == NotNumber
                      ? QStringLiteral("Not a number.")
                      : QStringLiteral("Please input the correct gain. Allowed: 0.0001 to 10000."))
            << c.text;
    }
}

// The range keeps the readings right for every light an instrument reads: a
// narrow-band LED peaking at 1e6 mW/(m^2 nm) at the largest gain, a light
// peaking at 1e-4 mW/(m^2 nm) at the least one. The amounts follow the
// gain, the colour values stay those of gain 1.
TEST(SpdGain, RangeKeepsTheReadingsOfBrightAndDimLights) {
    // Each light is a Gaussian of given peak, centre and width, paired with the range end that
    // pushes it furthest: a 1e6 peak times 10000, or a 1e-4 peak times 0.0001.
    struct Light {
        float peak;
        float gain;
        float centreNm;
        float widthNm;
    };
    for (const Light& light :
         {Light{1e6f, kSpdGainMost, 450, 10}, Light{1e6f, kSpdGainMost, 560, 90},
          Light{1e-4f, kSpdGainLeast, 450, 10}, Light{1e-4f, kSpdGainLeast, 560, 90}}) {
        SCOPED_TRACE(testing::Message()
                     << light.peak << " x " << light.gain << " at " << light.centreNm);
        // Builds a 401-point spectrum from 380 to 780 nm, one point per nanometre. Values hold the
        // Gaussian's shape, which is 1 at the centre, and Scale holds the peak. The gain goes in
        // through SpcSetSpectrumFactor before SpcComputeAll.
        auto compute = [&](float gain) {
            TMeasureResult* r = SpcNewResult();
            TSpectrum* s = r->Spectrum;
            s->Count = 401;
            s->StartNm = 380;
            s->EndNm = 780;
            s->Span = s->Step = 0;
            s->Scale = light.peak;
            for (int i = 0; i < 401; ++i)
                s->Values[i] =
                    std::exp(-0.5f * std::pow((380 + i - light.centreNm) / light.widthNm, 2.0f));
            SpcSetSpectrumFactor(r, gain);
            SpcComputeAll(r);
            // SpcFreeResult is the deleter, so both results are freed even when a later ASSERT
            // returns early.
            return std::unique_ptr<TMeasureResult, void (*)(TMeasureResult*)>(r, SpcFreeResult);
        };
        const auto one = compute(1.0f);
        const auto gained = compute(light.gain);
        // With zero Lux at gain 1, every relative tolerance below would be zero.
        ASSERT_GT(one->Lux, 0.0f);
        for (float TMeasureResult::*amount :
             {&TMeasureResult::Lux, &TMeasureResult::Irradiance, &TMeasureResult::Ppfd,
              &TMeasureResult::MelanopicLux, &TMeasureResult::FootCandles}) {
            // Each amount must scale linearly with the gain, within a relative 1e-4. For example,
            // Lux of 50 at gain 1 must be 500000 ± 50 at gain 10000. The product is formed in
            // double so the expectation adds no float rounding of its own.
            const double want = static_cast<double>((*one).*amount) * light.gain;
            EXPECT_NEAR((*gained).*amount, want, 1e-4 * want);
        }
        for (int j = 0; j < 3; ++j) {
            const double want = static_cast<double>(one->Xyz[j]) * light.gain;
            EXPECT_NEAR(gained->Xyz[j], want, 1e-4 * want);
        }
        // Index 0 is skipped; entries 1 and 2 must match the gain-1 values to an absolute 1e-5.
        for (int j = 1; j < 3; ++j) {
            EXPECT_NEAR(gained->Yxy[j], one->Yxy[j], 1e-5);
            EXPECT_NEAR(gained->Yupvp[j], one->Yupvp[j], 1e-5);
        }
        // CCT must come out exactly the same, not merely near.
        EXPECT_EQ(gained->Cct, one->Cct);
        EXPECT_NEAR(gained->Duv, one->Duv, 1e-5);
        EXPECT_NEAR(gained->DominantWl, one->DominantWl, 1e-3);
        EXPECT_NEAR(gained->CriRa, one->CriRa, 1e-3);
        EXPECT_NEAR(gained->Rf, one->Rf, 1e-3);
    }
}

// Every tab shows when they all fit beside the page; otherwise those that
// fit above the scroll panel.
TEST(TabColumn, RowsAndPanel) {
    // Each case gives pages, available height, panel height, tab height, the rows expected and
    // whether the scroll panel shows. When all tabs fit (pages × tab ≤ height), all show with no
    // panel. Otherwise rows = (height − panel) / tab. With 5 pages, 370 high, panel 40 and tab
    // 110: 550 > 370, so (370 − 40) / 110 = 3 rows. With 5 pages at 679 and tab 136: 680 > 679, so
    // 644 / 136 = 4. A height below the panel, or a tab of 0, gives 0 rows.
    struct Case {
        int pages, height, panel, tab;
        int rows;
        bool panelShown;
    };
    const Case cases[] = {
        {8, 700, 40, 110, 6, true},  {5, 370, 40, 110, 3, true},   {5, 30, 40, 110, 0, true},
        {5, 700, 40, 0, 0, false},   {5, 700, 40, 110, 5, false},  {6, 700, 40, 110, 6, false},
        {5, 680, 35, 136, 5, false}, {5, 679, 35, 136, 4, true},   {5, 736, 35, 136, 5, false},
        {8, 736, 35, 136, 5, true},  {8, 1088, 35, 136, 8, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TabRows(c.pages, c.height, c.panel, c.tab), c.rows) << c.pages << " " << c.height;
        // ScrollPanelVisible gets no panel height; the 680 and 679 rows show that only pages × tab
        // against height decides.
        EXPECT_EQ(ScrollPanelVisible(c.pages, c.tab, c.height), c.panelShown) << c.height;
    }
}

TEST(TabColumn, ScrollingThreeOfFive) {
    // Five tabs, the first visible one at 0, three rows.
    TTabColumn c{std::vector<bool>(5, true), 0, 3};
    LayoutTabColumn(c);
    EXPECT_EQ(c.Visible, (std::vector<bool>{true, true, true, false, false}));
    // At the start there is nothing to scroll back to. Forward moves one tab at a time, and it
    // refuses once the last three are showing.
    EXPECT_FALSE(ScrollTabsBack(c));
    ASSERT_TRUE(ScrollTabsForward(c));
    EXPECT_EQ(c.FirstVisible, 1);
    EXPECT_EQ(c.Visible, (std::vector<bool>{false, true, true, true, false}));
    ASSERT_TRUE(ScrollTabsForward(c));
    EXPECT_EQ(c.Visible, (std::vector<bool>{false, false, true, true, true}));
    EXPECT_FALSE(ScrollTabsForward(c));
    ASSERT_TRUE(ScrollTabsBack(c));
    EXPECT_EQ(c.Visible, (std::vector<bool>{false, true, true, true, false}));
    // The window grows past the last page: the tab before the first visible
    // one comes back.
    c.Rows = 5;
    // With room for all five, the layout moves the first visible tab back to 0.
    LayoutTabColumn(c);
    EXPECT_EQ(c.Visible, (std::vector<bool>{true, true, true, true, true}));
    EXPECT_EQ(c.FirstVisible, 0);
    // Grown by one row from the last three: no more tabs show than fit.
    c.FirstVisible = 2;
    c.Rows = 4;
    // Starting at 2 with 4 rows would run past the last tab, so the layout pulls the start back to
    // 1 and shows tabs 1 to 4.
    LayoutTabColumn(c);
    EXPECT_EQ(c.FirstVisible, 1);
    EXPECT_EQ(c.Visible, (std::vector<bool>{false, true, true, true, true}));
}

TEST(AboutPage, LinuxFactsAndLines) {
    const QByteArray osRelease =
        "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n";
    // Only MemTotal is used; it is shown grouped by thousands as 16,318,412 KB.
    const QByteArray meminfo = "MemTotal:       16318412 kB\nMemFree:  1000 kB\n";
    // PRETTY_NAME is preferred over NAME. The kernel release and machine follow in parentheses,
    // x86_64 is shown as IntelX64, and "6.1.0-28-amd64" gives major 6, minor 1 and build 0.
    const TSystemFacts f = LinuxFactsFrom(osRelease, meminfo, QStringLiteral("6.1.0-28-amd64"),
                                          QStringLiteral("x86_64"), QSize(1920, 1080));
    EXPECT_EQ(AboutSystemLines(f),
              (QStringList{
                  QStringLiteral("Resolution:  1920 x 1080"),
                  QStringLiteral("Total Memory:  16,318,412 KB"),
                  QStringLiteral("Debian GNU/Linux 12 (bookworm) (Linux 6.1.0-28-amd64, x86_64)"),
                  QStringLiteral("Architecture: IntelX64"),
                  QStringLiteral("Build: 0"),
                  QStringLiteral("Major: 6 / Minor: 1"),
              }));
    // Nothing on Linux names a service pack.
    EXPECT_FALSE(AboutSystemLines(LinuxSystemInfo().Facts()).join(u'\n').contains("Service Pack"));
    // An empty os-release and unreadable meminfo leave the memory blank. All version lines, the
    // architecture one included, give way to "Unable to get OS Version Info".
    TSystemFacts bad =
        LinuxFactsFrom("", "garbage", QString(), QStringLiteral("aarch64"), QSize(800, 600));
    EXPECT_EQ(
        AboutSystemLines(bad),
        (QStringList{QStringLiteral("Resolution:  800 x 600"), QStringLiteral("Total Memory:   KB"),
                     QStringLiteral("Unable to get OS Version Info")}));
    // Facts filled by hand as if from Windows, to reach the Platform and Service Pack lines that
    // Linux facts never produce; the unset service pack minor shows as 0.
    TSystemFacts win;
    win.VersionKnown = true;
    win.Description = QStringLiteral("Windows 7");
    win.Platform = QStringLiteral("Windows");
    win.Build = 7601;
    win.Major = 6;
    win.Minor = 1;
    win.ServicePackMajor = 1;
    const QStringList lines = AboutSystemLines(win);
    EXPECT_TRUE(lines.contains(QStringLiteral("Platform: Windows")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Build: 7601")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Service Pack - Major: 1 / Minor: 0")));
    // GroupedNumber puts a comma every three digits from the right and leaves numbers under 1000
    // alone.
    EXPECT_EQ(GroupedNumber(999), QStringLiteral("999"));
    EXPECT_EQ(GroupedNumber(1234567), QStringLiteral("1,234,567"));
    // The running system answers without crashing.
    EnsureApplication();
    EXPECT_FALSE(AboutSystemLines(LinuxSystemInfo().Facts()).isEmpty());
}

TEST(DarkDialog, LabelSequence) {
    EnsureApplication();
    // The translator wraps each key in angle brackets, so each check sees which key a caption came
    // from.
    TfmDark dark(
        [](const QString& key) { return QStringLiteral("<") + key + QStringLiteral(">"); });
    // The commit button starts hidden and shows only after a failed result.
    EXPECT_TRUE(dark.sbtnCommit->isHidden());
    dark.show();
    EXPECT_EQ(dark.windowTitle(), QStringLiteral("<M_DARK_FORM_CAPTION>"));
    EXPECT_EQ(dark.slbCaption->text(), QStringLiteral("<M_DARK_DARK_IN_PROCESS>"));
    dark.SetDispMode(false);
    EXPECT_FALSE(dark.sbtnCommit->isHidden());
    EXPECT_EQ(dark.slbCaption->text(), QStringLiteral("<M_DARK_DARK_FAILED>"));
    // Committing hides the dialog and the button, and leaves the caption on the process key until
    // the next show.
    dark.sbtnCommit->click();
    EXPECT_FALSE(dark.isVisible());
    EXPECT_TRUE(dark.sbtnCommit->isHidden());
    EXPECT_EQ(dark.slbCaption->text(), QStringLiteral("<M_DARK_DARK_PROCESS>"));
    dark.show();
    EXPECT_EQ(dark.slbCaption->text(), QStringLiteral("<M_DARK_DARK_IN_PROCESS>"));
    // Success changes the caption without showing commit.
    dark.SetDispMode(true);
    EXPECT_EQ(dark.slbCaption->text(), QStringLiteral("<M_DARK_DARK_SUCCESS>"));
    dark.hide();
}

// Each of its texts is shown whole in every language of the shipped file.
TEST(DarkDialog, TextsShownWholeInEveryLanguage) {
    EnsureApplication();
    // Reads the language file from the source tree and builds a dialog for each language code it
    // lists.
    const IniFile lang(QStringLiteral(LUMORA_SOURCE_DIR "/resources/lang/glang.ini"));
    for (const QString& code : LanguageCodes()) {
        SCOPED_TRACE(code.toStdString());
        TfmDark dark([&](const QString& key) { return LanguageMessage(&lang, key, code); });
        dark.show();
        // Processing events lets the layout settle before TextsNotShownWhole measures each text.
        QApplication::processEvents();
        EXPECT_EQ(TextsNotShownWhole(dark), QStringList()) << "in process";
        for (const bool success : {false, true}) {
            dark.SetDispMode(success);
            QApplication::processEvents();
            EXPECT_EQ(TextsNotShownWhole(dark), QStringList()) << "success " << success;
        }
        // Committing closes this language's dialog before the next one is built.
        dark.sbtnCommit->click();
    }
}
