// A device API for the dispatch tests: sixteen slots of fake instruments
// whose captures, failures, hangs and sub-model answers the test sets, with
// a log of the routines each capture ran.
#pragma once

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/capture/engine_hooks.h"
#include "app/capture/measure_dispatch.h"
#include "base/shims.h"
#include "colour/records.h"

struct FakeInstrument {
    bool Present = false;
    TDispatchDeviceFields Fields;
    std::uint8_t SubModelKind = 0;
    bool ParamReadOk = true;
    bool Fail = false;  // every capture routine fails
    bool Hang = false;  // captures wait for the API's Release event
    bool DarkFail = false;
    int Level = 100;          // peak level of the captured spectrum
    char ModelName[32] = {};  // what SetModelName wrote
};

class FakeDispatchDevices : public TDispatchDevices {
public:
    FakeDispatchDevices() : release_(SpcNewEvent()) {
        for (auto*& r : records_) r = SpcNewResult();
    }
    ~FakeDispatchDevices() override {
        for (auto* r : records_) SpcFreeResult(r);
        SpcCloseHandle(release_);
    }

    FakeInstrument& at(int index) { return devices_[index]; }
    FakeInstrument& add(int index, const char* model, std::uint16_t protocol,
                        bool oldFirmware = false, int syncMode = 0) {
        FakeInstrument& d = devices_[index];
        d.Present = true;
        std::snprintf(d.Fields.ModelName, sizeof d.Fields.ModelName, "%s", model);
        d.Fields.ProtocolVersion = protocol;
        d.Fields.OldFirmware = oldFirmware;
        d.Fields.SyncMode = syncMode;
        return d;
    }
    // Ends every hanging capture.
    void releaseHangs() { SpcSetEvent(release_); }
    // Captures block until this many are inside at once (0: no barrier).
    void setBarrier(int n) { barrier_.store(n); }
    bool barrierMet() const { return barrierMet_.load(); }

    std::vector<std::string> log() {
        std::lock_guard<std::mutex> g(mutex_);
        return log_;
    }
    void clearLog() {
        std::lock_guard<std::mutex> g(mutex_);
        log_.clear();
    }
    // Threads the captures of the index ran on, in order.
    std::vector<std::thread::id> captureThreads(int index) {
        std::lock_guard<std::mutex> g(mutex_);
        return threads_[index];
    }
    int held() const { return held_.load(); }
    bool capturedWhileNotHeld() const { return unheldCapture_.load(); }

    bool Hold(int index, TDispatchDeviceFields* fields) override {
        if (index < 0 || index > 15 || !devices_[index].Present) return false;
        held_.fetch_add(1);
        std::lock_guard<std::mutex> g(mutex_);
        *fields = devices_[index].Fields;
        if (devices_[index].ModelName[0] != '\0')
            std::memcpy(fields->ModelName, devices_[index].ModelName, sizeof fields->ModelName);
        return true;
    }
    void Release(int index) override { held_.fetch_sub(1); }
    bool Measure(int index, int ae, int exposure) override {
        return capture(
            index, "Measure ae=" + std::to_string(ae) + " exp=" + std::to_string(exposure), false);
    }
    bool EngineMeasure(int index, int ae, int exposure, int count) override {
        return capture(index,
                       "Engine ae=" + std::to_string(ae) + " exp=" + std::to_string(exposure) +
                           " n=" + std::to_string(count),
                       true);
    }
    bool MeasureAveraged(int index, int ae, int exposure, int count) override {
        return capture(index,
                       "Averaged ae=" + std::to_string(ae) + " exp=" + std::to_string(exposure) +
                           " n=" + std::to_string(count),
                       true);
    }
    bool CopyResult(int index, TMeasureResult* target) override {
        if (index < 0 || index > 15 || !devices_[index].Present) return false;
        SpcCopyResult(target, records_[index]);
        return true;
    }
    bool GetParamByte(int index, std::uint32_t parameter, std::uint8_t* value) override {
        if (index < 0 || index > 15 || !devices_[index].Present || parameter != 21) return false;
        if (!devices_[index].ParamReadOk) return false;
        *value = devices_[index].SubModelKind;
        return true;
    }
    void SetModelName(int index, const char* name) override {
        std::lock_guard<std::mutex> g(mutex_);
        std::snprintf(devices_[index].ModelName, sizeof devices_[index].ModelName, "%s", name);
    }
    bool DarkCalibrate(int index) override { return dark(index, "Dark"); }
    bool EngineDarkCalibrate(int index) override { return dark(index, "EngineDark"); }
    int IndexOf(TDevice* device) override {
        return static_cast<int>(reinterpret_cast<std::uintptr_t>(device)) - 1;
    }
    int IndexBySerial(const char*) override { return -1; }  // the fakes have no serials
    bool CaptureFrame(TDevice* device, TMeasureResult* result, int ae, int exposure) override {
        const int index = IndexOf(device);
        const int k = frames_.fetch_add(1);
        if (index < 0 || index > 15 || !devices_[index].Present || devices_[index].Fail)
            return false;
        fillSpectrum(result, static_cast<float>(devices_[index].Level + 10 * k), false, 1.0f);
        result->IntegrationTime = 100 + 10 * k;
        return true;
    }
    // Device object standing for an index (IndexOf maps it back).
    static TDevice* object(int index) {
        return reinterpret_cast<TDevice*>(static_cast<std::uintptr_t>(index + 1));
    }

    // 401 values 380..780 nm, flat at the level, peak-normalised.
    static void fillSpectrum(TMeasureResult* r, float level, bool computed, float gain) {
        TSpectrum* s = r->Spectrum;
        s->Count = 401;
        s->StartNm = 380;
        s->EndNm = 780;
        for (int i = 0; i < 401; ++i) s->Values[i] = 1.0f;
        s->Scale = computed ? level * gain : level;
        r->PeakValue = s->Scale;
        r->SpectrumFactor = computed ? gain : 1.0f;
        r->Lux = computed ? level * gain : 0.0f;
    }

private:
    bool capture(int index, const std::string& what, bool computedWithGain) {
        if (index < 0 || index > 15 || !devices_[index].Present) return false;
        if (held_.load() <= 0) unheldCapture_.store(true);
        {
            std::lock_guard<std::mutex> g(mutex_);
            log_.push_back(std::to_string(index) + " " + what);
            threads_[index].push_back(std::this_thread::get_id());
        }
        const int need = barrier_.load();
        if (need > 0) {
            const int inside = inside_.fetch_add(1) + 1;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (inside_.load() < need && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (inside_.load() >= need) barrierMet_.store(true);
            (void)inside;
        }
        FakeInstrument& d = devices_[index];
        if (d.Hang) SpcWaitEvent(release_, -1);
        if (d.Fail) return false;
        // The routines that compute on the PC leave the record computed with
        // the SPD gain applied, as the device layer does.
        fillSpectrum(records_[index], static_cast<float>(d.Level), computedWithGain,
                     d.Fields.SpdGain);
        for (int i = 0; i < kRawPixelCapacity; ++i) records_[index]->RawPixels[i] = 1000;
        return true;
    }
    bool dark(int index, const char* what) {
        if (index < 0 || index > 15 || !devices_[index].Present) return false;
        {
            std::lock_guard<std::mutex> g(mutex_);
            log_.push_back(std::to_string(index) + " " + what);
        }
        if (devices_[index].Hang) SpcWaitEvent(release_, -1);
        return !devices_[index].DarkFail;
    }

    FakeInstrument devices_[16];
    TMeasureResult* records_[16];
    TSpcEvent* release_;
    std::mutex mutex_;  // guards log_ and the model names
    std::vector<std::string> log_;
    std::vector<std::thread::id> threads_[16];
    std::atomic<int> held_{0};
    std::atomic<bool> unheldCapture_{false};
    std::atomic<int> barrier_{0};
    std::atomic<int> inside_{0};
    std::atomic<bool> barrierMet_{false};
    std::atomic<int> frames_{0};
};

// Compute-all stand-in: makes the spectrum absolute with the spectrum factor
// (as the engine's compute-all does), normalises it again and takes the
// illuminance from the peak, so an SPD gain applied twice shows.
inline void FakeComputeAll(TMeasureResult* r) {
    SpcDenormalizeSpectrumScaled(r->Spectrum, r->SpectrumFactor);
    SpcNormalizeSpectrum(r->Spectrum);
    r->PeakValue = r->Spectrum->Scale;
    r->Lux = r->PeakValue;
}

// Installs the fake API and compute hook for one test.
class DispatchFixtureScope {
public:
    explicit DispatchFixtureScope(FakeDispatchDevices* api) {
        SetDispatchDevices(api);
        TEngineHooks hooks = EngineHooks();
        saved_ = hooks;
        hooks.ComputeAll = FakeComputeAll;
        SetEngineHooks(hooks);
    }
    ~DispatchFixtureScope() {
        SetDispatchDevices(nullptr);
        SetEngineHooks(saved_);
    }

private:
    TEngineHooks saved_;
};
