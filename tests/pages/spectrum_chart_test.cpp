#include "pages/spectrum/spectrum_chart.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLineSeries>
#include <QTableWidget>
#include <QThread>
#include <QValueAxis>
#include <functional>

#include "colour/photometry.h"
#include "sptm_fixture.h"
#include "support/chart_axis_labels.h"
#include "support/default_locale_scope.h"
#include "support/pages_fixture.h"
#include "support/recording_services.h"

namespace {

class SptmTest : public ::testing::Test {
protected:
    SptmTest() {
        view.resize(800, 500);
        chart->legend()->hide();
        sptm = std::make_unique<TOmlexSptm>(chart, &grid, &colours, &store);
    }
    ~SptmTest() override { sptm.reset(); }

    TSPTankItem* Add(std::unique_ptr<TSPTankItem> item) {
        TSPTankItem* kept = store.Add(std::move(item));
        EXPECT_TRUE(sptm->AddItem(kept));
        return kept;
    }
    // The text of a grid cell ("" for none).
    QString Cell(int row, int column) const {
        const QTableWidgetItem* cell = grid.item(row, column);
        return cell ? cell->text() : QString();
    }
    QStringList RowTitles() const {
        QStringList names;
        for (int r = 4; r < grid.rowCount(); ++r) names << Cell(r, 0);
        return names;
    }
    // The drawn y of a series at a whole wavelength.
    static double CurveAt(const QLineSeries* series, int nm) {
        for (const QPointF& p : series->points())
            if (static_cast<int>(p.x()) == nm) return p.y();
        return std::nan("");
    }
    std::pair<double, double> AxisY() const { return {sptm->AxisY()->min(), sptm->AxisY()->max()}; }
    double Top(const QString& marker) {
        return sptm->FindMarker(marker)->Series->points().back().y();
    }

    bool app = (EnsureApplication(), true);
    QChart* chart = new QChart;
    QChartView view{chart};
    QTableWidget grid;
    TRecordingColorDialog colours;
    TSPTankQMgr store;
    std::unique_ptr<TOmlexSptm> sptm;
};

TEST_F(SptmTest, StartsRelativeWithHiddenMarkersAndTheGridHeader) {
    EXPECT_EQ(sptm->Mode, kSptmRel);
    EXPECT_FALSE(sptm->Umol);
    EXPECT_EQ(AxisY(), std::make_pair(0.0, 1.0));
    EXPECT_EQ(sptm->AxisX()->min(), 350);
    EXPECT_EQ(sptm->AxisX()->max(), 780);
    ASSERT_EQ(sptm->MarkerCount(), 7);
    const char* names[] = {"Mark1", "Mark2", "Mark3", "Mark4", "Peak", "Half WL H", "Half WL L"};
    for (int j = 0; j < 7; ++j) {
        EXPECT_EQ(sptm->MarkerAt(j)->Name, names[j]);
        EXPECT_EQ(sptm->MarkerAt(j)->Wavelength, 400 + 10 * j);
        EXPECT_EQ(sptm->MarkerAt(j)->Shown, 0);
        EXPECT_FALSE(sptm->IsAttached(sptm->MarkerAt(j)->Series));
        EXPECT_EQ(Cell(0, j + 1), names[j]);
    }
    EXPECT_EQ(sptm->MarkerAt(7), nullptr);
    EXPECT_EQ(sptm->MarkerAt(0)->Colour, 0xFF0000u);
    EXPECT_EQ(sptm->MarkerAt(0)->Series->color(), QColor(0, 0, 0xFF));  // red in the low byte
    EXPECT_EQ(grid.columnCount(), 8);
    EXPECT_EQ(grid.rowCount(), 4);
    EXPECT_EQ((QStringList{Cell(0, 0), Cell(1, 0), Cell(2, 0), Cell(3, 0)}),
              (QStringList{"Name", "Show", "Color", "Wavelength"}));
    EXPECT_FALSE(sptm->Fill()->isVisible());
    EXPECT_FALSE(sptm->PlantSeries()->isVisible());
}

// The curve of a PC LED in each mode: REL the normalised values, ABS and FIT
// those times the peak value, umol the photon flux, in REL relative to the
// flux at the energy peak, which the phosphor band exceeds.
TEST_F(SptmTest, CurveValuesInEveryMode) {
    TSPTankItem* led = Add(MakeTableItem("led", "GAUSS_PC_LED.tsv", 20));
    const TSpectrum& s = *led->Result->Spectrum;
    ASSERT_EQ(s.Count, 401);
    ASSERT_EQ(led->Result->PeakWl, 450);
    const float fPeak = SpcPhotonFluxAt(20, 450);
    struct Case {
        int mode;
        bool umol;
    };
    for (const Case c : {Case{kSptmRel, false}, Case{kSptmAbs, false}, Case{kSptmFit, false},
                         Case{kSptmRel, true}, Case{kSptmAbs, true}, Case{kSptmFit, true}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " umol " << c.umol);
        sptm->Umol = c.umol;
        sptm->SetMode(c.mode);
        sptm->ReplotAll();
        const auto points = sptm->FindSeries("led")->points();
        ASSERT_EQ(points.size(), 401);
        double highest = 0;
        for (int i = 0; i < 401; ++i) {
            const float v = s.Values[i];
            float expected = c.mode == kSptmRel ? v : v * 20;
            if (c.umol) {
                const float f = SpcPhotonFluxAt(v * 20, 380 + i);
                expected = c.mode == kSptmRel ? f / fPeak : f;
            }
            EXPECT_EQ(points[i].x(), 380 + i);
            EXPECT_FLOAT_EQ(points[i].y(), expected) << 380 + i;
            highest = std::max(highest, points[i].y());
        }
        if (c.mode == kSptmRel && c.umol) {
            EXPECT_GT(highest, 1.05);
        } else if (c.mode == kSptmRel) {
            EXPECT_FLOAT_EQ(highest, 1);
        }
    }
}

// A loaded spectrum may hold fewer values than its span: the curve stops at
// the values; a span shorter than the values stops at the span.
TEST_F(SptmTest, CurveHasTheSmallerOfSpanAndValues) {
    const std::unique_ptr<TSPTankItem> item = MakeGaussItem("cut", 550, 30, 5);
    item->Result->Spectrum->Count = 100;
    EXPECT_EQ(SptmCurvePoints(*item->Result, kSptmAbs, false, 5).size(), 100);
    item->Result->Spectrum->Count = 1001;
    item->Result->Spectrum->EndNm = 1999;  // a span of 1620 nm
    EXPECT_EQ(SptmCurvePoints(*item->Result, kSptmAbs, true, 5).size(), 1001);
    item->Result->Spectrum->Count = 401;
    item->Result->Spectrum->EndNm = 379;  // no span
    EXPECT_TRUE(SptmCurvePoints(*item->Result, kSptmRel, false, 5).isEmpty());
    item->Result->Spectrum->EndNm = std::nanf("");
    EXPECT_TRUE(SptmCurvePoints(*item->Result, kSptmRel, false, 5).isEmpty());
}

TEST_F(SptmTest, AxisMaximaOfAbsoluteAndFit) {
    TSPTankItem* small = Add(MakeGaussItem("small", 500, 20, 12));
    TSPTankItem* large = Add(MakeGaussItem("large", 600, 20, 35));
    // ABS as the frame chooses it (list value 20): the axis ends at 21.
    sptm->SetAbsoluteMax(20);
    sptm->SetAbsolute(20);
    EXPECT_EQ(AxisY(), std::make_pair(0.0, 21.0));
    EXPECT_EQ(sptm->Mode, kSptmAbs);
    EXPECT_DOUBLE_EQ(sptm->AxisY()->tickInterval(), 2.1);
    EXPECT_FLOAT_EQ(CurveAt(sptm->FindSeries("large"), 600), 35);
    // Choosing 20 again while in ABS: exactly 20.
    sptm->SetAbsoluteMax(20);
    EXPECT_EQ(AxisY(), std::make_pair(0.0, 20.0));
    // FIT takes the largest peak of the checked items, else of all items.
    large->State = 0;
    sptm->SetFit();
    EXPECT_EQ(AxisY(), std::make_pair(0.0, 12.0));
    small->State = 0;
    sptm->SetFit();
    EXPECT_EQ(AxisY(), std::make_pair(0.0, 35.0));
    EXPECT_FLOAT_EQ(sptm->LastFitMax(), 35);
    // The movable markers reach two above the largest peak.
    sptm->PlaceMarker("Mark1", 600, 1);
    sptm->RedrawMarkers();
    EXPECT_FLOAT_EQ(Top("Mark1"), 37);
    // REL: 0..1 and markers of height 1.
    sptm->SetRelative();
    EXPECT_EQ(AxisY(), std::make_pair(0.0, 1.0));
    EXPECT_DOUBLE_EQ(sptm->AxisY()->tickInterval(), 0.1);
    EXPECT_FLOAT_EQ(Top("Mark1"), 1);
    EXPECT_FLOAT_EQ(CurveAt(sptm->FindSeries("large"), 600), 1);
}

// A maximum of 0 or below keeps the axis: FIT on an empty list, a typed -5.
TEST_F(SptmTest, MaximumNotAboveZeroKeepsTheAxis) {
    sptm->SetAbsoluteMax(500);
    sptm->SetFit();
    EXPECT_EQ(sptm->Mode, kSptmFit);
    EXPECT_FLOAT_EQ(sptm->LastFitMax(), 0);
    EXPECT_EQ(AxisY(), std::make_pair(0.0, 500.0));
    for (float bad : {0.0f, -5.0f, std::nanf(""), -INFINITY, INFINITY}) {
        sptm->SetYAxisMax(bad);
        EXPECT_EQ(AxisY(), std::make_pair(0.0, 500.0)) << bad;
    }
    sptm->SetYAxisMax(0.5f);
    EXPECT_EQ(AxisY(), std::make_pair(0.0, 0.5));
    EXPECT_DOUBLE_EQ(sptm->AxisY()->tickInterval(), 0.05);
}

// Later curves added while the mode is FIT refit the axis.
TEST_F(SptmTest, AddingInFitRefits) {
    sptm->Mode = kSptmFit;
    Add(MakeGaussItem("a", 500, 20, 10));
    EXPECT_EQ(AxisY(), std::make_pair(0.0, 10.0));
    Add(MakeGaussItem("b", 500, 20, 40));
    EXPECT_EQ(AxisY(), std::make_pair(0.0, 40.0));
    EXPECT_FLOAT_EQ(CurveAt(sptm->FindSeries("b"), 500), 40);
}

// The grid lists the shown curves and, for each shown marker, the value of
// the curve as drawn at the marker, as the store gives it.
TEST_F(SptmTest, MarkerGridValuesFollowTheCurves) {
    Add(MakeTableItem("led", "GAUSS_PC_LED.tsv", 20));
    Add(MakeGaussItem("green", 530, 15, 8));
    sptm->PlaceMarker("Mark1", 450, 1);
    sptm->PlaceMarker("Mark3", 600, 1);
    EXPECT_EQ(RowTitles(), (QStringList{"led", "green"}));
    EXPECT_EQ(Cell(3, 1), "450");
    EXPECT_EQ(Cell(3, 3), "600");
    EXPECT_EQ(Cell(1, 1), "1");
    EXPECT_EQ(Cell(4, 2), " ");  // Mark2 is hidden
    for (bool umol : {false, true})
        for (int mode : {kSptmRel, kSptmAbs, kSptmFit}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " umol " << umol);
            sptm->Umol = umol;
            if (mode == kSptmFit)
                sptm->SetFit();
            else
                sptm->SetMode(mode);
            sptm->ReplotAll();
            sptm->FillGridValues();
            for (int row : {4, 5})
                for (int column : {1, 3}) {
                    const QString name = Cell(row, 0);
                    const int nm = column == 1 ? 450 : 600;
                    const bool peakFlag = umol ? mode == kSptmRel : mode != kSptmRel;
                    const float stored = store.SpectrumValueAt(name, nm, umol, peakFlag);
                    EXPECT_EQ(Cell(row, column), QString::asprintf("%3.5f", stored));
                    EXPECT_NEAR(stored, CurveAt(sptm->FindSeries(name), nm),
                                1e-5 * std::max(1.0f, stored));
                }
        }
    // Hiding a curve removes its row; showing it brings its values back.
    sptm->HideItem("led");
    EXPECT_EQ(RowTitles(), QStringList{"green"});
    EXPECT_EQ(sptm->CurrentItem(), nullptr);
    const QString greenValue = Cell(4, 1);
    sptm->ShowItem("led");
    EXPECT_EQ(RowTitles(), (QStringList{"led", "green"}));
    EXPECT_EQ(Cell(5, 1), greenValue);
    EXPECT_NE(Cell(4, 1).trimmed(), "");
    // Removing forgets the series and its row.
    sptm->RemoveItem("green");
    EXPECT_EQ(RowTitles(), QStringList{"led"});
    EXPECT_EQ(sptm->FindSeries("green"), nullptr);
}

TEST_F(SptmTest, GridShowAndColourCells) {
    Add(MakeGaussItem("g", 450, 20, 3));
    grid.resize(700, 200);
    grid.show();
    QApplication::processEvents();
    const auto clickCell = [&](int row, int column) {
        const QRect r = grid.visualRect(grid.model()->index(row, column));
        sptm->GridMouseDown(r.center().x(), r.center().y());
    };
    // Show cell of a movable marker toggles it.
    clickCell(1, 2);
    EXPECT_EQ(sptm->FindMarker("Mark2")->Shown, 1);
    EXPECT_TRUE(sptm->IsAttached(sptm->FindMarker("Mark2")->Series));
    EXPECT_EQ(Cell(4, 2),
              QString::asprintf("%3.5f", store.SpectrumValueAt(u"g", 410, false, false)));
    clickCell(1, 2);
    EXPECT_EQ(sptm->FindMarker("Mark2")->Shown, 0);
    EXPECT_FALSE(sptm->IsAttached(sptm->FindMarker("Mark2")->Series));
    EXPECT_EQ(Cell(4, 2), " ");
    // The Peak column's Show cell changes nothing.
    sptm->PlaceMarker("Peak", 450, 1);
    const QString peakValue = Cell(4, 5);
    clickCell(1, 5);
    EXPECT_EQ(sptm->FindMarker("Peak")->Shown, 1);
    EXPECT_TRUE(sptm->IsAttached(sptm->FindMarker("Peak")->Series));
    EXPECT_EQ(Cell(4, 5), peakValue);
    // Colour cell: cancel keeps the colour, OK takes the chosen one.
    clickCell(2, 1);
    EXPECT_EQ(sptm->FindMarker("Mark1")->Colour, 0xFF0000u);
    colours.Next = QColor(0x12, 0x34, 0x56);
    clickCell(2, 1);
    EXPECT_EQ(colours.Offered.back(), QColor(0, 0, 0xFF));  // offered from its own colour
    EXPECT_EQ(sptm->FindMarker("Mark1")->Colour, 0x563412u);
    EXPECT_EQ(sptm->FindMarker("Mark1")->Series->color(), QColor(0x12, 0x34, 0x56));
    // The Show row is drawn black with a check box only for movable markers.
    const QImage shot = grid.grab().toImage();
    const QRect peakShow = grid.visualRect(grid.model()->index(1, 5));
    EXPECT_EQ(QColor(shot.pixel(peakShow.center())), QColor(Qt::black));
    const QRect colourCell = grid.visualRect(grid.model()->index(2, 1));
    EXPECT_EQ(QColor(shot.pixel(colourCell.center())), QColor(0x12, 0x34, 0x56));
}

// A drag picks up the movable marker under the mouse, follows it to whole
// wavelengths inside the axis, and ends at the next mouse-down.
TEST_F(SptmTest, DragMovesAMarker) {
    Add(MakeGaussItem("g", 500, 40, 1));
    sptm->PlaceMarker("Mark1", 500, 1);
    sptm->PlaceMarker("Peak", 600, 1);
    view.show();
    QApplication::processEvents();
    // A series on the chart's axes maps (the items' curves are drawn by the
    // chart's curve item, not as series of the chart).
    QLineSeries* onAxes = sptm->FindMarker("Mark1")->Series;
    const auto at = [&](double nm, double y) {
        return chart->mapToPosition(QPointF(nm, y), onAxes);
    };
    sptm->ChartMouseDown(at(600, 0.5).x(), at(600, 0.5).y(), 2);  // Peak cannot be dragged
    EXPECT_FALSE(sptm->Dragging());
    sptm->ChartMouseDown(at(550, 0.5).x(), at(550, 0.5).y(), 2);  // beside every marker
    EXPECT_FALSE(sptm->Dragging());
    sptm->DragMarker(at(530, 0.5));
    EXPECT_EQ(sptm->FindMarker("Mark1")->Wavelength, 500);

    sptm->ChartMouseDown(at(500, 0.5).x() + 1, at(500, 0.5).y(), 2);
    ASSERT_TRUE(sptm->Dragging());
    EXPECT_EQ(sptm->Dragged(), sptm->FindMarker("Mark1")->Series);
    EXPECT_EQ(sptm->FindMarker("Mark1")->Series->pen().width(), 3);
    sptm->DragMarker(at(520.7, 0.5));
    EXPECT_EQ(sptm->FindMarker("Mark1")->Wavelength, 520);
    EXPECT_EQ(Cell(3, 1), "520");
    EXPECT_EQ(Cell(4, 1),
              QString::asprintf("%3.5f", store.SpectrumValueAt(u"g", 520, false, false)));
    sptm->DragMarker(at(5000, 0.5));  // beyond the plot area
    EXPECT_EQ(sptm->FindMarker("Mark1")->Wavelength, 780);
    sptm->DragMarker(at(-5000, 0.5));
    EXPECT_EQ(sptm->FindMarker("Mark1")->Wavelength, 350);
    sptm->ChartMouseDown(0, 0, 2);
    EXPECT_FALSE(sptm->Dragging());
    EXPECT_EQ(sptm->FindMarker("Mark1")->Series->pen().width(), 2);
    sptm->DragMarker(at(600, 0.5));
    EXPECT_EQ(sptm->FindMarker("Mark1")->Wavelength, 350);
    // The transmission chart's drag puts the line at full scale.
    sptm->ChartMouseDown(at(350, 0.5).x(), at(350, 0.5).y(), 2);
    ASSERT_TRUE(sptm->Dragging());
    sptm->DragMarkerFullScale(at(410, 0.5));
    EXPECT_EQ(sptm->FindMarker("Mark1")->Series->points().back(), QPointF(410, 100));
}

// Flat curves at levels apart: the order they are drawn in leaves the same
// pixels.
std::unique_ptr<TSPTankItem> FlatItem(const QString& name, double level, std::int32_t colour) {
    std::unique_ptr<TSPTankItem> item =
        MakeSpectrumItem(name, 380, std::vector<float>(401, 1.0f), 1, colour);
    for (int i = 0; i < 401; ++i) item->Result->Spectrum->Values[i] = static_cast<float>(level);
    return item;
}

// A chart shown with `count` flat curves c0, c1, ... at levels `step` apart
// from 0.05 (the last one added drawn over the picture of the others).
struct TFlatChart {
    explicit TFlatChart(int count, double step = 0.1) {
        view.resize(800, 500);
        chart->legend()->hide();
        for (int i = 0; i < count; ++i)
            sptm.AddItem(items.Add(
                FlatItem(QStringLiteral("c%1").arg(i), 0.05 + step * i, 0x0000FF + (i << 13))));
        view.show();
        Settle();
    }
    // The window's loop run until the picture is drawn.
    void Settle() {
        QApplication::processEvents();
        for (int i = 0; i < 2000 && sptm.PictureDrawing(); ++i) {
            QThread::msleep(2);
            QApplication::processEvents();
        }
        QApplication::processEvents();
    }
    QImage Shot() { return view.grab().toImage(); }
    QChart* chart = new QChart;
    QChartView view{chart};
    TSPTankQMgr items;
    TOmlexSptm sptm{chart, nullptr, nullptr, &items};
};

// A change to some curves among many draws those over the chart's picture of
// the rest (levels of their own, so that no two curves meet); the picture is drawn again only when
// a curve in it changes (its line must go) or the plot does. Whatever the path, the chart shows
// what a picture drawn anew shows.
TEST_F(SptmTest, ChangedCurvesAreDrawnOverThePictureOfTheRest) {
    constexpr std::size_t kCurves = 6;  // c5, added last, is drawn over the picture
    const auto replot = [](TFlatChart& t, const char* name, double level) {
        TSPTankItem* item = t.items.FindByName(QString::fromLatin1(name));
        for (int i = 0; i < 401; ++i) item->Result->Spectrum->Values[i] = static_cast<float>(level);
        t.sptm.ReplotItem(item);
    };
    std::size_t base = 0;  // the curves drawn before the part of a command counted
    struct TCase {
        const char* What;
        std::function<void(TFlatChart&)> Command;
        std::size_t Drawn;  // curves drawn into the picture for it
    };
    const std::vector<TCase> cases{
        {"a curve added: the one added before goes into the picture",
         [](TFlatChart& t) { t.sptm.AddItem(t.items.Add(FlatItem("new", 0.65, 0x00FF00))); }, 1},
        {"the curve added last hidden (a load showing its next row)",
         [](TFlatChart& t) { t.sptm.HideItem("c5"); }, 0},
        {"a shown curve replotted: its old line leaves the picture",
         [&](TFlatChart& t) { replot(t, "c2", 0.4); }, kCurves - 2},
        {"a replotted curve replotted again",
         [&](TFlatChart& t) {
             replot(t, "c2", 0.4);
             t.Settle();
             base = t.sptm.CurvesDrawnToPicture();
             replot(t, "c2", 0.5);
             replot(t, "c2", 0.1);
         },
         0},
        {"a replotted curve hidden, shown, coloured and removed",
         [&](TFlatChart& t) {
             replot(t, "c4", 0.6);
             t.Settle();
             base = t.sptm.CurvesDrawnToPicture();
             t.sptm.HideItem("c4");
             t.Settle();
             t.sptm.ShowItem("c4");
             t.sptm.SetItemColor("c4", 0x00FFFF);
             t.Settle();
             t.sptm.RemoveItem("c4");
         },
         0},
        {"a hidden curve replotted, then shown",
         [&](TFlatChart& t) {
             t.sptm.HideItem("c1");
             t.Settle();
             base = t.sptm.CurvesDrawnToPicture();
             replot(t, "c1", 0.3);
             t.Settle();
             t.sptm.ShowItem("c1");
         },
         1},
        {"a curve of the picture hidden", [](TFlatChart& t) { t.sptm.HideItem("c3"); },
         kCurves - 2},
        {"a curve of the picture coloured",
         [](TFlatChart& t) { t.sptm.SetItemColor("c3", 0xFF00FF); }, kCurves - 1},
        {"curves removed",
         [](TFlatChart& t) {
             t.sptm.RemoveItems({"c0", "c5"});
         },
         kCurves - 2},
        {"every curve replotted at once", [](TFlatChart& t) { t.sptm.ReplotAll(); }, kCurves - 1},
        {"the axis changed", [](TFlatChart& t) { t.sptm.SetYAxisMax(2); }, kCurves - 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TFlatChart t(kCurves);
        (void)t.Shot();
        ASSERT_EQ(t.sptm.CurvesDrawnToPicture(), kCurves - 1);
        base = t.sptm.CurvesDrawnToPicture();
        c.Command(t);
        t.Settle();
        const QImage shown = t.Shot();
        EXPECT_EQ(t.sptm.CurvesDrawnToPicture() - base, c.Drawn);
        // The picture drawn anew.
        t.sptm.ReplotAll();
        t.Settle();
        EXPECT_TRUE(shown == t.Shot());
    }
}

// Past the curves one painter draws, the picture is drawn off the window
// thread: the plot shows the picture it had until the new one is there, and
// then what a picture drawn in place shows. A picture of the page waits for it.
TEST_F(SptmTest, APictureOfManyCurvesIsDrawnOffTheWindowThread) {
    constexpr int kCurves = 100;
    TFlatChart t(kCurves, 0.009);
    EXPECT_EQ(t.sptm.CurvesDrawnToPicture(), static_cast<std::size_t>(kCurves - 1));
    const QImage before = t.Shot();
    t.sptm.HideItem("c10");
    QApplication::processEvents();
    EXPECT_TRUE(t.sptm.PictureDrawing());
    t.Settle();
    EXPECT_FALSE(t.sptm.PictureDrawing());
    EXPECT_EQ(t.sptm.CurvesDrawnToPicture(), static_cast<std::size_t>(2 * kCurves - 3));
    const QImage after = t.Shot();
    EXPECT_FALSE(after == before);
    t.sptm.SetPictureInBackground(false);
    t.sptm.ReplotAll();
    const QImage inPlace = t.Shot();
    EXPECT_FALSE(t.sptm.PictureDrawing());
    EXPECT_TRUE(inPlace == after);
}

// The chart's kept picture stands for the plot's pixels and its curves as
// they are: after a resize, at a pixel ratio of 2, and after a curve is
// hidden, removed or recoloured while a picture of more than 64 curves is
// being drawn off the window thread, the chart shows what a picture drawn
// anew shows.
TEST_F(SptmTest, TheKeptPictureFollowsThePixelsAndTheCurvesDrawnMeanwhile) {
    // The view drawn into a picture of its size times `ratio`.
    const auto shot = [](TFlatChart& t, qreal ratio) {
        QImage image(t.view.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        t.view.QWidget::render(&image);
        return image;
    };
    // A drawing off the window thread under way, a change made meanwhile.
    const auto whileDrawing = [](TFlatChart& t, const std::function<void()>& change) {
        t.sptm.HideItem("c10");
        QApplication::processEvents();
        ASSERT_TRUE(t.sptm.PictureDrawing());
        change();
    };
    const struct {
        const char* What;
        int Curves;
        qreal Ratio;
        std::function<void(TFlatChart&)> Command;
    } cases[] = {
        {"the view resized", 6, 1, [](TFlatChart& t) { t.view.resize(640, 420); }},
        {"a pixel ratio of 2", 6, 2, [](TFlatChart&) {}},
        {"many curves: a curve hidden while drawn", 100, 1,
         [&](TFlatChart& t) { whileDrawing(t, [&] { t.sptm.HideItem("c50"); }); }},
        {"many curves: a curve removed while drawn", 100, 1,
         [&](TFlatChart& t) { whileDrawing(t, [&] { t.sptm.RemoveItem("c50"); }); }},
        {"many curves: a curve recoloured while drawn", 100, 1,
         [&](TFlatChart& t) { whileDrawing(t, [&] { t.sptm.SetItemColor("c50", 0xFF00FF); }); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TFlatChart t(c.Curves, 0.9 / c.Curves);
        (void)shot(t, 1);
        c.Command(t);
        t.Settle();
        // A paint that starts the drawing the change asks for, then the
        // chart once that drawing is there.
        (void)shot(t, c.Ratio);
        t.Settle();
        const QImage shown = shot(t, c.Ratio);
        // The picture drawn anew, in place.
        t.sptm.SetPictureInBackground(false);
        t.sptm.ReplotAll();
        const QImage anew = shot(t, c.Ratio);
        EXPECT_EQ(shown.size(), anew.size());
        EXPECT_TRUE(shown == anew);
    }
}

TEST_F(SptmTest, HighlightTogglesBetweenCurves) {
    Add(MakeGaussItem("a", 500, 20, 1));
    Add(MakeGaussItem("b", 550, 20, 1));
    QLineSeries* a = sptm->FindSeries("a");
    QLineSeries* b = sptm->FindSeries("b");
    sptm->ToggleHighlight("a");
    EXPECT_EQ(a->pen().width(), 2);
    sptm->ToggleHighlight("b");
    EXPECT_EQ(a->pen().width(), 1);
    EXPECT_EQ(b->pen().width(), 2);
    sptm->ToggleHighlight("b");
    EXPECT_EQ(b->pen().width(), 1);
    EXPECT_EQ(sptm->Highlighted(), nullptr);
    sptm->ToggleHighlight("a");
    sptm->ToggleHighlight("a");
    EXPECT_EQ(a->pen().width(), 1);
    EXPECT_EQ(b->pen().width(), 1);
}

// Names that no item or marker bears change nothing.
TEST_F(SptmTest, UnknownNamesDoNothing) {
    Add(MakeGaussItem("a", 500, 20, 1));
    sptm->ToggleHighlight("zz");
    sptm->HideItem("zz");
    sptm->ShowItem("zz");
    sptm->SetItemColor("zz", 0xFF);
    sptm->RemoveItem("zz");
    sptm->MoveMarker("zz", 500);
    sptm->MoveMarkerFullScale("zz", 500);
    sptm->PlaceMarker("zz", 500, 1);
    EXPECT_EQ(sptm->ItemSeries().size(), 1u);
    EXPECT_TRUE(sptm->FindSeries("a")->isVisible());
    EXPECT_EQ(sptm->CurrentItem(), store.FindByName(u"a"));
    EXPECT_EQ(sptm->FindMarker("zz"), nullptr);
    EXPECT_EQ(RowTitles(), QStringList{"a"});
    TSPTankItem noResult;  // no record
    EXPECT_FALSE(sptm->AddItem(&noResult));
    EXPECT_FALSE(sptm->AddItem(nullptr));
}

// The fill under the current curve shows each wavelength's colour (20 %
// transparent over the plot's background).
TEST_F(SptmTest, FillTakesTheColourOfEachWavelength) {
    chart->setBackgroundBrush(Qt::black);
    chart->setPlotAreaBackgroundVisible(false);
    sptm->AxisX()->setGridLineVisible(false);  // a grid line lies on 450 and 600 nm
    sptm->AxisY()->setGridLineVisible(false);
    TSPTankItem* flat = Add(MakeSpectrumItem("flat", 380, std::vector<float>(401, 1.0f), 1));
    sptm->SetItemColor("flat", 0x000000);
    sptm->SetYAxisMax(2);
    sptm->ShowFill(flat);
    EXPECT_TRUE(sptm->Fill()->isVisible());
    EXPECT_EQ(sptm->Fill()->upperSeries()->count(), 401);
    EXPECT_EQ(sptm->CurrentItem(), flat);
    view.show();
    QApplication::processEvents();
    const QImage shot = view.grab().toImage();
    for (int nm : {450, 555, 600}) {
        // Halfway up the fill.
        QPointF p = chart->mapToPosition(QPointF(nm, 0.55), sptm->Fill());
        p = view.mapFromScene(chart->mapToScene(p));
        const QColor got(shot.pixel(p.toPoint()));
        const TColor c = WavelengthToColor(static_cast<float>(nm));
        const QColor want(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
        SCOPED_TRACE(nm);
        EXPECT_NEAR(got.red(), want.red() * 0.8, 4);
        EXPECT_NEAR(got.green(), want.green() * 0.8, 4);
        EXPECT_NEAR(got.blue(), want.blue() * 0.8, 4);
    }
    sptm->ClearFill();
    EXPECT_EQ(sptm->Fill()->upperSeries()->count(), 0);
}

// Each plant curve meets its pigment's telling values and peaks at 1 where
// the pigment does.
TEST(PlantCurves, MeetTheirRowsAndPeakAtTheirWavelength) {
    struct Row {
        int peakNm;
        float at[6];  // 400, 450, 550, 650, 700, 750 nm
    };
    const Row rows[] = {
        {418, {0.6736f, 0.0500f, 0.0484f, 0.2101f, 0.0066f, 0.0072f}},
        {454, {0.0912f, 0.9144f, 0.0449f, 0.2042f, 0.0029f, 0.0018f}},
        {451, {0.4249f, 0.9987f, 0.0086f, 0.0059f, 0.0028f, 0.0000f}},
        {673, {0.1941f, 0.0564f, 0.0761f, 0.6536f, 0.1520f, 0.0204f}},
        {732, {0.4179f, 0.1764f, 0.0782f, 0.3696f, 0.7004f, 0.7793f}},
    };
    const int nms[] = {400, 450, 550, 650, 700, 750};
    for (int c = 0; c < 5; ++c) {
        SCOPED_TRACE(c);
        const auto* curve = PlantCurve(c);
        ASSERT_NE(curve, nullptr);
        for (int k = 0; k < 6; ++k)
            EXPECT_NEAR((*curve)[nms[k] - 350], rows[c].at[k], 0.002) << nms[k];
        const auto top = std::max_element(curve->begin(), curve->end());
        EXPECT_FLOAT_EQ(*top, 1.0f);
        EXPECT_EQ(350 + (top - curve->begin()), rows[c].peakNm);
        EXPECT_GE(*std::min_element(curve->begin(), curve->end()), 0.0f);
    }
    // The chlorophylls' red bands peak where they should.
    const auto& a = *PlantCurve(0);
    EXPECT_NEAR(a[660 - 350], 0.2930, 0.002);
    EXPECT_EQ(std::max_element(a.begin() + 600 - 350, a.end()) - a.begin() + 350, 660);
    const auto& b = *PlantCurve(1);
    EXPECT_NEAR(b[643 - 350], 0.3594, 0.002);
    EXPECT_EQ(std::max_element(b.begin() + 600 - 350, b.end()) - b.begin() + 350, 643);
    EXPECT_EQ(PlantCurve(-1), nullptr);
    EXPECT_EQ(PlantCurve(5), nullptr);
}

TEST_F(SptmTest, PlantCurveOnlyForItsIndexes) {
    EXPECT_FALSE(sptm->ShowPlantCurve(-1));
    EXPECT_FALSE(sptm->IsAttached(sptm->PlantSeries()));
    EXPECT_TRUE(sptm->ShowPlantCurve(2));
    EXPECT_TRUE(sptm->PlantSeries()->isVisible());
    EXPECT_TRUE(sptm->IsAttached(sptm->PlantSeries()));
    EXPECT_EQ(sptm->PlantSeries()->count(), 401);
    EXPECT_EQ(sptm->PlantSeries()->color().rgb(), QColor(0xF2, 0x61, 0x00).rgb());
    sptm->ClearPlantCurve();
    EXPECT_EQ(sptm->PlantSeries()->count(), 0);
}

}  // namespace

namespace {

// The value labels of the left axis the user sees, bottom up: text and
// the height at which each stands.
std::vector<std::pair<QString, double>> LeftAxisLabels(QChartView& view) {
    std::vector<std::pair<QString, double>> labels;
    const double left = view.chart()->plotArea().left();
    for (QGraphicsItem* item : view.scene()->items()) {
        const auto* text = dynamic_cast<QGraphicsTextItem*>(item);
        if (!text || !text->isVisible() || text->toPlainText().isEmpty()) continue;
        const QRectF box = text->sceneBoundingRect();
        if (box.right() > left + 1 || box.bottom() > view.chart()->plotArea().bottom() + 30)
            continue;
        labels.emplace_back(text->toPlainText(), box.center().y());
    }
    std::sort(labels.begin(), labels.end(),
              [](const auto& a, const auto& b) { return a.second > b.second; });
    return labels;
}

// At every chart height the value labels stand at whole multiples of the
// axis's increment (0.1 x the whole maximum, 0.1 x a maximum below 1), one
// interval apart, none left out between two others, each with the digits
// its interval needs.
TEST_F(SptmTest, ValueLabelsStayEvenlySpacedWithTheirDigits) {
    Add(MakeGaussItem("a", 500, 20, 41.5f));
    view.show();
    const struct {
        bool Fit;
        float Max;  // the axis maximum when not FIT
        double Increment;
        int MaxLength;  // of a label text
    } cases[] = {{true, 0, 4.1, 4},
                 {false, 0.542409f, 0.0542409, 5},
                 {false, 21, 2.1, 4},
                 {false, 1, 0.1, 3},
                 {false, 750, 75, 3}};
    for (const auto& c : cases) {
        if (c.Fit)
            sptm->SetFit();
        else
            sptm->SetYAxisMax(c.Max);
        for (int height = 150; height <= 420; height += 10) {
            view.resize(600, height);
            QApplication::processEvents();
            const auto labels = LeftAxisLabels(view);
            const std::string where =
                "max " + std::to_string(sptm->AxisY()->max()) + " height " + std::to_string(height);
            ASSERT_GE(labels.size(), 3u) << where;
            double step = 0, pixels = 0;
            for (size_t i = 0; i < labels.size(); ++i) {
                bool ok = false;
                const double value = labels[i].first.toDouble(&ok);
                ASSERT_TRUE(ok) << labels[i].first.toStdString() << " " << where;
                EXPECT_LE(labels[i].first.size(), c.MaxLength)
                    << labels[i].first.toStdString() << " " << where;
                // A whole multiple of the increment, to the label's last digit.
                const int dot = labels[i].first.indexOf(u'.');
                const double digit =
                    std::pow(10.0, dot < 0 ? 0 : -(labels[i].first.size() - dot - 1));
                const double multiple = std::round(value / c.Increment) * c.Increment;
                EXPECT_LE(std::fabs(value - multiple), digit / 2 + 1e-9) << value << " " << where;
                if (i == 0) {
                    EXPECT_EQ(value, 0) << where;
                    continue;
                }
                const double previous = labels[i - 1].first.toDouble();
                const double gap = labels[i - 1].second - labels[i].second;
                if (i == 1) {
                    step = value - previous;
                    pixels = gap;
                    continue;
                }
                EXPECT_NEAR(value - previous, step, digit + 1e-9)
                    << labels[i].first.toStdString() << " after "
                    << labels[i - 1].first.toStdString() << " " << where;
                EXPECT_NEAR(gap, pixels, 1.5) << where;
            }
        }
    }
}

}  // namespace

namespace {

// The wavelength and value axes write their numbers in the system's number
// format, as the values beside the chart.
TEST(SptmAxes, LabelsWriteTheSystemsDecimalSeparator) {
    EnsureApplication();
    for (const QLocale& locale : DotAndCommaSystems()) {
        SCOPED_TRACE(locale.name().toStdString());
        TDefaultLocaleScope scope(locale);
        TChartInView shown;
        QTableWidget grid;
        TRecordingColorDialog colours;
        TSPTankQMgr store;
        TOmlexSptm sptm(shown.Chart, &grid, &colours, &store);
        shown.Show();
        const QStringList values = ChartAxisLabels(shown.View, Qt::Vertical);
        ASSERT_FALSE(values.isEmpty());
        EXPECT_EQ(values.first(), locale.toString(0.0, 'f', 1));
        EXPECT_EQ(values.last(), locale.toString(1.0, 'f', 1));
        EXPECT_TRUE(values.contains(locale.toString(0.5, 'f', 1)));
        EXPECT_EQ(ChartAxisLabels(shown.View, Qt::Horizontal),
                  QStringList({"350", "400", "450", "500", "550", "600", "650", "700", "750"}));
    }
}

}  // namespace
