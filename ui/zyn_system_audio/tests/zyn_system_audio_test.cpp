/*
 * Tests the packet conversion by itself, then start and stop through an engine whose plug-in side
 * is faked. Method calls and listens go into one log, which makes their order across the two
 * channels checkable. Events pushed into the fake's sink travel through the method-channel
 * implementation and come out as containers or errors. The last test covers how implementations
 * are kept per engine.
 */
#include "ui/zyn_system_audio/zyn_system_audio_platform.h"

#include "kit/async/wait.h"
#include "kit/engine/engine_instance.h"
#include "kit/engine/event_stream_handler.h"
#include "kit/engine/method_channel.h"
#include "kit/engine/platform_exception.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace zyn {
namespace {

using panecraft::Value;
using panecraft::ValueMap;

// Both names must equal the ones ZynSystemAudioMethodChannel uses, or its calls would not reach
// the handlers set here.
constexpr const char* kChannel = "com.quillane.zyn_system_audio";
constexpr const char* kEventChannel = "com.quillane.zyn_system_audio/audio";

// One pass may run work that posts more work, so several are made. It does not wait for anything
// that is not queued yet.
void pump(int passes = 30) {
    for (int i = 0; i < passes; ++i) QCoreApplication::processEvents();
}

TEST(AudioContainerTest, ReadsWritesComparesAndPrintsAnEvent) {
    const std::vector<std::uint8_t> bytes{1, 2, 3, 4};
    const JsonMap json{{"source", Value("mic")}, {"timestamp", Value(1'500'000)}, {"data", Value(bytes)}};
    const AudioContainer container = AudioContainer::fromJson(json);
    EXPECT_EQ(container.source, AudioSource::mic);
    EXPECT_EQ(container.timestamp, std::chrono::microseconds(1'500'000));
    EXPECT_EQ(container.data, bytes);
    EXPECT_EQ(container.toString(), QStringLiteral("AudioContainer{source: AudioSource.mic, timestamp: 0:00:01.500000, data: 4 bytes}"));
    // Holds only if the int literal above and the long long written by toJson() make equal Values.
    EXPECT_EQ(container.toJson(), json);
    EXPECT_EQ(container, (AudioContainer{AudioSource::mic, std::chrono::microseconds(1'500'000), std::vector<std::uint8_t>(bytes)}));
    // This and the next check differ from the container in one field each: the source, then the
    // data.
    EXPECT_NE(container, (AudioContainer{AudioSource::system, container.timestamp, bytes}));
    EXPECT_NE(container, (AudioContainer{AudioSource::mic, container.timestamp, {1, 2, 3}}));
    EXPECT_EQ(toString(AudioSource::system), QStringLiteral("AudioSource.system"));
}

TEST(AudioContainerTest, AMalformedEventIsRefused) {
    const Value data(std::vector<std::uint8_t>{0, 0});
    // The first four spoil one entry each and keep the others valid, so they reach different
    // checks in fromJson: source name, timestamp type, data type, missing timestamp. The last
    // three are a map with a non-text key, null, and a bare string.
    const Value cases[] = {
        Value(ValueMap{{"source", "speaker"}, {"timestamp", 0}, {"data", data}}),
        Value(ValueMap{{"source", "mic"}, {"timestamp", "0"}, {"data", data}}),
        Value(ValueMap{{"source", "mic"}, {"timestamp", 0}, {"data", Value::List{Value(0)}}}),
        Value(ValueMap{{"source", "mic"}, {"data", data}}),
        Value(ValueMap{{1, "mic"}}),
        Value(),
        Value("mic"),
    };
    for (const Value& event : cases)
        EXPECT_THROW(ZynSystemAudioMethodChannel::convertEvent(event), kit::ArgumentError) << event.debug();
}

// A stand-in for the plug-in's side of both channels: "start" answers as told, listen keeps
// the sink so the test can send any event.
struct FakeNativeSide : kit::EventStreamHandler {
    // Returning nullopt accepts the listen; a later listen would replace the kept sink.
    std::optional<panecraft::MethodCallError> onListen(const Value&, kit::EventSink given) override {
        sink = given;
        ++listens;
        if (calls) calls->push_back("listen");
        return std::nullopt;
    }
    std::optional<panecraft::MethodCallError> onCancel(const Value&) override {
        // An empty sink tests false, so ASSERT_TRUE(native->sink) below would also catch an
        // unexpected cancel.
        sink = kit::EventSink();
        return std::nullopt;
    }
    kit::EventSink sink;
    int listens = 0;
    // Borrowed from the test and null until set; listens are still counted without it.
    std::vector<std::string>* calls = nullptr;  // where a listen is noted beside the method calls
};

TEST(ZynSystemAudioTest, StartGivesContainersAndAMalformedEventBecomesAnErrorEventOnly) {
    kit::EngineInstance engine;
    auto native = std::make_shared<FakeNativeSide>();
    std::vector<std::string> calls;
    kit::MethodChannel(engine.binaryMessenger(), kChannel).setMethodCallHandler([&](panecraft::MethodCall call) -> QCoro::Task<Value> {
        calls.push_back(call.method);
        co_return Value();
    });
    kit::setEventStreamHandler(engine.binaryMessenger(), kEventChannel, native);
    // Set before start(), so that the listen lands in the same vector as the method names.
    native->calls = &calls;

    const ZynSystemAudio audio(engine);
    auto stream = kit::runPostedUntilDone(audio.start());
    // The sink is set before "start" goes out, so nothing the capture sends before its caller
    // listens is dropped; the caller's listen asks for no second one.
    EXPECT_EQ(native->listens, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"listen", "start"}));
    std::vector<AudioContainer> containers;
    int errors = 0;
    auto listening = stream.listen([&](const AudioContainer& c) { containers.push_back(c); }, [&](std::exception_ptr) { ++errors; });
    pump();
    // An ASSERT, because the lines below send through this sink.
    ASSERT_TRUE(native->sink);
    // The bad event goes first, so the good one behind it shows that the stream survives an error.
    // "speaker" makes convertEvent throw and raises errors to 1; the "system" event then arrives
    // as the one container, stamped 32 ms.
    native->sink.success(ValueMap{{"source", "speaker"}, {"timestamp", 0}, {"data", std::vector<std::uint8_t>{0, 0}}});
    native->sink.success(ValueMap{{"source", "system"}, {"timestamp", 32'000}, {"data", std::vector<std::uint8_t>{7, 0}}});
    pump();
    EXPECT_EQ(errors, 1);
    ASSERT_EQ(containers.size(), 1u);
    EXPECT_EQ(containers[0], (AudioContainer{AudioSource::system, std::chrono::microseconds(32'000), {7, 0}}));
    kit::runPostedUntilDone(audio.stop());
    // Stopping adds one method call to the log and leaves the single listen as it was.
    EXPECT_EQ(native->listens, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"listen", "start", "stop"}));
}

// Nothing handles the event channel here. A refused listen goes to the stream as an error, so what
// fails start() is the method's own reply.
TEST(ZynSystemAudioTest, AnErrorReplyFailsStartWithThePluginsCodeAndMessage) {
    kit::EngineInstance engine;
    kit::MethodChannel(engine.binaryMessenger(), kChannel).setMethodCallHandler([](panecraft::MethodCall) -> QCoro::Task<Value> {
        // The co_return after the throw is never reached, but it makes the lambda a coroutine, so
        // the exception is kept in the task rather than thrown out of the call.
        throw kit::PlatformException("UNSUPPORTED_OS_VERSION", "Minimum supported macOS version: 14.2.");
        co_return Value();
    });
    try {
        kit::runPostedUntilDone(ZynSystemAudio(engine).start());
        // Without this, a start that succeeded would skip the catch block and the test would pass.
        ADD_FAILURE() << "start did not fail";
    } catch (const kit::PlatformException& error) {
        EXPECT_EQ(error.code(), "UNSUPPORTED_OS_VERSION");
        EXPECT_EQ(error.errorMessage(), std::optional<std::string>("Minimum supported macOS version: 14.2."));
    }
}

TEST(ZynSystemAudioTest, EachEngineKeepsItsOwnReplaceableImplementation) {
    struct Fake : ZynSystemAudioPlatform {
        QCoro::Task<kit::Stream<AudioContainer>> start() override { co_return kit::Stream<AudioContainer>::value(AudioContainer{}); }
        QCoro::Task<> stop() override { co_return; }
    };
    // Two engines, so that replacing the implementation of one can be seen to leave the other
    // alone.
    kit::EngineInstance first, second;
    ZynSystemAudioPlatform& made = ZynSystemAudioPlatform::instance(first);
    EXPECT_EQ(&made, &ZynSystemAudioPlatform::instance(first));
    // The pointer form of dynamic_cast gives null for another type instead of throwing.
    EXPECT_NE(dynamic_cast<ZynSystemAudioMethodChannel*>(&made), nullptr);
    auto fake = std::make_shared<Fake>();
    // Nothing has asked the second engine for its implementation yet, so the fake is in place
    // before a default would be made.
    ZynSystemAudioPlatform::setInstance(second, fake);
    EXPECT_EQ(&ZynSystemAudioPlatform::instance(second), fake.get());
    EXPECT_NE(&ZynSystemAudioPlatform::instance(first), fake.get());
}

}  // namespace
}  // namespace zyn
