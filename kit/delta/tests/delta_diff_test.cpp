/*
 * Checks a document's diff against another document in two ways: the exact change it yields, and
 * that composing this change onto the source gives the target. A table of small document pairs
 * feeds one parameterized test. Two further tests look below and beside it, at the raw edit script
 * over UTF-16 text and at a delta that is not made of inserts.
 */
#include "kit/delta/char_diff.h"
#include "kit/delta/delta.h"
#include "kit/delta/tests/delta_test_support.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

// Positions count UTF-16 units, so each emoji is two long and a change that replaces one removes
// 2.
const QString kGrinning = QString::fromUtf8("\xF0\x9F\x98\x80");  // U+1F600, two units
const QString kSmiley = QString::fromUtf8("\xF0\x9F\x98\x83");    // U+1F603, same high surrogate
const Json kImageA = {{"image", "a.png"}};
const Json kImageB = {{"image", "b.png"}};

struct DiffCase {
    const char* name;
    Delta from;
    Delta to;
    Delta expected;
};

class DiffTest : public testing::TestWithParam<DiffCase> {};

// Several changes can reach the same target, so the first check pins the chosen one and the second
// shows that it works.
TEST_P(DiffTest, ReachesTheTarget) {
    const auto& c = GetParam();
    const Delta change = c.from.diff(c.to);
    EXPECT_EQ(change, c.expected);
    EXPECT_EQ(c.from.compose(change), c.to);
}

// In to_empty the removal is 3 because "ab" counts 2 and an embed counts 1.
INSTANTIATE_TEST_SUITE_P(
    Delta, DiffTest,
    testing::Values(
        DiffCase{"identical", Delta().insert("abc", bold()), Delta().insert("abc", bold()), Delta()},
        DiffCase{"from_empty", Delta(), Delta().insert("ab"), Delta().insert("ab")},
        DiffCase{"to_empty", Delta().insert("ab").insertEmbed(kImageA), Delta(), Delta().remove(3)},
        DiffCase{"one_character", Delta().insert("hello world"), Delta().insert("hello, world"), Delta().retain(5).insert(",")},
        DiffCase{"format_change_is_a_retain", Delta().insert("ab"), Delta().insert("a").insert("b", bold()),
                 Delta().retain(1).retain(1, bold())},
        DiffCase{"attribute_removed", Delta().insert("ab", bold()), Delta().insert("ab"), Delta().retain(2, noBold())},
        // The emoji share their first unit; the change still replaces the whole pair.
        DiffCase{"surrogate_pair_never_split", Delta().insert("a" + kGrinning + "b"), Delta().insert("a" + kSmiley + "b"),
                 Delta().retain(1).insert(kSmiley).remove(2)},
        DiffCase{"pair_in_suffix", Delta().insert("x" + kGrinning), Delta().insert("y" + kGrinning), Delta().insert("y").remove(1)},
        DiffCase{"embeds_compared_by_data", Delta().insert("a").insertEmbed(kImageA), Delta().insert("a").insertEmbed(kImageB),
                 Delta().retain(1).insertEmbed(kImageB).remove(1)},
        DiffCase{"embed_kept", Delta().insertEmbed(kImageA).insert("a"), Delta().insertEmbed(kImageA).insert("ba"), Delta().retain(1).insert("b")}),
    [](const auto& info) { return std::string(info.param.name); });

// Seven and six units with a longest common subsequence of 4 leave 7 + 6 - 2 * 4 = 5 changed
// units. The sums of the source and target sides show that the script covers both texts
// completely.
TEST(DeltaDiff, EditScriptIsShortest) {
    const std::u16string a = u"ABCABBA";
    const std::u16string b = u"CBABAC";
    const auto edits = delta_detail::diffTexts(a.data(), static_cast<qsizetype>(a.size()), b.data(), static_cast<qsizetype>(b.size()));
    qsizetype changed = 0, fromA = 0, fromB = 0;
    for (const auto& e : edits) {
        if (e.kind != delta_detail::TextEdit::Kind::Equal) changed += e.length;
        if (e.kind != delta_detail::TextEdit::Kind::Insert) fromA += e.length;
        if (e.kind != delta_detail::TextEdit::Kind::Delete) fromB += e.length;
    }
    EXPECT_EQ(changed, 5);  // the classic example: D = 5
    EXPECT_EQ(fromA, 7);
    EXPECT_EQ(fromB, 6);
}

// A retain says nothing about content, so there is no text to compare.
TEST(DeltaDiff, NonDocumentIsRefused) {
    EXPECT_ANY_THROW(Delta().retain(1).diff(Delta().insert("a")));
}

}  // namespace
}  // namespace kit
