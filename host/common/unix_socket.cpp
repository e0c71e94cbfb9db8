#include "host/common/unix_socket.h"

#include "host/panecraft/util/log.h"
#include "host/common/socket_wait.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace quillane::host {
namespace {

constexpr std::string_view kUnixSocketLogTarget = "quillane_common::ipc::socket";
// After a lack of descriptors or memory the listening socket stays readable: pause before
// trying again instead of spinning.
constexpr int kAcceptPauseMs = 100;

bool fill_address(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

bool is_transient_accept_error(int error) {
    return error == EINTR || error == ECONNABORTED || error == EPROTO || error == EPERM;
}

bool is_resource_accept_error(int error) {
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

}  // namespace

std::optional<uid_t> peer_uid(int fd) {
    ucred credentials {};
    socklen_t size = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials)
        return std::nullopt;
    return credentials.uid;
}

bool is_peer_allowed(std::optional<uid_t> peer, uid_t own) { return peer && *peer == own; }

BoundSocket::~BoundSocket() {
    if (fd_ >= 0) ::close(fd_);
}

HostResult<BoundSocket> BoundSocket::bind(const std::string& name, const std::string& directory) {
    const std::string path = directory + "/" + name;
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) {
        panecraft::log(panecraft::LogLevel::Debug, kUnixSocketLogTarget, "Removing old socket file: " + path);
        if (::unlink(path.c_str()) != 0) return std::unexpected(HostError("Failed to remove " + path, errno));
    }
    const HostError bind_failed("Failed to bind unix domain socket to " + path);
    // bind() creates the file under the process's umask. It is bound under a staging name,
    // narrowed to the owner and made to listen there, and only then renamed into place, so the
    // name clients connect to never stands with wider bits or without a listener behind it.
    const std::string staging = path + ".new";
    sockaddr_un address;
    if (!fill_address(path, address) || !fill_address(staging, address))
        return std::unexpected(HostError(bind_failed.message(), ENAMETOOLONG));
    if (::lstat(staging.c_str(), &info) == 0 && ::unlink(staging.c_str()) != 0)
        return std::unexpected(HostError("Failed to remove " + staging, errno));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::unexpected(HostError(bind_failed.message(), errno));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(staging.c_str(), 0600) != 0 || ::listen(fd, 1024) != 0 ||
        ::rename(staging.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(staging.c_str());
        return std::unexpected(HostError(bind_failed.message(), error));
    }
    panecraft::log(panecraft::LogLevel::Debug, kUnixSocketLogTarget, "Unix domain socket bound to " + path);
    return BoundSocket(fd, path);
}

HostResult<std::unique_ptr<ServerListener>> ServerListener::create(const std::string& name,
                                                                   const std::string& directory) {
    auto bound = BoundSocket::bind(name, directory);
    if (!bound) return std::unexpected(bound.error());
    return listen_on(std::move(*bound));
}

std::unique_ptr<ServerListener> ServerListener::listen_on(BoundSocket socket) {
    const int fd = std::exchange(socket.fd_, -1);
    return std::unique_ptr<ServerListener>(new ServerListener(fd, std::move(socket.path_)));
}

ServerListener::ServerListener(int fd, std::string path)
    : fd_(fd), path_(std::move(path)), allowed_uid_(::geteuid()), notifier_(new QSocketNotifier(fd, QSocketNotifier::Read)) {
    notifier_->setEnabled(false);
}

ServerListener::~ServerListener() {
    notifier_->setEnabled(false);
    notifier_->deleteLater();
    ::close(fd_);
}

QCoro::Task<ServerListener::Accepted> ServerListener::next_connection() {
    for (;;) {
        const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            const auto peer = peer_uid(fd);
            if (is_peer_allowed(peer, allowed_uid_)) co_return Accepted{std::make_unique<Connection>(fd), {}};
            ::close(fd);
            panecraft::log(panecraft::LogLevel::Warning, kUnixSocketLogTarget,
                           "Refused a connection from user " + (peer ? std::to_string(*peer) : std::string("unknown")));
            continue;
        }
        const int error = errno;
        if (error == EAGAIN || error == EWOULDBLOCK) {
            co_await wait_activated(notifier_);
        } else if (is_transient_accept_error(error)) {
            continue;
        } else if (is_resource_accept_error(error)) {
            panecraft::log(panecraft::LogLevel::Warning, kUnixSocketLogTarget,
                           std::string("Accepting a connection failed, retrying: ") + std::strerror(error));
            co_await pause_for(kAcceptPauseMs);
        } else {
            co_return Accepted{nullptr, HostError::system(error)};
        }
    }
}

QCoro::Task<Connected> connect_unix_socket(std::string name, std::string directory) {
    const std::string path = directory + "/" + name;
    panecraft::log(panecraft::LogLevel::Debug, kUnixSocketLogTarget, "Unix domain socket connecting to " + path);
    sockaddr_un address;
    if (!fill_address(path, address)) co_return Connected{nullptr, HostError::system(ENAMETOOLONG)};
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) co_return Connected{nullptr, HostError::system(errno)};
    // The connection owns the socket from here on; it is made once the handshake is over, so
    // that only one notifier per direction ever watches the socket.
    std::unique_ptr<int, void (*)(int*)> owned(new int(fd), [](int* p) {
        if (*p >= 0) ::close(*p);
        delete p;
    });
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EINPROGRESS && errno != EAGAIN) co_return Connected{nullptr, HostError::system(errno)};
        QSocketNotifier writable(fd, QSocketNotifier::Write);
        co_await wait_activated(&writable);
        int pending = 0;
        socklen_t size = sizeof pending;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &pending, &size) != 0) pending = errno;
        if (pending != 0) co_return Connected{nullptr, HostError::system(pending)};
    }
    if (!is_peer_allowed(peer_uid(fd), ::geteuid()))
        co_return Connected{nullptr, HostError("The socket at " + path + " belongs to another user")};
    *owned = -1;
    auto connection = std::make_unique<Connection>(fd);
    co_return Connected{std::move(connection), {}};
}

}  // namespace quillane::host
