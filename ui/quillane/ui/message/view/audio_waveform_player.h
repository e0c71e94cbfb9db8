#pragma once

// The player inside an audio message's bubble, one row 32 high: the round play/pause button, the
// recording's waveform (bars lit up to the played part; a horizontal drag seeks), and the time
// left ("03:05" before playing, counting down while it plays). Near-white in the signed-in
// person's blue bubble. It owns its view model (and so its audio service) and disposes it.

#include <QWidget>

#include <memory>

class QLabel;

namespace quillane {

class AudioWaveformPlayerViewModel;
struct ChatMessage;

class AudioWaveformPlayer final : public QWidget {
    Q_OBJECT
public:
    // `viewModel`: a new one for this message (initialised here when the message has its address
    // and metadata; else the player stays idle).
    AudioWaveformPlayer(const ChatMessage& message, std::shared_ptr<AudioWaveformPlayerViewModel> viewModel, QWidget* parent = nullptr);
    ~AudioWaveformPlayer() override;

    AudioWaveformPlayerViewModel& viewModel() const { return *vm_; }
    QWidget* playButton() const { return play_; }
    QWidget* waveform() const { return waveform_; }
    QString timeText() const;

private:
    void refresh();

    std::shared_ptr<AudioWaveformPlayerViewModel> vm_;
    QWidget* play_ = nullptr;
    QWidget* waveform_ = nullptr;
    QLabel* time_ = nullptr;
};

}  // namespace quillane
