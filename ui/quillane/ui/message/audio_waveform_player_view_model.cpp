/*
 * Drives playback of one audio clip and prepares its waveform for drawing. initialize() comes
 * first: it stores the clip's address, reads the waveform and length from the metadata and
 * subscribes to the audio service's streams. Each stream event updates one field and notifies the
 * listeners, and the time left and the progress are worked out from those fields on request.
 * Presses and seeks only go to the service, so what is shown changes once the service reports
 * back.
 */
#include "ui/quillane/ui/message/audio_waveform_player_view_model.h"

#include "kit/async/detached.h"
#include "ui/quillane/utils/duration_formatter.h"

#include <algorithm>
#include <cmath>

namespace quillane {

namespace {

constexpr double kBarEvery = 5;
constexpr double kQuiet = 0.012;

}  // namespace

std::vector<double> AudioWaveformDataShaper::shape(const std::vector<double>& decibels, double width) {
    // One bar for every 5 units of width: 52 gives 10 bars, and anything below 5 gives none and an
    // empty result.
    const std::size_t bars = width > 0 ? std::size_t(std::floor(width / kBarEvery)) : 0;
    if (bars == 0 || decibels.empty()) return {};
    std::vector<double> values;
    if (bars < decibels.size()) {
        // The division rounds down, so bars * group never exceeds the number of readings and the
        // inner loop stays within them. With 40 readings and 10 bars, each bar averages 4.
        const std::size_t group = decibels.size() / bars;
        values.reserve(bars);
        for (std::size_t i = 0; i < bars; ++i) {
            double sum = 0;
            for (std::size_t j = i * group; j < i * group + group; ++j) sum += decibels[j];
            values.push_back(sum / double(group));
        }
    } else {
        // With no more readings than bars, each reading is its own bar, so the result can be
        // shorter than the width allows.
        values = decibels;
    }
    // Decibels become linear amplitudes: 0 gives 1, -20 gives 0.1 and -40 gives 0.01.
    for (double& v : values) v = std::pow(10.0, v / 20.0);
    const double largest = *std::max_element(values.begin(), values.end());
    // The loudest bar is scaled to 1 and the others with it, but bars at or below the threshold
    // keep their value. Amplitudes 0.1 and 0.01 become 1 and 0.01, and a clip that is quiet
    // throughout is not blown up.
    if (largest > kQuiet)
        for (double& v : values)
            if (v > kQuiet) v /= largest;
    return values;
}

AudioWaveformPlayerViewModel::AudioWaveformPlayerViewModel(std::shared_ptr<AudioService> audio, ReportWarning reportWarning, bool own)
    : audio_(std::move(audio)), reportWarning_(std::move(reportWarning)), own_(own) {}

AudioWaveformPlayerViewModel::~AudioWaveformPlayerViewModel() { dispose(); }

void AudioWaveformPlayerViewModel::initialize(QString audioUrl, QString messageId, QString metadata) {
    audioUrl_ = std::move(audioUrl);
    if (!metadata.trimmed().isEmpty()) {
        // Metadata of another shape counts as none, without a warning.
        try {
            const AudioMetadata read = AudioMetadata::fromJsonSting(metadata);
            if (read.waveformResponse) {
                waveform_ = read.waveformResponse;
                // This gives a length to show before the player reports its own, which then
                // replaces it.
                duration_ = std::chrono::duration_cast<std::chrono::milliseconds>(waveform_->duration);
            }
        } catch (...) {
        }
        notifyListeners();
    } else if (reportWarning_) {
        reportWarning_(kEmptyMetadataWarning + messageId, {QStringLiteral("audio player"), QStringLiteral("initialize"), QStringLiteral("empty metadata")});
    }
    // Without a service the waveform can still be shown, but pressing and seeking do nothing.
    if (!audio_) return;
    // The service lives as long as this view model, and its streams end with it.
    subscriptions_.push_back(audio_->onAudioPositionChanged().listen([this](std::chrono::milliseconds at) {
        position_ = at;
        notifyListeners();
    }));
    subscriptions_.push_back(audio_->onPlayerStateChanged().listen([this](AudioPlayerState state) {
        state_ = state;
        notifyListeners();
    }));
    subscriptions_.push_back(audio_->onPlayerCompletion().listen([this](AudioPlayerState) {
        // Back to the start, so progress() returns to 0; the state itself comes through its own
        // stream.
        position_ = std::chrono::milliseconds(0);
        notifyListeners();
    }));
    subscriptions_.push_back(audio_->onDurationChanged().listen([this](std::chrono::milliseconds length) {
        duration_ = length;
        notifyListeners();
    }));
}

void AudioWaveformPlayerViewModel::press() {
    // Before initialize() there is no address to play.
    if (!audioUrl_ || !audio_ || isDisposed()) return;
    switch (state_) {
    case AudioPlayerState::stopped:
    case AudioPlayerState::completed: kit::startDetached(playAudioMessage()); return;
    case AudioPlayerState::playing: pauseAudioMessagePlayback(); return;
    case AudioPlayerState::paused: resumeAudioPlayback(); return;
    }
}

QCoro::Task<> AudioWaveformPlayerViewModel::playAudioMessage() {
    if (!audioUrl_ || !audio_) co_return;
    // The service is held by the call: the player may be disposed while the clip opens.
    std::shared_ptr<AudioService> audio = audio_;
    auto playing = audio->play(*audioUrl_);
    co_await std::move(playing);
}

void AudioWaveformPlayerViewModel::pauseAudioMessagePlayback() {
    if (audio_) audio_->pause();
}

void AudioWaveformPlayerViewModel::resumeAudioPlayback() {
    if (audio_) audio_->resume();
}

void AudioWaveformPlayerViewModel::seekAudioMessage(double width, double dx) {
    if (!audio_ || width <= 0) return;
    // In a width of 200, dx = 50 is a quarter, or 2000 ms of an 8000 ms clip. Positions outside
    // the waveform go to the nearer end.
    const double fraction = std::clamp(dx / width, 0.0, 1.0);
    audio_->seek(std::chrono::milliseconds(std::llround(double(duration_.count()) * fraction)));
}

std::chrono::milliseconds AudioWaveformPlayerViewModel::timeLeft() const {
    // A clip that is not under way shows its full length, whatever the last position was.
    if (state_ == AudioPlayerState::stopped || state_ == AudioPlayerState::completed) return duration_;
    // A position beyond the known length gives 0 rather than a negative time.
    return std::max(std::chrono::milliseconds(0), duration_ - position_);
}

QString AudioWaveformPlayerViewModel::formattedAudioTimeLeft() const { return DurationFormatter::minutesSeconds(timeLeft()); }

double AudioWaveformPlayerViewModel::progress() const {
    // The length is 0 until metadata or the player supplies one, and must not be divided by.
    if (duration_.count() <= 0) return 0;
    return std::clamp(double(position_.count()) / double(duration_.count()), 0.0, 1.0);
}

std::vector<double> AudioWaveformPlayerViewModel::backgroundAudioWaveformData(double width) const {
    if (!waveform_) return {};
    return AudioWaveformDataShaper::shape(waveform_->data, width);
}

void AudioWaveformPlayerViewModel::dispose() {
    // The destructor calls this as well, so an earlier explicit call must make the second one do
    // nothing.
    if (isDisposed()) return;
    // The subscriptions go first, so that events the service sends while closing no longer reach
    // this object.
    subscriptions_.clear();
    if (audio_) audio_->dispose();
    zyn::DisposeAwareChangeNotifier::dispose();
}

}  // namespace quillane
