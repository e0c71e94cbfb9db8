#pragma once

#include "kit/async/publish_subject.h"
#include "ui/quillane/business_logic/messages/audio_service.h"

#include <QString>

#include <memory>

class QAudioOutput;
class QMediaPlayer;
class QSoundEffect;

namespace quillane {

// The player on Qt Multimedia: recordings through QMediaPlayer, WAV assets through
// QSoundEffect (its low-latency path).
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

    // The sound effect's player, for checks of what it plays.
    QSoundEffect* soundEffect() const { return effect_.get(); }

private:
    QCoro::Task<> playSource(QUrl source);
    void ensurePlayer();

    QString assetsFolder_;
    std::unique_ptr<QAudioOutput> output_;
    std::unique_ptr<QMediaPlayer> player_;
    std::unique_ptr<QSoundEffect> effect_;
    kit::PublishSubject<std::chrono::milliseconds> duration_;
    kit::PublishSubject<std::chrono::milliseconds> position_;
    kit::PublishSubject<AudioPlayerState> state_;
};

}  // namespace quillane
