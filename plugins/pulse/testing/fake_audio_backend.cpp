/*
 * Plays a sound server in memory: queries answer from the public fields, record() puts a shared
 * Recording into open_, and feed() calls the read callback of the open ones whose source matches.
 * The Stream handed out shares that Recording and takes it out of open_ on disconnect or
 * destruction. mutex_ is held while callbacks run and is not recursive, so a callback must not
 * open, disconnect or feed on the same backend. A stream keeps a raw pointer to its backend, which
 * must outlive it while it is open.
 */
#include "plugins/pulse/testing/fake_audio_backend.h"

#include <algorithm>

namespace quillane::plugins {

struct FakeAudioBackend::Recording {
    std::string source;
    ReadCallback onRead;
};

class FakeAudioBackend::Stream final : public RecordStream {
public:
    Stream(FakeAudioBackend& backend, std::shared_ptr<Recording> recording) : backend_(&backend), recording_(std::move(recording)) {}
    ~Stream() override { (void)disconnect(); }

    std::optional<BackendError> disconnect() override {
        if (!recording_) return std::nullopt;
        std::lock_guard guard(backend_->mutex_);
        // Compares pointers, not names, so a second recording of the same source stays open. The
        // entry goes even when a failure is returned below.
        std::erase(backend_->open_, recording_);
        const auto failure = backend_->disconnectFailures.find(recording_->source);
        recording_.reset();
        if (failure != backend_->disconnectFailures.end()) return failure->second;
        return std::nullopt;
    }

private:
    FakeAudioBackend* backend_;
    std::shared_ptr<Recording> recording_;
};

FakeAudioBackend::FakeAudioBackend() = default;
FakeAudioBackend::~FakeAudioBackend() = default;

std::optional<BackendError> FakeAudioBackend::connect() {
    std::lock_guard guard(mutex_);
    ++connectCalls;
    return connectFailure;
}

BackendResult<ServerDefaults> FakeAudioBackend::serverDefaults() {
    // connect() takes mutex_ itself, so it has to return before the lock here.
    if (auto failed = connect()) return std::unexpected(*failed);
    std::lock_guard guard(mutex_);
    if (defaultsFailure) return std::unexpected(*defaultsFailure);
    return defaults;
}

BackendResult<std::string> FakeAudioBackend::monitorOfSink(const std::string& sink) {
    if (auto failed = connect()) return std::unexpected(*failed);
    std::lock_guard guard(mutex_);
    if (monitorFailure) return std::unexpected(*monitorFailure);
    const auto found = monitors.find(sink);
    // An unknown sink is an empty name, not an error.
    return found == monitors.end() ? std::string() : found->second;
}

BackendResult<std::unique_ptr<RecordStream>> FakeAudioBackend::record(const std::string& source, ReadCallback onRead) {
    std::unique_lock guard(mutex_);
    if (const auto failure = recordFailures.find(source); failure != recordFailures.end())
        return std::unexpected(failure->second);
    auto recording = std::make_shared<Recording>(Recording{source, std::move(onRead)});
    open_.push_back(recording);
    auto stream = std::unique_ptr<RecordStream>(std::make_unique<Stream>(*this, std::move(recording)));
    // onRecord may call feed(), which locks mutex_ again.
    guard.unlock();
    if (onRecord) onRecord(source);
    return stream;
}

int FakeAudioBackend::feed(const std::string& source, const void* data, std::size_t size, std::uint64_t hostTimeNs) {
    // Under the lock, as the server's thread holds its lock: a disconnect waits for the read.
    std::lock_guard guard(mutex_);
    int reached = 0;
    for (const auto& recording : open_) {
        if (recording->source != source) continue;
        recording->onRead(data, size, hostTimeNs);
        ++reached;
    }
    return reached;
}

std::vector<std::string> FakeAudioBackend::openRecordings() const {
    std::lock_guard guard(mutex_);
    std::vector<std::string> sources;
    for (const auto& recording : open_) sources.push_back(recording->source);
    return sources;
}

}  // namespace quillane::plugins
