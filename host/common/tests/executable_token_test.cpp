/*
 * Checks how an executable's path becomes a token, which tokens are refused, and how user name and
 * token together give the socket and lock names. The expected strings are fixed, so a change to
 * the derivation shows up here. The test for a user without an entry forks, because it has to give
 * up root.
 */
#include "host/common/executable_token.h"
#include "host/common/ipc_names.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quillane::host {
namespace {

bool is_url_safe(const std::string& text) {
    return text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_") == std::string::npos;
}

TEST(ExecutableToken, IsTheUrlSafeDigestOfThePath) {
    const std::string token = get_executable_token("/opt/quillane/bin/quillane");
    EXPECT_EQ(token, "583KOo8Dam3EyEqX7q541qZoq-ijNmim3tG2NL9oK9o");
    EXPECT_EQ(get_executable_token("/opt/quillane/bin/quillane"), token);
    EXPECT_NE(get_executable_token("/home/a/quillane/bin/quillane"), token);
    // Invalid UTF-8 is read with replacement characters before hashing.
    EXPECT_EQ(get_executable_token("/a/\xff"), "RTATCMMH2Df7wpSU3WtCBHalywcyGsWdY2BaBRhxtlQ");
}

TEST(ExecutableToken, OfTheRunningExecutableHas43UrlSafeCharacters) {
    auto token = current_executable_token();
    ASSERT_TRUE(token);
    // 43 characters are what 32 bytes take in base64 without padding: 256 bits at 6 a character,
    // rounded up.
    EXPECT_EQ(token->size(), 43u);
    EXPECT_TRUE(is_url_safe(*token));
}

TEST(ExecutableToken, RefusesPathSeparatorsAndNul) {
    struct Case {
        std::string token;
        bool accepted;
    };
    // A slash or a NUL refuses a token, while the empty one and a bare .. pass. The last case
    // states its length, as a C string would end at the NUL.
    const Case cases[] = {{"583KOo8Dam3EyEqX7q541qZoq-ijNmim3tG2NL9oK9o", true},
                          {"", true},
                          {"..", true},
                          {"../../etc/x", false},
                          {"a/b", false},
                          {std::string("a\0b", 3), false}};
    for (const auto& c : cases) EXPECT_EQ(bool(check_executable_token(c.token)), c.accepted) << c.token;
}

TEST(ExecutableToken, HelperTakesItsOneArgumentVerbatimAndRefusesSeparators) {
    const char* one[] = {"zynhelper", "abc"};
    EXPECT_EQ(helper_executable_token(2, one).value(), "abc");
    const char* empty[] = {"zynhelper", ""};
    EXPECT_EQ(helper_executable_token(2, empty).value(), "");
    const char* slash[] = {"zynhelper", "../x"};
    auto refused = helper_executable_token(2, slash);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "Invalid executable token: it contains a path separator");
}

TEST(IpcNames, SocketAndLockNamesComeFromUserAndToken) {
    EXPECT_EQ(pipe_name("alice", "TOKEN"), "iLgy1JA_gq3PoyEtt3zo0gKt-5hx7Nhy3vF43HAJXKg");
    EXPECT_EQ(tool_lock_name("alice", "TOKEN"), "quillane-tool-lock-YWxpY2U-TOKEN");
    EXPECT_EQ(pipe_name(current_user_name(), "T").size(), 43u);
}

TEST(IpcNames, AUserWithoutAnEntryIsUnknown) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to become a user without an entry";
    uid_t stranger = 54321;
    while (::getpwuid(stranger)) ++stranger;
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    // Root given up through setuid cannot be regained, so a child changes user and sends the name
    // back through the pipe.
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setuid(stranger) != 0) std::_Exit(2);
        const std::string name = current_user_name();
        // _Exit skips the exit handlers and static destructors inherited from the test runner.
        // Code 2 means that setuid failed, 3 a failed or short write.
        std::_Exit(::write(out[1], name.data(), name.size()) == ssize_t(name.size()) ? 0 : 3);
    }
    ::close(out[1]);
    char buffer[64] = {};
    // The parent's own write end is closed by now, so a child that ends without writing gives 0
    // here instead of a read that blocks forever.
    const ssize_t length = ::read(out[0], buffer, sizeof buffer);
    ::close(out[0]);
    int status = -1;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(std::string(buffer, std::size_t(std::max<ssize_t>(length, 0))), "Unknown");
    EXPECT_EQ(tool_lock_name("Unknown", "T"), "quillane-tool-lock-VW5rbm93bg-T");
}

}  // namespace
}  // namespace quillane::host
