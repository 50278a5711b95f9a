// What the pages show beside their texts reads as well as the texts: every
// mark that carries a meaning (a verdict, a tick, a focus frame, a checked
// button, a curve's colour, a menu heading) stands out from its ground by
// the WCAG contrast ratio, 4.5:1 for text and 3:1 for other marks, measured
// from the rendered pixels; and every caption of a fixed-size control shows
// whole in every language of the language file, or cut with an ellipsis
// and whole in its tool tip.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QProgressBar>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/fake_pages.h"
#include "app/program_pages.h"
#include "app/settings/sp_lang.h"
#include "app/shown_whole.h"
#include "app/window/main_window.h"
#include "binning/checker_page.h"
#include "dialogs/switch_button.h"
#include "draw/legible_colour.h"
#include "log/frame_log.h"
#include "log/log_chart.h"
#include "log/log_view_rules.h"
#include "pages/cie/cie_diagram.h"
#include "pages/cie/cie_frame.h"
#include "pages/cie/cie_image_view.h"
#include "pages/cri/cri_radar_frame.h"
#include "pages/cri/cri_rules.h"
#include "pages/shared/chart_views.h"
#include "pages/shared/elided_label.h"
#include "pages/spectrum/spectrum_chart.h"
#include "pages/spectrum/spectrum_frame.h"
#include "pages/tm30/tm30_page.h"
#include "pages/tm30/tm30_vector_panel.h"
#include "pages/view/data_list.h"
#include "pages/view/quick_view.h"
#include "pages/view/view_page.h"
#include "pages/view/view_spectrum.h"
#include "support/gui_fixture.h"
#include "support/sim_instruments.h"
#include "support/sim_window.h"

namespace {

QColor pixel(const QImage& image, int x, int y) {
    return QColor::fromRgb(image.pixel(x, y) | 0xFF000000);
}

// Of some pixels, the one of middle luminance.
QColor middleOf(std::vector<QRgb> pixels) {
    if (pixels.empty()) return Qt::black;
    const auto middle = pixels.begin() + static_cast<std::ptrdiff_t>(pixels.size() / 2);
    std::nth_element(pixels.begin(), middle, pixels.end(), [](QRgb a, QRgb b) {
        return RelativeLuminance(QColor::fromRgb(a)) < RelativeLuminance(QColor::fromRgb(b));
    });
    return QColor::fromRgb(*middle);
}

// The ground of a picture: its pixel of middle luminance (a mark covers less
// than half of it).
QColor ground(const QImage& picture) {
    std::vector<QRgb> pixels;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            pixels.push_back(picture.pixel(x, y) | 0xFF000000);
    return middleOf(std::move(pixels));
}

// A mark drawn on its ground: the contrast of its strongest pixel (the core
// of a line or a letter; its edges are blended) to the ground.
double markOnGround(const QImage& picture) {
    const QColor behind = ground(picture);
    double best = 1;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            best = std::max(best, ContrastRatio(pixel(picture, x, y), behind));
    return best;
}

// A mark that a state adds (a focus frame, a checked button): of the pixels
// the state changed, the strongest contrast to what was there without it.
double markOfState(const QImage& without, const QImage& with) {
    double best = 1;
    if (without.size() != with.size()) return best;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            best = std::max(best, ContrastRatio(pixel(with, x, y), pixel(without, x, y)));
    return best;
}

// A mark drawn over a ground that changes under it (a diagram's colours):
// the pixels of `area` the mark changed against the ground right around it,
// the unchanged pixels of the same area; the contrast of the mark's
// strongest pixel to that ground's pixel of middle luminance. An empty area:
// every changed pixel with a rim of 4 pixels around them.
double markOnLocalGround(const QImage& without, const QImage& with, QRect area = {}) {
    if (without.size() != with.size()) return 1;
    const auto changed = [&](int x, int y) { return without.pixel(x, y) != with.pixel(x, y); };
    if (area.isEmpty()) {
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                if (changed(x, y)) area |= QRect(x, y, 1, 1);
        area.adjust(-4, -4, 4, 4);
    }
    area &= with.rect();
    std::vector<QRgb> around;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (!changed(x, y)) around.push_back(with.pixel(x, y) | 0xFF000000);
    if (around.empty()) return 1;
    const QColor behind = middleOf(std::move(around));
    double best = 1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (changed(x, y)) best = std::max(best, ContrastRatio(pixel(with, x, y), behind));
    return best;
}

// A checked button's frame against the face it frames: the strongest pixel
// of the outer three pixels of the button against the face just inside
// them (the band 4 to 7 pixels in, where the caption seldom reaches).
double frameOnFace(const QImage& button) {
    const int w = button.width(), h = button.height();
    const auto inset = [&](int x, int y) {
        return std::min(std::min(x, y), std::min(w - 1 - x, h - 1 - y));
    };
    std::vector<QRgb> face;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (const int d = inset(x, y); d >= 4 && d <= 7)
                face.push_back(button.pixel(x, y) | 0xFF000000);
    const QColor behind = middleOf(std::move(face));
    double best = 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (inset(x, y) < 3) best = std::max(best, ContrastRatio(pixel(button, x, y), behind));
    return best;
}

// The colour most of the pixels a state changed take.
QColor mainColourOfState(const QImage& without, const QImage& with) {
    std::map<QRgb, int> count;
    if (without.size() == with.size())
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                if (without.pixel(x, y) != with.pixel(x, y)) ++count[with.pixel(x, y) | 0xFF000000];
    if (count.empty()) return Qt::transparent;
    return QColor::fromRgb(
        std::max_element(count.begin(), count.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first);
}

// What a control shows in its window, with the ground its parents draw
// behind it (a part of it: `area` in its own coordinates).
QImage shot(QWidget* w, QRect area = {}) {
    QApplication::processEvents();
    if (area.isNull()) area = w->rect();
    QWidget* top = w->window();
    return top->grab(QRect(w->mapTo(top, area.topLeft()), area.size())).toImage();
}

bool waitFor(const std::function<bool()>& done, int ms = 20000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done();
}

// A mark, the contrast it needs (4.5 text, 3 other marks) and how it is
// brought forward and measured.
struct TMark {
    const char* name;
    double least;
    std::function<double()> measured;
};

// The window of edition GetParam(): 1 as shipped, 0 with every page.
class PageMarks : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        QFile shipped(QStringLiteral(LUMORA_SOURCE_DIR "/resources/lang/glang.ini"));
        ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
        folders.WriteLanguage(shipped.readAll());
        sim.AttachWithPhysics("RX610T", 1);
        form = MakeSimWindow(sim, program.Factory, dialogs, GetParam());
        form->FinishPageBuilding();
        form->show();
        QApplication::setActiveWindow(form.get());
        QApplication::processEvents();
        // The window's default size, whatever the test screen's size.
        form->setMinimumSize(0, 0);
        form->resize(TForm1::kDefaultWidth, TForm1::kDefaultHeight);
        settle();
        view = program.Factory.View;
        log = dynamic_cast<TframeLog*>(form->LogPage ? form->LogPage->Widget() : nullptr);
        checker =
            dynamic_cast<TframeChecker*>(form->CheckerPage ? form->CheckerPage->Widget() : nullptr);
        ASSERT_TRUE(view && log && checker);
    }
    void TearDown() override {
        if (form) form->close();
    }
    // The layouts settled: a caption that grows asks its row, the row its
    // panel, the panel its splitter, each in a pass of its own.
    static void settle() {
        for (int pass = 0; pass < 4; ++pass) {
            QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QApplication::processEvents();
        }
    }
    void enter(QWidget* sheet) {
        form->pcMain->setCurrentWidget(sheet);
        settle();
    }
    // A checkable button's face checked against unchecked.
    double checkedMark(QToolButton* b) {
        const bool was = b->isChecked();
        b->setChecked(false);
        const QImage off = shot(b);
        b->setChecked(true);
        const QImage on = shot(b);
        b->setChecked(was);
        return markOfState(off, on);
    }
    // The focus frame a control shows when reached by the keyboard.
    double focusMark(QWidget* w) {
        QApplication::setActiveWindow(w->window());
        // As a Tab press leaves it: the window shows where the focus is.
        w->window()->setAttribute(Qt::WA_KeyboardFocusChange);
        w->clearFocus();
        const QImage before = shot(w);
        w->setFocus(Qt::TabFocusReason);
        const QImage after = shot(w);
        w->clearFocus();
        return markOfState(before, after);
    }

    // Checker: the verdict (the default limits 0..1 fail the lamp), the
    // rows' ticks and crosses, a checked button.
    std::vector<TMark> checkerMarks() {
        return {
            {"checker verdict F A I L", kTextContrast,
             [&] {
                 enter(form->fsCHECKER);
                 checker->sbtnChkCaptureClick();
                 EXPECT_TRUE(waitFor([&] { return checker->lbChkResult->text() == "F A I L"; }));
                 return markOnGround(shot(checker->lbChkResult));
             }},
            {"checker cross", kMarkContrast,
             [&] {
                 enter(form->fsCHECKER);
                 EXPECT_EQ(checker->Mark(1), TRowMark::Cross);
                 return markOnGround(shot(checker->sRes[0]));
             }},
            {"checker tick", kMarkContrast,
             [&] {
                 // x lies within 0..1.
                 enter(form->fsCHECKER);
                 EXPECT_EQ(checker->Mark(5), TRowMark::Tick);
                 return markOnGround(shot(checker->sRes[4]));
             }},
            {"checker checked Auto", kMarkContrast,
             [&] {
                 enter(form->fsCHECKER);
                 return checkedMark(checker->tbtnChkAuto);
             }},
        };
    }
    // View page (dark).
    std::vector<TMark> viewMarks() {
        return {
            // View page (dark): checked tool buttons, the focus frame, the
            // blue marker over the dark chart, the save menu's headings.
            {"view checked Continuous Capture", kMarkContrast,
             [&] {
                 enter(form->fsVIEW);
                 return checkedMark(view->sbtnConCapture);
             }},
            {"view checked Auto", kMarkContrast,
             [&] {
                 enter(form->fsVIEW);
                 return checkedMark(view->sbtnAuto);
             }},
            {"view checked Manual", kMarkContrast,
             [&] {
                 enter(form->fsVIEW);
                 return checkedMark(view->sbtnManual);
             }},
            {"view focus frame (Capture)", kMarkContrast,
             [&] {
                 enter(form->fsVIEW);
                 return focusMark(view->sbtnCapture);
             }},
            {"view focus frame (check box Mark)", kMarkContrast,
             [&] {
                 enter(form->fsVIEW);
                 return focusMark(view->frmSptm1->Frame()->srbMark);
             }},
            {"view focus frame (radio button CIE1931)", kMarkContrast,
             [&] {
                 enter(form->fsVIEW);
                 return focusMark(view->frmCIE1->srbCIE1931);
             }},
            {"view blue marker on the chart", kMarkContrast,
             [&] {
                 enter(form->fsVIEW);
                 TfrmSptm* frame = view->frmSptm1->Frame();
                 TOmlexSptm* chart = frame->Sptm();
                 const QImage before = shot(frame->Chart1->viewport());
                 chart->PlaceMarker("Mark1", 525, 1.0f);  // between grid lines
                 const QImage after = shot(frame->Chart1->viewport());
                 return markOfState(before, after);
             }},
            {"view menu heading", kTextContrast,
             [&] {
                 QAction* heading = view->popSave->findChild<QAction*>("N4");
                 EXPECT_NE(heading, nullptr);
                 view->popSave->popup(QPoint(0, 0));
                 QApplication::processEvents();
                 const QRect place = view->popSave->actionGeometry(heading);
                 const QImage picture = shot(view->popSave, place);
                 view->popSave->hide();
                 return markOnGround(picture);
             }},
            {"view focus frame (Show Peak switch)", kMarkContrast,
             [&] {
                 enter(form->fsVIEW);
                 return focusMark(view->frmSptm1->Frame()->sSliderShowPeak);
             }},
        };
    }
    // The view page's chromaticity diagram with the capture's point, as
    // the diagram's own colours lie under it.
    double ciePointMark(QRadioButton* kind, TCieImageView* image, TOmlexCIE* diagram) {
        enter(form->fsVIEW);
        kind->click();
        settle();
        EXPECT_FALSE(diagram->Points().empty());
        const auto shown = [&](bool on) {
            for (const auto& point : diagram->Points()) point->Visible = on ? 1 : 0;
            diagram->Redraw();
            return shot(image);
        };
        const QImage without = shown(false);
        return markOnLocalGround(without, shown(true));
    }
    // The quick view's CRI radar: the worst of its 16 vertex marks (`points`)
    // or of the polygon's 16 sides at their middles, each against the
    // radar's colours right around it.
    double radarMark(bool points) {
        enter(form->fsVIEW);
        TfrmQuickView* quick = view->frmQuickView1;
        quick->srbCIR2->click();
        settle();
        TTfrmCRI2* radar = quick->TfrmCRI21;
        const TSPTankItem* item = radar->BoundItem();
        EXPECT_TRUE(item && item->Result);
        if (!item || !item->Result) return 1;
        radar->ShowItem(nullptr);
        const QImage without = shot(radar->Image2);
        radar->ShowItem(item);
        const QImage with = shot(radar->Image2);
        const TCriRadarGeometry g(radar->Image2->width(), radar->Image2->height());
        std::array<QPoint, TCriRadarGeometry::kSpokes> at;
        for (int i = 0; i < TCriRadarGeometry::kSpokes; ++i)
            at[i] = g.Vertex(i, TCriRadarGeometry::SpokeValue(*item->Result, i));
        double worst = 1e9;
        for (int i = 0; i < TCriRadarGeometry::kSpokes; ++i) {
            const QPoint centre = points ? at[i] : (at[i] + at[(i + 1) % at.size()]) / 2;
            const int half = points ? 6 : 4;
            const QRect area(centre - QPoint(half, half), QSize(2 * half + 1, 2 * half + 1));
            worst = std::min(worst, markOnLocalGround(without, with, area));
        }
        return worst;
    }
    // Marks drawn over colours: the diagrams' point of the capture, the
    // radar's vertices and polygon.
    std::vector<TMark> diagramMarks() {
        return {
            {"view CIE 1931 point mark", kMarkContrast,
             [&] {
                 enter(form->fsVIEW);
                 EXPECT_NE(view->CaptureOnce(), nullptr);
                 TfrmCIE* cie = view->frmCIE1;
                 return ciePointMark(cie->srbCIE1931, cie->imgCIE1931, cie->Cie1931());
             }},
            {"view CIE 1976 point mark", kMarkContrast,
             [&] {
                 TfrmCIE* cie = view->frmCIE1;
                 return ciePointMark(cie->srbCIE1976, cie->imgCIE1976, cie->Cie1976());
             }},
            {"quick view CRI radar vertex marks", kMarkContrast, [&] { return radarMark(true); }},
            {"quick view CRI radar polygon", kMarkContrast, [&] { return radarMark(false); }},
        };
    }
    // Log page (light), the device page, the other boxes, edition 0's
    // transmission page.
    std::vector<TMark> otherMarks() {
        return {
            // Log page (light): checked buttons, the focus frame.
            {"log checked Auto", kMarkContrast,
             [&] {
                 enter(form->fsLOG);
                 return checkedMark(log->tbtnLogAuto);
             }},
            {"log focus frame (Start)", kMarkContrast,
             [&] {
                 enter(form->fsLOG);
                 return focusMark(log->tbtnLogGo);
             }},
            {"log curve of u' (yellow) on the white chart", kMarkContrast,
             [&] {
                 enter(form->fsLOG);
                 TLogtm* chart = log->LogChart();
                 chart->FreeQuantitySeries();
                 // A rising curve: along it the line passes through the middle
                 // of some pixels, where it shows its colour whole.
                 QList<QPointF> rising;
                 for (int record = 1; record <= 20; ++record)
                     rising << QPointF(record, 0.2 + 0.03 * record);
                 EXPECT_TRUE(chart->AddQuantitySeries("u'", 2, rising));
                 while (chart->HandOverPoints()) {
                 }
                 chart->Redraw();
                 settle();
                 // Around the curve's middle, where the line covers less than
                 // half of the pixels.
                 const QPointF at =
                     log->Chart2->mapToPosition(QPointF(10.5, 0.515), chart->FindSeries("u'"));
                 const QPoint pixel = log->Chart2View->mapFromScene(at);
                 return markOnGround(shot(log->Chart2View->viewport(),
                                          QRect(pixel - QPoint(15, 15), QSize(31, 31))));
             }},
            {"device page focus frame (Setting)", kMarkContrast,
             [&] {
                 enter(form->tsDEVICE);
                 return focusMark(form->btnSetting);
             }},
            {"checker focus frame (limit box)", kMarkContrast,
             [&] {
                 enter(form->fsCHECKER);
                 return focusMark(checker->sMin[0]);
             }},
            {"log focus frame (unit box)", kMarkContrast,
             [&] {
                 enter(form->fsLOG);
                 return focusMark(log->cbLogunit);
             }},
            // Edition 0's transmission page (dark): a checked button, a focus
            // frame (edition 1 has no such page: the rows stand).
            {"transmission checked Auto", kMarkContrast,
             [&] {
                 if (!form->fsTRANSMIT) return kMarkContrast;
                 enter(form->fsTRANSMIT);
                 return checkedMark(form->fsTRANSMIT->findChild<QToolButton*>("tbtnTranAuto"));
             }},
            {"transmission focus frame (Manual)", kMarkContrast,
             [&] {
                 if (!form->fsTRANSMIT) return kMarkContrast;
                 enter(form->fsTRANSMIT);
                 return focusMark(form->fsTRANSMIT->findChild<QToolButton*>("tbtnTranManual"));
             }},
        };
    }

    // A checked button's look against another button's focus: the share of
    // the focus mark's pixels unlike (CIE 1976 delta E of 20 and more) the
    // colour the checked mark is drawn in; the two are not told apart by
    // place alone.
    double checkedUnlikeFocused(QToolButton* checkedOne, QToolButton* focusedOne) {
        const bool was = checkedOne->isChecked();
        checkedOne->setChecked(false);
        const QImage off = shot(checkedOne);
        checkedOne->setChecked(true);
        const QColor checkedColour = mainColourOfState(off, shot(checkedOne));
        checkedOne->setChecked(was);
        const bool focusedWas = focusedOne->isChecked();
        focusedOne->setChecked(false);
        QApplication::setActiveWindow(focusedOne->window());
        focusedOne->window()->setAttribute(Qt::WA_KeyboardFocusChange);
        focusedOne->clearFocus();
        const QImage before = shot(focusedOne);
        focusedOne->setFocus(Qt::TabFocusReason);
        const QImage after = shot(focusedOne);
        focusedOne->clearFocus();
        focusedOne->setChecked(focusedWas);
        int changed = 0, unlike = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x) {
                if (before.pixel(x, y) == after.pixel(x, y)) continue;
                ++changed;
                if (ColourDifference(pixel(after, x, y), checkedColour) >= 20) ++unlike;
            }
        return changed ? static_cast<double>(unlike) / changed : 0.0;
    }
    // A checked button's frame on its own face.
    double checkedFrame(QToolButton* b) {
        const bool was = b->isChecked();
        b->setChecked(true);
        const double ratio = frameOnFace(shot(b));
        b->setChecked(was);
        return ratio;
    }
    // The focus ring on a checked button, against the button checked alone.
    double focusOverChecked(QToolButton* b) {
        const bool was = b->isChecked();
        b->setChecked(true);
        const double ratio = focusMark(b);
        b->setChecked(was);
        return ratio;
    }
    // The first checkable tool button of a page (edition 0's bin page).
    static QToolButton* firstCheckable(QWidget* sheet) {
        for (QToolButton* b : sheet->findChildren<QToolButton*>())
            if (b->isCheckable() && b->isVisible()) return b;
        return nullptr;
    }
    // A switch's caption in either position, on the track beside the knob.
    double switchCaption(TSwitchButton* s, bool on) {
        const QSignalBlocker quiet(s);
        const bool was = s->isChecked();
        s->setChecked(on);
        const int w = s->width(), h = s->height();
        const QRect track = on ? QRect(3, 4, w - h - 6, h - 8) : QRect(h + 2, 4, w - h - 6, h - 8);
        const double ratio = markOnGround(shot(s, track));
        s->setChecked(was);
        return ratio;
    }
    // A greyed check box, ticked: its tick on its box, or its caption on
    // the page.
    double greyedTick(QCheckBox* box, bool caption) {
        const QSignalBlocker quiet(box);
        const bool was = box->isChecked();
        const bool enabled = box->isEnabled();
        box->setChecked(true);
        box->setEnabled(false);
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect area = box->style()->subElementRect(
            caption ? QStyle::SE_CheckBoxContents : QStyle::SE_CheckBoxIndicator, &option, box);
        const double ratio = markOnGround(shot(box, area));
        box->setEnabled(enabled);
        box->setChecked(was);
        return ratio;
    }
    // The TM-30 page's Rf-Rg point against the chart around it.
    double rfRgPoint() {
        if (!form->fsTM30) return kMarkContrast;
        enter(form->fsTM30);
        // The view has no meta-object of its own: found by its type.
        TRfRgView* plot = nullptr;
        for (QWidget* w : form->fsTM30->findChildren<QWidget*>())
            if (auto* p = dynamic_cast<TRfRgView*>(w)) plot = p;
        EXPECT_NE(plot, nullptr);
        if (!plot) return 1;
        plot->SetPoint(-999, -999, QString());
        const QImage without = shot(plot);
        plot->SetPoint(85, 100, QString());
        return markOnLocalGround(without, shot(plot));
    }
    // The TM-30 page's vector arrows, radial from 0.6 to 1.0 of the unit
    // circle over each hue bin: the worst of the sixteen at their middles,
    // against the bins' colours right around them.
    double tm30Arrows() {
        if (!form->fsTM30 || !program.Factory.Tm30) return kMarkContrast;
        enter(form->fsTM30);
        TTm30VectorPanel* panel = program.Factory.Tm30->VectorPanel();
        THuePoints reference{}, test{};
        for (int i = 0; i < kHueBinCount; ++i) {
            const double a = (i + 0.5) * 2 * M_PI / kHueBinCount;
            reference[i] = {static_cast<float>(0.6 * std::cos(a)),
                            static_cast<float>(0.6 * std::sin(a))};
            test[i] = {static_cast<float>(1.0 * std::cos(a)),
                       static_cast<float>(1.0 * std::sin(a))};
        }
        panel->SetVectorPoints(reference, reference);
        const QImage without = panel->Surface();
        panel->SetVectorPoints(reference, test);
        const QImage with = panel->Surface();
        double worst = 1e9;
        for (int i = 0; i < kHueBinCount; ++i) {
            const double a = (i + 0.5) * 2 * M_PI / kHueBinCount;
            const QPoint middle = HuePointToPixel(
                static_cast<float>(0.8 * std::cos(a)), static_cast<float>(0.8 * std::sin(a)),
                static_cast<float>(with.width()), static_cast<float>(with.height()));
            worst = std::min(
                worst, markOnLocalGround(without, with, QRect(middle - QPoint(4, 4), QSize(9, 9))));
        }
        return worst;
    }
    // A progress bar's percentage over its bar.
    double progressText() {
        enter(form->tsDEVICE);
        QProgressBar bar(form->tpDevice);
        bar.setRange(0, 100);
        bar.setValue(83);
        bar.setFormat(QStringLiteral("%p%"));
        bar.setTextVisible(true);
        bar.setGeometry(10, 10, 300, 24);
        bar.show();
        const QRect middle(bar.width() / 2 - 20, 3, 40, bar.height() - 6);
        return markOnGround(shot(&bar, middle));
    }

    // The keyboard's marks (the page tabs, the data list, checked against
    // focused) and the captions and marks of their meaning.
    std::vector<TMark> keyboardMarks() {
        return {
            {"page tab focus", kMarkContrast,
             [&] {
                 enter(form->fsVIEW);
                 return focusMark(form->pcMain->tabBar());
             }},
            {"view data list focus", kMarkContrast,
             [&] {
                 enter(form->fsVIEW);
                 return focusMark(view->frmSpData1->dbgTank);
             }},
            {"view focused Manual unlike checked Auto (share of the mark)", 0.75,
             [&] {
                 enter(form->fsVIEW);
                 return checkedUnlikeFocused(view->sbtnAuto, view->sbtnManual);
             }},
            {"view focus on checked Auto", kMarkContrast,
             [&] {
                 enter(form->fsVIEW);
                 return focusOverChecked(view->sbtnAuto);
             }},
            {"view checked Auto frame on its face", kMarkContrast,
             [&] {
                 enter(form->fsVIEW);
                 return checkedFrame(view->sbtnAuto);
             }},
            {"checker checked Auto frame on its face", kMarkContrast,
             [&] {
                 enter(form->fsCHECKER);
                 return checkedFrame(checker->tbtnChkAuto);
             }},
            {"log checked Auto frame on its face", kMarkContrast,
             [&] {
                 enter(form->fsLOG);
                 return checkedFrame(log->tbtnLogAuto);
             }},
            {"bin checked button frame on its face", kMarkContrast,
             [&] {
                 if (!form->fsBIN) return kMarkContrast;
                 enter(form->fsBIN);
                 QToolButton* b = firstCheckable(form->fsBIN);
                 EXPECT_NE(b, nullptr);
                 return b ? checkedFrame(b) : 1.0;
             }},
        };
    }
    std::vector<TMark> meaningMarks() {
        return {
            {"view Show Peak switch caption on", kTextContrast,
             [&] {
                 enter(form->fsVIEW);
                 return switchCaption(view->frmSptm1->Frame()->sSliderShowPeak, true);
             }},
            {"view Show Peak switch caption off", kTextContrast,
             [&] {
                 enter(form->fsVIEW);
                 return switchCaption(view->frmSptm1->Frame()->sSliderShowPeak, false);
             }},
            {"device greyed tick (select all device)", kMarkContrast,
             [&] {
                 enter(form->tsDEVICE);
                 return greyedTick(form->MultiCheck, false);
             }},
            {"device greyed caption (select all device)", kTextContrast,
             [&] {
                 enter(form->tsDEVICE);
                 return greyedTick(form->MultiCheck, true);
             }},
            {"checker greyed row tick (locked limits)", kMarkContrast,
             [&] {
                 enter(form->fsCHECKER);
                 return greyedTick(checker->sChk[0], false);
             }},
            {"TM-30 Rf-Rg point", kMarkContrast, [&] { return rfRgPoint(); }},
            {"TM-30 vector arrows", kMarkContrast, [&] { return tm30Arrows(); }},
            {"progress bar percentage", kTextContrast, [&] { return progressText(); }},
        };
    }

    TAppFolders folders;
    TProgramPages program;
    TSimInstruments sim;
    TFakeDialogFactory dialogs;
    std::unique_ptr<TForm1> form;
    TfrmView* view = nullptr;
    TframeLog* log = nullptr;
    TframeChecker* checker = nullptr;
};

// Every mark with a meaning, on every page, against its ground.
TEST_P(PageMarks, EveryMarkStandsOutFromItsGround) {
    ASSERT_TRUE(ConnectEveryListed(*form));
    QApplication::processEvents();
    std::vector<TMark> marks = checkerMarks();
    for (const std::vector<TMark>& more :
         {viewMarks(), diagramMarks(), otherMarks(), keyboardMarks(), meaningMarks()})
        marks.insert(marks.end(), more.begin(), more.end());
    for (const TMark& m : marks) {
        const double ratio = m.measured();
        RecordProperty(m.name, std::to_string(ratio));
        EXPECT_GE(ratio, m.least) << m.name << ": " << ratio << ":1";
    }
    if (const QByteArray shots = qgetenv("LUMORA_SHOTS_DIR"); !shots.isEmpty()) {
        enter(form->fsCHECKER);
        form->grab().save(QString::fromLocal8Bit(shots) + "/checker_fail.png");
    }
}

// Every stop the Tab key reaches on every page, from the page's tab on:
// each shows a focus mark of 3:1 (none is a stop that shows nothing).
TEST_P(PageMarks, EveryTabStopShowsItsFocus) {
    ASSERT_TRUE(ConnectEveryListed(*form));
    QApplication::processEvents();
    for (int i = 0; i < form->pcMain->count(); ++i) {
        QWidget* sheet = form->pcMain->widget(i);
        enter(sheet);
        SCOPED_TRACE(sheet->objectName().toStdString());
        QTabBar* tabs = form->pcMain->tabBar();
        tabs->setFocus(Qt::TabFocusReason);
        std::vector<QWidget*> stops{tabs};
        for (int step = 0; step < 120; ++step) {
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QApplication::sendEvent(QApplication::focusWidget(), &tab);
            QApplication::processEvents();
            QWidget* now = QApplication::focusWidget();
            if (!now || now == tabs) break;
            if (std::find(stops.begin(), stops.end(), now) == stops.end()) stops.push_back(now);
        }
        EXPECT_GT(stops.size(), 1u);
        QStringList seen;
        for (QWidget* stop : stops) {
            const double ratio = focusMark(stop);
            seen << QStringLiteral("%1 %2 %3")
                        .arg(QLatin1String(stop->metaObject()->className()), stop->objectName(),
                             QString::number(ratio, 'f', 2));
            EXPECT_GE(ratio, kMarkContrast)
                << stop->metaObject()->className() << " " << stop->objectName().toStdString()
                << " (in "
                << (stop->parentWidget() ? stop->parentWidget()->objectName().toStdString() : "")
                << "): " << ratio << ":1";
        }
        RecordProperty(sheet->objectName().toStdString(),
                       seen.join(QStringLiteral("; ")).toStdString());
    }
}

// A look at the marks, not a check (with LUMORA_SHOTS_DIR set): the view
// page's tool bar with a checked and a focused button, a focused page tab,
// the focused data list, the TM-30 page, the log page with its keys.
TEST_P(PageMarks, LookAtTheMarks) {
    const QString dir = qEnvironmentVariable("LUMORA_SHOTS_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "LUMORA_SHOTS_DIR not set";
    ASSERT_TRUE(ConnectEveryListed(*form));
    QApplication::processEvents();
    const QString edition = QString::number(GetParam());
    const auto save = [&](const QString& name) {
        settle();
        form->grab().save(dir + "/marks" + edition + "_" + name + ".png");
    };
    form->setAttribute(Qt::WA_KeyboardFocusChange);
    enter(form->fsVIEW);
    EXPECT_NE(view->CaptureOnce(), nullptr);
    view->sbtnAuto->setChecked(true);
    view->sbtnManual->setChecked(false);
    view->sbtnManual->setFocus(Qt::TabFocusReason);
    save("view_checked_auto_focused_manual");
    form->pcMain->tabBar()->setFocus(Qt::TabFocusReason);
    save("view_focused_tab");
    view->frmSpData1->dbgTank->setFocus(Qt::TabFocusReason);
    save("view_focused_data_list");
    enter(form->fsCHECKER);
    checker->tbtnChkAuto->setFocus(Qt::TabFocusReason);
    save("checker_focused_checked_auto");
    enter(form->fsLOG);
    log->LogChart()->FreeQuantitySeries();
    for (int q = 0; q < 5; ++q) {
        QList<QPointF> rising;
        for (int record = 1; record <= 20; ++record)
            rising << QPointF(record, 0.1 * q + 0.02 * record);
        log->LogChart()->AddQuantitySeries(QStringList{"x", "y", "u'", "v'", "CCT"}[q], q, rising);
    }
    while (log->LogChart()->HandOverPoints()) {
    }
    // In the colours the page gives its curves (and shows in their keys).
    const std::array<TColor, kLogQuantityCount> shown = LogShownColours(LogSeriesColors());
    for (int q = 0; q < 5; ++q)
        log->LogChart()->SetSeriesColor(QStringList{"x", "y", "u'", "v'", "CCT"}[q], shown[q]);
    log->LogChart()->Redraw();
    save("log_keys");
    if (form->fsTM30 && program.Factory.Tm30) {
        enter(form->fsTM30);
        rfRgPoint();
        tm30Arrows();
        save("tm30");
    }
}

// The log's colour keys show the colour their curves are drawn in, and no
// two of the curves shown together look alike.
TEST_P(PageMarks, LogKeysShowTheColourOfTheirCurves) {
    enter(form->fsLOG);
    TLogtm* chart = log->LogChart();
    std::vector<std::pair<QString, QColor>> keys;
    for (int i = 0; i < kLogQuantities; ++i) {
        const QLineSeries* curve = chart->FindSeries(log->lLogV[i]->text());
        if (!curve || !curve->isVisible() || !log->spLogV[i]->isVisible()) continue;
        const QImage key = shot(log->spLogV[i]);
        const QColor shown = pixel(key, key.width() / 2, key.height() / 2);
        const QString name = log->lLogV[i]->text();
        EXPECT_EQ(shown, curve->color()) << name.toStdString();
        EXPECT_GE(ContrastRatio(shown, Qt::white), kMarkContrast) << name.toStdString();
        for (const auto& [other, colour] : keys)
            EXPECT_GE(ColourDifference(shown, colour), kUnlikeColours)
                << name.toStdString() << " and " << other.toStdString();
        keys.emplace_back(name, shown);
    }
    EXPECT_EQ(keys.size(), 5u);
}

// Whether a control shows its caption cut with an ellipsis and whole in
// its tool tip (the switches and the labels that give up room).
bool cutWithItsTip(const QWidget& w) {
    if (const auto* s = dynamic_cast<const TSwitchButton*>(&w))
        return !s->CaptionCut() || s->toolTip() == s->CurrentCaption();
    if (const auto* l = dynamic_cast<const TElidedLabel*>(&w))
        return l->ShownText() == l->text() ||
               (l->ShownText().endsWith(QChar(0x2026)) && l->toolTip() == l->text());
    return false;
}

// Every caption of the window's pages, in each language of the language
// file at the window's default size: shown whole, or cut with an ellipsis
// and whole in its tool tip.
TEST_P(PageMarks, EveryCaptionShowsWholeInEveryLanguage) {
    ASSERT_EQ(form->size(), QSize(TForm1::kDefaultWidth, TForm1::kDefaultHeight));
    for (const QString& code : LanguageCodes()) {
        SCOPED_TRACE(code.toStdString());
        form->ApplyLanguage(code);
        settle();
        for (int i = 0; i < form->pcMain->count(); ++i) {
            QWidget* sheet = form->pcMain->widget(i);
            enter(sheet);
            SCOPED_TRACE(sheet->objectName().toStdString());
            QList<QWidget*> captions;
            for (QWidget* w : sheet->findChildren<QWidget*>()) {
                if (auto* s = dynamic_cast<TSwitchButton*>(w); s && shown_whole::Seen(*sheet, *s)) {
                    // Both captions, the switch's handlers left out.
                    const QSignalBlocker quiet(s);
                    const bool was = s->isChecked();
                    for (const bool on : {true, false}) {
                        s->setChecked(on);
                        EXPECT_TRUE(cutWithItsTip(*s))
                            << s->objectName().toStdString() << " ["
                            << s->CurrentCaption().toStdString() << "] " << s->width() << " px";
                    }
                    s->setChecked(was);
                } else if (dynamic_cast<TElidedLabel*>(w)) {
                    if (shown_whole::Seen(*sheet, *w)) {
                        EXPECT_TRUE(cutWithItsTip(*w)) << w->objectName().toStdString();
                    }
                } else if (!dynamic_cast<TSwitchButton*>(w)) {
                    captions << w;
                }
            }
            EXPECT_EQ(TextsNotShownWhole(*sheet, captions), QStringList());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, PageMarks, ::testing::Values(0, 1));

}  // namespace
