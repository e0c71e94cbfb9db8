#pragma once

// The player inside an audio message's bubble, one row 32 high: the round play/pause button, the
// recording's waveform (bars lit up to the played part; a horizontal drag seeks), and the time
// left ("03:05" before playing, counting down while it plays). Near-white in the signed-in
// person's blue bubble. Its view model (and so its audio service) is its own, disposed with it,
// unless its host keeps it (a clip plays on while the conversation's rows are made again).

#include <QWidget>

#include <cstdint>
#include <memory>

class QLabel;

namespace quillane {

class AudioWaveformPlayerViewModel;
struct ChatMessage;

class AudioWaveformPlayer final : public QWidget {
    Q_OBJECT
public:
    // `viewModel`: this message's (initialised here, once, when the message has its address and
    // metadata; else the player stays idle). `owned`: disposed with this view.
    AudioWaveformPlayer(const ChatMessage& message, std::shared_ptr<AudioWaveformPlayerViewModel> viewModel, bool owned = true,
                        QWidget* parent = nullptr);
    ~AudioWaveformPlayer() override;

    AudioWaveformPlayerViewModel& viewModel() const { return *vm_; }
    QWidget* playButton() const { return play_; }
    QWidget* waveform() const { return waveform_; }
    QString timeText() const;

private:
    void refresh();

    std::shared_ptr<AudioWaveformPlayerViewModel> vm_;
    bool owned_;
    std::uint64_t listener_ = 0;
    QWidget* play_ = nullptr;
    QWidget* waveform_ = nullptr;
    QLabel* time_ = nullptr;
};

}  // namespace quillane
