// The pictures of the measurement view's toolbar, drawn here on a
// transparent ground: load (folder), save, capture, continuous capture,
// automatic and manual exposure.
#pragma once

#include <QImage>

enum class TViewPicture { Folder, Save, Capture, ContinuousCapture, AutoMode, ManualMode };

// One picture of side x side pixels (the toolbar uses 32, its small set 24).
QImage ViewToolbarPicture(TViewPicture which, int side);
