#include "host/common/connection.h"
#include "host/common/tests/test_support.h"

#include "kit/async/detached.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

namespace quillane::host {
namespace {

using testing::run_until_done;
using Kind = FramingConnection::Frame::Kind;

struct Pair {
    std::shared_ptr<FramingConnection> a, b;
};

Pair connected_pair() {
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    return {std::make_shared<FramingConnection>(std::make_unique<Connection>(fds[0])),
            std::make_shared<FramingConnection>(std::make_unique<Connection>(fds[1]))};
}

TEST(FramingConnection, RelaysFramesBothWaysInOrder) {
    auto [a, b] = connected_pair();
    EXPECT_TRUE(run_until_done(a->write_frame({1, 2, 3})).ok());
    EXPECT_TRUE(run_until_done(a->write_frame({})).ok());
    auto first = run_until_done(b->read_frame());
    ASSERT_EQ(first.kind, Kind::Payload);
    EXPECT_EQ(first.payload, (Bytes{1, 2, 3}));
    auto second = run_until_done(b->read_frame());
    ASSERT_EQ(second.kind, Kind::Payload);
    EXPECT_TRUE(second.payload.empty());

    EXPECT_TRUE(run_until_done(b->write_frame({9})).ok());
    EXPECT_EQ(run_until_done(a->read_frame()).payload, (Bytes{9}));
}

TEST(FramingConnection, ConcurrentLargeWritesNeverInterleave) {
    auto [a, b] = connected_pair();
    // Far above the socket buffer: both writers must wait for the reader.
    const Bytes big1(3 << 20, 0x11), big2(2 << 20, 0x22);
    std::optional<Outcome> out1, out2;
    kit::startDetached([](std::shared_ptr<FramingConnection> c, Bytes p, std::optional<Outcome>* out) -> QCoro::Task<> {
        auto pending36 = c->write_frame(std::move(p));
        *out = co_await std::move(pending36);
    }(a, big1, &out1));
    kit::startDetached([](std::shared_ptr<FramingConnection> c, Bytes p, std::optional<Outcome>* out) -> QCoro::Task<> {
        auto pending37 = c->write_frame(std::move(p));
        *out = co_await std::move(pending37);
    }(a, big2, &out2));
    EXPECT_EQ(run_until_done(b->read_frame()).payload, big1);
    EXPECT_EQ(run_until_done(b->read_frame()).payload, big2);
    ASSERT_TRUE(testing::run_until([&] { return out1 && out2; }));
    EXPECT_TRUE(out1->ok());
    EXPECT_TRUE(out2->ok());
}

TEST(FramingConnection, EndOfStreamDropsAnIncompleteFrame) {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    auto reader = std::make_shared<FramingConnection>(std::make_unique<Connection>(fds[0]));
    const std::uint8_t bytes[] = {1, 0, 0, 0, 7, 5, 0, 0, 0, 1};  // one frame, then a partial one
    ASSERT_EQ(::write(fds[1], bytes, sizeof bytes), ssize_t(sizeof bytes));
    ::close(fds[1]);
    EXPECT_EQ(run_until_done(reader->read_frame()).payload, (Bytes{7}));
    EXPECT_EQ(run_until_done(reader->read_frame()).kind, Kind::End);
}

TEST(FramingConnection, ALargeFrameArrivesWholeBetweenSmallOnesAndOneCutShortIsDropped) {
    auto [reader, writer] = connected_pair();
    // Large payloads are received into their own buffer: one between small frames written in
    // the same bytes, then one whose stream ends before its last byte.
    Bytes large((4 << 20) + 3);
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = std::uint8_t(i * 7 + (i >> 13));
    Bytes stream = encode_frame(Bytes{3}).value();
    for (const Bytes& frame : {encode_frame(large).value(), encode_frame(Bytes{4, 5}).value()})
        stream.insert(stream.end(), frame.begin(), frame.end());
    std::optional<Outcome> written;
    kit::startDetached([](std::shared_ptr<FramingConnection> c, Bytes bytes, std::optional<Outcome>* out) -> QCoro::Task<> {
        auto pending = c->connection().write(std::move(bytes));
        *out = co_await std::move(pending);
    }(writer, std::move(stream), &written));
    EXPECT_EQ(run_until_done(reader->read_frame()).payload, (Bytes{3}));
    EXPECT_EQ(run_until_done(reader->read_frame()).payload, large);
    EXPECT_EQ(run_until_done(reader->read_frame()).payload, (Bytes{4, 5}));
    ASSERT_TRUE(testing::run_until([&] { return written.has_value(); }));
    EXPECT_TRUE(written->ok());

    auto cut = encode_frame(large).value();
    cut.pop_back();
    std::optional<Outcome> sent;
    kit::startDetached([](std::shared_ptr<FramingConnection> c, Bytes bytes, std::optional<Outcome>* out) -> QCoro::Task<> {
        auto pending = c->connection().write(std::move(bytes));
        *out = co_await std::move(pending);
        c->shut_down();
    }(writer, std::move(cut), &sent));
    EXPECT_EQ(run_until_done(reader->read_frame()).kind, Kind::End);
    ASSERT_TRUE(testing::run_until([&] { return sent.has_value(); }));
    EXPECT_TRUE(sent->ok());
}

TEST(FramingConnection, EmptyFrameRightBeforeEndOfStreamIsDelivered) {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    auto reader = std::make_shared<FramingConnection>(std::make_unique<Connection>(fds[0]));
    // A frame, then an empty one as the very last bytes of the stream.
    const std::uint8_t bytes[] = {1, 0, 0, 0, 7, 0, 0, 0, 0};
    ASSERT_EQ(::write(fds[1], bytes, sizeof bytes), ssize_t(sizeof bytes));
    ::close(fds[1]);
    EXPECT_EQ(run_until_done(reader->read_frame()).payload, (Bytes{7}));
    auto empty = run_until_done(reader->read_frame());
    ASSERT_EQ(empty.kind, Kind::Payload);
    EXPECT_TRUE(empty.payload.empty());
    EXPECT_EQ(run_until_done(reader->read_frame()).kind, Kind::End);
}

TEST(FramingConnection, OversizedLengthEndsTheConnection) {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    auto reader = std::make_shared<FramingConnection>(std::make_unique<Connection>(fds[0]));
    const std::uint8_t hostile[] = {0xFF, 0xFF, 0xFF, 0x7F};
    ASSERT_EQ(::write(fds[1], hostile, sizeof hostile), 4);
    auto frame = run_until_done(reader->read_frame());
    EXPECT_EQ(frame.kind, Kind::Error);
    // The reader shut the socket: the writer's side sees end of stream.
    std::uint8_t byte;
    EXPECT_EQ(::read(fds[1], &byte, 1), 0);
    ::close(fds[1]);
}

TEST(FramingConnection, WriteToAClosedPeerReportsTheErrorAndLaterWritesTryAgain) {
    auto [a, b] = connected_pair();
    b.reset();
    auto failed = run_until_done(a->write_frame(Bytes(100, 1)));
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error->system_error(), EPIPE);
    EXPECT_FALSE(run_until_done(a->write_frame({1})).ok());
}

TEST(FramingConnection, ShutDownWakesAWaitingReader) {
    auto [a, b] = connected_pair();
    std::optional<FramingConnection::Frame> frame;
    kit::startDetached([](std::shared_ptr<FramingConnection> c, std::optional<FramingConnection::Frame>* out) -> QCoro::Task<> {
        auto pending38 = c->read_frame();
        *out = co_await std::move(pending38);
    }(a, &frame));
    EXPECT_FALSE(frame);
    a->shut_down();
    ASSERT_TRUE(testing::run_until([&] { return frame.has_value(); }));
    EXPECT_EQ(frame->kind, Kind::End);
    EXPECT_EQ(run_until_done(b->read_frame()).kind, Kind::End);
}

// Starts writing the payload; its outcome lands in *out.
void start_write(const std::shared_ptr<FramingConnection>& connection, Bytes payload, std::optional<Outcome>* out) {
    kit::startDetached([](std::shared_ptr<FramingConnection> c, Bytes p, std::optional<Outcome>* out) -> QCoro::Task<> {
        auto pending = c->write_frame(std::move(p));
        *out = co_await std::move(pending);
    }(connection, std::move(payload), out));
}

TEST(FramingConnection, APeerThatStopsReadingIsDroppedOnceItsQueueIsFull) {
    auto [a, b] = connected_pair();
    const Bytes payload(1 << 20, 0x5a);
    // Queued behind the first: the writes whose frames fit in the bound together.
    const std::size_t admitted = Connection::kMaxQueuedBytes / (kFrameHeaderSize + payload.size() + Connection::kQueuedWriteCost);
    std::vector<std::optional<Outcome>> outcomes(admitted + 8);
    for (auto& out : outcomes) start_write(a, payload, &out);
    // The peer has read nothing, yet every writer has its answer: the queue is let go at once.
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        ASSERT_TRUE(outcomes[i].has_value()) << i;
        EXPECT_FALSE(outcomes[i]->ok()) << i;
    }
    EXPECT_NE(outcomes[admitted + 1]->error->message().find("outgoing queue is full"), std::string::npos);
    EXPECT_EQ(outcomes[admitted]->error->system_error(), EPIPE);
    // The connection has ended for the peer too: what reached it is an incomplete frame.
    EXPECT_EQ(run_until_done(b->read_frame()).kind, Kind::End);
    EXPECT_FALSE(run_until_done(a->write_frame({1})).ok());
}

TEST(FramingConnection, OneWriteAboveTheQueueBoundStillGoesOutAndOthersQueueBehindIt) {
    auto [a, b] = connected_pair();
    Bytes large(Connection::kMaxQueuedBytes + (1 << 20));
    for (std::size_t i = 0; i < large.size(); i += 4096) large[i] = std::uint8_t(i >> 12);
    // Two of these frames fill the queue's bound exactly.
    const Bytes small(Connection::kMaxQueuedBytes / 2 - kFrameHeaderSize - Connection::kQueuedWriteCost, 0x33);
    std::optional<Outcome> first, second, third;
    start_write(a, large, &first);
    start_write(a, small, &second);
    start_write(a, small, &third);
    EXPECT_FALSE(first || second || third);
    EXPECT_EQ(run_until_done(b->read_frame()).payload, large);
    EXPECT_EQ(run_until_done(b->read_frame()).payload, small);
    EXPECT_EQ(run_until_done(b->read_frame()).payload, small);
    ASSERT_TRUE(testing::run_until([&] { return first && second && third; }));
    EXPECT_TRUE(first->ok() && second->ok() && third->ok());
}

// Frames posted to a peer that reads nothing are bounded by what each holds, not by their bytes
// alone: tiny frames are refused long before 64 MiB of them would be, and the queue goes with
// the connection.
TEST(FramingConnection, TinyFramesToAPeerThatDoesNotReadAreBoundedByWhatTheyHold) {
    auto [a, b] = connected_pair();
    const Bytes payload(12, 0x42);
    const std::size_t byBytesAlone = Connection::kMaxQueuedBytes / (kFrameHeaderSize + payload.size());
    const std::size_t byCharge = Connection::kMaxQueuedBytes / (kFrameHeaderSize + payload.size() + Connection::kQueuedWriteCost);
    std::size_t posted = 0;
    while (posted < byBytesAlone && a->post_frame(payload).ok()) ++posted;
    // What the queue held, plus what the socket's own buffer took before it filled.
    EXPECT_GE(posted, byCharge);
    EXPECT_LT(posted, byCharge + byCharge / 4);
    EXPECT_FALSE(a->post_frame(payload).ok());
    // The peer finds the frames that reached it, then the end.
    std::size_t received = 0;
    for (;;) {
        auto frame = run_until_done(b->read_frame());
        if (frame.kind != Kind::Payload) break;
        ++received;
    }
    EXPECT_LT(received, posted);
}

}  // namespace
}  // namespace quillane::host
