#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quillane::plugins {

// A failure of the sound server or of libpulse: its error number (PA_ERR_*) and its text.
struct BackendError {
    int status = 0;
    std::string text;
    bool operator==(const BackendError&) const = default;
};

template <class T>
using BackendResult = std::expected<T, BackendError>;

// What the server answers about its defaults; an empty name means it has none.
struct ServerDefaults {
    std::string defaultSink;
    std::string defaultSource;
};

// One read of a record stream, called on the backend's own thread: the bytes (null for a hole in
// the stream), their count, and the CLOCK_MONOTONIC time in nanoseconds when the read ran. It
// must only copy and hand the bytes on.
using ReadCallback = std::function<void(const void* data, std::size_t size, std::uint64_t hostTimeNs)>;

// A recording from one source in 16-bit little-endian, 16 kHz, mono samples.
class RecordStream {
public:
    virtual ~RecordStream() = default;
    // Ends the recording. Whatever it returns, no read callback runs once it has returned.
    virtual std::optional<BackendError> disconnect() = 0;
};

// The sound server as the plug-ins use it. Every call waits at most two seconds (PA_ERR_TIMEOUT
// past that) and may be made from the GUI thread.
class AudioBackend {
public:
    static constexpr int kWaitMs = 2000;

    virtual ~AudioBackend() = default;
    // Makes sure a connection to a running server exists, connecting when there is none (a
    // failed or ended one is dropped first). Never starts a server.
    virtual std::optional<BackendError> connect() = 0;
    virtual BackendResult<ServerDefaults> serverDefaults() = 0;
    // The name of the sink's monitor source, empty when it has none.
    virtual BackendResult<std::string> monitorOfSink(const std::string& sink) = 0;
    // Records from the named source (an empty name: the server's default source).
    virtual BackendResult<std::unique_ptr<RecordStream>> record(const std::string& source, ReadCallback onRead) = 0;
};

// The process's one libpulse connection, shared by every plug-in of every engine; it is made on
// first use and ends with its last user.
std::shared_ptr<AudioBackend> pulseAudioBackend();

}  // namespace quillane::plugins
