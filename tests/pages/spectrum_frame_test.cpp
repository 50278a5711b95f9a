#include "pages/spectrum/spectrum_frame.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLineSeries>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QValueAxis>

#include "app/settings/ini_file.h"
#include "app/settings/sp_lang.h"
#include "colour/photometry.h"
#include "dialogs/plant_dialogs.h"
#include "dialogs/switch_button.h"
#include "pages/shared/elided_label.h"
#include "sptm_fixture.h"
#include "support/pages_fixture.h"
#include "support/recording_services.h"
#include "support/typed_keys.h"

namespace {

// Mouse and key events as the window system delivers them.
void SendMouse(QWidget* w, QEvent::Type type, QPoint at) {
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, QPointF(at), QPointF(w->mapToGlobal(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}
void Click(QWidget* w, QPoint at) {
    SendMouse(w, QEvent::MouseButtonPress, at);
    SendMouse(w, QEvent::MouseButtonRelease, at);
}

class FrameTest : public ::testing::Test {
protected:
    FrameTest() {
        frame.resize(900, 600);
        frame.Bind(&store, nullptr, nullptr);
        frame.SetPlantDialog(&plantDialog);
    }
    TOmlexSptm& Sptm() { return *frame.Sptm(); }
    std::pair<double, double> AxisY() { return {Sptm().AxisY()->min(), Sptm().AxisY()->max()}; }
    TSPTankItem* Add(std::unique_ptr<TSPTankItem> item) {
        TSPTankItem* kept = store.Add(std::move(item));
        frame.AddItem(kept);
        return kept;
    }
    void Choose(const QString& text) {
        const int i = frame.cbSptmMaxValue->findText(text);
        ASSERT_GE(i, 0);
        frame.cbSptmMaxValue->setCurrentIndex(i);
        emit frame.cbSptmMaxValue->activated(i);
    }
    // Focus on the box (its text remembered), the text typed over, Enter:
    // the keys go to the box, as the window sends them.
    void Type(const QString& text) {
        frame.cbSptmMaxValueEnter();
        TypeIntoBox(frame.cbSptmMaxValue, text);
    }
    double PeakTop() { return Sptm().FindMarker("Peak")->Series->points().back().y(); }
    // The plant dialog answers with the curve `index` (or Close for -1).
    void AnswerPlantDialog(int index) {
        QTimer::singleShot(0, [this, index] {
            if (index < 0) {
                plantDialog.btcloseClick();
                return;
            }
            plantDialog.plantItems->button(index)->setChecked(true);
            plantDialog.btokClick();
        });
    }

    bool app = (EnsureApplication(), true);
    TRecordedServices services;
    TSPTankQMgr store;
    TPlantSet plantDialog;
    TfrmSptm frame;
};

// The list and axis after binding and through ABS, the list and typed maxima.
TEST_F(FrameTest, MaximumListAndTypedMaxima) {
    EXPECT_EQ(frame.cbSptmMaxValue->count(), 37);
    EXPECT_EQ(frame.cbSptmMaxValue->itemText(8), "90");
    EXPECT_EQ(frame.cbSptmMaxValue->itemText(9), "100");
    EXPECT_EQ(frame.cbSptmMaxValue->itemText(36), "100000");
    EXPECT_EQ(frame.cbSptmMaxValue->currentText(), "20");
    EXPECT_FALSE(frame.cbSptmMaxValue->isEnabled());
    EXPECT_EQ(Sptm().Mode, kSptmRel);
    EXPECT_EQ(AxisY(), std::make_pair(0.0, 1.0));
    EXPECT_EQ(Sptm().AxisY()->titleText(), "");
    EXPECT_EQ(Sptm().AxisX()->titleText(), "Wavelength (nm)");

    frame.ssbABS->click();
    EXPECT_EQ(Sptm().Mode, kSptmAbs);
    EXPECT_TRUE(frame.cbSptmMaxValue->isEnabled());
    EXPECT_EQ(AxisY(), std::make_pair(0.0, 21.0));
    EXPECT_EQ(Sptm().AxisY()->titleText(), "mWm-2");
    Choose("500");
    EXPECT_EQ(AxisY(), std::make_pair(0.0, 500.0));
    Type("750");
    EXPECT_EQ(AxisY(), std::make_pair(0.0, 750.0));
    EXPECT_TRUE(services.Boxes.Shown.isEmpty());
    // Refused texts: the message of their fault (no number, or a number
    // that is not positive or too large), the text of before, the axis kept.
    const std::pair<QString, const char*> refused[] = {
        {"abc", "M_NOT_A_NUMBER"},
        {"nan", "M_NOT_A_NUMBER"},
        {"1e999", "M_NOT_A_NUMBER"},
        {"-", "M_NOT_A_NUMBER"},
        {QString(100, QLatin1Char('9')), "M_NOT_A_NUMBER"},
        {"-5", "M_VIEW_INPUT_POSITIVE_INTEGER"},
        {"0", "M_VIEW_INPUT_POSITIVE_INTEGER"},
        {"1e3", "M_NOT_A_NUMBER"},
        {"1" + QString(39, QLatin1Char('0')), "M_VIEW_INPUT_POSITIVE_INTEGER"}};
    for (const auto& [text, key] : refused) {
        SCOPED_TRACE(text.toStdString());
        services.Boxes.Shown.clear();
        Type(text);
        EXPECT_EQ(services.Boxes.Shown, QStringList{LanguageMessage(nullptr, key, "ENG")});
        EXPECT_EQ(frame.cbSptmMaxValue->currentText(), "750");
        EXPECT_EQ(AxisY(), std::make_pair(0.0, 750.0));
    }
    EXPECT_NE(LanguageMessage(nullptr, "M_VIEW_INPUT_POSITIVE_INTEGER", "ENG"),
              QString::fromUtf16(kMissingMessageText));
    // The box keeps the focus between two Enters: a refusal after a taken
    // maximum shows that one, the axis's, not the text the box had before it.
    Type("600");
    TypeIntoBox(frame.cbSptmMaxValue, "500");
    EXPECT_EQ(AxisY(), std::make_pair(0.0, 500.0));
    services.Boxes.Shown.clear();
    TypeIntoBox(frame.cbSptmMaxValue, "abc");
    EXPECT_EQ(services.Boxes.Shown, QStringList{LanguageMessage(nullptr, "M_NOT_A_NUMBER", "ENG")});
    EXPECT_EQ(frame.cbSptmMaxValue->currentText(), "500");
    EXPECT_EQ(AxisY(), std::make_pair(0.0, 500.0));
    // A decimal comma or point, on a system writing either.
    for (const char* format : {"de_DE", "en_US"}) {
        const TNumberFormat numbers(format);
        Type("1250,5");
        EXPECT_EQ(AxisY(), std::make_pair(0.0, 1250.5)) << format;
        Type("750.25");
        EXPECT_EQ(AxisY(), std::make_pair(0.0, 750.25)) << format;
    }
    // 20 chosen again while in ABS: exactly 20.
    Choose("20");
    EXPECT_EQ(AxisY(), std::make_pair(0.0, 20.0));
    frame.ssbREL->click();
    EXPECT_FALSE(frame.cbSptmMaxValue->isEnabled());
    EXPECT_EQ(AxisY(), std::make_pair(0.0, 1.0));
    EXPECT_TRUE(frame.RelActive());
}

// FIT over the items, the Peak line with the peak display on, and ABS after
// a FIT of 35 keeping the Peak line at 35.
// The scaling buttons show the chart's mode: the list filled again puts the
// chart in REL, and REL is the button pressed; a frame with no chart yet
// keeps REL pressed whatever is clicked.
TEST_F(FrameTest, TheScalingButtonsShowTheChartsMode) {
    frame.ssbABS->click();
    ASSERT_EQ(Sptm().Mode, kSptmAbs);
    frame.FillMaxValueList();
    EXPECT_EQ(Sptm().Mode, kSptmRel);
    EXPECT_TRUE(frame.ssbREL->isChecked());
    EXPECT_FALSE(frame.ssbABS->isChecked());
    TfrmSptm unbound;
    unbound.ssbABS->click();
    EXPECT_TRUE(unbound.ssbREL->isChecked());
    EXPECT_FALSE(unbound.ssbABS->isChecked());
}

TEST_F(FrameTest, FitAndThePeakLine) {
    TSPTankItem* a = Add(MakeGaussItem("a", 480, 20, 12));
    TSPTankItem* b = Add(MakeGaussItem("b", 610, 20, 35));
    a->State = 0;
    b->State = 0;  // nothing checked: the largest of all
    EXPECT_EQ(Sptm().FindMarker("Peak")->Shown, 0);
    EXPECT_TRUE(frame.slbPeak->isHidden());
    frame.sSliderShowPeak->click();
    EXPECT_TRUE(frame.ShowPeak());
    EXPECT_EQ(Sptm().CurrentItem(), b);
    EXPECT_EQ(frame.slPeak->text(), "610");
    EXPECT_FALSE(frame.slbPeak->isHidden());
    EXPECT_EQ(Sptm().FindMarker("Peak")->Wavelength, 610);
    EXPECT_DOUBLE_EQ(PeakTop(), 1);

    frame.ssbFIT->click();
    EXPECT_EQ(AxisY(), std::make_pair(0.0, 35.0));
    EXPECT_EQ(Sptm().AxisY()->titleText(), "mWm-2");
    EXPECT_DOUBLE_EQ(PeakTop(), 35);
    Sptm().PlaceMarker("Mark2", 500, 1);
    Sptm().RedrawMarkers();
    EXPECT_DOUBLE_EQ(Sptm().FindMarker("Mark2")->Series->points().back().y(), 37);

    frame.ssbABS->click();  // list at 20
    EXPECT_EQ(AxisY(), std::make_pair(0.0, 21.0));
    EXPECT_DOUBLE_EQ(PeakTop(), 35);

    // The peak display off hides the line and the label.
    frame.sSliderShowPeak->click();
    EXPECT_FALSE(frame.ShowPeak());
    EXPECT_EQ(Sptm().FindMarker("Peak")->Shown, 0);
    EXPECT_FALSE(Sptm().IsAttached(Sptm().FindMarker("Peak")->Series));
    EXPECT_EQ(frame.slPeak->text(), "");
    // A new bind turns it off for good.
    frame.sSliderShowPeak->click();
    frame.Bind(&store, nullptr, nullptr);
    EXPECT_FALSE(frame.ShowPeak());
    EXPECT_FALSE(frame.sSliderShowPeak->isChecked());
    EXPECT_TRUE(frame.slbPeak->isHidden());
}

// umol on in ABS re-runs ABS: the axis from the list, the curves as photon
// flux, the PPFD title, the plant button shown.
TEST_F(FrameTest, UmolSwitchReplotsAsPhotonFlux) {
    TSPTankItem* led = Add(MakeTableItem("led", "GAUSS_PC_LED.tsv", 20));
    frame.ssbABS->click();
    Choose("500");
    EXPECT_TRUE(frame.btdoumol->isHidden());
    frame.cbMircomolchk->click();
    EXPECT_TRUE(Sptm().Umol);
    EXPECT_FALSE(frame.btdoumol->isHidden());
    EXPECT_EQ(AxisY(), std::make_pair(0.0, 501.0));
    EXPECT_EQ(Sptm().AxisY()->titleText(), "PPFD (μmolm-2s-1)");
    const auto points = Sptm().FindSeries("led")->points();
    ASSERT_EQ(points.size(), 401);
    EXPECT_FLOAT_EQ(points[200].y(), SpcPhotonFluxAt(led->Result->Spectrum->Values[200] * 20, 580));
    frame.ssbFIT->click();
    EXPECT_NEAR(Sptm().YAxisMax(), SpcPhotonFluxAt(20, 450), 1e-6);
    EXPECT_EQ(Sptm().AxisY()->titleText(), "PPFD (μmolm-2s-1)");
    frame.cbMircomolchk->click();
    EXPECT_FALSE(Sptm().Umol);
    EXPECT_TRUE(frame.btdoumol->isHidden());
    EXPECT_EQ(AxisY(), std::make_pair(0.0, 20.0));
    EXPECT_EQ(Sptm().AxisY()->titleText(), "mWm-2");
}

// The plant button draws the chosen curve only when REL was the last
// scaling button pressed.
TEST_F(FrameTest, PlantButtonDrawsOnlyAfterRel) {
    Add(MakeGaussItem("g", 450, 20, 5));
    frame.cbMircomolchk->click();  // REL in umol
    frame.ssbFIT->click();
    AnswerPlantDialog(2);
    frame.btdoumol->click();
    EXPECT_EQ(plantDialog.SelectedCurve, 2);
    EXPECT_EQ(Sptm().PlantSeries()->count(), 0);
    EXPECT_TRUE(frame.slbplant->isHidden());

    frame.ssbREL->click();
    AnswerPlantDialog(2);
    frame.btdoumol->click();
    EXPECT_EQ(Sptm().PlantSeries()->count(), 401);
    EXPECT_TRUE(Sptm().IsAttached(Sptm().PlantSeries()));
    EXPECT_EQ(frame.slbplant->text(), "Beta carotene");
    EXPECT_FALSE(frame.slbplant->isHidden());

    AnswerPlantDialog(-1);
    frame.btdoumol->click();
    EXPECT_EQ(Sptm().PlantSeries()->count(), 0);
    EXPECT_EQ(frame.slbplant->text(), "");
    EXPECT_TRUE(frame.slbplant->isHidden());

    frame.ssbABS->click();
    AnswerPlantDialog(4);
    frame.btdoumol->click();
    EXPECT_EQ(Sptm().PlantSeries()->count(), 0);
}

// A drag by mouse events on the chart: press on a shown marker, move, and
// the next press ends it; a click on the grid's Show cell shows a marker.
TEST_F(FrameTest, MouseDragsAMarker) {
    Add(MakeGaussItem("g", 550, 40, 1));
    frame.show();
    QApplication::processEvents();
    QTableWidget* grid = frame.StringGrid1;
    const QRect show1 = grid->visualRect(grid->model()->index(1, 1));
    Click(grid->viewport(), show1.center());
    ASSERT_EQ(Sptm().FindMarker("Mark1")->Shown, 1);
    QChart* chart = frame.Chart1->chart();
    // A series on the chart's axes maps (the items' curves are drawn by the
    // chart's curve item, not as series of the chart).
    QLineSeries* onAxes = Sptm().FindMarker("Mark1")->Series;
    const auto at = [&](double nm) {
        return frame.Chart1->mapFromScene(
                   chart->mapToScene(chart->mapToPosition(QPointF(nm, 0.5), onAxes))) +
               QPoint(0, 0);
    };
    QWidget* viewport = frame.Chart1->viewport();
    Click(viewport, at(400));
    ASSERT_TRUE(Sptm().Dragging());
    EXPECT_EQ(Sptm().FindMarker("Mark1")->Series->pen().width(), 3);
    SendMouse(viewport, QEvent::MouseMove, at(612.6));
    EXPECT_EQ(Sptm().FindMarker("Mark1")->Wavelength, 612);
    EXPECT_EQ(grid->item(3, 1)->text(), "612");
    EXPECT_EQ(grid->item(4, 1)->text(),
              QString::asprintf("%3.5f", store.SpectrumValueAt(u"g", 612, false, false)));
    SendMouse(viewport, QEvent::MouseButtonPress, at(700));
    EXPECT_FALSE(Sptm().Dragging());
    EXPECT_EQ(Sptm().FindMarker("Mark1")->Series->pen().width(), 2);
    SendMouse(viewport, QEvent::MouseMove, at(650));
    EXPECT_EQ(Sptm().FindMarker("Mark1")->Wavelength, 612);
}

TEST_F(FrameTest, MarkPanelAndLanguage) {
    frame.show();
    EXPECT_TRUE(frame.plMark->isVisible());
    frame.srbMark->click();
    EXPECT_FALSE(frame.plMark->isVisible());
    frame.srbMark->click();
    EXPECT_TRUE(frame.plMark->isVisible());

    frame.ApplyLanguage("DEU");  // no language file: nothing changes
    EXPECT_EQ(frame.ssbREL->text(), "REL");
    const IniFile shipped(QStringLiteral(LUMORA_SOURCE_DIR "/resources/lang/glang.ini"));
    for (const QString& code : LanguageCodes()) {
        SCOPED_TRACE(code.toStdString());
        frame.Bind(&store, nullptr, &shipped);
        frame.ApplyLanguage(code);
        for (QWidget* w :
             std::initializer_list<QWidget*>{frame.ssbREL, frame.ssbFIT, frame.ssbABS,
                                             frame.srbMark, frame.sLabel1, frame.slbPeak}) {
            const auto* b = qobject_cast<QAbstractButton*>(w);
            const QString caption = b ? b->text() : static_cast<QLabel*>(w)->text();
            EXPECT_FALSE(caption.startsWith('T')) << w->objectName().toStdString();
            EXPECT_FALSE(caption.isEmpty());
        }
        EXPECT_EQ(frame.cbMircomolchk->text(), "μmol");
        EXPECT_FALSE(
            frame.sSliderShowPeak->property("sliderCaptionOn").toString().startsWith("TsSlider"));
    }
    frame.Bind(&store, nullptr, &shipped);
    frame.ApplyLanguage("ENG");
    EXPECT_EQ(frame.sLabel1->text(), "Show Peak");
    EXPECT_EQ(frame.ssbREL->toolTip(), "Regularization of the data");
}

// "Show Peak" in Russian takes the room it needs where the tool bar has it;
// in a narrower frame it is cut with an ellipsis, the whole caption as its
// tool tip, and the switch beside it stays whole.
TEST_F(FrameTest, PeakCaptionIsWholeOrCutWithItsTextAsToolTip) {
    const IniFile shipped(QStringLiteral(LUMORA_SOURCE_DIR "/resources/lang/glang.ini"));
    frame.Bind(&store, nullptr, &shipped);
    frame.ApplyLanguage("RUS");
    auto* caption = dynamic_cast<TElidedLabel*>(frame.sLabel1);
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), QStringLiteral("Показать пик"));
    frame.resize(900, 400);
    frame.show();
    QApplication::processEvents();
    EXPECT_EQ(caption->ShownText(), caption->text());
    caption->grab();
    EXPECT_TRUE(caption->toolTip().isEmpty());
    frame.resize(frame.layout()->minimumSize().width(), 400);
    QApplication::processEvents();
    EXPECT_NE(caption->ShownText(), caption->text());
    EXPECT_TRUE(caption->ShownText().endsWith(QChar(0x2026))) << caption->ShownText().toStdString();
    caption->grab();
    EXPECT_EQ(caption->toolTip(), caption->text());
    EXPECT_GE(frame.sSliderShowPeak->width(), frame.sSliderShowPeak->sizeHint().width());
}

// The language applied again (as the Setting dialog's OK or Escape does)
// leaves a cut caption cut, in its place beside the switch: it is never
// drawn whole under the switch.
TEST_F(FrameTest, ACutCaptionStaysCutBesideItsSwitchWhenTheLanguageIsAppliedAgain) {
    const IniFile shipped(QStringLiteral(LUMORA_SOURCE_DIR "/resources/lang/glang.ini"));
    frame.Bind(&store, nullptr, &shipped);
    auto* caption = dynamic_cast<TElidedLabel*>(frame.sLabel1);
    ASSERT_NE(caption, nullptr);
    frame.show();
    for (const char* code : {"RUS", "ENG", "DEU"}) {
        SCOPED_TRACE(code);
        frame.ApplyLanguage(QLatin1String(code));
        frame.resize(frame.layout()->minimumSize().width(), 400);
        QApplication::processEvents();
        const QRect place = caption->geometry();
        const QString cut = caption->ShownText();
        ASSERT_NE(cut, caption->text());
        frame.ApplyLanguage(QLatin1String(code));
        QApplication::processEvents();
        EXPECT_EQ(caption->geometry(), place);
        EXPECT_EQ(caption->ShownText(), cut);
        EXPECT_LE(caption->geometry().right(), frame.sSliderShowPeak->geometry().left());
    }
}

// What a user sees, written as a picture when LUMORA_SHOT_DIR names a folder.
TEST_F(FrameTest, Screenshot) {
    const QByteArray folder = qgetenv("LUMORA_SHOT_DIR");
    if (folder.isEmpty()) GTEST_SKIP() << "LUMORA_SHOT_DIR not set";
    TSPTankItem* led = Add(MakeTableItem("0001", "GAUSS_PC_LED.tsv", 20, 0x00FFFF));
    Add(MakeGaussItem("0002", 630, 12, 14, 0xFF8000));
    frame.sSliderShowPeak->click();
    frame.ssbABS->click();
    Sptm().ShowFill(led);
    Sptm().PlaceMarker("Mark1", 520, 1);
    Sptm().RedrawMarkers();
    frame.show();
    QApplication::processEvents();
    frame.grab().save(QString::fromLocal8Bit(folder) + "/sptm_abs.png");
    frame.cbMircomolchk->click();
    frame.ssbREL->click();
    AnswerPlantDialog(0);
    frame.btdoumol->click();
    QApplication::processEvents();
    frame.grab().save(QString::fromLocal8Bit(folder) + "/sptm_rel_umol.png");
}

}  // namespace
