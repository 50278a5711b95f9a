// The single-instance lock: an exclusive lock on the file "Quenlark.lock" in
// the runtime folder. The system drops the lock when its process ends, so
// an instance that crashed never blocks the next start. The instance that
// holds it listens on the local socket "Quenlark.socket" beside it; a later
// start knocks there and the running instance brings its window to the
// front.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class QLocalServer;

class TInstanceLock {
public:
    TInstanceLock() = default;
    ~TInstanceLock();
    TInstanceLock(const TInstanceLock&) = delete;
    TInstanceLock& operator=(const TInstanceLock&) = delete;
    // True when this process now holds the lock; false when another instance
    // holds it or the lock file cannot be made.
    bool TryAcquire();
    void Release();
    bool Held() const { return fd_ >= 0; }
    // Why the last TryAcquire failed other than by another instance (the
    // lock file cannot be made); empty when another instance holds it.
    const QString& Problem() const { return problem_; }

private:
    int fd_ = -1;
    QString problem_;
};

// The running instance's end of the knock.
class TInstanceBeacon {
public:
    TInstanceBeacon();
    ~TInstanceBeacon();
    TInstanceBeacon(const TInstanceBeacon&) = delete;
    TInstanceBeacon& operator=(const TInstanceBeacon&) = delete;
    // Listens in the runtime folder (call it while holding the lock: a
    // socket left by an instance that crashed is replaced); `show` runs on
    // the window thread for every knock. False when it cannot listen.
    bool Listen(std::function<void()> show);

private:
    std::unique_ptr<QLocalServer> server_;
    std::function<void()> show_;
};

// A later start's knock: asks the running instance to bring its window to
// the front. True when it answered within `timeoutMs`.
bool ShowRunningInstance(int timeoutMs = 3000);
