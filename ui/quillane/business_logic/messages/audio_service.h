#pragma once

#include "kit/async/stream.h"
#include "ui/quillane/utils/local_folders.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <set>

namespace quillane {

enum class AudioPlayerState { stopped, playing, paused, completed };

// What plays sound: the application's short WAV assets in a low-latency mode, local recordings
// and recordings streamed from the network.
class AudioPlayer {
public:
    virtual ~AudioPlayer() = default;
    // The asset at `path` below the application's assets; completes when playback has started.
    virtual QCoro::Task<> playAsset(QString path) = 0;
    virtual QCoro::Task<> playFile(QString path) = 0;
    virtual QCoro::Task<> playNetwork(QUrl url) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void seek(std::chrono::milliseconds position) = 0;
    virtual void stop() = 0;
    virtual void release() = 0;
    virtual kit::Stream<std::chrono::milliseconds> durationChanged() = 0;
    virtual kit::Stream<std::chrono::milliseconds> positionChanged() = 0;
    virtual kit::Stream<AudioPlayerState> stateChanged() = 0;
};

enum class AudioFeature { playingWaveform, playingSoundEffects };
// "AudioFeature.<name>".
QString toString(AudioFeature feature);

// Plays the sound effects of task actions and the recordings of audio messages over its own
// player. Recordings come from URLs the server sends, so only two kinds play: http(s) from the
// network, and files below the application's own data and cache folders (after resolving
// links); any other URL is refused with kit::ArgumentError and nothing plays.
class AudioService {
public:
    // `localFolders`: the folders whose files may be played (the app's data and cache folders).
    AudioService(std::unique_ptr<AudioPlayer> player, QStringList localFolders,
                 std::set<AudioFeature> enabled = {AudioFeature::playingWaveform, AudioFeature::playingSoundEffects});
    ~AudioService();
    AudioService(const AudioService&) = delete;
    AudioService& operator=(const AudioService&) = delete;

    QCoro::Task<> playSoundEffect(QString assetPath);
    QCoro::Task<> play(QString url);
    void pause() { player_->pause(); }
    void resume() { player_->resume(); }
    void seek(std::chrono::milliseconds position) { player_->seek(position); }
    kit::Stream<std::chrono::milliseconds> onDurationChanged() { return player_->durationChanged(); }
    kit::Stream<AudioPlayerState> onPlayerCompletion();
    kit::Stream<AudioPlayerState> onPlayerStateChanged() { return player_->stateChanged(); }
    kit::Stream<std::chrono::milliseconds> onAudioPositionChanged() { return player_->positionChanged(); }
    // Stops the player, then releases it.
    void dispose();

    void setEnabled(AudioFeature feature, bool enabled);

private:
    // The canonical path of a local file that may be played, or none.
    std::optional<QString> allowedLocalPath(const QUrl& url) const;

    std::unique_ptr<AudioPlayer> player_;
    LocalFolders localFolders_;
    std::set<AudioFeature> enabled_;
    bool disposed_ = false;
};

// A new service with both features on, a new Qt Multimedia player (assets below `assetsFolder`)
// and the application's data and cache folders as the playable local files.
class AudioServiceFactory {
public:
    static std::shared_ptr<AudioService> create(QString assetsFolder);
};

}  // namespace quillane
