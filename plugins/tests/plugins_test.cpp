/*
 * Checks system-audio capture, the recorder and the permission plug-in against a FakeAudioBackend,
 * from error texts and timestamp arithmetic up to the replies on the channels. The SystemAudio
 * tests call the class directly, while the plug-in tests mostly go through an EngineInstance,
 * sending calls from the UI messenger and running posted work until the reply is there. Events
 * reach a listener only as posted work, so a test pumps between feeding audio and counting what
 * arrived. Unless a case changes them, the fake's defaults hold: speakers.monitor is the system
 * audio and room.monitor the microphone.
 */
#include "plugins/audio_recorder/audio_recorder_plugin.h"
#include "plugins/native_plugins.h"
#include "plugins/pulse/testing/fake_audio_backend.h"
#include "plugins/zyn_permissions/zyn_permissions_plugin.h"
#include "plugins/zyn_system_audio/audio_event.h"
#include "plugins/zyn_system_audio/system_audio.h"
#include "plugins/zyn_system_audio/system_audio_error.h"
#include "plugins/zyn_system_audio/zyn_system_audio_plugin.h"

#include "kit/async/wait.h"
#include "kit/engine/engine_instance.h"
#include "kit/engine/event_channel.h"
#include "kit/engine/method_channel.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <pulse/def.h>

#include <limits>
#include <thread>

namespace quillane::plugins {
namespace {

using Case = SystemAudioError::Case;
using panecraft::Value;

// Runs the work queued on this thread. One posted event may post the next, so a single pass is not
// enough for a message that crosses several steps. The passes follow each other without waiting,
// so nothing that depends on a timer or on another thread is waited for.
void pump(int passes = 30) {
    for (int i = 0; i < passes; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Two whole frames of two bytes each. Tests pass a size of 1 or 3 with the same data to cut a
// frame in half.
const std::vector<std::uint8_t> kFrames{1, 2, 3, 4};

TEST(SystemAudioErrorTest, EveryCaseHasItsCodeAndText) {
    // Element 0 is printed as "main", so this address reads sOut/glob/main in the two texts that
    // carry an address.
    const PropertyAddress sOut{fourCharCode("sOut"), fourCharCode("glob"), 0};
    const struct {
        SystemAudioError error;
        const char* code;
        const char* text;
    } cases[] = {
        {SystemAudioError::withStatus(Case::processTapCreation, -50), "PROCESS_TAP_CREATION_FAILED", "Process tap creation failed with error -50."},
        {SystemAudioError::withStatus(Case::aggregateDeviceCreation, 1), "AGGREGATE_DEVICE_CREATION_FAILED", "Failed to create aggregate device: 1."},
        {SystemAudioError::withStatus(Case::ioProcCreation, 2), "IO_PROC_CREATION_FAILED", "Failed to create device I/O proc: 2."},
        {SystemAudioError::withStatus(Case::audioDeviceStart, 6), "AUDIO_DEVICE_START_FAILED", "Failed to start audio device: 6."},
        {SystemAudioError::withStatus(Case::audioDeviceStop, 15), "AUDIO_DEVICE_STOP_FAILED", "Failed to stop audio device: 15."},
        {SystemAudioError::withStatus(Case::ioProcDestruction, 3), "IO_PROC_DESTRUCTION_FAILED", "Failed to destroy device I/O proc: 3."},
        {SystemAudioError::withStatus(Case::aggregateDeviceDestruction, 4), "AGGREGATE_DEVICE_DESTRUCTION_FAILED", "Failed to destroy aggregate device: 4."},
        {SystemAudioError::withStatus(Case::audioTapDestruction, 5), "AUDIO_TAP_DESTRUCTION_FAILED", "Failed to destroy audio tap: 5."},
        {SystemAudioError::withAddress(Case::dataSizeRead, sOut, 14), "DATA_SIZE_READ_FAILED", "Error reading data size for sOut/glob/main: 14."},
        {SystemAudioError::withAddress(Case::dataRead, sOut, -50), "DATA_READ_FAILED", "Error reading data for sOut/glob/main: -50."},
        {SystemAudioError::unsupportedOSVersion("14.2"), "UNSUPPORTED_OS_VERSION", "Minimum supported macOS version: 14.2."},
        {SystemAudioError::of(Case::sourceFormatCreation), "SOURCE_FORMAT_CREATION_FAILED", "Failed to create source AVAudioFormat."},
        {SystemAudioError::of(Case::targetFormatCreation), "TARGET_FORMAT_CREATION_FAILED", "Failed to create target AVAudioFormat."},
        {SystemAudioError::of(Case::converterCreation), "CONVERTER_CREATION_FAILED", "Could not create AVAudioConverter."},
        {SystemAudioError::of(Case::pcmBufferCreation), "PCM_BUFFER_CREATION_FAILED", "Failed to create PCM buffer from tap data."},
        {SystemAudioError::of(Case::destinationBufferAllocation), "DESTINATION_BUFFER_ALLOCATION_FAILED", "Couldn't allocate destination buffer."},
        {SystemAudioError::of(Case::channelDataRetrieval), "CHANNEL_DATA_RETRIEVAL_FAILED", "Could not retrieve audio channel data."},
        {SystemAudioError::of(Case::onlySupportedForSystemObject), "ONLY_SUPPORTED_FOR_SYSTEM_OBJECT", "Only supported for the system object."},
    };
    // description() and message() are two ways to the same text, so both are compared with the one
    // expected string.
    for (const auto& c : cases) {
        EXPECT_STREQ(c.error.errorCode(), c.code);
        EXPECT_EQ(c.error.description(), c.text);
        EXPECT_EQ(c.error.message().toStdString(), c.text);
    }
}

TEST(SystemAudioErrorTest, AddressTextsEndAtTheFirstZeroByte) {
    // The blank that pads "uid " to four characters is kept in the text.
    EXPECT_EQ(describeAddress({fourCharCode("uid "), fourCharCode("glob"), 0}), "uid /glob/main");
    // An element other than 0 has no name: its part stays empty, but the slash before it remains.
    EXPECT_EQ(describeAddress({fourCharCode("sOut"), fourCharCode("glob"), 1}), "sOut/glob/");
    // The bytes are 'A', 0, 'B', 'C'. The text stops at the zero, so the two letters after it are
    // lost.
    EXPECT_EQ(fourCharString(0x41004243), "A");
    EXPECT_EQ(fourCharString(0), "");
}

TEST(AudioEventTest, TicksBecomeMicrosecondsWithBothDivisionsTruncatingAndAWideProduct) {
    // 24,000,000 × 125 / 3 is 1,000,000,000 ns, and dividing by 1,000 gives 1,000,000 µs.
    EXPECT_EQ(ticksToMicroseconds(24'000'000, 125, 3), 1'000'000u);
    // 1,999 ns is 1.999 µs and is cut to 1, not rounded to 2.
    EXPECT_EQ(ticksToMicroseconds(1'999, 1, 1), 1u);
    // 2^62 × 8 leaves 64 bits; the result must not wrap.
    EXPECT_EQ(ticksToMicroseconds(std::uint64_t(1) << 62, 8, 8), (std::uint64_t(1) << 62) / 1000);
    // Here even the result is too large: about 2^96 ns is still far above 64 bits after the
    // division by 1,000. The answer stays at the maximum instead of keeping the low bits.
    const auto max = std::numeric_limits<std::uint64_t>::max();
    EXPECT_EQ(ticksToMicroseconds(max, std::numeric_limits<std::uint32_t>::max(), 1), max);
}

TEST(AudioEventTest, TheFirstBufferOfEitherSourceSetsTheOriginEvenWhenDropped) {
    CaptureOrigin origin;
    // A hole sets the origin and gives no event.
    EXPECT_FALSE(audioEventFromBuffer(origin, AudioEventSource::mic, nullptr, 64, 5'000'000));
    EXPECT_TRUE(origin.isSet());
    // The hole at 5,000,000 ns is the origin, so this buffer lies 1,500,999 ns after it, which is
    // cut to 1,500 µs. Had the dropped buffer not counted, the timestamp would be 0.
    const auto system = audioEventFromBuffer(origin, AudioEventSource::system, kFrames.data(), 4, 6'500'999);
    ASSERT_TRUE(system);
    EXPECT_EQ(*system, (AudioEvent{AudioEventSource::system, 1'500, kFrames}));
    // The other stream's clock behind the origin: 0, not a wrapped difference.
    EXPECT_EQ(audioEventFromBuffer(origin, AudioEventSource::mic, kFrames.data(), 4, 4'000'000)->timestamp, 0u);
    // No whole frame: nothing; a trailing half frame is left out.
    EXPECT_FALSE(audioEventFromBuffer(origin, AudioEventSource::mic, kFrames.data(), 1, 7'000'000));
    EXPECT_EQ(audioEventFromBuffer(origin, AudioEventSource::mic, kFrames.data(), 3, 7'000'000)->data.size(), 2u);
    // Without the reset, the buffer at 9,000,000 would be 4,000 µs after the old origin. With it,
    // that buffer becomes the origin itself.
    origin.reset();
    EXPECT_EQ(audioEventFromBuffer(origin, AudioEventSource::mic, kFrames.data(), 4, 9'000'000)->timestamp, 0u);
}

TEST(AudioEventTest, TheChannelMapHasExactlyTheThreeEntries) {
    const Value value = toValue(AudioEvent{AudioEventSource::mic, 1'500'000, kFrames});
    // Whole maps are compared, so an additional key fails the test just as a missing one does.
    EXPECT_EQ(value, Value(panecraft::ValueMap{{"source", "mic"}, {"timestamp", 1'500'000}, {"data", kFrames}}));
}

// Collects events from whichever thread feeds the fake. The handler keeps a pointer to this
// object, so it must stay alive as long as a capture can still call it. Tests read events without
// the lock, which holds only when no feed is running at that moment.
struct Captured {
    std::mutex mutex;
    std::vector<AudioEvent> events;
    SystemAudio::AudioDataHandler handler() {
        return [this](AudioEvent event) {
            std::lock_guard guard(mutex);
            events.push_back(std::move(event));
        };
    }
};

TEST(SystemAudioTest, StartRecordsTheDefaultSinksMonitorAndTheDefaultSourceOnce) {
    auto backend = std::make_shared<FakeAudioBackend>();
    Captured captured;
    SystemAudio audio(backend);
    audio.start(captured.handler());
    EXPECT_TRUE(audio.capturing());
    // openRecordings() keeps the opening order, so this also fixes that the system recording is
    // opened before the microphone.
    EXPECT_EQ(backend->openRecordings(), (std::vector<std::string>{"speakers.monitor", "room.monitor"}));
    audio.start(captured.handler());
    EXPECT_EQ(backend->openRecordings().size(), 2u) << "a second start opens nothing";

    // Feeds from a second thread, as a server would. The microphone comes first and sets the
    // origin at 1,000,000 ns, so the system buffer at 3,000,000 ns gets 2,000 µs: both sources
    // share one origin.
    std::thread reader([&] {
        backend->feed("room.monitor", kFrames.data(), 4, 1'000'000);
        backend->feed("speakers.monitor", kFrames.data(), 4, 3'000'000);
    });
    // After the join no other thread touches captured, so the checks below need no lock.
    reader.join();
    ASSERT_EQ(captured.events.size(), 2u);
    EXPECT_EQ(captured.events[0], (AudioEvent{AudioEventSource::mic, 0, kFrames}));
    EXPECT_EQ(captured.events[1], (AudioEvent{AudioEventSource::system, 2'000, kFrames}));

    audio.invalidate();
    EXPECT_FALSE(audio.capturing());
    EXPECT_TRUE(backend->openRecordings().empty());
    // feed() returns the number of recordings it reached; 0 shows that the callback is gone and
    // not merely ignored.
    EXPECT_EQ(backend->feed("room.monitor", kFrames.data(), 4, 4'000'000), 0);
    // A new capture counts from its own first buffer.
    audio.start(captured.handler());
    // Counted from the first capture's origin at 1,000,000 ns this would be 8,000 µs.
    backend->feed("speakers.monitor", kFrames.data(), 4, 9'000'000);
    EXPECT_EQ(captured.events.back().timestamp, 0u);
}

TEST(SystemAudioTest, AFailedStartReportsItsStepAndLeavesNothingRecording) {
    const BackendError refused{PA_ERR_CONNECTIONREFUSED, "Connection refused"};
    const BackendError denied{PA_ERR_ACCESS, "Access denied"};
    // The rows follow the order of the steps in start(): connect, read the defaults, find the
    // sink's monitor, open the system recording, open the microphone. A query that fails gives
    // DATA_SIZE_READ_FAILED with the server's number, such as 8 for PA_ERR_TIMEOUT. A query that
    // succeeds with an empty answer gives DATA_READ_FAILED with 5. The address in the text tells
    // which query it was: sOut for the default sink, uid for its monitor.
    const struct {
        const char* name;
        std::function<void(FakeAudioBackend&)> setUp;
        const char* code;  // nullptr: the microphone's own error
        std::string text;
    } cases[] = {
        {"server unreachable", [&](FakeAudioBackend& b) { b.connectFailure = refused; }, "AUDIO_DEVICE_START_FAILED", "Failed to start audio device: 6."},
        {"server info fails", [&](FakeAudioBackend& b) { b.defaultsFailure = BackendError{PA_ERR_TIMEOUT, "Timeout"}; }, "DATA_SIZE_READ_FAILED", "Error reading data size for sOut/glob/main: 8."},
        {"no default sink", [](FakeAudioBackend& b) { b.defaults.defaultSink.clear(); }, "DATA_READ_FAILED", "Error reading data for sOut/glob/main: 5."},
        {"sink query fails", [&](FakeAudioBackend& b) { b.monitorFailure = denied; }, "DATA_SIZE_READ_FAILED", "Error reading data size for uid /glob/main: 1."},
        {"no monitor", [](FakeAudioBackend& b) { b.monitors.clear(); }, "DATA_READ_FAILED", "Error reading data for uid /glob/main: 5."},
        {"system refused", [&](FakeAudioBackend& b) { b.recordFailures["speakers.monitor"] = denied; }, "PROCESS_TAP_CREATION_FAILED", "Process tap creation failed with error 1."},
        {"microphone refused", [&](FakeAudioBackend& b) { b.recordFailures["room.monitor"] = denied; }, nullptr, "Access denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto backend = std::make_shared<FakeAudioBackend>();
        // The fake's answers are plain fields, so they are set before anything calls the backend.
        c.setUp(*backend);
        SystemAudio audio(backend);
        Captured captured;
        try {
            audio.start(captured.handler());
            ADD_FAILURE() << "start did not fail";
        } catch (const SystemAudioError& error) {
            // code is null in the microphone's row. Testing it first keeps a wrongly typed error
            // from building a std::string out of a null pointer and turns it into a failed check.
            EXPECT_TRUE(c.code && std::string(error.errorCode()) == c.code) << error.errorCode();
            EXPECT_EQ(error.description(), c.text);
        } catch (const AudioStartError& error) {
            // Only the microphone's refusal arrives as this type. It has no code of its own and
            // carries the server's text unchanged.
            EXPECT_EQ(c.code, nullptr);
            EXPECT_EQ(error.message().toStdString(), c.text);
        }
        EXPECT_FALSE(audio.capturing());
        EXPECT_TRUE(backend->openRecordings().empty()) << "the system recording opened first is closed again";
        // In the microphone's row speakers.monitor had already been opened when start() failed, so
        // this feed would reach a recording that was left behind.
        EXPECT_EQ(backend->feed("speakers.monitor", kFrames.data(), 4, 1), 0);
        EXPECT_TRUE(captured.events.empty());
    }
}

TEST(SystemAudioTest, AFailingTeardownStillEndsEveryRecordingAndReportsTheFirstFailure) {
    auto backend = std::make_shared<FakeAudioBackend>();
    // Only the microphone's disconnect reports a failure. The fake removes a recording even then,
    // so an entry left in openRecordings() would be one that the teardown never got to.
    backend->disconnectFailures["room.monitor"] = BackendError{PA_ERR_BADSTATE, "Bad state"};
    Captured captured;
    SystemAudio audio(backend);
    audio.start(captured.handler());
    try {
        audio.invalidate();
        ADD_FAILURE() << "invalidate did not fail";
    } catch (const SystemAudioError& error) {
        EXPECT_STREQ(error.errorCode(), "AUDIO_DEVICE_STOP_FAILED");
        EXPECT_EQ(error.description(), "Failed to stop audio device: 15.");
    }
    // The exception must not leave the object in the capturing state, or the start() further down
    // would open nothing, as a second start does.
    EXPECT_FALSE(audio.capturing());
    EXPECT_TRUE(backend->openRecordings().empty()) << "the step after the failing one still ran";
    // The second capture is to end without the failure set for the first.
    backend->disconnectFailures.clear();
    audio.start(captured.handler());
    EXPECT_TRUE(audio.capturing());
}

// One engine with the system-audio plug-in over a fake server, and the UI side's channels.
struct PluginEngine {
    // Takes the server from outside so that two engines can share one. Registration happens in the
    // body because it needs both members: the engine for the registrar and the backend to pass on.
    explicit PluginEngine(std::shared_ptr<FakeAudioBackend> server) : backend(std::move(server)) {
        auto registrar = engine.registrarForPlugin("zyn_system_audio");
        ZynSystemAudioPlugin::registerWithRegistrar(registrar, backend);
    }
    Value invoke(const std::string& method) {
        // Sends the call from the UI side and runs posted work until its reply is there. An error
        // reply comes out as kit::PlatformException and an unknown method as
        // kit::MissingPluginException. Each call carries an argument map, which the plug-in has to
        // accept though its methods use none of it.
        return kit::runPostedUntilDone(kit::MethodChannel(engine.uiMessenger(), kSystemAudioChannel).invokeMethod(method, Value(panecraft::ValueMap{{"ignored", 1}})));
    }
    // Appends to the caller's vector by reference, so declare the vector before the subscription
    // and keep it while events can arrive. The native side learns of the listener through a
    // message: call pump() before feeding, or the event finds no sink.
    kit::Subscription listen(std::vector<Value>& into) {
        return kit::EventChannel(engine.uiMessenger(), kSystemAudioEventChannel)
            .receiveBroadcastStream()
            .listen([&into](const Value& event) { into.push_back(event); });
    }

    // Declared before the engine, so it is destroyed after it and is still held here while the
    // engine takes its plug-in down.
    std::shared_ptr<FakeAudioBackend> backend;
    kit::EngineInstance engine;
};

TEST(ZynSystemAudioPluginTest, AnswersStartAndStopAndOnlyThoseExactNames) {
    PluginEngine plugin(std::make_shared<FakeAudioBackend>());
    EXPECT_EQ(plugin.invoke("stop"), Value()) << "stop while idle";
    EXPECT_EQ(plugin.invoke("start"), Value());
    EXPECT_EQ(plugin.invoke("start"), Value());
    // The second start was answered like the first, yet there are still two recordings and not
    // four.
    EXPECT_EQ(plugin.backend->openRecordings().size(), 2u);
    // Names are compared with their case: "Start" is as unknown as "pause".
    for (const char* other : {"Start", "STOP", "pause"}) EXPECT_THROW(plugin.invoke(other), kit::MissingPluginException) << other;
    EXPECT_EQ(plugin.invoke("stop"), Value());
    EXPECT_TRUE(plugin.backend->openRecordings().empty());
}

TEST(ZynSystemAudioPluginTest, ErrorsBecomeRepliesWithTheirCodeAndMessage) {
    // The microphone's refusal has no code of its own, so the plug-in replies UNKNOWN_START_ERROR
    // with the server's text. The other two rows keep the code and text of their SystemAudioError.
    const struct {
        std::function<void(FakeAudioBackend&)> setUp;
        const char* method;
        const char* code;
        const char* message;
    } cases[] = {
        {[](FakeAudioBackend& b) { b.connectFailure = BackendError{PA_ERR_CONNECTIONREFUSED, "Connection refused"}; }, "start", "AUDIO_DEVICE_START_FAILED", "Failed to start audio device: 6."},
        {[](FakeAudioBackend& b) { b.recordFailures["room.monitor"] = BackendError{PA_ERR_ACCESS, "Access denied"}; }, "start", "UNKNOWN_START_ERROR", "Access denied"},
        {[](FakeAudioBackend& b) { b.disconnectFailures["speakers.monitor"] = BackendError{PA_ERR_BADSTATE, "Bad state"}; }, "stop", "AUDIO_DEVICE_STOP_FAILED", "Failed to stop audio device: 15."},
    };
    for (const auto& c : cases) {
        PluginEngine plugin(std::make_shared<FakeAudioBackend>());
        c.setUp(*plugin.backend);
        // Without a running capture, "stop" succeeds and never comes to the failing disconnect.
        if (std::string(c.method) == "stop") plugin.invoke("start");
        try {
            plugin.invoke(c.method);
            ADD_FAILURE() << c.code << " was not replied";
        } catch (const kit::PlatformException& error) {
            EXPECT_EQ(error.code(), c.code);
            EXPECT_EQ(error.errorMessage(), std::optional<std::string>(c.message));
            // A null value: the reply has no details beyond code and message.
            EXPECT_EQ(error.details(), Value());
        }
        EXPECT_TRUE(plugin.backend->openRecordings().empty()) << c.code;
        // In the last row the disconnect failure is still set in the fake. The stop succeeds all
        // the same, because no recording is left to disconnect.
        EXPECT_EQ(plugin.invoke("stop"), Value()) << "idle after the failure";
    }
}

TEST(ZynSystemAudioPluginTest, EventsReachOnlyTheLatestListenerBetweenListenAndCancel) {
    PluginEngine plugin(std::make_shared<FakeAudioBackend>());
    plugin.invoke("start");
    // Nobody listens yet, but this buffer still sets the origin at 100 ns. That is why the one fed
    // at 2,100 ns below gets 2 µs and not 0.
    plugin.backend->feed("speakers.monitor", kFrames.data(), 4, 100);
    pump();  // no listener yet: dropped
    std::vector<Value> first, second;
    auto firstListening = plugin.listen(first);
    // Lets the listen message arrive at the native side before the next feed.
    pump();
    plugin.backend->feed("room.monitor", kFrames.data(), 4, 2'100);
    pump();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0], Value(panecraft::ValueMap{{"source", "mic"}, {"timestamp", 2}, {"data", kFrames}}));

    auto secondListening = plugin.listen(second);  // replaces the native side's sink
    pump();
    plugin.backend->feed("speakers.monitor", kFrames.data(), 4, 3'100);
    pump();
    // The event went to the second listener alone, though the first was never cancelled.
    EXPECT_EQ(first.size(), 1u);
    EXPECT_EQ(second.size(), 1u);
    // The cancel is a message as well and takes effect with the pump below. The capture itself
    // goes on: the next feed still reaches a recording, but its event has no sink.
    secondListening.cancel();
    pump();
    plugin.backend->feed("speakers.monitor", kFrames.data(), 4, 4'100);
    pump();
    EXPECT_EQ(second.size(), 1u);
}

TEST(ZynSystemAudioPluginTest, OnlyTheStartingEngineGetsEventsAndShuttingItDownDropsPendingOnes) {
    auto backend = std::make_shared<FakeAudioBackend>();
    // Two engines over one server. Each has its own plug-in instance, so the start in one must not
    // send events to the listener of the other.
    PluginEngine capturing(backend), other(backend);
    std::vector<Value> capturingEvents, otherEvents;
    auto a = capturing.listen(capturingEvents);
    auto b = other.listen(otherEvents);
    pump();
    capturing.invoke("start");
    backend->feed("room.monitor", kFrames.data(), 4, 1);
    pump();
    EXPECT_EQ(capturingEvents.size(), 1u);
    EXPECT_TRUE(otherEvents.empty());

    // Posted, then the engine goes before they are delivered: its recordings end with it.
    backend->feed("room.monitor", kFrames.data(), 4, 2);
    // No pump between the feed and this call: the event is still queued when the engine shuts
    // down, so the count below stays 1 only if it is dropped.
    capturing.engine.shutDown();
    EXPECT_TRUE(backend->openRecordings().empty());
    pump();
    EXPECT_EQ(capturingEvents.size(), 1u);
    // The other engine still answers. It never started a capture, so its stop is the idle one.
    EXPECT_EQ(other.invoke("stop"), Value());
}

TEST(ZynSystemAudioPluginTest, EventsPostedBeforeAStopAreNotDeliveredAfterIt) {
    auto backend = std::make_shared<FakeAudioBackend>();
    kit::EngineInstance engine;
    // Built without a registrar so that stop and start can be called back to back. Through
    // invoke(), running posted work until the reply is there could deliver the queued event before
    // the stop takes effect, and the test would prove nothing.
    ZynSystemAudioPlugin plugin(backend);
    // Does by hand what a listen message does: gives the plug-in the sink it sends to.
    plugin.audioStreamHandler().onListen(Value(), kit::EventSink(engine.binaryMessenger(), kSystemAudioEventChannel));
    int delivered = 0;
    // Counts raw messages on the event channel without decoding them, since only their number
    // matters here.
    engine.uiMessenger().setMessageHandler(kSystemAudioEventChannel, [&](kit::ByteView, kit::BinaryReply) { ++delivered; });
    plugin.handleStart();
    backend->feed("room.monitor", kFrames.data(), 4, 1);
    pump();
    EXPECT_EQ(delivered, 1);
    backend->feed("room.monitor", kFrames.data(), 4, 2);
    plugin.handleStop();
    // The restart is what makes this case hard. By the time the queued event runs, the plug-in is
    // capturing again with the same sink, so checking only whether a capture is running would let
    // it through. The event has to be tied to the capture it came from.
    plugin.handleStart();
    pump();
    EXPECT_EQ(delivered, 1) << "the old capture's event is not the new one's";
    // Shows that the new capture does deliver, so the unchanged count above is not just a dead
    // channel.
    backend->feed("speakers.monitor", kFrames.data(), 4, 3);
    pump();
    EXPECT_EQ(delivered, 2);
}

// One engine with the recorder plug-in over a fake server, and the UI side's channels.
struct RecorderEngine {
    RecorderEngine() {
        auto registrar = engine.registrarForPlugin("audio_recorder");
        AudioRecorderPlugin::registerWithRegistrar(registrar, backend);
        listening = kit::EventChannel(engine.uiMessenger(), kAudioRecorderEventChannel)
                        .receiveBroadcastStream()
                        .listen([this](const Value& event) { events.push_back(event); });
        // Makes the listener known to the plug-in before a test starts a recording. Otherwise the
        // first state event could be sent while there is no sink.
        pump();
    }
    Value invoke(const std::string& method, panecraft::ValueMap arguments) {
        return kit::runPostedUntilDone(kit::MethodChannel(engine.uiMessenger(), kAudioRecorderChannel).invokeMethod(method, Value(std::move(arguments))));
    }
    // For calls that need only the id. "startStream" works with it too, as settings that are left
    // out are accepted.
    Value invoke(const std::string& method, std::int64_t id) { return invoke(method, panecraft::ValueMap{{"id", id}}); }
    // The events since the last call.
    std::vector<Value> take() {
        // Pump first, so that events still queued count for this call and not for the next. The
        // exchange then empties the list, which lets each check compare the complete sequence
        // since the one before.
        pump();
        return std::exchange(events, {});
    }
    // Plays one read into the default source. It reaches whatever is open there, whichever
    // recording id that belongs to.
    void feed() { backend->feed("room.monitor", kFrames.data(), kFrames.size(), 1); }

    // Initialised before the constructor's body runs, which registers the plug-in with it. As the
    // first member it is also destroyed last, after the engine.
    std::shared_ptr<FakeAudioBackend> backend = std::make_shared<FakeAudioBackend>();
    kit::EngineInstance engine;
    std::vector<Value> events;
    kit::Subscription listening;
};

// The state travels as the integer value of the enum, so changing the order of RecorderState
// changes what the UI side receives.
Value stateEvent(std::int64_t id, RecorderState state) {
    return Value(panecraft::ValueMap{{"id", id}, {"state", static_cast<std::int64_t>(state)}});
}
// A chunk carries the bytes as they were fed and, unlike a system-audio event, no timestamp.
Value chunkEvent(std::int64_t id) { return Value(panecraft::ValueMap{{"id", id}, {"chunk", kFrames}}); }

TEST(AudioRecorderPluginTest, RecordsTheDefaultSourceAndPausingClosesItsStreamUntilResumed) {
    RecorderEngine recorder;
    EXPECT_EQ(recorder.invoke("stop", 7), Value()) << "stop while stopped";
    // A complete set of settings. Encoder, rate, channel count and a null device have the values
    // the recorder accepts; bitRate and autoGain are no reason to refuse.
    EXPECT_EQ(recorder.invoke("startStream", panecraft::ValueMap{{"id", 7}, {"encoder", "pcm16bits"}, {"sampleRate", 16000}, {"numChannels", 1},
                                                                  {"bitRate", 128000}, {"autoGain", true}, {"device", Value()}}),
              Value());
    EXPECT_EQ(recorder.backend->openRecordings(), std::vector<std::string>{"room.monitor"});
    recorder.feed();
    EXPECT_EQ(recorder.take(), (std::vector<Value>{stateEvent(7, RecorderState::record), chunkEvent(7)}));

    recorder.invoke("pause", 8);  // not the current recording: nothing happens
    recorder.invoke("resume", 7);  // already recording
    EXPECT_EQ(recorder.backend->openRecordings().size(), 1u);
    EXPECT_TRUE(recorder.take().empty());

    // The second pause changes nothing: the check below expects a single pause event for both
    // calls.
    recorder.invoke("pause", 7);
    recorder.invoke("pause", 7);
    // Pausing closes the stream instead of discarding its reads, so the feed after this reaches no
    // recording and yields no chunk.
    EXPECT_TRUE(recorder.backend->openRecordings().empty());
    recorder.feed();
    EXPECT_EQ(recorder.take(), std::vector<Value>{stateEvent(7, RecorderState::pause)});

    // Resuming opens a new recording of the source and reports the record state again under the
    // same id.
    recorder.invoke("resume", 7);
    recorder.feed();
    recorder.invoke("stop", 7);
    recorder.feed();  // nothing records any more
    EXPECT_EQ(recorder.take(), (std::vector<Value>{stateEvent(7, RecorderState::record), chunkEvent(7), stateEvent(7, RecorderState::stop)}));
    EXPECT_TRUE(recorder.backend->openRecordings().empty());
    EXPECT_EQ(recorder.invoke("resume", 7), Value()) << "a stopped recording does not resume";
    EXPECT_TRUE(recorder.backend->openRecordings().empty());
    EXPECT_THROW(recorder.invoke("Start", 7), kit::MissingPluginException);
}

TEST(AudioRecorderPluginTest, AStartWhileARecordingIsOpenStopsThatOneFirst) {
    // A paused recording has no open stream but is still the current one. Starting another must
    // report its stop too, so both states are tried.
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "recording");
        RecorderEngine recorder;
        recorder.invoke("startStream", 1);
        if (paused) recorder.invoke("pause", 1);
        // Throws away the record event, and the pause event if there is one, so that the next
        // take() shows only what the second start causes.
        recorder.take();
        recorder.invoke("startStream", 2);
        recorder.feed();
        // The order matters to the UI side: the old id ends before the new one begins, and the
        // chunk belongs to the new id alone.
        EXPECT_EQ(recorder.take(), (std::vector<Value>{stateEvent(1, RecorderState::stop), stateEvent(2, RecorderState::record), chunkEvent(2)}));
        EXPECT_EQ(recorder.backend->openRecordings().size(), 1u);
        recorder.invoke("stop", 1);  // the old id no longer stops anything
        EXPECT_EQ(recorder.backend->openRecordings().size(), 1u);
    }
}

TEST(AudioRecorderPluginTest, RefusesWhatItCannotRecordAndRepliesTheServersFailures) {
    const BackendError refused{PA_ERR_CONNECTIONREFUSED, "Connection refused"};
    // The first four rows each break one setting, which the message names in brackets; the fifth
    // lacks the id. These are refused for their arguments. The last three have valid arguments and
    // get RECORD_START_FAILED, with the server's text or, for an empty default source, the
    // recorder's own.
    const struct {
        const char* name;
        panecraft::ValueMap arguments;
        std::function<void(FakeAudioBackend&)> setUp;
        const char* code;
        std::string message;
    } cases[] = {
        {"another encoder", {{"id", 1}, {"encoder", "aacLc"}}, {}, "UNSUPPORTED_CONFIG", "Only 16-bit PCM at 16000 Hz, mono, from the default input can be recorded (encoder)."},
        {"another rate", {{"id", 1}, {"sampleRate", 44100}}, {}, "UNSUPPORTED_CONFIG", "Only 16-bit PCM at 16000 Hz, mono, from the default input can be recorded (sampleRate)."},
        {"stereo", {{"id", 1}, {"numChannels", 2}}, {}, "UNSUPPORTED_CONFIG", "Only 16-bit PCM at 16000 Hz, mono, from the default input can be recorded (numChannels)."},
        {"a named device", {{"id", 1}, {"device", "hw:1"}}, {}, "UNSUPPORTED_CONFIG", "Only 16-bit PCM at 16000 Hz, mono, from the default input can be recorded (device)."},
        {"no id", {{"sampleRate", 16000}}, {}, "INVALID_ARGUMENTS", "The recording's id is missing."},
        {"no server", {{"id", 1}}, [&](FakeAudioBackend& b) { b.connectFailure = refused; }, "RECORD_START_FAILED", "Connection refused"},
        {"no input", {{"id", 1}}, [](FakeAudioBackend& b) { b.defaults.defaultSource.clear(); }, "RECORD_START_FAILED", "The sound server has no input device."},
        {"refused source", {{"id", 1}}, [](FakeAudioBackend& b) { b.recordFailures["room.monitor"] = BackendError{PA_ERR_ACCESS, "Access denied"}; }, "RECORD_START_FAILED", "Access denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderEngine recorder;
        // Rows that fail by their arguments have an empty setUp, and calling an empty
        // std::function throws.
        if (c.setUp) c.setUp(*recorder.backend);
        try {
            recorder.invoke("startStream", c.arguments);
            ADD_FAILURE() << "started";
        } catch (const kit::PlatformException& error) {
            EXPECT_EQ(error.code(), c.code);
            EXPECT_EQ(error.errorMessage(), std::optional<std::string>(c.message));
        }
        EXPECT_TRUE(recorder.backend->openRecordings().empty());
        // A refused start must leave no trace on the event channel, as a record state without a
        // later stop would make the UI side believe in a recording.
        EXPECT_TRUE(recorder.take().empty()) << "no state was reported";
    }
}

TEST(AudioRecorderPluginTest, AFailingDisconnectIsRepliedAfterTheRecordingHasStopped) {
    RecorderEngine recorder;
    recorder.invoke("startStream", 3);
    // Set after the start, since only the disconnect looks it up.
    recorder.backend->disconnectFailures["room.monitor"] = BackendError{PA_ERR_BADSTATE, "Bad state"};
    try {
        recorder.invoke("stop", 3);
        ADD_FAILURE() << "stopped without the failure";
    } catch (const kit::PlatformException& error) {
        EXPECT_EQ(error.code(), "RECORD_STOP_FAILED");
        EXPECT_EQ(error.errorMessage(), std::optional<std::string>("Bad state"));
    }
    // The stop state is reported although the reply is an error, so a listener that follows only
    // the events still sees the recording end.
    EXPECT_EQ(recorder.take(), (std::vector<Value>{stateEvent(3, RecorderState::record), stateEvent(3, RecorderState::stop)}));
    EXPECT_TRUE(recorder.backend->openRecordings().empty());
}

TEST(ZynPermissionsPluginTest, GrantsWhereTheSourceExistsAndRequestsAnswerAsChecks) {
    // Expected replies as integers: 0 where the source is there, 1 where it is not. Each
    // permission looks at its own source, so a missing default source leaves system audio at 0,
    // and a missing sink or monitor leaves the microphone at 0. Only an unreachable server turns
    // both to 1. A sink whose monitor is empty and a monitor query that fails give the same
    // answer.
    const struct {
        const char* name;
        std::function<void(FakeAudioBackend&)> setUp;
        std::int64_t microphone;
        std::int64_t systemAudio;
    } cases[] = {
        {"both sources", [](FakeAudioBackend&) {}, 0, 0},
        {"no server", [](FakeAudioBackend& b) { b.connectFailure = BackendError{PA_ERR_CONNECTIONREFUSED, "refused"}; }, 1, 1},
        {"no default source", [](FakeAudioBackend& b) { b.defaults.defaultSource.clear(); }, 1, 0},
        {"no default sink", [](FakeAudioBackend& b) { b.defaults.defaultSink.clear(); }, 0, 1},
        {"sink without monitor", [](FakeAudioBackend& b) { b.monitors.clear(); }, 0, 1},
        {"sink query fails", [](FakeAudioBackend& b) { b.monitorFailure = BackendError{PA_ERR_TIMEOUT, "Timeout"}; }, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto backend = std::make_shared<FakeAudioBackend>();
        c.setUp(*backend);
        kit::EngineInstance engine;
        auto registrar = engine.registrarForPlugin("zyn_permissions");
        ZynPermissionsPlugin::registerWithRegistrar(registrar, backend);
        const kit::MethodChannel channel(engine.uiMessenger(), kPermissionsChannel);
        const auto ask = [&](const char* method) { return kit::runPostedUntilDone(channel.invokeMethod(method)); };
        EXPECT_EQ(ask("checkMicrophonePermission"), Value(c.microphone));
        // Without a permissions file there is nothing to ask for, so the request repeats the
        // answer of the check.
        EXPECT_EQ(ask("requestMicrophonePermission"), Value(c.microphone));
        EXPECT_EQ(ask("checkSystemAudioPermission"), Value(c.systemAudio));
        EXPECT_EQ(ask("requestSystemAudioPermission"), Value(c.systemAudio));
    }
}

TEST(ZynPermissionsPluginTest, SettingsAnswerWithoutAPageAndOtherNamesAreNotImplemented) {
    kit::EngineInstance engine;
    auto registrar = engine.registrarForPlugin("zyn_permissions");
    ZynPermissionsPlugin::registerWithRegistrar(registrar, std::make_shared<FakeAudioBackend>());
    const kit::MethodChannel channel(engine.uiMessenger(), kPermissionsChannel);
    // The two settings calls differ in their reply: this one gives null, the microphone's gives
    // true.
    EXPECT_EQ(kit::runPostedUntilDone(channel.invokeMethod("openSystemAudioSettings")), Value());
    EXPECT_EQ(kit::runPostedUntilDone(channel.invokeMethod("openMicrophoneSettings")), Value(true));
    for (const char* other : {"checkmicrophonepermission", "openSettings"})
        EXPECT_THROW(kit::runPostedUntilDone(channel.invokeMethod(other)), kit::MissingPluginException) << other;
}

// A permissions file decides over the sources: each check reads it again, a request grants only
// from "canAsk" (and writes it), a key the file lacks or cannot name falls back to the source.
TEST(ZynPermissionsPluginTest, APermissionsFileDecidesEachCheckAndARequestFromCanAskGrants) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("permissions.json"));
    // Replaces the whole file; truncating keeps the end of a longer text from staying behind a
    // shorter one. The QFile closes when the lambda returns, so the content is written out before
    // the plug-in reads it. A failed ASSERT leaves only the lambda, not the test.
    const auto write = [&](const char* json) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(json);
    };
    auto backend = std::make_shared<FakeAudioBackend>();
    backend->defaults.defaultSink.clear();  // the source alone: microphone 0, system audio 1
    kit::EngineInstance engine;
    auto registrar = engine.registrarForPlugin("zyn_permissions");
    // The file does not exist yet at this point, which is fine because it is read at each check
    // and not at registration.
    ZynPermissionsPlugin::registerWithRegistrar(registrar, backend, path);
    const kit::MethodChannel channel(engine.uiMessenger(), kPermissionsChannel);
    const auto ask = [&](const char* method) { return kit::runPostedUntilDone(channel.invokeMethod(method)); };

    // From the file, granted is 0, denied 1, canAsk 2 and a restricted microphone 3. The first row
    // overrules both sources: the microphone is denied though its source exists, and system audio
    // granted though there is no sink. In the third row system audio has no key and gets the
    // source's 1. In the fourth "restricted?" is no known state, so the microphone falls back to
    // 0, and "restricted" for system audio answers 1, the same as its source alone. Text that is
    // not JSON leaves both to the sources.
    const struct {
        const char* file;
        std::int64_t microphone, systemAudio;
    } checks[] = {
        {R"({"microphone":"denied","systemAudio":"granted"})", 1, 0},
        {R"({"microphone":"restricted","systemAudio":"canAsk"})", 3, 2},
        {R"({"microphone":"canAsk"})", 2, 1},
        {R"({"microphone":"restricted?","systemAudio":"restricted"})", 0, 1},
        {"not json", 0, 1},
    };
    for (const auto& c : checks) {
        SCOPED_TRACE(c.file);
        // The plug-in stays registered from row to row, so an answer remembered from the row
        // before would show up here.
        write(c.file);
        EXPECT_EQ(ask("checkMicrophonePermission"), Value(c.microphone));
        EXPECT_EQ(ask("checkSystemAudioPermission"), Value(c.systemAudio));
    }

    write(R"({"microphone":"denied","systemAudio":"canAsk"})");
    EXPECT_EQ(ask("requestMicrophonePermission"), Value(std::int64_t{1}));  // no prompt from denied
    EXPECT_EQ(ask("requestSystemAudioPermission"), Value(std::int64_t{0}));
    // The check reads the file again, so 0 here means that the grant was written and not only
    // replied.
    EXPECT_EQ(ask("checkSystemAudioPermission"), Value(std::int64_t{0}));
    // Writing the grant for system audio must keep the other key: the microphone is still denied.
    // Had the key been lost, the source would answer 0.
    EXPECT_EQ(ask("checkMicrophonePermission"), Value(std::int64_t{1}));
    write(R"({"microphone":"canAsk"})");
    EXPECT_EQ(ask("requestMicrophonePermission"), Value(std::int64_t{0}));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // simplified() turns line breaks and indentation into single blanks, so the layout of the
    // written JSON does not matter. The exact match also shows that no systemAudio key was added.
    EXPECT_EQ(QString::fromUtf8(written.readAll()).simplified(), QStringLiteral(R"({ "microphone": "granted" })"));
}

TEST(NativePluginsTest, RegistersTheClassesUnderThePluginTableNames) {
    kit::PluginRegistry registry;
    auto backend = std::make_shared<FakeAudioBackend>();
    // The plug-ins get their backend through this function. It returns the same object each time,
    // so the recordings of all three can be counted in one place below.
    registerNativePlugins(registry, [backend] { return backend; });
    kit::EngineInstance engine;
    for (const char* name : {"ZynSystemAudioPlugin", "ZynPermissionsPlugin", "AudioRecorderPlugin"}) {
        const auto registerPlugin = registry.find(name);
        // Stops the test at a missing name, since an empty function must not be called.
        ASSERT_TRUE(registerPlugin) << name;
        auto registrar = engine.registrarForPlugin(name);
        registerPlugin(registrar);
    }
    EXPECT_EQ(kit::runPostedUntilDone(kit::MethodChannel(engine.uiMessenger(), kPermissionsChannel).invokeMethod("checkSystemAudioPermission")), Value(0));
    EXPECT_EQ(kit::runPostedUntilDone(kit::MethodChannel(engine.uiMessenger(), kSystemAudioChannel).invokeMethod("start")), Value());
    EXPECT_EQ(backend->openRecordings().size(), 2u);
    EXPECT_EQ(kit::runPostedUntilDone(kit::MethodChannel(engine.uiMessenger(), kAudioRecorderChannel).invokeMethod("startStream", Value(panecraft::ValueMap{{"id", 1}}))), Value());
    // The recorder opens room.monitor a second time beside the system-audio capture. The two
    // plug-ins share the server but neither closes nor reuses the other's recording.
    EXPECT_EQ(backend->openRecordings().size(), 3u);
}

}  // namespace
}  // namespace quillane::plugins
