// The capture side of the measurement view page without widgets: the
// instruments it captures from, the exposure mode and time, the averaged
// capture's controls, the continuous run and its connection error, what a
// capture command does to that state and when it is refused.
#pragma once

#include <QString>
#include <cstdint>

#include "pages/view/view_page_rules.h"

// What the page's toolbar shows of the capture state.
struct TViewCaptureView {
    bool CaptureEnabled = true;      // "Capture": off while a continuous run is shown
    bool ContinuousChecked = false;  // "Continuous Capture" down
    bool Automatic = true;           // "Auto Mode" down, "Manual Mode" up, the box closed
    bool AveragingShown = false;     // the averaged capture's button and count box
};

// A capture the page may start: a refusal's message key, or the exposure
// and averaging it takes.
struct TViewCaptureStep {
    // "M_DEV_CONNECT_FIRST", "M_NOT_A_NUMBER", "M_NOT_A_WHOLE_NUMBER",
    // "M_VIEW_INPUT_POSITIVE_INTEGER" or
    // "M_VIEW_WRONG_EXPORE_TIME" (with WrongExposure set: shown with the
    // instrument's range, or as no number; Exposure holds the refused time).
    const char* Refusal = nullptr;
    bool WrongExposure = false;
    int Exposure = 0;
    int Averaging = 1;
    bool Go() const { return Refusal == nullptr; }
};

// What a press or release of "Continuous Capture" does.
enum class TContinuousStep {
    Refused,       // no instrument: "M_DEV_CONNECT_FIRST", the button released
    CaptureFirst,  // one capture; its item starts the run (ContinuousFirstCapture)
    Stop,          // the run ends
};

class TViewCaptureRules {
public:
    // The page's instruments: how many, whether the first is known to the
    // instrument library, whether it counts exposures in microseconds, and
    // the page's illuminance flag.
    void SetDevices(int count, bool firstKnown, bool longExposure, bool illuminance);
    bool Connected() const { return firstKnown_ && deviceCount_ > 0; }
    int DeviceCount() const { return deviceCount_; }
    bool LongExposure() const { return longExposure_; }
    bool Illuminance() const { return illuminance_; }

    // Exposure: the mode, the time the last capture or choice took.
    void SetExposureMode(bool automatic) { automatic_ = automatic; }
    bool Automatic() const { return automatic_; }
    int Exposure() const { return exposure_; }
    // A list entry chosen: `setting` is the exposure the box now reads.
    void ExposureChosen(int setting, const QString& boxText) {
        exposure_ = setting;
        ExposureShown(boxText);
    }
    // The box shows an exposure in force (the list's entry after a fill, a
    // chosen entry, an accepted typed time): a refused text brings it back.
    void ExposureShown(const QString& boxText) { boxInForce_ = boxText; }
    const QString& BoxInForce() const { return boxInForce_; }
    // Enter in the exposure box: the typed text checked in the instrument's
    // unit; an accepted time becomes the page's exposure, "mix up" and
    // "mix out" show or hide the averaged capture. A refused text changes
    // nothing: the box shows the exposure in force again (BoxText) and the
    // worker keeps its time (WorkerTime), so that what the box shows is
    // what the next capture takes.
    TTypedExposure ExposureTyped(const QString& text);

    // A single capture with the exposure the box reads (`setting`) and the
    // program's averaging option (0 or less counts as 1): refused without
    // an instrument, or when a manual exposure is outside the instrument's
    // range; else the exposure becomes the page's.
    TViewCaptureStep Capture(int setting, int averagingOption);
    // The averaged capture of the first instrument with the typed count:
    // refused without an instrument (also when the first is missing), for a
    // count that is no whole number of 1 or more, or for a manual exposure
    // outside the range.
    TViewCaptureStep AveragedCapture(bool firstPresent, int setting, const QString& countText);

    // Continuous capture.
    TContinuousStep ContinuousPressed(bool pressed);
    // The first capture of a run made an item (or none: the run does not start).
    void ContinuousFirstCapture(bool madeItem);
    // The scheduler's next start is its first.
    bool FirstStart() const { return firstStart_; }
    // The scheduler started: the run goes on.
    void ContinuousStarted();
    // The run ends (the page's stop, or the main window's).
    void ContinuousStopped() { continuous_ = 0; }
    // The main window releases the button.
    void ReleaseContinuous() { ShowRunning(false); }
    std::int32_t Continuous() const { return continuous_; }
    // The drain takes a batch: a run goes on and no wait of the window runs.
    bool DrainTakesBatch(bool windowWaiting) const { return continuous_ == 1 && !windowWaiting; }
    // A failed batch or an instrument gone: the run ends with a connection error.
    void DrainFailed();
    std::uint8_t ConnectionError() const { return connectionError_; }
    void ClearConnectionError() { connectionError_ = 0; }
    // The window shows the page: its drain timer runs.
    void SetTimerWanted(bool wanted) { timerWanted_ = wanted; }
    bool TimerWanted() const { return timerWanted_; }

    TViewCaptureView View() const;

private:
    // The toolbar's capture buttons for a run going on or not.
    void ShowRunning(bool running);
    // A manual exposure the instrument cannot take.
    bool exposureRefused(int setting) const;
    // The refusal of such an exposure.
    static TViewCaptureStep WrongExposureRefusal(int setting) {
        return {.Refusal = "M_VIEW_WRONG_EXPORE_TIME", .WrongExposure = true, .Exposure = setting};
    }

    int deviceCount_ = 0;
    bool firstKnown_ = false;
    bool longExposure_ = false;
    bool illuminance_ = true;
    bool automatic_ = true;
    int exposure_ = 13;
    QString boxInForce_;
    std::int32_t continuous_ = 0;
    bool firstStart_ = true;
    bool timerWanted_ = false;
    std::uint8_t connectionError_ = 0;
    TViewCaptureView view_;
};
