#pragma once

#include "plugins/pulse/audio_backend.h"
#include "plugins/zyn_system_audio/audio_event.h"

#include "kit/async/exception.h"

#include <functional>
#include <memory>

namespace quillane::plugins {

// The capture of one engine: what the computer plays (the monitor of the server's default
// sink) and the microphone (the default source), side by side, from start until invalidate.
// Used on the GUI thread; the streams' reads arrive on the backend's thread.
class SystemAudio {
public:
    // Gets every event, on the backend's thread; it must only hand the event on.
    using AudioDataHandler = std::function<void(AudioEvent)>;

    explicit SystemAudio(std::shared_ptr<AudioBackend> backend);
    // Tears a running capture down as invalidate does, ignoring its failure.
    ~SystemAudio();
    SystemAudio(const SystemAudio&) = delete;
    SystemAudio& operator=(const SystemAudio&) = delete;

    bool capturing() const { return capturing_; }

    // Starts both recordings; nothing happens while capturing. Throws SystemAudioError, or
    // AudioStartError when the microphone's recording is refused. A failed start leaves nothing
    // behind: what it had opened is closed again and the capture is idle.
    void start(AudioDataHandler onAudioData);
    // Ends both recordings and returns to idle, even when ending one fails; then throws the
    // first failure (audioDeviceStop with the server's status).
    void invalidate();

private:
    struct Session;

    std::shared_ptr<AudioBackend> backend_;
    bool capturing_ = false;
    std::shared_ptr<Session> session_;
    std::unique_ptr<RecordStream> systemStream_;
    std::unique_ptr<RecordStream> micStream_;
};

// The microphone's recording was refused: the server's text.
class AudioStartError : public kit::Exception {
public:
    using kit::Exception::Exception;
    QString typeName() const override;
};

}  // namespace quillane::plugins
