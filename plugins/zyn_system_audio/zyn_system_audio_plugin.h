#pragma once

#include "plugins/pulse/audio_backend.h"
#include "plugins/zyn_system_audio/system_audio.h"

#include "kit/engine/event_stream_handler.h"
#include "kit/engine/plugin_registry.h"

#include <QObject>

#include <memory>

namespace quillane::plugins {

inline constexpr const char* kSystemAudioChannel = "com.quillane.zyn_system_audio";
inline constexpr const char* kSystemAudioEventChannel = "com.quillane.zyn_system_audio/audio";

// Keeps the latest listener's sink; GUI thread only.
class AudioStreamHandler final : public kit::EventStreamHandler {
public:
    std::optional<panecraft::MethodCallError> onListen(const panecraft::Value& arguments, kit::EventSink sink) override;
    std::optional<panecraft::MethodCallError> onCancel(const panecraft::Value& arguments) override;
    const kit::EventSink& eventSink() const { return eventSink_; }

private:
    kit::EventSink eventSink_;
};

// The system-audio plug-in of one engine: "start" and "stop" on its method channel, the audio
// events on its event channel. Events are made on the backend's thread and posted to the GUI
// thread, where they reach the sink only while this plug-in (and so its engine) exists.
class ZynSystemAudioPlugin final : public QObject {
    Q_OBJECT
public:
    // Creates the plug-in for the registrar's engine, installs its two channels and lets the
    // engine keep it.
    static void registerWithRegistrar(kit::PluginRegistrar& registrar, std::shared_ptr<AudioBackend> backend);

    explicit ZynSystemAudioPlugin(std::shared_ptr<AudioBackend> backend);
    ~ZynSystemAudioPlugin() override;

    AudioStreamHandler& audioStreamHandler() const { return *audioStreamHandler_; }
    SystemAudio& systemAudio() { return systemAudio_; }

    // "start": null, or an error reply with the error's code and description.
    void handleStart();
    // "stop": null at once when idle, else after teardown.
    void handleStop();

private:
    void deliver(std::uint64_t capture, AudioEvent event);

    std::shared_ptr<AudioStreamHandler> audioStreamHandler_ = std::make_shared<AudioStreamHandler>();
    SystemAudio systemAudio_;
    // Counts starts and stops, so that events posted by an earlier capture and delivered after
    // its stop are dropped.
    std::uint64_t capture_ = 0;
};

}  // namespace quillane::plugins
