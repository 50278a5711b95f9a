// Where the main window opens and how small it may become, from the size the
// settings file keeps and the area of the screen the window opens on (the
// screen less its panels), so that no control lies off the screen.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

// The design's least window size.
inline constexpr QSize kWindowMinimum(1024, 736);

struct TWindowPlacement {
    QSize Minimum;  // the window's least size (its client area)
    QRect Client;   // the window's client rectangle on the screen
};

// The least client size: the design's where the area holds it with the
// window's frame, else the room the area has (never below one pixel).
QSize WindowMinimumFor(const QRect& available, const QMargins& frame);

// The window opened with the saved client size: raised to the least size,
// no larger than the area less the frame, and placed so that the frame lies
// wholly on the area: at `at` (the client's top left) moved the least that
// takes, or centred on the area without a place.
TWindowPlacement WindowPlacementFor(const QSize& saved, const std::optional<QPoint>& at,
                                    const QRect& available, const QMargins& frame);

// A dialog's client size: the size it wants, no larger than the area less
// the frame (its commands on the screen of a small display).
QSize DialogSizeFor(const QSize& wanted, const QRect& available, const QMargins& frame);
