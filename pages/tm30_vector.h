// The TM-30 colour vector graphic: hue-bin points on a -1.5..+1.5 plot over
// a hue-wheel picture, with the reference polygon in blue, the test polygon
// in red and one green arrow per hue bin. The drawing functions take a
// painter and sizes, so the TM-30 page and its report page share them; the
// view state (fit, pan, offsets) is kept by TTm30VectorView without widgets.
#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <array>
#include <cstdint>

class QPainter;

inline constexpr int kHueBinCount = 16;
inline constexpr int kSampleCount = 99;

using THuePoints = std::array<std::array<float, 2>, kHueBinCount>;

// Colour of hue bin j = 1..16 (the bars of bin j); black outside.
QColor HueBinColor(int bin);
// Colour of colour evaluation sample i = 1..99, each component above 255
// shown as 255; black outside.
QColor SampleColor(int sample);
// The stored triple of sample i = 1..99 as the table holds it ({0, 0, 0}
// outside).
std::array<int, 3> SampleColorTriple(int sample);

// Pixel of a hue point (x, y) in a W x H drawing: column trunc(|(x + 1.5) / 3| * W),
// row trunc(|(y - 1.5) / 3| * H). Results beyond the int range are held at
// its bounds; a point that is not finite gives (INT_MIN, INT_MIN), which
// HuePointDrawable rejects.
QPoint HuePointToPixel(float x, float y, float w, float h);
// False for a point that is not finite or that holds the missing-value mark.
bool HuePointDrawable(float x, float y);

// Two strokes of length `length` from the tip (tx, ty) back at +-halfAngle
// degrees around the arrow's direction from (sx, sy), with the painter's pen.
// A zero-length arrow points at -90 degrees (the strokes go below the tip).
void DrawArrowHead(QPainter& painter, int sx, int sy, int tx, int ty, int length, int halfAngle);

// Style of the overlay: the page uses arrow heads of 9 px at 30 degrees, the
// report 20 px at 40 degrees.
struct TVectorOverlayStyle {
    int ArrowLength = 9;
    int ArrowHalfAngle = 30;
    int PenWidth = 2;
    bool Grid = true;
};

// The dotted grid (seven lines each way at k * W / 6 and k * H / 6) over the
// view, and when points are given, the two polygons and the arrows mapped
// into the W x H drawing. Drawing is clipped to the view.
void DrawVectorOverlay(QPainter& painter, QSize view, float w, float h, const THuePoints* reference,
                       const THuePoints* test, const TVectorOverlayStyle& style = {});

// The square hue-wheel picture: sixteen hue-bin sectors around a light unit
// circle. The picture generator writes it as kHueWheelFile at kHueWheelSide
// pixels; the page draws it at run time when that file is missing.
QImage DrawHueWheel(int size);
inline constexpr int kHueWheelSide = 600;
inline constexpr char kHueWheelFile[] = "images/tm30image.jpg";

// Side and position of the square drawing surface in a panel of w x h:
// side = min(w, h) - 19 with its lowest bit cleared, centred.
QRect FitVectorImage(int w, int h);

// Fit, pan and composition of the vector view.
class TTm30VectorView {
public:
    // The background picture (a null picture draws nothing).
    void SetPicture(QImage picture);
    const QImage& Picture() const { return picture_; }
    // Size of the drawing surface; recomposes the scaled picture.
    void SetViewSize(QSize size);
    QSize ViewSize() const { return view_; }
    // Centres the picture (offsets) for the present view size.
    void ResetView();
    // Moves the picture by a drag of (dx, dy) view pixels, held within the
    // scaled picture.
    void PanView(int dx, int dy);
    void SetPoints(const THuePoints& reference, const THuePoints& test);
    bool NoData() const { return noData_; }
    float OffsetX() const { return offsetX_; }
    float OffsetY() const { return offsetY_; }
    float Scale() const { return scale_; }
    // The view as shown: background at the pan offset, grid, polygons and arrows.
    QImage Compose(const TVectorOverlayStyle& style = {});

private:
    void scaleBackground();
    void clampOffsets();

    QImage picture_;
    QImage scaled_;
    QSize view_;
    float scale_ = 0.0f;
    float offsetX_ = 0.0f;
    float offsetY_ = 0.0f;
    THuePoints reference_{};
    THuePoints test_{};
    bool noData_ = true;
};
