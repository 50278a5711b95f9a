// The checker page's pictures, drawn here: the eight button and mark
// images (in the order of the page's image list) and the capture button's.
#pragma once

#include <QPixmap>

enum class TCheckerImage { AutoMode, Cancel, Check, ManualMode, Save, Lock, Unlock, List };

// One image of side x side pixels on a transparent ground.
QPixmap CheckerImage(TCheckerImage which, int side = 32);
// The capture button's 55 x 55 image.
QPixmap CheckerCaptureImage();
