/*
 * Holds the exposure and capture state that the binning and checker pages share. SetDevice records
 * the instrument's flags, and the exposure calls keep the chosen time. StartCapture checks a
 * manual time against the instrument's range and marks the capture as running. Only CaptureFailed
 * or CaptureMeasured clears that mark, so one of them must follow every started capture. Notices
 * are built from message keys through the injected message lookup.
 */
#include "binning/capture_page_rules.h"

#include "pages/shared/page_capture.h"

TEditionLook EditionLookFor(int edition) {
    // Edition 3 turns on both partner pictures and raised panels. Any other edition turns both
    // off.
    const bool partner = edition == 3;
    return {partner, partner};
}

TCapturePageRules::TCapturePageRules(TPageMessages messages, int exposure)
    : messages_(std::move(messages)), exposure_(exposure) {}

QString TCapturePageRules::message(const char* key) const {
    return messages_(QString::fromLatin1(key));
}

TPageNotice TCapturePageRules::WarningNotice(const char* key) const {
    return {TPageNotice::Warning, QString(), message(key)};
}

void TCapturePageRules::SetDevice(bool present, bool longExposure, std::uint8_t unitFlag,
                                  std::uint8_t pfdModel) {
    device_ = present;
    // Long exposure is never reported without an instrument.
    longExposure_ = present && longExposure;
    unitFlag_ = unitFlag;
    pfdModel_ = pfdModel;
}

// Besides returning the list, this forces automatic mode.
TExposureList TCapturePageRules::ResetExposure() {
    controls_.AutoExposure = true;
    return ExposureList(true, longExposure_);
}

TExposureEntry TCapturePageRules::EnterExposure(const QString& typed, const QString& inForce) {
    const TExposureEntry entry =
        ExposureEntry(typed, unitFlag_ != 0, longExposure_, inForce, messages_);
    // A refused time leaves the held exposure unchanged.
    if (entry.Accepted) exposure_ = entry.Exposure;
    return entry;
}

TCaptureStart TCapturePageRules::StartCapture(int boxExposure) {
    TCaptureStart start;
    // With no instrument, or while a capture is already running, the returned start is the default
    // one: Start is false and the notice is empty.
    if (!device_ || controls_.Capturing) return start;
    // The box's time is kept even when it is then refused.
    exposure_ = boxExposure;
    // A typed time is checked here, before anything reaches the instrument.
    if (!controls_.AutoExposure && !ExposureAccepted(exposure_, unitFlag_ != 0, longExposure_)) {
        start.Notice = WrongExposureNotice(exposure_, unitFlag_ != 0, longExposure_, messages_);
        return start;
    }
    start.Start = true;
    start.Automatic = controls_.AutoExposure;
    start.Exposure = exposure_;
    // From here until CaptureFailed or CaptureMeasured, any further StartCapture returns without
    // starting.
    controls_.Capturing = true;
    return start;
}

TPageNotice TCapturePageRules::CaptureFailed(TCaptureRefusal refusal, const QString& serial) {
    controls_.Capturing = false;
    const QString refused = CaptureRefusalText(refusal, serial, messages_);
    // An empty refusal text, as for TCaptureRefusal::None, falls back to the generic failure
    // message.
    return {TPageNotice::Error, QString(),
            refused.isEmpty() ? message("M_CAPTURE_FAILED") : refused};
}

TPageNotice TCapturePageRules::SaturationNotice(const QString& serial) const {
    // The question box is titled with the warning message, and the over-exposure text names the
    // instrument.
    return {TPageNotice::Question, message("M_WARNING"),
            OverExposureText(message("M_OVER_EXPOSED"), serial)};
}
