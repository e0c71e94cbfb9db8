/*
 * Turns an executable's path into a short token, so that two processes which agree on the path
 * arrive at the same token without exchanging anything. The main process hashes its own path as
 * the kernel reports it. The helper takes a token from its argument, or else looks for the main
 * executable near itself and hashes that path. Failures travel as HostError values through each
 * step up to the caller.
 */
#include "host/common/executable_token.h"

#include "kit/codec/standard_codec.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace quillane::host {
namespace {

HostResult<std::string> canonical(const std::string& path) {
    // With a null buffer realpath allocates the result, which is ours to free once copied. It
    // fails for a path that does not exist, so this call is also the existence test for the
    // candidates in get_client_executable.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return std::unexpected(HostError::from_errno(path, errno));
    std::string out(resolved);
    std::free(resolved);
    return out;
}

// The parent folder of a path ("/a/b/c" gives "/a/b").
std::string parent_of(const std::string& path) {
    const auto slash = path.rfind('/');
    // A bare name gives "." and an entry directly under the root gives "/", so a folder always
    // comes back, never an empty string.
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

std::string base64_url(std::string_view bytes) {
    // Wraps the caller's bytes without copying them; that is enough because the array does not
    // outlive this call and toBase64 builds a new one.
    const QByteArray raw = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
    return raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
}

std::string sha256_base64_url(std::string_view bytes) {
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(bytes.data(), qsizetype(bytes.size())), QCryptographicHash::Sha256);
    // The raw digest is encoded, not its hex text: 32 bytes make 44 Base64 characters, the last of
    // them the "=" that is left off.
    return base64_url(std::string_view(digest.constData(), std::size_t(digest.size())));
}

std::string get_executable_token(std::string_view path) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(path.data());
    // The path is hashed as given, with no links resolved: a symbolic link and its target give
    // different tokens.
    return sha256_base64_url(panecraft::utf8_lossy(panecraft::ByteView(data, path.size())));
}

HostResult<std::string> current_executable_path() {
    std::string buffer(PATH_MAX, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return std::unexpected(HostError::from_errno("/proc/self/exe", errno));
    // readlink cuts a longer target to the buffer's size without an error, so a result that fills
    // the buffer counts as truncated. It writes no terminator either, hence the resize to the
    // returned length.
    if (std::size_t(length) >= buffer.size()) return std::unexpected(HostError("Executable path too long"));
    buffer.resize(std::size_t(length));
    return buffer;
}

HostResult<std::string> current_executable_token() {
    auto path = current_executable_path();
    if (!path) return std::unexpected(path.error());
    return get_executable_token(*path);
}

HostResult<std::string> get_client_executable() {
    auto self = current_executable_path();
    if (!self) return std::unexpected(self.error());
    auto self_canonical = canonical(*self);
    if (!self_canonical) return std::unexpected(self_canonical.error());
    // Relative to the folder of the running executable.
    static constexpr const char* candidates[] = {"../../bin/quillane", "quillane"};
    // For /usr/libexec/quillane/zynhelper the folder is /usr/libexec/quillane, and the first
    // candidate climbs two levels from it to /usr/bin/quillane.
    const std::string folder = parent_of(*self_canonical);
    HostResult<std::string> found = std::unexpected(HostError("No candidate"));
    for (const char* candidate : candidates) {
        found = canonical(folder + "/" + candidate);
        if (found) return found;
    }
    return found;
}

HostResult<std::string> client_executable_token() {
    auto path = get_client_executable();
    if (!path) return std::unexpected(path.error());
    return get_executable_token(*path);
}

HostResult<> check_executable_token(std::string_view token) {
    if (token.find('/') != std::string_view::npos)
        return std::unexpected(HostError("Invalid executable token: it contains a path separator"));
    if (token.find('\0') != std::string_view::npos)
        return std::unexpected(HostError("Invalid executable token: it contains a NUL character"));
    return {};
}

HostResult<std::string> helper_executable_token(int argc, const char* const* argv) {
    if (argc == 2) {
        std::string token(argv[1]);
        if (auto checked = check_executable_token(token); !checked) return std::unexpected(checked.error());
        return token;
    }
    // Needs no check: the URL-safe alphabet has neither "/" nor NUL.
    return client_executable_token();
}

}  // namespace quillane::host
