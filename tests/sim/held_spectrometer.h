// A simulated spectrometer that can go silent: while held, every command
// that reaches it waits (in the instrument, as a transfer does with an
// instrument that does not answer) until it is let go. And a counter of the
// events the window thread serves, which lets the instrument go after a few
// of them: a wait that blocks the window thread never sees it answer.
#pragma once

#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "sim/sim_calibration.h"
#include "sim/sim_driver.h"
#include "sim/sim_spectrometer.h"

class THeldSpectrometer final : public SimSpectrometer {
public:
    using SimSpectrometer::SimSpectrometer;

    // The instrument with its detector model and calibration files (as the
    // program's simulated instruments), plugged into the driver.
    static std::shared_ptr<THeldSpectrometer> Plug(SimDriver& driver, SimModel model) {
        SimInstallPhysics(
            &model, SimDefaultPhysics(model.sensorType, model.pixelCount, 340.0f, 820.0f), true);
        auto instrument = std::make_shared<THeldSpectrometer>(std::move(model));
        instrument->setBusyPolls(0);
        driver.attach(instrument);
        return instrument;
    }

    void Hold() {
        std::lock_guard<std::mutex> g(mutex_);
        held_ = true;
    }
    void Release() {
        {
            std::lock_guard<std::mutex> g(mutex_);
            held_ = false;
        }
        released_.notify_all();
    }
    // Commands that found the instrument held.
    int HeldCommands() const {
        std::lock_guard<std::mutex> g(mutex_);
        return heldCommands_;
    }
    // Held commands that have gone on (let go, or held for the longest time).
    int PassedHeldCommands() const {
        std::lock_guard<std::mutex> g(mutex_);
        return passedHeldCommands_;
    }

protected:
    std::uint16_t execute(const SimCommand& command, const SimHandler& handler,
                          std::vector<std::uint8_t>& data) override {
        {
            std::unique_lock<std::mutex> g(mutex_);
            if (held_) {
                ++heldCommands_;
                // Never for good: a test whose window does not serve its
                // events fails instead of hanging.
                released_.wait_for(g, std::chrono::seconds(8), [this] { return !held_; });
                ++passedHeldCommands_;
            }
        }
        return SimSpectrometer::execute(command, handler, data);
    }

private:
    mutable std::mutex mutex_;  // guards held_ and heldCommands_
    std::condition_variable released_;
    bool held_ = false;
    int heldCommands_ = 0;
    int passedHeldCommands_ = 0;
};

// Counts the ticks of a timer on the window thread; once the instrument has
// held a command, it is let go after `releaseAfter` ticks (or `action` runs
// then in its place, where given).
class TWindowTicks {
public:
    TWindowTicks(THeldSpectrometer* instrument, int releaseAfter, std::function<void()> action = {})
        : instrument_(instrument), releaseAfter_(releaseAfter), action_(std::move(action)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            ++ticks_;
            if (instrument_ && instrument_->HeldCommands() > 0) {
                if (++heldTicks_ == releaseAfter_) {
                    if (action_)
                        action_();
                    else
                        instrument_->Release();
                }
            }
        });
        timer_.start(5);
    }
    int Ticks() const { return ticks_; }
    // Ticks served while the instrument held a command.
    int HeldTicks() const { return heldTicks_; }

private:
    QTimer timer_;
    THeldSpectrometer* instrument_;
    int releaseAfter_;
    std::function<void()> action_;
    int ticks_ = 0;
    int heldTicks_ = 0;
};
