#include "ui/quillane/business_logic/messages/qt_audio_player.h"

#include "kit/async/exception.h"
#include "ui/quillane/business_logic/messages/wave_file.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QAudioSink>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaPlayer>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <functional>

namespace quillane {

namespace {

QAudioFormat formatOf(const WavSamples& wav) {
    QAudioFormat format;
    format.setSampleRate(wav.rate);
    format.setChannelCount(wav.channels);
    switch (wav.encoding) {
    case WavSamples::Encoding::unsigned8: format.setSampleFormat(QAudioFormat::UInt8); break;
    case WavSamples::Encoding::signed16: format.setSampleFormat(QAudioFormat::Int16); break;
    case WavSamples::Encoding::signed32: format.setSampleFormat(QAudioFormat::Int32); break;
    case WavSamples::Encoding::float32: format.setSampleFormat(QAudioFormat::Float); break;
    }
    return format;
}

// A sound's samples, then silence. An audio sink that runs out of data stops and drops what it
// still holds, up to its whole buffer: the silence after the sound is what it drops, so the
// sound's end is heard. The silence's length is asked for once the samples are read, when the
// sink knows its buffer.
class SamplesThenSilence final : public QIODevice {
public:
    SamplesThenSilence(QByteArray samples, std::function<qint64()> silenceBytes)
        : samples_(std::move(samples)), silenceBytes_(std::move(silenceBytes)) {}

    bool isSequential() const override { return true; }
    bool atEnd() const override { return silence_ >= 0 && read_ >= samples_.size() + silence_; }
    qint64 bytesAvailable() const override {
        const qint64 total = samples_.size() + std::max<qint64>(silence_, 0);
        return std::max<qint64>(total - read_, silence_ < 0 ? 1 : 0) + QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        if (read_ >= samples_.size() && silence_ < 0) silence_ = std::max<qint64>(silenceBytes_(), 0);
        qint64 n = 0;
        if (read_ < samples_.size()) {
            n = std::min<qint64>(maxSize, samples_.size() - read_);
            std::memcpy(data, samples_.constData() + read_, static_cast<std::size_t>(n));
        } else {
            n = std::min<qint64>(maxSize, samples_.size() + silence_ - read_);
            std::memset(data, 0, static_cast<std::size_t>(n));
        }
        read_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray samples_;
    std::function<qint64()> silenceBytes_;
    qint64 read_ = 0;
    qint64 silence_ = -1;
};

}  // namespace

// One sound effect on the default output: a sink of its own that stops once the sound and its
// silence are played, or at the latest a second after the sound's length; `finished` is told once,
// when it stops. Letting a sink go turns the event loop (the sound server's client waits for its
// stream there), so an effect is let go only where nothing is half done: never from inside the
// sink's signals nor from the caller's own work (see `QtAudioPlayer::dropFinishedEffects`).
class QtAudioPlayer::EffectPlayback {
public:
    EffectPlayback(const WavSamples& sound, const QAudioDevice& device, std::function<void()> finished)
        : format_(formatOf(sound)), finished_(std::move(finished)) {
        const QAudioFormat format = format_;
        sink_ = std::make_unique<QAudioSink>(device, format_);
        QAudioSink* sink = sink_.get();
        source_ = std::make_unique<SamplesThenSilence>(sound.samples, [sink, format] {
            // The sink's buffer and a little more, for the sound server's own period.
            return qint64(sink->bufferSize()) + format.bytesForDuration(40'000);
        });
        source_->open(QIODevice::ReadOnly);
        QObject::connect(sink, &QAudioSink::stateChanged, sink, [this](QAudio::State state) {
            // A sink runs dry also when the window's thread was late to feed it: only the end of
            // the data ends the sound.
            if (state == QAudio::StoppedState || (state == QAudio::IdleState && source_->atEnd())) stop();
        });
        const int lengthMs = static_cast<int>(format_.durationForBytes(static_cast<qint32>(sound.samples.size())) / 1000);
        QTimer::singleShot(lengthMs + 1000, sink, [this] { stop(); });
        sink->start(source_.get());
    }
    // The sink goes before the samples it reads, and nothing of it acts while it goes (its
    // signals, its deadline firing in the loop it turns then).
    ~EffectPlayback() {
        done_ = true;
        QObject::disconnect(sink_.get(), nullptr, nullptr, nullptr);
        sink_.reset();
    }

    bool done() const { return done_; }
    void stop() {
        if (done_) return;
        done_ = true;
        sink_->stop();
        finished_();
    }

private:
    QAudioFormat format_;
    std::function<void()> finished_;
    std::unique_ptr<SamplesThenSilence> source_;
    std::unique_ptr<QAudioSink> sink_;
    bool done_ = false;
};

QtAudioPlayer::QtAudioPlayer(QString assetsFolder)
    : assetsFolder_(std::move(assetsFolder)), effectsContext_(std::make_unique<QObject>()) {}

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
    auto cached = sounds_.find(path);
    if (cached == sounds_.end()) {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly)) throw kit::StateError(QStringLiteral("Playback failed: ") + in.errorString());
        std::optional<WavSamples> wav = readWav(in.readAll());
        if (!wav) throw kit::ArgumentError(path, QStringLiteral("assetPath"), QStringLiteral("Not a WAV file of PCM samples"));
        cached = sounds_.emplace(path, std::make_shared<const WavSamples>(std::move(*wav))).first;
    }
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) throw kit::StateError(QStringLiteral("Playback failed: no sound output"));
    // The ended effects are let go at a turn of the loop of their own, not here: this runs inside
    // the caller's work (a checkbox's click), which the loop turned by a sink going would cut into.
    effects_.push_back(std::make_unique<EffectPlayback>(*cached->second, device, [this] {
        QTimer::singleShot(0, effectsContext_.get(), [this] { dropFinishedEffects(); });
    }));
    co_return;
}

void QtAudioPlayer::dropFinishedEffects() {
    // Taken out of the list before they go: the loop their sinks turn while going may start a
    // sound or ask for this clean-up again, which then finds only what is still held.
    std::vector<std::unique_ptr<EffectPlayback>> finished;
    for (auto& effect : effects_)
        if (effect->done()) finished.push_back(std::move(effect));
    std::erase(effects_, nullptr);
    finished.clear();
}

int QtAudioPlayer::effectsPlaying() const {
    return static_cast<int>(std::count_if(effects_.begin(), effects_.end(), [](const auto& effect) { return !effect->done(); }));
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
    for (const auto& effect : effects_) effect->stop();
}

void QtAudioPlayer::release() {
    player_.reset();
    output_.reset();
    // As in dropFinishedEffects: out of the list before the sinks go.
    std::vector<std::unique_ptr<EffectPlayback>> effects = std::move(effects_);
    effects_.clear();
    effects.clear();
}

std::shared_ptr<AudioService> AudioServiceFactory::create(QString assetsFolder) {
    const QStringList folders{QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
                              QStandardPaths::writableLocation(QStandardPaths::CacheLocation)};
    return std::make_shared<AudioService>(std::make_unique<QtAudioPlayer>(std::move(assetsFolder)), folders);
}

}  // namespace quillane
