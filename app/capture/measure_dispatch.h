// Measurement dispatch: every capture of the application goes through these
// free functions. MeasureDevice picks the capture routine of the instrument
// library by protocol, model, firmware and sync setting, copies the result
// into the caller's record, computes it and stamps it (StampCaptureRecord,
// as the averaged capture stamps its own). The captures of several
// instruments at once (MeasureDevicesSync, DarkCalibrateDevices) run on the
// tasks of capture_tasks.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/capture/update_claim.h"

struct TDevice;
struct TMeasureResult;

// What the dispatch reads of a held device object.
struct TDispatchDeviceFields {
    std::uint16_t ProtocolVersion = 0;
    char ModelName[32] = {};
    bool OldFirmware = false;  // DevIsOldFirmware
    std::int32_t SyncMode = 0;
    std::int32_t FastMode = 0;
    std::int32_t LongExposure = 0;
    float Gains[3] = {1.0f, 1.0f, 1.0f};
    float SpdGain = 1.0f;
    double CorrectionMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::int32_t SubModelFamily = 0;  // 1 for the models read with sub-model information
    std::int32_t SubModelId = 0;      // position of a multi-position variant (1 first)
    char SubModelSn[32] = {};         // the sub-model's serial text
};

// The device API the dispatch runs on (the per-index calls of the instrument
// library). Every call by index fails cleanly for an index that holds no
// device. Implementations are thread-safe: calls for different indexes run
// in parallel.
class TDispatchDevices {
public:
    virtual ~TDispatchDevices() = default;
    // Holds the device of the index against closing until Release, and reads
    // its fields; false (nothing held) when the slot holds no device.
    virtual bool Hold(int index, TDispatchDeviceFields* fields) = 0;
    virtual void Release(int index) = 0;
    // The driver's serial text of the index's instrument (which instrument
    // it is: update_claim.h), read without waiting for the instrument's
    // lock; empty when the slot holds no device or the API names none.
    virtual std::string UsbSerialOf(int /*index*/) { return {}; }
    // Takes the capture claim of the instrument the calling thread holds at
    // the index (one capture at a time on an instrument, capture_stop.h):
    // waits while another capture runs on it; false when the capture of this
    // thread is stopped first or the thread holds nothing there. EndCapture
    // gives the claim back. An API whose captures cannot overlap needs none.
    virtual bool ClaimCapture(int index) { return index >= 0; }
    virtual void EndCapture(int index) {}
    // DevMeasure into the device's own record; the instrument computes the values.
    virtual bool Measure(int index, int autoExposure, int exposureTime) = 0;
    // DevEngineMeasure / DevMeasureAveraged: both leave the device's record
    // computed with the device's corrections already applied.
    virtual bool EngineMeasure(int index, int autoExposure, int exposureTime, int count) = 0;
    virtual bool MeasureAveraged(int index, int autoExposure, int exposureTime, int count) = 0;
    // SpcCopyResult of the device's own record into the target.
    virtual bool CopyResult(int index, TMeasureResult* target) = 0;
    virtual bool GetParamByte(int index, std::uint32_t parameter, std::uint8_t* value) = 0;
    // The device object keeps this model name until it is opened again.
    virtual void SetModelName(int index, const char* name) = 0;
    virtual bool DarkCalibrate(int index) = 0;        // the instrument's own dark command
    virtual bool EngineDarkCalibrate(int index) = 0;  // the PC-side engine's dark sequence
    // Why the last engine call (EngineMeasure, EngineDarkCalibrate) of the
    // calling thread on the held device failed: its engine's TEngFailure, 0
    // when none is known.
    virtual std::int32_t EngineFailure(int index) { return 0; }
    // DevIndexBySerial of the device's serial; -1 when none. The object is
    // compared with the open devices under the device-list lock, never read
    // unless it is listed.
    virtual int IndexOf(TDevice* device) = 0;
    // DevIndexBySerial: the index of the open device with that serial text;
    // -1 when none (the instrument has gone).
    virtual int IndexBySerial(const char* serial) = 0;
    // DevCaptureFrame on a device object (for MeasureAveraged).
    virtual bool CaptureFrame(TDevice* device, TMeasureResult* result, int autoExposure,
                              int exposureTime) = 0;
};

// What a THeldDevice takes besides the hold: nothing, or the instrument's
// capture claim (one capture at a time on it).
enum class TClaim { None, Capture };

// The one holder of a device of the dispatch's API, for the holder's life:
// Hold (the device cannot be closed under it, its fields read once) and,
// for a capture or a dark sequence (TClaim::Capture), the instrument's
// use for a capture (update_claim.h: refused while a firmware update owns
// the instrument, before anything is waited for) and its capture claim as
// well: it counts as held only once all are taken, and gives them back
// when it goes. Every route that sends an instrument the commands of a
// capture or a dark passes here.
class THeldDevice {
public:
    THeldDevice(TDispatchDevices* api, int index, TClaim claim = TClaim::None);
    ~THeldDevice();
    THeldDevice(const THeldDevice&) = delete;
    THeldDevice& operator=(const THeldDevice&) = delete;
    bool held() const { return held_; }
    // Not held because a firmware update owns the instrument.
    bool refusedForUpdate() const { return refusedForUpdate_; }
    const TDispatchDeviceFields& fields() const { return fields_; }

private:
    TDispatchDevices* api_;
    int index_;
    std::optional<TCaptureUse> use_;
    bool held_ = false;
    bool claimed_ = false;
    bool refusedForUpdate_ = false;
    TDispatchDeviceFields fields_;
};

// Installs the device API (null removes it: every capture then fails). The
// object must outlive every capture that may still run on it.
void SetDispatchDevices(TDispatchDevices* devices);
TDispatchDevices* DispatchDevices();

// Capture routine of the dispatch.
enum class TCaptureRoute {
    DeviceMeasure,   // DevMeasure: the instrument's own measurement
    EngineMeasure,   // DevEngineMeasure: the PC-side engine (sync mode)
    AveragedMeasure  // DevMeasureAveraged: averaged captures computed on the PC
};
TCaptureRoute SelectCaptureRoute(std::uint16_t protocolVersion, const char* modelName,
                                 bool oldFirmware, std::int32_t syncMode);

// Sub-model table: name of a kind (null for 0, 9 and above) and the angle of
// a position (1 first); false when the kind has no angles or the position is
// not in its list.
const char* SubModelName(int kind);
bool SubModelAngle(int kind, int position, int* angle);
// Kinds whose positions carry an angle.
bool SubModelHasAngles(int kind);
// ID text of a capture into text[36]: serial, position, and for kinds with
// angles "_", the angle and the degree sign (0xA2 0x58); empty for a kind
// with angles whose position is not in its list. Cut at 35 characters.
void BuildSubModelIdText(int kind, const char* serial, int position, char text[36]);

// The unit flag (TMeasureResult::UnitFlag) of an instrument's captures: 1,
// luminance ("Lv", in nits), for the models read with sub-model information;
// 0, illuminance ("LUX", in lx), for every other.
std::int16_t CaptureUnitFlag(std::int32_t subModelFamily);

// Why a capture was refused before any value was made: through the PC-side
// engine (sync mode), its calibration data could not be read, or a dark
// calibration is needed (none taken, or the last one cut short); on any
// route, the instrument is taking a firmware update (update_claim.h).
enum class TCaptureRefusal { None, NoCalibration, NeedsDark, Updating };
// The refusal behind an engine's failure code (TEngFailure); None for the
// other failures.
TCaptureRefusal CaptureRefusalOf(std::int32_t engineFailure);

// What every capture route stamps on the computed record of a capture of
// the held instrument at the index: the unit of its exposure time, its
// PFD-custom over the band in force, the position of a multi-position
// variant, its unit flag and its sub-model's ID text (which names the
// device by its sub-model from then on).
void StampCaptureRecord(int index, const TDispatchDeviceFields& fields, TMeasureResult* result);

// Captures one instrument into the caller's record, stamped as above;
// false (record untouched) when the index holds no device or the capture
// failed; refusal (when given) then says why an engine capture was refused.
// A manual exposure tagged with its unit (exposure_units.h) is taken in the
// instrument's own unit and range.
bool MeasureDevice(int index, TMeasureResult* result, int autoExposure, int exposureTime,
                   int averaging, TCaptureRefusal* refusal = nullptr);
void SubModelAngleText(int index, TMeasureResult* result);

// Default limit of the multi-device waits.
constexpr int kCaptureWaitMs = 60000;

// n captures of a device object averaged on the PC (a tagged exposure taken
// as MeasureDevice takes it), computed and stamped as MeasureDevice stamps
// its record; false (record untouched) when a capture failed or the engine
// cannot compute; refusal (when given) is Updating when the instrument was
// not captured because it takes a firmware update.
bool MeasureAveraged(TDevice* device, TMeasureResult* result, int autoExposure, int exposureTime,
                     int n, TCaptureRefusal* refusal = nullptr);
// True when any of the first 1024 raw counts is above 60535.
bool IsSaturated(const TMeasureResult* result);
