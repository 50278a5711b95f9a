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
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>
#include <array>
#include <functional>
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
#include "pages/cie/cie_diagram.h"
#include "pages/cie/cie_frame.h"
#include "pages/cie/cie_image_view.h"
#include "pages/cri/cri_radar_frame.h"
#include "pages/cri/cri_rules.h"
#include "pages/shared/elided_label.h"
#include "pages/spectrum/spectrum_chart.h"
#include "pages/spectrum/spectrum_frame.h"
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
    for (const std::vector<TMark>& more : {viewMarks(), diagramMarks(), otherMarks()})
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
