#include "pages/view/view_capture_rules.h"

#include <climits>

#include "app/store/number_check.h"

void TViewCaptureRules::SetDevices(int count, bool firstKnown, bool longExposure,
                                   bool illuminance) {
    deviceCount_ = count;
    firstKnown_ = firstKnown;
    longExposure_ = longExposure;
    illuminance_ = illuminance;
}

TTypedExposure TViewCaptureRules::ExposureTyped(const QString& text) {
    TTypedExposure typed = CheckTypedExposure(text, illuminance_, longExposure_);
    if (typed.ShowAveraging) view_.AveragingShown = *typed.ShowAveraging;
    if (typed.Accepted) {
        exposure_ = typed.Value;
        boxInForce_ = typed.BoxText;
    } else if (const int inForce = ParseExposureText(boxInForce_); inForce >= 0) {
        // Not the list's first choice: a time the user never chose would
        // stand in the box, and the next capture would take it unasked.
        typed.BoxText = boxInForce_;
        typed.WorkerTime = inForce;
        typed.SelectIndex = -1;
    }
    return typed;
}

bool TViewCaptureRules::exposureRefused(int setting) const {
    return !automatic_ && !ExposureAccepted(setting, illuminance_, longExposure_);
}

TViewCaptureStep TViewCaptureRules::Capture(int setting, int averagingOption) {
    if (!Connected()) return {.Refusal = "M_DEV_CONNECT_FIRST"};
    // A typed exposure that is no number in the instrument's range never
    // reaches the instruments.
    if (exposureRefused(setting)) return WrongExposureRefusal(setting);
    exposure_ = setting;
    return {.Exposure = setting, .Averaging = averagingOption > 0 ? averagingOption : 1};
}

TViewCaptureStep TViewCaptureRules::AveragedCapture(bool firstPresent, int setting,
                                                    const QString& countText) {
    if (!Connected() || !firstPresent) return {.Refusal = "M_DEV_CONNECT_FIRST"};
    // A count of 0 would divide by zero; a typed time out of range is refused.
    if (const char* fault = WholeNumberFault(countText)) return {.Refusal = fault};
    const std::int64_t n = WholeNumberText(countText).value_or(0);
    if (n < 1 || n > INT_MAX) return {.Refusal = "M_VIEW_INPUT_POSITIVE_INTEGER"};
    if (exposureRefused(setting)) return WrongExposureRefusal(setting);
    exposure_ = setting;
    return {.Exposure = setting, .Averaging = static_cast<int>(n)};
}

TContinuousStep TViewCaptureRules::ContinuousPressed(bool pressed) {
    if (!Connected()) {
        view_.ContinuousChecked = false;
        return TContinuousStep::Refused;
    }
    if (pressed) {
        view_.ContinuousChecked = true;  // down while the first capture runs
        return TContinuousStep::CaptureFirst;
    }
    ShowRunning(false);
    continuous_ = 0;
    return TContinuousStep::Stop;
}

void TViewCaptureRules::ContinuousFirstCapture(bool madeItem) { ShowRunning(madeItem); }

void TViewCaptureRules::ContinuousStarted() {
    firstStart_ = false;
    continuous_ = 1;
}

void TViewCaptureRules::DrainFailed() {
    ShowRunning(false);
    continuous_ = 0;
    connectionError_ = 1;
}

void TViewCaptureRules::ShowRunning(bool running) {
    view_.CaptureEnabled = !running;
    view_.ContinuousChecked = running;
}

TViewCaptureView TViewCaptureRules::View() const {
    TViewCaptureView v = view_;
    v.Automatic = automatic_;
    return v;
}
