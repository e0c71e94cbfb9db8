#include "ui/quillane/business_logic/messages/qt_audio_player.h"

#include "kit/async/exception.h"

#include <QAudioOutput>
#include <QDir>
#include <QFileInfo>
#include <QMediaFormat>
#include <QMediaPlayer>
#include <QSoundEffect>
#include <QStandardPaths>

namespace quillane {

QtAudioPlayer::QtAudioPlayer(QString assetsFolder) : assetsFolder_(std::move(assetsFolder)) {}

QtAudioPlayer::~QtAudioPlayer() { release(); }

void QtAudioPlayer::ensurePlayer() {
    if (player_) return;
    output_ = std::make_unique<QAudioOutput>();
    player_ = std::make_unique<QMediaPlayer>();
    player_->setAudioOutput(output_.get());
    QObject::connect(player_.get(), &QMediaPlayer::durationChanged, player_.get(),
                     [this](qint64 ms) { duration_.add(std::chrono::milliseconds(ms)); });
    QObject::connect(player_.get(), &QMediaPlayer::positionChanged, player_.get(),
                     [this](qint64 ms) { position_.add(std::chrono::milliseconds(ms)); });
    QObject::connect(player_.get(), &QMediaPlayer::playbackStateChanged, player_.get(), [this](QMediaPlayer::PlaybackState state) {
        if (state == QMediaPlayer::PlayingState) state_.add(AudioPlayerState::playing);
        if (state == QMediaPlayer::PausedState) state_.add(AudioPlayerState::paused);
        if (state == QMediaPlayer::StoppedState) {
            const bool ended = player_->mediaStatus() == QMediaPlayer::EndOfMedia;
            state_.add(ended ? AudioPlayerState::completed : AudioPlayerState::stopped);
        }
    });
    QObject::connect(player_.get(), &QMediaPlayer::errorOccurred, player_.get(), [this](QMediaPlayer::Error, const QString& message) {
        state_.addError(std::make_exception_ptr(kit::StateError(QStringLiteral("Playback failed: ") + message)));
    });
}

QCoro::Task<> QtAudioPlayer::playAsset(QString path) {
    const QString file = QDir(assetsFolder_).filePath(path);
    if (!QFileInfo(file).isFile()) throw kit::ArgumentError(path, QStringLiteral("assetPath"), QStringLiteral("No such asset"));
    if (!effect_) effect_ = std::make_unique<QSoundEffect>();
    effect_->setSource(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
    effect_->play();
    co_return;
}

QCoro::Task<> QtAudioPlayer::playSource(QUrl source) {
    // Without any decoder (no media framework plug-ins installed) the media player blocks the
    // window's thread once asked to play: refuse instead.
    if (QMediaFormat().supportedFileFormats(QMediaFormat::Decode).isEmpty())
        throw kit::StateError(QString::fromLatin1(kNoDecoders));
    ensurePlayer();
    player_->setSource(source);
    player_->play();
    co_return;
}

QCoro::Task<> QtAudioPlayer::playFile(QString path) { co_await playSource(QUrl::fromLocalFile(path)); }

QCoro::Task<> QtAudioPlayer::playNetwork(QUrl url) { co_await playSource(std::move(url)); }

void QtAudioPlayer::pause() {
    if (player_) player_->pause();
}

void QtAudioPlayer::resume() {
    if (player_) player_->play();
}

void QtAudioPlayer::seek(std::chrono::milliseconds position) {
    if (player_) player_->setPosition(position.count());
}

void QtAudioPlayer::stop() {
    if (player_) player_->stop();
    if (effect_) effect_->stop();
}

void QtAudioPlayer::release() {
    player_.reset();
    output_.reset();
    effect_.reset();
}

std::shared_ptr<AudioService> AudioServiceFactory::create(QString assetsFolder) {
    const QStringList folders{QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
                              QStandardPaths::writableLocation(QStandardPaths::CacheLocation)};
    return std::make_shared<AudioService>(std::make_unique<QtAudioPlayer>(std::move(assetsFolder)), folders);
}

}  // namespace quillane
