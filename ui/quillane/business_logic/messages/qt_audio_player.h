#pragma once

#include "kit/async/publish_subject.h"
#include "ui/quillane/business_logic/messages/audio_service.h"

#include <QString>

#include <map>
#include <memory>
#include <vector>

class QAudioOutput;
class QMediaPlayer;
class QObject;

namespace quillane {

struct WavSamples;

// The player on Qt Multimedia: recordings through QMediaPlayer; WAV assets, read once and kept,
// each play through an audio sink of its own, so that effects mix and none cuts another short.
class QtAudioPlayer final : public AudioPlayer {
public:
    // A recording asked for where no decoder is installed (it is not played).
    static constexpr const char* kNoDecoders = "Playback failed: no media decoders are installed";

    explicit QtAudioPlayer(QString assetsFolder);
    ~QtAudioPlayer() override;

    QCoro::Task<> playAsset(QString path) override;
    QCoro::Task<> playFile(QString path) override;
    QCoro::Task<> playNetwork(QUrl url) override;
    void pause() override;
    void resume() override;
    void seek(std::chrono::milliseconds position) override;
    void stop() override;
    void release() override;
    kit::Stream<std::chrono::milliseconds> durationChanged() override { return duration_.stream(); }
    kit::Stream<std::chrono::milliseconds> positionChanged() override { return position_.stream(); }
    kit::Stream<AudioPlayerState> stateChanged() override { return state_.stream(); }

    // The sound effects still sounding, and those whose audio sink is still held (sounding, or
    // ended and not yet let go).
    int effectsPlaying() const;
    int effectsHeld() const { return static_cast<int>(effects_.size()); }

private:
    class EffectPlayback;

    QCoro::Task<> playSource(QUrl source);
    void ensurePlayer();
    void dropFinishedEffects();

    QString assetsFolder_;
    std::unique_ptr<QAudioOutput> output_;
    std::unique_ptr<QMediaPlayer> player_;
    std::map<QString, std::shared_ptr<const WavSamples>> sounds_;
    std::vector<std::unique_ptr<EffectPlayback>> effects_;
    // The context of the deferred clean-ups of finished effects; they end with the player.
    std::unique_ptr<QObject> effectsContext_;
    kit::PublishSubject<std::chrono::milliseconds> duration_;
    kit::PublishSubject<std::chrono::milliseconds> position_;
    kit::PublishSubject<AudioPlayerState> state_;
};

}  // namespace quillane
