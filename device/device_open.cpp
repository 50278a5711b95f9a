#include "device/device_open.h"

#include <cstdio>
#include <cstring>

#include "device/device_list.h"
#include "device/file_transfer.h"

namespace {

// What a failed open leaves: nothing but the transport's own close.
TDevice* undoOpen(TDevice* d) {
    EngFreeBuffers(&d->Engine);
    SpcFlickerSamplerFreeEngine(&d->Flicker);
    EngFreeFrameSeries(&d->FrameSeries);
    SpcFreeResult(d->Result);
    d->Result = nullptr;
    UsbClose(&d->UsbHandle);
    DevObjectDone(d);
    SpcFree(d);
    return nullptr;
}

// One transaction of a row with parameter words, no data phase, no wait.
bool plainCommand(TDevice* d, int row, std::uint32_t p1, std::uint32_t p2) {
    const std::uint32_t params[2] = {p1, p2};
    TSpcLockGuard guard(&d->Lock);
    return runCommand(commandLinkOf(d), d->CommandArea, d->ReplyArea, d->ProtocolLevel, row, params,
                      2, 0, nullptr, 0, kDataToHost);
}

void setIdentity(double m[9]) {
    for (int i = 0; i < 9; ++i) m[i] = i % 4 == 0 ? 1.0 : 0.0;
}

}  // namespace

TDevice* DevOpen(int position) {
    auto* d = static_cast<TDevice*>(SpcAlloc(sizeof(TDevice)));
    if (!d) return nullptr;
    DevObjectInit(d);

    // The serial read and the transport open are not checked here: a failed
    // open shows as a failed probe; an unreadable serial leaves it empty.
    UsbGetSerial(position, d->UsbSerial, sizeof d->UsbSerial);
    UsbOpen(&d->UsbHandle, position);
    d->Result = SpcNewResult();
    if (!d->Result) return undoOpen(d);

    bool answered = false;
    for (int attempt = 0; attempt < kProbeTries && !answered; ++attempt) {
        if (attempt > 0) DevSleepMs(DevTiming().ProbeSleepMs.load());
        answered = DevCmdProbe(d);
    }
    if (!answered) return undoOpen(d);

    if (!DevCmdProtocolVersion(d)) return undoOpen(d);
    d->ProtocolLevel = static_cast<std::uint16_t>(DevProtocolLevel(d->ProtocolVersion));

    // Sensor configuration; a pixel count beyond the records refuses the instrument.
    if (!DevReadSensorConfig(d) || !DevSensorGeometry(d->SensorConfig)) return undoOpen(d);
    d->PixelCount = d->SensorConfig.PixelCount;
    d->FirstPixel = 0;
    d->LastPixel = d->PixelCount - 1;
    d->SensorType = d->SensorConfig.SensorType;
    d->LongExposure = d->SensorType == 4 || d->SensorType == 5 ? 1 : 0;
    EngClear(&d->Engine);
    d->Engine.PixelCount = static_cast<std::int16_t>(d->PixelCount);
    d->Engine.FirstPixel = 0;
    d->Engine.LastPixel = static_cast<std::int16_t>(d->PixelCount - 1);
    d->Engine.Device = d;
    d->Flicker.Device = d;
    d->FrameSeries.Device = d;
    d->FrameSeries.Engine = &d->Engine;

    // Device information; the spectrum geometry must fit the records.
    if (!DevReadInfo(d) || !DevInfoGeometry(d->Info, &d->StartNm, &d->EndNm, &d->ValueCount))
        return undoOpen(d);

    d->FastMode = 0;
    d->TempCompensation = 0;
    d->ComputeAll = 1;
    const TModelEntry model = DevModelLookup(d->Info.ModelCode);
    std::snprintf(d->ModelName, sizeof d->ModelName, "%s", model.Name);
    d->TempCompensation = model.TempCompensation ? 1 : 0;
    d->HasShutter = model.HasShutter ? 1 : 0;
    d->AutoDark = model.AutoDark ? 1 : 0;
    if (model.Rx610tFamily) {
        DevReadSubModelInfo(d);
        d->HasShutter = 1;
        d->AutoDark = 1;
        d->FastMode = 1;
        d->SubModelFamily = 1;
        d->ComputeAll = 0;
        if (plainCommand(d, kRowSetup81, 60, 1)) DevWaitReady(d, kWaitMeasure);
        d->FrameSeriesSupported = plainCommand(d, kRowSeries2Start, 60, 1) ? 1 : 0;
        if (d->FrameSeriesSupported) DevWaitReady(d, kWaitMeasure);
    }

    DevHardwareVersionText(d->Info, d->HardwareVersion, sizeof d->HardwareVersion);
    DevFirmwareVersionText(d->Info, d->FirmwareVersion, sizeof d->FirmwareVersion);
    std::snprintf(d->Serial, sizeof d->Serial, "%s", d->Info.Serial);

    SpcInitFlickerSampler(&d->Flicker, DevBindFlickerSampler);
    EngInitFrameSeries(&d->FrameSeries);

    d->Gains[0] = d->Gains[1] = d->Gains[2] = 1.0f;
    d->SpdGain = 1.0f;
    setIdentity(d->CorrectionMatrix);
    d->SyncMode = 0;
    d->SyncFrequency = 60.0f;
    d->SyncTiming = 1;
    d->SyncCycles = 2;
    d->EngineOption1 = 0;
    d->EngineOption2 = 1;
    d->PrescanTime = 1.2f;
    d->PrescanLevel = 0.1f;
    d->MaxExposure = 500000;
    d->SecondExposureLimit = 500000;

    // Corrections that newer instruments keep; a failed read keeps the default.
    if (DevReadsGainsAtOpen(d->ProtocolVersion, d->Info.ModelCode)) {
        float gains[3], spd;
        if (DevGetSpdGains(d, gains, &spd)) {
            for (int i = 0; i < 3; ++i) d->Gains[i] = gains[i];
            d->SpdGain = spd;
        }
    }
    if (DevReadsMatrixAtOpen(d->ProtocolVersion, d->Info.ModelCode)) {
        std::uint32_t number = 0;
        if (DevGetMatrixNumber(d, &number)) DevReadMatrix(d, number, d->CorrectionMatrix);
        std::uint32_t fast = 0;
        if (DevGetFastMode(d, &fast)) d->FastMode = static_cast<std::int32_t>(fast);
    }

    d->DarkTime = SpcNewTimestamp();

    // Only a finished object goes into the list, under the list lock; the
    // talking above ran without it. An instrument that is already open (the
    // driver's positions moved between the scan's serial read and this open)
    // is not opened twice.
    {
        std::lock_guard<std::mutex> list(DevListMutex());
        if (!DevFindByUsbSerial(d->UsbSerial)) {
            DevListAppend(d);
            return d;
        }
    }
    SpcFreeTimestamp(d->DarkTime);
    d->DarkTime = nullptr;
    return undoOpen(d);
}

void DevClose(const char* usbSerial) {
    if (!usbSerial) return;
    TDevice* d = nullptr;
    {
        // Out of the list first: from here on no look-up finds the device, so
        // no new hold can be taken on it.
        std::lock_guard<std::mutex> list(DevListMutex());
        d = DevFindByUsbSerial(usbSerial);
        if (!d) return;
        DevFreeSlot(d->UsbSerial);
        DevListRemove(d);
    }
    DevCloseDetached(d);
}

void DevCloseDetached(TDevice* d) {
    // Wait, without the list lock, for the calls still holding the device (a
    // call may look it up again while it runs: it then finds none).
    while (d->Busy.load(std::memory_order_acquire) != 0)
        DevSleepMs(DevTiming().BusyPollSleepMs.load());
    SpcFreeResult(d->Result);
    d->Result = nullptr;
    EngFreeBuffers(&d->Engine);
    SpcFlickerSamplerFreeEngine(&d->Flicker);
    EngFreeFrameSeries(&d->FrameSeries);
    UsbClose(&d->UsbHandle);
    SpcFreeTimestamp(d->DarkTime);
    d->DarkTime = nullptr;
    DevObjectDone(d);
    SpcFree(d);
}
