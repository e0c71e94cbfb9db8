/*
 * Decides whether a sound may play and hands what may to the player it owns. Both ways to play
 * look at the enabled features first and finish quietly, without an error, when theirs is off. A
 * recording's URL is then sorted into network, permitted local file or refusal. Completion is
 * taken from the player's state stream, and disposal stops the player before releasing it.
 */
#include "ui/quillane/business_logic/messages/audio_service.h"

#include "kit/async/exception.h"
#include "kit/async/stream_operators.h"


namespace quillane {

QString toString(AudioFeature feature) {
    return feature == AudioFeature::playingWaveform ? QStringLiteral("AudioFeature.playingWaveform")
                                                    : QStringLiteral("AudioFeature.playingSoundEffects");
}

AudioService::AudioService(std::unique_ptr<AudioPlayer> player, QStringList localFolders, std::set<AudioFeature> enabled)
    : player_(std::move(player)), localFolders_(localFolders), enabled_(std::move(enabled)) {}

AudioService::~AudioService() { dispose(); }

void AudioService::setEnabled(AudioFeature feature, bool enabled) {
    if (enabled) {
        enabled_.insert(feature);
    } else {
        enabled_.erase(feature);
    }
}

QCoro::Task<> AudioService::playSoundEffect(QString assetPath) {
    if (!enabled_.contains(AudioFeature::playingSoundEffects)) co_return;
    co_await player_->playAsset(std::move(assetPath));
}

std::optional<QString> AudioService::allowedLocalPath(const QUrl& url) const { return localFolders_.allowedPath(url); }

QCoro::Task<> AudioService::play(QString url) {
    // Checked before the URL, so with the feature off even a bad URL finishes without an error.
    if (!enabled_.contains(AudioFeature::playingWaveform)) co_return;
    // Strict parsing leaves a malformed text invalid instead of correcting it, so it falls through
    // to the last refusal.
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (parsed.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !parsed.host().isEmpty()) {
        co_await player_->playNetwork(parsed);
        co_return;
    }
    if (parsed.isValid() && scheme == QLatin1String("file")) {
        if (const auto path = allowedLocalPath(parsed)) {
            // Plays the path that the folder check returned, not the URL's own, so the file played
            // is the one that was checked.
            co_await player_->playFile(*path);
            co_return;
        }
        throw kit::ArgumentError(url, QStringLiteral("url"), QStringLiteral("Only files of the application's own folders play"));
    }
    throw kit::ArgumentError(url, QStringLiteral("url"), QStringLiteral("Only http, https and file URLs play"));
}

kit::Stream<AudioPlayerState> AudioService::onPlayerCompletion() {
    return kit::where(player_->stateChanged(), [](AudioPlayerState state) { return state == AudioPlayerState::completed; });
}

void AudioService::dispose() {
    // The destructor calls this again after an explicit dispose; the flag keeps the player from
    // being stopped and released twice.
    if (disposed_ || !player_) return;
    disposed_ = true;
    player_->stop();
    player_->release();
}

}  // namespace quillane
