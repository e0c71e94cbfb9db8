/*
 * Runs one microphone recording at a time for the callers of a method channel and reports on it
 * through an event channel. A method call is checked for its id and format, then moves the state
 * between stop, record and pause, opening or closing the backend's stream on the way and sending
 * the new state as an event. Audio takes another path: the backend's thread copies each read and
 * queues it for the GUI thread, where it is forwarded only if its stream is still the current one.
 * The state, id and segment counter have no lock because they are touched on the GUI thread.
 */
#include "plugins/audio_recorder/audio_recorder_plugin.h"

#include "kit/engine/engine_instance.h"
#include "kit/engine/method_channel.h"
#include "kit/engine/platform_exception.h"

#include <QCoreApplication>
#include <QPointer>

#include <pulse/def.h>

#include <string>

namespace quillane::plugins {
namespace {

using panecraft::Value;
using panecraft::ValueMap;

// The one format the sound layer records in.
constexpr const char* kEncoder = "pcm16bits";
constexpr std::int64_t kSampleRate = 16000;
constexpr std::int64_t kChannels = 1;

// The result refers into the arguments, or to a static empty map when they are not a map, so it
// must not be kept longer than they are.
const ValueMap& argumentMap(const Value& arguments) {
    static const ValueMap none;
    const ValueMap* map = arguments.as_map();
    return map ? *map : none;
}

std::int64_t idOf(const Value& arguments) {
    const Value* id = argumentMap(arguments).find_key("id");
    const std::int64_t* number = id ? id->as_i64() : nullptr;
    if (!number) throw kit::PlatformException("INVALID_ARGUMENTS", "The recording's id is missing.");
    return *number;
}

// Refuses a configuration the recorder cannot honour, instead of recording another format than
// the caller will read the bytes as. Absent entries take the recorder's format.
void checkConfig(const ValueMap& config) {
    const auto refuse = [](const std::string& what) {
        throw kit::PlatformException("UNSUPPORTED_CONFIG", "Only 16-bit PCM at 16000 Hz, mono, from the default input can be recorded (" + what + ").");
    };
    // An entry that is absent or null passes. One of another type is refused like a wrong value,
    // because the typed accessor then gives null.
    if (const Value* encoder = config.find_key("encoder"); encoder && !encoder->is_null()) {
        if (!encoder->as_string() || *encoder->as_string() != kEncoder) refuse("encoder");
    }
    if (const Value* rate = config.find_key("sampleRate"); rate && !rate->is_null()) {
        if (!rate->as_i64() || *rate->as_i64() != kSampleRate) refuse("sampleRate");
    }
    if (const Value* channels = config.find_key("numChannels"); channels && !channels->is_null()) {
        if (!channels->as_i64() || *channels->as_i64() != kChannels) refuse("numChannels");
    }
    // Any device that is not null is refused, since openStream() takes the server's default
    // source.
    if (const Value* device = config.find_key("device"); device && !device->is_null()) refuse("device");
}

}  // namespace

void AudioRecorderPlugin::registerWithRegistrar(kit::PluginRegistrar& registrar, std::shared_ptr<AudioBackend> backend) {
    auto plugin = std::make_shared<AudioRecorderPlugin>(std::move(backend));
    // The engine is what keeps the plug-in alive, so the handler holds it weakly and answers as if
    // no plug-in were there once it is gone.
    const std::weak_ptr<AudioRecorderPlugin> weak = plugin;
    kit::MethodChannel(registrar.messenger(), kAudioRecorderChannel)
        .setMethodCallHandler([weak](panecraft::MethodCall call) -> QCoro::Task<Value> {
            auto self = weak.lock();
            if (!self) throw kit::MissingPluginException(call.method, kAudioRecorderChannel);
            if (call.method == "startStream") {
                self->startStream(call.arguments);
            } else if (call.method == "pause") {
                self->pause(idOf(call.arguments));
            } else if (call.method == "resume") {
                self->resume(idOf(call.arguments));
            } else if (call.method == "stop") {
                self->stop(idOf(call.arguments));
            } else {
                throw kit::MissingPluginException(call.method, kAudioRecorderChannel);
            }
            co_return Value();
        });
    kit::setEventStreamHandler(registrar.messenger(), kAudioRecorderEventChannel, plugin->events_);
    // Comes last because the move empties the pointer that the line above reads.
    registrar.engine().keepAlive(std::move(plugin));
}

AudioRecorderPlugin::AudioRecorderPlugin(std::shared_ptr<AudioBackend> backend) : backend_(std::move(backend)) {}

AudioRecorderPlugin::~AudioRecorderPlugin() { closeStream(); }

void AudioRecorderPlugin::startStream(const Value& arguments) {
    const std::int64_t id = idOf(arguments);
    checkConfig(argumentMap(arguments));
    // A recording still open (recording or paused) ends before the next one begins, so that its
    // listener sees it stop.
    if (state_ != RecorderState::stop) {
        // id_ still names the old recording here, so its listener gets the stop event under the
        // old id. A failed close is thrown only after that event, and the new recording is then
        // not begun.
        const auto failed = closeStream();
        setState(RecorderState::stop);
        if (failed) throw kit::PlatformException("RECORD_STOP_FAILED", failed->text);
    }
    id_ = id;
    // If this throws, the state is still stop and no record event has been sent.
    openStream();
    setState(RecorderState::record);
}

void AudioRecorderPlugin::pause(std::int64_t id) {
    if (id != id_ || state_ != RecorderState::record) return;
    const auto failed = closeStream();
    // The state changes even when the close failed, because closeStream() has given up the stream
    // either way.
    setState(RecorderState::pause);
    if (failed) throw kit::PlatformException("RECORD_PAUSE_FAILED", failed->text);
}

void AudioRecorderPlugin::resume(std::int64_t id) {
    if (id != id_ || state_ != RecorderState::pause) return;
    // A failure here leaves the state at pause, so the same id can be resumed again.
    openStream();
    setState(RecorderState::record);
}

void AudioRecorderPlugin::stop(std::int64_t id) {
    if (id != id_ || state_ == RecorderState::stop) return;
    const auto failed = closeStream();
    setState(RecorderState::stop);
    if (failed) throw kit::PlatformException("RECORD_STOP_FAILED", failed->text);
}

void AudioRecorderPlugin::openStream() {
    // Must come before record(), which needs a connection that is already there.
    if (auto failed = backend_->connect()) throw kit::PlatformException("RECORD_START_FAILED", failed->text);
    const auto defaults = backend_->serverDefaults();
    if (!defaults) throw kit::PlatformException("RECORD_START_FAILED", defaults.error().text);
    if (defaults->defaultSource.empty()) throw kit::PlatformException("RECORD_START_FAILED", "The sound server has no input device.");
    // The read runs on the backend's thread: it copies the bytes and posts them to the GUI
    // thread, where the guard tells whether this plug-in still exists.
    QPointer<AudioRecorderPlugin> guard(this);
    // Taken before record() is called, since reads may start before it returns. Those early chunks
    // wait in the GUI thread's queue and are looked at after the state has become record.
    const std::uint64_t segment = ++segment_;
    auto opened = backend_->record(defaults->defaultSource, [guard, segment](const void* data, std::size_t size, std::uint64_t) {
        auto* application = QCoreApplication::instance();
        if (!data || size == 0 || !application) return;  // a hole in the stream carries no samples
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        // The bytes are copied into the queued call because the backend's buffer is valid only
        // while the read callback runs.
        QMetaObject::invokeMethod(
            application,
            [guard, segment, chunk = std::vector<std::uint8_t>(bytes, bytes + size)]() mutable {
                if (guard) guard->deliver(segment, std::move(chunk));
            },
            Qt::QueuedConnection);
    });
    if (!opened) throw kit::PlatformException("RECORD_START_FAILED", opened.error().text);
    stream_ = std::move(*opened);
}

std::optional<BackendError> AudioRecorderPlugin::closeStream() {
    // Raised before the disconnect, and even with no stream open, so that chunks already queued no
    // longer match.
    ++segment_;
    if (!stream_) return std::nullopt;
    // Moved out first, so stream_ is empty whatever the disconnect returns.
    auto stream = std::move(stream_);
    return stream->disconnect();
}

void AudioRecorderPlugin::setState(RecorderState state) {
    state_ = state;
    // Without a listener the event is dropped, but the state has changed all the same.
    const auto& sink = events_->eventSink();
    if (sink) sink.success(Value(ValueMap{{"id", id_}, {"state", static_cast<std::int64_t>(state)}}));
}

void AudioRecorderPlugin::deliver(std::uint64_t segment, std::vector<std::uint8_t> chunk) {
    // For example, the first stream has segment 1, a pause raises it to 2 and a resume to 3: a
    // chunk of the first stream that runs now carries 1 and is dropped, although the state is
    // record again.
    if (segment != segment_ || state_ != RecorderState::record) return;
    const auto& sink = events_->eventSink();
    if (sink) sink.success(Value(ValueMap{{"id", id_}, {"chunk", std::move(chunk)}}));
}

}  // namespace quillane::plugins

#include "moc_audio_recorder_plugin.cpp"
