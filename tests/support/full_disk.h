// Writers under a failing disk: a small file system of fixed size that the
// test mounts, fills and removes, and a file size limit that makes every
// write past a few bytes fail (the same error path without a mount).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

namespace full_disk {

// A tmpfs of `bytes` mounted on a fresh temporary folder; Fill() takes
// every free byte. Unmounted by the destructor. Mounted() is false (with
// the reason in SkipReason()) where the machine does not allow mounting.
class TFullFileSystem {
public:
    explicit TFullFileSystem(int bytes = 64 * 1024) {
        if (!dir_.isValid()) {
            reason_ = QStringLiteral("no temporary folder");
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0777";
        if (::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0,
                    options.constData()) != 0) {
            reason_ = QStringLiteral("cannot mount a small file system here (%1)")
                          .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        mounted_ = true;
    }
    ~TFullFileSystem() {
        if (mounted_) ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    TFullFileSystem(const TFullFileSystem&) = delete;
    TFullFileSystem& operator=(const TFullFileSystem&) = delete;

    bool Mounted() const { return mounted_; }
    // Mounts the file system again read-only (its files stay readable).
    bool MakeReadOnly() const {
        return ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs",
                       MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    QString SkipReason() const { return reason_; }
    QString Path(const QString& name) const { return dir_.path() + u'/' + name; }

    // Writes a filler file until the file system refuses more; true when it
    // is then full.
    bool Fill() const {
        const int fd = ::open(QFile::encodeName(Path(QStringLiteral(".filler"))).constData(),
                              O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) return false;
        std::vector<char> block(4096, 'x');
        bool full = false;
        for (int i = 0; i < 100000 && !full; ++i) {
            if (::write(fd, block.data(), block.size()) < 0) full = errno == ENOSPC;
        }
        // Smaller pieces take what the last block left.
        for (int i = 0; i < 4096 && full; ++i) {
            if (::write(fd, block.data(), 1) < 0) break;
        }
        ::close(fd);
        return full;
    }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    QString reason_;
};

// Limits the size of every file this process writes to `bytes` while it
// lives: a write beyond it fails (EFBIG) as on a full disk, in any folder.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        ::signal(SIGXFSZ, oldHandler_);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    rlimit old_{};
    sighandler_t oldHandler_ = SIG_DFL;
};

// A file the system will neither remove nor rename while the object lives
// (a mount of the file over itself: the system answers "busy"), as a file
// another program holds. Pinned() is false where mounting is not allowed.
class TPinnedFile {
public:
    explicit TPinnedFile(const QString& path) : path_(QFile::encodeName(path)) {
        pinned_ = ::mount(path_.constData(), path_.constData(), nullptr, MS_BIND, nullptr) == 0;
    }
    ~TPinnedFile() {
        if (pinned_) ::umount2(path_.constData(), MNT_DETACH);
    }
    TPinnedFile(const TPinnedFile&) = delete;
    TPinnedFile& operator=(const TPinnedFile&) = delete;

    bool Pinned() const { return pinned_; }

private:
    QByteArray path_;
    bool pinned_ = false;
};

inline QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The files a folder holds besides the filler (no temporary file may stay).
inline QStringList FilesIn(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.removeAll(QStringLiteral(".filler"));
    return names;
}

}  // namespace full_disk
