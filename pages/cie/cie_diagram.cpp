/*
 * Composes a zoomable, pannable chromaticity diagram into an image the caller owns. The
 * constructor loads or draws a background picture and fits it to the image. Every change to
 * points, zoom or pan ends in Redraw, which composes the visible window of the zoomed picture,
 * paints the dotted grid and labels over it, then calls the painted callback. scale_ is background
 * pixels per displayed pixel, and panX_/panY_ are the offset of the image's top left inside the
 * whole zoomed picture. Points live in an owning vector in insertion order, with a hash from cut
 * name to the first point of that name that every removal keeps in step.
 */
#include "pages/cie/cie_diagram.h"

#include <QFont>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/settings/app_log.h"
#include "app/settings/app_paths.h"
#include "app/store/quantity_text.h"
#include "app/store/sp_tank_q.h"
#include "app/store/text8_decode.h"
#include "app/window/pictures.h"
#include "bins/bin_mgr.h"
#include "colour/records.h"

// Zoom step i magnifies the fitted picture by kZoomFactor[i]; ZoomIn and ZoomOut move one index at
// a time, and the ratio of neighbouring entries is how far they rescale the pan.
const float TOmlexCIE::kZoomFactor[kZoomSteps] = {1, 1.25f, 1.5f, 1.75f, 2,  2.5f, 3,  3.5f, 4, 5,
                                                  7, 9,     11,   13,    15, 17,   20, 25,   35};
// Grid density per step: n = 10 * factor lines per unit, so step 0 gives lines every 0.1, and step
// 4 (zoom 2) gives n = 20, lines every 0.05.
const float TOmlexCIE::kGridFactor[kZoomSteps] = {1, 1, 1, 1, 2, 2,  2,  2,  4, 4,
                                                  4, 8, 8, 8, 8, 16, 16, 16, 16};

namespace {

// Fill for the whole image before composing and for the label strips when zoomed; the page style
// uses the same value.
constexpr QRgb kBackdrop = 0xFF3B3B3B;
// Side of the background drawn at run time when no picture file is installed.
constexpr int kDrawnBackgroundSide = 1024;
// Chromaticities further out than this are no drawing (-999 marks a missing
// value).
constexpr double kFarChromaticity = 10;

// TColor keeps red in its lowest byte, green in the next and blue in the third; the top byte is
// ignored.
QColor ToQColor(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Rejects NaN (a point without a result), infinities and anything beyond kFarChromaticity, so the
// -999 marker is never mapped.
bool Plausible(double c) { return std::isfinite(c) && std::fabs(c) <= kFarChromaticity; }

// The page's diagram: the red locus two pixels wide, crosses of 20 pixels,
// whole pixels without smoothing.
TCieDiagramStyle PageCieStyle() {
    TCieDiagramStyle s;
    // Only the backdrop is set here; every other field keeps TCieDiagramStyle's own value.
    s.Backdrop = QColor(kBackdrop);
    return s;
}

// Points are keyed by their name cut to kNameLength units, so adding, finding and removing must
// all cut in the same way.
QString CutName(const QString& name) { return CutToUnits(name, TOmlexCIE::kNameLength).toString(); }

}  // namespace

// Any kind other than kCieKind1976 becomes kCieKind1931, so the rest of the class only tests for
// 1976.
TOmlexCIE::TOmlexCIE(QImage* image, int kind, int option)
    : image_(image),
      kind_(kind == kCieKind1976 ? kCieKind1976 : kCieKind1931),
      option_(option),
      bins_(std::make_unique<TBinMgr>(kBinCapacity)) {
    const QString path = ResourcePath(CieBackgroundFile(kind_));
    background_ = TakePicture(path);
    // A missing or unreadable picture is not an error: a square background of kDrawnBackgroundSide
    // pixels is drawn in its place.
    if (background_.isNull()) {
        LogWarning("cie", QStringLiteral(
                              "Diagram picture %1 is missing or unreadable; drawn by the program")
                              .arg(path));
        background_ = DrawCieBackground(kind_, kDrawnBackgroundSide);
    }
    background_ = background_.convertToFormat(QImage::Format_RGB32);
    // Sets step 0, the fit ratio and the pan, and draws once if the image is already usable;
    // otherwise scale_ stays 1 until a later compose.
    ZoomFit();
}

TOmlexCIE::~TOmlexCIE() = default;

QSize TOmlexCIE::imageSize() const {
    // The image's size in the window's pixels: an image drawn for a dense
    // screen holds more pixels than that (its device pixel ratio), and the
    // painter draws onto it in the window's pixels.
    return image_ ? image_->deviceIndependentSize().toSize() : QSize();
}

// Every drawing path checks this first, so a null or empty target, or an empty background, makes
// the diagram do nothing rather than divide by a zero width.
bool TOmlexCIE::imageUsable() const {
    return image_ && !image_->isNull() && !imageSize().isEmpty() && !background_.isNull();
}

// Background pixels divided by scale_, truncated; 0 without a valid scale. Example: a background
// 1024 wide, an image 512 wide and zoom 2 give a fit ratio of 2, scale 1 and a width of 1024.
int TOmlexCIE::DisplayedWidth() const {
    return scale_ > 0 && std::isfinite(scale_) ? static_cast<int>(background_.width() / scale_) : 0;
}
int TOmlexCIE::DisplayedHeight() const {
    return scale_ > 0 && std::isfinite(scale_) ? static_cast<int>(background_.height() / scale_)
                                               : 0;
}

// Same mapping as compose, then minus the truncated pan, so a hit test lands on the same pixel as
// the drawn mark.
bool TOmlexCIE::ImagePixel(double c1, double c2, int& px, int& py) const {
    if (!Plausible(c1) || !Plausible(c2)) return false;
    const TCieMapping map(DisplayedWidth(), DisplayedHeight());
    int x = 0, y = 0;
    if (!map.ToPixel(c1, c2, x, y)) return false;
    px = x - static_cast<int>(panX_);
    py = y - static_cast<int>(panY_);
    return true;
}

// Composing and the grid always run together, because the grid's label strips overwrite the edges
// of the composed picture.
void TOmlexCIE::Redraw() {
    if (held_ > 0) {
        redrawDue_ = true;
        return;
    }
    compose();
    drawGrid();
    painted();
}

void TOmlexCIE::EndUpdate() {
    // An EndUpdate with held_ already 0 is ignored; nested brackets draw only when the outermost
    // one closes, and only if a redraw was asked for meanwhile.
    if (held_ == 0 || --held_ > 0 || !redrawDue_) return;
    redrawDue_ = false;
    Redraw();
}

void TOmlexCIE::painted() {
    if (painted_) painted_();
}

// Only an upper bound is applied. When the image is wider or taller than the zoomed picture, the
// bound is negative and the picture is drawn shifted into the image.
void TOmlexCIE::limitPan() {
    const float w = static_cast<float>(DisplayedWidth()), h = static_cast<float>(DisplayedHeight());
    const QSize image = imageSize();
    if (image.width() + panX_ > w) panX_ = w - image.width();
    if (image.height() + panY_ >= h) panY_ = h - image.height();
}

// fitRatio_ and scale_ are recomputed from the image's current width on every call, because the
// image may have been resized. Only the width is fitted, so the picture's height can differ from
// the image's.
void TOmlexCIE::compose() {
    if (!imageUsable()) return;
    ++composeCount_;
    fitRatio_ = static_cast<float>(background_.width()) / imageSize().width();
    scale_ = fitRatio_ / kZoomFactor[zoomStep_];
    const int w = DisplayedWidth(), h = DisplayedHeight();
    limitPan();
    const int offX = static_cast<int>(panX_), offY = static_cast<int>(panY_);

    // Clears the whole image first: the clip below limits drawing to the picture, and the rest
    // must show backdrop, not the previous frame.
    image_->fill(kBackdrop);
    QPainter p(image_);
    // Pixel (px, py) of the whole zoomed picture lands at (px - offX, py - offY).
    p.translate(-offX, -offY);
    // The clip is in picture coordinates (after the translate), so nothing is drawn outside the
    // zoomed picture's w by h extent.
    p.setClipRect(QRect(0, 0, w, h));
    const TCieMapping map(w, h);
    // Points in list order, the selected one with the wider pen.
    std::vector<TCieMark> marks;
    // Hidden points are skipped. The selection is compared by address, so only that exact entry,
    // not other points of its name, gets the 3-pixel pen.
    for (const auto& point : points_)
        if (point->Visible != 0)
            marks.push_back({point->C1, point->C2, ToQColor(point->Colour),
                             point.get() == selected_ ? 3.0 : 2.0});
    // The callback draws bins or ellipses with DrawCieDiagram's painter and mapping.
    // SetEllipseMode sets the two flags as opposites, so after it at most one of the two sets is
    // drawn.
    DrawCieDiagram(p, kind_, map, background_, PageCieStyle(), marks, [&](QPainter& q) {
        if (binView_) drawBins(q, map);
        if (ellipseView_) drawEllipses(q, map);
    });
}

// Values i/n for i from 0 to n-1 (1.0 gets no line), mapped with the whole zoomed picture's size.
// A line is kept when it falls within the window [pan, pan + image size], and its position is
// returned in image pixels.
std::vector<TCieGridLine> TOmlexCIE::GridLines() const {
    std::vector<TCieGridLine> lines;
    if (!imageUsable() || !(scale_ > 0)) return lines;
    // Example: step 8 (zoom 4) has grid factor 4, so n = 40, with lines at 0, 0.025, 0.05 and so
    // on.
    const int n = static_cast<int>(10 * kGridFactor[zoomStep_]);
    const TCieMapping map(background_.width() / scale_, background_.height() / scale_);
    const int imgW = imageSize().width(), imgH = imageSize().height();
    // "0.1" with the system's decimal separator, as the reports' diagrams.
    const QChar decimal = QLatin1Char(DecimalSeparatorOf(QLocale()));
    const auto label = [n, decimal](int i) {
        // 'g' with 15 digits prints i/n without trailing zeros: 1/20 gives 0.05 and 3/40 gives
        // 0.075, then '.' is swapped for the separator.
        return QString::number(static_cast<double>(i) / n, 'g', 15)
            .replace(QLatin1Char('.'), decimal);
    };
    for (int i = 0; i < n; ++i) {
        const double x = map.ToPixelF(static_cast<double>(i) / n, 0).x();
        if (static_cast<int>(panX_) <= x && x <= static_cast<int>(imgW + panX_))
            lines.push_back({true, static_cast<int>(x - panX_), label(i)});
    }
    for (int i = 0; i < n; ++i) {
        const double y = map.ToPixelF(0, static_cast<double>(i) / n).y();
        if (static_cast<int>(panY_) <= y && y <= static_cast<int>(imgH + panY_))
            lines.push_back({false, static_cast<int>(y - panY_), label(i)});
    }
    return lines;
}

namespace {
// Shared by PlotRect, GridLabels and drawGrid, so the measured widths match the painted text.
QFont gridFont() {
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    return font;
}
// Height of a label box, and so also the height of the bottom strip kept for the labels of
// vertical lines.
constexpr int kLabelHeight = 13;
constexpr int kLabelGap = 4;
}  // namespace

// The left strip is the widest horizontal-line label plus the 6-pixel inset and the gap, capped at
// the image width; the bottom strip is kLabelHeight + 2. Example: a 400x300 image whose widest
// label is 30 pixels gives QRect(40, 0, 360, 285).
QRect TOmlexCIE::PlotRect() const {
    if (!imageUsable()) return {};
    const QRect whole(QPoint(0, 0), imageSize());
    if (zoomStep_ == 0) return whole;
    const QFontMetrics metrics(gridFont());
    int widest = 0;
    for (const TCieGridLine& line : GridLines())
        if (!line.Vertical) widest = std::max(widest, metrics.horizontalAdvance(line.Label));
    const int left = std::min(whole.width(), 6 + widest + kLabelGap);
    const int bottom = std::max(0, whole.height() - kLabelHeight - 2);
    return QRect(left, 0, whole.width() - left, bottom);
}

// Thins the labels in each direction separately, then places each kept one. A vertical line's
// label goes in the bottom strip right of its line, a horizontal line's label at x 6 just above
// its line. A label that would leave the image or fall into the other strip is dropped, not
// shifted.
std::vector<TCieGridLabel> TOmlexCIE::GridLabels() const {
    std::vector<TCieGridLabel> labels;
    if (!imageUsable()) return labels;
    const QFontMetrics metrics(gridFont());
    const QRect plot = PlotRect();
    const int w = imageSize().width(), h = imageSize().height();
    const std::vector<TCieGridLine> lines = GridLines();
    const int n = static_cast<int>(10 * kGridFactor[zoomStep_]);
    // Labels too close for their neighbours show at every k-th line only
    // (k = 1, 2, 4, 8, ... of the grid's intervals), evenly.
    const auto every = [&](bool vertical) {
        // The spacing comes from the first two lines of the direction, which takes the lines as
        // evenly spaced. Every horizontal label counts as kLabelHeight tall.
        int widest = 0, first = -1, spacing = 0;
        for (const TCieGridLine& line : lines) {
            if (line.Vertical != vertical) continue;
            widest = std::max(widest,
                              vertical ? metrics.horizontalAdvance(line.Label) + 1 : kLabelHeight);
            if (first < 0)
                first = line.Position;
            else if (spacing == 0)
                spacing = std::abs(line.Position - first);
        }
        // k doubles until k spacings leave room for the widest label plus the gap, stopping at n.
        // Example: spacing 12 and widest label 30 give k = 4, since 24 < 34 and 48 >= 34.
        int k = 1;
        while (spacing > 0 && k < n && k * spacing < widest + kLabelGap) k *= 2;
        return k;
    };
    const int kVertical = every(true), kHorizontal = every(false);
    for (const TCieGridLine& line : lines) {
        // Labels are chosen by grid index, not by their place in the list, so the same values stay
        // labelled wherever the pan starts the list.
        const int index = static_cast<int>(std::lround(line.Label.toDouble() * n));
        if (index % (line.Vertical ? kVertical : kHorizontal) != 0) continue;
        const int width = metrics.horizontalAdvance(line.Label) + 1;
        if (line.Vertical) {
            // Under its line; never cut at the image's edge, never in the
            // strip of the other labels.
            const QRect box(line.Position + 5, h - kLabelHeight, width, kLabelHeight);
            // plot.left() keeps vertical-line labels out of the left strip.
            if (line.Position < plot.left() || box.right() >= w) continue;
            labels.push_back({true, box, line.Label});
        } else {
            // Above its line.
            const QRect box(6, line.Position - 14, width, kLabelHeight);
            // plot.bottom() + 1 is the first row of the bottom strip; a line at or below it would
            // put its label among the other labels.
            if (line.Position > plot.bottom() + 1 || box.top() < 0 || box.right() >= w) continue;
            labels.push_back({false, box, line.Label});
        }
    }
    return labels;
}

// Paints over what compose left: first the label strips, then dotted lines clipped to the plot,
// then the labels without a clip, hence the save and restore.
void TOmlexCIE::drawGrid() {
    if (!imageUsable()) return;
    QPainter p(image_);
    const QRect plot = PlotRect();
    // Zoomed, the diagram stays inside its plot: the label strips are
    // backdrop.
    if (plot != QRect(QPoint(0, 0), imageSize())) {
        const int w = imageSize().width(), h = imageSize().height();
        p.fillRect(QRect(0, 0, plot.left(), h), QColor(kBackdrop));
        p.fillRect(QRect(0, plot.bottom() + 1, w, h - plot.bottom() - 1), QColor(kBackdrop));
    }
    // Width 0 is Qt's cosmetic one-pixel pen.
    QPen pen(Qt::white, 0, Qt::DotLine);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.setFont(gridFont());
    p.save();
    p.setClipRect(plot);
    for (const TCieGridLine& line : GridLines()) {
        if (line.Vertical)
            p.drawLine(line.Position, plot.top(), line.Position, plot.bottom());
        else
            p.drawLine(plot.left(), line.Position, plot.right(), line.Position);
    }
    p.restore();
    for (const TCieGridLabel& label : GridLabels())
        p.drawText(label.Box, Qt::AlignLeft | Qt::AlignTop, label.Text);
}

// Scales the pan by the step ratio so the same point stays at the top left, redraws, then pans by
// half the growth so the centre stays; a zoom thus composes twice. Example: 2 to 2.5, image 400
// wide, pan 100: r = 1.25, pan 125, shift 50, pan 175.
float TOmlexCIE::ZoomIn() {
    const float before = kZoomFactor[zoomStep_];
    if (zoomStep_ < kZoomSteps - 1) ++zoomStep_;
    const float after = kZoomFactor[zoomStep_];
    scale_ = fitRatio_ / after;
    // At the last step nothing moves or redraws, but scale_ is still brought in line with the
    // step.
    if (after == before || !imageUsable()) return after;
    const float r = after / before;
    panX_ *= r;
    panY_ *= r;
    Redraw();
    const int w = imageSize().width(), h = imageSize().height();
    const double shiftX = r * w * 0.5 - (w / 2), shiftY = r * h * 0.5 - (h / 2);
    PanBy(static_cast<int>(-shiftX), static_cast<int>(-shiftY));
    return after;
}

// The mirror of ZoomIn: the pan shrinks by the ratio, and the now negative shift is passed to
// PanBy as a positive move, so the pan drops further, stopping at 0.
float TOmlexCIE::ZoomOut() {
    const float before = kZoomFactor[zoomStep_];
    if (zoomStep_ > 0) --zoomStep_;
    const float after = kZoomFactor[zoomStep_];
    scale_ = fitRatio_ / after;
    if (after == before || !imageUsable()) return after;
    const float r = before / after;
    panX_ /= r;
    panY_ /= r;
    Redraw();
    const int w = imageSize().width(), h = imageSize().height();
    const double shiftX = w / r * 0.5 - (w / 2), shiftY = h / r * 0.5 - (h / 2);
    PanBy(static_cast<int>(-shiftX), static_cast<int>(-shiftY));
    return after;
}

// The width is fitted exactly, so panX_ starts near 0 and panY_ is half the height difference
// between image and picture.
float TOmlexCIE::ZoomFit() {
    zoomStep_ = 0;
    if (!imageUsable()) return scale_;
    const QSize image = imageSize();
    fitRatio_ = static_cast<float>(background_.width()) / image.width();
    scale_ = fitRatio_;
    panX_ = (image.width() - background_.width() / scale_) * 0.5f;
    panY_ = (image.height() - background_.height() / scale_) * 0.5f;
    Redraw();
    return scale_;
}

// A positive dx lowers the pan, so the picture follows the cursor. Moving right or down stops the
// pan at 0; moving left or up stops it at max. Example: pan 30 with dx 50 gives 0; max 600, pan
// 580 with dx -50 gives 600.
void TOmlexCIE::PanBy(int dx, int dy) {
    if (!imageUsable()) return;
    const int maxX = static_cast<int>(background_.width() / scale_ - imageSize().width());
    const int maxY = static_cast<int>(background_.height() / scale_ - imageSize().height());
    const auto move = [](float pan, int d, int max) -> float {
        if (d > 0) return d > static_cast<int>(pan) ? 0.0f : pan - d;
        // |d| computed in 64 bits: -INT_MIN does not fit an int.
        return -static_cast<long long>(d) > static_cast<long long>(max) - static_cast<int>(pan)
                   ? static_cast<float>(max)
                   : pan - d;
    };
    panX_ = move(panX_, dx, maxX);
    panY_ = move(panY_, dy, maxY);
    Redraw();
}

void TOmlexCIE::BeginDrag(int x, int y) {
    dragging_ = true;
    lastX_ = x;
    lastY_ = y;
}

// Does nothing unless a drag is active; each call pans by the distance moved since the previous
// call.
void TOmlexCIE::DragTo(int x, int y) {
    if (!dragging_) return;
    PanBy(x - lastX_, y - lastY_);
    lastX_ = x;
    lastY_ = y;
}

void TOmlexCIE::EndDrag() { dragging_ = false; }

// Each new point is visible and appended, so names may repeat. The index keeps its earliest entry,
// and unique_ptr keeps that address stable when the vector grows.
void TOmlexCIE::AddPoint(const QString& name, TColor colour, float c1, float c2) {
    points_.push_back(std::make_unique<TCiePoint>(TCiePoint{CutName(name), 1, colour, c1, c2}));
    if (!byName_.contains(points_.back()->Name))
        byName_.insert(points_.back()->Name, points_.back().get());
    Redraw();
}

namespace {
// The item's coordinates on a diagram of the kind.
template <typename Item>
std::pair<float, float> ItemCoordinates(const Item& item, int kind) {
    // A null Result gives NaN, which Plausible rejects, so such a point is stored but never drawn.
    if (!item.Result) return {NAN, NAN};
    if (kind == kCieKind1976) return {item.Result->Yupvp[1], item.Result->Yupvp[2]};
    return {item.Result->Yxy[1], item.Result->Yxy[2]};
}
}  // namespace

void TOmlexCIE::AddMeasurementPoint(const TSPTankItem& item) {
    const auto [c1, c2] = ItemCoordinates(item, kind_);
    AddPoint(FieldText(item.Name), static_cast<TColor>(item.Color), c1, c2);
}

void TOmlexCIE::AddBinItemPoint(const TBinTankItem& item) {
    const auto [c1, c2] = ItemCoordinates(item, kind_);
    AddPoint(FieldText(item.Name), static_cast<TColor>(item.Color), c1, c2);
}

// Both setters redraw; the bracket turns the two compositions into one. Only the first point of
// the name changes.
void TOmlexCIE::UpdateMeasurementPoint(const TSPTankItem& item) {
    const QString name = FieldText(item.Name);
    const auto [c1, c2] = ItemCoordinates(item, kind_);
    BeginUpdate();
    SetPointCoordinates(name, c1, c2);
    SetPointColor(name, static_cast<TColor>(item.Color));
    EndUpdate();
}

// Removes the first point whose cut name matches. Its hash entry would dangle, so the name is
// looked up again in the list.
int TOmlexCIE::RemovePoint(const QString& name) {
    const int i = IndexOfPoint(name);
    if (i < 0) return 0;
    if (points_[i].get() == selected_) selected_ = nullptr;
    const QString key = points_[i]->Name;
    points_.erase(points_.begin() + i);
    // A later point of the same name (if any) is the first one now.
    byName_.remove(key);
    for (const auto& point : points_)
        if (point->Name == key) {
            byName_.insert(key, point.get());
            break;
        }
    Redraw();
    return 0;
}

void TOmlexCIE::RemoveAllPoints() {
    selected_ = nullptr;
    // Swapping with empty containers frees their storage as well as their contents.
    std::vector<std::unique_ptr<TCiePoint>>().swap(points_);
    QHash<QString, TCiePoint*>().swap(byName_);
    Redraw();
}

void TOmlexCIE::RemovePoints(const QSet<QString>& names) {
    if (names.isEmpty()) return;
    // The points' keys are the names cut to kNameLength: only a longer name
    // needs its key made.
    const bool cut = std::any_of(names.begin(), names.end(),
                                 [](const QString& name) { return name.size() > kNameLength; });
    QSet<QString> cutKeys;
    if (cut)
        for (const QString& name : names) cutKeys.insert(CutName(name));
    const QSet<QString>& keys = cut ? cutKeys : names;
    const auto gone = [&](const std::unique_ptr<TCiePoint>& point) {
        return keys.contains(point->Name);
    };
    // Cleared before erasing, since selected_ would point at freed memory afterwards.
    if (selected_ && keys.contains(selected_->Name)) selected_ = nullptr;
    // Nothing matched: no reindex and no redraw.
    if (std::erase_if(points_, gone) == 0) return;
    // What the list kept beyond its points goes as well.
    points_.shrink_to_fit();
    // Rebuilt from scratch, since any number of first-of-name entries may have gone.
    reindex();
    Redraw();
}

void TOmlexCIE::HideAllPoints() {
    bool changed = false;
    for (const auto& point : points_) {
        changed = changed || point->Visible != 0;
        point->Visible = 0;
    }
    // Redraws only if at least one point was visible before.
    if (changed) Redraw();
}

void TOmlexCIE::reindex() {
    QHash<QString, TCiePoint*> index;
    index.reserve(static_cast<qsizetype>(points_.size()));
    for (const auto& point : points_)
        if (!index.contains(point->Name)) index.insert(point->Name, point.get());
    byName_.swap(index);
}

void TOmlexCIE::SetPointColor(const QString& name, TColor colour) {
    if (TCiePoint* p = findPoint(name)) {
        p->Colour = colour;
        Redraw();
    }
}

void TOmlexCIE::SetPointCoordinates(const QString& name, float c1, float c2) {
    if (TCiePoint* p = findPoint(name)) {
        p->C1 = c1;
        p->C2 = c2;
        Redraw();
    }
}

void TOmlexCIE::SetPointVisible(const QString& name, std::int32_t visible) {
    if (TCiePoint* p = findPoint(name); p && p->Visible != visible) {
        p->Visible = visible;
        Redraw();
    }
}

void TOmlexCIE::ToggleSelection(const QString& name) {
    TCiePoint* p = findPoint(name);
    // Toggling the selected point clears the selection, and so does an unknown name; the redraw
    // happens either way.
    selected_ = p && p == selected_ ? nullptr : p;
    Redraw();
}

// A linear scan that gives a position rather than a pointer; -1 when no point has the cut name.
int TOmlexCIE::IndexOfPoint(const QString& name) const {
    const QString key = CutName(name);
    for (size_t i = 0; i < points_.size(); ++i)
        if (points_[i]->Name == key) return static_cast<int>(i);
    return -1;
}

const TCiePoint* TOmlexCIE::FindPoint(const QString& name) const { return findPoint(name); }

TCiePoint* TOmlexCIE::findPoint(const QString& name) const {
    // A name within kNameLength is its own key, so CutName runs only for longer names.
    return byName_.value(name.size() > kNameLength ? CutName(name) : name, nullptr);
}
