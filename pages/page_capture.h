// One capture of a page's single instrument.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class TPageScheduler;
struct TCaptureScheduler;
struct TDevice;
struct TMeasureResult;

// Checks that an instrument is there and that a typed exposure fits it (in
// the instrument's own unit), then measures. On any failure the page's
// message is shown and null is returned: nothing is kept and nothing beeps.
TMeasureResult* CapturePageResult(TDevice* device, bool autoMode, int exposure, bool illuminance,
                                  int averaging, const char* module,
                                  const std::function<QString(const QString&)>& message);

// A page's capture scheduler as the main window stops it at close (the
// scheduler is not owned).
std::unique_ptr<TPageScheduler> NewPageScheduler(TCaptureScheduler* scheduler);
