/*
 * Connects one engine's method and event channels to its audio capture. A start or stop call runs
 * on the GUI thread and turns a failure into a platform error, while each audio event is posted
 * from the backend's thread to the GUI thread and goes to the current listener's sink. Every start
 * and stop changes a counter that the posted events carry, which separates one capture's events
 * from the next one's.
 */
#include "plugins/zyn_system_audio/zyn_system_audio_plugin.h"

#include "plugins/zyn_system_audio/system_audio_error.h"

#include "kit/engine/engine_instance.h"
#include "kit/engine/method_channel.h"

#include <QCoreApplication>
#include <QPointer>

namespace quillane::plugins {

std::optional<panecraft::MethodCallError> AudioStreamHandler::onListen(const panecraft::Value&, kit::EventSink sink) {
    eventSink_ = std::move(sink);
    return std::nullopt;
}

std::optional<panecraft::MethodCallError> AudioStreamHandler::onCancel(const panecraft::Value&) {
    eventSink_ = kit::EventSink();
    return std::nullopt;
}

void ZynSystemAudioPlugin::registerWithRegistrar(kit::PluginRegistrar& registrar, std::shared_ptr<AudioBackend> backend) {
    auto plugin = std::make_shared<ZynSystemAudioPlugin>(std::move(backend));
    // The channel's handler holds a weak pointer, so it doesn't prolong the plug-in's life; the
    // engine's keepAlive below holds the owning one.
    const std::weak_ptr<ZynSystemAudioPlugin> weak = plugin;
    kit::MethodChannel(registrar.messenger(), kSystemAudioChannel)
        .setMethodCallHandler([weak](panecraft::MethodCall call) -> QCoro::Task<panecraft::Value> {
            auto self = weak.lock();
            if (!self || (call.method != "start" && call.method != "stop"))
                throw kit::MissingPluginException(call.method, kSystemAudioChannel);
            if (call.method == "start") self->handleStart();
            else self->handleStop();
            co_return panecraft::Value();
        });
    // The channel shares this handler object with the plug-in, so the sink that onListen stores is
    // the one deliver reads.
    kit::setEventStreamHandler(registrar.messenger(), kSystemAudioEventChannel, plugin->audioStreamHandler_);
    registrar.engine().keepAlive(std::move(plugin));
}

ZynSystemAudioPlugin::ZynSystemAudioPlugin(std::shared_ptr<AudioBackend> backend) : systemAudio_(std::move(backend)) {}

ZynSystemAudioPlugin::~ZynSystemAudioPlugin() = default;

void ZynSystemAudioPlugin::handleStart() {
    // The handler runs on the backend's thread: it posts the event to the GUI thread, where the
    // guard tells whether this plug-in still exists.
    if (systemAudio_.capturing()) return;
    QPointer<ZynSystemAudioPlugin> guard(this);
    // Taken before the start, because events may arrive while start is still running and must
    // already carry this capture's number.
    const std::uint64_t capture = ++capture_;
    try {
        systemAudio_.start([guard, capture](AudioEvent event) {
            auto* application = QCoreApplication::instance();
            if (!application) return;
            QMetaObject::invokeMethod(
                application,
                [guard, capture, event = std::move(event)]() mutable {
                    if (guard) guard->deliver(capture, std::move(event));
                },
                Qt::QueuedConnection);
        });
    } catch (const SystemAudioError& error) {
        // This type is caught first so that its own code reaches the caller; the general clause
        // below would replace it with UNKNOWN_START_ERROR.
        throw kit::PlatformException(error.errorCode(), error.description());
    } catch (const std::exception& error) {
        throw kit::PlatformException("UNKNOWN_START_ERROR", error.what());
    }
}

void ZynSystemAudioPlugin::handleStop() {
    if (!systemAudio_.capturing()) return;
    // Raised before the teardown, so events still queued are dropped even when invalidate throws.
    // Had the start made the count 1, it is now 2, and deliver turns away an event posted with 1.
    ++capture_;
    try {
        systemAudio_.invalidate();
    } catch (const SystemAudioError& error) {
        throw kit::PlatformException(error.errorCode(), error.description());
    } catch (const std::exception& error) {
        throw kit::PlatformException("UNKNOWN_STOP_ERROR", error.what());
    }
}

void ZynSystemAudioPlugin::deliver(std::uint64_t capture, AudioEvent event) {
    if (capture != capture_) return;
    const auto& sink = audioStreamHandler_->eventSink();
    // Without a listener the event is dropped, not kept for a later one.
    if (sink) sink.success(toValue(std::move(event)));
}

}  // namespace quillane::plugins

#include "moc_zyn_system_audio_plugin.cpp"
