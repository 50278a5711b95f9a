#include "app/window/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <cerrno>
#include <cstring>

#include "app/settings/app_log.h"
#include "app/settings/app_paths.h"

TInstanceLock::~TInstanceLock() { Release(); }

bool TInstanceLock::TryAcquire() {
    if (fd_ >= 0) return true;
    problem_.clear();
    const QString folder = RuntimeFolder();
    QDir().mkpath(folder);
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/Quenlark.lock"));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        problem_ = QStringLiteral(
                       "Lumora cannot start: its lock file %1 cannot be made (%2). "
                       "Set LUMORA_RUNTIME_DIR to a folder that can be written.")
                       .arg(QFile::decodeName(path), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void TInstanceLock::Release() {
    if (fd_ < 0) return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}
