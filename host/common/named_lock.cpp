/*
 * Keeps one open descriptor per NamedLock and takes or drops an flock on it. The kernel arbitrates
 * between separate opens of the file, while held_ covers repeated calls on the same object. The
 * file's existence means nothing; only the flock does.
 */
#include "host/common/named_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillane::host {
namespace {

constexpr const char* kCreateFailed = "Failed to create named lock";
constexpr const char* kLockFailed = "Failed to lock named lock";

int flock_retrying(int fd, int operation) {
    int result;
    do {
        // A signal can interrupt flock before it has done anything, so EINTR just means trying
        // again.
        result = ::flock(fd, operation);
    } while (result != 0 && errno == EINTR);
    return result;
}

}  // namespace

HostResult<std::shared_ptr<NamedLock>> NamedLock::create(const std::string& name, const std::string& directory) {
    std::string path = directory + "/" + name + ".lock";
    // Only ever ours: another user may not take our helper's lock, nor read it.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    // The exclusive open fails when the file already exists, the usual case after the first run.
    // If this one fails as well, its errno is the one reported.
    if (fd < 0) fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return std::unexpected(HostError(kCreateFailed, errno));
    struct stat info {};
    // Brings a file of ours back to 0600, whether the umask narrowed it at creation or it had
    // another mode before.
    if (::fstat(fd, &info) == 0 && info.st_uid == ::geteuid() && (info.st_mode & 0777) != 0600) ::fchmod(fd, 0600);
    return std::shared_ptr<NamedLock>(new NamedLock(fd, std::move(path)));
}

NamedLock::~NamedLock() {
    if (held_) release();
    ::close(fd_);
}

HostResult<NamedLock::TryLock> NamedLock::try_lock() {
    // Needed because flock on a descriptor that already holds the lock succeeds again, which would
    // let a second caller in.
    if (held_) return TryLock::WouldBlock;
    if (flock_retrying(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) return TryLock::WouldBlock;
        return std::unexpected(HostError(kLockFailed, errno));
    }
    // Set only after flock succeeded, so release() and the destructor unlock only what was really
    // taken.
    held_ = true;
    return TryLock::Locked;
}

void NamedLock::release() {
    if (!held_) return;
    flock_retrying(fd_, LOCK_UN);
    held_ = false;
}

}  // namespace quillane::host
