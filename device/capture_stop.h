// The end of a capture's work and one capture at a time on an instrument.
//
// A capture runs on a thread of its own while its caller waits for it. The
// thread installs the capture's TCaptureStop (TCaptureStopScope); when the
// caller stops waiting (its time ran out, Stop, the program's end) it
// requests the stop, and the work ends at its next frame: every frame read
// of the device layer (the instrument's own measurement, a captured or raw
// frame, a frame series, a flicker read) refuses to begin once the capture
// of its thread is stopped, so the averaging loops and the engine's frame
// loops end there. A frame already begun is read to its end, so the
// instrument stays in step with the program.
//
// A capture holds its instrument's TCaptureClaim from its first command to
// the copy of its result, so no other capture's commands fall between its
// own (both would write the device's record). A capture that finds the
// instrument busy waits for the earlier one to end; it gives up when it is
// stopped itself.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// Kept in LastError when a frame was refused because its capture had been
// stopped; nothing was sent.
constexpr std::uint32_t kErrCaptureStopped = 0x5009;

class TCaptureClaim;

class TCaptureStop {
public:
    // While `alsoWhen` is set the capture counts as stopped as well (the
    // program's end).
    explicit TCaptureStop(const std::atomic<bool>* alsoWhen = nullptr) : alsoWhen_(alsoWhen) {}
    TCaptureStop(const TCaptureStop&) = delete;
    TCaptureStop& operator=(const TCaptureStop&) = delete;

    // Sets the stop and wakes the capture when it waits for its instrument.
    // False when the capture had already committed its work (Commit): that
    // work stands, and the stop is not set.
    bool Request();
    bool Requested() const {
        return state_.load() == kStopRequested || (alsoWhen_ && alsoWhen_->load());
    }
    // The capture's work counts from here on, unless a stop came first:
    // false when the stop was requested before (the work does not count).
    // Between the two, whichever comes first decides.
    bool Commit();
    // True while the capture waits for an earlier capture on its instrument.
    bool WaitingForInstrument() const { return waiting_.load(); }

private:
    friend class TCaptureClaim;
    static constexpr int kRunning = 0;
    static constexpr int kStopRequested = 1;
    static constexpr int kCommitted = 2;
    std::atomic<int> state_{kRunning};
    std::atomic<bool> waiting_{false};
    const std::atomic<bool>* alsoWhen_;
    std::mutex waitMutex_;                // guards waitingOn_
    TCaptureClaim* waitingOn_ = nullptr;  // the claim the capture waits for
};

// Makes `stop` the stop of the captures this thread runs, for the scope's
// life (the one before comes back after it).
class TCaptureStopScope {
public:
    explicit TCaptureStopScope(TCaptureStop* stop);
    ~TCaptureStopScope();
    TCaptureStopScope(const TCaptureStopScope&) = delete;
    TCaptureStopScope& operator=(const TCaptureStopScope&) = delete;

private:
    TCaptureStop* previous_;
};

// True when the capture of this thread has been stopped, or every capture
// has (DevStopAllCaptures).
bool DevCaptureStopRequested();
// Commits the work of this thread's capture (TCaptureStop::Commit): false
// when it was stopped first, or every capture is; true on a thread without
// a capture stop.
bool DevCaptureCommit();
// While at least one caller has it on, every capture on every thread counts
// as stopped: what the library joins before it shuts down ends at its next
// frame, and every capture waiting for its instrument wakes and gives up.
// Calls nest (a count).
void DevStopAllCaptures(bool on);
// Waits until no capture is in progress on any thread (no TCaptureStopScope
// alive): with DevStopAllCaptures on, until each has ended at its next frame.
// Never from inside a capture.
void DevWaitCapturesEnded();

// One capture at a time on an instrument: taken by one thread at a time for
// the whole of a capture; the thread that holds it may take it again (a
// count).
class TCaptureClaim {
public:
    TCaptureClaim() = default;
    TCaptureClaim(const TCaptureClaim&) = delete;
    TCaptureClaim& operator=(const TCaptureClaim&) = delete;

    // Takes the claim, waiting while another thread holds it; false (not
    // taken) when this thread's capture is stopped before it is free. The
    // wait sleeps until the claim is released or the stop is requested
    // (TCaptureStop::Request, DevStopAllCaptures). A stop that comes only
    // from the flag given to TCaptureStop is seen at the next release.
    bool Acquire();
    void Release();

private:
    friend class TCaptureStop;
    friend void DevStopAllCaptures(bool on);
    // Wakes the waits of this claim (they look at their stops again).
    void wake();

    std::mutex mutex_;  // guards owner_ and depth_
    std::condition_variable released_;
    std::thread::id owner_;
    int depth_ = 0;
};
