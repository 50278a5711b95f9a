// What the application core uses of the instrument library: start and
// shut-down, the list-changed flag, the open devices in list order, the
// fields of a device that the windows show and the sub-model kind. The
// program binds it to the instrument library; tests bind a fake.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <memory>
#include <vector>

struct TDevice;  // the instrument library's device object; never dereferenced here

// The fields of one device as the windows show them (narrow texts as the
// device holds them).
struct TDeviceFacts {
    QByteArray Serial;
    QByteArray UsbSerial;
    QByteArray ModelName;
    QByteArray FirmwareVersion;
    std::int32_t StartNm = 0;
    std::int32_t EndNm = 0;
    std::uint16_t ProtocolVersion = 0;
    float SpdGain = 0;
    bool Connected = false;
    std::int32_t ModelCode = 0;       // model code of the device information block
    std::int32_t SubModelId = 0;      // position of a multi-position variant (1 is the first)
    QByteArray SubModelSerial;        // the sub-model's serial text
    std::int32_t SubModelFamily = 0;  // 1 for the models read with sub-model information
    // Which device object the facts are of (TDevice::ObjectNumber; 0 when
    // the library does not tell): another one at the same address is the
    // instrument opened again (restarted), not the one seen before.
    std::uint64_t ObjectNumber = 0;
};

class TInstrumentLibrary {
public:
    virtual ~TInstrumentLibrary() = default;
    // Starts the library (with its hot-plug thread when pollThread is set).
    virtual bool Initialize(bool pollThread, int intervalMs) = 0;
    // Ends the hot-plug thread and closes every device.
    virtual void Shutdown() = 0;
    // Reads and clears the library's list-changed flag.
    virtual bool TakeListChanged() = 0;
    // The open devices, in the order of the library's list.
    virtual std::vector<TDevice*> OpenDevices() = 0;
    virtual TDeviceFacts Facts(TDevice* device) = 0;
    // Sub-model kind (device parameter byte 21); 0 when it cannot be read.
    virtual int SubModelKind(TDevice* device) = 0;
    // Holds the devices of the list that are still open against being freed
    // for as long as the returned object lives, and takes the others out of
    // the list. The window hands its instruments to the pages under such a
    // hold (the pages copy what they keep of them). A library whose device
    // objects are never freed holds nothing and keeps the list.
    virtual std::shared_ptr<void> HoldListed(std::vector<TDevice*>* devices) {
        (void)devices;
        return nullptr;
    }
    // The user's hand over the sensors of these instruments: covered once
    // the user has confirmed the prompt to cover them, uncovered when the
    // dark calibration has ended. The user covers a real instrument; a
    // library of simulated instruments stands in for the hand.
    virtual void CoverSensors(const std::vector<TDevice*>& devices, bool covered) {
        (void)devices;
        (void)covered;
    }
};

// A library with no instruments (used when no backend is available).
TInstrumentLibrary& NoInstrumentLibrary();
