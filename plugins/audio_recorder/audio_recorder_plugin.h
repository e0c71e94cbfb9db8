#pragma once

#include "plugins/pulse/audio_backend.h"
#include "plugins/zyn_system_audio/zyn_system_audio_plugin.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace quillane::plugins {

inline constexpr const char* kAudioRecorderChannel = "com.quillane.audio_recorder";
inline constexpr const char* kAudioRecorderEventChannel = "com.quillane.audio_recorder/events";

// The recorder's states as their indexes travel on the event channel.
enum class RecorderState : std::int64_t { pause = 0, record = 1, stop = 2 };

// The microphone recorder of one engine: records the server's default source as 16-bit
// little-endian, 16 kHz, mono PCM (the only format the sound layer gives), one recording at a
// time. Each recording carries the id its caller chose; every event names it:
//   {"id": n, "state": index}  when the recording starts, pauses, resumes or stops,
//   {"id": n, "chunk": bytes}  for each read of the server while it records.
// Pausing closes the server's stream and resuming opens a new one, so nothing is captured while
// paused. Used on the GUI thread; reads arrive on the backend's thread and are posted here.
class AudioRecorderPlugin final : public QObject {
    Q_OBJECT
public:
    // Creates the plug-in for the registrar's engine, installs its channels and lets the engine
    // keep it.
    static void registerWithRegistrar(kit::PluginRegistrar& registrar, std::shared_ptr<AudioBackend> backend);

    explicit AudioRecorderPlugin(std::shared_ptr<AudioBackend> backend);
    ~AudioRecorderPlugin() override;

    // The method calls, by name: "startStream" {"id", "encoder", "sampleRate", "numChannels",
    // "device", ...}, "pause", "resume" and "stop" {"id"}. Each answers null or throws
    // kit::PlatformException. A call naming a recording other than the current one does nothing.
    void startStream(const panecraft::Value& arguments);
    void pause(std::int64_t id);
    void resume(std::int64_t id);
    void stop(std::int64_t id);

    RecorderState state() const { return state_; }

private:
    void openStream();
    // Closes the server's stream, if open; its failure, if any.
    std::optional<BackendError> closeStream();
    void setState(RecorderState state);
    void deliver(std::uint64_t segment, std::vector<std::uint8_t> chunk);

    std::shared_ptr<AudioBackend> backend_;
    std::shared_ptr<AudioStreamHandler> events_ = std::make_shared<AudioStreamHandler>();
    std::unique_ptr<RecordStream> stream_;
    RecorderState state_ = RecorderState::stop;
    std::int64_t id_ = 0;
    // Counts every stream opened and closed, so that reads posted by a stream that has since
    // closed (a pause or a stop came between) are dropped instead of arriving after that state.
    std::uint64_t segment_ = 0;
};

}  // namespace quillane::plugins
