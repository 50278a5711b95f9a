// The single-instance lock: an exclusive lock on the file "Quenlark.lock" in
// the runtime folder. The system drops the lock when its process ends, so
// an instance that crashed never blocks the next start.
#pragma once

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

private:
    int fd_ = -1;
};
