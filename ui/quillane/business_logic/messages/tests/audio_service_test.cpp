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
#include <QSoundEffect>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

TEST(QtAudioPlayerTest, ASoundEffectPlaysOnTheSoundServer) {
    PulseDaemon daemon;
    daemon.useInThisProcess();
    std::string log;
    ASSERT_TRUE(daemon.start(&log)) << log;
    QTemporaryDir assets;
    ASSERT_TRUE(QDir(assets.path()).mkpath("sounds"));
    QFile file(assets.filePath("sounds/completed.wav"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(toneWav());
    file.close();

    auto qtPlayer = std::make_unique<QtAudioPlayer>(assets.path());
    QtAudioPlayer* raw = qtPlayer.get();
    AudioService service(std::move(qtPlayer), {});
    EXPECT_THROW(await(service.playSoundEffect("sounds/missing.wav")), kit::ArgumentError);
    await(service.playSoundEffect("sounds/completed.wav"));
    ASSERT_NE(raw->soundEffect(), nullptr);
    QDeadlineTimer deadline(10000);
    bool heard = false;
    while (!heard && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        heard = daemon.pactl("list short sink-inputs").find("protocol-native") != std::string::npos;
    }
    EXPECT_TRUE(heard) << "status " << int(raw->soundEffect()->status()) << "\n" << daemon.pactl("list sink-inputs");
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
