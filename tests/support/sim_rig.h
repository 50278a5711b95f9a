// The simulated-instrument rig that the device, page, capture and window
// tests and the benchmarks stand on: the simulator driver, the device layer's
// pauses shortened while the rig lives (put back as they were afterwards),
// and, once installed, the simulator as the transport's driver until the rig
// is uninstalled or goes. Free of the test framework, so the benchmarks
// include it too.
#pragma once

#include <cstdint>
#include <vector>

#include "device/device.h"
#include "device/transport.h"
#include "sim/sim_driver.h"

// The 1-based number of the read call that moves the second piece of the
// first data phase longer than one piece (the spectrum of a frame), in the
// pieces an instrument logged for one capture; 0 when there is none.
inline std::uint32_t SecondPieceOfTheFrame(const std::vector<SimPiece>& pieces) {
    std::uint32_t reads = 0;
    bool firstSeen = false;
    for (const SimPiece& p : pieces) {
        if (p.write) continue;
        ++reads;
        if (firstSeen) return reads;
        firstSeen = p.requested == kUsbPieceSize;
    }
    return 0;
}

class TSimRig {
public:
    // All: no probe, image or busy pauses (the tests). ProbeOnly: no probe
    // pause and no pause between status polls; the image and busy pauses stay
    // as the instruments need them (the benchmarks).
    enum class Pauses { All, ProbeOnly };

    explicit TSimRig(Pauses pauses = Pauses::All) {
        TDeviceTiming& t = DevTiming();
        t.ProbeSleepMs = 0;
        t.PollPause = false;
        if (pauses == Pauses::All) {
            t.ImageStartSleepMs = 0;
            t.ImagePieceSleepMs = 0;
            t.BusyPollSleepMs = 1;
        }
    }
    ~TSimRig() {
        Uninstall();
        TDeviceTiming& t = DevTiming();
        t.ProbeSleepMs = probe_;
        t.ImageStartSleepMs = imageStart_;
        t.ImagePieceSleepMs = imagePiece_;
        t.BusyPollSleepMs = busyPoll_;
        t.PollPause = pollPause_;
    }
    TSimRig(const TSimRig&) = delete;
    TSimRig& operator=(const TSimRig&) = delete;

    // Makes the simulator the transport's driver.
    void Install() {
        if (installed_) return;
        previous_ = UsbSetDriver(&driver);
        installed_ = true;
    }
    // Detaches every instrument and puts the transport's previous driver back.
    void Uninstall() {
        if (!installed_) return;
        driver.detachAll();
        UsbSetDriver(previous_);
        installed_ = false;
    }

    SimDriver driver;

private:
    // The pauses as they were before the rig.
    const unsigned probe_ = DevTiming().ProbeSleepMs;
    const unsigned imageStart_ = DevTiming().ImageStartSleepMs;
    const unsigned imagePiece_ = DevTiming().ImagePieceSleepMs;
    const unsigned busyPoll_ = DevTiming().BusyPollSleepMs;
    const bool pollPause_ = DevTiming().PollPause;
    UsbDriver* previous_ = nullptr;
    bool installed_ = false;
};
