#pragma once

#include "kit/async/stream.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace kit {
class EngineInstance;
class BinaryMessenger;
}  // namespace kit

namespace zyn {

// The states a recorder reports, in the order of their indexes on the plug-in's channel.
enum class RecordState { pause, record, stop };

enum class AudioEncoder { pcm16bits };

// How a recording is made. The plug-in records the default input as 16-bit PCM at 16 kHz, mono,
// and refuses any other encoder, rate, channel count or device ("UNSUPPORTED_CONFIG"). Gain,
// echo and noise processing are asked for but not applied on this platform.
struct RecordConfig {
    AudioEncoder encoder = AudioEncoder::pcm16bits;
    int sampleRate = 16000;
    int numChannels = 1;
    int bitRate = 128000;
    bool autoGain = false;
    bool echoCancel = false;
    bool noiseSuppress = false;
    std::optional<QString> device;  // absent: the system's default input
};

// A microphone recorder over the recorder plug-in of one engine ("com.quillane.audio_recorder"
// and its event channel). Each recorder follows only its own recordings: their state changes
// reach onStateChanged() and their chunks the stream that startStream() answered, which ends
// when that recording stops (or a later one of this recorder starts). Plug-in failures fail the
// calls with kit::PlatformException. GUI thread only.
class AudioRecorder {
public:
    explicit AudioRecorder(kit::EngineInstance& engine);
    ~AudioRecorder();
    AudioRecorder(const AudioRecorder&) = delete;
    AudioRecorder& operator=(const AudioRecorder&) = delete;

    // Broadcast: every state this recorder's recordings report from now on.
    kit::Stream<RecordState> onStateChanged();
    // Starts a recording (ending one of this engine still open) and answers its broadcast
    // stream of PCM chunks.
    QCoro::Task<kit::Stream<QByteArray>> startStream(RecordConfig config);
    QCoro::Task<> pause();
    QCoro::Task<> resume();
    QCoro::Task<> stop();

private:
    struct State;
    QCoro::Task<> call(const char* method);

    kit::BinaryMessenger* messenger_;
    std::shared_ptr<State> state_;
};

}  // namespace zyn
