// The meeting's audio buffers (a tick sends whole batches of at most one second and keeps the
// rest, a forced flush sends everything, an oversized fragment is split, flushes never send a
// fragment twice) and a recording session against the real stand-in: batches once a second,
// the rest and the end at submit, and a server's close that ends it.
#include "ui/quillane/business_logic/meetings/meeting_session.h"

#include "kit/async/completer.h"
#include "kit/async/exception.h"
#include "kit/async/fake_clock.h"
#include "kit/async/stream_controller.h"
#include "kit/async/wait.h"
#include "kit/http/testing/await_network.h"
#include "ui/quillane/business_logic/meetings/tests/meeting_backend_rig.h"

#include <gtest/gtest.h>

namespace quillane::meetings {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::ordered_json;
using kit::testing::awaitNetwork;
using kit::testing::networkUntil;

AudioContainer fragment(AudioSource source, std::int64_t micros, std::size_t bytes) {
    return AudioContainer{source, std::chrono::microseconds(micros), std::vector<std::uint8_t>(bytes, 5)};
}

// A buffer whose flush records each batch's fragment sizes; with `holdNext` the next batch stays
// unanswered until `pending` completes.
struct RecordingBuffer {
    std::vector<std::vector<std::size_t>> batches;
    std::vector<std::vector<std::int64_t>> offsets;
    bool holdNext = false;
    std::optional<kit::Completer<void>> pending;
    AudioContainerBuffer buffer{[this](std::vector<AudioContainer> batch) -> QCoro::Task<> { return record(std::move(batch)); }};

    QCoro::Task<> record(std::vector<AudioContainer> batch) {
        std::vector<std::size_t> sizes;
        std::vector<std::int64_t> at;
        for (const auto& c : batch) {
            sizes.push_back(c.data.size());
            at.push_back(c.timestamp.count());
        }
        batches.push_back(sizes);
        offsets.push_back(at);
        if (std::exchange(holdNext, false)) {
            pending.emplace();
            auto waiting = pending->future();
            co_await std::move(waiting);
        }
    }
};

TEST(AudioContainerBufferTest, ATickSendsWholeSecondsInBatchesAndAForcedFlushTheRest) {
    using Sizes = std::vector<std::vector<std::size_t>>;
    const struct {
        const char* name;
        std::vector<std::size_t> fragments;
        Sizes tick;
        std::int64_t left;
        Sizes forced;
    } cases[] = {
        {"19 of 3200", std::vector<std::size_t>(19, 3200), {std::vector<std::size_t>(10, 3200)}, 28800, {std::vector<std::size_t>(9, 3200)}},
        {"31999 bytes", {31999}, {}, 31999, {{31999}}},
        {"exactly a second", {16000, 16000}, {{16000, 16000}}, 0, {}},
        {"two of 20000", {20000, 20000}, {{20000}}, 20000, {{20000}}},
        {"one of 5000", {5000}, {}, 5000, {{5000}}},
        {"one of 70000 is split", {70000}, {{32000}, {32000}}, 6000, {{6000}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingBuffer b;
        std::int64_t at = 0;
        for (std::size_t size : c.fragments) {
            b.buffer.add(fragment(AudioSource::mic, at, size));
            at += static_cast<std::int64_t>(size) * 1'000'000 / 32000;
        }
        kit::runPostedUntilDone(b.buffer.maybeFlush());
        EXPECT_EQ(b.batches, c.tick);
        EXPECT_EQ(b.buffer.bufferedBytes(), c.left);
        b.batches.clear();
        kit::runPostedUntilDone(b.buffer.forceFlush());
        EXPECT_EQ(b.batches, c.forced);
        EXPECT_EQ(b.buffer.bufferedBytes(), 0);
    }
}

TEST(AudioContainerBufferTest, ASplitFragmentsPartsStartWhereTheAudioBeforeThemEnds) {
    RecordingBuffer b;
    b.buffer.add(fragment(AudioSource::system, 1'000'000, 70000));
    kit::runPostedUntilDone(b.buffer.forceFlush());
    EXPECT_EQ(b.offsets, (std::vector<std::vector<std::int64_t>>{{1'000'000}, {2'000'000}, {3'000'000}}));
}

// A tick's flush still waits for the socket when the next tick and the submit's forced flush
// come: they wait for it, and no fragment goes twice; a dispose meanwhile drops the rest.
TEST(AudioContainerBufferTest, FlushesWaitForEachOtherAndADisposeDropsWhatIsLeft) {
    RecordingBuffer b;
    for (int i = 0; i < 25; ++i) b.buffer.add(fragment(AudioSource::mic, i * 100'000, 3200));
    b.holdNext = true;
    auto first = b.buffer.maybeFlush();
    auto second = b.buffer.maybeFlush();
    auto forced = b.buffer.forceFlush();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    ASSERT_EQ(b.batches.size(), 1u) << "the others wait for the first";
    b.pending->complete();
    kit::runPostedUntilDone(std::move(first));
    kit::runPostedUntilDone(std::move(second));
    kit::runPostedUntilDone(std::move(forced));
    std::size_t sent = 0;
    for (const auto& batch : b.batches) sent += batch.size();
    EXPECT_EQ(sent, 25u);
    EXPECT_EQ(b.buffer.bufferedBytes(), 0);

    RecordingBuffer d;
    for (int i = 0; i < 15; ++i) d.buffer.add(fragment(AudioSource::mic, i * 100'000, 3200));
    d.holdNext = true;
    auto held = d.buffer.forceFlush();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    d.buffer.dispose();
    d.pending->complete();
    kit::runPostedUntilDone(std::move(held));
    EXPECT_EQ(d.batches.size(), 1u) << "nothing after the dispose";
    EXPECT_EQ(d.buffer.bufferedBytes(), 0);
    EXPECT_EQ(d.buffer.bufferedFragments(), 0u);
}

// A send that fails keeps its fragments, in front of those added while it was sent: the next
// flush sends them first.
TEST(AudioContainerBufferTest, AFailedSendKeepsItsFragmentsInFront) {
    std::vector<std::int64_t> sentOffsets;
    bool fail = true;
    AudioContainerBuffer buffer([&](const std::vector<AudioContainer>& batch) -> QCoro::Task<> {
        if (std::exchange(fail, false)) throw kit::StateError(QStringLiteral("Cannot send message when socket is null: AudioBatch"));
        for (const auto& c : batch) sentOffsets.push_back(c.timestamp.count());
        co_return;
    });
    for (int i = 0; i < 10; ++i) buffer.add(fragment(AudioSource::mic, i * 100'000, 3200));
    EXPECT_THROW(kit::runPostedUntilDone(buffer.maybeFlush()), kit::StateError);
    EXPECT_EQ(buffer.bufferedBytes(), 32000);
    buffer.add(fragment(AudioSource::mic, 1'000'000, 3200));
    kit::runPostedUntilDone(buffer.forceFlush());
    ASSERT_EQ(sentOffsets.size(), 11u);
    for (std::size_t i = 0; i < sentOffsets.size(); ++i) EXPECT_EQ(sentOffsets[i], static_cast<std::int64_t>(i) * 100'000);
    EXPECT_EQ(buffer.bufferedBytes(), 0);
}

struct MeetingSessionFixture : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        const auto minted = server.mintToken(QStringLiteral("alice@example.com"));
        ASSERT_TRUE(minted);
        token = minted->token;
    }
    std::shared_ptr<MeetingWriter> writer() {
        MeetingApi::Collaborators c;
        c.errors = errors;
        c.zynPowers = testing::standInZynPowers(server, token, errors);
        c.tokens = std::make_shared<testing::FixedToken>(token);
        c.featureFlagValue = [](QString) -> QCoro::Task<std::optional<bool>> { co_return std::optional<bool>(false); };
        c.socketBase = QUrl(testing::standInSocketRoot(server) + QStringLiteral("/zynpowers"));
        return std::make_shared<MeetingApi>(std::move(c));
    }
    std::unique_ptr<NaiveInMemoryMeetingSession> session() {
        NaiveInMemoryMeetingSession::Collaborators c;
        c.makeWriter = [this] { return writer(); };
        c.startCapture = [this]() -> QCoro::Task<kit::Stream<AudioContainer>> {
            ++captureStarts;
            co_return capture.stream();
        };
        c.stopCapture = [this]() -> QCoro::Task<> {
            ++captureStops;
            co_return;
        };
        return std::make_unique<NaiveInMemoryMeetingSession>(std::move(c));
    }
    MeetingSession::Callbacks callbacks() {
        return MeetingSession::Callbacks{[this](const QString&, const QString& meeting) { told << "started " + meeting; },
                                         [this] { told << QStringLiteral("submitted"); }, [this] { told << QStringLiteral("ended"); },
                                         [this](std::exception_ptr error, const QString&) { told << kit::describeException(error); }};
    }
    // Each batch the stand-in took: "<channel initial><fragments>" ("m10", "s1").
    QStringList batches() {
        QStringList out;
        const json log = server.control(QStringLiteral("meeting-log"), json::object()).json()["connections"];
        for (const json& connection : log)
            for (const json& batch : connection["batches"])
                out << QString::fromStdString(batch["fragments"][0]["channel"].get<std::string>() == "CHANNEL_TYPE_MICROPHONE" ? "m" : "s") +
                           QString::number(batch["fragments"].size());
        return out;
    }
    // A second passes; the network runs a moment for what it started.
    void tick() {
        clock.elapse(1s);
        networkUntil([] { return false; }, 200ms);
    }

    devserver::testing::DevServerProcess server;
    QString token;
    std::shared_ptr<quillane::testing::RecordingErrorReporting> errors = std::make_shared<quillane::testing::RecordingErrorReporting>();
    kit::StreamController<AudioContainer> capture{kit::StreamKind::Broadcast};
    int captureStarts = 0, captureStops = 0;
    QStringList told;
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
};

// Nineteen microphone fragments of a tenth of a second and half a second of the system's: the
// tick sends one second of the microphone; the submit sends the rest of each source, ends the
// meeting and stops the capture.
TEST_F(MeetingSessionFixture, ARecordingSendsWholeSecondsEachTickAndTheRestAtSubmit) {
    auto recording = session();
    awaitNetwork(recording->start(QStringLiteral("en"), callbacks(), 0s));
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith("started "));
    EXPECT_EQ(captureStarts, 1);
    ASSERT_TRUE(recording->audioStream());
    for (int i = 0; i < 19; ++i) capture.add(fragment(AudioSource::mic, i * 100'000, 3200));
    capture.add(fragment(AudioSource::system, 0, 16000));
    tick();
    ASSERT_TRUE(networkUntil([&] { return batches().size() == 1; })) << batches().join(",").toStdString();
    EXPECT_EQ(batches(), QStringList{"m10"});
    EXPECT_EQ(recording->buffer(AudioSource::mic)->bufferedBytes(), 28800);
    EXPECT_EQ(recording->buffer(AudioSource::system)->bufferedBytes(), 16000);

    awaitNetwork(recording->submit());
    EXPECT_EQ(batches(), (QStringList{"m10", "m9", "s1"}));
    EXPECT_EQ(told.last(), "submitted");
    EXPECT_EQ(captureStops, 1);
    EXPECT_FALSE(recording->isRunning());
    EXPECT_FALSE(recording->audioStream());
}

// The server closes the socket after the first batch: the session ends, stops the capture and
// drops what it held; a later submit fails, having nothing to end.
TEST_F(MeetingSessionFixture, AServersCloseEndsTheRecordingAndDropsItsAudio) {
    ASSERT_EQ(server.control(QStringLiteral("meeting-script"), json{{"closeAfterBatches", 1}}).status, 200);
    auto recording = session();
    awaitNetwork(recording->start(QStringLiteral("en"), callbacks(), 0s));
    for (int i = 0; i < 15; ++i) capture.add(fragment(AudioSource::mic, i * 100'000, 3200));
    tick();
    ASSERT_TRUE(networkUntil([&] { return told.contains("ended"); })) << told.join(" | ").toStdString();
    ASSERT_TRUE(networkUntil([&] { return !recording->isRunning() && captureStops == 1; }));
    EXPECT_FALSE(recording->audioStream());
    capture.add(fragment(AudioSource::mic, 2'000'000, 3200));
    tick();
    EXPECT_EQ(batches(), QStringList{"m10"});
    EXPECT_THROW(awaitNetwork(recording->submit()), kit::StateError);
}

}  // namespace
}  // namespace quillane::meetings
