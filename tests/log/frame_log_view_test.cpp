// The data-logging page's quantities and chart view: columns from the
// settings file, series check boxes and colours, the unit switch, marks,
// the value axis (fit or fixed, typed and chosen limits) and the record
// window, on the page itself.
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>
#include <QValueAxis>
#include <functional>
#include <utility>

#include "app/dialogs.h"
#include "app/settings/sp_lang.h"
#include "device/device.h"
#include "dialogs/switch_button.h"
#include "log/log_chart.h"
#include "log/log_page_fixture.h"
#include "support/typed_keys.h"

namespace {

// A column dialog that commits whatever the test writes into the file.
class TCommittingColumns final : public TColumnSetupDialog {
public:
    void Hide() override {}
    void SetupKind(std::uint32_t kind) override { Kinds << static_cast<int>(kind); }
    void SetDeviceItems(std::uint32_t, bool unitFlag, const QByteArray*, bool) override {
        UnitFlags << unitFlag;
    }
    int ShowModal() override {
        if (OnShow) OnShow();
        return 1;
    }
    bool TakeCommitFlag() override { return std::exchange(Commit, false); }
    QList<int> Kinds;
    QList<bool> UnitFlags;
    std::function<void()> OnShow;
    bool Commit = true;
};

class LogViewTest : public LogPageFixture, public ::testing::Test {
protected:
    // The messages in English from the program's language file.
    LogViewTest() {
        qputenv("LUMORA_RESOURCE_DIR", LUMORA_SOURCE_DIR "/resources");
        lang.OpenFiles();
        context.Lang = &lang;
    }
    ~LogViewTest() override {
        page.reset();
        qunsetenv("LUMORA_RESOURCE_DIR");
    }
    void WriteIni(const QByteArray& text) {
        QFile f(config.filePath(QStringLiteral("tivon.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QByteArray ReadIni() {
        QFile f(config.filePath(QStringLiteral("tivon.ini")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList Labels() {
        QStringList out;
        for (QLabel* l : Page().lLogV) out << l->text();
        return out;
    }
    QStringList Shown() {
        QStringList out;
        for (const QLineSeries* s : Page().LogChart()->QuantitySeries())
            if (s->isVisible()) out << s->name();
        return out;
    }
    std::pair<double, double> YRange() {
        const QValueAxis* y = Page().LogChart()->AxisY();
        return {y->min(), y->max()};
    }
    // Typed into an editable box, then Enter, with the keys the window sends.
    static void TypeEnter(QComboBox* box, const QString& text) { TypeIntoBox(box, text); }
    // The page made with a column dialog of the test's own.
    TframeLog& PageWith(std::shared_ptr<TColumnSetupDialog> dialog) {
        TLogPageServices s;
        s.Timing = &timing;
        s.Now = [this] { return now; };
        s.ColumnDialog = std::move(dialog);
        page = std::make_unique<TframeLog>(context, nullptr, s);
        return *page;
    }
    TDevice device;
    TSpLang lang;
};

TEST_F(LogViewTest, ColumnsFromTheSettingsFileWithTheUnitSwapWrittenBack) {
    WriteIni("[LOG_INFO]\nCOLUMN2=Lv\nCOLUMN4=LUX(lx)\n[PFD_INFO]\nCOLUMN3=LUX\n");
    TframeLog& p = Page();
    p.SetDevice(&device, 1, 0);  // an illuminance instrument
    EXPECT_EQ(Labels(), QStringList({"x", "LUX", "u'", "LUX", "CCT", "PPFD", "PFD-FR", "LUX",
                                     "PFD-G", "PFD-R"}));
    EXPECT_EQ(ReadIni(), "[LOG_INFO]\nCOLUMN2=LUX\nCOLUMN4=LUX(lx)\n[PFD_INFO]\nCOLUMN3=LUX\n");
    // One series per name: the later "LUX" rows drive the first one's
    // series, and the last of them (on the umol half) hides it until the
    // shown half is applied again after a sample.
    EXPECT_EQ(p.LogChart()->QuantitySeries().size(), 8u);
    EXPECT_EQ(Shown(), QStringList({"x", "u'", "CCT"}));
    p.ShowCheckedSeries(true);
    EXPECT_EQ(Shown(), QStringList({"x", "LUX", "u'", "CCT"}));
    p.SetDevice(&device, 0, 0);  // a luminance instrument
    EXPECT_EQ(Labels()[1], "Lv");
    EXPECT_EQ(Labels()[7], "Lv");
    EXPECT_EQ(ReadIni(), "[LOG_INFO]\nCOLUMN2=Lv\nCOLUMN4=LUX(lx)\n[PFD_INFO]\nCOLUMN3=Lv\n");
}

TEST_F(LogViewTest, CheckBoxesColoursAndTheUnitSwitch) {
    TframeLog& p = Page();
    p.SetDevice(&device, 1, 0);
    EXPECT_EQ(Labels(), QStringList({"x", "y", "u'", "v'", "CCT", "PPFD", "PFD-FR", "PFD-B",
                                     "PFD-G", "PFD-R"}));
    p.scbLogV[1]->click();  // "y" off
    EXPECT_EQ(Shown(), QStringList({"x", "u'", "v'", "CCT"}));
    p.scbLogV[7]->click();   // "PFD-B" off, on the hidden half
    p.sModeSwitch->click();  // the umol half
    EXPECT_FALSE(p.panel_milliWatts->isVisibleTo(&p));
    EXPECT_TRUE(p.panel_umol->isVisibleTo(&p));
    EXPECT_EQ(Shown(), QStringList({"PPFD", "PFD-FR", "PFD-G", "PFD-R"}));
    // Colour panel: the dialog starts at the panel's colour; OK recolours both.
    rec.Colors.Next = QColor(0x12, 0x34, 0x56);
    p.spLogVClick(5);
    ASSERT_EQ(rec.Colors.Offered.size(), 1);
    EXPECT_EQ(rec.Colors.Offered[0], QColor(0x8F, 0xC3, 0x1F));
    EXPECT_EQ(p.LogChart()->FindSeries("PPFD")->color(), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(p.spLogV[5]->palette().color(QPalette::Window), QColor(0x12, 0x34, 0x56));
    rec.Colors.Next.reset();  // cancelled: nothing changes
    p.spLogVClick(5);
    EXPECT_EQ(p.LogChart()->FindSeries("PPFD")->color(), QColor(0x12, 0x34, 0x56));
    EXPECT_TRUE(rec.Boxes.Shown.isEmpty()) << rec.Boxes.Shown.join('|').toStdString();
}

TEST_F(LogViewTest, ColumnDialogRereadsTheColumnsAndMarksKeepTheirState) {
    auto dialog = std::make_shared<TCommittingColumns>();
    TframeLog& p = PageWith(dialog);
    p.SetDevice(&device, 0, 0);
    p.ssbMark->click();  // marks on: every quantity series shows its values
    EXPECT_TRUE(p.ssbMark->isChecked());
    EXPECT_FALSE(p.Series2->pointLabelsVisible());  // the form's own series is left alone
    EXPECT_TRUE(p.LogChart()->SeriesMarksShown(p.LogChart()->FindSeries("CCT")));
    dialog->OnShow = [this] { WriteIni("[LOG_INFO]\nCOLUMN5=CRI\n"); };
    p.ssbLOGlist->click();
    EXPECT_EQ(dialog->Kinds, QList<int>{2});  // the mW/m2 half is shown
    EXPECT_EQ(dialog->UnitFlags, QList<bool>{false});
    EXPECT_EQ(Labels()[4], "CRI");
    EXPECT_EQ(p.LogChart()->FindSeries("CCT"), nullptr);
    EXPECT_TRUE(p.LogChart()->SeriesMarksShown(p.LogChart()->FindSeries("CRI")));
    EXPECT_TRUE(p.ssbMark->isChecked());
    p.ssbMark->click();
    EXPECT_FALSE(p.LogChart()->SeriesMarksShown(p.LogChart()->FindSeries("CRI")));
    p.sModeSwitch->click();
    dialog->Commit = false;  // cancelled: nothing is read again
    p.ssbLOGlist->click();
    EXPECT_EQ(dialog->Kinds, (QList<int>{2, 8}));
    EXPECT_EQ(Labels()[4], "CRI");
}

TEST_F(LogViewTest, FixedValueAxisChosenAndTypedLimits) {
    TframeLog& p = Page();
    p.SetDevice(&device, 1, 0);
    EXPECT_TRUE(p.LogChart()->YAutomatic());
    EXPECT_FALSE(p.cbLogtmMinValue->isEnabled());
    EXPECT_EQ(p.cbLogtmMinValue->currentText(), "0");
    EXPECT_EQ(p.cbLogtmMaxValue->currentText(), "1");
    p.srbABS->click();
    EXPECT_FALSE(p.LogChart()->YAutomatic());
    EXPECT_TRUE(p.cbLogtmMinValue->isEnabled());
    EXPECT_EQ(YRange(), std::make_pair(0.0, 1.0));
    // Min 5 and max 1 from the lists: the max box refuses and goes back.
    p.YBoxEnter(p.cbLogtmMaxValue);
    p.cbLogtmMinValue->setCurrentIndex(p.cbLogtmMinValue->findText("5"));
    p.cbLogtmMinValueCloseUp();  // refused too: 5 is not below 1
    EXPECT_EQ(rec.Boxes.Shown.size(), 1);
    p.cbLogtmMinValue->setCurrentIndex(0);
    p.cbLogtmMaxValue->setCurrentIndex(p.cbLogtmMaxValue->findText("100"));
    p.cbLogtmMaxValueCloseUp();
    EXPECT_EQ(YRange(), std::make_pair(0.0, 100.0));
    p.YBoxEnter(p.cbLogtmMaxValue);
    p.cbLogtmMinValue->setCurrentIndex(p.cbLogtmMinValue->findText("500"));
    p.cbLogtmMinValueCloseUp();
    ASSERT_EQ(rec.Boxes.Shown.size(), 2);
    EXPECT_TRUE(rec.Boxes.Shown.back().endsWith("Every minimum must be less than its maximum."))
        << rec.Boxes.Shown.back().toStdString();
    EXPECT_EQ(p.cbLogtmMinValue->currentText(), "0");  // back to the entry it had
    p.cbLogtmMaxValue->setCurrentIndex(0);             // max 0 is not above min 0
    p.cbLogtmMaxValueCloseUp();
    EXPECT_TRUE(rec.Boxes.Shown.back().endsWith("Every maximum must be greater than its minimum."))
        << rec.Boxes.Shown.back().toStdString();
    EXPECT_EQ(p.cbLogtmMaxValue->currentText(), "100");
    // Typed limits: -5 is a minimum; "5a", "-" and "-abc" are no numbers.
    p.YBoxEnter(p.cbLogtmMinValue);
    TypeEnter(p.cbLogtmMinValue, "-5");
    EXPECT_EQ(YRange(), std::make_pair(-5.0, 100.0));
    for (const char* bad : {"5a", "-", "-abc", "--5"}) {
        TypeEnter(p.cbLogtmMinValue, bad);
        EXPECT_EQ(YRange(), std::make_pair(-5.0, 100.0)) << bad;
        EXPECT_EQ(p.cbLogtmMinValue->currentText(), "-5") << bad;
    }
    TypeEnter(p.cbLogtmMaxValue, "-10");  // not above the minimum
    EXPECT_EQ(YRange(), std::make_pair(-5.0, 100.0));
    EXPECT_EQ(p.cbLogtmMaxValue->currentText(), "100");
    p.srbFIT->click();
    EXPECT_TRUE(p.LogChart()->YAutomatic());
    EXPECT_FALSE(p.cbLogtmMaxValue->isEnabled());
}

// Enter typed into the focused boxes, as the window hands the keys on, on a
// system writing 1.5 and on one writing 1,5: a Y limit takes a decimal point
// or a decimal comma at once, a text that is no number is refused with its
// message, and a typed interval is checked at once.
TEST_F(LogViewTest, EnterInTheTypedBoxesTakesOrRefusesTheValue) {
    for (const char* format : {"en_US", "de_DE"}) {
        SCOPED_TRACE(format);
        const TNumberFormat numbers(format);
        page.reset();
        rec.Boxes.Shown.clear();
        TframeLog& p = Page();
        p.SetDevice(&device, 1, 0);
        p.srbABS->click();
        TypeIntoBox(p.cbLogtmMinValue, "0.25");
        EXPECT_EQ(YRange(), std::make_pair(0.25, 1.0));
        TypeIntoBox(p.cbLogtmMinValue, "0,5");
        EXPECT_EQ(YRange(), std::make_pair(0.5, 1.0));
        TypeIntoBox(p.cbLogtmMaxValue, "2,5");
        EXPECT_EQ(YRange(), std::make_pair(0.5, 2.5));
        EXPECT_TRUE(rec.Boxes.Shown.isEmpty()) << rec.Boxes.Shown.join('|').toStdString();
        TypeIntoBox(p.cbLogtmMinValue, "abc");
        ASSERT_EQ(rec.Boxes.Shown.size(), 1);
        EXPECT_EQ(rec.Boxes.Shown.back(), "Warning: Not a number. Please enter a number.");
        // The limit in force written back with the system's separator.
        EXPECT_EQ(p.cbLogtmMinValue->currentText(), std::string(format) == "de_DE" ? "0,5" : "0.5");
        EXPECT_EQ(YRange(), std::make_pair(0.5, 2.5));
        TypeIntoBox(p.cbLogInterval, "abc");
        ASSERT_EQ(rec.Boxes.Shown.size(), 2);
        EXPECT_EQ(rec.Boxes.Shown.back(), "Warning: Not a number. Please enter a number.");
        EXPECT_EQ(p.cbLogInterval->currentText(), p.cbLogInterval->itemText(0));
    }
}

TEST_F(LogViewTest, HiddenRecordWindowBoxAndBars) {
    TframeLog& p = Page();
    p.SetDevice(&device, 1, 0);
    TypeEnter(p.cbLogtmHMaxValue, "50");
    EXPECT_EQ(p.LogChart()->GetXMax(), 50);
    TypeEnter(p.cbLogtmHMaxValue, "1");
    EXPECT_EQ(p.LogChart()->GetXMax(), 50);
    ASSERT_FALSE(rec.Boxes.Shown.isEmpty());
    EXPECT_EQ(p.cbLogtmHMaxValue->currentText(), "50");
    p.cbLogtmHMaxValue->setCurrentIndex(p.cbLogtmHMaxValue->findText("40"));
    p.cbLogtmHMaxValueCloseUp();
    EXPECT_EQ(p.LogChart()->GetXMax(), 40);
    p.strbLogHRange->setValue(75);  // records 30..40, shift bar 1..4 at its end
    EXPECT_EQ(p.strbLogHShift->maximum(), 4);
    EXPECT_EQ(p.strbLogHShift->value(), 4);
    EXPECT_EQ(p.LogChart()->XMin(), 31);  // the shift bar's end: the last part
    p.strbLogHShift->setValue(2);
    EXPECT_EQ(p.LogChart()->XMin(), 9);
    EXPECT_EQ(p.LogChart()->GetXMax(), 18);
}

}  // namespace
