// The checker page's pictures, drawn here: the eight button and mark
// images (in the order of the page's image list) and the capture button's.
#pragma once

#include <QPixmap>

enum class TCheckerImage { AutoMode, Cancel, Check, ManualMode, Save, Lock, Unlock, List };

// One image of side x side pixels on a transparent ground; `partner`: the
// partner edition's set (edition 3).
QPixmap CheckerImage(TCheckerImage which, int side = 32, bool partner = false);
// The capture button's 55 x 55 image, of the program's set or the partner's.
inline constexpr int kCheckerCaptureSide = 55;
QPixmap CheckerCaptureImage(bool partner = false);
