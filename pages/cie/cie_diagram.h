// The chromaticity diagram: a CIE 1931 (x, y) or CIE 1976 (u', v') diagram
// drawn into an image that a widget shows. On the background picture it
// draws the Planckian locus, optionally the quadrangle bins or the stepped
// ellipses of its bin table, and the named measurement points, and over the
// whole a dotted grid with labels. It zooms in 19 steps and pans by dragging.
//
// Only the part of the zoomed picture that the image shows is composed (the
// whole picture at 35 times would not fit into memory), with the same mapping
// as if the whole were composed; a pan composes the window again.
#pragma once

#include <QHash>
#include <QImage>
#include <QSet>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "colour/wavelength_color.h"
#include "draw/cie_diagram.h"

class QPainter;
class TBinMgr;
struct TBinEllipse;
struct TBinQuad;
struct TBinTankItem;
struct TSPTankItem;

// One plotted point.
struct TCiePoint {
    QString Name;          // the key; at most 255 UTF-16 code units
    std::int32_t Visible;  // 1 drawn, 0 hidden
    TColor Colour;
    float C1;  // x (kind 0) or u' (kind 1)
    float C2;  // y (kind 0) or v' (kind 1)
};

// One grid line as drawn: its pixel position in the image (x of a vertical,
// y of a horizontal line) and its label.
struct TCieGridLine {
    bool Vertical;
    int Position;
    QString Label;
};

// One grid label as drawn: its box in the image and its text.
struct TCieGridLabel {
    bool Vertical;  // the label of a vertical line, under the plot
    QRect Box;
    QString Text;
};

// The CIE 1931 / 1976 chromaticity diagram with its marks.
class TOmlexCIE {
public:
    static constexpr int kZoomSteps = 19;
    static constexpr int kLocusPoints = 580;
    static constexpr int kNameLength = 255;

    // `image` (not owned) is the target; it must outlive the diagram and may
    // be resized between calls. `kind` 0 is CIE 1931, 1 CIE 1976. `option` is
    // kept for the binning page, which passes 1; it changes no drawing.
    TOmlexCIE(QImage* image, int kind, int option = 0);
    ~TOmlexCIE();
    TOmlexCIE(const TOmlexCIE&) = delete;
    TOmlexCIE& operator=(const TOmlexCIE&) = delete;

    // Called after every change of the image's pixels (the widget repaints).
    void SetPaintedCallback(std::function<void()> painted) { painted_ = std::move(painted); }

    void Redraw();
    // Between BeginUpdate and EndUpdate the changes only note that a redraw
    // is due; EndUpdate draws once (many points changed at a time).
    void BeginUpdate() { ++held_; }
    void EndUpdate();
    // One zoom step keeping the picture point under the image centre; the
    // new zoom factor.
    float ZoomIn();
    float ZoomOut();
    // Step 0 with the picture width fitted to the image; the scale.
    float ZoomFit();
    float ZoomFitBins() { return ZoomFit(); }
    // Pans by a mouse movement (right and down positive), within the picture.
    void PanBy(int dx, int dy);
    void BeginDrag(int x, int y);
    void DragTo(int x, int y);
    void EndDrag();

    // Points; every lookup finds the first point of a name.
    void AddPoint(const QString& name, TColor colour, float c1, float c2);
    void AddMeasurementPoint(const TSPTankItem& item);
    // A point named after the binning page's item, in its colour, at its
    // (x, y) or (u', v') by the diagram kind.
    void AddBinItemPoint(const TBinTankItem& item);
    void UpdateMeasurementPoint(const TSPTankItem& item);
    // Always 0.
    int RemovePoint(const QString& name);
    // Every point removed, one redraw.
    void RemoveAllPoints();
    // The points of these names removed in one pass, one redraw.
    void RemovePoints(const QSet<QString>& names);
    // Every point hidden, one redraw (none when all were hidden).
    void HideAllPoints();
    void SetPointColor(const QString& name, TColor colour);
    void SetPointCoordinates(const QString& name, float c1, float c2);
    // Redraws only when the point's visibility changes.
    void SetPointVisible(const QString& name, std::int32_t visible);
    void ShowPoint(const QString& name) { SetPointVisible(name, 1); }
    void HidePoint(const QString& name) { SetPointVisible(name, 0); }
    void ToggleSelection(const QString& name);
    int IndexOfPoint(const QString& name) const;
    const TCiePoint* FindPoint(const QString& name) const;

    // Bins and ellipses of the diagram's own bin table (200 slots of each
    // kind); corners and ellipses are CIE 1931 (x, y) on both kinds.
    static constexpr int kBinCapacity = 200;
    static constexpr TColor kBinColour = 0xFF5400;
    // Loads a bin file (whatever the table then holds is drawn), selects the
    // view and redraws.
    void LoadBinFile(const QString& path, bool ellipseMode);
    void SetBinCount(int n);
    void SetEllipseCount(int n);
    void SetBin(const TBinQuad& bin, int i);
    void SetEllipse(const TBinEllipse& ellipse, int i);
    // true: the ellipses are drawn, not the bins; false: the reverse. No redraw.
    void SetEllipseMode(bool ellipses);
    void SelectBinView(bool ellipses);
    void SetEllipseStep(int n) { ellipseSteps_ = n; }
    int EllipseStepCount() const { return ellipseSteps_; }
    // The title line of the table; its bytes read as the editor reads them
    // (UTF-8, else Windows-1252).
    QString GetBinTitle() const;
    // The names of the bins that hold the CIE 1931 point, joined with ",", as
    // 8-bit text into the buffer of `size` bytes (cut to fit, always
    // terminated when size > 0); false with an empty text when there is none.
    bool FindBins(char* buffer, int size, float x, float y) const;
    // The point's ellipse step ("0.0" with the given decimal separator) in
    // the same way.
    bool GetEllipseStep(char* buffer, int size, float x, float y,
                        char decimalSeparator = '.') const;
    const TBinMgr& BinTable() const { return *bins_; }
    bool BinView() const { return binView_; }
    bool EllipseView() const { return ellipseView_; }

    // What is drawn, for the owner and the tests.
    int Kind() const { return kind_; }
    int Option() const { return option_; }
    int ZoomStep() const { return zoomStep_; }
    float ZoomFactor() const { return kZoomFactor[zoomStep_]; }
    float Scale() const { return scale_; }
    float PanX() const { return panX_; }
    float PanY() const { return panY_; }
    const TCiePoint* SelectedPoint() const { return selected_; }
    const std::vector<std::unique_ptr<TCiePoint>>& Points() const { return points_; }
    // The Planckian locus: 1000 K to 29950 K in steps of 50 K.
    const std::vector<TPlanckPoint>& Locus() const { return PlanckianLocus(kind_); }
    const QImage& Background() const { return background_; }
    // Size of the whole zoomed picture (trunc of the displayed size).
    int DisplayedWidth() const;
    int DisplayedHeight() const;
    // The image pixel of a chromaticity (the mapping of the whole zoomed
    // picture, moved by the pan); false where nothing would be drawn.
    bool ImagePixel(double c1, double c2, int& px, int& py) const;
    // The grid lines that DrawGrid paints.
    std::vector<TCieGridLine> GridLines() const;
    // The part of the image the diagram shows in: the whole image at zoom
    // step 0 (the picture has its own margins for the labels), else the image
    // less a strip at the left and one at the bottom that hold the labels.
    QRect PlotRect() const;
    // The labels DrawGrid writes: each whole inside the image, beside its
    // line, clear of its neighbours (a label that would not be is left out).
    std::vector<TCieGridLabel> GridLabels() const;
    // Number of compositions so far.
    int ComposeCount() const { return composeCount_; }

    static const float kZoomFactor[kZoomSteps];
    static const float kGridFactor[kZoomSteps];

private:
    void compose();
    void drawBins(QPainter& p, const TCieMapping& map) const;
    void drawEllipses(QPainter& p, const TCieMapping& map) const;
    bool binPixel(double x, double y, const TCieMapping& map, QPoint& pixel) const;
    void drawGrid();
    void limitPan();
    void painted();
    bool imageUsable() const;
    QSize imageSize() const;
    TCiePoint* findPoint(const QString& name) const;
    // The first point of each name again, after points went.
    void reindex();

    QImage* image_;
    int kind_;
    int option_;
    QImage background_;
    std::vector<std::unique_ptr<TCiePoint>> points_;
    QHash<QString, TCiePoint*> byName_;  // the first point of each name
    TCiePoint* selected_ = nullptr;
    float scale_ = 1;
    float panX_ = 0, panY_ = 0;
    int zoomStep_ = 0;
    float fitRatio_ = 1;
    bool dragging_ = false;
    int lastX_ = 0, lastY_ = 0;
    int composeCount_ = 0;
    int held_ = 0;
    bool redrawDue_ = false;
    std::unique_ptr<TBinMgr> bins_;
    bool binView_ = false;
    bool ellipseView_ = false;
    int ellipseSteps_ = 3;
    std::function<void()> painted_;
};
