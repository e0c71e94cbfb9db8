/*
 * Works out where the processes of one user and installation meet: a folder private to the user, a
 * socket file name and a lock file name. Nothing is stored or exchanged; the names are functions
 * of the user name and token passed in, so equal inputs give equal names in separate processes.
 * The folder depends on the environment and the effective uid, and it is checked again on every
 * call.
 */
#include "host/common/ipc_names.h"

#include "host/common/executable_token.h"
#include "kit/codec/standard_codec.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quillane::host {
namespace {

constexpr std::string_view kSocketNameSeed = "zyn-helper";
constexpr std::string_view kToolLockPrefix = "quillane-tool-lock-";
constexpr const char* kUnknownUser = "Unknown";

bool is_private_folder(const std::string& path) {
    struct stat info {};
    // lstat does not follow a symbolic link, so a link to a good folder fails the S_ISDIR test. A
    // folder of ours with mode 0755 fails too, and ipc_directory then goes on to the fallback.
    if (::lstat(path.c_str(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 0777) == 0700;
}

HostResult<std::string> private_fallback_folder() {
    const std::string path = "/tmp/quillane-runtime-" + std::to_string(::geteuid());
    // EEXIST is no failure here: mkdir leaves an existing entry as it was, and the checks below
    // decide whether it can be used.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(HostError::from_errno(path, errno));
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return std::unexpected(HostError::from_errno(path, errno));
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return std::unexpected(HostError(path + " is not a private folder of this user"));
    // Comes after the type and owner checks because chmod follows links. It also restores owner
    // bits that the umask took from a folder just created.
    if ((info.st_mode & 0777) != 0700 && ::chmod(path.c_str(), 0700) != 0)
        return std::unexpected(HostError::from_errno(path, errno));
    return path;
}

}  // namespace

std::string current_user_name() {
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    // getpwuid_r returns 0 with a null result when the user has no entry, so both are tested. The
    // name found points into buffer and must be converted before this function returns.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
        return kUnknownUser;
    const std::string_view name(found->pw_name);
    return panecraft::utf8_lossy(panecraft::ByteView(reinterpret_cast<const std::uint8_t*>(name.data()), name.size()));
}

HostResult<std::string> ipc_directory() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
        if (is_private_folder(runtime)) return std::string(runtime);
    }
    return private_fallback_folder();
}

std::string pipe_name(std::string_view user_name, std::string_view token) {
    std::string seed;
    seed.reserve(kSocketNameSeed.size() + user_name.size() + token.size());
    seed.append(kSocketNameSeed).append(user_name).append(token);
    return sha256_base64_url(seed);
}

std::string tool_lock_name(std::string_view user_name, std::string_view token) {
    std::string name(kToolLockPrefix);
    // The URL-safe alphabet has no slash, so any user name stays within one file name. User "ann"
    // with token "T1" gives "quillane-tool-lock-YW5u-T1".
    name.append(base64_url(user_name)).append("-").append(token);
    return name;
}

}  // namespace quillane::host
