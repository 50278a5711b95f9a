// The simulator as a USB driver: a bus of simulated instruments that tests
// plug in and pull out at run time. Each instrument has its own lock, so
// transfers to different instruments run in parallel.
#pragma once

#include <atomic>
#include <memory>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "device/usb_driver.h"
#include "sim/sim_instrument.h"

class SimDriver : public UsbDriver {
public:
    SimDriver() = default;
    ~SimDriver() override;
    SimDriver(const SimDriver&) = delete;
    SimDriver& operator=(const SimDriver&) = delete;

    // Plugs in a new instrument at the end of the driver's list.
    std::shared_ptr<SimInstrument> attach(SimProfile profile);
    // Plugs an instrument (back) in; handles of an earlier plug stay dead.
    void attach(std::shared_ptr<SimInstrument> instrument);
    // Pulls the instrument with that USB serial out; false when none is plugged in.
    bool detach(const std::string& usbSerial);
    void detachAll();
    // The plugged-in instrument with that serial, or null.
    std::shared_ptr<SimInstrument> find(const std::string& usbSerial) const;
    // Plugged-in instruments in the order of the driver's positions.
    std::vector<std::shared_ptr<SimInstrument>> instruments() const;

    SimClock& clock() { return clock_; }

    // Makes the driver's count and serial calls fail (a stuck driver).
    void setEnumerationFails(bool fails) { enumerationFails_ = fails; }

    int deviceCount(std::uint32_t* count) override;
    int productString(std::uint32_t position, char* buffer, int option) override;
    int open(std::uint32_t position, UsbHandleId* handle) override;
    int close(UsbHandleId handle) override;
    int read(UsbHandleId handle, void* buffer, std::uint32_t count, std::uint32_t* bytesRead,
             std::uint32_t timeoutMs) override;
    int write(UsbHandleId handle, const void* buffer, std::uint32_t count,
              std::uint32_t* bytesWritten, std::uint32_t timeoutMs) override;
    int setTimeouts(std::uint32_t readMs, std::uint32_t writeMs) override;
    int getTimeouts(std::uint32_t* readMs, std::uint32_t* writeMs) override;

private:
    struct OpenHandle {
        std::shared_ptr<SimInstrument> instrument;
        std::uint64_t session;  // the plug the handle belongs to
    };
    // Under the bus lock: the plugged-in instrument at a position.
    std::shared_ptr<SimInstrument> atPosition(std::uint32_t position) const;
    void purgeLocked();  // drops instruments that pulled themselves out
    bool lookup(UsbHandleId handle, OpenHandle* out) const;

    // Lock order: the bus lock may be held while an instrument's lock is
    // taken, never the other way round.
    mutable std::shared_mutex bus_;  // guards busList_, handles_ and nextHandle_
    std::vector<std::shared_ptr<SimInstrument>> busList_;
    std::unordered_map<UsbHandleId, OpenHandle> handles_;
    UsbHandleId nextHandle_ = 1;
    SimClock clock_;
    std::atomic<bool> enumerationFails_{false};
    std::atomic<std::uint32_t> readTimeoutMs_{5000};
    std::atomic<std::uint32_t> writeTimeoutMs_{5000};
};
