// The pass/fail checker page: terms in the settings file, locking, limit
// boxes, the exposure box, and captures over simulated instruments under
// the simulator's default light (a Planckian radiator of 2856 K) with their
// verdicts, beeps, failures and result file.
#include "binning/checker_page.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

#include "app/capture/capture_tasks.h"
#include "app/capture/dispatch_devices.h"
#include "app/capture/engine_hooks.h"
#include "app/capture/measure_dispatch.h"
#include "app/dialogs.h"
#include "app/settings/ini_file.h"
#include "app/settings/sp_lang.h"
#include "binning/capture_wait.h"
#include "binning/checker_pictures.h"
#include "colour/compute_all.h"
#include "colour/records.h"
#include "colour/result_ops.h"
#include "device/device_api.h"
#include "device/device_list.h"
#include "device/device_manager.h"
#include "files/checker_result_file.h"
#include "support/device_fixture.h"
#include "support/recording_services.h"
#include "support/sim_page_fixture.h"
#include "support/typed_keys.h"

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

void EnsureApplication() {
    static int argc = 1;
    static char name[] = "test_binning";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
}

// Clicks Capture and serves the window's events until the capture's check
// is done (a refused capture ends at once).
void Capture(TframeChecker& p) {
    p.sbtnChkCaptureClick();
    EXPECT_TRUE(WaitForCapture(p));
}

// The instrument library's calls, with the exposures that reach them, a
// failing capture and an instrument gone on demand.
class RecordingDispatch final : public TDispatchDevices {
public:
    explicit RecordingDispatch(TDispatchDevices* inner) : inner_(inner) {}
    bool Hold(int i, TDispatchDeviceFields* f) override { return inner_->Hold(i, f); }
    void Release(int i) override { inner_->Release(i); }
    bool Measure(int i, int a, int t) override { return note(a, t) && inner_->Measure(i, a, t); }
    bool EngineMeasure(int i, int a, int t, int n) override {
        return note(a, t) && inner_->EngineMeasure(i, a, t, n);
    }
    bool MeasureAveraged(int i, int a, int t, int n) override {
        return note(a, t) && inner_->MeasureAveraged(i, a, t, n);
    }
    bool CopyResult(int i, TMeasureResult* r) override { return inner_->CopyResult(i, r); }
    bool GetParamByte(int i, std::uint32_t p, std::uint8_t* v) override {
        return inner_->GetParamByte(i, p, v);
    }
    void SetModelName(int i, const char* n) override { inner_->SetModelName(i, n); }
    bool DarkCalibrate(int i) override { return inner_->DarkCalibrate(i); }
    bool EngineDarkCalibrate(int i) override { return inner_->EngineDarkCalibrate(i); }
    int IndexOf(TDevice* d) override { return Gone ? -1 : inner_->IndexOf(d); }
    int IndexBySerial(const char* s) override { return Gone ? -1 : inner_->IndexBySerial(s); }
    bool CaptureFrame(TDevice* d, TMeasureResult* r, int a, int t) override {
        return inner_->CaptureFrame(d, r, a, t);
    }

    QList<std::pair<int, int>> Sent;  // (automatic flag, exposure) of each capture
    bool Fail = false;
    bool Gone = false;

private:
    bool note(int automatic, int exposure) {
        Sent << std::pair{automatic, exposure};
        return !Fail;
    }
    TDispatchDevices* inner_;
};

class FakeColumnDialog final : public TColumnSetupDialog {
public:
    void Hide() override {}
    void SetupKind(std::uint32_t kind) override { Calls << QStringLiteral("kind %1").arg(kind); }
    void SetDeviceItems(std::uint32_t kind, bool unit, const QByteArray* model, bool pfd) override {
        Calls << QStringLiteral("items %1 %2 %3 %4")
                     .arg(kind)
                     .arg(unit)
                     .arg(model ? *model : QByteArray("-"))
                     .arg(pfd);
    }
    int ShowModal() override {
        Calls << QStringLiteral("show");
        if (OnShow) OnShow();
        return 0;
    }
    bool TakeCommitFlag() override { return std::exchange(Commit, false); }
    QStringList Calls;
    bool Commit = false;
    std::function<void()> OnShow;
};

// Boxes that note the verdict on show when a question comes up.
class VerdictNotingBoxes final : public TMessageBoxes {
public:
    void ShowBox(Kind, const QString& title, const QString& text) override {
        Shown << (title.isEmpty() ? text : title + QStringLiteral(": ") + text);
    }
    Answer AskOkCancel(const QString& title, const QString& text) override {
        Shown << title + QStringLiteral(": ") + text;
        BannerThen << (Banner ? Banner->text() : QString());
        return Cancel;
    }
    QStringList Shown, BannerThen;
    QLabel* Banner = nullptr;
};

class CheckerTest : public SimPageTest {
protected:
    void SetUp() override {
        EnsureApplication();
        SimPageTest::SetUp();
        SetDispatchDevices(&dispatch);
        ASSERT_TRUE(config.isValid() && resources.isValid());
        qputenv("LUMORA_CONFIG_DIR", QFile::encodeName(config.path()));
        qputenv("LUMORA_RESOURCE_DIR", QFile::encodeName(resources.path()));
        QDir(resources.path()).mkpath("lang");
        ASSERT_TRUE(QFile::copy(LUMORA_SOURCE_DIR "/resources/lang/glang.ini",
                                resources.filePath("lang/glang.ini")));
        lang = std::make_unique<TSpLang>();
        langFile = std::make_unique<IniFile>(resources.filePath("lang/glang.ini"));
        context.Lang = lang.get();
        context.LangFile = langFile.get();
        context.MaskMissingOption = &mask;
        context.PassSound = &passSound;
        context.FailSound = &failSound;
        context.AveragingCount = &averaging;
    }
    void TearDown() override {
        page.reset();
        SimPageTest::TearDown();
        qunsetenv("LUMORA_CONFIG_DIR");
        qunsetenv("LUMORA_RESOURCE_DIR");
    }
    TframeChecker& Page() {
        if (!page) {
            auto dialog = std::make_unique<FakeColumnDialog>();
            columns = dialog.get();
            page = std::make_unique<TframeChecker>(context, std::move(dialog));
        }
        return *page;
    }
    // Instruments of one test need their own numbers (their serials).
    TDevice* open(const char* name, std::shared_ptr<SimSpectrometer>* sim = nullptr,
                  int number = 1) {
        return openDevice(name, number, sim);
    }
    QString Text(const char* key) const { return lang->GetMessage(QLatin1String(key)); }
    QString settingsPath() const { return config.filePath("tivon.ini"); }
    QString setting(const QString& key) const {
        return IniFile(settingsPath()).readString("CHK_INFO", key, "<none>");
    }
    void writeSettings(const QByteArray& text) {
        QFile f(settingsPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Unlocks, ticks only the given rows (from 1) with their limits, locks.
    void setTerms(std::initializer_list<std::tuple<int, const char*, const char*>> rows) {
        TframeChecker& p = Page();
        if (p.Locked()) p.sbtnChkLockClick();
        for (QCheckBox* box : p.sChk) box->setChecked(false);
        for (const auto& [k, min, max] : rows) {
            p.sChk[k - 1]->setChecked(true);
            p.sMin[k - 1]->setText(QLatin1String(min));
            p.sMax[k - 1]->setText(QLatin1String(max));
        }
        p.sbtnChkLockClick();
        ASSERT_TRUE(p.Locked());
    }
    QStringList names() {
        QStringList n;
        for (QLabel* l : Page().sFea) n << l->text();
        return n;
    }

    RecordingDispatch dispatch{&api_};
    TRecordedServices services;
    QTemporaryDir config, resources;
    std::unique_ptr<TSpLang> lang;
    std::unique_ptr<IniFile> langFile;
    std::uint8_t mask = 0, passSound = 1, failSound = 1;
    std::int32_t averaging = 1;
    TPageContext context;
    FakeColumnDialog* columns = nullptr;
    std::unique_ptr<TframeChecker> page;
};

using Beeps = QList<std::pair<int, int>>;

// The partner's edition (3) draws the buttons, the lock and the marks from
// the partner's set; the capture picture is 55 pixels in every edition.
TEST_F(CheckerTest, ButtonsAndMarksTakeTheirEditionsPictures) {
    const auto picture = [](const QToolButton* b) {
        return b->icon().pixmap(b->iconSize()).toImage();
    };
    QImage save[2], capture[2];
    for (int edition : {1, 3}) {
        SCOPED_TRACE(edition);
        page.reset();
        context.Edition = edition;
        TframeChecker& p = Page();
        const bool partner = edition == 3;
        EXPECT_EQ(p.sbtnChkCapture->iconSize(), QSize(55, 55));
        save[partner] = picture(p.sbtnSaveChk);
        capture[partner] = picture(p.sbtnChkCapture);
        EXPECT_EQ(picture(p.sbtnChkLock), CheckerImage(TCheckerImage::Lock, 32, partner).toImage());
        p.sbtnChkLockClick();
        EXPECT_EQ(picture(p.sbtnChkLock),
                  CheckerImage(TCheckerImage::Unlock, 32, partner).toImage());
        p.sbtnChkLockClick();
        p.SetDevice(open("RX610T", nullptr, edition), 0, 0);
        Capture(p);
        ASSERT_NE(p.LastItem(), nullptr);
        for (int k = 1; k <= kCheckerRows; ++k) {
            const TRowMark mark = p.Mark(k);
            ASSERT_NE(mark, TRowMark::None);
            EXPECT_EQ(
                p.sRes[k - 1]->pixmap().toImage(),
                CheckerImage(mark == TRowMark::Tick ? TCheckerImage::Check : TCheckerImage::Cancel,
                             32, partner)
                    .toImage())
                << k;
        }
    }
    EXPECT_NE(save[0], save[1]);
    EXPECT_NE(capture[0], capture[1]);
}

TEST_F(CheckerTest, FreshSettingsGiveTheDefaultTermsAndTheUnitFlagRenamesTheIlluminanceRow) {
    TframeChecker& p = Page();
    EXPECT_EQ(names(), (QStringList{"Lv", "CCT", "CRI", "fc", "x", "y", "u'", "v'"}));
    for (int i = 0; i < kCheckerRows; ++i) {
        EXPECT_TRUE(p.sChk[i]->isChecked() && !p.sChk[i]->isEnabled()) << i;
        EXPECT_EQ(p.sMin[i]->text(), "0");
        EXPECT_EQ(p.sMax[i]->text(), "1");
        EXPECT_TRUE(p.sMin[i]->isReadOnly());
        // Nothing measured: no value (a 0 would read as a measured one), no
        // verdict, no mark.
        EXPECT_EQ(p.sVal[i]->text(), "");
        EXPECT_EQ(p.Mark(i + 1), TRowMark::None);
        EXPECT_TRUE(p.sRes[i]->pixmap().isNull());
    }
    EXPECT_TRUE(p.Locked());
    EXPECT_FALSE(p.ssbCHKlist->isEnabled());
    EXPECT_EQ(p.lbChkResult->text(), "WAITING FOR START");
    EXPECT_EQ(setting("COLUMN1"), "Lv");
    EXPECT_TRUE(p.AutoExposure());
    EXPECT_EQ(p.cbChkExpTime->count(), 23);
    EXPECT_EQ(p.cbChkExpTime->currentText(), "100 ms");
    EXPECT_EQ(p.cbChkExpTime->currentIndex(), 13);

    TDevice* device = open("RX610T");  // a microsecond instrument
    ASSERT_NE(device, nullptr);
    p.tbtnChkManualClick();
    p.SetDevice(device, 1, 0);
    EXPECT_EQ(names()[0], "LUX");
    EXPECT_EQ(setting("COLUMN1"), "LUX");
    EXPECT_EQ(p.cbChkExpTime->count(), 35);
    EXPECT_EQ(p.cbChkExpTime->currentText(), "1000 us");
    EXPECT_EQ(p.cbChkExpTime->currentIndex(), 7);
    EXPECT_TRUE(p.AutoExposure());
    p.ClearDevice();  // keeps the unit flag
    EXPECT_EQ(names()[0], "LUX");
    EXPECT_EQ(p.cbChkExpTime->count(), 23);
    EXPECT_TRUE(services.Boxes.Shown.isEmpty()) << services.Boxes.Shown.join('|').toStdString();
}

TEST_F(CheckerTest, TermsFromTheFileAndLimitsThatAreNoNumbers) {
    writeSettings(
        "[CHK_INFO]\nCOLUMN2=CCT(K)\nCHK2STATE=0\nCHK2MIN=2800\nCHK2MAX=abc\nCHK3MIN="
        "1e3\nCHK4STATE=yes\nCHK5MIN=0,25\n");
    TframeChecker& p = Page();
    EXPECT_EQ(names()[1], "CCT");
    EXPECT_FALSE(p.sChk[1]->isChecked());
    EXPECT_TRUE(p.sMin[1]->isHidden() && p.sMax[1]->isHidden() && p.sRes[1]->isHidden());
    EXPECT_FALSE(p.sFea[1]->isHidden());
    // The file's numbers shown in the system's format, its digit groups too;
    // an exponent an earlier version wrote is read and shown without it.
    EXPECT_EQ(p.sMin[1]->text(), QLocale().toString(2800));
    EXPECT_EQ(p.sMin[2]->text(), QLocale().toString(1000));
    EXPECT_EQ(p.sMin[4]->text(), QLocale().toString(0.25));
    // Not a number: shown as it stands, never read as a number.
    EXPECT_EQ(p.sMax[1]->text(), "abc");
    EXPECT_FALSE(p.sChk[3]->isChecked());  // ticked only by "1"
}

TEST_F(CheckerTest, LockingNeedsEveryMinimumBelowItsMaximumAndSavesTheTerms) {
    TframeChecker& p = Page();
    p.sbtnChkLockClick();
    EXPECT_FALSE(p.Locked());
    EXPECT_TRUE(p.ssbCHKlist->isEnabled());
    EXPECT_TRUE(p.sChk[0]->isEnabled());
    EXPECT_FALSE(p.sMin[0]->isReadOnly());
    EXPECT_EQ(setting("CHK1STATE"), "<none>");  // unlocking saves nothing

    p.sChk[5]->setChecked(false);
    EXPECT_TRUE(p.sMin[5]->isHidden());
    p.sMin[5]->setText("10");
    p.sMax[5]->setText("10");
    p.sbtnChkLockClick();
    EXPECT_FALSE(p.Locked());
    // The message names the row.
    EXPECT_EQ(services.Boxes.Shown, QStringList{"y: " + Text("M_CHK_MIN_MUST_LESS_MAX")});
    EXPECT_EQ(p.FocusTarget(), p.sMin[5]);
    EXPECT_EQ(setting("CHK6MIN"), "<none>");

    p.sMax[5]->setText("10,5");
    p.sbtnChkLockClick();
    EXPECT_TRUE(p.Locked());
    EXPECT_FALSE(p.ssbCHKlist->isEnabled());
    EXPECT_TRUE(p.sMin[5]->isReadOnly());
    EXPECT_EQ(setting("CHK6STATE"), "0");
    EXPECT_EQ(setting("CHK6MIN"), "10");
    // The file keeps the number in its own form, whatever the system's.
    EXPECT_EQ(setting("CHK6MAX"), "10.5");
    EXPECT_EQ(setting("CHK1STATE"), "1");
    EXPECT_EQ(p.lbChkResult->text(), "WAITING FOR START");  // no instrument: nothing evaluated

    page.reset();
    EXPECT_FALSE(Page().sChk[5]->isChecked());
    EXPECT_EQ(Page().sMax[5]->text(), QLocale().toString(10.5));
    EXPECT_TRUE(Page().sMin[5]->isHidden());
}

TEST_F(CheckerTest, LimitBoxesRefuseTextsThatAreNoNumbersAndEnterMovesOn) {
    TframeChecker& p = Page();
    // Unlocked (a locked box is read-only: leaving it refuses nothing).
    p.sbtnChkLockClick();
    ASSERT_FALSE(p.sMin[2]->isReadOnly());
    // Leaving a box: a text that is not a number gets "English only", then
    // the row, the box and why; the text stays and the focus goes back.
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {
        {"12a", false}, {"abc", false},   {"1e3", false},  {"", false},
        {".", false},   {"1 000", false}, {"0,5,", false}, {"\xef\xbc\x91", false},
        {"-", false},   {"-0,5", true},   {"12", true},    {"0.5", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        for (QLineEdit* box : {p.sMin[2], p.sMax[2]}) {
            services.Boxes.Shown.clear();
            box->setText(QString::fromUtf8(c.text));
            p.LimitBoxExit(box);
            EXPECT_EQ(box->text(), QString::fromUtf8(c.text));
            if (c.accepted) {
                EXPECT_TRUE(services.Boxes.Shown.isEmpty());
                continue;
            }
            EXPECT_EQ(services.Boxes.Shown,
                      QStringList{QStringLiteral("English only\n") +
                                  (box == p.sMin[2] ? "CRI, Min: " : "CRI, Max: ") +
                                  Text("M_SET_NOT_A_NUMBER")});
            EXPECT_EQ(p.FocusTarget(), box);
        }
    }
    p.sMin[2]->setText("x");
    p.LimitBoxExit(p.sMin[2]);
    p.sMin[2]->setText("0");
    p.sMax[2]->setText("1");
    p.sbtnChkLockClick();  // locked again
    // A locked box refuses nothing when left.
    services.Boxes.Shown.clear();
    p.LimitBoxExit(p.sMin[2]);
    EXPECT_TRUE(services.Boxes.Shown.isEmpty());

    // Locked boxes are read-only: Enter goes nowhere.
    p.LimitBoxEnter(p.sMin[0]);
    EXPECT_EQ(p.FocusTarget(), p.sMin[2]);
    p.sbtnChkLockClick();
    p.LimitBoxEnter(p.sMin[0]);
    EXPECT_EQ(p.FocusTarget(), p.sMax[0]);
    p.LimitBoxEnter(p.sMax[0]);
    EXPECT_EQ(p.FocusTarget(), p.sMin[1]);
    p.LimitBoxEnter(p.sMax[7]);
    EXPECT_EQ(p.FocusTarget(), p.sMin[0]);
    p.sChk[3]->setChecked(false);  // a hidden box takes no focus
    p.LimitBoxEnter(p.sMax[2]);
    EXPECT_EQ(p.FocusTarget(), p.sMin[0]);
}

// A refused time names the instrument's range in the user's language.
TEST_F(CheckerTest, TypedExposureOnEnter) {
    TDevice* ms = open("RX410N");
    ASSERT_NE(ms, nullptr);
    ASSERT_EQ(ms->LongExposure, 0);
    TDevice* us = open("RX610T", nullptr, 2);
    ASSERT_NE(us, nullptr);
    ASSERT_EQ(us->LongExposure, 1);
    TframeChecker& p = Page();
    const struct {
        TDevice* device;
        std::uint8_t unitFlag;
        const char* code;
        const char* typed;
        const char* shown;
        const char* range;  // null: accepted
    } cases[] = {
        {ms, 1, "ENG", "1500", "100 ms", "Allowed: 6 ms to 1000 ms."},
        {ms, 1, "DEU", "1500", "100 ms", "Erlaubt: 6 ms bis 1000 ms."},
        {ms, 0, "DEU", "1500", "1500 ms", nullptr},
        {ms, 1, "ENG", "1000", "1000 ms", nullptr},
        {ms, 1, "JPN", "5", "100 ms", "許容範囲：6 ms ～ 1000 ms。"},
        {ms, 0, "ENG", "fast", "100 ms", "no number"},
        {ms, 0, "DEU", "20001", "100 ms", "Erlaubt: 6 ms bis 20000 ms."},
        {ms, 0, "ENG", "20000 ms", "20000 ms", nullptr},
        {us, 1, "ENG", "250", "1000 us", "Allowed: 300 us to 1000000 us."},
        {us, 0, "DEU", "1000001", "1000 us", "Erlaubt: 300 us bis 1000000 us."},
        {us, 1, "ENG", "5000", "5000 us", nullptr},
        // The decimal separator is kept: the nearest whole time.
        {us, 1, "DEU", "2500,5", "2501 us", nullptr},
        {us, 0, "ENG", "2500.4 us", "2500 us", nullptr},
        {ms, 1, "DEU", "250,4", "250 ms", nullptr},
        {ms, 1, "ENG", "2,5,0", "100 ms", "no number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.code, c.typed).arg(c.unitFlag).toStdString());
        lang->SetLanguageCode(QLatin1String(c.code));
        p.SetDevice(c.device, c.unitFlag, 0);
        p.tbtnChkManualClick();
        const int before = p.ExposureValue();
        services.Boxes.Shown.clear();
        TypeIntoBox(p.cbChkExpTime, QLatin1String(c.typed));
        EXPECT_EQ(p.cbChkExpTime->currentText(), c.shown);
        if (!c.range) {
            EXPECT_TRUE(services.Boxes.Shown.isEmpty());
            EXPECT_EQ(p.ExposureValue(), QString::fromLatin1(c.shown).split(' ')[0].toInt());
        } else {
            // A text that is no number says so; the time in force stays.
            EXPECT_EQ(services.Boxes.Shown,
                      QStringList{std::string(c.range) == "no number"
                                      ? Text("M_NOT_A_NUMBER")
                                      : Text("M_VIEW_WRONG_EXPORE_TIME") + u' ' +
                                            QString::fromUtf8(c.range)});
            EXPECT_EQ(p.ExposureValue(), before);
            EXPECT_EQ(p.cbChkExpTime->currentIndex(), c.device == us ? 7 : 13);
        }
    }
}

TEST_F(CheckerTest, CapturesOnlyWhenLockedAndWithAnInstrument) {
    TframeChecker& p = Page();
    p.sbtnChkLockClick();
    Capture(p);
    p.sbtnChkLockClick();
    Capture(p);
    p.ssbCHKlistClick();
    EXPECT_EQ(services.Boxes.Shown,
              (QStringList{Text("M_CHK_CLICK_TERM_LOCK"), Text("M_DEV_CONNECT_FIRST"),
                           Text("M_DEV_CONNECT_FIRST")}));
    EXPECT_TRUE(columns->Calls.isEmpty());
    EXPECT_TRUE(dispatch.Sent.isEmpty());
}

// A new user's way through: unlock, tick only CCT, set its limits, lock,
// capture under the 2856 K light.
TEST_F(CheckerTest, CctAndChromaticityAgainstTheirLimitsWithTheirBeeps) {
    TDevice* device = open("RX610T");
    ASSERT_NE(device, nullptr);
    TframeChecker& p = Page();
    p.SetDevice(device, 1, 0);
    setTerms({{2, "2800", "2920"}});
    // Locking with an instrument evaluates once, without a sound: before
    // any capture no value is shown, and nothing measured has no verdict.
    EXPECT_EQ(p.lbChkResult->text(), "WAITING FOR START");
    EXPECT_EQ(p.Mark(2), TRowMark::None);
    EXPECT_EQ(p.sVal[1]->text(), "");
    EXPECT_TRUE(services.Sounds.Beeps.isEmpty());
    services.Boxes.Shown.clear();

    Capture(p);
    ASSERT_NE(p.LastItem(), nullptr);
    EXPECT_TRUE(services.Boxes.Shown.isEmpty()) << services.Boxes.Shown.join('|').toStdString();
    EXPECT_EQ(dispatch.Sent, (QList<std::pair<int, int>>{{1, 13}}));  // automatic mode passes 13
    EXPECT_NEAR(static_cast<double>(p.LastItem()->Result->Cct), 2856.0, 15.0);
    EXPECT_EQ(p.sVal[1]->text(), QStringLiteral("%1K").arg(p.LastItem()->Result->Cct));
    EXPECT_EQ(p.Mark(2), TRowMark::Tick);
    EXPECT_EQ(p.lbChkResult->text(), "P A S S");
    EXPECT_EQ(services.Sounds.Beeps, (Beeps{{4000, 300}}));
    EXPECT_FALSE(p.CapturePending());
    // For a person: the page after a passing check.
    if (const QByteArray shots = qgetenv("LUMORA_SHOTS_DIR"); !shots.isEmpty()) {
        p.resize(1001, 680);
        p.show();
        QApplication::processEvents();
        p.grab().save(QString::fromLocal8Bit(shots) + "/checker_after_capture.png");
    }

    setTerms({{2, "3000", "4000"}});
    EXPECT_EQ(p.lbChkResult->text(), "F A I L");
    EXPECT_EQ(services.Sounds.Beeps.size(), 1);
    Capture(p);
    EXPECT_EQ(p.Mark(2), TRowMark::Cross);
    EXPECT_EQ(p.lbChkResult->text(), "F A I L");
    EXPECT_EQ(services.Sounds.Beeps, (Beeps{{4000, 300}, {4000, 100}, {4000, 100}, {4000, 100}}));

    // x and y of the Planckian radiator at 2856 K: 0.4476, 0.4074.
    setTerms({{5, "0.4426", "0.4526"}, {6, "0,4024", "0,4124"}});
    services.Sounds.Beeps.clear();
    Capture(p);
    EXPECT_EQ(p.Mark(5), TRowMark::Tick);
    EXPECT_EQ(p.Mark(6), TRowMark::Tick);
    EXPECT_EQ(p.Mark(2), TRowMark::Cross);  // unticked rows keep their mark
    EXPECT_EQ(p.lbChkResult->text(), "P A S S");
    EXPECT_EQ(services.Sounds.Beeps, (Beeps{{4000, 300}}));
    setTerms({{5, "0.4426", "0.4526"}, {6, "0.30", "0.40"}});
    Capture(p);
    EXPECT_EQ(p.Mark(5), TRowMark::Tick);
    EXPECT_EQ(p.Mark(6), TRowMark::Cross);
    EXPECT_EQ(p.lbChkResult->text(), "F A I L");

    // No ticked row passes; the pass sound follows its flag.
    setTerms({});
    services.Sounds.Beeps.clear();
    passSound = 0;
    Capture(p);
    EXPECT_EQ(p.lbChkResult->text(), "P A S S");
    EXPECT_TRUE(services.Sounds.Beeps.isEmpty());
}

TEST_F(CheckerTest, FailedCaptureOrVanishedInstrumentLeavesTheLastCheckStanding) {
    TDevice* device = open("RX610T");
    ASSERT_NE(device, nullptr);
    TframeChecker& p = Page();
    p.SetDevice(device, 1, 0);
    setTerms({{2, "2800", "2920"}});
    Capture(p);
    const TSPTankItem* item = p.LastItem();
    ASSERT_NE(item, nullptr);
    const QString value = p.sVal[1]->text();
    for (bool gone : {false, true}) {
        SCOPED_TRACE(gone);
        services.Boxes.Shown.clear();
        services.Sounds.Beeps.clear();
        dispatch.Fail = !gone;
        dispatch.Gone = gone;
        const int sent = static_cast<int>(dispatch.Sent.size());
        Capture(p);
        EXPECT_EQ(services.Boxes.Shown, QStringList{Text("M_CAPTURE_FAILED")});
        EXPECT_EQ(p.LastItem(), item);
        EXPECT_EQ(p.sVal[1]->text(), value);
        EXPECT_EQ(p.lbChkResult->text(), "P A S S");
        EXPECT_TRUE(services.Sounds.Beeps.isEmpty());
        EXPECT_FALSE(p.CapturePending());
        EXPECT_EQ(dispatch.Sent.size(),
                  gone ? sent : sent + 1);  // a vanished instrument is not asked
    }
}

// The page keeps no device object: a capture after the hot-plug pass freed
// the unplugged instrument's device fails with the capture error and asks
// no instrument; plugged in again and opened by the next pass, the
// instrument is found by its serial and captured.
TEST_F(CheckerTest, CaptureAfterTheHotPlugPassFreedTheDeviceFailsCleanly) {
    std::shared_ptr<SimSpectrometer> sim;
    TDevice* device = open("RX610T", &sim);
    ASSERT_NE(device, nullptr);
    TframeChecker& p = Page();
    p.SetDevice(device, 1, 0);
    setTerms({{2, "2800", "2920"}});
    const QByteArray serial(device->Serial);
    driver_.detach(sim->usbSerial());
    DevScanHotPlug();
    ASSERT_EQ(DevIndexBySerial(serial.constData()), -1);
    Capture(p);
    EXPECT_EQ(services.Boxes.Shown, QStringList{Text("M_CAPTURE_FAILED")});
    EXPECT_EQ(p.LastItem(), nullptr);
    EXPECT_TRUE(dispatch.Sent.isEmpty());

    services.Boxes.Shown.clear();
    sim = plug(model("RX610T", 1));
    DevScanHotPlug();
    Capture(p);
    EXPECT_TRUE(services.Boxes.Shown.isEmpty()) << services.Boxes.Shown.join(u'|').toStdString();
    ASSERT_NE(p.LastItem(), nullptr);
    EXPECT_EQ(FieldText(p.LastItem()->SN), QString::fromLatin1(serial));
}

TEST_F(CheckerTest, TypedExposureIsCheckedBeforeItReachesTheInstrument) {
    TDevice* device = open("RX410N");
    ASSERT_NE(device, nullptr);
    TframeChecker& p = Page();
    p.SetDevice(device, 1, 0);
    p.tbtnChkManualClick();
    for (const char* code : {"ENG", "DEU"}) {
        lang->SetLanguageCode(QLatin1String(code));
        const QString refused = Text("M_VIEW_WRONG_EXPORE_TIME") + u' ' +
                                QString::fromUtf8(*code == 'E' ? "Allowed: 6 ms to 1000 ms."
                                                               : "Erlaubt: 6 ms bis 1000 ms.");
        for (const char* typed : {"fast", "1500 ms", "5"}) {
            services.Boxes.Shown.clear();
            p.cbChkExpTime->setEditText(QLatin1String(typed));  // typed, no Enter
            Capture(p);
            EXPECT_EQ(services.Boxes.Shown,
                      QStringList{std::string(typed) == "fast" ? Text("M_NOT_A_NUMBER") : refused})
                << code << ' ' << typed;
        }
    }
    lang->SetLanguageCode("ENG");
    EXPECT_TRUE(dispatch.Sent.isEmpty());
    EXPECT_EQ(p.LastItem(), nullptr);
    EXPECT_EQ(p.lbChkResult->text(), "WAITING FOR START");
    p.cbChkExpTime->setCurrentIndex(4);  // "10 ms"
    Capture(p);
    EXPECT_EQ(dispatch.Sent, (QList<std::pair<int, int>>{{0, 10}}));
}

TEST_F(CheckerTest, SaturatedCaptureWarnsAfterTheVerdict) {
    std::shared_ptr<SimSpectrometer> sim;
    TDevice* device = open("RX410N", &sim);
    ASSERT_NE(device, nullptr);
    float start = 0;
    std::vector<float> light = SimDefaultLight(&start);
    for (float& v : light) v *= 1000.0f;
    sim->setLight(light, start);
    TframeChecker& p = Page();
    p.SetDevice(device, 1, 0);
    p.tbtnChkManualClick();
    p.cbChkExpTime->setCurrentIndex(22);  // "1000 ms"
    VerdictNotingBoxes boxes;
    boxes.Banner = p.lbChkResult;
    SetMessageBoxes(&boxes);
    Capture(p);
    SetMessageBoxes(&services.Boxes);
    ASSERT_EQ(boxes.Shown, QStringList{Text("M_WARNING") + ": " +
                                       QString::fromLatin1(device->Serial) + " is overexposed."});
    EXPECT_EQ(boxes.BannerThen,
              QStringList{"F A I L"});  // the defaults 0..1 fail the lamp's values
    EXPECT_EQ(services.Sounds.Beeps.size(), 3);
    ASSERT_NE(p.LastItem(), nullptr);
}

TEST_F(CheckerTest, TimeRowReadsItsNumberAndAMissingQuantityFails) {
    writeSettings("[CHK_INFO]\nCOLUMN1=PPFD\nCOLUMN2=I-Time\n");
    TDevice* device = open("RX410N");
    ASSERT_NE(device, nullptr);
    TframeChecker& p = Page();
    p.SetDevice(device, 1, 0);
    setTerms({{2, "100", "100,5"}});
    p.tbtnChkManualClick();
    p.cbChkExpTime->setCurrentIndex(13);  // "100 ms"
    Capture(p);
    EXPECT_EQ(p.sVal[1]->text(), "100 ms");
    EXPECT_EQ(p.Mark(2), TRowMark::Tick);  // "100 ms" reads 100
    EXPECT_EQ(p.lbChkResult->text(), "P A S S");

    // A model without photon-flux bands: its PPFD is -999 (its value text
    // "-999.0000"), shown as "N/A", failing whatever the limits.
    const std::unique_ptr<TSPTankItem> lacking = NewTankItem();
    lacking->Result->Ppfd = kNotAvailable;
    lacking->Result->IntegrationTime = 100;
    setTerms({{1, "-1000", "1000"}, {2, "100", "100,5"}});
    p.ShowValues(lacking.get());
    EXPECT_EQ(p.sVal[0]->text(), "N/A");
    EXPECT_FALSE(p.Evaluate());
    EXPECT_EQ(p.sVal[0]->text(), "N/A");
    EXPECT_EQ(p.Mark(1), TRowMark::Cross);
    EXPECT_EQ(p.Mark(2), TRowMark::Tick);
    EXPECT_EQ(p.lbChkResult->text(), "F A I L");
}

TEST_F(CheckerTest, ColumnDialogReloadsTheNamesAndEvaluatesOnce) {
    TDevice* device = open("RX610T");
    ASSERT_NE(device, nullptr);
    TframeChecker& p = Page();
    p.SetDevice(device, 0, 1);
    p.sbtnChkLockClick();
    columns->Commit = true;
    columns->OnShow = [this] {
        IniFile(settingsPath()).writeString("CHK_INFO", "COLUMN2", "LambdaD(nm)");
    };
    p.ssbCHKlistClick();
    EXPECT_EQ(
        columns->Calls,
        (QStringList{"kind 4", QStringLiteral("items 4 0 %1 1").arg(device->ModelName), "show"}));
    EXPECT_EQ(names()[1], "LambdaD");
    // Evaluated before any capture: no value, and no verdict.
    EXPECT_EQ(p.sVal[1]->text(), "");
    EXPECT_EQ(p.sVal[2]->text(), "");
    EXPECT_EQ(p.Mark(2), TRowMark::None);
    EXPECT_EQ(p.lbChkResult->text(), "WAITING FOR START");
    EXPECT_TRUE(services.Sounds.Beeps.isEmpty());
}

TEST_F(CheckerTest, ResultFileHoldsTheTickedRowsAsShown) {
    TDevice* device = open("RX610T");
    ASSERT_NE(device, nullptr);
    TframeChecker& p = Page();
    p.SetDevice(device, 1, 0);
    setTerms({{2, "2800", "2920"}, {3, "95", "100"}, {7, "0", "1"}});
    Capture(p);
    p.sMemoChk->setPlainText("Memo: lamp 7\nshelf B");
    services.Boxes.Shown.clear();

    services.Files.NextSave = config.filePath("result.csv");
    p.sbtnSaveChkClick();
    EXPECT_EQ(services.Files.Calls, QStringList{"save Txt files (*.txt)|*.txt;"});
    EXPECT_EQ(services.Boxes.Shown, QStringList{Text("M_BIN_SAVE_DONE")});
    EXPECT_FALSE(QFile::exists(config.filePath("result.csv")));
    QFile f(config.filePath("result.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    TCheckerResult read;
    ASSERT_TRUE(ReadCheckerResultText(f.readAll(), &read));
    ASSERT_EQ(read.Rows.size(), 3u);
    EXPECT_EQ(read.Rows[0], (TCheckerResultRow{"CCT", p.sVal[1]->text(), "2800", "2920", true}));
    EXPECT_EQ(read.Rows[1].Name, "CRI");
    EXPECT_EQ(read.Rows[1].Pass, p.Mark(3) == TRowMark::Tick);
    EXPECT_EQ(read.Rows[2], (TCheckerResultRow{"u'", p.sVal[6]->text(), "0", "1", true}));
    EXPECT_EQ(read.Memo, "Memo: lamp 7\nshelf B");

    // Cancelled: nothing; unwritable: the failure.
    services.Boxes.Shown.clear();
    services.Files.NextSave.clear();
    p.sbtnSaveChkClick();
    EXPECT_TRUE(services.Boxes.Shown.isEmpty());
    services.Files.NextSave = config.filePath("no/such/folder/result");
    p.sbtnSaveChkClick();
    EXPECT_EQ(services.Boxes.Shown, QStringList{Text("M_BIN_SAVE_FAIL")});
}

// The verdict's beep comes while the capture is still pending: a save
// asked for then is refused.
class SaveOnBeep final : public TSounds {
public:
    void Beep(int, int) override {
        if (Page) Page->sbtnSaveChkClick();
    }
    TframeChecker* Page = nullptr;
};

TEST_F(CheckerTest, SavingWhileACaptureIsPendingIsRefused) {
    TDevice* device = open("RX610T");
    ASSERT_NE(device, nullptr);
    TframeChecker& p = Page();
    p.SetDevice(device, 1, 0);
    setTerms({});  // a pass: one beep
    SaveOnBeep sounds;
    sounds.Page = &p;
    SetSounds(&sounds);
    services.Files.NextSave = config.filePath("result.txt");
    Capture(p);
    SetSounds(&services.Sounds);
    EXPECT_EQ(services.Boxes.Shown, QStringList{Text("M_DEV_WAIT_FOR_RESULT_TO_SAVE")});
    EXPECT_TRUE(services.Files.Calls.isEmpty());
    EXPECT_FALSE(QFile::exists(config.filePath("result.txt")));
    EXPECT_FALSE(p.CapturePending());
}

TEST_F(CheckerTest, LanguageTextsLeaveNamesAndValuesAlone) {
    TframeChecker& p = Page();
    p.ApplyLanguage("DEU");
    EXPECT_EQ(p.tbtnChkAuto->text(), "Auto-\nModus");
    EXPECT_EQ(p.sbtnChkLock->text(), "Grenzen\nsperren");
    EXPECT_EQ(p.findChild<QLabel*>("slbFeature")->text(), "Größe");
    EXPECT_EQ(p.lbChkResult->text(), "WARTEN AUF START");
    EXPECT_EQ(p.cbChkExpTime->toolTip(), "Belichtungszeit");
    EXPECT_EQ(names()[0], "Lv");
    EXPECT_EQ(p.sVal[0]->text(), "");
}

// A language change keeps the verdict shown, its text and colour together
// (the banner said the waiting text in the verdict's colour beside the
// rows' marks); before any check it shows the waiting text in white.
TEST_F(CheckerTest, ALanguageChangeKeepsTheVerdictShown) {
    TDevice* device = open("RX610T");
    ASSERT_NE(device, nullptr);
    TframeChecker& p = Page();
    p.SetDevice(device, 1, 0);
    const QString waitingStyle = p.lbChkResult->styleSheet();
    p.ApplyLanguage("DEU");
    EXPECT_EQ(p.lbChkResult->text(), "WARTEN AUF START");
    EXPECT_EQ(p.lbChkResult->styleSheet(), waitingStyle);
    struct Case {
        const char* Minimum;
        const char* Maximum;
        const char* Verdict;
    } cases[] = {{"3000", "4000", "F A I L"}, {"2800", "2920", "P A S S"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Verdict);
        setTerms({{2, c.Minimum, c.Maximum}});
        Capture(p);
        ASSERT_EQ(p.lbChkResult->text(), c.Verdict);
        const QString verdictStyle = p.lbChkResult->styleSheet();
        EXPECT_NE(verdictStyle, waitingStyle);
        for (const char* code : {"DEU", "ENG", "JPN"}) {
            p.ApplyLanguage(code);
            EXPECT_EQ(p.lbChkResult->text(), c.Verdict) << code;
            EXPECT_EQ(p.lbChkResult->styleSheet(), verdictStyle) << code;
        }
    }
}

// A limit that is not a number is never locked, whichever box has the
// focus when Lock is pressed (the button takes none): the message names the
// row and the box, the focus goes there and nothing reaches the file.
TEST_F(CheckerTest, LockChecksEveryLimitAndNamesTheRow) {
    const struct {
        int row;   // from 1
        bool max;  // the maximum box, else the minimum
        const char* text;
        const char* named;
    } cases[] = {
        {1, true, "abc", "English only\nLv, Max: "},  {2, false, "12a", "English only\nCCT, Min: "},
        {3, true, "", "English only\nCRI, Max: "},    {4, false, "1e", "English only\nfc, Min: "},
        {5, true, "0.4.5", "English only\nx, Max: "}, {6, false, ".", "English only\ny, Min: "},
        {7, true, "1 0", "English only\nu', Max: "},  {8, false, "-", "English only\nv', Min: "},
    };
    TframeChecker& p = Page();
    p.sbtnChkLockClick();
    ASSERT_FALSE(p.Locked());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QLineEdit* box = (c.max ? p.sMax : p.sMin)[c.row - 1];
        const QString before = box->text();
        box->setText(QString::fromUtf8(c.text));
        p.sChk[c.row - 1]->setChecked(c.row % 2 == 0);  // ticked or not: both count
        services.Boxes.Shown.clear();
        p.sbtnChkLockClick();
        EXPECT_FALSE(p.Locked());
        EXPECT_EQ(services.Boxes.Shown,
                  QStringList{QString::fromUtf8(c.named) + Text("M_SET_NOT_A_NUMBER")});
        EXPECT_EQ(p.FocusTarget(), box);
        EXPECT_FALSE(QFile::exists(settingsPath()) &&
                     setting(c.max ? TermMaxKey(c.row) : TermMinKey(c.row)) != "<none>");
        box->setText(before);
    }
    p.sbtnChkLockClick();
    EXPECT_TRUE(p.Locked());
    EXPECT_EQ(setting("CHK1MAX"), "1");
}

// Limits that are no numbers or an empty range in the settings file are
// shown as they stand and refuse every capture, naming the row, until they
// are mended; the instrument is not asked.
TEST_F(CheckerTest, CaptureWithALimitThatIsNoNumberIsRefused) {
    TDevice* device = open("RX610T");
    ASSERT_NE(device, nullptr);
    const struct {
        const char* settings;
        const char* shown;  // the box's text
        const char* named;
        const char* key;  // of the message
    } cases[] = {
        {"CHK1MAX=abc", "abc", "English only\nLUX, Max: ", "M_SET_NOT_A_NUMBER"},
        {"CHK4MIN=1e", "1e", "English only\nfc, Min: ", "M_SET_NOT_A_NUMBER"},
        {"CHK3STATE=0\nCHK3MAX=x", "x", "English only\nCRI, Max: ", "M_SET_NOT_A_NUMBER"},
        {"CHK8MIN=0.1.2", "0.1.2", "English only\nv', Min: ", "M_SET_NOT_A_NUMBER"},
        {"CHK2MIN=500\nCHK2MAX=300", "500", "CCT: ", "M_CHK_MIN_MUST_LESS_MAX"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        page.reset();
        writeSettings(QByteArray("[CHK_INFO]\n") + c.settings + "\n");
        TframeChecker& p = Page();
        p.SetDevice(device, 1, 0);
        services.Boxes.Shown.clear();
        Capture(p);
        EXPECT_EQ(services.Boxes.Shown, QStringList{QString::fromUtf8(c.named) + Text(c.key)});
        EXPECT_TRUE(dispatch.Sent.isEmpty());
        EXPECT_EQ(p.LastItem(), nullptr);
        EXPECT_EQ(p.lbChkResult->text(), "WAITING FOR START");
        const auto* focus = qobject_cast<QLineEdit*>(p.FocusTarget());
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(focus->text(), QString::fromUtf8(c.shown));
    }
    // Mended and locked again, the capture runs.
    TframeChecker& p = Page();
    p.sbtnChkLockClick();
    p.sMin[1]->setText("200");
    p.sbtnChkLockClick();
    ASSERT_TRUE(p.Locked());
    services.Boxes.Shown.clear();
    Capture(p);
    EXPECT_TRUE(services.Boxes.Shown.isEmpty()) << services.Boxes.Shown.join('|').toStdString();
    EXPECT_NE(p.LastItem(), nullptr);
}

// The capture runs on a worker: while a slow instrument measures, the
// window serves its events (a timer fires), the page's buttons are
// disabled and a second click starts nothing; the check that follows is
// the one a capture on the window thread gave.
TEST_F(CheckerTest, CaptureLeavesTheWindowServingEvents) {
    std::shared_ptr<SimSpectrometer> sim;
    TDevice* device = open("RX610T", &sim);
    ASSERT_NE(device, nullptr);
    TframeChecker& p = Page();
    p.SetDevice(device, 1, 0);
    setTerms({{2, "2800", "2920"}});
    THeldCommand held;
    sim->setObserver([&](std::uint16_t, int) { held.Hold(); });
    held.Arm();
    struct {
        int fired = 0;
        bool running = false, captureEnabled = true, lockEnabled = true, saveEnabled = true;
    } seen;
    // Fires once the window serves events again, while the instrument is
    // still held; then lets it answer.
    const QByteArray shots = qgetenv("LUMORA_SHOTS_DIR");
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (!held.Held() && !held.TimedOut()) return;
        timer.stop();
        ++seen.fired;
        seen.running = p.CaptureRunning();
        seen.captureEnabled = p.sbtnChkCapture->isEnabled();
        seen.lockEnabled = p.sbtnChkLock->isEnabled();
        seen.saveEnabled = p.sbtnSaveChk->isEnabled();
        p.sbtnChkCaptureClick();  // ignored while one runs
        // For a person: the page while the instrument measures.
        if (!shots.isEmpty())
            p.grab().save(QString::fromLocal8Bit(shots) + "/checker_during_capture.png");
        held.Release();
    });
    if (!shots.isEmpty()) {
        p.resize(1000, 700);
        p.show();
        QApplication::processEvents();
    }
    timer.start();
    Capture(p);
    sim->setObserver(nullptr);
    EXPECT_FALSE(held.TimedOut());
    EXPECT_EQ(seen.fired, 1);
    EXPECT_TRUE(seen.running);
    EXPECT_FALSE(seen.captureEnabled);
    EXPECT_FALSE(seen.lockEnabled);
    EXPECT_FALSE(seen.saveEnabled);
    EXPECT_EQ(dispatch.Sent.size(), 1);
    EXPECT_TRUE(p.sbtnChkCapture->isEnabled() && p.sbtnChkLock->isEnabled());
    ASSERT_NE(p.LastItem(), nullptr);
    EXPECT_EQ(p.Mark(2), TRowMark::Tick);
    EXPECT_EQ(p.lbChkResult->text(), "P A S S");
    EXPECT_EQ(services.Sounds.Beeps, (Beeps{{4000, 300}}));
    EXPECT_FALSE(p.CapturePending());
}

// A page closed while its capture runs takes no step afterwards; the late
// record is freed.
TEST_F(CheckerTest, PageClosedDuringACaptureTakesNoStep) {
    std::shared_ptr<SimSpectrometer> sim;
    TDevice* device = open("RX610T", &sim);
    ASSERT_NE(device, nullptr);
    TframeChecker& p = Page();
    p.SetDevice(device, 1, 0);
    THeldCommand held;
    sim->setObserver([&](std::uint16_t, int) { held.Hold(); });
    held.Arm();
    p.sbtnChkCaptureClick();
    EXPECT_TRUE(p.CaptureRunning());
    page.reset();
    held.Release();
    EXPECT_TRUE(WaitCaptureTasksIdle(20000));
    QCoreApplication::processEvents();
    sim->setObserver(nullptr);
    EXPECT_TRUE(services.Boxes.Shown.isEmpty()) << services.Boxes.Shown.join('|').toStdString();
    EXPECT_TRUE(services.Sounds.Beeps.isEmpty());
}

}  // namespace
