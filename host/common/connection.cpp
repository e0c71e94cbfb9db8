#include "host/common/connection.h"

#include "kit/async/completer.h"
#include "kit/async/detached.h"
#include "kit/engine/engine_instance.h"

#include <QSocketNotifier>

#include <malloc.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <string>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace quillane::host {
namespace {

constexpr std::size_t kReadChunk = 64 * 1024;
// A dropped queue at least this large is handed back to the system.
constexpr std::size_t kReturnedQueueBytes = std::size_t(1) << 20;

}  // namespace

Connection::Connection(int fd) : fd_(fd) {
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0) ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
    const QSocketNotifier::Type types[2] = {QSocketNotifier::Read, QSocketNotifier::Write};
    for (int direction : {Read, Write}) {
        auto* notifier = new QSocketNotifier(qintptr(fd_), types[direction]);
        notifier->setEnabled(false);
        QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                         [this, direction] { on_ready(Direction(direction)); });
        notifiers_[direction] = notifier;
    }
}

Connection::~Connection() {
    for (QSocketNotifier* notifier : notifiers_) {
        // The destructor may run inside the notifier's own signal: let Qt delete it later.
        notifier->setEnabled(false);
        notifier->disconnect();
        notifier->deleteLater();
    }
    ::close(fd_);
}

void Connection::on_ready(Direction direction) {
    // The read notifier stays on while a reader comes back for more: switching a notifier costs
    // the event loop a wake-up of its own each time. It goes off once it fires with nobody
    // waiting (the reader is busy with what it read), so that unread bytes do not wake the loop
    // again and again. The write notifier goes off at once: the socket stays writable.
    auto waiter = std::move(waiting_[direction]);
    if (!waiter || direction == Write) notifiers_[direction]->setEnabled(false);
    if (!waiter) return;
    // The engine messages the woken task sends (a frame read becomes a method call) are
    // delivered as this handler returns rather than on a further pass of the event loop.
    kit::DeliveryBatch batch;
    // The woken task may end the connection: nothing here touches it afterwards.
    waiter->complete();
}

QCoro::Task<> Connection::wait_ready(Direction direction) {
    waiting_[direction] = std::make_unique<kit::Completer<void>>();
    auto ready = waiting_[direction]->future();
    notifiers_[direction]->setEnabled(true);
    co_await std::move(ready);
}

void Connection::shut_down() { ::shutdown(fd_, SHUT_RDWR); }

QCoro::Task<Connection::Chunk> Connection::read() {
    if (read_buffer_.size() != kReadChunk) read_buffer_.resize(kReadChunk);
    for (;;) {
        const ssize_t count = ::recv(fd_, read_buffer_.data(), read_buffer_.size(), 0);
        if (count > 0) co_return Chunk{Chunk::Kind::Data, Bytes(read_buffer_.begin(), read_buffer_.begin() + count), {}};
        if (count == 0) co_return Chunk{Chunk::Kind::End, {}, {}};
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            co_await wait_ready(Read);
            continue;
        }
        co_return Chunk{Chunk::Kind::Error, {}, HostError::system(errno)};
    }
}

QCoro::Task<Connection::Received> Connection::read_into(std::span<std::uint8_t> out) {
    for (;;) {
        const ssize_t count = ::recv(fd_, out.data(), out.size(), 0);
        if (count > 0) co_return Received{Chunk::Kind::Data, std::size_t(count), {}};
        if (count == 0) co_return Received{Chunk::Kind::End, 0, {}};
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            co_await wait_ready(Read);
            continue;
        }
        co_return Received{Chunk::Kind::Error, 0, HostError::system(errno)};
    }
}

QCoro::Task<Outcome> Connection::write(Bytes bytes) { return write(std::move(bytes), Bytes()); }

std::optional<Outcome> Connection::enqueue(Bytes head, Bytes body) {
    Queued queued{std::move(head), std::move(body)};
    if (write_queue_.size() > 1 && waiting_bytes_ + queued.charge() > kMaxQueuedBytes) {
        drop_for_overflow();
        return Outcome{HostError("The connection's outgoing queue is full: the peer does not read")};
    }
    if (!write_queue_.empty()) waiting_bytes_ += queued.charge();
    write_queue_.push_back(std::move(queued));
    return std::nullopt;
}

Outcome Connection::post(Bytes head, Bytes body, std::shared_ptr<void> owner) {
    if (auto refused = enqueue(std::move(head), std::move(body))) return *refused;
    // The flush under way sends these bytes too.
    if (flushing_) return Outcome{};
    auto finished = std::make_shared<std::optional<Outcome>>();
    kit::startDetached([](Connection* self, std::shared_ptr<void> keep, std::shared_ptr<std::optional<Outcome>> out) -> QCoro::Task<> {
        // Held by the frame until the flush ends.
        (void)keep;
        auto flushing = self->flush();
        Outcome outcome = co_await std::move(flushing);
        // Nothing queued can follow a stream cut mid-way: the connection ends, and its reader
        // with it, which tells the other side's users the peer has gone.
        if (!outcome.ok()) self->shut_down();
        *out = std::move(outcome);
    }(this, std::move(owner), finished));
    // A flush that ended at once (everything sent, or the socket already broken) tells its
    // outcome; one that waits for the peer goes on by itself.
    return finished->value_or(Outcome{});
}

QCoro::Task<Outcome> Connection::write(Bytes head, Bytes body) {
    if (auto refused = enqueue(std::move(head), std::move(body))) co_return *refused;
    if (flushing_) {
        // The writer that is flushing now writes these bytes too; wait for its outcome.
        kit::Completer<Outcome> done;
        flush_waiters_.push_back(done);
        auto pending1 = done.future();
        co_return co_await std::move(pending1);
    }
    auto pending2 = flush();
    co_return co_await std::move(pending2);
}

QCoro::Task<Outcome> Connection::flush() {
    flushing_ = true;
    Outcome outcome;
    while (!write_queue_.empty()) {
        const Queued& front = write_queue_.front();
        // What is left of the head, then the body, in one call.
        iovec parts[2];
        int used = 0;
        if (front_written_ < front.head.size()) {
            parts[used++] = {const_cast<std::uint8_t*>(front.head.data()) + front_written_, front.head.size() - front_written_};
        }
        const std::size_t body_written = front_written_ > front.head.size() ? front_written_ - front.head.size() : 0;
        if (body_written < front.body.size()) {
            parts[used++] = {const_cast<std::uint8_t*>(front.body.data()) + body_written, front.body.size() - body_written};
        }
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = std::size_t(used);
        const ssize_t count = used == 0 ? 0 : ::sendmsg(fd_, &message, MSG_NOSIGNAL);
        if (count < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                co_await wait_ready(Write);
                continue;
            }
            outcome.error = HostError::system(errno);
            break;
        }
        front_written_ += std::size_t(count);
        if (front_written_ == front.size()) {
            write_queue_.pop_front();
            front_written_ = 0;
            if (!write_queue_.empty()) waiting_bytes_ -= write_queue_.front().charge();
        }
    }
    if (outcome.error) {
        // Nothing queued can follow a stream cut mid-way: its bytes go now, its writers fail.
        const std::size_t dropped = waiting_bytes_;
        std::deque<Queued>().swap(write_queue_);
        waiting_bytes_ = 0;
        front_written_ = 0;
        // A peer that stopped reading leaves many small frames behind; once they are freed the
        // allocator would keep their pages at the peak for good, so they go back to the system.
        if (dropped >= kReturnedQueueBytes) ::malloc_trim(0);
    }
    flushing_ = false;
    // Whatever the outcome, the writers whose bytes were queued meanwhile learn it now.
    for (auto& waiter : std::exchange(flush_waiters_, {})) waiter.complete(outcome);
    co_return outcome;
}

void Connection::drop_for_overflow() {
    shut_down();
    // The writer that is flushing waits for the peer to read, which it may never do: wake it, so
    // that its next send fails on the shut-down socket and the queue fails with it.
    if (auto waiter = std::move(waiting_[Write])) {
        notifiers_[Write]->setEnabled(false);
        waiter->complete();
    }
}

QCoro::Task<FramingConnection::Frame> FramingConnection::read_frame() {
    auto self = shared_from_this();
    Bytes payload;
    for (;;) {
        switch (buffer_.take_frame(payload)) {
        case FrameBuffer::Take::Frame: co_return Frame{Frame::Kind::Payload, std::move(payload), {}};
        case FrameBuffer::Take::TooLarge:
            connection_->shut_down();
            co_return Frame{Frame::Kind::Error, {}, HostError("Frame length exceeds the limit")};
        case FrameBuffer::Take::Incomplete: break;
        }
        if (const auto length = buffer_.announced_length(); length && *length >= kDirectReadSize) {
            auto reading = read_payload(*length);
            co_return co_await std::move(reading);
        }
        auto pending3 = connection_->read();
        auto chunk = co_await std::move(pending3);
        if (chunk.kind == Connection::Chunk::Kind::End) co_return Frame{Frame::Kind::End, {}, {}};
        if (chunk.kind == Connection::Chunk::Kind::Error) co_return Frame{Frame::Kind::Error, {}, chunk.error};
        buffer_.append(chunk.bytes);
    }
}

QCoro::Task<FramingConnection::Frame> FramingConnection::read_payload(std::size_t length) {
    Bytes payload;
    try {
        payload.reserve(length);
    } catch (const std::bad_alloc&) {
        // No room for what the peer announces: the stream cannot go on.
        connection_->shut_down();
        co_return Frame{Frame::Kind::Error, {}, HostError("No memory for a frame of " + std::to_string(length) + " bytes")};
    }
    payload.resize(std::min(length, buffer_.buffered() - kFrameHeaderSize));
    std::size_t filled = buffer_.take_started(payload.data(), payload.size());
    while (filled < length) {
        if (filled == payload.size()) payload.resize(std::min(length, filled + kDirectReadStep));
        auto receiving = connection_->read_into(std::span(payload).subspan(filled));
        const auto received = co_await std::move(receiving);
        // An incomplete frame at the end of the stream is dropped, as through the buffer.
        if (received.kind == Connection::Chunk::Kind::End) co_return Frame{Frame::Kind::End, {}, {}};
        if (received.kind == Connection::Chunk::Kind::Error) co_return Frame{Frame::Kind::Error, {}, received.error};
        filled += received.count;
    }
    co_return Frame{Frame::Kind::Payload, std::move(payload), {}};
}

Outcome FramingConnection::post_frame(Bytes payload) {
    auto header = frame_header(payload.size());
    if (!header) return Outcome{header.error()};
    return connection_->post(std::move(*header), std::move(payload), shared_from_this());
}

QCoro::Task<Outcome> FramingConnection::write_frame(Bytes payload) {
    auto self = shared_from_this();
    // The header goes in its own buffer, so the payload is sent from where it is.
    auto header = frame_header(payload.size());
    if (!header) co_return Outcome{header.error()};
    auto pending4 = connection_->write(std::move(*header), std::move(payload));
    co_return co_await std::move(pending4);
}

}  // namespace quillane::host
