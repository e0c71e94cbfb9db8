#include "host/common/executable_token.h"
#include "host/common/ipc_names.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(token->size(), 43u);
    EXPECT_TRUE(is_url_safe(*token));
}

TEST(ExecutableToken, RefusesPathSeparatorsAndNul) {
    struct Case {
        std::string token;
        bool accepted;
    };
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

}  // namespace
}  // namespace quillane::host
