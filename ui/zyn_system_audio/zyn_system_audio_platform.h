#pragma once

#include "ui/zyn_system_audio/audio_container.h"

#include "kit/async/stream.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace kit {
class EngineInstance;
class BinaryMessenger;
}  // namespace kit

namespace zyn {

// How the UI program reaches system-audio capture. One current implementation per engine,
// kept in the engine's context: a ZynSystemAudioMethodChannel over the engine's channels, made
// on first use, or whatever setInstance put there (a test's fake).
class ZynSystemAudioPlatform {
public:
    virtual ~ZynSystemAudioPlatform() = default;

    // Starts capture; the stream carries one container per packet. An error reply fails the
    // task with kit::PlatformException (code and message of the plug-in).
    virtual QCoro::Task<kit::Stream<AudioContainer>> start() = 0;
    virtual QCoro::Task<> stop() = 0;

    static ZynSystemAudioPlatform& instance(kit::EngineInstance& engine);
    static void setInstance(kit::EngineInstance& engine, std::shared_ptr<ZynSystemAudioPlatform> platform);
};

// The plug-in's two channels: "com.quillane.zyn_system_audio" and its event channel. Each start's
// stream holds the capture's events from before the start is answered until its caller listens.
class ZynSystemAudioMethodChannel final : public ZynSystemAudioPlatform {
public:
    explicit ZynSystemAudioMethodChannel(kit::BinaryMessenger& messenger) : messenger_(&messenger) {}

    QCoro::Task<kit::Stream<AudioContainer>> start() override;
    QCoro::Task<> stop() override;

    // One event as a container; a value that is neither a map nor null, or a map that is not a
    // container, throws (the stream turns it into an error event).
    static AudioContainer convertEvent(const panecraft::Value& event);

private:
    struct Events;
    kit::BinaryMessenger* messenger_;
    std::shared_ptr<Events> events_;  // the plug-in's events, listened to from the first start on
};

// The facade the app's system-audio service holds: it forwards to the engine's current
// implementation and keeps nothing of its own.
class ZynSystemAudio {
public:
    explicit ZynSystemAudio(kit::EngineInstance& engine) : engine_(&engine) {}

    QCoro::Task<kit::Stream<AudioContainer>> start() const { return ZynSystemAudioPlatform::instance(*engine_).start(); }
    QCoro::Task<> stop() const { return ZynSystemAudioPlatform::instance(*engine_).stop(); }

private:
    kit::EngineInstance* engine_;
};

}  // namespace zyn
