/*
 * Checks the look-behind rewrite on whole patterns, comparing the exact output, and checks that
 * nesting is refused.
 */
#include "ui/zyn_native_regex/regex_sanitizer.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zyn {
namespace {

struct RewriteCase {
    const char16_t* pattern;
    const char16_t* expected;
};

TEST(RegexSanitizerTest, BoundsUnescapedRepetitionsInsideLookbehindsOnly) {
    // Covers repetitions outside look-behinds, which stay as they are, escaped ones, groups within
    // a body, two look-behinds in one pattern, existing bounds and a look-behind that never
    // closes.
    const RewriteCase cases[] = {
        {u"(?<=a+)b", u"(?<=a{1,10})b"},
        {u"(?<!\\w*)x", u"(?<!\\w{0,10})x"},
        {u"(?<=\\+)b+", u"(?<=\\+)b+"},
        {u"a+b*(?:c+)", u"a+b*(?:c+)"},
        {u"(?<=\\\\+)z", u"(?<=\\\\{1,10})z"},
        {u"(?<=(a|b+)c*)d+(?<!e+)", u"(?<=(a|b{1,10})c{0,10})d+(?<!e{1,10})"},
        {u"(?<=a?b{2,3})c", u"(?<=a?b{2,3})c"},
        {u"x(?<=a+", u"x(?<=a{1,10}"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RegexSanitizer::makeSafeLookbehinds(QString::fromUtf16(c.pattern)), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.pattern).toStdString();
    }
}

TEST(RegexSanitizerTest, NestedLookbehindIsARangeError) {
    // The inner opening is found only after the outer body has been rewritten, so the throw
    // discards partial output.
    EXPECT_THROW(RegexSanitizer::makeSafeLookbehinds(u"(?<=a(?<!b)c)d"_qs), std::out_of_range);
}

}  // namespace
}  // namespace zyn
