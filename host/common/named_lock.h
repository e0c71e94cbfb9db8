#pragma once

#include "host/common/host_error.h"

#include <memory>
#include <string>

namespace quillane::host {

// An inter-process advisory lock on the file <directory>/<name>.lock: an exclusive,
// non-blocking flock. The file is created with mode 0600 and never deleted. Inside the process a
// flag keeps a second holder out, so try_lock fails in the holding process too.
class NamedLock {
public:
    enum class TryLock { Locked, WouldBlock };

    // Fails with "Failed to create named lock" when the file can be neither created nor opened.
    static HostResult<std::shared_ptr<NamedLock>> create(const std::string& name, const std::string& directory);
    ~NamedLock();
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;

    // Locked: this caller holds the lock until release(). WouldBlock: held here or elsewhere.
    // Any other failure: "Failed to lock named lock".
    HostResult<TryLock> try_lock();
    void release();
    bool is_held() const { return held_; }
    const std::string& path() const { return path_; }

private:
    NamedLock(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    int fd_;
    std::string path_;
    bool held_ = false;
};

}  // namespace quillane::host
