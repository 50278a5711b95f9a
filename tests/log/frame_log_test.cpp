// The data-logging page without an instrument run: construction, the device
// hand-over with its exposure lists, the exposure checks and the set-up boxes.
#include <QComboBox>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QRadioButton>
#include <QRegularExpression>
#include <QToolButton>
#include <memory>
#include <vector>

#include "app/settings/ini_file.h"
#include "app/settings/sp_lang.h"
#include "app/shown_whole.h"
#include "app/window/language_texts.h"
#include "app/window/main_window.h"
#include "device/device.h"
#include "dialogs/switch_button.h"
#include "log/log_page_fixture.h"
#include "pages/page_factory.h"
#include "support/typed_keys.h"

namespace {

class LogPageTest : public LogPageFixture, public ::testing::Test {};

QString msg(const char* key) { return BuiltInEnglishMessage(QLatin1String(key)); }
QString titled(const char* title, const char* text) {
    return msg(title) + QStringLiteral(": ") + msg(text);
}

QStringList entries(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
}

TEST_F(LogPageTest, StartsWithoutDeviceInTimerModeAndAutomaticExposure) {
    TframeLog& p = Page();
    EXPECT_FALSE(p.Device());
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

// Every toolbar button carries its own drawn picture: 32 pixels for the main
// buttons, 24 for Setting and Marks, no two alike.
TEST_F(LogPageTest, ToolbarButtonsCarryDrawnPictures) {
    TframeLog& p = Page();
    const struct {
        QToolButton* button;
        int side;
    } buttons[] = {{p.tbtnLoadLog, 32},   {p.tbtnSaveLog, 32}, {p.tbtnDeleteLog, 32},
                   {p.tbtnLogGo, 32},     {p.tbtnLogStop, 32}, {p.tbtnLogAuto, 32},
                   {p.tbtnLogManual, 32}, {p.ssbLOGlist, 24},  {p.ssbMark, 24}};
    std::vector<QImage> seen;
    for (const auto& [button, side] : buttons) {
        SCOPED_TRACE(button->objectName().toStdString());
        ASSERT_FALSE(button->icon().isNull());
        EXPECT_EQ(button->iconSize(), QSize(side, side));
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        EXPECT_FALSE(button->text().isEmpty());
        const QImage image =
            button->icon().pixmap(side, side).toImage().convertToFormat(QImage::Format_ARGB32);
        for (const QImage& other : seen) EXPECT_NE(image, other);
        seen.push_back(image);
    }
}

// The small panel pictures are drawn at their list's size (24 pixels, 16
// for the value axis), each its own, and show and hide with their panels.
TEST_F(LogPageTest, PanelPicturesAreDrawnAndGoWithTheirPanels) {
    TframeLog& p = Page();
    const struct {
        QLabel* image;
        int side;
        QWidget* panel;
    } pictures[] = {
        {p.imgSchedule, 24, p.sgbLogSetting},    {p.imgTimerMode, 24, p.sgbLogSetting},
        {p.imgCounterMode, 24, p.sgbLogSetting}, {p.imgMilliWatts, 24, p.panel_milliWatts},
        {p.imgUmol, 24, p.panel_umol},           {p.imgValueAxis, 16, nullptr}};
    std::vector<QImage> seen;
    for (const auto& [image, side, panel] : pictures) {
        ASSERT_NE(image, nullptr);
        SCOPED_TRACE(image->objectName().toStdString());
        const QImage drawn = image->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(drawn.size(), QSize(side, side));
        int opaque = 0, clear = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                opaque += qAlpha(drawn.pixel(x, y)) > 200;
                clear += qAlpha(drawn.pixel(x, y)) == 0;
            }
        EXPECT_GT(opaque, side * side / 10);
        EXPECT_GT(clear, side * side / 10);
        for (const QImage& other : seen) EXPECT_NE(drawn, other);
        seen.push_back(drawn);
        if (panel) {
            EXPECT_TRUE(panel->isAncestorOf(image));
        }
    }
    p.resize(1001, 680);
    p.show();
    QApplication::processEvents();
    EXPECT_TRUE(p.imgMilliWatts->isVisible());
    EXPECT_FALSE(p.imgUmol->isVisible());
    p.sModeSwitch->setChecked(false);  // the umol half
    QApplication::processEvents();
    EXPECT_FALSE(p.imgMilliWatts->isVisible());
    EXPECT_TRUE(p.imgUmol->isVisible());
    EXPECT_TRUE(p.imgValueAxis->isVisible());
    if (const QByteArray shots = qgetenv("LUMORA_SHOTS_DIR"); !shots.isEmpty())
        p.grab().save(QString::fromLocal8Bit(shots) + "/log_panel_pictures_umol.png");
}

// Each hand-over rebuilds the exposure list by the instrument's kind and
// returns to automatic exposure.
TEST_F(LogPageTest, HandOverOfNormalAndLongExposureInstruments) {
    TframeLog& p = Page();
    auto normal = std::make_unique<TDevice>();
    auto longExposure = std::make_unique<TDevice>();
    longExposure->LongExposure = 1;

    p.SetDevice(normal.get(), 1, 0);
    EXPECT_TRUE(p.Device());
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
    EXPECT_FALSE(p.Device());
    EXPECT_EQ(p.cbExpTime->count(), 23);
    EXPECT_EQ(p.Illuminance(), 0);
    EXPECT_EQ(p.SpecialModel(), 0);
}

// The exposure and schedule the user set survive hand-overs whose lists
// cannot hold them: without an instrument (its lists are those of a
// millisecond instrument) or with an instrument of the other exposure unit
// the page shows automatic exposure and no millisecond interval, and the
// next hand-over of an instrument that takes them gives them back. A change
// the user makes in between is what the next hand-over keeps.
TEST_F(LogPageTest, HandOversKeepTheExposureAndScheduleTheUserSet) {
    TframeLog& p = Page();
    auto longExposure = std::make_unique<TDevice>();
    longExposure->LongExposure = 1;
    auto normal = std::make_unique<TDevice>();
    const auto schedule = [&p] {
        return QStringList{p.AutoExposure() ? "auto" : p.cbExpTime->currentText(),
                           p.cbLogInterval->currentText(), p.cbLogunit->currentText()};
    };
    p.SetDevice(longExposure.get(), 0, 0);
    p.tbtnLogManualClick();
    p.cbExpTime->setCurrentIndex(p.cbExpTime->findText("50000 us"));
    p.cbExpTimeCloseUp();
    p.cbLogunit->setCurrentIndex(p.cbLogunit->findText(" ms"));
    p.cbLogunitChange();
    p.cbLogInterval->setCurrentIndex(p.cbLogInterval->findText("600"));
    p.UpdateSchedule();
    const QStringList set = {"50000 us", "600", " ms"};
    ASSERT_EQ(schedule(), set);

    for (TDevice* between : {static_cast<TDevice*>(nullptr), normal.get()}) {
        SCOPED_TRACE(between ? "another instrument" : "no instrument");
        p.SetDevice(between, 1, 0);
        EXPECT_TRUE(p.AutoExposure());
        EXPECT_EQ(p.cbLogunit->findText(" ms"), -1);
        p.SetDevice(longExposure.get(), 0, 0);
        EXPECT_EQ(schedule(), set);
        EXPECT_EQ(p.IntervalSeconds(), 0.6);
    }

    p.ClearDevice();
    p.cbLogunit->setCurrentIndex(p.cbLogunit->findText(" sec"));
    p.cbLogunitChange();
    p.cbLogInterval->setCurrentIndex(p.cbLogInterval->findText("5"));
    p.UpdateSchedule();
    p.SetDevice(longExposure.get(), 0, 0);
    EXPECT_EQ(schedule(), (QStringList{"50000 us", "5", " sec"}));
    p.tbtnLogAutoClick();
    const QStringList automatic = schedule();
    EXPECT_EQ(automatic.front(), "auto");
    p.ClearDevice();
    p.SetDevice(longExposure.get(), 0, 0);
    EXPECT_EQ(schedule(), automatic);
}

// A typed exposure and Enter: the range is the instrument's, in its unit; a
// refusal names it in the user's language.
TEST_F(LogPageTest, TypedExposuresAreCheckedInTheInstrumentsUnit) {
    qputenv("LUMORA_RESOURCE_DIR", LUMORA_SOURCE_DIR "/resources");
    TSpLang lang;
    qunsetenv("LUMORA_RESOURCE_DIR");
    context.Lang = &lang;
    struct Case {
        bool longExposure;
        std::uint8_t illuminance;
        const char* code;
        const char* typed;
        bool accepted;
        const char* boxText;
        int workerTime;
        const char* range;  // named by a refusal
    };
    const Case cases[] = {
        {true, 0, "ENG", "250", false, "1000 us", 1000, "Allowed: 300 us to 1000000 us."},
        {true, 1, "DEU", "1000001", false, "1000 us", 1000, "Erlaubt: 300 us bis 1000000 us."},
        {true, 0, "ENG", "300", true, "300 us", 300, nullptr},
        {false, 0, "DEU", "5000", true, "5000 ms", 5000, nullptr},
        {false, 1, "DEU", "5000", false, "100 ms", 100, "Erlaubt: 6 ms bis 1000 ms."},
        {false, 1, "ENG", "5", false, "100 ms", 100, "Allowed: 6 ms to 1000 ms."},
        {false, 0, "JPN", "abc", false, "100 ms", 100, nullptr},  // no number: says so
        {false, 0, "ENG", "20001", false, "100 ms", 100, "Allowed: 6 ms to 20000 ms."},
        {false, 1, "ENG", "1000", true, "1000 ms", 1000, nullptr},
    };
    TframeLog& p = Page();
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.code, c.typed).toStdString());
        lang.SetLanguageCode(QLatin1String(c.code));
        auto device = std::make_unique<TDevice>();
        device->LongExposure = c.longExposure ? 1 : 0;
        p.SetDevice(device.get(), c.illuminance, 0);
        p.tbtnLogManualClick();
        const int before = p.ExposureSetting();
        rec.Boxes.Shown.clear();
        TypeIntoBox(p.cbExpTime, QString::fromLatin1(c.typed));
        EXPECT_EQ(p.cbExpTime->currentText(), c.boxText);
        EXPECT_EQ(p.CaptureScheduler()->Worker->Exposure.load().Time, c.workerTime);
        if (c.accepted) {
            EXPECT_TRUE(rec.Boxes.Shown.isEmpty());
            EXPECT_EQ(p.ExposureSetting(), QString::fromLatin1(c.typed).toInt());
        } else {
            EXPECT_EQ(rec.Boxes.Shown,
                      QStringList{c.range ? lang.GetMessage("M_VIEW_WRONG_EXPORE_TIME") + u' ' +
                                                QString::fromUtf8(c.range)
                                          : lang.GetMessage("M_NOT_A_NUMBER")});
            EXPECT_EQ(p.ExposureSetting(), before);
        }
        p.ClearDevice();
    }
    page.reset();
}

// What Start refuses before anything reaches the instrument.
TEST_F(LogPageTest, StartRefusals) {
    TframeLog& p = Page();
    p.tbtnLogGoClick();
    EXPECT_EQ(rec.Boxes.Shown, QStringList{titled("M_WARNING", "M_DEV_CONNECT_FIRST")});
    EXPECT_FALSE(p.tbtnLogGo->isChecked());
    p.tbtnLogStopClick();
    EXPECT_EQ(rec.Boxes.Shown.last(), titled("M_WARNING", "M_DEV_CONNECT_FIRST"));
    EXPECT_TRUE(p.tbtnLogStop->isChecked());

    auto device = std::make_unique<TDevice>();
    p.SetDevice(device.get(), 1, 0);
    // A typed exposure out of range is refused at Start too.
    p.tbtnLogManualClick();
    p.cbExpTime->setCurrentIndex(-1);
    p.cbExpTime->setEditText("3 ms");
    rec.Boxes.Shown.clear();
    p.tbtnLogGoClick();
    EXPECT_EQ(rec.Boxes.Shown,
              QStringList{msg("M_VIEW_WRONG_EXPORE_TIME") + " Allowed: 6 ms to 1000 ms."});
    EXPECT_FALSE(p.Running());
    p.tbtnLogAutoClick();

    // Timer mode with an interval longer than the total time: no sample to take.
    p.cbLogunit->setCurrentIndex(p.cbLogunit->findText(" min"));
    p.cbLogunitChange();
    p.cbLogInterval->setCurrentIndex(p.cbLogInterval->findText("2"));
    p.UpdateSchedule();
    EXPECT_EQ(p.lblRemainCounts->text(), "0");
    EXPECT_EQ(p.lblTotaltime->text(), "00:00:00");
    rec.Boxes.Shown.clear();
    p.tbtnLogGoClick();
    EXPECT_EQ(rec.Boxes.Shown, QStringList{titled("M_CONFIRMATION", "M_LOG_RECORD_IS_STOP")});
    EXPECT_FALSE(p.Running());
    EXPECT_FALSE(p.tbtnLogGo->isChecked());
    EXPECT_TRUE(p.srbPeriod->isEnabled());
}

// A schedule text typed and not taken yet (the toolbar buttons take no
// focus, so its box is never left) is taken at Start: a number is, a
// non-number stops the Start with the schedule's message and leaves the
// schedule last taken.
TEST_F(LogPageTest, StartTakesATypedIntervalAndRefusesANonNumber) {
    TframeLog& p = Page();
    auto device = std::make_unique<TDevice>();
    p.SetDevice(device.get(), 1, 0);
    p.cbLogunit->setCurrentIndex(p.cbLogunit->findText(" min"));
    p.cbLogunitChange();
    p.cbLogInterval->setCurrentIndex(p.cbLogInterval->findText("5"));
    p.UpdateSchedule();
    const QString interval = p.lblInterval->text();
    const QString counts = p.lblRemainCounts->text();
    // One message per fault.
    for (const auto& [bad, key] : {std::pair{"abc", "M_NOT_A_NUMBER"},
                                   {"", "M_NOT_A_NUMBER"},
                                   {"1.5", "M_NOT_A_WHOLE_NUMBER"},
                                   {"5s", "M_NOT_A_NUMBER"},
                                   {"-2", "M_LOG_INPUT_INTERGER_GREATER_ONE"},
                                   {"0", "M_LOG_INPUT_INTERGER_GREATER_ONE"}}) {
        SCOPED_TRACE(bad);
        p.cbLogInterval->setEditText(QString::fromLatin1(bad));
        rec.Boxes.Shown.clear();
        p.tbtnLogGoClick();
        EXPECT_EQ(rec.Boxes.Shown, QStringList{titled("M_WARNING", key)});
        EXPECT_FALSE(p.Running());
        EXPECT_EQ(p.cbLogInterval->currentText(), "5");
        EXPECT_EQ(p.lblInterval->text(), interval);
        EXPECT_EQ(p.lblRemainCounts->text(), counts);
    }
    // The same in the total box and, in counter mode, the count box.
    p.cbLogTotalValue->setEditText("x");
    rec.Boxes.Shown.clear();
    p.tbtnLogGoClick();
    EXPECT_EQ(rec.Boxes.Shown, QStringList{titled("M_WARNING", "M_NOT_A_NUMBER")});
    EXPECT_EQ(p.lblRemainCounts->text(), counts);
    EXPECT_FALSE(p.Running());
    // A typed number is taken: 2 min in 1 min leaves no sample to take.
    p.cbLogInterval->setEditText("2");
    rec.Boxes.Shown.clear();
    p.tbtnLogGoClick();
    EXPECT_EQ(p.lblInterval->text(), "2  min");
    EXPECT_EQ(rec.Boxes.Shown, QStringList{titled("M_CONFIRMATION", "M_LOG_RECORD_IS_STOP")});
    EXPECT_FALSE(p.Running());
    p.srbCount->setChecked(true);
    p.srbCountClick();
    EXPECT_EQ(p.cbCount->currentText(), "10");  // the form's count
    p.cbCount->setEditText("many");
    rec.Boxes.Shown.clear();
    p.tbtnLogGoClick();
    EXPECT_EQ(rec.Boxes.Shown, QStringList{titled("M_CONFIRMATION", "M_NOT_A_NUMBER")});
    EXPECT_FALSE(p.Running());
    EXPECT_EQ(p.cbCount->currentText(), "10");
}

// The predicted stop is a time of day: whole days drop out.
TEST_F(LogPageTest, PredictedStopTimeWrapsAtMidnight) {
    TframeLog& p = Page();  // now 22:30:00
    p.srbCount->setChecked(true);
    p.srbCountClick();
    p.cbLogunit->setCurrentIndex(p.cbLogunit->findText(" hour"));
    p.cbLogunitChange();
    p.cbLogInterval->setCurrentIndex(p.cbLogInterval->findText("5"));
    struct Case {
        const char* count;
        const char* total;
        const char* stop;
    };
    for (const Case& c :
         {Case{"2", "05:00:00", "03:30:00"}, Case{"11", "02 day 02:00:00", "00:30:00"},
          Case{"21", "04 day 04:00:00", "02:30:00"}}) {
        SCOPED_TRACE(c.count);
        p.cbCount->setEditText(c.count);
        p.cbCountCheck();
        EXPECT_EQ(p.lblTotaltime->text(), c.total);
        p.ShowPredictedStopTime();
        EXPECT_EQ(p.lblStopTime->text(), c.stop);
    }
}

// Text typed into the count box: refused unless a whole number above 0, the
// last accepted count comes back.
TEST_F(LogPageTest, CountBoxRefusesWhatIsNoPositiveWholeNumber) {
    TframeLog& p = Page();
    p.srbCount->setChecked(true);
    p.srbCountClick();
    p.cbCount->setEditText("30");
    p.cbCountCheck();
    EXPECT_EQ(p.SampleCount(), 30);
    // One message per fault: 2,5 is positive, only not whole.
    for (const auto& [bad, key] : {std::pair{"0", "M_VIEW_INPUT_POSITIVE_INTEGER"},
                                   {"-3", "M_VIEW_INPUT_POSITIVE_INTEGER"},
                                   {"2.5", "M_NOT_A_WHOLE_NUMBER"},
                                   {"2,5", "M_NOT_A_WHOLE_NUMBER"},
                                   {"1e3", "M_NOT_A_NUMBER"},
                                   {"", "M_NOT_A_NUMBER"},
                                   {"12a", "M_NOT_A_NUMBER"},
                                   {"99999999999", "M_VIEW_INPUT_POSITIVE_INTEGER"}}) {
        SCOPED_TRACE(bad);
        rec.Boxes.Shown.clear();
        p.cbCount->setEditText(bad);
        p.cbCountCheck();
        EXPECT_EQ(rec.Boxes.Shown, QStringList{titled("M_CONFIRMATION", key)});
        EXPECT_EQ(p.cbCount->currentText(), "30");
        EXPECT_EQ(p.SampleCount(), 30);
    }
}

// The shipped language file: every text of the page is there (no class name
// shows), the running values and the quantity names are left alone.
TEST_F(LogPageTest, LanguagePassOverTheShippedFile) {
    const IniFile shipped(QStringLiteral(LUMORA_SOURCE_DIR "/resources/lang/glang.ini"));
    context.LangFile = const_cast<IniFile*>(&shipped);
    TframeLog& p = Page();
    p.lLogV[0]->setText("x");
    p.lblRemain->setText("00:00:42");
    for (const QString code : {"ENG", "DEU", "JPN", "RUS"}) {
        SCOPED_TRACE(code.toStdString());
        p.ApplyLanguage(code);
        for (QWidget* w : p.findChildren<QWidget*>()) {
            for (const QString& text : {ComponentCaption(w), w->toolTip()})
                EXPECT_FALSE(text.contains(QRegularExpression("^Ts?[A-Z][A-Za-z]+( Caption)?$")))
                    << w->objectName().toStdString() << " " << text.toStdString();
        }
        EXPECT_EQ(p.lLogV[0]->text(), "x");
        EXPECT_EQ(p.lblRemain->text(), "00:00:42");
        EXPECT_TRUE(p.cbLogunit->toolTip().isEmpty());
        EXPECT_TRUE(p.cbCount->toolTip().isEmpty());
        EXPECT_EQ(p.sModeSwitch->property(kSliderCaptionOn).toString(), "mWm-2");
        EXPECT_EQ(p.sModeSwitch->property(kSliderCaptionOff).toString(),
                  QString::fromUtf8("\u03bcmolm-2s-1"));
    }
    p.ApplyLanguage("DEU");
    EXPECT_EQ(p.tbtnLogGo->text(), "Aufzeichnung\nstarten");
    EXPECT_EQ(p.srbFIT->text(), "FIT");
    EXPECT_EQ(p.spLogV[7]->toolTip(), "Farbe der Kurve ändern");
    context.LangFile = nullptr;
}

// At the window's default size every toolbar caption shows whole, in every
// language: no button is squeezed below the width or height its picture and
// caption need (a toolbar wider than the page goes on in a second row), and
// the unit switch shows its caption whole. The button with a menu keeps room
// for the menu's arrow beside its caption.
TEST_F(LogPageTest, ToolbarCaptionsShowWholeAtTheDefaultWindowSize) {
    const IniFile shipped(QStringLiteral(LUMORA_SOURCE_DIR "/resources/lang/glang.ini"));
    context.LangFile = const_cast<IniFile*>(&shipped);
    TframeLog& p = Page();
    // The page's room in the default window: its width less the tab column
    // and the tab widget's frame.
    p.resize(TForm1::kDefaultWidth - TForm1::kTabThickness - 4, TForm1::kDefaultHeight - 8);
    p.show();
    for (const QString& code : LanguageCodes()) {
        SCOPED_TRACE(code.toStdString());
        p.ApplyLanguage(code);
        QApplication::processEvents();
        EXPECT_EQ(TextsNotShownWhole(p, {p.tbtnSaveLog}), QStringList());
        EXPECT_GE(p.tbtnSaveLog->width(), p.tbtnSaveLog->sizeHint().width());
        EXPECT_LE(p.sModeSwitch->geometry().right(), p.width());
        for (const bool on : {true, false}) {
            p.sModeSwitch->setChecked(on);
            EXPECT_FALSE(p.sModeSwitch->CaptionCut())
                << p.sModeSwitch->CurrentCaption().toStdString();
        }
        for (QToolButton* b :
             {p.tbtnLoadLog, p.tbtnSaveLog, p.tbtnDeleteLog, p.tbtnLogGo, p.tbtnLogStop,
              p.tbtnLogAuto, p.tbtnLogManual, p.ssbLOGlist, p.ssbMark}) {
            EXPECT_GE(b->width(), b->sizeHint().width()) << b->objectName().toStdString();
            EXPECT_GE(b->height(), b->sizeHint().height()) << b->objectName().toStdString();
        }
    }
    context.LangFile = nullptr;
}

TEST_F(LogPageTest, TheFactoryHookMakesTheLogPage) {
    TPagesFactory factory;
    factory.LogPage = [](const TPageContext& c, TLogReport* r) -> TLogPage* {
        return new TframeLog(c, r);
    };
    const std::unique_ptr<TLogPage> made(factory.CreateLogPage(context, nullptr));
    ASSERT_NE(dynamic_cast<TframeLog*>(made.get()), nullptr);
    EXPECT_EQ(made->Logging(), 0);
}

}  // namespace
