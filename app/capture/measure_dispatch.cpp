#include "app/capture/measure_dispatch.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/capture/engine_hooks.h"
#include "app/capture/exposure_units.h"
#include "app/capture/update_claim.h"
#include "app/instruments/sub_model.h"
#include "app/settings/pfd_band.h"
#include "base/shims.h"
#include "colour/records.h"
#include "device/engine_measure.h"
#include "device/model_traits.h"

namespace {

std::atomic<TDispatchDevices*> gDevices{nullptr};

}  // namespace

THeldDevice::THeldDevice(TDispatchDevices* api, int index, TClaim claim)
    : api_(api), index_(index) {
    if (api_ == nullptr) return;
    if (claim == TClaim::Capture) {
        // An instrument taking a firmware update is not captured, nor waited
        // for (the transfer holds it); an update's offer waits while this
        // use lasts.
        use_.emplace(api_->UsbSerialOf(index_));
        if (!use_->Begun()) {
            refusedForUpdate_ = true;
            return;
        }
    }
    held_ = api_->Hold(index_, &fields_);
    if (held_ && claim == TClaim::Capture) {
        claimed_ = api_->ClaimCapture(index_);
        if (!claimed_) {
            api_->Release(index_);
            held_ = false;
        }
    }
}

THeldDevice::~THeldDevice() {
    if (claimed_) api_->EndCapture(index_);
    if (held_) api_->Release(index_);
}

namespace {

// A time chosen for instruments of both units (a tagged one) in the
// instrument's own unit and range; a plain one as it stands.
int ownExposure(const TDispatchDeviceFields& fields, int exposureTime) {
    return InstrumentExposure(exposureTime, CaptureUnitFlag(fields.SubModelFamily) == 0,
                              fields.LongExposure != 0);
}

}  // namespace

void SetDispatchDevices(TDispatchDevices* devices) { gDevices.store(devices); }
TDispatchDevices* DispatchDevices() { return gDevices.load(); }

TCaptureRoute SelectCaptureRoute(std::uint16_t protocolVersion, const char* modelName,
                                 bool oldFirmware, std::int32_t syncMode) {
    const TModelTraits& model = ModelTraitsOf(modelName);
    if (protocolVersion < 259 || (model.PlainCaptureOnOldFirmware && oldFirmware))
        return TCaptureRoute::DeviceMeasure;
    if (syncMode != 0) return TCaptureRoute::EngineMeasure;
    if (!model.InstrumentMeasure) return TCaptureRoute::AveragedMeasure;
    return TCaptureRoute::DeviceMeasure;
}

// The table is the device tree's (one table for both).
const char* SubModelName(int kind) { return SubModelKindEntry(kind).Name; }

bool SubModelHasAngles(int kind) { return !SubModelKindEntry(kind).Angles.empty(); }

bool SubModelAngle(int kind, int position, int* angle) {
    const std::vector<int>& angles = SubModelKindEntry(kind).Angles;
    if (position < 1 || position > static_cast<int>(angles.size())) return false;
    if (angle != nullptr) *angle = angles[position - 1];
    return true;
}

void BuildSubModelIdText(int kind, const char* serial, int position, char text[36]) {
    text[0] = '\0';
    char buffer[96];
    int angle = 0;
    if (SubModelHasAngles(kind)) {
        if (!SubModelAngle(kind, position, &angle)) return;
        std::snprintf(buffer, sizeof buffer, "%.31s%d_%d\xA2\x58", serial != nullptr ? serial : "",
                      position, angle);
    } else {
        std::snprintf(buffer, sizeof buffer, "%.31s%d", serial != nullptr ? serial : "", position);
    }
    const std::size_t n = std::min<std::size_t>(std::strlen(buffer), 35);
    std::memcpy(text, buffer, n);
    text[n] = '\0';
}

void SubModelAngleText(int index, TMeasureResult* result) {
    TDispatchDevices* api = DispatchDevices();
    if (result == nullptr) return;
    THeldDevice device(api, index);
    if (!device.held()) return;
    std::uint8_t kind = 0;
    if (!api->GetParamByte(index, 21, &kind)) kind = 0;
    if (const char* name = SubModelName(kind)) api->SetModelName(index, name);
    char serial[33];
    std::memcpy(serial, device.fields().SubModelSn, 32);
    serial[32] = '\0';
    BuildSubModelIdText(kind, serial, device.fields().SubModelId, result->IdText);
}

std::int16_t CaptureUnitFlag(std::int32_t subModelFamily) { return subModelFamily != 0 ? 1 : 0; }

TCaptureRefusal CaptureRefusalOf(std::int32_t engineFailure) {
    switch (engineFailure) {
        case kEngFailCalibration:
            return TCaptureRefusal::NoCalibration;
        case kEngFailNoDark:
        case kEngFailNoOperations:  // never opened: the dark calibration opens the engine
            return TCaptureRefusal::NeedsDark;
        default:
            return TCaptureRefusal::None;
    }
}

void StampCaptureRecord(int index, const TDispatchDeviceFields& fields, TMeasureResult* result) {
    if (result == nullptr) return;
    result->TimeInMicroseconds = static_cast<std::int16_t>(fields.LongExposure != 0 ? 1 : 0);
    ApplyCustomPfdInForce(result);
    result->Position = fields.SubModelId;
    // Every item made of the record shows its own instrument's unit.
    result->UnitFlag = CaptureUnitFlag(fields.SubModelFamily);
    SubModelAngleText(index, result);
}

bool MeasureDevice(int index, TMeasureResult* result, int autoExposure, int exposureTime,
                   int averaging, TCaptureRefusal* refusal) {
    if (refusal != nullptr) *refusal = TCaptureRefusal::None;
    TDispatchDevices* api = DispatchDevices();
    const TComputeAllHook compute = EngineHooks().ComputeAll;
    if (result == nullptr || compute == nullptr) return false;
    // From the first command to the copy of the record, no other capture's
    // commands reach the instrument (they would write the device's record).
    THeldDevice device(api, index, TClaim::Capture);
    if (device.refusedForUpdate() && refusal != nullptr) *refusal = TCaptureRefusal::Updating;
    if (!device.held()) return false;
    const TDispatchDeviceFields& f = device.fields();
    // The settings refuse counts below 1; a count that got through anyway
    // is one capture.
    if (averaging < 1) averaging = 1;
    exposureTime = ownExposure(f, exposureTime);

    bool ok = false;
    // The engine and averaged routines compute the device's record with the
    // device's corrections already applied: its spectrum carries the SPD
    // gain, which the computation below must not apply a second time.
    bool gainApplied = false;
    switch (SelectCaptureRoute(f.ProtocolVersion, f.ModelName, f.OldFirmware, f.SyncMode)) {
        case TCaptureRoute::DeviceMeasure:
            ok = api->Measure(index, autoExposure, exposureTime);
            break;
        case TCaptureRoute::EngineMeasure:
            ok = api->EngineMeasure(index, autoExposure, exposureTime, averaging);
            if (!ok && refusal != nullptr) *refusal = CaptureRefusalOf(api->EngineFailure(index));
            gainApplied = true;
            break;
        case TCaptureRoute::AveragedMeasure:
            ok = api->MeasureAveraged(index, autoExposure, exposureTime, averaging);
            gainApplied = true;
            break;
    }
    if (!ok) return false;
    if (!api->CopyResult(index, result)) return false;

    SpcSetXyzFactors(result, f.Gains[0], f.Gains[1], f.Gains[2]);
    SpcSetSpectrumFactor(result, gainApplied ? 1.0f : f.SpdGain);
    const double* m = f.CorrectionMatrix;
    SpcSetCorrectionMatrix(result, m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]);
    compute(result);
    // The record says which gain its spectrum carries (applied once).
    SpcSetSpectrumFactor(result, f.SpdGain);
    StampCaptureRecord(index, f, result);
    return true;
}

bool MeasureAveraged(TDevice* device, TMeasureResult* result, int autoExposure, int exposureTime,
                     int n, TCaptureRefusal* refusal) {
    if (refusal != nullptr) *refusal = TCaptureRefusal::None;
    TDispatchDevices* api = DispatchDevices();
    const TComputeAllHook compute = EngineHooks().ComputeAll;
    if (api == nullptr || compute == nullptr || device == nullptr || result == nullptr)
        return false;
    if (n < 1) n = 1;
    // Held with its capture claim for all n captures: one that has gone, or
    // whose claim the stop of this capture ended, fails here.
    const int index = api->IndexOf(device);
    const THeldDevice held(api, index, TClaim::Capture);
    if (held.refusedForUpdate() && refusal != nullptr) *refusal = TCaptureRefusal::Updating;
    if (!held.held()) return false;
    exposureTime = ownExposure(held.fields(), exposureTime);
    TMeasureResult* capture = SpcNewResult();
    TMeasureResult* sum = SpcNewResult();
    std::vector<double> work(kSpectrumCapacity, 0.0);
    double timeSum = 0.0;
    bool ok = capture != nullptr && sum != nullptr;
    for (int k = 0; ok && k < n; ++k) {
        // A failed capture fails the average: its record holds no new spectrum.
        if (!api->CaptureFrame(device, capture, autoExposure, exposureTime)) {
            ok = false;
            break;
        }
        if (k == 0) SpcCopyResult(sum, capture);
        const TSpectrum* s = capture->Spectrum;
        const int values = SpcValidCount(s);
        if (values !=
            SpcValidCount(sum->Spectrum)) {  // a capture on another grid cannot be averaged in
            ok = false;
            break;
        }
        for (int i = 0; i < values; ++i) work[i] += static_cast<double>(s->Scale) * s->Values[i];
        timeSum += capture->IntegrationTime;
    }
    if (ok) {
        TSpectrum* s = sum->Spectrum;
        const int values = SpcValidCount(s);
        for (int i = 0; i < values; ++i) s->Values[i] = static_cast<float>(work[i] / n);
        s->Scale = 1.0f;
        SpcNormalizeSpectrum(s);
        sum->IntegrationTime = static_cast<std::int32_t>(timeSum / n);
        SpcCopyResult(result, sum);
        compute(result);
        StampCaptureRecord(index, held.fields(), result);
    }
    SpcFreeResult(capture);
    SpcFreeResult(sum);
    return ok;
}

bool IsSaturated(const TMeasureResult* result) {
    if (result == nullptr) return false;
    for (int i = 0; i < 1024; ++i)
        if (result->RawPixels[i] > 60535) return true;
    return false;
}
