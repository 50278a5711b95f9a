// The pictures of the pages' toolbars and panels, drawn here on a
// transparent ground: load (folder), save, capture, continuous capture,
// automatic and manual exposure, delete, start, stop, settings and marks;
// and for the panels a clock (the sampling schedule), a stopwatch (timer
// mode), tally marks (counter mode), the sun (light quantities), a leaf
// (photon flux quantities) and a value axis; for the binning page the
// quadrangle bins and the stepped ellipses of a bin table.
#pragma once

#include <QColor>
#include <QImage>

enum class TToolbarPicture {
    Folder,
    Save,
    Capture,
    ContinuousCapture,
    AutoMode,
    ManualMode,
    Delete,
    Start,
    Stop,
    Setting,
    Marks,
    Clock,
    Stopwatch,
    Tally,
    Sun,
    Leaf,
    ValueAxis,
    BinQuads,
    BinEllipses,
};

// One picture of side x side pixels (the toolbars use 32, their small sets
// and the panels 24 and 16).
QImage ToolbarPicture(TToolbarPicture which, int side);

// The partner edition's colour (edition 3): its pictures' plates and marks.
inline QColor PartnerAccent() { return QColor(0xE0, 0x8A, 0x1E); }
// The partner edition's look of a picture: the same picture drawn a little
// smaller on a rounded plate of the partner's colour, at the same size.
QImage PartnerPicture(const QImage& picture);
