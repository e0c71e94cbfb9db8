/*
 * Pins down how version texts are ordered, which texts are refused and how a full version splits
 * into its fields. Tables of ordered pairs and of malformed texts carry most of the cases.
 */
#include "ui/quillane/utils/semantic_version.h"

#include "kit/async/exception.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

// Numeric parts compare as numbers, so 1.9.9 is below 1.10.0 and beta.2 below beta.11, where text
// order would reverse them. A pre-release sits below its release, but a build sits above the bare
// version, although Semantic Versioning itself ignores builds when ordering.
TEST(SemanticVersionTest, OrdersByNumbersThenPreReleaseThenBuild) {
    // Each row: a < b.
    const std::vector<std::pair<const char*, const char*>> lower{
        {"2.3.0+120", "2.3.1"},
        {"2.3.0", "2.3.0+120"},
        {"2.3.0+120", "2.3.0+121"},
        {"2.3.0+9", "2.3.0+10"},
        {"2.3.0-beta", "2.3.0"},
        {"1.0.0-alpha", "1.0.0-alpha.1"},
        {"1.0.0-alpha.1", "1.0.0-alpha.beta"},
        {"1.0.0-beta.2", "1.0.0-beta.11"},
        {"1.0.0-rc.1", "1.0.0"},
        {"1.9.9", "1.10.0"},
        {"0.0.0+1", "9.9.9"},
    };
    for (const auto& [a, b] : lower) {
        SCOPED_TRACE(std::string(a) + " < " + b);
        const auto x = SemanticVersion::parse(QString::fromLatin1(a));
        const auto y = SemanticVersion::parse(QString::fromLatin1(b));
        EXPECT_TRUE(x < y);
        EXPECT_TRUE(y > x);
        EXPECT_FALSE(x == y);
    }
    EXPECT_TRUE(SemanticVersion::parse(QStringLiteral("2.3.0+120")) == SemanticVersion::parse(QStringLiteral("2.3.0+120")));
}

TEST(SemanticVersionTest, RefusesWhatIsNoVersion) {
    for (const char* text : {"", "garbage", "1.2", "1.2.3.4", "1.2.3-", "1.2.3+", "1.2.3-a..b", " 1.2.3", "v1.2.3", "1.2.3-é"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(SemanticVersion::tryParse(QString::fromUtf8(text)));
    }
    try {
        SemanticVersion::parse(QStringLiteral("garbage"));
        ADD_FAILURE() << "parsed";
    } catch (const kit::FormatException& e) {
        EXPECT_EQ(e.message(), "Could not parse \"garbage\".");
    }
    const auto full = SemanticVersion::parse(QStringLiteral("1.2.3-rc.1+build.7"));
    EXPECT_EQ(full.major, 1u);
    EXPECT_EQ(full.patch, 3u);
    // The dot-separated parts stay texts, even a numeric one such as "1".
    EXPECT_EQ(full.preRelease, (QStringList{"rc", "1"}));
    EXPECT_EQ(full.build, (QStringList{"build", "7"}));
}

}  // namespace
}  // namespace quillane
