#pragma once

#include "host/common/connection.h"
#include "host/common/host_error.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>

class QSocketNotifier;

namespace quillane::host {

// The user id of the process at the other end of a connected Unix socket (SO_PEERCRED).
std::optional<uid_t> peer_uid(int fd);
// Only our own user may talk to our helper, in either direction.
bool is_peer_allowed(std::optional<uid_t> peer, uid_t own);

// A socket bound and listening at <directory>/<name>, mode 0600, that nothing watches yet: peers'
// connects are queued in its backlog until a listener is made of it. Dropping it closes the socket
// and leaves the file.
class BoundSocket {
public:
    BoundSocket(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    BoundSocket(BoundSocket&& other) noexcept : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}
    BoundSocket& operator=(BoundSocket&&) = delete;
    BoundSocket(const BoundSocket&) = delete;
    ~BoundSocket();

    // Whatever is found at the path (the socket of a helper that died) is removed first.
    // Errors: "Failed to remove <path>", "Failed to bind unix domain socket to <path>". Needs no
    // event loop: the helper binds before it sets up Qt.
    static HostResult<BoundSocket> bind(const std::string& name, const std::string& directory);
    const std::string& path() const { return path_; }

private:
    friend class ServerListener;
    int fd_;
    std::string path_;
};

// The helper's listening socket, watched by the thread's event loop.
class ServerListener {
public:
    struct Accepted {
        std::unique_ptr<Connection> connection;  // empty on error
        std::optional<HostError> error;
    };

    // Errors: "Failed to remove <path>", "Failed to bind unix domain socket to <path>".
    static HostResult<std::unique_ptr<ServerListener>> create(const std::string& name, const std::string& directory);
    // The listener of a socket bound earlier; the connections queued meanwhile are its first.
    static std::unique_ptr<ServerListener> listen_on(BoundSocket socket);
    ~ServerListener();
    ServerListener(const ServerListener&) = delete;
    ServerListener& operator=(const ServerListener&) = delete;

    // The next connection from a peer of our own user. Connections from other users are closed
    // and logged; interruptions and aborted handshakes are retried at once, a lack of descriptors
    // or memory after a pause. The error ends the listener's use (the socket itself failed).
    QCoro::Task<Accepted> next_connection();
    // Overridable for tests: the user id that peers must have.
    void set_allowed_uid(uid_t uid) { allowed_uid_ = uid; }
    const std::string& path() const { return path_; }

private:
    ServerListener(int fd, std::string path);
    int fd_;
    std::string path_;
    uid_t allowed_uid_;
    QSocketNotifier* notifier_;
};

struct Connected {
    std::unique_ptr<Connection> connection;  // empty on error
    std::optional<HostError> error;          // the system's text of the failure
};

// Connects to <directory>/<name> without blocking the thread; the helper at the other end must
// run as our own user.
QCoro::Task<Connected> connect_unix_socket(std::string name, std::string directory);

}  // namespace quillane::host
