#include "ui/quillane/ui/message/audio_waveform_player_view_model.h"

#include "kit/async/publish_subject.h"
#include "kit/async/wait.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

#include <cmath>

namespace quillane {
namespace {

using std::chrono::milliseconds;

// 1,000 samples on 400 pixels: 80 bars, each the mean of 12 samples (960..999 unused); 50 samples:
// one bar each; all quiet: left as amplitudes; loud ones divided by the loudest; under 5 px none.
TEST(AudioWaveformDataShaperTest, BarsEveryFivePixelsAsNormalisedAmplitudes) {
    std::vector<double> ramp;
    for (int i = 0; i < 1000; ++i) ramp.push_back(i < 960 ? -40.0 + (i / 12) * 0.1 : 100.0);
    const std::vector<double> bars = AudioWaveformDataShaper::shape(ramp, 400);
    ASSERT_EQ(bars.size(), 80u);
    // The samples after the last group (loud ones) are not used: the loudest bar is the last group.
    const double last = std::pow(10.0, (-40.0 + 79 * 0.1) / 20.0);
    EXPECT_DOUBLE_EQ(bars.back(), 1.0);
    // A quiet bar (at most 0.012) stays as it is; a louder one is divided by the loudest.
    EXPECT_NEAR(bars.front(), std::pow(10.0, -2.0), 1e-12);
    EXPECT_NEAR(bars[40], std::pow(10.0, -36.0 / 20.0) / last, 1e-12);

    std::vector<double> fifty(50, -6.0);
    fifty[7] = 0.0;
    const std::vector<double> each = AudioWaveformDataShaper::shape(fifty, 400);
    ASSERT_EQ(each.size(), 50u);
    EXPECT_DOUBLE_EQ(each[7], 1.0);
    EXPECT_NEAR(each[0], std::pow(10.0, -6.0 / 20.0), 1e-12);

    const std::vector<double> quiet = AudioWaveformDataShaper::shape(std::vector<double>(30, -100.0), 400);
    ASSERT_EQ(quiet.size(), 30u);
    EXPECT_NEAR(quiet[0], 1e-5, 1e-12);

    // A quiet bar among loud ones keeps its amplitude.
    const std::vector<double> mixed = AudioWaveformDataShaper::shape({-100.0, -20.0, -10.0}, 400);
    EXPECT_NEAR(mixed[0], 1e-5, 1e-12);
    EXPECT_NEAR(mixed[1], std::pow(10.0, -1.0) / std::pow(10.0, -0.5), 1e-12);

    EXPECT_TRUE(AudioWaveformDataShaper::shape(ramp, 4.9).empty());
    EXPECT_TRUE(AudioWaveformDataShaper::shape({}, 400).empty());
}

// A player of what it is told; the position, state and length come from the test as a clip's
// player would report them.
class ScriptedPlayer final : public AudioPlayer {
public:
    explicit ScriptedPlayer(QStringList* log) : log_(log) {}
    QCoro::Task<> playAsset(QString path) override {
        *log_ << "asset " + path;
        co_return;
    }
    QCoro::Task<> playFile(QString path) override {
        *log_ << "file " + path;
        co_return;
    }
    QCoro::Task<> playNetwork(QUrl url) override {
        *log_ << "network " + url.toString();
        co_return;
    }
    void pause() override { *log_ << "pause"; }
    void resume() override { *log_ << "resume"; }
    void seek(milliseconds position) override { *log_ << "seek " + QString::number(position.count()); }
    void stop() override { *log_ << "stop"; }
    void release() override { *log_ << "release"; }
    kit::Stream<milliseconds> durationChanged() override { return durations.stream(); }
    kit::Stream<milliseconds> positionChanged() override { return positions.stream(); }
    kit::Stream<AudioPlayerState> stateChanged() override { return states.stream(); }
    kit::PublishSubject<milliseconds> durations;
    kit::PublishSubject<milliseconds> positions;
    kit::PublishSubject<AudioPlayerState> states;

private:
    QStringList* log_;
};

class AudioWaveformPlayerTest : public ::testing::Test {
protected:
    std::unique_ptr<AudioWaveformPlayerViewModel> make(bool own = false) {
        auto player = std::make_unique<ScriptedPlayer>(&log_);
        player_ = player.get();
        auto service = std::make_shared<AudioService>(std::move(player), QStringList{QDir::tempPath()});
        return std::make_unique<AudioWaveformPlayerViewModel>(
            service, [this](const QString& message, const QStringList& fingerprint) { log_ << "warning " + message + " [" + fingerprint.join(",") + "]"; },
            own);
    }
    static QString metadata(std::int64_t micros, int samples) {
        QString data;
        for (int i = 0; i < samples; ++i) data += QString(i ? ",%1" : "%1").arg(-20 - i % 7);
        return QStringLiteral(R"({"waveformResponse": {"format": "json", "sample_rate": 100, "duration": %1, "data": [%2]}, "duration": %1})")
            .arg(micros)
            .arg(data);
    }
    static void settle() {
        for (int round = 0; round < 5; ++round) QCoreApplication::processEvents();
    }

    QStringList log_;
    ScriptedPlayer* player_ = nullptr;
};

// A clip of 3 minutes 5 seconds: "03:05" before playing; each press does one thing by the state;
// the label counts down while playing and shows the whole length again once the clip completed.
TEST_F(AudioWaveformPlayerTest, ThreeMinutesFiveCountsDownAndEachPressDoesOneThing) {
    auto vm = make();
    vm->initialize("https://files.example.com/clip.m4a", "m1", metadata(185'000'000, 600));
    EXPECT_EQ(vm->formattedAudioTimeLeft(), "03:05");
    EXPECT_EQ(vm->progress(), 0);
    EXPECT_EQ(vm->backgroundAudioWaveformData(300).size(), 60u);

    vm->press();
    settle();
    EXPECT_EQ(log_, (QStringList{"network https://files.example.com/clip.m4a"}));
    player_->states.add(AudioPlayerState::playing);
    player_->positions.add(milliseconds(5'400));
    EXPECT_EQ(vm->formattedAudioTimeLeft(), "02:59");
    EXPECT_NEAR(vm->progress(), 5.4 / 185, 1e-9);

    vm->press();
    player_->states.add(AudioPlayerState::paused);
    vm->press();
    player_->states.add(AudioPlayerState::playing);
    EXPECT_EQ(log_.mid(1), (QStringList{"pause", "resume"}));

    // Seeking: the drag's fraction of the waveform, kept within the clip.
    vm->seekAudioMessage(200, 50);
    vm->seekAudioMessage(200, 260);
    vm->seekAudioMessage(200, -10);
    EXPECT_EQ(log_.mid(3), (QStringList{"seek 46250", "seek 185000", "seek 0"}));

    player_->states.add(AudioPlayerState::completed);
    EXPECT_EQ(vm->position(), milliseconds(0));
    EXPECT_EQ(vm->formattedAudioTimeLeft(), "03:05");
    log_.clear();
    vm->press();
    settle();
    EXPECT_EQ(log_, (QStringList{"network https://files.example.com/clip.m4a"}));

    // Disposing stops and releases the player; nothing reported afterwards reaches the label.
    log_.clear();
    vm->dispose();
    player_->positions.add(milliseconds(1000));
    EXPECT_EQ(log_, (QStringList{"stop", "release"}));
    EXPECT_EQ(vm->position(), milliseconds(0));
}

// Empty metadata: the warning with its fingerprint, no waveform, the length the player reports;
// metadata of another shape counts as none, silently; no address: pressing does nothing.
TEST_F(AudioWaveformPlayerTest, MissingOrOddMetadataStillPlaysWithThePlayersLength) {
    auto empty = make();
    empty->initialize("https://files.example.com/a.m4a", "m7", "");
    EXPECT_EQ(log_, (QStringList{"warning Tried to initialize AudioWaveformPlayerViewModel with empty metadata: m7 [audio player,initialize,empty metadata]"}));
    EXPECT_TRUE(empty->backgroundAudioWaveformData(300).empty());
    EXPECT_EQ(empty->formattedAudioTimeLeft(), "00:00");
    player_->durations.add(milliseconds(65'000));
    EXPECT_EQ(empty->formattedAudioTimeLeft(), "01:05");

    log_.clear();
    auto odd = make();
    odd->initialize("https://files.example.com/b.m4a", "m8", R"({"duration": 5})");
    EXPECT_TRUE(log_.isEmpty());
    EXPECT_TRUE(odd->backgroundAudioWaveformData(300).empty());

    auto idle = make();
    idle->press();
    settle();
    EXPECT_TRUE(log_.isEmpty()) << log_.join("\n").toStdString();
    EXPECT_EQ(idle->formattedAudioTimeLeft(), "00:00");
}

}  // namespace
}  // namespace quillane
