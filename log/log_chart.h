// The trend chart of the data-logging page: one line series per logged
// quantity over the record number (1, 2, 3 ...). The series are built from
// the log list's items (history points) and grow by one point after every
// logging tick, read from the newest record of the log data set (live
// points). The record axis shows a window 1..n; the value axis follows the
// shown series ("FIT") or holds fixed limits ("ABS").
#pragma once

#include <QColor>
#include <QList>
#include <QMetaObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "colour/wavelength_color.h"

class QAbstractSeries;
class QChart;
class QPainter;
class TLogValueLabels;
class TColumnDecimator;
class QLineSeries;
class QTimer;
class QValueAxis;
class TLogCDS;
class TLogDataSet;
class TLogTankQMgr;
struct TLogTankItem;
struct TQuantityRow;

// Where a quantity series takes its values from.
struct TLogQuantitySource {
    enum class Kind {
        Plain,       // live: the data set field; history: the item's quantity
        Fraction,    // a percentage quantity: both read the stored fraction
        Wavelength,  // a spectrum column: the value there times the peak value
        NewestItem,  // no data set field: live points from the newest item
    };
    Kind kind = Kind::Plain;
    QString Key;                        // the series' key (its object name)
    QString Field;                      // data set field of the live points
    std::string Quantity;               // quantity name of the history points
    const TQuantityRow* Row = nullptr;  // its quantity (FindQuantity), found once
    int Nm = 0;                         // Wavelength: the whole wavelength
    double Factor = 1;                  // NewestItem: factor on the item's quantity
};

// The key and value sources of a quantity name as the page passes it.
TLogQuantitySource LogQuantitySource(const QString& name);

// The value of a quantity for one item of the log list (a history point).
double LogHistoryValue(const TLogQuantitySource& source, const TLogTankItem& item);

// The history points of a quantity over the items: x = 1, 2, ... by list
// position (a null item leaves its place empty). Reads only the items: any
// thread may make them.
QList<QPointF> LogHistoryPoints(const TLogQuantitySource& source,
                                const std::vector<TLogTankItem*>& items);
// The history points of each name's source, for a long list made in runs of
// items side by side on their own threads.
std::vector<QList<QPointF>> LogHistoryPointsOf(const QStringList& names,
                                               const std::vector<TLogTankItem*>& items);

// A curve's colour as the chart draws it and its key beside the chart shows
// it: its own at a shade that stands out from the chart's white ground.
QColor LogShownColour(TColor colour);
// A colour value (red in the low byte) as a QColor, and back.
QColor LogQColor(TColor colour);
TColor LogTColor(const QColor& colour);

// The tick spacing an axis uses for a span: the desired increment, grown
// in 1-2-5 steps until at most maxTicks intervals fill the span (a desired
// increment that is not above 0 starts from the span's own 1-2-5 step).
double LogAxisTickInterval(double span, double desired, int maxTicks);

// The automatic ("FIT") value axis over the shown values low..high on a plot
// of plotHeight pixels with room for at most maxTicks tick spaces: from the
// lowest to the highest value, a margin for the point marks (their reach in
// pixels, at most a tenth of the span), the ends rounded out to a fifth of
// the tick spacing. Values too close for six-digit labels to tell apart
// (one value, a constant line) get 5 % of their size on each side (1 at 0).
struct TLogAxisRange {
    double Min = 0;
    double Max = 1;
};
TLogAxisRange LogFitAxisRange(double low, double high, double plotHeight, int maxTicks);

// Which labels of a chart are drawn, given their boxes in drawing order:
// each one that overlaps no label drawn before it (boxes that only touch
// do not overlap).
std::vector<bool> LogLabelsDrawn(const std::vector<QRectF>& boxes);

// A value mark's label: its box on the chart and its text.
struct TLogValueMark {
    QRectF Box;
    QString Text;
};

class TLogChartMapping;

// The log page's trend chart.
class TLogtm {
public:
    // The chart is not owned; its first horizontal and vertical value axes
    // become the record and value axes (made when it has none). The series
    // made here are listed and freed here. The log list serves the item spectra and the newest-item
    // values; it may be null.
    TLogtm(QChart* chart, TLogTankQMgr* items);
    ~TLogtm();
    TLogtm(const TLogtm&) = delete;
    TLogtm& operator=(const TLogtm&) = delete;

    void InitAxes();

    // Series of the quantities, found by title (the name as passed).
    bool AddQuantitySeries(TLogTankQMgr* items, const QString& name, int columnIndex);
    QLineSeries* CreateQuantitySeries(TLogTankQMgr* items, const QString& name, int columnIndex);
    // The same with the series' history points made before (LogHistoryPoints
    // of the name's source). The series is attached empty and the value
    // axis fitted to the points at once; the points wait for HandOverPoints
    // (the chart redraws a line whenever a series' points or the axis
    // change, so lines handed over one by one are each drawn once).
    bool AddQuantitySeries(const QString& name, int columnIndex, QList<QPointF> points);
    // The same for several names at once (name i in column i, with points
    // i): the series end as the names added one at a time, the value axis
    // fitted once to all of them. The number of series added.
    int AddQuantitySeries(const QStringList& names, std::vector<QList<QPointF>> points);
    // Hands the next waiting series its points (one line redrawn); false
    // when none waits.
    bool HandOverPoints();
    void AttachSeries(QAbstractSeries* series);
    void DetachSeries(QAbstractSeries* series);
    bool ChartHasSeries(QAbstractSeries* series) const;
    void FreeQuantitySeries();
    void RemoveAllSeries();
    QLineSeries* FindSeries(const QString& title) const;
    void ShowSeries(const QString& title);
    void HideSeries(const QString& title);
    void SetSeriesColor(const QString& title, TColor colour);

    // One point per series at x = record from the data set's last record
    // (nothing without a record). The LUX flag renames a "LUX"/"Lv" key to
    // the instrument's quantity.
    void AddRecordPoints(const TLogCDS* dataSet, int record, bool luxFlag);
    // Draws the points added since the last drawing. New points are drawn
    // together at most 25 times a second, or at once by this call.
    void Redraw();

    // Value axis.
    void SetYAutomatic();
    void SetYMax(double v);
    void SetYMin(double v);
    void ApplyYMax(double v);
    void ApplyYMin(double v);
    void SetYRange(double maximum, double minimum);
    bool YAutomatic() const { return yAutomatic_; }
    double YMin() const { return yMin_; }
    double YMax() const { return yMax_; }

    // Record axis.
    void SetXMax(int n);
    void SetXRange(int a, int b);
    int GetXMax() const { return xMax_; }
    int XMin() const { return xMin_; }

    // Item spectra (series titled with an item's name).
    void SetSpectrumMode(int mode);
    int SpectrumMode() const { return spectrumMode_; }
    void RedrawItemSpectra();
    void RedrawItemSpectrum(TLogTankItem* item);
    void PlotItemSpectrum(TLogTankItem* item, QLineSeries* series);

    // Value marks (labels at the points) of one series. A quantity series
    // labels each point it draws with its value by GroupedFormatPattern of
    // the series' largest value (digit groups and the decimal separator of
    // the program's locale); another series shows the chart's own labels.
    void SetSeriesMarks(QLineSeries* series, bool shown);
    bool SeriesMarksShown(const QLineSeries* series) const;
    // The marks label the points inside the axes' ranges that have room: as
    // the record axis's labels, every record, every 2nd, 5th, 10th, 20th ...
    // (those at a multiple of that step), the fewest steps that keep the
    // labels apart. Each label sits over its point (under it at the plot's
    // top) and is drawn only where it overlaps no label drawn before it, of
    // its own series or of one made before (LogLabelsDrawn). The labels a
    // series shows now, left to right (none while its marks are off or it is
    // hidden), and their texts.
    std::vector<TLogValueMark> SeriesValueMarks(const QLineSeries* series) const;
    QStringList SeriesValueLabels(const QLineSeries* series) const;

    QChart* Chart() const;
    QValueAxis* AxisX() const { return axisX_; }
    QValueAxis* AxisY() const { return axisY_; }
    // The quantity series in creation order.
    std::vector<QLineSeries*> QuantitySeries() const;
    // Every point of a series (the series itself holds only those its plot
    // can show: see TColumnDecimator).
    const QList<QPointF>& SeriesPoints(const QLineSeries* series) const;
    // The key of a series of the list ("" for none).
    QString SeriesKey(const QString& title) const;

private:
    struct TSeriesEntry {
        QPointer<QLineSeries> Series;
        TLogQuantitySource Source;
        // Live field of the data set, looked up once per data set.
        const TLogDataSet* FieldOf = nullptr;
        int FieldIndex = -1;
        int PeakField = -1;
        // Extent of the series' finite values.
        double Low = 0;
        double High = 0;
        bool HasValues = false;
        // History points not handed to the series yet.
        QList<QPointF> Waiting;
        bool IsWaiting = false;
        bool Marks = false;  // value marks shown
    };
    friend class TLogValueLabels;

    QLineSeries* newSeries(const QString& name, int columnIndex, QList<QPointF>* points);
    void handOver(TSeriesEntry& entry);
    TSeriesEntry* entryOf(const QString& title);
    void addPoint(TSeriesEntry& entry, double x, double y);
    void resetExtent(TSeriesEntry& entry);
    void resetExtent(TSeriesEntry& entry, const QList<QPointF>& points);
    double liveValue(TSeriesEntry& entry, const TLogDataSet& data, int record, bool luxFlag);
    void refit();
    // A new series of the name whose points wait for HandOverPoints,
    // attached without fitting the value axis; false when one is there.
    bool addWaitingSeries(const QString& name, int columnIndex, QList<QPointF> points);
    // Puts the series on the chart and its axes; false when it was there.
    bool attach(QAbstractSeries* series);
    int yTicks() const;
    double plotHeight() const;
    double plotWidth() const;
    void applyYRange();
    void applyXRange();
    const TSeriesEntry* entryOf(const QLineSeries* series) const;
    // A value mark's label as it is drawn: its series, box and text, and
    // its baseline below the box's top.
    struct TPlacedLabel {
        const TSeriesEntry* Entry;
        TLogValueMark Mark;
        double Ascent;
    };
    // The chart's value-to-pixel mapping as its plot and axes are now.
    TLogChartMapping mapping() const;
    // Anchor (the point's position) and text of each value mark of a series.
    std::vector<std::pair<QPointF, QString>> valueLabels(const TSeriesEntry& entry,
                                                         const TLogChartMapping& map) const;
    // The labels of every series' marks that are drawn, in drawing order.
    std::vector<TPlacedLabel> drawnValueLabels() const;
    void paintValueLabels(QPainter* painter) const;
    void valueLabelsChanged();

    QPointer<QChart> chart_;
    QPointer<TLogValueLabels> labels_;  // a child item of the chart
    QMetaObject::Connection resized_;
    std::unique_ptr<TColumnDecimator> lines_;
    QPointer<QTimer> redrawTimer_;  // single shot, a child of the chart
    TLogTankQMgr* items_;
    std::vector<TSeriesEntry> series_;
    QValueAxis* axisX_ = nullptr;
    QValueAxis* axisY_ = nullptr;
    int spectrumMode_ = 1;
    bool yAutomatic_ = true;
    double yMin_ = 0;
    double yMax_ = 1;
    int xMin_ = 1;
    int xMax_ = 20;
};
