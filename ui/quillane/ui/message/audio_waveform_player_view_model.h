#pragma once

// The player of an audio message: its waveform (ready-made in the recording's metadata), its
// length and position as its own audio service reports them, and the play button's one action per
// press (play from the start, pause, or resume).

#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/messages/audio_service.h"
#include "ui/quillane/business_logic/messages/message_content.h"
#include "ui/zyn_utils/change_notifier.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

// A waveform's bar heights for a width: one bar every 5 pixels, each the mean of its group of
// decibel samples (the samples after the last whole group unused; one bar per sample when there
// are no more samples than bars), as amplitudes (10^(dB/20)); when some amplitude exceeds 0.012,
// those above it are divided by the largest. Under 5 pixels: no bars.
struct AudioWaveformDataShaper {
    static std::vector<double> shape(const std::vector<double>& decibels, double width);
};

class AudioWaveformPlayerViewModel final : public zyn::DisposeAwareChangeNotifier {
public:
    using ReportWarning = std::function<void(const QString& message, const QStringList& fingerprint)>;
    static inline const QString kEmptyMetadataWarning = QStringLiteral("Tried to initialize AudioWaveformPlayerViewModel with empty metadata: ");

    // `own`: drawn in the signed-in person's bubble.
    AudioWaveformPlayerViewModel(std::shared_ptr<AudioService> audio, ReportWarning reportWarning, bool own);
    ~AudioWaveformPlayerViewModel() override;

    // The clip's address and its metadata (JSON text); empty metadata is warned of, and the clip
    // plays with the length the player reports.
    void initialize(QString audioUrl, QString messageId, QString metadata);
    bool initialized() const { return audioUrl_.has_value(); }
    bool own() const { return own_; }

    // The button's press: stopped or completed → play from the start, playing → pause, paused →
    // resume. Nothing for a player without a clip.
    void press();
    QCoro::Task<> playAudioMessage();
    void pauseAudioMessagePlayback();
    void resumeAudioPlayback();
    // A drag at `dx` in a waveform `width` wide seeks to that fraction (kept within 0..1).
    void seekAudioMessage(double width, double dx);

    AudioPlayerState state() const { return state_; }
    std::chrono::milliseconds duration() const { return duration_; }
    std::chrono::milliseconds position() const { return position_; }
    // The length while stopped or completed, else what is left.
    std::chrono::milliseconds timeLeft() const;
    // "MM:SS" of timeLeft.
    QString formattedAudioTimeLeft() const;
    // The played part, 0 while the length is unknown.
    double progress() const;
    std::vector<double> backgroundAudioWaveformData(double width) const;

    // Stops and releases the player; nothing is told afterwards.
    void dispose() override;

private:
    std::shared_ptr<AudioService> audio_;
    ReportWarning reportWarning_;
    bool own_;
    std::optional<AudioWaveformData> waveform_;
    std::chrono::milliseconds duration_{0};
    std::chrono::milliseconds position_{0};
    std::optional<QString> audioUrl_;
    AudioPlayerState state_ = AudioPlayerState::stopped;
    std::vector<kit::Subscription> subscriptions_;
};

}  // namespace quillane
