// A refused exposure time names the range the instrument takes, in the
// user's language: the rule itself, and every page of this library that
// refuses one (the view page on Enter, at Capture and at the averaged
// capture; the transmittance page on Enter and at Capture).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <functional>
#include <memory>
#include <vector>

#include "app/settings/ini_file.h"
#include "app/settings/sp_lang.h"
#include "device/device.h"
#include "pages/shared/exposure_range.h"
#include "pages/transmission/transmission_page.h"
#include "pages/view/view_page.h"
#include "support/pages_fixture.h"
#include "support/recording_services.h"
#include "support/sim_page_fixture.h"

namespace {

// The three ranges an instrument can have, as each language says them.
enum TRange { kMs1000, kMs20000, kUs };
// One language's expected range sentences. `code` is the section name passed both to the language
// file lookup and to SetLanguageCode. `texts` is indexed by TRange, so `texts[kUs]` is the
// microsecond sentence.
struct TRangeTexts {
    const char* code;
    const char* texts[3];
};
// Both tests loop over every entry here. A language added to this table is checked against the
// shipped file by the rule test and at every page site.
const TRangeTexts kRangeTexts[] = {
    {"ENG",
     {"Allowed: 6 ms to 1000 ms.", "Allowed: 6 ms to 20000 ms.", "Allowed: 300 us to 1000000 us."}},
    {"DEU",
     {"Erlaubt: 6 ms bis 1000 ms.", "Erlaubt: 6 ms bis 20000 ms.",
      "Erlaubt: 300 us bis 1000000 us."}},
    {"JPN",
     {"許容範囲：6 ms ～ 1000 ms。", "許容範囲：6 ms ～ 20000 ms。",
      "許容範囲：300 us ～ 1000000 us。"}},
};

// A function-local static, so the shipped file is opened on first use and shared by every later
// Shipped call. It is read from the source tree, not from the copy that SetUp places in the page
// resources.
IniFile& ShippedLanguageFile() {
    static IniFile file(QStringLiteral(LUMORA_SOURCE_DIR "/resources/lang/glang.ini"));
    return file;
}

// Expected strings come from the shipped language file through LanguageMessage rather than being
// written as literals. A reworded message in the file therefore does not break these tests.
QString Shipped(const char* code, const char* key) {
    return LanguageMessage(&ShippedLanguageFile(), QLatin1String(key), QLatin1String(code));
}

TEST(ExposureRangeText, EachInstrumentKindInEachLanguage) {
    // The instrument kinds map to ranges as follows. Illuminance without long exposure gives the
    // 1000 ms range, and no illuminance without long exposure gives 20000 ms. Long exposure gives
    // the microsecond range with the illuminance flag either way.
    const struct {
        bool illuminance, longExposure;
        TRange range;
    } cases[] = {
        {true, false, kMs1000},
        {false, false, kMs20000},
        {true, true, kUs},
        {false, true, kUs},
    };
    for (const TRangeTexts& lang : kRangeTexts) {
        for (const auto& c : cases) {
            // The trace names the language and both flags, so a failure identifies which of the
            // twelve combinations broke.
            SCOPED_TRACE(QStringLiteral("%1 illuminance %2 long %3")
                             .arg(QLatin1String(lang.code))
                             .arg(c.illuminance)
                             .arg(c.longExposure)
                             .toStdString());
            const QString wrong = Shipped(lang.code, "M_VIEW_WRONG_EXPORE_TIME");
            // The expected text is the wrong-time message, one space, then the range sentence. For
            // ENG with illuminance true and long false, this is `wrong + " Allowed: 6 ms to 1000
            // ms."`.
            EXPECT_EQ(WrongExposureText(wrong, Shipped(lang.code, "M_ALLOWED_RANGE"), c.illuminance,
                                        c.longExposure),
                      wrong + u' ' + QString::fromUtf8(lang.texts[c.range]));
        }
    }
    // A language file without a usable range text gives the English one.
    EXPECT_EQ(WrongExposureText("x", "Bereich", true, false), "x Allowed: 6 ms to 1000 ms.");
    // The bounds are the ones the check uses.
    for (const bool illuminance : {false, true}) {
        for (const bool longExposure : {false, true}) {
            const TExposureRange r = ExposureRange(illuminance, longExposure);
            // Least and Most are inclusive bounds, and one unit beyond either side is refused.
            EXPECT_TRUE(ExposureAccepted(r.Least, illuminance, longExposure));
            EXPECT_TRUE(ExposureAccepted(r.Most, illuminance, longExposure));
            EXPECT_FALSE(ExposureAccepted(r.Least - 1, illuminance, longExposure));
            EXPECT_FALSE(ExposureAccepted(r.Most + 1, illuminance, longExposure));
        }
    }
}

// The pages over simulated instruments, with the shipped language file.
class ExposureMessagePages : public SimPageTest {
protected:
    // The configuration variable is set and the language file copied into the resources' lang
    // folder before SimPageTest::SetUp runs. TSpLang is made only after that, so the file is in
    // place when it is constructed.
    void SetUp() override {
        ASSERT_TRUE(config.isValid());
        qputenv("LUMORA_CONFIG_DIR", QFile::encodeName(config.path()));
        QDir(resources.dir.path()).mkpath("lang");
        ASSERT_TRUE(QFile::copy(LUMORA_SOURCE_DIR "/resources/lang/glang.ini",
                                resources.dir.filePath("lang/glang.ini")));
        SimPageTest::SetUp();
        lang = std::make_unique<TSpLang>();
    }
    // Undoes SetUp in reverse order: the base fixture is torn down before the configuration
    // variable is removed.
    void TearDown() override {
        SimPageTest::TearDown();
        qunsetenv("LUMORA_CONFIG_DIR");
    }

    TPageResources resources;  // the drawn diagram pictures and the shipped language file
    QTemporaryDir config;
    TRecordedServices rec;
    std::unique_ptr<TSpLang> lang;
    TViewServices services;  // nothing reaches an instrument
    // The pages receive pointers to these three, so later writes are seen by pages already built.
    std::int32_t averaging = 1;
    std::uint8_t sound = 0;
    std::uint8_t mask = 0;
};

TEST_F(ExposureMessagePages, EveryRefusalNamesTheInstrumentsRange) {
    // The assertions below require the first model to lack long exposure (millisecond ranges) and
    // the second to have it (microsecond range).
    TDevice* msDevice = openDevice("RX410N", 1);
    TDevice* usDevice = openDevice("RX610T", 2);
    ASSERT_NE(msDevice, nullptr);
    ASSERT_NE(usDevice, nullptr);
    ASSERT_EQ(msDevice->LongExposure, 0);
    ASSERT_EQ(usDevice->LongExposure, 1);

    TfrmView view(nullptr, &averaging, &sound, &mask, nullptr, lang.get(), services);
    TfrTransm transm(nullptr, lang.get(), &averaging, &sound, nullptr);
    // A single slot that each view site overwrites, so the view page sees only the instrument
    // under test.
    std::vector<TDevice*> devices(1);
    // Each call site: hand the page the instrument, type a time out of
    // range, trigger the check.
    using TSite = std::function<void(TDevice*, std::uint8_t illuminance, const QString& typed)>;
    // The view page in manual mode on instrument `d`, `typed` in its box.
    const auto manualView = [&](TDevice* d, std::uint8_t illuminance, const QString& typed) {
        devices[0] = d;
        view.SetDevices(&devices, illuminance, 0);
        // Manual mode makes the page check the typed time. The averaging count 3 is valid, so the
        // averaged capture is refused for the exposure and not for the count.
        view.SetExposureMode(false);
        view.sComboBox1->setEditText("3");
        view.cbExpTime->setEditText(typed);
    };
    // The transmittance page likewise.
    const auto manualTransm = [&](TDevice* d, std::uint8_t illuminance, const QString& typed) {
        transm.SetDevice(d, illuminance);
        transm.tbtnTranManualClick();
        // The index is cleared first, so the box holds only the typed text and no listed entry.
        transm.cbChkExpTime->setCurrentIndex(-1);
        transm.cbChkExpTime->setEditText(typed);
    };
    const struct {
        const char* name;
        TSite run;
    } sites[] = {
        {"view Enter",
         [&](TDevice* d, std::uint8_t illuminance, const QString& typed) {
             manualView(d, illuminance, typed);
             view.ExposureEntered();
         }},
        {"view Capture",
         [&](TDevice* d, std::uint8_t illuminance, const QString& typed) {
             manualView(d, illuminance, typed);
             // A refused capture returns no item.
             EXPECT_EQ(view.CaptureOnce(), nullptr);
         }},
        {"view averaged capture",
         [&](TDevice* d, std::uint8_t illuminance, const QString& typed) {
             manualView(d, illuminance, typed);
             view.AveragedCapture();
         }},
        {"transmittance Enter",
         [&](TDevice* d, std::uint8_t illuminance, const QString& typed) {
             manualTransm(d, illuminance, typed);
             transm.cbChkExpTimeReturn();
         }},
        {"transmittance Capture",
         [&](TDevice* d, std::uint8_t illuminance, const QString& typed) {
             manualTransm(d, illuminance, typed);
             transm.tbtnTemplateClick();
         }},
    };
    // Each typed value lies one step outside its range. 1001 is above 1000 ms, 20001 is above
    // 20000 ms, 5 is below the 6 ms least, and 250 µs is below 300 µs.
    const struct {
        TDevice* device;
        std::uint8_t illuminance;
        const char* typed;  // just out of range
        TRange range;
    } instruments[] = {
        {msDevice, 1, "1001", kMs1000},
        {msDevice, 0, "20001", kMs20000},
        {msDevice, 1, "5", kMs1000},
        {usDevice, 1, "250", kUs},
    };
    for (const TRangeTexts& language : kRangeTexts) {
        lang->SetLanguageCode(QLatin1String(language.code));
        for (const auto& site : sites) {
            for (const auto& instrument : instruments) {
                const QString typed = QLatin1String(instrument.typed);
                SCOPED_TRACE(QStringLiteral("%1, %2, %3, illuminance %4, typed %5")
                                 .arg(QLatin1String(language.code), QLatin1String(site.name),
                                      QLatin1String(instrument.device->ModelName))
                                 .arg(instrument.illuminance)
                                 .arg(typed)
                                 .toStdString());
                // Cleared per run, so the check below demands exactly one box from this site and
                // instrument.
                rec.Boxes.Shown.clear();
                site.run(instrument.device, instrument.illuminance, typed);
                // Every site must show the same single message: the wrong-time text followed by
                // the range sentence for the instrument's kind.
                EXPECT_EQ(rec.Boxes.Shown,
                          QStringList{Shipped(language.code, "M_VIEW_WRONG_EXPORE_TIME") + u' ' +
                                      QString::fromUtf8(language.texts[instrument.range])});
            }
        }
    }
    // No refused capture at any site added a measurement to the list.
    EXPECT_TRUE(view.List().Items.empty());
}

// A count for the averaged capture that is no positive number is named as
// such, not as an exposure time.
TEST_F(ExposureMessagePages, AnAveragingCountThatIsNoPositiveNumberIsSaid) {
    std::vector<TDevice*> devices{openDevice("RX410N")};
    ASSERT_NE(devices[0], nullptr);
    TfrmView view(nullptr, &averaging, &sound, &mask, nullptr, lang.get(), services);
    view.SetDevices(&devices, 1, 0);
    // The language changes after the page exists, so messages follow the current code at the time
    // they are shown.
    lang->SetLanguageCode("DEU");
    // One message per fault.
    for (const auto& [count, key] : {std::pair{"0", "M_VIEW_INPUT_POSITIVE_INTEGER"},
                                     {"-2", "M_VIEW_INPUT_POSITIVE_INTEGER"},
                                     {"x", "M_NOT_A_NUMBER"},
                                     {"2,5", "M_NOT_A_WHOLE_NUMBER"}}) {
        rec.Boxes.Shown.clear();
        view.sComboBox1->setEditText(QLatin1String(count));
        view.AveragedCapture();
        // Zero and negative counts give the positive-integer message, "x" gives not-a-number, and
        // "2,5" gives not-a-whole-number. Each case shows exactly one box.
        EXPECT_EQ(rec.Boxes.Shown, QStringList{Shipped("DEU", key)}) << count;
    }
    // None of the refused counts started a capture.
    EXPECT_TRUE(view.List().Items.empty());
}

}  // namespace
