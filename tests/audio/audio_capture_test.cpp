// System audio and the microphone recorded from a sound server of the test's own, through the
// real plug-ins registered with a real engine, the UI program's clients and the app's services.
#include "tests/support/pulse_daemon.h"

#include "plugins/native_plugins.h"
#include "plugins/pulse/testing/fake_audio_backend.h"

#include "ui/quillane/business_logic/microphone/microphone_service.h"
#include "ui/quillane/business_logic/microphone/microphone_use_cases.h"
#include "ui/quillane/business_logic/microphone/system_audio_service.h"
#include "ui/zyn_audio_recorder/audio_recorder.h"
#include "ui/zyn_permissions/permissions.h"
#include "ui/zyn_system_audio/zyn_system_audio_platform.h"

#include "kit/async/event_wait.h"
#include "kit/async/fake_clock.h"
#include "kit/async/wait.h"
#include "kit/engine/engine_instance.h"
#include "kit/engine/method_channel.h"
#include "kit/engine/platform_exception.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRegularExpression>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <tuple>

namespace quillane::testing {
namespace {

using std::chrono::microseconds;
using zyn::AudioContainer;
using zyn::AudioSource;

// An engine whose plug-ins come from the registry as the window shell registers them.
struct CaptureEngine {
    // By default the plug-ins talk to a real sound server. A test that wants to feed the sound
    // itself passes a function returning its fake backend.
    explicit CaptureEngine(std::function<std::shared_ptr<plugins::AudioBackend>()> backend = plugins::pulseAudioBackend) {
        plugins::registerNativePlugins(registry, std::move(backend));
        for (const char* name : {"ZynSystemAudioPlugin", "ZynPermissionsPlugin", "AudioRecorderPlugin"}) {
            auto registrar = engine.registrarForPlugin(name);
            // Looks the plug-in's registration function up by name and runs it at once on this
            // engine's registrar, so the channels answer as soon as the constructor is done.
            registry.find(name)(registrar);
        }
    }
    // Declared before the engine and therefore destroyed after it: the registry outlives the
    // plug-ins that it registered there.
    kit::PluginRegistry registry;
    kit::EngineInstance engine;
};

// The containers of one capture, by arrival.
struct Recording {
    std::vector<AudioContainer> containers;
    int errors = 0;
    kit::Subscription subscription;

    // The callbacks capture `this`, so a Recording must stay where it is while it listens.
    void listen(const kit::Stream<AudioContainer>& stream) {
        subscription = stream.listen([this](const AudioContainer& c) { containers.push_back(c); }, [this](std::exception_ptr) { ++errors; });
    }
    std::vector<AudioContainer> of(AudioSource source) const {
        std::vector<AudioContainer> out;
        for (const auto& c : containers)
            if (c.source == source) out.push_back(c);
        return out;
    }
    microseconds latest(AudioSource source) const {
        const auto list = of(source);
        // With no container yet the answer is -1, which is below any stamp the tests wait for, so
        // a wait such as `latest(...) >= 300 ms` keeps running until sound has arrived.
        return list.empty() ? microseconds(-1) : list.back().timestamp;
    }
};

// Runs the event loop while real sound arrives, until `done` holds or `limit` passes.
bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) { return kit::runEventsUntil(done, limit); }

// Joins the samples of the containers stamped at `from` or later. Containers are taken whole, so
// the first sample may lie a little after `from`: with stamps 480'000 and 512'000 and `from`
// 500'000, it begins at 512'000.
std::vector<std::int16_t> samplesOf(const std::vector<AudioContainer>& containers, microseconds from, std::size_t count) {
    std::vector<std::int16_t> samples;
    for (const auto& c : containers) {
        if (c.timestamp < from) continue;
        const std::size_t n = c.data.size() / 2;
        const std::size_t old = samples.size();
        samples.resize(old + n);
        // The data is a byte vector, so the samples are copied out as bytes instead of being read
        // through a cast pointer.
        std::memcpy(samples.data() + old, c.data.data(), n * 2);
        if (samples.size() >= count) break;
    }
    // Cuts off what the last container brought beyond `count`. When too little was recorded the
    // result is shorter, which is why callers check its size before measuring.
    samples.resize(std::min(samples.size(), count));
    return samples;
}

// Counts every recording on the server. The server belongs to this test, so that is the number the
// plug-ins hold open; the tone players are playback streams and don't appear in this list.
int ourRecordings(const PulseDaemon& daemon) {
    std::istringstream lines(daemon.pactl("list short source-outputs"));
    int count = 0;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) ++count;
    return count;
}

// A started sound server whose sinks render in short periods, so that a recording hears them at
// once.
class AudioCaptureTest : public ::testing::Test {
protected:
    explicit AudioCaptureTest(PulseDaemon::Sinks sinks = PulseDaemon::Sinks::steady) : daemon(sinks) {}
    void SetUp() override {
        daemon.useInThisProcess();
        std::string log;
        ASSERT_TRUE(daemon.start(&log)) << log;
    }
    PulseDaemon daemon;
};

TEST_F(AudioCaptureTest, BothSourcesCarryTheirTonesAtSixteenKilohertzOnOneClock) {
    // The two tones differ so that swapped sources would show: 1000 Hz on the speakers must come
    // back as system audio, 440 Hz in the room as the microphone.
    TonePlayer played(daemon.serverAddress(), "speakers", 1000);
    TonePlayer spoken(daemon.serverAddress(), "room", 440);
    ASSERT_TRUE(played.playing()) << played.error();
    ASSERT_TRUE(spoken.playing()) << spoken.error();
    CaptureEngine capture;
    const zyn::ZynSystemAudio audio(capture.engine);
    Recording recording;
    recording.listen(kit::runPostedUntilDone(audio.start()));
    // The checks below look at two seconds from each source's own first stamp. Waiting until 2.6 s
    // leaves room for a source that begins up to 0.6 s after the capture's origin.
    const microseconds wanted(2'600'000);
    ASSERT_TRUE(runUntil([&] { return recording.latest(AudioSource::system) >= wanted && recording.latest(AudioSource::mic) >= wanted; },
                         std::chrono::seconds(15)))
        << recording.containers.size() << " containers";
    kit::runPostedUntilDone(audio.stop());

    EXPECT_EQ(recording.errors, 0);
    microseconds earliest = microseconds::max();
    std::map<AudioSource, microseconds> first;
    for (AudioSource source : {AudioSource::system, AudioSource::mic}) {
        SCOPED_TRACE(zyn::toString(source).toStdString());
        const auto containers = recording.of(source);
        first[source] = containers.front().timestamp;
        earliest = std::min(earliest, containers.front().timestamp);
        std::size_t samplesInTwoSeconds = 0;
        for (std::size_t i = 0; i < containers.size(); ++i) {
            EXPECT_FALSE(containers[i].data.empty());
            EXPECT_EQ(containers[i].data.size() % 2, 0u);
            if (i > 0) {
                // Equal stamps are accepted; going back in time is not.
                EXPECT_GE(containers[i].timestamp, containers[i - 1].timestamp);
            }
            // A container counts whole when it begins inside the two seconds, so the total can
            // exceed 2 x 16'000 = 32'000 by part of a container. The tolerance of 1'600 samples is
            // a tenth of a second.
            if (containers[i].timestamp < first[source] + microseconds(2'000'000)) samplesInTwoSeconds += containers[i].data.size() / 2;
        }
        EXPECT_NEAR(double(samplesInTwoSeconds), 32'000.0, 1'600.0);
        // One second of samples from half a second in, which leaves out the beginning of the
        // capture.
        const auto second = samplesOf(containers, microseconds(500'000), 16'000);
        ASSERT_EQ(second.size(), 16'000u);
        EXPECT_NEAR(measureFrequency(second, 16'000), source == AudioSource::system ? 1000.0 : 440.0, 5.0);
    }
    // The origin is shared by the two sources, so just the earlier of their first stamps has to be
    // 0; the other source may begin later.
    EXPECT_EQ(earliest, microseconds(0)) << "the first event of the capture is its origin";
    // Both recordings run until the stop: their latest chunks are of about the same moment.
    EXPECT_LT(std::chrono::abs(recording.latest(AudioSource::system) - recording.latest(AudioSource::mic)), microseconds(100'000));
}

// The samples of one source in arrival order, each with the capture's time of it: its chunk's
// stamp and its place in the chunk.
struct TimedSamples {
    // `values` and `micros` run in parallel: entry i of one belongs to entry i of the other.
    std::vector<std::int16_t> values;
    std::vector<double> micros;

    explicit TimedSamples(const std::vector<AudioContainer>& containers) {
        for (const auto& c : containers) {
            for (std::size_t i = 0; i < c.data.size() / 2; ++i) {
                std::int16_t sample;
                std::memcpy(&sample, c.data.data() + 2 * i, 2);
                values.push_back(sample);
                // At 16 kHz a sample lasts 62.5 microseconds, so sample 8 of a chunk stamped
                // 64'000 has the time 64'000 + 500 = 64'500.
                micros.push_back(double(c.timestamp.count()) + double(i) * 1e6 / 16'000);
            }
        }
    }
    // The first loud sample, and the first of the silence after the last loud one (none: -1).
    std::ptrdiff_t onset() const {
        for (std::size_t i = 0; i < values.size(); ++i)
            if (loud(i)) return std::ptrdiff_t(i);
        return -1;
    }
    // Searches from the back, because a tone passes through zero all the time and the first quiet
    // sample after the onset would still lie inside it. With loud samples from 10 to 19 among 30
    // the result is 20; when the last sample of all is loud the silence hasn't begun and the
    // result is -1.
    std::ptrdiff_t end() const {
        for (std::size_t i = values.size(); i-- > 0;)
            if (loud(i)) return i + 1 < values.size() ? std::ptrdiff_t(i + 1) : -1;
        return -1;
    }
    // Samples after `index`.
    std::size_t after(std::ptrdiff_t index) const { return index < 0 ? 0 : values.size() - std::size_t(index) - 1; }
    // Widened to int first, so that the magnitude of -32'768 is representable.
    bool loud(std::size_t i) const { return std::abs(int(values[i])) > 2'000; }
};

// The server's index of the named source, empty when it has none.
std::string sourceIndex(const PulseDaemon& daemon, const std::string& name) {
    std::istringstream lines(daemon.pactl("list short sources"));
    // Takes the first two columns of a row, and getline drops the remainder so that the next round
    // begins on a new row.
    for (std::string index, source, rest; lines >> index >> source && std::getline(lines, rest);)
        if (source == name) return index;
    return {};
}

// Our recordings from the named source, by their index.
std::vector<std::string> recordingsFrom(const PulseDaemon& daemon, const std::string& source) {
    // The list of recordings names each one's source by index, not by name, hence the translation
    // first. For an unknown source `wanted` is empty and matches no row, so the result is empty
    // too.
    const std::string wanted = sourceIndex(daemon, source);
    std::istringstream lines(daemon.pactl("list short source-outputs"));
    std::vector<std::string> found;
    for (std::string index, from, rest; lines >> index >> from && std::getline(lines, rest);)
        if (from == wanted) found.push_back(index);
    return found;
}

// "One clock": a chunk of the system audio and one of the microphone that hold the same moment
// carry the same stamp, however much later one recording started than the other. The
// microphone's room is suspended, so its recording stays empty while the system audio runs; it is
// then moved to the speakers' monitor, and both record the same sound: the moments compared are
// where a tone starts and where it stops.
TEST_F(AudioCaptureTest, ChunksOfBothSourcesHoldingOneMomentCarryOneStamp) {
    daemon.pactl("suspend-sink room 1");
    CaptureEngine capture;
    const zyn::ZynSystemAudio audio(capture.engine);
    Recording recording;
    recording.listen(kit::runPostedUntilDone(audio.start()));
    // Builds the samples anew from the containers that have arrived by the time of the call, so
    // the waits below see the recording grow.
    const auto timed = [&](AudioSource source) { return TimedSamples(recording.of(source)); };
    // Puts at least 300 ms of system audio before the microphone's first sound. The check on the
    // microphone's first stamp further down relies on this gap.
    ASSERT_TRUE(runUntil([&] { return recording.latest(AudioSource::system) >= microseconds(300'000); }, std::chrono::seconds(10)));
    // If the suspended room had delivered sound, the two recordings would have begun at nearly the
    // same time and the comparison would prove little.
    ASSERT_TRUE(recording.of(AudioSource::mic).empty()) << "the suspended room gave sound";
    const auto fromRoom = recordingsFrom(daemon, "room.monitor");
    ASSERT_EQ(fromRoom.size(), 1u) << daemon.pactl("list short source-outputs");
    // Moves the running recording to another source instead of opening a new one, so the plug-in
    // goes on with the stream it already has.
    daemon.pactl("move-source-output " + fromRoom.front() + " speakers.monitor");

    const auto both = [&](const std::function<bool(const TimedSamples&)>& holds) {
        return holds(timed(AudioSource::system)) && holds(timed(AudioSource::mic));
    };
    // Silence on both first, so that the tone's start is in both recordings.
    ASSERT_TRUE(runUntil([&] { return timed(AudioSource::mic).values.size() >= 1'600; }, std::chrono::seconds(10)))
        << daemon.pactl("list short source-outputs");
    ASSERT_TRUE(both([](const TimedSamples& s) { return s.onset() < 0; })) << "something played before the tone";
    // Held in an optional so that reset() can end the tone in the middle of the test while both
    // recordings go on.
    std::optional<TonePlayer> played(std::in_place, daemon.serverAddress(), "speakers", 1000);
    ASSERT_TRUE(played->playing()) << played->error();
    // Half a second of sound after the onset in both recordings, 8'000 samples at 16 kHz, before
    // the tone is switched off.
    ASSERT_TRUE(runUntil([&] { return both([](const TimedSamples& s) { return s.after(s.onset()) >= 8'000; }); }, std::chrono::seconds(10)));
    played.reset();
    // A quarter of a second without a loud sample must follow the tone in both, so a short quiet
    // stretch isn't taken for its end.
    ASSERT_TRUE(runUntil([&] { return both([](const TimedSamples& s) { return s.after(s.end()) >= 4'000; }); }, std::chrono::seconds(10)));
    kit::runPostedUntilDone(audio.stop());

    const TimedSamples system = timed(AudioSource::system);
    const TimedSamples mic = timed(AudioSource::mic);
    EXPECT_EQ(system.micros.front(), 0.0) << "the system audio came first and is the origin";
    EXPECT_GE(mic.micros.front(), 300'000.0) << "the microphone's first chunk is of when its recording began, after the move";
    // The same sound: as long a tone in both.
    EXPECT_NEAR(double(system.end() - system.onset()), double(mic.end() - mic.onset()), 16.0);
    // The sample indices of the two sources can't be compared, since the microphone's list starts
    // later in the capture. The times at those indices can, and the waits above made sure that
    // none of the indices is -1.
    for (const auto& [moment, inSystem, inMic] : {std::tuple{"start", system.onset(), mic.onset()}, std::tuple{"stop", system.end(), mic.end()}}) {
        SCOPED_TRACE(moment);
        // Allows 20 ms between the two stamps of one moment, far less than the 300 ms by which the
        // recordings' beginnings differ. Stamps counted from each recording's own start would fail
        // here.
        EXPECT_NEAR(system.micros[std::size_t(inSystem)], mic.micros[std::size_t(inMic)], 20'000.0)
            << "the tone's " << moment << " is sample " << inSystem << " of the system audio and " << inMic << " of the microphone";
    }
}

TEST_F(AudioCaptureTest, StopEndsTheEventsAndANewStartCountsFromZeroWithTwoRecordingsAtMost) {
    CaptureEngine capture;
    const zyn::ZynSystemAudio audio(capture.engine);
    Recording recording;
    recording.listen(kit::runPostedUntilDone(audio.start()));
    kit::runPostedUntilDone(audio.start());  // already capturing: nothing new
    // One recording of the speakers' monitor and one of the microphone. Had the second start
    // opened its own pair, there would be four.
    EXPECT_EQ(ourRecordings(daemon), 2);
    ASSERT_TRUE(runUntil([&] { return recording.latest(AudioSource::system) >= microseconds(300'000); }, std::chrono::seconds(10)));

    kit::runPostedUntilDone(audio.stop());
    const std::size_t atStop = recording.containers.size();
    // The condition can't come true, so the event loop runs for the full 300 ms and any event
    // still on its way would be counted.
    runUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(recording.containers.size(), atStop);
    EXPECT_EQ(ourRecordings(daemon), 0);

    Recording again;
    again.listen(kit::runPostedUntilDone(audio.start()));
    ASSERT_TRUE(runUntil([&] { return !again.containers.empty(); }, std::chrono::seconds(10)));
    // The first capture had passed 300 ms before its stop, so a start that kept counting from the
    // old origin would be well above this limit.
    EXPECT_LT(again.containers.front().timestamp, microseconds(100'000));
    kit::runPostedUntilDone(audio.stop());
}

TEST(AudioWithoutServerTest, StartFailsAndPermissionsAreDeniedUntilTheServerComes) {
    // The object exists from the beginning so that this process already points at its server's
    // address; the server itself starts halfway through the test.
    PulseDaemon daemon(PulseDaemon::Sinks::steady);  // not started yet
    daemon.useInThisProcess();
    CaptureEngine capture;
    const zyn::ZynSystemAudio audio(capture.engine);
    const zyn::MicrophonePermission microphone(capture.engine);
    const zyn::SystemAudioPermission systemAudio(capture.engine);
    try {
        kit::runPostedUntilDone(audio.start());
        // Reached when start returns normally. Without this line a start that succeeds by mistake
        // would skip the catch block and pass unnoticed.
        ADD_FAILURE() << "start without a server succeeded";
    } catch (const kit::PlatformException& error) {
        EXPECT_EQ(error.code(), "AUDIO_DEVICE_START_FAILED");
        // The number is the server's status, so the pattern fixes the sentence around it and
        // accepts any run of digits.
        EXPECT_TRUE(QRegularExpression("^Failed to start audio device: \\d+\\.$")
                        .match(QString::fromStdString(error.errorMessage().value_or("")))
                        .hasMatch())
            << error.errorMessage().value_or("");
    }
    EXPECT_EQ(kit::runPostedUntilDone(microphone.getStatus()), zyn::MicrophonePermissionStatus::denied);
    EXPECT_EQ(kit::runPostedUntilDone(systemAudio.request()), zyn::SystemAudioPermissionStatus::denied);
    EXPECT_FALSE(std::filesystem::exists(daemon.socketPath())) << "no sound server was started for us";

    std::string log;
    ASSERT_TRUE(daemon.start(&log)) << log;
    // Before the server came, the microphone was asked by getStatus and the system audio by
    // request; here it is the other way round, so each permission goes through both of its calls.
    EXPECT_EQ(kit::runPostedUntilDone(microphone.request()), zyn::MicrophonePermissionStatus::granted);
    EXPECT_EQ(kit::runPostedUntilDone(systemAudio.getStatus()), zyn::SystemAudioPermissionStatus::granted);
    Recording recording;
    // The same engine and client whose start failed above: a failed start must leave the plug-in
    // able to start later.
    recording.listen(kit::runPostedUntilDone(audio.start()));
    ASSERT_TRUE(runUntil([&] { return !recording.of(AudioSource::system).empty() && !recording.of(AudioSource::mic).empty(); },
                         std::chrono::seconds(10)));
    kit::runPostedUntilDone(audio.stop());
}

// A window's microphone service over the engine's real recorder plug-in, and what its recording
// streams: the chunks as they arrive, and whether the stream ended.
struct Microphone {
    // The recorder and the permission client work on the engine passed in, so the CaptureEngine
    // has to outlive this object. The service is initialized here, before any test calls start.
    explicit Microphone(CaptureEngine& capture)
        : service(std::make_unique<zyn::AudioRecorder>(capture.engine), zyn::MicrophonePermission(capture.engine)) {
        service.initialize();
    }
    struct Take {
        std::vector<QByteArray> chunks;
        std::vector<std::chrono::steady_clock::time_point> arrivals;
        bool done = false;
        kit::Subscription subscription;
        std::size_t bytes() const {
            std::size_t total = 0;
            for (const auto& c : chunks) total += std::size_t(c.size());
            return total;
        }
        std::vector<std::int16_t> samples(std::size_t from, std::size_t count) const {
            QByteArray all;
            for (const auto& c : chunks) all += c;
            std::vector<std::int16_t> out;
            // Stops early when the recording is too short: a sample is taken only if both of its
            // bytes are there. Chunks are joined first, so a sample split between two chunks is
            // read correctly.
            for (std::size_t i = from; i < from + count && 2 * i + 1 < std::size_t(all.size()); ++i) {
                std::int16_t sample;
                std::memcpy(&sample, all.constData() + 2 * i, 2);
                out.push_back(sample);
            }
            return out;
        }
    };
    // The callbacks write through a raw pointer to the Take. It lives on the heap, so its address
    // stays the same when the unique_ptr is handed to the caller, who must keep it while the
    // recording streams.
    std::unique_ptr<Take> start() {
        auto take = std::make_unique<Take>();
        Take* raw = take.get();
        raw->subscription = kit::runPostedUntilDone(service.start()).listen(
            [raw](const QByteArray& chunk) {
                raw->chunks.push_back(chunk);
                raw->arrivals.push_back(std::chrono::steady_clock::now());
            },
            {}, [raw] { raw->done = true; });
        return take;
    }
    ZynMicrophoneService service;
};

TEST_F(AudioCaptureTest, TheMicrophoneStreamsTheRoomsToneAtSixteenKilohertzAndPauseAndResumeStopAndRestartIt) {
    TonePlayer spoken(daemon.serverAddress(), "room", 440);
    ASSERT_TRUE(spoken.playing()) << spoken.error();
    CaptureEngine capture;
    Microphone microphone(capture);
    EXPECT_EQ(microphone.service.state(), MicrophoneState::stopped);
    auto take = microphone.start();
    EXPECT_EQ(microphone.service.state(), MicrophoneState::recording) << "the recorder reported its start before the call returned";
    EXPECT_EQ(ourRecordings(daemon), 1);
    // Three seconds of sound: 2 bytes x 16'000 samples x 3 = 96'000 bytes.
    ASSERT_TRUE(runUntil([&] { return take->bytes() >= 2 * 16'000 * 3; }, std::chrono::seconds(15))) << take->bytes() << " bytes";

    // Bytes per second between the first and the last chunk: 16-bit mono at 16 kHz.
    const double seconds = std::chrono::duration<double>(take->arrivals.back() - take->arrivals.front()).count();
    // The first chunk's sound was recorded before its arrival and so lies outside the measured
    // time. With 31 chunks of 3'200 bytes, one every 0.1 s, 30 intervals make 3 s, and 96'000
    // bytes over 3 s are 32'000; counting all 31 would give about 33'067.
    EXPECT_NEAR(double(take->bytes() - std::size_t(take->chunks.front().size())) / seconds, 32'000.0, 3'200.0);
    // One second of samples, beginning half a second into the recording.
    const auto second = take->samples(8'000, 16'000);
    ASSERT_EQ(second.size(), 16'000u);
    EXPECT_NEAR(measureFrequency(second, 16'000), 440.0, 5.0);

    kit::runPostedUntilDone(microphone.service.pause());
    EXPECT_EQ(microphone.service.state(), MicrophoneState::paused);
    EXPECT_EQ(ourRecordings(daemon), 0) << "nothing is captured while paused";
    // Pausing again while paused must complete without an error and change nothing.
    kit::runPostedUntilDone(microphone.service.pause());
    // Read after the pauses have completed, so chunks delivered up to then aren't mistaken for
    // sound recorded during the pause.
    const std::size_t atPause = take->chunks.size();
    runUntil([] { return false; }, std::chrono::milliseconds(400));
    EXPECT_EQ(take->chunks.size(), atPause);
    // A pause closes the recording on the server but leaves the listener's stream open, and the
    // resumed recording continues in that same stream.
    EXPECT_FALSE(take->done);

    kit::runPostedUntilDone(microphone.service.resume());
    EXPECT_EQ(microphone.service.state(), MicrophoneState::recording);
    EXPECT_EQ(ourRecordings(daemon), 1);
    // At least four chunks beyond the count at the pause, all through the subscription made before
    // it.
    ASSERT_TRUE(runUntil([&] { return take->chunks.size() > atPause + 3; }, std::chrono::seconds(10)));

    try {
        // A start is refused while recording. The two checks after the catch show that the refused
        // call neither opened a second recording nor ended the first one's stream.
        kit::runPostedUntilDone(microphone.service.start());
        ADD_FAILURE() << "a second start while recording succeeded";
    } catch (const MicrophoneBusyException& busy) {
        EXPECT_EQ(busy.toString(), "MicrophoneBusyException: Microphone is busy");
    }
    EXPECT_EQ(ourRecordings(daemon), 1);
    EXPECT_FALSE(take->done);

    kit::runPostedUntilDone(microphone.service.stop());
    EXPECT_EQ(microphone.service.state(), MicrophoneState::stopped);
    EXPECT_TRUE(take->done) << "stopping ends the recording's stream";
    EXPECT_EQ(ourRecordings(daemon), 0);
    // Stopping twice and resuming after a stop are both allowed: they complete without an
    // exception and open no recording.
    kit::runPostedUntilDone(microphone.service.stop());
    kit::runPostedUntilDone(microphone.service.resume());
    EXPECT_EQ(microphone.service.state(), MicrophoneState::stopped) << "a stopped recording does not resume";
    EXPECT_EQ(ourRecordings(daemon), 0);
}

TEST_F(AudioCaptureTest, AMicrophoneStartWhilePausedEndsThatRecordingAndStreamsANewOne) {
    CaptureEngine capture;
    Microphone microphone(capture);
    auto first = microphone.start();
    ASSERT_TRUE(runUntil([&] { return !first->chunks.empty(); }, std::chrono::seconds(10)));
    kit::runPostedUntilDone(microphone.service.pause());

    // Unlike a start while recording, which throws, a start while paused replaces the paused
    // recording: the first stream ends and a new one begins.
    auto second = microphone.start();
    EXPECT_TRUE(first->done);
    EXPECT_EQ(microphone.service.state(), MicrophoneState::recording);
    EXPECT_EQ(ourRecordings(daemon), 1);
    ASSERT_TRUE(runUntil([&] { return !second->chunks.empty(); }, std::chrono::seconds(10)));
    const std::size_t firstChunks = first->chunks.size();
    // Gives the new recording time to deliver more, so that chunks wrongly sent to the first
    // listener as well would show.
    runUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(first->chunks.size(), firstChunks);
    kit::runPostedUntilDone(microphone.service.stop());
    EXPECT_TRUE(second->done);
}

TEST(MicrophoneWithoutServerTest, AStartWithoutTheGrantFailsBeforeRecordingAndWorksOnceTheServerComes) {
    PulseDaemon daemon(PulseDaemon::Sinks::steady);  // not started yet: the permission plug-in answers denied
    daemon.useInThisProcess();
    CaptureEngine capture;
    Microphone microphone(capture);
    try {
        kit::runPostedUntilDone(microphone.service.start());
        ADD_FAILURE() << "started without the permission";
    } catch (const MicrophonePermissionException& refused) {
        EXPECT_EQ(refused.toString(), "MicrophonePermissionException: Microphone permission is not granted");
    }
    // The refusal must leave the service stopped; otherwise the start after the grant, further
    // down, could be turned away as busy.
    EXPECT_EQ(microphone.service.state(), MicrophoneState::stopped);
    EXPECT_EQ(kit::runPostedUntilDone(microphone.service.permissionStatus()), zyn::MicrophonePermissionStatus::denied);

    std::string log;
    ASSERT_TRUE(daemon.start(&log)) << log;
    // The service and engine are those that were refused before. The permission is asked for
    // afresh, and the answer follows the server that is running now.
    EXPECT_EQ(kit::runPostedUntilDone(microphone.service.askForPermission()), zyn::MicrophonePermissionStatus::granted);
    auto take = microphone.start();
    ASSERT_TRUE(runUntil([&] { return !take->chunks.empty(); }, std::chrono::seconds(10)));
    kit::runPostedUntilDone(microphone.service.stop());
}

TEST(NoopAudioServicesTest, StartYieldsAStreamThatEndsAtOnceAndEveryPermissionQueryIsDenied) {
    NoopMicrophoneService microphone;
    NoopSystemAudioService systemAudio;
    // The same checks for both services: the first round takes the microphone's stream, the second
    // the system audio's.
    for (const bool fromMicrophone : {true, false}) {
        bool done = false;
        int items = 0;
        if (fromMicrophone) {
            const auto stream = kit::runPostedUntilDone(microphone.start());
            EXPECT_TRUE(stream.isBroadcast());
            stream.listen([&](const QByteArray&) { ++items; }, {}, [&] { done = true; });
        } else {
            const auto stream = kit::runPostedUntilDone(systemAudio.start());
            EXPECT_TRUE(stream.isBroadcast());
            stream.listen([&](const AudioContainer&) { ++items; }, {}, [&] { done = true; });
        }
        // No event loop runs between the listen and this check, so the end of the stream must have
        // been reported during the listen itself.
        EXPECT_TRUE(done);
        EXPECT_EQ(items, 0);
    }
    EXPECT_EQ(kit::runPostedUntilDone(microphone.permissionStatus()), zyn::MicrophonePermissionStatus::denied);
    EXPECT_EQ(kit::runPostedUntilDone(microphone.askForPermission()), zyn::MicrophonePermissionStatus::denied);
    EXPECT_EQ(kit::runPostedUntilDone(systemAudio.requestPermission()), zyn::SystemAudioPermissionStatus::denied);
    EXPECT_EQ(kit::runPostedUntilDone(systemAudio.checkPermissionStatus()), zyn::SystemAudioPermissionStatus::denied);
    // Neither call has a result to compare; the test is that they complete and don't throw on a
    // service that does nothing.
    kit::runPostedUntilDone(microphone.stop());
    kit::runPostedUntilDone(systemAudio.openAppSettings());
}

TEST_F(AudioCaptureTest, TheSystemAudioServiceCapturesThroughThePluginClientAndAsksThePermissionsPlugin) {
    CaptureEngine capture;
    // The service is built from an audio client and a permission client of the same engine, so the
    // calls below reach two different plug-ins.
    ZynSystemAudioService service(zyn::ZynSystemAudio(capture.engine), zyn::SystemAudioPermission(capture.engine));
    EXPECT_EQ(kit::runPostedUntilDone(service.checkPermissionStatus()), zyn::SystemAudioPermissionStatus::granted);
    EXPECT_EQ(kit::runPostedUntilDone(service.requestPermission()), zyn::SystemAudioPermissionStatus::granted);
    Recording recording;
    recording.listen(kit::runPostedUntilDone(service.start()));
    ASSERT_TRUE(runUntil([&] { return !recording.of(AudioSource::system).empty() && !recording.of(AudioSource::mic).empty(); },
                         std::chrono::seconds(10)));
    // A capture through the service holds the same two recordings as one through the client, and
    // the stop below has to close both.
    EXPECT_EQ(ourRecordings(daemon), 2);
    kit::runPostedUntilDone(service.stop());
    EXPECT_EQ(ourRecordings(daemon), 0);
}

TEST(AudioThroughFakeServerTest, TheClientGetsContainersOfBothSourcesFromTheRealPlugin) {
    auto backend = std::make_shared<plugins::FakeAudioBackend>();
    // Each request for a backend gets the same fake, so what the test feeds arrives in the
    // recordings that the plug-in opened.
    CaptureEngine capture([backend] { return backend; });
    Recording recording;
    recording.listen(kit::runPostedUntilDone(zyn::ZynSystemAudio(capture.engine).start()));
    // One pass handles what is posted by then, and a message with its follow-ups may need several,
    // hence a fixed number of passes.
    for (int pass = 0; pass < 20; ++pass) QCoreApplication::processEvents();  // the listen reaches the plug-in
    const std::vector<std::uint8_t> bytes(1024, 1);
    // Feeds from a second thread, as a sound server's own thread would. It is joined before the
    // event loop runs again, so both chunks are already posted, in this order, when the wait
    // begins.
    std::thread server([&] {
        backend->feed("speakers.monitor", bytes.data(), bytes.size(), 10'000'000);
        backend->feed("room.monitor", bytes.data(), bytes.size(), 10'032'000);
    });
    server.join();
    ASSERT_TRUE(runUntil([&] { return recording.containers.size() == 2; }, std::chrono::seconds(5)));
    // The first chunk of the capture sets the origin, so its time of 10'000'000 becomes 0.
    EXPECT_EQ(recording.containers[0], (AudioContainer{AudioSource::system, microseconds(0), bytes}));
    // The fed times are a thousand times finer than the containers' microseconds: 10'032'000 -
    // 10'000'000 = 32'000 becomes 32.
    EXPECT_EQ(recording.containers[1], (AudioContainer{AudioSource::mic, microseconds(32), bytes}));
}

// A server that sends sound the moment a recording opens, before the start is answered: the
// first chunks reach the stream the start answered, for the system audio and the microphone.
TEST(AudioThroughFakeServerTest, WhatTheServerSendsBeforeTheStartIsAnsweredReachesTheListener) {
    auto backend = std::make_shared<plugins::FakeAudioBackend>();
    CaptureEngine capture([backend] { return backend; });
    const std::vector<std::uint8_t> bytes(1024, 7);
    const std::map<std::string, std::uint64_t> stamps{{"speakers.monitor", 10'000'000}, {"room.monitor", 10'032'000}};
    // Runs while the plug-in is opening the recording, so the chunk exists before start can
    // answer. The backend is captured by reference, since a shared pointer stored in a function
    // that the backend itself owns would keep it alive for good. A source without an entry in
    // `stamps` makes at() throw.
    backend->onRecord = [&](const std::string& source) { backend->feed(source, bytes.data(), bytes.size(), stamps.at(source)); };

    Recording recording;
    recording.listen(kit::runPostedUntilDone(zyn::ZynSystemAudio(capture.engine).start()));
    ASSERT_TRUE(runUntil([&] { return recording.containers.size() == 2; }, std::chrono::seconds(5)))
        << recording.containers.size() << " containers";
    EXPECT_EQ(recording.containers[0], (AudioContainer{AudioSource::system, microseconds(0), bytes}));
    EXPECT_EQ(recording.containers[1], (AudioContainer{AudioSource::mic, microseconds(32), bytes}));
    // A new client object ends the capture that another one started: the running capture belongs
    // to the engine's plug-in, not to the client.
    kit::runPostedUntilDone(zyn::ZynSystemAudio(capture.engine).stop());

    // The same early sound now meets the recorder plug-in, which opens its own recording on the
    // fake and so triggers onRecord again.
    zyn::AudioRecorder recorder(capture.engine);
    std::vector<QByteArray> chunks;
    auto chunksSubscription = kit::runPostedUntilDone(recorder.startStream({})).listen([&](const QByteArray& c) { chunks.push_back(c); });
    ASSERT_TRUE(runUntil([&] { return !chunks.empty(); }, std::chrono::seconds(5)));
    // The chunk must arrive unchanged and in one piece: all 1024 bytes, each of them 7.
    EXPECT_EQ(chunks.front(), QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    kit::runPostedUntilDone(recorder.stop());
}

// The screens' use cases over a window's microphone on the test's sound server: each call reaches
// the recorder or the permissions plug-in, as the service's own calls do.
TEST_F(AudioCaptureTest, TheMicrophoneUseCasesAskTheGrantAndStartPauseResumeAndStopTheRecording) {
    // One service is shared by all the use cases, so each call continues from the state that the
    // one before it left.
    CaptureEngine capture;
    auto microphone = std::make_shared<ZynMicrophoneService>(std::make_unique<zyn::AudioRecorder>(capture.engine),
                                                             zyn::MicrophonePermission(capture.engine));
    microphone->initialize();
    EXPECT_EQ(kit::runPostedUntilDone(CheckMicrophonePermissionUseCase(microphone).call()), zyn::MicrophonePermissionStatus::granted);
    EXPECT_EQ(kit::runPostedUntilDone(RequestMicrophonePermissionUseCase(microphone).call()), zyn::MicrophonePermissionStatus::granted);
    // There is no result to compare; the call just has to come back without an error.
    kit::runPostedUntilDone(OpenMicrophoneAppSettingsUseCase(microphone).call());

    std::size_t chunks = 0;
    bool done = false;
    const kit::Subscription take = kit::runPostedUntilDone(StartMicrophoneStreamUseCase(microphone).call())
                                       .listen([&](const QByteArray&) { ++chunks; }, {}, [&] { done = true; });
    ASSERT_TRUE(runUntil([&] { return chunks > 2; }, std::chrono::seconds(10)));
    // The service's refusal passes through the use case with its own exception type. The first
    // recording goes on, as the pause that follows shows.
    EXPECT_THROW(kit::runPostedUntilDone(StartMicrophoneStreamUseCase(microphone).call()), MicrophoneBusyException);

    kit::runPostedUntilDone(PauseMicrophoneStreamUseCase(microphone).call());
    EXPECT_EQ(microphone->state(), MicrophoneState::paused);
    EXPECT_EQ(ourRecordings(daemon), 0);
    kit::runPostedUntilDone(ResumeMicrophoneStreamUseCase(microphone).call());
    EXPECT_EQ(microphone->state(), MicrophoneState::recording);
    EXPECT_EQ(ourRecordings(daemon), 1);
    // Remembered after the resume, so the wait below needs a chunk that reaches the same listener
    // later than that.
    const std::size_t atResume = chunks;
    ASSERT_TRUE(runUntil([&] { return chunks > atResume; }, std::chrono::seconds(10)));

    kit::runPostedUntilDone(StopMicrophoneStreamUseCase(microphone).call());
    EXPECT_TRUE(done) << "the stop is awaited until the recording's stream ended";
    EXPECT_EQ(microphone->state(), MicrophoneState::stopped);
    EXPECT_EQ(ourRecordings(daemon), 0);
}

// Without a grant: the windows' microphone with no sound server, and the server engine's.
TEST(MicrophoneUseCasesWithoutGrantTest, EveryQueryAnswersDeniedAndOnlyTheWorkingServiceRefusesTheStart) {
    PulseDaemon daemon;  // never started
    daemon.useInThisProcess();
    CaptureEngine capture;
    auto working = std::make_shared<ZynMicrophoneService>(std::make_unique<zyn::AudioRecorder>(capture.engine),
                                                          zyn::MicrophonePermission(capture.engine));
    working->initialize();
    // The working service comes first and the empty one second; the code after the loop takes the
    // empty one by its index, 1.
    const std::vector<std::pair<const char*, std::shared_ptr<MicrophoneService>>> services = {
        {"ZynMicrophoneService", working}, {"NoopMicrophoneService", std::make_shared<NoopMicrophoneService>()}};
    for (const auto& [name, service] : services) {
        SCOPED_TRACE(name);
        EXPECT_EQ(kit::runPostedUntilDone(CheckMicrophonePermissionUseCase(service).call()), zyn::MicrophonePermissionStatus::denied);
        EXPECT_EQ(kit::runPostedUntilDone(RequestMicrophonePermissionUseCase(service).call()), zyn::MicrophonePermissionStatus::denied);
        kit::runPostedUntilDone(OpenMicrophoneAppSettingsUseCase(service).call());
    }
    // The two services differ here: without the grant the working one throws, while the empty one
    // hands out a stream that ends at once.
    EXPECT_THROW(kit::runPostedUntilDone(StartMicrophoneStreamUseCase(working).call()), MicrophonePermissionException);
    EXPECT_EQ(working->state(), MicrophoneState::stopped);
    bool done = false;
    // The listen reports the end of the stream directly, so `done` can be checked without running
    // the event loop.
    kit::runPostedUntilDone(StartMicrophoneStreamUseCase(services[1].second).call()).listen([](const QByteArray&) {}, {}, [&] { done = true; });
    EXPECT_TRUE(done) << "the server engine's recording is empty";
}

TEST_F(AudioCaptureTest, TheSystemAudioUseCasesCaptureBothSourcesAndStopTheCapture) {
    CaptureEngine capture;
    auto service = std::make_shared<ZynSystemAudioService>(zyn::ZynSystemAudio(capture.engine), zyn::SystemAudioPermission(capture.engine));
    EXPECT_EQ(kit::runPostedUntilDone(CheckSystemAudioPermissionUseCase(service).call()), zyn::SystemAudioPermissionStatus::granted);
    EXPECT_EQ(kit::runPostedUntilDone(RequestSystemAudioPermissionUseCase(service).call()), zyn::SystemAudioPermissionStatus::granted);
    kit::runPostedUntilDone(OpenSystemAudioAppSettingsUseCase(service).call());
    Recording recording;
    recording.listen(kit::runPostedUntilDone(StartSystemAudioUseCase(service).call()));
    // One container from each source is enough, since this test is about the path through the use
    // cases; the sound itself is measured elsewhere.
    ASSERT_TRUE(runUntil([&] { return !recording.of(AudioSource::system).empty() && !recording.of(AudioSource::mic).empty(); },
                         std::chrono::seconds(10)));
    EXPECT_EQ(ourRecordings(daemon), 2);
    kit::runPostedUntilDone(StopSystemAudioUseCase(service).call());
    EXPECT_EQ(ourRecordings(daemon), 0);
}

// The permission watch on a virtual second over the real permissions plug-in: the sound server
// coming and going is the grant the user gives and takes back in the system settings.
TEST(WatchSystemAudioPermissionTest, ChecksOnceASecondAfterTheListenAndPassesOnOnlyChanges) {
    PulseDaemon daemon;  // not started: the permission answers denied
    daemon.useInThisProcess();
    CaptureEngine capture;
    auto service = std::make_shared<ZynSystemAudioService>(zyn::ZynSystemAudio(capture.engine), zyn::SystemAudioPermission(capture.engine));
    // Declared before `watch`, so the clock still exists when the subscription is destroyed.
    kit::FakeClock clock;
    std::vector<zyn::SystemAudioPermissionStatus> seen;
    int errors = 0;
    kit::Subscription watch;
    {
        // The watch is created and listened to inside the scope, which ties its timer to the
        // virtual clock. After the block, clock.elapse still drives it, while runUntil measures
        // real time.
        kit::ClockScope scope(clock, clock);
        watch = WatchSystemAudioPermissionUseCase(service).call().listen(
            [&](zyn::SystemAudioPermissionStatus status) { seen.push_back(status); }, [&](std::exception_ptr) { ++errors; });
    }
    // Lets the checks that are under way reach the plug-in and come back.
    const auto settle = [] { runUntil([] { return false; }, std::chrono::milliseconds(300)); };

    // One millisecond short of the first check; the single millisecond below completes the second
    // and triggers it.
    clock.elapse(std::chrono::milliseconds(999));
    settle();
    EXPECT_TRUE(seen.empty()) << "nothing is checked during the first second";
    clock.elapse(std::chrono::milliseconds(1));
    ASSERT_TRUE(runUntil([&] { return seen.size() == 1; }, std::chrono::seconds(5)));
    // The first answer is passed on although there is no earlier status to differ from.
    EXPECT_EQ(seen[0], zyn::SystemAudioPermissionStatus::denied);
    // Three more checks, each given time to finish before the next begins. All answer denied, so
    // the count must stay at 1.
    for (int second = 0; second < 3; ++second) {
        clock.elapse(std::chrono::seconds(1));
        settle();
    }
    EXPECT_EQ(seen.size(), 1u) << "an unchanged status is not passed on again";

    std::string log;
    ASSERT_TRUE(daemon.start(&log)) << log;
    // The next check is the one that notices the server: starting it doesn't notify the watch by
    // itself.
    clock.elapse(std::chrono::seconds(1));
    ASSERT_TRUE(runUntil([&] { return seen.size() == 2; }, std::chrono::seconds(5)));
    EXPECT_EQ(seen[1], zyn::SystemAudioPermissionStatus::granted);

    daemon.stop();
    clock.elapse(std::chrono::seconds(1));
    ASSERT_TRUE(runUntil([&] { return seen.size() == 3; }, std::chrono::seconds(5)));
    // Granted is followed by denied again, so a status seen earlier is passed on when it differs
    // from the latest one.
    EXPECT_EQ(seen[2], zyn::SystemAudioPermissionStatus::denied);
    EXPECT_EQ(errors, 0);

    watch.cancel();
    // The repeating check would otherwise remain as a pending timer and go on asking the plug-in
    // with nobody listening.
    EXPECT_EQ(clock.pendingTimers(), 0u) << "cancelling the watch stops its checks";
}

TEST(WatchSystemAudioPermissionTest, OverTheServerEnginesServiceItIsAnEmptyStreamForEveryListener) {
    kit::FakeClock clock;
    kit::ClockScope scope(clock, clock);
    const auto stream = WatchSystemAudioPermissionUseCase(std::make_shared<NoopSystemAudioService>()).call();
    EXPECT_TRUE(stream.isBroadcast());
    // The stream is listened to twice in turn. The second listener, which comes after the first
    // has seen the end, must get the same empty stream and its own end.
    for (int listener = 0; listener < 2; ++listener) {
        int values = 0;
        bool done = false;
        stream.listen([&](zyn::SystemAudioPermissionStatus) { ++values; }, {}, [&] { done = true; });
        // Three virtual seconds, long enough for three checks if this service were watched like
        // the working one.
        clock.elapse(std::chrono::seconds(3));
        EXPECT_TRUE(done);
        EXPECT_EQ(values, 0);
    }
    // The empty stream must not leave a timer behind, and here no subscription was cancelled to
    // remove one.
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

}  // namespace
}  // namespace quillane::testing
