// Chart lines with many more samples than their plot has pixel columns:
// Qt Charts strokes every point it is given, so a line is handed, per pixel
// column of the plot, only the lowest and the highest of the samples that
// fall into it (as logic-analyser views do). The drawn line then reaches
// every extreme a full line would, and a redraw costs the same at a
// thousand and at a hundred thousand samples. The samples themselves stay
// here for everything a user reads off the line.
#pragma once

#include <QList>
#include <QMetaObject>
#include <QPointF>
#include <QPointer>
#include <unordered_map>

class QChart;
class QValueAxis;
class QXYSeries;

// The points to draw of samples in ascending x for a plot showing xFrom..xTo
// over `columns` pixel columns: of each column's samples the lowest and the
// highest, in x order (both when there are at most two; of a column of one
// value its first and last), and the
// nearest sample on either side outside the range so the line runs on to
// the plot's edges. Samples not in ascending x, an empty range or no
// columns give every sample. Points without a finite y are kept.
QList<QPointF> PlotColumnPoints(const QList<QPointF>& samples, double xFrom, double xTo,
                                int columns);

// Keeps every sample of some line series of one chart and hands each series
// the points of PlotColumnPoints for the chart's plot width and x axis range,
// again whenever the plot is resized or the axis range changes (zoom). A
// series that is hidden lets its drawn points go (its samples stay here)
// and gets them again when it is shown. Neither the chart, the
// axis nor the series are owned; a series is forgotten when it is destroyed.
class TColumnDecimator {
public:
    TColumnDecimator(QChart* chart, QValueAxis* axisX);
    ~TColumnDecimator();
    TColumnDecimator(const TColumnDecimator&) = delete;
    TColumnDecimator& operator=(const TColumnDecimator&) = delete;

    // Every sample of the series, replaced; the series is redrawn now.
    void SetSamples(QXYSeries* series, QList<QPointF> samples);
    // A sample added at the end; the series is redrawn by Refresh.
    void AppendSample(QXYSeries* series, const QPointF& sample);
    // The samples of a series (empty for one not held here).
    const QList<QPointF>& Samples(const QXYSeries* series) const;
    // Hands a shown series whose samples changed since its last drawing
    // its points; `all` also those whose points are up to date.
    void Refresh(QXYSeries* series, bool all = false);
    void RefreshAll();
    // True when a series has samples not handed to it yet.
    bool Stale(const QXYSeries* series) const;
    void Forget(QXYSeries* series);
    void ForgetAll();

private:
    struct TLine {
        QPointer<QXYSeries> Series;
        QList<QPointF> Samples;
        bool Stale = false;
        // What the series' points were made for.
        double From = 0;
        double To = 0;
        int Columns = 0;
        // Those points were the samples themselves (none left out), and the
        // samples are the same since.
        bool Whole = false;
        QMetaObject::Connection Shown;
    };
    // A shown line gets its points; a hidden one lets its drawn points go.
    void visibilityChanged(QXYSeries* series);
    TLine* lineOf(const QXYSeries* series);
    const TLine* lineOf(const QXYSeries* series) const;
    void draw(TLine& line, bool force);
    int columns() const;

    QPointer<QChart> chart_;
    QPointer<QValueAxis> axisX_;
    // By series: a chart of thousands of curves finds each at once. A line
    // whose series was destroyed is dropped when its address comes again.
    std::unordered_map<const QXYSeries*, TLine> lines_;
    std::size_t sweepAt_ = 16;  // lines_'s size at which the next sweep runs
    QMetaObject::Connection resized_;
    QMetaObject::Connection zoomed_;
};
