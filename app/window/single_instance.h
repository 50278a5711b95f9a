// The single-instance lock: an exclusive lock on the file "Quenlark.lock" in
// the runtime folder. The system drops the lock when its process ends, so
// an instance that crashed never blocks the next start.
#pragma once

#include <QString>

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
