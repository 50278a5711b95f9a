/*
 * Takes one capture from a page's single instrument and wraps a capture scheduler for the main
 * window. CapturePageResult checks the instrument and the typed exposure, allocates a result,
 * finds the instrument's dispatch index and measures. On failure it frees the result, logs the
 * instrument's serial and shows the page's message. On success the caller owns the returned
 * result.
 */
#include "pages/page_capture.h"

#include "app/capture/capture_scheduler.h"
#include "app/capture/measure_dispatch.h"
#include "app/pages.h"
#include "app/settings/app_log.h"
#include "app/window/message_boxes.h"
#include "colour/records.h"
#include "device/device.h"
#include "pages/tm30_page_rules.h"

TMeasureResult* CapturePageResult(TDevice* device, bool autoMode, int exposure, bool illuminance,
                                  int averaging, const char* module,
                                  const std::function<QString(const QString&)>& message) {
    if (!device) {
        MessageBoxes().ShowMessage(message(QStringLiteral("M_DEV_CONNECT_FIRST")));
        return nullptr;
    }
    if (!autoMode && !Tm30ExposureAccepted(exposure, illuminance, device->LongExposure != 0)) {
        MessageBoxes().ShowMessage(message(QStringLiteral("M_VIEW_WRONG_EXPORE_TIME")));
        return nullptr;
    }
    TMeasureResult* result = SpcNewResult();
    if (!result) return nullptr;
    TDispatchDevices* devices = DispatchDevices();
    // With no dispatch list the index is -1, and it is still handed to MeasureDevice.
    const int index = devices ? devices->IndexOf(device) : -1;
    if (!MeasureDevice(index, result, autoMode ? 1 : 0, exposure, averaging)) {
        // The result is freed here so that a failed capture hands nothing back to the caller.
        SpcFreeResult(result);
        LogWarning(module,
                   QStringLiteral("capture of %1 failed").arg(QString::fromLatin1(device->Serial)));
        MessageBoxes().ShowMessage(message(QStringLiteral("M_CAPTURE_FAILED")));
        return nullptr;
    }
    return result;
}

namespace {

class TCaptureSchedulerHandle final : public TPageScheduler {
public:
    explicit TCaptureSchedulerHandle(TCaptureScheduler* s) : s_(s) {}
    // The global-scope qualifier calls the free function, not this override of the same name.
    bool StopCapture() override { return ::StopCapture(s_); }
    void QuitCaptureScheduler() override { ::QuitCaptureScheduler(s_); }

private:
    // The handle keeps the pointer only; it never deletes the scheduler.
    TCaptureScheduler* s_;
};

}  // namespace

std::unique_ptr<TPageScheduler> NewPageScheduler(TCaptureScheduler* scheduler) {
    return std::make_unique<TCaptureSchedulerHandle>(scheduler);
}
