// What the binning and checker pages share without widgets: the instrument
// they capture from, its exposure (automatic, or a manual time checked
// against the instrument's range) and the capture's start and end.
#pragma once

#include <QString>
#include <cstdint>

#include "app/capture/measure_dispatch.h"
#include "binning/exposure_entry.h"
#include "binning/page_notice.h"
#include "pages/shared/exposure_range.h"

// The capture controls as a page shows them.
struct TCaptureControls {
    // From a capture's start until its result is shown: the buttons that
    // start other work are disabled and the cursor is busy.
    bool Capturing = false;
    // The exposure buttons, and the exposure box (enabled in manual mode).
    bool AutoExposure = true;
};

// What the build's edition gives the look of the checker and binning pages:
// the partner's pictures (edition 3) instead of the program's own, and the
// raised "PANEL" look of the panels that frame the binning page's value
// labels.
struct TEditionLook {
    bool PartnerPictures = false;
    bool RaisedValuePanels = false;

    bool operator==(const TEditionLook&) const = default;
};
TEditionLook EditionLookFor(int edition);

// Whether a capture starts, and with what.
struct TCaptureStart {
    bool Start = false;
    bool Automatic = true;  // automatic exposure, else the exposure below
    int Exposure = kAutoExposurePlaceholder;
    TPageNotice Notice;  // why none starts

    bool operator==(const TCaptureStart&) const = default;
};

class TCapturePageRules {
public:
    TCapturePageRules(TPageMessages messages, int exposure);

    // The instrument (none: present false) and its flags.
    void SetDevice(bool present, bool longExposure, std::uint8_t unitFlag, std::uint8_t pfdModel);
    bool HasDevice() const { return device_; }
    bool LongExposure() const { return longExposure_; }
    std::uint8_t UnitFlag() const { return unitFlag_; }
    std::uint8_t PfdModel() const { return pfdModel_; }

    const TCaptureControls& Controls() const { return controls_; }
    // The exposure list of the instrument (the millisecond list ends at
    // 1000 ms whatever the unit flag); the page goes back to automatic.
    TExposureList ResetExposure();
    void SetExposureMode(bool automatic) { controls_.AutoExposure = automatic; }
    bool AutoExposure() const { return controls_.AutoExposure; }
    // A time taken from the exposure box (chosen from the list).
    void TakeExposure(int exposure) { exposure_ = exposure; }
    int Exposure() const { return exposure_; }
    // Enter in the exposure box with its text (ExposureEntry); an accepted
    // time is taken, a refused one gives way to `inForce`, the box's text in
    // force.
    TExposureEntry EnterExposure(const QString& typed, const QString& inForce);

    // A capture with the exposure box's time: none without an instrument or
    // while one runs; a manual time out of the instrument's range is
    // refused; else the capture is running.
    TCaptureStart StartCapture(int boxExposure);
    // The capture's end: failed (the error to show: the engine's refusal in
    // sync mode naming the instrument `serial`, or the failure) or measured.
    TPageNotice CaptureFailed(TCaptureRefusal refusal = TCaptureRefusal::None,
                              const QString& serial = QString());
    void CaptureMeasured() { controls_.Capturing = false; }
    bool Capturing() const { return controls_.Capturing; }
    // The question after a saturated capture (its answer changes nothing).
    TPageNotice SaturationNotice(const QString& serial) const;

protected:
    QString message(const char* key) const;
    // A warning box with the message of `key` under the program's name.
    TPageNotice WarningNotice(const char* key) const;

    TPageMessages messages_;

private:
    TCaptureControls controls_;
    bool device_ = false;
    bool longExposure_ = false;
    std::uint8_t unitFlag_ = 0;
    std::uint8_t pfdModel_ = 0;
    int exposure_;
};
