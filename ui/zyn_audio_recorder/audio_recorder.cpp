#include "ui/zyn_audio_recorder/audio_recorder.h"

#include "kit/async/publish_subject.h"
#include "kit/engine/engine_instance.h"
#include "kit/engine/event_channel.h"
#include "kit/engine/method_channel.h"

#include <atomic>

namespace zyn {
namespace {

using panecraft::Value;
using panecraft::ValueMap;

constexpr const char* kRecorderChannel = "com.quillane.audio_recorder";
constexpr const char* kRecorderEventChannel = "com.quillane.audio_recorder/events";

// Ids are unique in the process, so recorders of one engine never take each other's events.
std::int64_t nextRecordingId() {
    static std::atomic<std::int64_t> last{0};
    return ++last;
}

std::optional<std::int64_t> integerEntry(const ValueMap& map, std::string_view key) {
    const Value* value = map.find_key(key);
    const std::int64_t* number = value ? value->as_i64() : nullptr;
    return number ? std::optional(*number) : std::nullopt;
}

// The plug-in's event channel of one engine, listened to once for all of its recorders: an
// event channel has one listening handler, so a second listener would take the first one's.
class RecorderEvents {
public:
    explicit RecorderEvents(kit::BinaryMessenger& messenger)
        : subscription_(kit::EventChannel(messenger, kRecorderEventChannel)
                            .receiveBroadcastStream()
                            .listen([this](const Value& event) { events_.add(event); },
                                    // An engine without the plug-in refuses the listen; its
                                    // recorders' calls fail on their own then.
                                    [](std::exception_ptr) {})) {}
    ~RecorderEvents() { subscription_.cancel(); }

    kit::Stream<Value> events() const { return events_.stream(); }

private:
    kit::PublishSubject<Value> events_;
    kit::Subscription subscription_;
};

Value configValue(std::int64_t id, const RecordConfig& config) {
    return Value(ValueMap{
        {"id", id},
        {"encoder", "pcm16bits"},
        {"sampleRate", config.sampleRate},
        {"numChannels", config.numChannels},
        {"bitRate", config.bitRate},
        {"autoGain", config.autoGain},
        {"echoCancel", config.echoCancel},
        {"noiseSuppress", config.noiseSuppress},
        {"device", config.device ? Value(config.device->toStdString()) : Value()},
    });
}

}  // namespace

struct AudioRecorder::State {
    kit::PublishSubject<RecordState> states;
    // The chunks of this recorder's open recording, and its id (0: none open).
    std::int64_t current = 0;
    std::shared_ptr<kit::PublishSubject<QByteArray>> chunks;
    kit::Subscription subscription;

    void endCurrent() {
        if (chunks) chunks->close();
        chunks.reset();
        current = 0;
    }

    void onEvent(const Value& event) {
        const ValueMap* map = event.as_map();
        if (!map) return;
        const auto id = integerEntry(*map, "id");
        if (!id || *id != current || current == 0) return;
        if (const Value* chunk = map->find_key("chunk")) {
            if (const auto* bytes = chunk->as_u8_list(); bytes && chunks)
                chunks->add(QByteArray(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size())));
            return;
        }
        const auto index = integerEntry(*map, "state");
        if (!index || *index < 0 || *index > 2) return;
        const auto state = static_cast<RecordState>(*index);
        if (state == RecordState::stop) endCurrent();
        states.add(state);
    }
};

AudioRecorder::AudioRecorder(kit::EngineInstance& engine) : messenger_(&engine.uiMessenger()), state_(std::make_shared<State>()) {
    auto& events = engine.object<RecorderEvents>([&engine] { return new RecorderEvents(engine.uiMessenger()); });
    state_->subscription = events.events().listen([state = state_.get()](const Value& event) { state->onEvent(event); });
}

AudioRecorder::~AudioRecorder() {
    state_->subscription.cancel();
    state_->endCurrent();
    state_->states.close();
}

kit::Stream<RecordState> AudioRecorder::onStateChanged() { return state_->states.stream(); }

QCoro::Task<kit::Stream<QByteArray>> AudioRecorder::startStream(RecordConfig config) {
    const std::shared_ptr<State> state = state_;
    // The stream exists before the call goes out, so no chunk of the new recording is missed.
    state->endCurrent();
    const std::int64_t id = nextRecordingId();
    auto chunks = std::make_shared<kit::PublishSubject<QByteArray>>();
    state->current = id;
    state->chunks = chunks;
    auto started = kit::MethodChannel(*messenger_, kRecorderChannel).invokeMethod("startStream", configValue(id, config));
    try {
        co_await std::move(started);
    } catch (...) {
        if (state->current == id) state->endCurrent();
        throw;
    }
    co_return chunks->stream();
}

QCoro::Task<> AudioRecorder::call(const char* method) {
    const std::int64_t id = state_->current;
    if (id == 0) co_return;  // nothing of this recorder is open
    auto answered = kit::MethodChannel(*messenger_, kRecorderChannel).invokeMethod(method, Value(ValueMap{{"id", id}}));
    co_await std::move(answered);
}

QCoro::Task<> AudioRecorder::pause() { return call("pause"); }
QCoro::Task<> AudioRecorder::resume() { return call("resume"); }
QCoro::Task<> AudioRecorder::stop() { return call("stop"); }

}  // namespace zyn
