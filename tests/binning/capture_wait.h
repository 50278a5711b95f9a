// Waiting for a page's capture, which runs on a worker while the window
// serves its events: the events are served here until the page's capture has
// ended, for at most 30 s.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

template <class Page>
bool WaitForCapture(const Page& page) {
    QElapsedTimer clock;
    clock.start();
    while (page.CaptureRunning()) {
        if (clock.elapsed() > 30000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    QCoreApplication::processEvents();
    return true;
}

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

// A slow instrument: the first command answered after Arm is held on the
// instrument's thread until Release (or for at most 3 s, which TimedOut
// tells). Used as the simulator's observer.
class THeldCommand {
public:
    void Arm() {
        std::lock_guard<std::mutex> lock(mutex_);
        armed_ = true;
    }
    void Hold() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!armed_) return;
        armed_ = false;
        held_ = true;
        timedOut_ = !released_.wait_for(lock, std::chrono::seconds(3), [this] { return free_; });
    }
    void Release() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            free_ = true;
        }
        released_.notify_all();
    }
    bool Held() {
        std::lock_guard<std::mutex> lock(mutex_);
        return held_;
    }
    bool TimedOut() {
        std::lock_guard<std::mutex> lock(mutex_);
        return timedOut_;
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool armed_ = false, held_ = false, free_ = false, timedOut_ = false;
};
