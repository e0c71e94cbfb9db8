/*
 * Checks the lock file behind NamedLock and the folder that ipc_directory picks, against the real
 * file system. The lock tests look at both the try_lock result and the permission bits on disk.
 * The ipc_directory test changes XDG_RUNTIME_DIR for the whole process, so its fixture saves the
 * value first and puts it back afterwards.
 */
#include "host/common/ipc_names.h"
#include "host/common/named_lock.h"
#include "host/common/tests/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quillane::host {
namespace {

using testing::TempFolder;

// Uses lstat so that a symbolic link would show its own mode, not its target's. The mask drops the
// file type: 0100600 becomes 0600.
mode_t mode_of(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
}

TEST(NamedLock, FileIsPrivateAndOneHolderAtATime) {
    TempFolder folder;
    auto first = NamedLock::create("quillane-tool-lock-x-T", folder.path());
    ASSERT_TRUE(first);
    EXPECT_EQ((*first)->path(), folder.path() + "/quillane-tool-lock-x-T.lock");
    EXPECT_EQ(mode_of((*first)->path()), 0600u);

    EXPECT_EQ((*first)->try_lock().value(), NamedLock::TryLock::Locked);
    // Held in this process: a second try fails on the same object and on another one.
    EXPECT_EQ((*first)->try_lock().value(), NamedLock::TryLock::WouldBlock);
    auto second = NamedLock::create("quillane-tool-lock-x-T", folder.path());
    ASSERT_TRUE(second);
    EXPECT_EQ((*second)->try_lock().value(), NamedLock::TryLock::WouldBlock);

    // And in another process.
    const pid_t child = ::fork();
    // The child makes its own lock object instead of using the inherited ones. _Exit skips
    // destructors, so the child doesn't clean up the parent's folder.
    if (child == 0) {
        auto other = NamedLock::create("quillane-tool-lock-x-T", folder.path());
        std::_Exit(other && (*other)->try_lock().value() == NamedLock::TryLock::WouldBlock ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    (*first)->release();
    EXPECT_EQ((*second)->try_lock().value(), NamedLock::TryLock::Locked);
}

TEST(NamedLock, ReusesAnExistingFileAndNarrowsItsMode) {
    TempFolder folder;
    const std::string path = folder.path() + "/l.lock";
    // The umask narrows the mode given to open (022 turns 0666 into 0644), so fchmod sets the wide
    // mode explicitly.
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0666);
    ::fchmod(fd, 0666);
    ::close(fd);
    auto lock = NamedLock::create("l", folder.path());
    ASSERT_TRUE(lock);
    EXPECT_EQ(mode_of(path), 0600u);
    EXPECT_EQ((*lock)->try_lock().value(), NamedLock::TryLock::Locked);
}

TEST(NamedLock, MissingFolderFailsClearly) {
    auto lock = NamedLock::create("l", "/nonexistent-quillane-folder");
    ASSERT_FALSE(lock);
    EXPECT_EQ(lock.error().message(), "Failed to create named lock");
}

class IpcDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        // Copied, because later setenv calls may invalidate the pointer. Left empty, it means the
        // variable was unset.
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) saved_ = old;
    }
    void TearDown() override {
        if (saved_) ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
        else ::unsetenv("XDG_RUNTIME_DIR");
    }
    std::optional<std::string> saved_;
};

TEST_F(IpcDirectory, UsesAPrivateRuntimeFolderElseItsOwnPrivateFolder) {
    TempFolder runtime;
    ::chmod(runtime.path().c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    EXPECT_EQ(ipc_directory().value(), runtime.path());

    const std::string fallback = "/tmp/quillane-runtime-" + std::to_string(::geteuid());
    ::chmod(runtime.path().c_str(), 0755);  // readable by others: not used
    // Only the folder's mode has changed since the first call, so the answer must be worked out
    // afresh.
    EXPECT_EQ(ipc_directory().value(), fallback);
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(ipc_directory().value(), fallback);
    EXPECT_EQ(mode_of(fallback), 0700u);
}

}  // namespace
}  // namespace quillane::host
