// The pictures of the pages' toolbars, drawn here on a transparent ground:
// load (folder), save, capture, continuous capture, automatic and manual
// exposure, delete, start, stop, settings and marks.
#pragma once

#include <QImage>

enum class TToolbarPicture { Folder, Save, Capture, ContinuousCapture, AutoMode, ManualMode, Delete, Start, Stop, Setting, Marks };

// One picture of side x side pixels (the toolbars use 32, their small sets 24).
QImage ToolbarPicture(TToolbarPicture which, int side);
