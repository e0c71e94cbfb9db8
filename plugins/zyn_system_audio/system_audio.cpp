#include "plugins/zyn_system_audio/system_audio.h"

#include "plugins/zyn_system_audio/system_audio_error.h"

#include <pulse/def.h>

#include <mutex>

namespace quillane::plugins {
namespace {

using Case = SystemAudioError::Case;

constexpr PropertyAddress kDefaultOutputDevice{fourCharCode("sOut"), fourCharCode("glob"), 0};
constexpr PropertyAddress kDeviceUid{fourCharCode("uid "), fourCharCode("glob"), 0};

}  // namespace

// What the streams' reads share: the origin and the handler. The handler is read on the
// backend's thread and emptied on the GUI thread, so both sides take the lock.
struct SystemAudio::Session {
    CaptureOrigin origin;
    std::mutex mutex;
    AudioDataHandler handler;

    void onRead(AudioEventSource source, const void* data, std::size_t size, std::uint64_t hostTimeNs) {
        auto event = audioEventFromBuffer(origin, source, data, size, hostTimeNs);
        if (!event) return;
        std::lock_guard guard(mutex);
        if (handler) handler(std::move(*event));
    }
};

QString AudioStartError::typeName() const { return QStringLiteral("AudioStartError"); }

SystemAudio::SystemAudio(std::shared_ptr<AudioBackend> backend) : backend_(std::move(backend)) {}

SystemAudio::~SystemAudio() {
    try {
        invalidate();
    } catch (...) {
        // Destruction never fails; the recordings are closed either way.
    }
}

void SystemAudio::start(AudioDataHandler onAudioData) {
    if (capturing_) return;
    auto session = std::make_shared<Session>();
    session->handler = std::move(onAudioData);
    session_ = session;
    // Every failure below rolls back what was opened, so no recording outlives an error reply.
    try {
        if (auto failed = backend_->connect()) throw SystemAudioError::withStatus(Case::audioDeviceStart, failed->status);
        const auto defaults = backend_->serverDefaults();
        if (!defaults) throw SystemAudioError::withAddress(Case::dataSizeRead, kDefaultOutputDevice, defaults.error().status);
        if (defaults->defaultSink.empty()) throw SystemAudioError::withAddress(Case::dataRead, kDefaultOutputDevice, PA_ERR_NOENTITY);
        const auto monitor = backend_->monitorOfSink(defaults->defaultSink);
        if (!monitor) throw SystemAudioError::withAddress(Case::dataSizeRead, kDeviceUid, monitor.error().status);
        if (monitor->empty()) throw SystemAudioError::withAddress(Case::dataRead, kDeviceUid, PA_ERR_NOENTITY);

        const std::weak_ptr<Session> weak = session;
        const auto reader = [weak](AudioEventSource source) {
            return [weak, source](const void* data, std::size_t size, std::uint64_t hostTimeNs) {
                if (auto live = weak.lock()) live->onRead(source, data, size, hostTimeNs);
            };
        };
        auto system = backend_->record(*monitor, reader(AudioEventSource::system));
        if (!system) throw SystemAudioError::withStatus(Case::processTapCreation, system.error().status);
        systemStream_ = std::move(*system);
        auto mic = backend_->record(defaults->defaultSource, reader(AudioEventSource::mic));
        if (!mic) throw AudioStartError(QString::fromStdString(mic.error().text));
        micStream_ = std::move(*mic);
    } catch (...) {
        try {
            invalidate();
        } catch (...) {
            // The start's own failure is the one to report.
        }
        throw;
    }
    capturing_ = true;
}

void SystemAudio::invalidate() {
    std::optional<BackendError> first;
    for (auto* stream : {&micStream_, &systemStream_}) {
        if (!*stream) continue;
        auto failed = (*stream)->disconnect();
        stream->reset();
        if (failed && !first) first = failed;
    }
    if (session_) {
        std::lock_guard guard(session_->mutex);
        session_->handler = nullptr;
    }
    session_.reset();
    capturing_ = false;
    if (first) throw SystemAudioError::withStatus(Case::audioDeviceStop, first->status);
}

}  // namespace quillane::plugins
