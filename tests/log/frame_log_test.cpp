// The data-logging page without an instrument run: construction, the device
// hand-over with its exposure lists, the exposure checks and the set-up boxes.
#include <QComboBox>
#include <QLabel>
#include <QToolButton>

#include "app/settings/sp_lang.h"
#include "device/device.h"
#include "log/log_page_fixture.h"
#include "pages/page_factory.h"

namespace {

class LogPageTest : public LogPageFixture, public ::testing::Test {};

QStringList entries(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
}

TEST_F(LogPageTest, StartsWithoutDeviceInTimerModeAndAutomaticExposure) {
    TframeLog& p = Page();
    EXPECT_EQ(p.Device(), nullptr);
    EXPECT_EQ(p.Mode(), 0);
    EXPECT_TRUE(p.AutoExposure());
    EXPECT_FALSE(p.Running());
    EXPECT_FALSE(p.LogFinished());
    EXPECT_EQ(p.NextRecordIndex(), 1);
    EXPECT_EQ(p.Logging(), 0);
    EXPECT_NE(p.Scheduler(), nullptr);
    EXPECT_EQ(p.cbExpTime->count(), 23);
    EXPECT_FALSE(p.cbExpTime->isEnabled());
    // Automatic exposure with 100 ms: " min" interval unit, 1 min total: one sample.
    EXPECT_EQ(p.cbLogunit->currentText(), " min");
    EXPECT_EQ(p.lblTotalCounts->text(), "1");
    EXPECT_EQ(p.lblTotaltime->text(), "00:00:00");
    EXPECT_TRUE(p.tbtnLogStop->isChecked());
    EXPECT_FALSE(p.tbtnLogGo->isChecked());
    EXPECT_TRUE(rec.Boxes.Shown.isEmpty()) << rec.Boxes.Shown.join('|').toStdString();
}

// Each hand-over rebuilds the exposure list by the instrument's kind and
// returns to automatic exposure.
TEST_F(LogPageTest, HandOverOfNormalAndLongExposureInstruments) {
    TframeLog& p = Page();
    auto normal = std::make_unique<TDevice>();
    auto longExposure = std::make_unique<TDevice>();
    longExposure->LongExposure = 1;

    p.SetDevice(normal.get(), 1, 0);
    EXPECT_EQ(p.Device(), normal.get());
    const QStringList ms = entries(p.cbExpTime);
    ASSERT_EQ(ms.size(), 23);
    EXPECT_EQ(ms.first(), "6 ms");
    EXPECT_EQ(ms.last(), "1000 ms");
    EXPECT_EQ(p.cbExpTime->currentIndex(), 13);
    EXPECT_EQ(p.cbExpTime->currentText(), "100 ms");
    EXPECT_TRUE(p.AutoExposure());
    EXPECT_EQ(p.ExposureValue(), 13);

    p.tbtnLogManualClick();
    EXPECT_EQ(p.ExposureValue(), 100);
    p.SetDevice(longExposure.get(), 0, 1);
    const QStringList us = entries(p.cbExpTime);
    ASSERT_EQ(us.size(), 35);
    EXPECT_EQ(us.first(), "300 us");
    EXPECT_EQ(us.last(), "1000000 us");
    EXPECT_EQ(p.cbExpTime->currentText(), "1000 us");
    EXPECT_TRUE(p.AutoExposure());
    EXPECT_TRUE(p.tbtnLogAuto->isChecked());
    EXPECT_FALSE(p.tbtnLogManual->isChecked());
    EXPECT_EQ(p.SpecialModel(), 1);

    p.ClearDevice();
    EXPECT_EQ(p.Device(), nullptr);
    EXPECT_EQ(p.cbExpTime->count(), 23);
    EXPECT_EQ(p.Illuminance(), 0);
    EXPECT_EQ(p.SpecialModel(), 0);
}

TEST_F(LogPageTest, TheFactoryHookMakesTheLogPage) {
    TPagesFactory factory;
    factory.LogPage = [](const TPageContext& c, TLogReport* r) -> TLogPage* { return new TframeLog(c, r); };
    TLogPage* made = factory.CreateLogPage(context, nullptr);
    ASSERT_NE(dynamic_cast<TframeLog*>(made), nullptr);
    EXPECT_EQ(made->Logging(), 0);
    delete made;
}

}  // namespace
