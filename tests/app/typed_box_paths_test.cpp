// Every way a typed value leaves its box, on the window with a simulated
// instrument on a German system: Tab and Shift+Tab take the typed text or
// refuse it as Enter does; a button that uses the log's schedule boxes leaves
// them showing what the run uses; a pair OK refuses changes nothing; a kept
// limit the page cannot read does not lock it. And the values read back:
// the Setting values an earlier version kept as typed, the ranges of the
// Setting values, and a Y limit put back into its box.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "app/box_window.h"
#include "app/capture/capture_tasks.h"
#include "app/fake_pages.h"
#include "app/program_pages.h"
#include "app/settings/app_settings.h"
#include "app/settings/ini_file.h"
#include "app/settings/sp_lang.h"
#include "app/window/main_window.h"
#include "app/window/window_wait.h"
#include "binning/bin_editor_rules.h"
#include "binning/checker_page.h"
#include "binning/checker_page_rules.h"
#include "binning/checker_rules.h"
#include "dialogs/settings_dialog.h"
#include "dialogs/settings_dialog_rules.h"
#include "log/frame_log.h"
#include "log/log_view_rules.h"
#include "pages/page_factory.h"
#include "pages/shared/enter_key.h"
#include "sim/sim_spectrometer.h"
#include "support/default_locale_scope.h"
#include "support/gui_fixture.h"
#include "support/sim_instruments.h"
#include "support/sim_window.h"
#include "support/typed_keys.h"

namespace {

QString english(const char* key) { return BuiltInEnglishMessage(QLatin1String(key)); }

class TypedBoxPaths : public TBoxWindowTest {
protected:
    QWidget* showPage(QWidget* TForm1::*sheet) {
        QWidget* page = (*form_).*sheet;
        form_->pcMain->setCurrentWidget(page);
        settle();
        return page;
    }
    template <typename T>
    T* child(QWidget* page, const char* name) {
        T* found = page->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void click(QAbstractButton* button) {
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }
    QString shown() const { return folders_.boxes.Shown.join(u'|'); }
};

// A capturing page's exposure box and the button that captures with it.
struct TExposureBox {
    const char* Page;
    QWidget* TForm1::*Sheet;
    const char* Box;
    const char* Manual;
    const char* Capture;
    const char* Stop;  // a run the capture starts is stopped by it
};

const TExposureBox kExposureBoxes[] = {
    {"view", &TForm1::fsVIEW, "cbExpTime", "sbtnManual", "sbtnCapture", nullptr},
    {"checker", &TForm1::fsCHECKER, "cbChkExpTime", "tbtnChkManual", "sbtnChkCapture", nullptr},
    {"binning", &TForm1::fsBIN, "cbBinExpTime", "tbtnBinManual", "sbtnBinCapture", nullptr},
    {"TM-30", &TForm1::fsTM30, "cbExpTime", "sbtnManual", "sbtnCapture", nullptr},
    {"transmission", &TForm1::fsTRANSMIT, "cbChkExpTime", "tbtnTranManual", "tbtnTemplate",
     nullptr},
    {"log", &TForm1::fsLOG, "cbExpTime", "tbtnLogManual", "tbtnLogGo", "tbtnLogStop"},
};

// Leaving an exposure box by Tab or Shift+Tab: "2.500" (2500 us on a German
// system) is taken as Enter takes it, and the capture then uses it; "9" (below
// the instrument's 300 us) is refused with its message and the time in force
// stays.
TEST_F(TypedBoxPaths, TabAndShiftTabTakeTheTypedTimeOrRefuseItAsEnterDoes) {
    const struct {
        const char* Name;
        Qt::Key Key;
    } ways[] = {{"Tab", Qt::Key_Tab}, {"Shift+Tab", Qt::Key_Backtab}};
    for (const TExposureBox& row : kExposureBoxes) {
        QWidget* page = showPage(row.Sheet);
        auto* box = child<QComboBox>(page, row.Box);
        auto* manual = child<QAbstractButton>(page, row.Manual);
        auto* capture = child<QAbstractButton>(page, row.Capture);
        ASSERT_TRUE(box && manual && capture) << row.Page;
        click(manual);
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(row.Page) + " " + row.Box + " left by " + way.Name);
            TypeIntoBox(box, QStringLiteral("1000"));
            settle();
            ASSERT_EQ(box->currentText(), QLatin1String("1000 us"));
            folders_.boxes.Shown.clear();
            TypeWithoutEnter(box, QStringLiteral("2.500"));
            QTest::keyClick(box, way.Key);
            settle();
            EXPECT_FALSE(box->hasFocus());
            EXPECT_TRUE(folders_.boxes.Shown.isEmpty()) << shown().toStdString();
            EXPECT_EQ(box->currentText(), QLatin1String("2500 us"));
            EXPECT_EQ(TextInForce(box), QLatin1String("2500 us"));
            const double clock = instrument_->clockSeconds();
            click(capture);
            for (int wait = 0; wait < 1000 && instrument_->clockSeconds() == clock; ++wait)
                QTest::qWait(10);
            EXPECT_EQ(instrument_->lastExposure(), 2500u);
            if (row.Stop) click(child<QAbstractButton>(page, row.Stop));

            folders_.boxes.Shown.clear();
            TypeWithoutEnter(box, QStringLiteral("9"));
            QTest::keyClick(box, way.Key);
            settle();
            EXPECT_TRUE(shown().startsWith(english("M_VIEW_WRONG_EXPORE_TIME")))
                << shown().toStdString();
            EXPECT_EQ(box->currentText(), QLatin1String("2500 us"));
        }
    }
}

// The log's schedule boxes: a text typed and not entered that Start takes is
// what the box shows after the click, and the next Start (nothing typed)
// runs the same schedule.
TEST_F(TypedBoxPaths, StartLeavesTheScheduleBoxesShowingWhatTheRunUses) {
    QWidget* page = showPage(&TForm1::fsLOG);
    auto* log = static_cast<TframeLog*>(form_->LogPage);
    auto* start = child<QAbstractButton>(page, "tbtnLogGo");
    auto* stop = child<QAbstractButton>(page, "tbtnLogStop");
    click(child<QAbstractButton>(page, "tbtnLogManual"));
    const struct {
        const char* Mode;
        const char* Box;
        const char* Typed;
    } rows[] = {
        {"srbPeriod", "cbLogInterval", "7"},
        {"srbPeriod", "cbLogTotalValue", "3"},
        {"srbCount", "cbCount", "5"},
        {"srbCount", "cbLogInterval", "4"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.Box) + " \"" + row.Typed + "\" in " + row.Mode);
        click(child<QAbstractButton>(page, row.Mode));
        auto* box = child<QComboBox>(page, row.Box);
        folders_.boxes.Shown.clear();
        TypeWithoutEnter(box, QLatin1String(row.Typed));
        click(start);
        ASSERT_TRUE(log->Running()) << shown().toStdString();
        const double interval = log->IntervalSeconds();
        const std::int32_t samples = log->SampleCount();
        EXPECT_EQ(box->currentText(), QLatin1String(row.Typed));
        EXPECT_EQ(TextInForce(box), QLatin1String(row.Typed));
        click(stop);
        EXPECT_EQ(box->currentText(), QLatin1String(row.Typed));
        click(start);
        ASSERT_TRUE(log->Running()) << shown().toStdString();
        EXPECT_EQ(log->IntervalSeconds(), interval);
        EXPECT_EQ(log->SampleCount(), samples);
        EXPECT_EQ(box->currentText(), QLatin1String(row.Typed));
        click(stop);
    }
}

// A click on a mode of the log takes the schedule's typed text as Enter
// does: the box shows what the schedule holds, and keeps it.
TEST_F(TypedBoxPaths, AModeClickLeavesTheScheduleBoxShowingTheSchedule) {
    QWidget* page = showPage(&TForm1::fsLOG);
    auto* log = static_cast<TframeLog*>(form_->LogPage);
    auto* box = child<QComboBox>(page, "cbLogInterval");
    for (const char* mode : {"srbCount", "srbPeriod"}) {
        SCOPED_TRACE(mode);
        TypeWithoutEnter(box, QStringLiteral("6"));
        click(child<QAbstractButton>(page, mode));
        EXPECT_EQ(box->currentText(), log->Schedule().Interval.Text);
        EXPECT_EQ(TextInForce(box), box->currentText());
        EXPECT_EQ(box->currentText(), QLatin1String("6"));
    }
}

// The transmission range: a start typed, the end box clicked, an end below
// it typed and OK: the pair is refused, and the range in force stays.
TEST_F(TypedBoxPaths, ARefusedRangePairChangesNothing) {
    QWidget* page = showPage(&TForm1::fsTRANSMIT);
    auto* startBox = child<QLineEdit>(page, "edtwave_start");
    auto* endBox = child<QLineEdit>(page, "edtwave_end");
    auto* ok = child<QAbstractButton>(page, "tbtnRangeSure");
    const QString start = startBox->text();
    const QString end = endBox->text();
    folders_.boxes.Shown.clear();
    TypeWithoutEnter(startBox, QStringLiteral("600"));
    QTest::mouseClick(endBox, Qt::LeftButton);
    settle();
    TypeWithoutEnter(endBox, QStringLiteral("500"));
    click(ok);
    EXPECT_TRUE(shown().contains(english("M_START_BELOW_END"))) << shown().toStdString();
    EXPECT_EQ(startBox->text(), start);
    EXPECT_EQ(endBox->text(), end);
    // Leaving the pair applies it once more: the range in force is the old one.
    startBox->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(startBox, Qt::Key_Return);
    settle();
    EXPECT_EQ(startBox->text(), start);
    EXPECT_EQ(endBox->text(), end);
}

// A kept limit the page cannot read (on a German system): Capture is refused, naming it; Term
// Lock then unlocks the terms so that the user can correct it.
class TypedBoxPathsUnreadLimit : public TypedBoxPaths {
protected:
    void keep() override {
        IniFile file(folders_.SettingsPath());
        ASSERT_TRUE(file.writeString(QLatin1String(kCheckerSection), TermMaxKey(2),
                                     QStringLiteral("3,000.5")));
    }
};

TEST_F(TypedBoxPathsUnreadLimit, TermLockUnlocksAfterTheRefusal) {
    QWidget* page = showPage(&TForm1::fsCHECKER);
    auto* checker = static_cast<TframeChecker*>(form_->CheckerPage);
    ASSERT_TRUE(checker->sMax[1]->isReadOnly());
    folders_.boxes.Shown.clear();
    click(child<QAbstractButton>(page, "sbtnChkCapture"));
    EXPECT_TRUE(shown().contains(english("M_SET_NOT_A_NUMBER"))) << shown().toStdString();
    folders_.boxes.Shown.clear();
    click(checker->sbtnChkLock);
    EXPECT_TRUE(folders_.boxes.Shown.isEmpty()) << shown().toStdString();
    EXPECT_FALSE(checker->sMax[1]->isReadOnly());
    // Unlocked, the limit is corrected and locked again.
    TypeWithoutEnter(checker->sMax[1], QStringLiteral("3.000"));
    click(checker->sbtnChkLock);
    EXPECT_TRUE(folders_.boxes.Shown.isEmpty()) << shown().toStdString();
    EXPECT_TRUE(checker->sMax[1]->isReadOnly());
}

// The Setting values in the file: this version marks the ones it keeps in
// the one kept form; without the mark a value is an earlier version's typed
// text, read as typed on this system, and one that another system reads as
// another number is named to the user.
TEST(TypedBoxPathsKept, SettingValuesAnEarlierVersionKeptAreReadAsTyped) {
    const struct {
        const char* File;
        const char* System;
        const char* Key;
        const char* Shown;  // in the dialog's box
        bool Named;
        bool TwoWays;
    } cases[] = {
        {"MAX_TIME=10.000", "de_DE", "MAX_TIME", "10.000", true, true},
        {"MAX_TIME=1,000", "en_US", "MAX_TIME", "1,000", true, true},
        {"MAX_TIME=10.000", "en_US", "MAX_TIME", "10.000", true, true},  // 10 ms
        {"AVG_TIMES=1.000", "de_DE", "AVG_TIMES", "1", true, false},     // 1000: beyond 50
        {"AVG_TIMES=1,000", "en_US", "AVG_TIMES", "1", true, false},
        {"AVG_TIMES=12", "de_DE", "AVG_TIMES", "12", false, false},
        {"FREQ=59.90", "de_DE", "FREQ", "59,90", false, false},
        {"FREQ=2.000,5", "de_DE", "FREQ", "2.000,5", false, false},
        {"NUMBER_FORM=1\nMAX_TIME=10000", "de_DE", "MAX_TIME", "10.000", false, false},
        {"NUMBER_FORM=1\nMAX_TIME=1.000", "de_DE", "MAX_TIME", "1,000", false, false},
        {"NUMBER_FORM=1\nFREQ=2000.5", "en_US", "FREQ", "2,000.5", false, false},
        {"NUMBER_FORM=1\nFREQ=2.000,5", "de_DE", "FREQ", "60", true, false},
        {"AVG_TIMES=0", "de_DE", "AVG_TIMES", "1", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.File) + " read on " + c.System);
        TAppFolders folders;
        {
            IniFile file(folders.SettingsPath());
            const QStringList lines = QString::fromLatin1(c.File).split(u'\n');
            for (const QString& line : lines)
                ASSERT_TRUE(file.writeString(QStringLiteral("SETTING"), line.section(u'=', 0, 0),
                                             line.section(u'=', 1)));
        }
        const TDefaultLocaleScope system{QLocale(QLatin1String(c.System))};
        TSettingsEntry entry;
        const auto unread = TSettingsDialogRules::LoadStoredTexts(entry);
        const QString key = QLatin1String(c.Key);
        const QString box = key == u"FREQ"       ? entry.Frequency
                            : key == u"MAX_TIME" ? entry.MaxTime
                                                 : entry.Averaging;
        EXPECT_EQ(box, QLatin1String(c.Shown));
        ASSERT_EQ(unread.size(), c.Named ? 1 : 0);
        if (c.Named) {
            EXPECT_EQ(unread[0].Key, key);
            EXPECT_EQ(unread[0].TwoWays, c.TwoWays);
            const QString text = TSettingsDialogRules::UnreadSettingText(
                unread[0], QStringLiteral("Caption"),
                [](const QString& k) { return BuiltInEnglishMessage(k); });
            EXPECT_TRUE(text.contains(QLatin1String(c.Shown))) << text.toStdString();
        }
    }
    // What this version writes it reads back on every system, unnamed.
    TAppFolders folders;
    {
        const TDefaultLocaleScope system{QLocale(QStringLiteral("de_DE"))};
        TSettingsDialogRules::SaveStoredTexts(
            {QStringLiteral("12"), QStringLiteral("50"), QStringLiteral("10.000"), {}, {}, {}, {}});
    }
    const IniFile file(folders.SettingsPath());
    EXPECT_EQ(file.readString(QStringLiteral("SETTING"), QStringLiteral("NUMBER_FORM"), "?"), "1");
    const TDefaultLocaleScope system{QLocale(QStringLiteral("en_US"))};
    TSettingsEntry entry;
    EXPECT_TRUE(TSettingsDialogRules::LoadStoredTexts(entry).isEmpty());
    EXPECT_EQ(entry.MaxTime, "10,000");
}

// The ranges of the Setting values: a frequency beyond 10000 Hz by a
// fraction is refused, on every system's form; Average Times takes 1 to 50.
TEST(TypedBoxPathsKept, SettingRangesAreCheckedOnTheNumberTyped) {
    const struct {
        const char* System;
        const char16_t* Frequency;
        const char16_t* Averaging;
        const char* Refused;  // null: taken
    } cases[] = {
        {"ru_RU", u"10\u00a0000,9", u"1", "Frequency"},
        {"de_DE", u"10.000,9", u"1", "Frequency"},
        {"en_US", u"10,000.9", u"1", "Frequency"},
        {"de_DE", u"10.000", u"1", nullptr},
        {"de_DE", u"0,9", u"1", "Frequency"},
        {"de_DE", u"60", u"50", nullptr},
        {"de_DE", u"60", u"51", "Averaging"},
        {"de_DE", u"60", u"2147483647", "Averaging"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.Frequency).toStdString() + " Hz, " +
                     QString::fromUtf16(c.Averaging).toStdString() + " times on " + c.System);
        const TDefaultLocaleScope system{QLocale(QLatin1String(c.System))};
        const TSettingsEntry entry{QString::fromUtf16(c.Averaging),
                                   QString::fromUtf16(c.Frequency),
                                   QStringLiteral("500"),
                                   QStringLiteral("1"),
                                   QStringLiteral("1"),
                                   QStringLiteral("0"),
                                   QStringLiteral("0")};
        QString field;
        bool notNumber = true;
        const auto values = ParseSettingsEntry(entry, &field, &notNumber);
        EXPECT_EQ(values.has_value(), c.Refused == nullptr);
        if (c.Refused) {
            EXPECT_EQ(field, QLatin1String(c.Refused));
            EXPECT_FALSE(notNumber);
        }
    }
    EXPECT_EQ(SettingsFieldRange(QStringLiteral("Averaging")).second,
              QString::number(kMaxAveraging));
}

// A Y limit put back into the log's box after a refusal is shown in the
// form the box reads back as the same value (no exponent).
TEST(TypedBoxPathsKept, AYLimitPutBackIsOneTheBoxReads) {
    const TDefaultLocaleScope system{QLocale(QStringLiteral("de_DE"))};
    for (const double value : {1e-5, 1e16, -2.5e-7, 123456.75, 0.1, 3e38}) {
        SCOPED_TRACE(value);
        const QString text = LogYText(value);
        EXPECT_FALSE(text.contains(u'e') || text.contains(u'E')) << text.toStdString();
        const std::optional<double> read = LogTypedYValue(text);
        ASSERT_TRUE(read.has_value()) << text.toStdString();
        EXPECT_EQ(*read, value) << text.toStdString();
    }
    EXPECT_EQ(LogYText(1e-5), "0,00001");
}

// Refusals name the range of a number that is one: a kept Average Times of
// 0, a 40-digit checker limit, an ellipse name "2.699" (2699 on a German
// system).
TEST(TypedBoxPathsKept, ARefusedNumberIsToldItsRange) {
    const TDefaultLocaleScope system{QLocale(QStringLiteral("de_DE"))};
    {
        TAppFolders folders;
        IniFile file(folders.SettingsPath());
        ASSERT_TRUE(file.writeString(QStringLiteral("SETTING"), QStringLiteral("AVG_TIMES"),
                                     QStringLiteral("0")));
        TSettingsEntry entry;
        const auto unread = TSettingsDialogRules::LoadStoredTexts(entry);
        ASSERT_EQ(unread.size(), 1);
        const QString text = TSettingsDialogRules::UnreadSettingText(
            unread[0], QStringLiteral("Average Times"),
            [](const QString& k) { return BuiltInEnglishMessage(k); });
        EXPECT_TRUE(text.contains(QLatin1String("Allowed: 1 to 50."))) << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String("no number"))) << text.toStdString();
    }
    {
        TCheckerPageRules rules{[](const QString& key) { return key; }};
        std::array<TCheckerTerm, kCheckerRows> terms;
        for (TCheckerTerm& term : terms) term = {true, QStringLiteral("0"), QStringLiteral("1")};
        terms[1].Max = QStringLiteral("1") + QString(39, u'0');
        rules.TakeTerms(terms);
        rules.LockClicked();  // unlocked
        const QString refusal = rules.LockClicked().Refusal.Notice.Text;
        EXPECT_TRUE(refusal.contains(QLatin1String("M_OUT_OF_RANGE"))) << refusal.toStdString();
        EXPECT_FALSE(refusal.contains(QLatin1String("M_SET_NOT_A_NUMBER")))
            << refusal.toStdString();
    }
    {
        TBinEditorTable table;
        BinEllipseTexts edits{u"2.699", u"0.4476", u"0.4075", u"0.0094", u"0.004", u"53.1"};
        const QString text = BinEditNoticeText(table.AddEllipse(edits), [](const QString& key) {
            return key == u"M_OUT_OF_RANGE" ? QStringLiteral("Out of range.") : key;
        });
        EXPECT_EQ(text, "Out of range.(lbElpsName.Caption 2700~8000)");
    }
}

// The checker's result file holds its numbers in one form every system
// reads, without the system's digit groups.
TEST(TypedBoxPathsKept, TheCheckerResultFileWritesNumbersInOneForm) {
    const TDefaultLocaleScope system{QLocale(QStringLiteral("de_DE"))};
    TCheckerPageRules rules{[](const QString& key) { return key; }};
    std::array<TCheckerTerm, kCheckerRows> terms;
    terms[0] = {true, QStringLiteral("1.200"), QStringLiteral("2.000,5")};
    rules.TakeTerms(terms);
    const TCheckerResult file = rules.ResultFile(QString());
    ASSERT_FALSE(file.Rows.empty());
    EXPECT_EQ(file.Rows[0].Min, "1200");
    EXPECT_EQ(file.Rows[0].Max, "2000.5");
}

// Escape in the Setting dialog is its Cancel: the typed value goes, the
// values as shown stay.
TEST(TypedBoxPathsKept, EscapeInTheSettingDialogIsCancel) {
    TAppFolders folders;
    TAppSettings settings;
    settings.Language = QStringLiteral("ENG");
    settings.Frequency = 60;
    TfmSet dialog(nullptr, nullptr, &settings);
    QTimer::singleShot(0, &dialog, [&] {
        const QString shown = dialog.edtFreqSet->text();
        TypeWithoutEnter(dialog.edtFreqSet, QStringLiteral("50"));
        QTest::keyClick(dialog.edtFreqSet, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.edtFreqSet->text(), shown);
    });
    EXPECT_FALSE(dialog.ShowModal());
    EXPECT_EQ(settings.Frequency, 60);
}

// A capture's wait has a Cancel, and Escape in the wait window is that
// Cancel (without a Cancel, Escape does nothing).
TEST(TypedBoxPathsKept, EscapeIsTheCancelOfAWait) {
    EnsureApplication();
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "with a Cancel" : "without a Cancel");
        TWaitDialog wait(nullptr);
        if (cancel) wait.ShowCancel();
        std::atomic<bool> stop{false};
        int ticks = 0;
        RunOffWindowThread(
            [&stop] {
                while (!stop.load()) QThread::msleep(5);
            },
            {.Progress = &wait,
             .ShowAfterMs = 0,
             .Tick =
                 [&] {
                     if (++ticks == 1) QTest::keyClick(&wait, Qt::Key_Escape);
                     if (wait.CancelAsked() || ticks > 5) stop.store(true);
                 },
             .TickMs = 10});
        EXPECT_EQ(wait.CancelAsked(), cancel);
    }
}

}  // namespace
