#pragma once

#include "plugins/pulse/audio_backend.h"

#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace quillane::plugins {

// A sound server in memory for tests and benchmarks: answers, failures and open recordings are
// set and read by the test; feed() plays bytes into the recordings of a source from any thread,
// as the server's thread would.
class FakeAudioBackend final : public AudioBackend {
public:
    FakeAudioBackend();
    ~FakeAudioBackend() override;

    std::optional<BackendError> connect() override;
    BackendResult<ServerDefaults> serverDefaults() override;
    BackendResult<std::string> monitorOfSink(const std::string& sink) override;
    BackendResult<std::unique_ptr<RecordStream>> record(const std::string& source, ReadCallback onRead) override;

    // Delivers one read to every open recording of `source`; the number reached.
    int feed(const std::string& source, const void* data, std::size_t size, std::uint64_t hostTimeNs);
    // The sources of the recordings open now, in opening order.
    std::vector<std::string> openRecordings() const;

    // What the server answers; set before the calls.
    std::optional<BackendError> connectFailure;
    std::optional<BackendError> defaultsFailure;
    std::optional<BackendError> monitorFailure;
    ServerDefaults defaults{"speakers", "room.monitor"};
    std::map<std::string, std::string> monitors{{"speakers", "speakers.monitor"}};
    std::map<std::string, BackendError> recordFailures;
    std::map<std::string, BackendError> disconnectFailures;
    int connectCalls = 0;
    // Runs on the caller's thread once a recording of a source is open, before record() returns:
    // where a test feeds what a server sends at once.
    std::function<void(const std::string& source)> onRecord;

private:
    struct Recording;
    class Stream;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Recording>> open_;
};

}  // namespace quillane::plugins
