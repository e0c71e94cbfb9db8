#pragma once

#include "host/common/frame_buffer.h"
#include "host/common/host_error.h"

#include <qcoro/qcorotask.h>

#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QSocketNotifier;

namespace kit {
template <class T>
class Completer;
}

namespace quillane::host {

// The outcome of a wait-free step, as a plain struct (a task of std::expected does not build
// with g++ 12's standard library).
struct Outcome {
    std::optional<HostError> error;
    bool ok() const { return !error; }
};

// A connected Unix domain stream socket on the main thread's event loop. Reads and writes never
// block the thread: they wait for readiness through socket notifiers.
//
// Writes are queued whole and drained by one writer at a time, so frames from different callers
// never interleave; every writer learns the outcome of the flush that carried its bytes.
//
// The queue is bounded, so that a peer that stops reading cannot grow this process without end:
// behind the write being sent, at most kMaxQueuedBytes may wait (a single write waits whatever
// its size). A write beyond that fails and ends the connection as a failed write does: the
// socket is shut down, every queued writer fails and the queued bytes are let go at once.
class Connection {
public:
    static constexpr std::size_t kMaxQueuedBytes = std::size_t(64) << 20;
    // What a queued write holds beyond its bytes (its queue slot and its two buffers'
    // allocations), counted against the bound as well: many small frames are then bounded by
    // what they hold, not by their bytes alone.
    static constexpr std::size_t kQueuedWriteCost = 96;

    struct Chunk {
        enum class Kind { Data, End, Error } kind = Kind::End;
        Bytes bytes;
        std::optional<HostError> error;
    };

    // Takes ownership of a connected socket and makes it non-blocking.
    explicit Connection(int fd);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The next received bytes, end of stream, or the read error. One reader at a time.
    QCoro::Task<Chunk> read();
    // Receives the next bytes straight into `out` (at most its size): their number, the end of
    // stream or the read error. One reader at a time.
    struct Received {
        Chunk::Kind kind = Chunk::Kind::End;
        std::size_t count = 0;
        std::optional<HostError> error;
    };
    QCoro::Task<Received> read_into(std::span<std::uint8_t> out);
    QCoro::Task<Outcome> write(Bytes bytes);
    // Writes `head` then `body` as one write: nothing from another writer comes between them,
    // and neither is copied (a frame's header and its payload).
    QCoro::Task<Outcome> write(Bytes head, Bytes body);
    // Queues `head` then `body` as write does, but returns at once instead of waiting for the
    // peer to take them: a writer that does not care when its bytes leave holds nothing while
    // they wait, so what a peer that stops reading costs is its queued bytes, which the bound
    // limits. Fails when the queue has no room (the connection ends, as for write) or when the
    // bytes cannot be sent right away; a flush that fails later shuts the connection down.
    // `owner` keeps this connection alive while that flush waits for the peer.
    Outcome post(Bytes head, Bytes body, std::shared_ptr<void> owner);
    // Shuts both directions down: a waiting reader sees end of stream, writers fail, the peer
    // sees end of stream. The socket stays open until the connection is destroyed.
    void shut_down();
    int fd() const { return fd_; }

private:
    enum Direction { Read = 0, Write = 1 };
    QCoro::Task<> wait_ready(Direction direction);
    void on_ready(Direction direction);
    QCoro::Task<Outcome> flush();
    // Puts the bytes in the queue; the failure when it has no room (the connection is dropped).
    std::optional<Outcome> enqueue(Bytes head, Bytes body);
    // Ends the connection for a write the queue has no room for.
    void drop_for_overflow();

    int fd_;
    QSocketNotifier* notifiers_[2] = {nullptr, nullptr};
    std::unique_ptr<kit::Completer<void>> waiting_[2];
    // One queued write: its head, then its body (empty for a single buffer).
    struct Queued {
        Bytes head;
        Bytes body;
        std::size_t size() const { return head.size() + body.size(); }
        std::size_t charge() const { return size() + kQueuedWriteCost; }
    };
    std::deque<Queued> write_queue_;
    std::size_t waiting_bytes_ = 0;  // the charge of the writes queued behind the front, the one being sent
    std::size_t front_written_ = 0;
    bool flushing_ = false;
    std::vector<kit::Completer<Outcome>> flush_waiters_;
    Bytes read_buffer_;
};

// A connection that reads and writes whole frames. Shared between the one task that reads it
// and whoever writes to it; the socket closes when the last holder lets go.
class FramingConnection : public std::enable_shared_from_this<FramingConnection> {
public:
    struct Frame {
        enum class Kind { Payload, End, Error } kind = Kind::End;
        Bytes payload;
        std::optional<HostError> error;
    };

    explicit FramingConnection(std::unique_ptr<Connection> connection) : connection_(std::move(connection)) {}

    // The next payload; End once the peer has closed and no complete frame is left (bytes of an
    // incomplete frame are dropped); Error on a read error or a frame above the size limit,
    // after which the connection is shut down. A large payload is received straight into the
    // buffer that is handed on: its bytes are copied once, out of the socket.
    QCoro::Task<Frame> read_frame();
    // Fails for a payload above the size limit (nothing is sent) and when the flush fails.
    QCoro::Task<Outcome> write_frame(Bytes payload);
    // The frame queued without waiting for the peer (Connection::post).
    Outcome post_frame(Bytes payload);
    void shut_down() { connection_->shut_down(); }
    Connection& connection() { return *connection_; }

private:
    // Payloads from this size on are read into their own buffer rather than through buffer_.
    static constexpr std::size_t kDirectReadSize = 256 * 1024;
    // That buffer grows by this much at a time as bytes arrive, so a frame that is announced
    // and never sent takes no memory.
    static constexpr std::size_t kDirectReadStep = 4 << 20;
    QCoro::Task<Frame> read_payload(std::size_t length);

    std::unique_ptr<Connection> connection_;
    FrameBuffer buffer_;
};

}  // namespace quillane::host
