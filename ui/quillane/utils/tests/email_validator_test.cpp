/*
 * Runs isValidEmail over a table of accepted and refused addresses, covering quoted local parts,
 * address literals, misplaced dots and hyphens, and the length limits.
 */
#include "ui/quillane/utils/email_validator.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillane {
namespace {

TEST(EmailValidatorTest, TheAddressGrammarAndItsLengths) {
    const QString local64(64, u'a');
    const QString label63(63, u'b');
    // 64 + 1 + 189 = 254 characters.
    const QString longest = local64 + u'@' + label63 + u'.' + label63 + u'.' + QString(59, u'c') + QStringLiteral(".d");
    // If the parts did not add up to 254, the two rows built on this text would no longer test the
    // limit.
    ASSERT_EQ(longest.size(), 254);
    // Adding x to the longest address makes 255 characters while its last label is just two long,
    // so that row fails by total length alone. The local part is tried at 64 and 65 characters.
    const std::vector<std::pair<QString, bool>> cases{
        {QStringLiteral("new@example.com"), true},
        {QStringLiteral("first.last+tag@sub.example.org"), true},
        {QStringLiteral("\"quoted name\"@example.com"), true},
        {QStringLiteral("user@[127.0.0.1]"), true},
        {QStringLiteral("user@localhost"), true},
        {longest, true},
        {longest + u'x', false},
        {local64 + QStringLiteral("@example.com"), true},
        {local64 + QStringLiteral("a@example.com"), false},
        {QStringLiteral(""), false},
        {QStringLiteral("plain"), false},
        {QStringLiteral("@example.com"), false},
        {QStringLiteral("user@"), false},
        {QStringLiteral("a..b@example.com"), false},
        {QStringLiteral(".a@example.com"), false},
        {QStringLiteral("a@-example.com"), false},
        {QStringLiteral("a b@example.com"), false},
        {QStringLiteral("a@b@example.com"), false},
    };
    for (const auto& [text, valid] : cases) EXPECT_EQ(isValidEmail(text), valid) << text.toStdString();
}

}  // namespace
}  // namespace quillane
