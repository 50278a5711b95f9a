// The dispatch's device API on the instrument library's per-index calls.
// A dispatch holds its device (TDeviceGuard) from Hold to Release, so the
// device object it reads and captures into cannot be closed under it; the
// calls in between run on that same device and fail when the index has
// meanwhile been given to another instrument.
#pragma once

#include <mutex>
#include <thread>
#include <vector>

#include "app/capture/measure_dispatch.h"
#include "device/device_api.h"

class TDeviceApiDispatch final : public TDispatchDevices {
public:
    bool Hold(int index, TDispatchDeviceFields* fields) override;
    std::string UsbSerialOf(int index) override;
    // Ends the latest hold of the index taken by the calling thread.
    void Release(int index) override;
    bool ClaimCapture(int index) override;
    void EndCapture(int index) override;
    bool Measure(int index, int autoExposure, int exposureTime) override;
    bool EngineMeasure(int index, int autoExposure, int exposureTime, int count) override;
    bool MeasureAveraged(int index, int autoExposure, int exposureTime, int count) override;
    bool CopyResult(int index, TMeasureResult* target) override;
    bool GetParamByte(int index, std::uint32_t parameter, std::uint8_t* value) override;
    void SetModelName(int index, const char* name) override;
    bool DarkCalibrate(int index) override;
    bool EngineDarkCalibrate(int index) override;
    std::int32_t EngineFailure(int index) override;
    int IndexOf(TDevice* device) override;
    int IndexBySerial(const char* serial) override;
    bool CaptureFrame(TDevice* device, TMeasureResult* result, int autoExposure,
                      int exposureTime) override;

    // Holds still open (all threads); 0 once every dispatch has ended.
    int HoldCount();

private:
    struct THold {
        std::thread::id Thread;
        int Index;
        TDeviceGuard Guard;
    };
    // The device the calling thread holds at the index; null when it holds
    // none there.
    TDevice* heldByThisThread(int index);
    // A hold on the device of the index for one call: the calling thread's
    // own device when it holds one there (empty when the index now names
    // another instrument), else the device the index names now.
    TDeviceGuard deviceFor(int index);
    // True when the index still names the device (or the thread holds none).
    bool indexStillNames(int index);

    std::mutex mutex_;  // guards holds_
    std::vector<THold> holds_;
};

// The device API the program installs at start (lives until the program
// ends, so late capture workers never outlive it).
TDeviceApiDispatch& ProgramDispatchDevices();
