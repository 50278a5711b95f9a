/*
 * Keeps one running instance per runtime folder. TInstanceLock takes a non-blocking exclusive
 * flock on a file there, and the open descriptor holds it until Release or destruction. The holder
 * then calls TInstanceBeacon::Listen, which replaces any leftover socket and answers each "show"
 * line with "shown" before running its callback. A later start that fails to take the lock calls
 * ShowRunningInstance to send that line and wait for the reply; both sides rely on the same socket
 * path and line texts.
 */
#include "app/window/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <cerrno>
#include <cstring>

#include "app/settings/app_log.h"
#include "app/settings/app_paths.h"

namespace {
constexpr char kKnock[] = "show\n";
constexpr char kShown[] = "shown\n";

QString socketPath() { return RuntimeFolder() + QStringLiteral("/Quenlark.socket"); }
}  // namespace

TInstanceLock::~TInstanceLock() { Release(); }

bool TInstanceLock::TryAcquire() {
    // A second call while the lock is held succeeds without opening the file again.
    if (fd_ >= 0) return true;
    problem_.clear();
    const QString folder = RuntimeFolder();
    QDir().mkpath(folder);
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/Quenlark.lock"));
    // O_CLOEXEC keeps the descriptor, and with it the lock, out of programs this process later
    // executes.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        problem_ = QStringLiteral(
                       "Lumora cannot start: its lock file %1 cannot be made (%2). "
                       "Set LUMORA_RUNTIME_DIR to a folder that can be written.")
                       .arg(QFile::decodeName(path), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // LOCK_NB makes a held lock fail at once instead of waiting. problem_ stays empty here, which
    // is how callers tell a running instance from an unusable folder.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    // The descriptor must stay open, because closing it drops the lock.
    fd_ = fd;
    return true;
}

void TInstanceLock::Release() {
    if (fd_ < 0) return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

TInstanceBeacon::TInstanceBeacon() = default;

TInstanceBeacon::~TInstanceBeacon() {
    if (server_) server_->close();
}

bool TInstanceBeacon::Listen(std::function<void()> show) {
    show_ = std::move(show);
    const QString path = socketPath();
    QDir().mkpath(RuntimeFolder());
    // Removing the old socket file lets listen succeed where a crashed instance left one behind.
    // This only holds while the caller has the lock.
    QLocalServer::removeServer(path);
    server_ = std::make_unique<QLocalServer>();
    // UserAccessOption limits connections to the same user.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(path)) {
        LogWarning("start", QStringLiteral("cannot listen on %1 for later starts: %2")
                                .arg(path, server_->errorString()));
        server_.reset();
        return false;
    }
    // One signal may cover several pending connections, so the loop takes all of them; each socket
    // deletes itself when it disconnects.
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                // Partial data stays buffered until a whole line has arrived.
                if (!socket->canReadLine()) return;
                // Anything but the knock is ignored: the socket is the
                // user's own, but it is still outside input.
                if (socket->readLine(64) != kKnock) return socket->disconnectFromServer();
                LogInfo("start", QStringLiteral("a later start asked for the window"));
                // The reply is flushed before show_ runs, so the knocking start gets its answer
                // first.
                socket->write(kShown);
                socket->flush();
                if (show_) show_();
            });
        }
    });
    return true;
}

bool ShowRunningInstance(int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(kKnock);
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    // The reply may arrive in pieces, and each wait gets the full timeout, so the total time can
    // exceed timeoutMs.
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(timeoutMs)) return false;
    // readLine keeps the newline, so only the exact line the beacon writes compares equal.
    return socket.readLine(64) == kShown;
}
