#include "app/window/window_size_rules.h"

#include <algorithm>

namespace {
// The client room of the area: the area less the frame, at least a pixel.
QSize RoomOf(const QRect& available, const QMargins& frame) {
    const QSize room = available.marginsRemoved(frame).size();
    return QSize(std::max(room.width(), 1), std::max(room.height(), 1));
}

// One axis of the client's place: its frame (from `start` - `before` to
// `start` + `length` + `after`) moved the least into [first, first + span).
int PlaceOnAxis(int start, int length, int before, int after, int first, int span) {
    const int last = first + span - after - length;  // the furthest the client may start
    return std::clamp(start, std::min(first + before, last), last);
}
}  // namespace

QSize WindowMinimumFor(const QRect& available, const QMargins& frame) {
    return kWindowMinimum.boundedTo(RoomOf(available, frame));
}

TWindowPlacement WindowPlacementFor(const QSize& saved, const std::optional<QPoint>& at,
                                    const QRect& available, const QMargins& frame) {
    TWindowPlacement placement;
    placement.Minimum = WindowMinimumFor(available, frame);
    const QSize size = saved.expandedTo(placement.Minimum).boundedTo(RoomOf(available, frame));
    const QSize whole = size.grownBy(frame);
    const QPoint start =
        at ? *at
           : available.topLeft() + QPoint(frame.left() + (available.width() - whole.width()) / 2,
                                          frame.top() + (available.height() - whole.height()) / 2);
    placement.Client =
        QRect(QPoint(PlaceOnAxis(start.x(), size.width(), frame.left(), frame.right(),
                                 available.left(), available.width()),
                     PlaceOnAxis(start.y(), size.height(), frame.top(), frame.bottom(),
                                 available.top(), available.height())),
              size);
    return placement;
}

QSize DialogSizeFor(const QSize& wanted, const QRect& available, const QMargins& frame) {
    return wanted.boundedTo(RoomOf(available, frame));
}
