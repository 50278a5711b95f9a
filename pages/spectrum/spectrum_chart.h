// The spectrum chart of the measurement pages: one line series per
// measurement item of a store, scaled absolute (ABS), relative to its peak
// (REL) or to the largest peak (FIT), optionally as photon flux ("umol
// mode"); a wavelength-coloured fill under the current item's curve, a plant
// pigment reference curve, and seven vertical wavelength markers whose values
// at every shown curve are listed in the marker grid.
#pragma once

#include <QAbstractItemDelegate>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QSet>
#include <QString>
#include <array>
#include <limits>
#include <memory>
#include <vector>

#include "colour/wavelength_color.h"
#include "pages/spectrum/spectrum_rules.h"

class QAbstractSeries;
class QAreaSeries;
class QChart;
class QLineSeries;
class QPainter;
class QRect;
class QTableWidget;
class QTimer;
class QValueAxis;
class TColorDialog;
class TColumnDecimator;
class TSpectrumCurvesItem;
class TSpectrumFillItem;
struct TSpectrumCurve;
class TSPTankQMgr;
struct TMeasureResult;
struct TSPTankItem;

struct TSpectrumMarker {
    QString Name;
    int Wavelength = 0;             // nm
    int Shown = 0;                  // 0 or 1
    TColor Colour = 0;              // red in the low byte
    QLineSeries* Series = nullptr;  // two points, a vertical line; owned by the chart
};

// The curve of a result as the chart draws it: one point per nm from the
// spectrum's start, as many as both its span and its values allow. Without
// umol: REL the normalised values, ABS and FIT those times `amplitude` (the
// peak value). With umol the photon flux of each value times the spectrum's
// scale, in REL divided by the photon flux at the peak wavelength.
QList<QPointF> SptmCurvePoints(const TMeasureResult& result, int mode, bool umol, float amplitude);

// Plant pigment reference curves 0..4 (chlorophyll A, chlorophyll B, beta
// carotene, phytochrome A red, phytochrome A far red): value i at 350 + i nm,
// each with its maximum 1; an index outside 0..4 gives none.
constexpr int kPlantCurveFirstNm = 350;
constexpr int kPlantCurvePoints = 401;
const std::array<float, kPlantCurvePoints>* PlantCurve(int index);

// The spectrum chart.
class TOmlexSptm {
public:
    // Neither the chart, the grid, the colour dialog nor the store is owned;
    // the items' series are owned here, every other series made here belongs
    // to the chart. A null colour dialog is
    // the installed one (ColorDialog()); a null grid keeps no marker grid.
    // The grid's rows 1 and 2 are drawn by DrawGridCell through a delegate
    // installed here.
    TOmlexSptm(QChart* chart, QTableWidget* markerGrid, TColorDialog* colourDialog,
               TSPTankQMgr* items);
    ~TOmlexSptm();
    TOmlexSptm(const TOmlexSptm&) = delete;
    TOmlexSptm& operator=(const TOmlexSptm&) = delete;

    void InitAxes();

    // Items, looked up by name (the series' title).
    bool AddItem(TSPTankItem* item);
    void RemoveItem(const QString& name);
    // Every item's curve removed at once (one marker grid refresh).
    void RemoveAllItems();
    // The curves of these items removed in one pass (one marker grid refresh).
    void RemoveItems(const QSet<QString>& names);
    // Between BeginUpdate and EndUpdate the marker grid is not refilled;
    // EndUpdate refills it once when a change asked for it (many curves
    // shown or hidden at a time).
    void BeginUpdate() { ++held_; }
    void EndUpdate();
    void HideItem(const QString& name);
    // Every curve shown hidden (those hidden cost nothing; one marker grid
    // refresh).
    void HideAllItems();
    void ShowItem(const QString& name);
    void SetItemColor(const QString& name, TColor colour);
    void ToggleHighlight(const QString& name);
    void ReplotItem(TSPTankItem* item);
    void ReplotAll();
    void ShowFill(TSPTankItem* item);
    void ClearFill();
    // The wavelength-coloured fill under points, one a nanometre from
    // startNm, at the opacity (ShowFill's is the current item's at 0.8).
    void ShowCurveFill(const QList<QPointF>& points, float startNm, double opacity);
    const TSpectrumCurve& FillCurve() const;
    void ClearPlantCurve();
    bool ShowPlantCurve(int index);

    // Scaling.
    void SetRelative();
    void SetFit();
    void SetAbsolute(float v);
    void SetAbsoluteMax(float v);
    void SetMode(int mode);
    // A maximum that is not above 0 (or not a number) leaves the axis as it is.
    void SetYAxisMax(float x);
    float YAxisMax() const;

    // Markers.
    void CreateMarkers();
    void PlaceMarker(const QString& name, int nm, float height);
    void HideFixedMarkers();
    void MoveMarker(const QString& name, int nm);
    void MoveMarkerFullScale(const QString& name, int nm);
    void RedrawMarkers();
    TSpectrumMarker* FindMarker(const QString& name);
    TSpectrumMarker* MarkerAt(int index);
    int MarkerCount() const { return static_cast<int>(markers_.size()); }

    // Mouse events of the chart in chart coordinates: a mouse-down ends a
    // drag (pen back to `penWidth`) or picks up the shown movable marker
    // under the mouse (pen penWidth + 1); while dragging, a move puts the
    // marker at the cursor's whole wavelength, kept inside the x axis.
    void ChartMouseDown(double x, double y, int penWidth);
    void DragMarker(const QPointF& cursor);
    void DragMarkerFullScale(const QPointF& cursor);

    // The marker grid. Mouse positions are those of the grid's viewport.
    void DrawGridCell(QPainter& painter, int column, int row, const QRect& rect);
    void GridMouseDown(int x, int y);
    void RefreshMarkerGrid();
    void FillGridHeader();
    void SetGridRowCount();
    void FillGridRowTitles();
    // The width a grid column asks for; once a text is wider than `enough`
    // the texts below are not measured.
    int GridColumnWidth(int column, int enough = std::numeric_limits<int>::max()) const;
    void FillGridValues();

    // Series.
    QLineSeries* NewItemSeries(TSPTankItem* item);
    void FillSeries(QLineSeries* series, TSPTankItem* item);
    // The series' points again from the item's record; false (nothing done)
    // without a series or a spectrum.
    bool ReplotSeries(QLineSeries* series, TSPTankItem* item);
    void AttachSeries(QAbstractSeries* series);
    void DetachSeries(QAbstractSeries* series);
    bool IsAttached(QAbstractSeries* series) const;

    // Owner-set state: the transmission page sets Mode directly (later
    // curves are then added in that mode), the spectrum frame sets Umol
    // before it replots.
    int Mode = kSptmRel;
    bool Umol = false;

    TSPTankItem* CurrentItem() const { return currentItem_; }
    // The owner's choice of current item (a row clicked in its list).
    void SetCurrentItem(TSPTankItem* item) { currentItem_ = item; }
    float LastFitMax() const { return lastFitMax_; }
    float MarkerHeight() const { return markerHeight_; }
    bool Dragging() const { return dragging_; }
    QLineSeries* Dragged() const { return dragged_; }
    QLineSeries* Highlighted() const { return highlighted_; }
    QLineSeries* FindSeries(const QString& name) const;
    const std::vector<QLineSeries*>& ItemSeries() const { return itemSeries_; }
    // The curves drawn into the chart's picture of the shown curves so far
    // (a redraw draws them all, a curve shown is drawn over it alone).
    std::size_t CurvesDrawnToPicture() const;
    // True while a picture of many curves is drawn off the window thread
    // (the plot shows the one it had meanwhile).
    bool PictureDrawing() const;
    // Off: a picture under way is waited for and the next is drawn at once
    // (a picture of the page taken now shows every curve).
    void SetPictureInBackground(bool on);
    // Every point of an item's curve (the series itself holds only those its
    // plot can show: see TColumnDecimator).
    const QList<QPointF>& SeriesPoints(const QLineSeries* series) const;
    QAreaSeries* Fill() const { return fill_; }
    QLineSeries* PlantSeries() const { return plantCurve_; }
    QChart* Chart() const { return chart_; }
    QTableWidget* Grid() const { return markerGrid_; }
    QValueAxis* AxisX() const { return axisX_; }
    QValueAxis* AxisY() const { return axisY_; }

private:
    void setCell(int row, int column, const QString& text);
    // The widest text of a grid column; the measuring stops at a text wider
    // than `enough`.
    int widestText(int column, int enough) const;
    // The kept widths are those of texts in this font (none kept else).
    void keepWidthsFor(const QFont& font) const;
    // The name's width in the grid's font kept.
    void measureName(const QString& name) const;
    void moveTo(TSpectrumMarker& marker, int nm, double height);
    void dragTo(const QPointF& cursor, bool fullScale);
    // The left axis's ticks from the asked interval and the plot's height.
    void applyYTicks();

    QChart* chart_;
    std::unique_ptr<TColumnDecimator> lines_;
    QTableWidget* markerGrid_;
    QPointer<QAbstractItemDelegate> gridDelegate_;  // owned, a child of the grid
    std::vector<QLineSeries*> itemSeries_;
    QHash<QString, QLineSeries*> seriesByName_;  // the first curve of each name
    int held_ = 0;
    bool gridDue_ = false;  // a refill of the marker grid waits for EndUpdate
    std::vector<TSpectrumMarker> markers_;
    TSPTankQMgr* items_;
    QLineSeries* highlighted_ = nullptr;
    QLineSeries* dragged_ = nullptr;
    bool dragging_ = false;
    TColorDialog* colourDialog_;
    float markerHeight_ = 1;
    TSPTankItem* currentItem_ = nullptr;
    // The fill's curve on the chart's axes (the series draws nothing itself);
    // fillItem_, a child of the chart, draws it with DrawSpectrumFill.
    QAreaSeries* fill_ = nullptr;
    TSpectrumFillItem* fillItem_ = nullptr;
    // The items' curves are drawn by one item of the chart (a child of it)
    // from the points their series hold (a few a pixel column, see
    // TColumnDecimator), kept as one picture of the plot between changes:
    // a shown curve keeps only its points, whatever the curves shown, and a
    // command that shows or hides thousands of them draws once. The series
    // themselves are never on the chart.
    QPointer<TSpectrumCurvesItem> curves_;
    QPointer<TSpectrumCurvesItem> highlight_;  // the highlighted curve over them
    // The curves replotted one by one (a capture's, at each batch) and the
    // curve added last: drawn over the picture by highlight_, so that a
    // replot, or the hiding of the curve a load showed a moment, draws them
    // alone.
    QSet<const QLineSeries*> replaced_;
    const QLineSeries* fresh_ = nullptr;
    bool drawnOver(const QLineSeries* series) const;
    // The curve added last goes into the picture (drawn over it).
    void settleFresh();
    void forgetSeries(const QLineSeries* series);
    // Every shown curve drawn again.
    void curvesChanged();
    // A curve shown (or added shown): drawn over the picture as it stands.
    void curveShown(const QLineSeries* series);
    // A curve about to be hidden or removed: `redraw` set when the picture
    // holds it.
    void curveGone(const QLineSeries* series, bool* redraw);
    // A shown curve's points replaced.
    void curveReplaced(const QLineSeries* series);
    bool inPicture(const QLineSeries* series) const;
    QLineSeries* plantCurve_ = nullptr;
    float lastFitMax_ = 0;
    QValueAxis* axisX_ = nullptr;
    QValueAxis* axisY_ = nullptr;
    double yInterval_ = 0.1;  // the left axis's interval as asked
    // The grid's texts by their widths in widthFont_ (GridColumnWidth).
    mutable QHash<QString, int> textWidths_;
    mutable QFont widthFont_;
    QMetaObject::Connection plotAreaChanged_;
    std::vector<QMetaObject::Connection> fillUpdates_;
    // The series of removed curves, off every list of the chart, freed a
    // share at a time in the window's next turns: thousands of them freed
    // at once would hold the window.
    std::vector<QLineSeries*> dying_;
    std::unique_ptr<QTimer> dyingTimer_;
    void letGo(std::vector<QLineSeries*> series);
    void freeDying();
};
