// The audio service's switches and its rule for what may play, on a recording player, and one
// WAV asset played for real on a private sound server.
#include "ui/quillane/business_logic/messages/audio_service.h"
#include "ui/quillane/business_logic/messages/wave_file.h"
#include "ui/quillane/business_logic/messages/qt_audio_player.h"

#include "kit/async/exception.h"
#include "kit/async/publish_subject.h"
#include "kit/async/wait.h"
#include "tests/support/pulse_daemon.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace quillane::testing {
namespace {

// Records what it is asked to play.
class RecordingPlayer final : public AudioPlayer {
public:
    std::vector<QString>* played;
    explicit RecordingPlayer(std::vector<QString>* log) : played(log) {}
    QCoro::Task<> playAsset(QString path) override {
        played->push_back("asset " + path);
        co_return;
    }
    QCoro::Task<> playFile(QString path) override {
        played->push_back("file " + path);
        co_return;
    }
    QCoro::Task<> playNetwork(QUrl url) override {
        played->push_back("network " + url.toString());
        co_return;
    }
    void pause() override { played->push_back("pause"); }
    void resume() override { played->push_back("resume"); }
    void seek(std::chrono::milliseconds position) override { played->push_back("seek " + QString::number(position.count())); }
    void stop() override { played->push_back("stop"); }
    void release() override { played->push_back("release"); }
    kit::Stream<std::chrono::milliseconds> durationChanged() override { return durations.stream(); }
    kit::Stream<std::chrono::milliseconds> positionChanged() override { return positions.stream(); }
    kit::Stream<AudioPlayerState> stateChanged() override { return states.stream(); }
    kit::PublishSubject<std::chrono::milliseconds> durations;
    kit::PublishSubject<std::chrono::milliseconds> positions;
    kit::PublishSubject<AudioPlayerState> states;
};

template <class T>
T await(QCoro::Task<T> task) {
    return kit::runPostedUntilDone(std::move(task), 100);
}

class AudioServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir(root.path()).mkpath("data/recordings") && QDir(root.path()).mkpath("cache") && QDir(root.path()).mkpath("elsewhere"));
        for (const char* file : {"data/recordings/a.m4a", "cache/b.m4a", "elsewhere/secret.m4a"}) {
            QFile f(root.filePath(file));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // A link inside the data folder that points outside it.
        ASSERT_TRUE(QFile::link(root.filePath("elsewhere/secret.m4a"), root.filePath("data/recordings/link.m4a")));
        auto recording = std::make_unique<RecordingPlayer>(&played);
        player = recording.get();
        service = std::make_unique<AudioService>(std::move(recording), QStringList{root.filePath("data"), root.filePath("cache")});
    }
    QString canonical(const char* file) const { return QFileInfo(root.filePath(file)).canonicalFilePath(); }
    QString fileUrl(const char* file) const { return QUrl::fromLocalFile(root.filePath(file)).toString(); }

    QTemporaryDir root;
    std::vector<QString> played;
    RecordingPlayer* player = nullptr;
    std::unique_ptr<AudioService> service;
};

TEST_F(AudioServiceTest, OnlyTheWebAndTheAppsOwnFilesPlay) {
    const struct {
        QString url;
        std::optional<QString> plays;  // what the player is asked, none for a refusal
    } cases[] = {
        {"https://files.example.com/audio/a.m4a?sig=1", "network https://files.example.com/audio/a.m4a?sig=1"},
        {"http://files.example.com/a.m4a", "network http://files.example.com/a.m4a"},
        {fileUrl("data/recordings/a.m4a"), "file " + canonical("data/recordings/a.m4a")},
        {fileUrl("cache/b.m4a"), "file " + canonical("cache/b.m4a")},
        {fileUrl("elsewhere/secret.m4a"), std::nullopt},
        {fileUrl("data/recordings/link.m4a"), std::nullopt},
        {fileUrl("data/recordings/../../elsewhere/secret.m4a"), std::nullopt},
        {fileUrl("data/recordings/missing.m4a"), std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"ftp://files.example.com/a.m4a", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"/data/recordings/a.m4a", std::nullopt},
        {"https:///no-host", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        played.clear();
        if (c.plays) {
            await(service->play(c.url));
            EXPECT_EQ(played, std::vector<QString>{*c.plays});
        } else {
            EXPECT_THROW(await(service->play(c.url)), kit::ArgumentError);
            EXPECT_TRUE(played.empty());
        }
    }
}

TEST_F(AudioServiceTest, SwitchedOffFeaturesPlayNothingAndDisposingStopsThenReleases) {
    service->setEnabled(AudioFeature::playingSoundEffects, false);
    await(service->playSoundEffect("sounds/completed.wav"));
    await(service->play("https://files.example.com/a.m4a"));
    service->setEnabled(AudioFeature::playingWaveform, false);
    service->setEnabled(AudioFeature::playingSoundEffects, true);
    await(service->play("https://files.example.com/b.m4a"));
    await(service->playSoundEffect("sounds/completed.wav"));
    service->pause();
    service->seek(std::chrono::milliseconds(1500));
    service->resume();
    std::vector<AudioPlayerState> completions;
    const auto listening = service->onPlayerCompletion().listen([&](AudioPlayerState s) { completions.push_back(s); });
    player->states.add(AudioPlayerState::playing);
    player->states.add(AudioPlayerState::completed);
    service->dispose();
    service->dispose();
    EXPECT_EQ(played, (std::vector<QString>{"network https://files.example.com/a.m4a", "asset sounds/completed.wav", "pause", "seek 1500",
                                            "resume", "stop", "release"}));
    EXPECT_EQ(completions, std::vector<AudioPlayerState>{AudioPlayerState::completed});
    EXPECT_EQ(toString(AudioFeature::playingWaveform), "AudioFeature.playingWaveform");
}

// A 0.5 s 440 Hz mono WAV of 16-bit samples.
QByteArray toneWav() {
    const int rate = 22050;
    const int samples = rate / 2;
    QByteArray data;
    for (int i = 0; i < samples; ++i) {
        const auto value = static_cast<qint16>(8000 * std::sin(2 * M_PI * 440 * i / rate));
        data.append(reinterpret_cast<const char*>(&value), 2);
    }
    return pcm16MonoWav(data, rate);
}

// A mono WAV of 16-bit samples at 44.1 kHz: a steady tone of `hertz` at `amplitude` for
// `seconds`, with 2 ms ramps at either end.
QByteArray steadyToneWav(double hertz, double amplitude, double seconds) {
    const int rate = 44100;
    const int samples = static_cast<int>(seconds * rate);
    const int ramp = rate / 500;
    QByteArray data;
    for (int i = 0; i < samples; ++i) {
        const double edge = std::min({1.0, double(i) / ramp, double(samples - 1 - i) / ramp});
        const auto value = static_cast<qint16>(amplitude * edge * std::sin(2 * M_PI * hertz * i / rate));
        data.append(reinterpret_cast<const char*>(&value), 2);
    }
    return pcm16MonoWav(data, rate);
}

// What the daemon's default sink plays, recorded from its monitor at 16 kHz mono while `act` runs
// and the event loop turns for `forMs` after.
std::vector<qint16> recordSpeakers(PulseDaemon& daemon, const std::function<void()>& act, int forMs) {
    QProcess recorder;
    recorder.start("parec", {"--server=" + QString::fromStdString(daemon.serverAddress()), "--device=speakers.monitor",
                             "--format=s16le", "--rate=16000", "--channels=1", "--raw"});
    if (!recorder.waitForStarted(5000)) return {};
    QByteArray pcm;
    QDeadlineTimer settle(300);
    while (!settle.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    act();
    QDeadlineTimer deadline(forMs);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        pcm += recorder.readAllStandardOutput();
    }
    recorder.terminate();
    recorder.waitForFinished(3000);
    pcm += recorder.readAllStandardOutput();
    std::vector<qint16> samples(static_cast<std::size_t>(pcm.size() / 2));
    std::memcpy(samples.data(), pcm.constData(), samples.size() * 2);
    return samples;
}

// The milliseconds from the first to the last sample louder than `level`, and the loudest
// sample between `fromMs` and `toMs` after that first one.
struct Heard {
    double spanMs = 0;
    int loudestBetween = 0;
};
Heard heard(const std::vector<qint16>& samples, int level, int fromMs = 0, int toMs = 0) {
    const auto loud = [level](qint16 s) { return std::abs(int(s)) > level; };
    const auto first = std::find_if(samples.begin(), samples.end(), loud);
    if (first == samples.end()) return {};
    const auto last = std::find_if(samples.rbegin(), samples.rend(), loud).base();
    Heard result;
    result.spanMs = double(last - first) / 16.0;
    for (auto it = first + fromMs * 16; it < first + toMs * 16 && it < samples.end(); ++it) result.loudestBetween = std::max(result.loudestBetween, std::abs(int(*it)));
    return result;
}

// The sound server of the sound effects' tests, one for the process: Qt's audio sinks keep
// their first server's connection, and a sink on a server started after it fails at once.
// None, with the failure reported, when it did not come up.
PulseDaemon* effectsDaemon() {
    static PulseDaemon daemon(PulseDaemon::Sinks::steady);
    static const bool started = [] {
        daemon.useInThisProcess();
        std::string log;
        const bool up = daemon.start(&log);
        if (!up) ADD_FAILURE() << log;
        return up;
    }();
    return started ? &daemon : nullptr;
}

// A sound effect is heard whole on the sound server, its last 100 ms too (the sink ran dry and
// dropped what it still held), and a second one started while the first sounds mixes with it
// instead of cutting it short.
TEST(QtAudioPlayerTest, ASoundEffectIsHeardWholeAndASecondOneMixesWithIt) {
    PulseDaemon* const server = effectsDaemon();
    ASSERT_TRUE(server);
    PulseDaemon& daemon = *server;
    QTemporaryDir assets;
    ASSERT_TRUE(QDir(assets.path()).mkpath("sounds"));
    for (const auto& [name, hertz] : {std::pair{"sounds/low.wav", 600.0}, std::pair{"sounds/high.wav", 1000.0}}) {
        QFile file(assets.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(steadyToneWav(hertz, 6000, 0.3));
    }
    QFile notWav(assets.filePath("sounds/text.wav"));
    ASSERT_TRUE(notWav.open(QIODevice::WriteOnly));
    notWav.write("not a sound");
    notWav.close();

    auto qtPlayer = std::make_unique<QtAudioPlayer>(assets.path());
    QtAudioPlayer* raw = qtPlayer.get();
    AudioService service(std::move(qtPlayer), {});
    EXPECT_THROW(await(service.playSoundEffect("sounds/missing.wav")), kit::ArgumentError);
    EXPECT_THROW(await(service.playSoundEffect("sounds/text.wav")), kit::ArgumentError);

    const std::vector<qint16> once = recordSpeakers(daemon, [&] { await(service.playSoundEffect("sounds/low.wav")); }, 1500);
    const Heard whole = heard(once, 2000);
    EXPECT_GE(whole.spanMs, 290) << "the 300 ms tone is heard whole";
    EXPECT_LE(whole.spanMs, 310);
    EXPECT_EQ(raw->effectsPlaying(), 0) << "the sink ended with its sound";

    // The second starts 120 ms into the first: from then until the first ends both sound.
    const std::vector<qint16> twice = recordSpeakers(daemon, [&] {
        await(service.playSoundEffect("sounds/low.wav"));
        QDeadlineTimer gap(120);
        while (!gap.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        await(service.playSoundEffect("sounds/high.wav"));
        EXPECT_EQ(raw->effectsPlaying(), 2);
    }, 1500);
    const Heard both = heard(twice, 2000, 170, 270);
    EXPECT_GE(both.spanMs, 400) << "both tones whole, one after the other's start";
    EXPECT_GT(both.loudestBetween, 9000) << "the two mixed while both sounded";
}

// A sound started the moment the one before it has ended, while the ended one still holds its
// sink (as a task's checkbox ticked again soon after it was unticked): the new sound plays and the
// ended one's sink is let go once, also though letting a sink go turns the event loop (the sound
// server's client does) and the clean-up already asked for runs inside it. Every sink is let go
// once its sound has ended.
TEST(QtAudioPlayerTest, ASoundStartedAsTheOneBeforeEndsPlaysAndEachSinkIsLetGoOnce) {
    ASSERT_TRUE(effectsDaemon());
    QTemporaryDir assets;
    ASSERT_TRUE(QDir(assets.path()).mkpath("sounds"));
    QFile file(assets.filePath("sounds/tick.wav"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(steadyToneWav(800, 6000, 0.05));
    file.close();
    auto qtPlayer = std::make_unique<QtAudioPlayer>(assets.path());
    QtAudioPlayer* raw = qtPlayer.get();
    AudioService service(std::move(qtPlayer), {});
    const auto turnUntil = [](const std::function<bool()>& done) {
        // One turn of the loop at a time: the clean-up an ended sound asks for is still due
        // when its end is seen.
        QDeadlineTimer deadline(5000);
        while (!done() && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            QThread::usleep(200);
        }
        return done();
    };
    await(service.playSoundEffect("sounds/tick.wav"));
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(turnUntil([&] { return raw->effectsPlaying() == 0; })) << "the sound ended";
        await(service.playSoundEffect("sounds/tick.wav"));
        EXPECT_EQ(raw->effectsPlaying(), 1) << "the new sound plays";
    }
    EXPECT_TRUE(turnUntil([&] { return raw->effectsPlaying() == 0 && raw->effectsHeld() == 0; }))
        << raw->effectsPlaying() << " playing, " << raw->effectsHeld() << " sinks held";
}

// A recording in the app's own files plays through the media player on the sound server, and its
// length and position are reported as it goes.
TEST(QtAudioPlayerTest, ARecordingPlaysAndReportsItsLengthAndPosition) {
    PulseDaemon daemon;
    daemon.useInThisProcess();
    std::string log;
    ASSERT_TRUE(daemon.start(&log)) << log;
    QTemporaryDir files;
    QFile file(files.filePath("clip.wav"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(toneWav());
    file.close();
    auto qtPlayer = std::make_unique<QtAudioPlayer>(files.path());
    AudioService service(std::move(qtPlayer), {files.path()});
    std::vector<std::int64_t> lengths, positions;
    std::vector<AudioPlayerState> states;
    const auto a = service.onDurationChanged().listen([&](std::chrono::milliseconds ms) { lengths.push_back(ms.count()); });
    const auto b = service.onAudioPositionChanged().listen([&](std::chrono::milliseconds ms) { positions.push_back(ms.count()); });
    const auto c = service.onPlayerStateChanged().listen([&](AudioPlayerState state) { states.push_back(state); });
    await(service.play(QUrl::fromLocalFile(file.fileName()).toString()));
    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired() && (positions.empty() || positions.back() < 200)) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.front(), AudioPlayerState::playing);
    ASSERT_FALSE(lengths.empty());
    EXPECT_GT(lengths.back(), 0);
    ASSERT_FALSE(positions.empty());
    EXPECT_GE(positions.back(), 200);
    service.dispose();
}

// Where the media framework has no plug-ins (the test is run so by its own CTest entry), a
// recording is refused with its reason at once; the player would otherwise block the thread.
TEST(QtAudioPlayerWithoutDecodersTest, ARecordingIsRefusedAtOnce) {
    if (qEnvironmentVariableIsEmpty("QUILLANE_TEST_WITHOUT_DECODERS")) GTEST_SKIP() << "run by quillane_audio_playback_without_decoders";
    QTemporaryDir files;
    QFile file(files.filePath("clip.wav"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(toneWav());
    file.close();
    AudioService service(std::make_unique<QtAudioPlayer>(files.path()), {files.path()});
    try {
        await(service.play(QUrl::fromLocalFile(file.fileName()).toString()));
        ADD_FAILURE() << "played without decoders";
    } catch (const kit::StateError& error) {
        EXPECT_EQ(error.message(), QtAudioPlayer::kNoDecoders);
    }
}

}  // namespace
}  // namespace quillane::testing
