/*
 * Covers the delta type itself: the canonical form that pushing keeps, equality and hashing,
 * sharing of operations between copies, replacing ranges, position lookup, slicing, composing and
 * inverting. Tables of named cases drive the push, compose and invert tests through value
 * parameters. Position lookup is checked against plain walks over the operations, repeated after
 * hundreds of random edits. Several tests hold a second copy while they change the first, since
 * copies share their operations until one of them changes.
 */
#include "kit/delta/delta.h"
#include "kit/delta/tests/delta_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <utility>
#include <vector>

namespace kit {
namespace {

using Op = DeltaOperation;

// The name becomes the suffix of the generated test name, so it must be unique in its table and
// use only letters, digits and underscores.
struct PushCase {
    const char* name;
    std::vector<Op> pushed;
    std::vector<Op> expected;
};

class PushTest : public testing::TestWithParam<PushCase> {};

TEST_P(PushTest, KeepsTheCanonicalForm) {
    Delta delta;
    // Goes through push one by one, as building a delta from a whole vector keeps the operations
    // as written and would skip the merging.
    for (const auto& op : GetParam().pushed) delta.push(op);
    EXPECT_EQ(delta.operations(), GetParam().expected);
}

const Json kImage = {{"image", "a.png"}};

// An insert pushed after a delete moves in front of it, and may then merge with the insert found
// there: insert "a", remove 2, insert "b" becomes insert "ab", remove 2. Both orders have the same
// effect, so fixing one lets equal changes compare equal.
INSTANTIATE_TEST_SUITE_P(
    Delta, PushTest,
    testing::Values(
        PushCase{"zero_lengths_vanish", {Op::insert(""), Op::retain(0), Op::remove(0)}, {}},
        PushCase{"equal_inserts_merge", {Op::insert("ab", bold()), Op::insert("c", bold())}, {Op::insert("abc", bold())}},
        PushCase{"attribute_order_does_not_matter",
                 {Op::insert("a", {{"x", 1}, {"y", 2}}), Op::insert("b", {{"y", 2}, {"x", 1}})},
                 {Op::insert("ab", {{"x", 1}, {"y", 2}})}},
        PushCase{"different_attributes_stay_apart", {Op::insert("a", bold()), Op::insert("b")}, {Op::insert("a", bold()), Op::insert("b")}},
        PushCase{"embeds_never_merge", {Op::insertEmbed(kImage), Op::insertEmbed(kImage)}, {Op::insertEmbed(kImage), Op::insertEmbed(kImage)}},
        PushCase{"retains_and_deletes_merge", {Op::retain(2), Op::retain(3), Op::remove(1), Op::remove(4)}, {Op::retain(5), Op::remove(5)}},
        PushCase{"insert_goes_before_a_delete", {Op::retain(1), Op::remove(2), Op::insert("x")}, {Op::retain(1), Op::insert("x"), Op::remove(2)}},
        PushCase{"insert_after_delete_merges_with_the_insert_before",
                 {Op::insert("a"), Op::remove(2), Op::insert("b")},
                 {Op::insert("ab"), Op::remove(2)}},
        PushCase{"insert_after_a_leading_delete", {Op::remove(2), Op::insert("b")}, {Op::insert("b"), Op::remove(2)}},
        PushCase{"retain_attributes_keep_retains_apart", {Op::retain(1, bold()), Op::retain(1)}, {Op::retain(1, bold()), Op::retain(1)}}),
    [](const auto& info) { return std::string(info.param.name); });

// Equality ignores how inserts are split and a plain retain at the end, and the hash has to follow
// the same rule for equal deltas to meet in a hash table. A trailing retain with attributes
// changes something, so trim keeps it.
TEST(Delta, EqualityComparesCanonicalForms) {
    const Delta asWritten({Op::insert("a"), Op::insert("b"), Op::retain(3)});
    EXPECT_EQ(asWritten.operations().size(), 3u);  // kept as written
    EXPECT_EQ(asWritten, Delta().insert("ab"));
    EXPECT_NE(Delta().insert("ab"), Delta().insert("ab", bold()));
    EXPECT_EQ(asWritten.hash(), Delta().insert("ab").hash());
    EXPECT_EQ(Delta().retain(3).trim(), Delta());
    EXPECT_EQ(Delta().retain(3, bold()).trim().operations().size(), 1u);
}

// Copies share the operations; every way of changing one of them leaves the others as they were.
TEST(Delta, ACopyChangedLeavesTheOthersAsTheyWere) {
    const Delta original = Delta().insert("one\n").insert("two\n", bold()).insert("three\n");
    // A real copy of the vector, not a reference, so it cannot change along with the delta it is
    // compared to.
    const std::vector<Op> before = original.operations();
    const std::vector<std::pair<const char*, std::function<void(Delta&)>>> changes{
        {"insert", [](Delta& d) { d.insert("more"); }},
        {"insert_merging_into_the_last", [](Delta& d) { d.insert("x"); }},
        {"retain", [](Delta& d) { d.retain(2, bold()); }},
        {"remove", [](Delta& d) { d.remove(1); }},
        {"replace_in_the_middle", [](Delta& d) { d.replaceOperations(1, 2, {Op::insert("TWO\n")}); }},
        {"replace_by_more", [](Delta& d) { d.replaceOperations(0, 1, {Op::insert("a", bold()), Op::insert("b\n")}); }},
        {"replace_by_none", [](Delta& d) { d.replaceOperations(0, 3, {}); }},
        {"assign", [](Delta& d) { d = Delta().insert("other"); }},
    };
    // Three deltas hold the same operations when the change runs. The changed one must part from
    // them, while the other two keep both the old content and their sharing with each other.
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        Delta copy = original;
        Delta second = copy;
        EXPECT_TRUE(copy.sharesOperationsWith(original));
        change(copy);
        EXPECT_FALSE(copy.sharesOperationsWith(original));
        EXPECT_NE(copy.operations(), before);
        EXPECT_EQ(original.operations(), before);
        EXPECT_EQ(second.operations(), before);
        EXPECT_TRUE(second.sharesOperationsWith(original));
    }
    // trim changes operations too, so it has to detach in the same way and leave the source with
    // its retain.
    const Delta withRetain = Delta().insert("a").retain(2);
    Delta trimmed = withRetain;
    trimmed.trim();
    EXPECT_EQ(trimmed.operations(), Delta().insert("a").operations());
    EXPECT_EQ(withRetain.operations().size(), 2u);
}

// The returned operations make an edit reversible without a copy of the whole delta.
TEST(Delta, ReplacedOperationsAreHandedBackAndPuttingThemBackRestoresTheDelta) {
    struct Case {
        const char* name;
        std::size_t begin, end;
        std::vector<Op> replacement;
        std::vector<Op> expected;
    };
    const std::vector<Op> ops{Op::insert("a\n"), Op::insert("b\n", bold()), Op::insert("c\n"), Op::insert("d\n", bold())};
    const std::vector<Case> cases{
        {"one_for_one", 1, 2, {Op::insert("B\n")}, {ops[0], Op::insert("B\n"), ops[2], ops[3]}},
        {"more_than_taken", 1, 2, {Op::insert("x"), Op::insert("y\n", bold())}, {ops[0], Op::insert("x"), Op::insert("y\n", bold()), ops[2], ops[3]}},
        {"fewer_than_taken", 0, 3, {Op::insert("z\n")}, {Op::insert("z\n"), ops[3]}},
        {"at_the_end", 4, 4, {Op::insert("e\n")}, {ops[0], ops[1], ops[2], ops[3], Op::insert("e\n")}},
        {"all_taken", 0, 4, {}, {}},
        {"end_past_the_last", 2, 99, {Op::insert("q\n")}, {ops[0], ops[1], Op::insert("q\n")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Delta delta(ops);
        // A second holder of the operations, so the replacement also has to leave a sharing copy
        // untouched.
        const Delta kept = delta;
        auto removed = delta.replaceOperations(c.begin, c.end, c.replacement);
        EXPECT_EQ(delta.operations(), c.expected);
        EXPECT_EQ(kept.operations(), ops);
        // Bounds past the end are clamped. With four operations the range 2 to 99 takes out the
        // last two, and the expected removal is clamped in the same way.
        const std::size_t begin = std::min(c.begin, ops.size());
        EXPECT_EQ(removed, std::vector<Op>(ops.begin() + std::ptrdiff_t(begin), ops.begin() + std::ptrdiff_t(std::min(c.end, ops.size()))));
        // The range to take out again is as long as the replacement, not as the original range. In
        // fewer_than_taken one operation now stands at 0, so the range 0 to 1 gives way to the
        // three that were removed.
        delta.replaceOperations(begin, begin + c.replacement.size(), std::move(removed));
        EXPECT_EQ(delta.operations(), ops);
    }
}

// The positions read from the table of ends, against a walk over the operations.
std::size_t walkedOperationAt(const std::vector<Op>& ops, qsizetype position) {
    // A position on a boundary belongs to the operation that starts there. With lengths 2 and 3,
    // position 1 gives operation 0, position 2 gives operation 1, and position 5 or beyond gives
    // 2, the number of operations.
    qsizetype start = 0;
    std::size_t i = 0;
    while (i < ops.size() && start + ops[i].length() <= position) start += ops[i++].length();
    return i;
}

// An index at or past the number of operations gives the total length, which the helper below uses
// as the expected length.
qsizetype walkedStartOf(const std::vector<Op>& ops, std::size_t index) {
    qsizetype start = 0;
    for (std::size_t i = 0; i < index && i < ops.size(); ++i) start += ops[i].length();
    return start;
}

// Runs one position past the end and one index past the last operation, to cover the answers at
// and beyond the end. A failed assertion returns from this helper only, so a caller in a loop has
// to check for the failure itself.
void expectPositionsAsWalked(const Delta& delta) {
    const auto& ops = delta.operations();
    const qsizetype length = walkedStartOf(ops, ops.size());
    ASSERT_EQ(delta.length(), length);
    for (qsizetype p = 0; p <= length + 1; ++p) ASSERT_EQ(delta.operationAt(p), walkedOperationAt(ops, p)) << "position " << p;
    for (std::size_t i = 0; i <= ops.size(); ++i) ASSERT_EQ(delta.startOfOperation(i), walkedStartOf(ops, i)) << "operation " << i;
}

// A table of random edits of a body of lines (stretches put in place of others, longer, shorter
// and of the same length, operations pushed and trimmed, copies changed while another holds the
// table): after each, every position and operation start answers as a walk from the start, in
// the changed delta and in the copy that kept the operations before the edit.
TEST(Delta, PositionsFromTheTableOfEndsAnswerAsAWalkThroughRandomEdits) {
    // The fixed seed gives the same sequence of numbers in every run, so a failure at some step
    // can be repeated.
    std::mt19937 random(61);
    // The bound must be above zero because of the modulo; callers with a possibly empty body test
    // for that first.
    const auto pick = [&](int below) { return int(random() % unsigned(below)); };
    // Makes inserts only, which keeps the body a document that can be composed onto and inverted
    // against. Their lengths run from 1 to 31 units.
    const auto someOp = [&] {
        switch (pick(6)) {
            case 0: return Op::insertEmbed(kImage);
            case 1: return Op::insert(QString(pick(5) + 1, QLatin1Char('x')) + QStringLiteral("\n"), bold());
            case 2: return Op::insert(QStringLiteral("\n"));
            default: return Op::insert(QString(pick(30) + 1, QLatin1Char('a' + char(pick(26)))));
        }
    };
    std::vector<Op> lines;
    for (int i = 0; i < 200; ++i) lines.push_back(someOp());
    // Built from the vector, so neighbours with equal attributes stay separate and the lookup has
    // many short operations to deal with.
    Delta body(lines);
    expectPositionsAsWalked(body);
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(step);
        // Every other edit with a copy holding the operations (the edit then takes its own).
        std::optional<Delta> before;
        // Held only on odd steps, so both situations occur: operations shared with another delta,
        // and operations the body may hold alone.
        if (step % 2) before = body;
        const std::vector<Op> opsBefore = body.operations();
        const std::size_t size = body.operations().size();
        // The range starts anywhere up to the end and spans at most three operations. It may be
        // empty, which turns a replacement into a pure insertion.
        const std::size_t begin = size ? std::size_t(pick(int(size) + 1)) : 0;
        const std::size_t end = std::min(size, begin + std::size_t(pick(4)));
        switch (pick(6)) {
            case 0:
            case 1: {
                std::vector<Op> replacement;
                for (int k = pick(4); k > 0; --k) replacement.push_back(someOp());
                body.replaceOperations(begin, end, std::move(replacement));
                break;
            }
            case 2: {
                // The same lengths in the same number: what follows keeps its ends.
                std::vector<Op> replacement;
                // An embed is replaced by an embed and a text by one of equal length, so only
                // contents and attributes change. The new operations are complete before the
                // replacement runs, as the reference points into the operations being changed.
                for (std::size_t k = begin; k < end; ++k) {
                    const Op& old = body.operations()[k];
                    replacement.push_back(old.isEmbed() ? Op::insertEmbed(kImage) : Op::insert(QString(old.length(), QLatin1Char('s'))));
                }
                body.replaceOperations(begin, end, std::move(replacement));
                break;
            }
            case 3: body.push(someOp()); break;
            // The plain retain has to be trimmed away again before the push, or the body would no
            // longer consist of inserts alone.
            case 4: body.retain(3).trim().push(someOp()); break;
            // The text goes in at the start of the chosen operation, or at the end of the body
            // when begin equals the number of operations. Unlike the other edits, this one assigns
            // a whole new delta.
            default: body = body.compose(Delta().retain(walkedStartOf(body.operations(), begin)).insert(QStringLiteral("typed")));
        }
        expectPositionsAsWalked(body);
        // A change far into the body (a retain, then a delete and an attribute over what
        // follows) inverts against the kept table back to the body.
        const qsizetype length = body.length();
        // Each stretch is cut to what is left. With a length of 10 and a start of 9, one unit is
        // removed and none is styled; an empty body gives zero for all three, and the change is
        // then a lone insert.
        const qsizetype from = length ? pick(int(length)) : 0;
        const qsizetype removed = std::min<qsizetype>(2, length - from);
        const qsizetype styled = std::min<qsizetype>(3, length - from - removed);
        const Delta change = Delta().retain(from).remove(removed).insert(QStringLiteral("t")).retain(styled, bold());
        ASSERT_EQ(body.compose(change).compose(change.invert(body)), body) << "at " << from;
        if (before) {
            ASSERT_EQ(before->operations(), opsBefore);
            // The old copy must still answer for its own operations after the body has moved on,
            // not for the changed ones.
            expectPositionsAsWalked(*before);
        }
        // Assertions that fail in the helper do not end this test, so without this line the loop
        // would go on and bury the first failure under later ones.
        if (::testing::Test::HasFatalFailure()) return;
    }
    // With no operations, the index found is 0, the count of operations, and the start of any
    // operation is 0.
    EXPECT_EQ(Delta().operationAt(0), 0u);
    EXPECT_EQ(Delta().startOfOperation(3), 0);
}

// A delta already in normal form is handed back with its operations shared, which spares a copy.
// Each written list breaks one rule: unmerged neighbours of one of the three kinds, an insert
// after a delete, a zero length, or a plain retain at the end.
TEST(Delta, ACanonicalDeltaNormalizedIsSharedAndAnotherIsRebuilt) {
    const Delta canonical = Delta().insert("a").retain(2, bold()).remove(1);
    EXPECT_TRUE(canonical.normalized().sharesOperationsWith(canonical));
    const std::vector<std::vector<Op>> written{
        {Op::insert("a"), Op::insert("b")},
        {Op::remove(1), Op::insert("b")},
        {Op::insert("a"), Op::retain(0)},
        {Op::insert("a"), Op::retain(2)},
        {Op::remove(1), Op::remove(2)},
        {Op::retain(1, bold()), Op::retain(1, bold())},
    };
    for (const auto& ops : written) {
        const Delta delta(ops);
        Delta pushed;
        for (const auto& op : ops) pushed.push(op);
        // Pushing alone keeps a trailing retain, while the normal form has none, so the reference
        // has to be trimmed as well.
        pushed.trim();
        EXPECT_FALSE(delta.normalized().sharesOperationsWith(delta)) << delta.toString().toStdString();
        EXPECT_EQ(delta.normalized().operations(), pushed.operations()) << delta.toString().toStdString();
    }
}

// The emoji takes two units, so the text counts 3 and the embed 1. The change in length is inserts
// minus deletes, 4 - 2 = 2; the retain adds to the first sum only.
TEST(Delta, LengthsCountUtf16Units) {
    Delta delta;
    delta.insert(QString::fromUtf8("a\xF0\x9F\x98\x80")).insertEmbed(kImage).retain(4).remove(2);
    EXPECT_EQ(delta.length(), 3 + 1 + 4 + 2);
    EXPECT_EQ(delta.changeLength(), 4 - 2);
}

// Positions 0 to 2 are the bold text, 3 the embed and 4 to 6 the last text. The end is exclusive,
// so 1 to 5 cuts both texts and keeps the embed whole; without an end the slice runs to the last
// unit.
TEST(Delta, SliceCutsOperations) {
    Delta doc;
    doc.insert("abc", bold()).insertEmbed(kImage).insert("def");
    EXPECT_EQ(doc.slice(1, 5), Delta().insert("bc", bold()).insertEmbed(kImage).insert("d"));
    EXPECT_EQ(doc.slice(4), Delta().insert("def"));
}

struct ComposeCase {
    const char* name;
    Delta first;
    Delta second;
    Delta expected;
};

class ComposeTest : public testing::TestWithParam<ComposeCase> {};

TEST_P(ComposeTest, Composes) { EXPECT_EQ(GetParam().first.compose(GetParam().second), GetParam().expected); }

// A null attribute disappears when it meets an insert, as the attribute is simply gone, but stays
// on a retain, where the document below may still carry it. In change_beyond_the_first the retain
// of 5 uses up the 2 inserted units and leaves a retain of 3 for what follows.
INSTANTIATE_TEST_SUITE_P(
    Delta, ComposeTest,
    testing::Values(
        ComposeCase{"insert_then_insert", Delta().insert("a"), Delta().insert("b"), Delta().insert("ba")},
        ComposeCase{"insert_into_text", Delta().insert("ac"), Delta().retain(1).insert("b"), Delta().insert("abc")},
        ComposeCase{"delete_of_an_insert_leaves_nothing", Delta().insert("a"), Delta().remove(1), Delta()},
        ComposeCase{"delete_of_a_retain_stays", Delta().retain(1, bold()), Delta().remove(1), Delta().remove(1)},
        ComposeCase{"format_an_insert", Delta().insert("ab", bold()), Delta().retain(1, noBold()).retain(1, italic()),
                    Delta().insert("a").insert("b", {{"bold", true}, {"italic", true}})},
        ComposeCase{"null_kept_on_retains", Delta().retain(2, bold()), Delta().retain(1, noBold()),
                    Delta().retain(1, noBold()).retain(1, bold())},
        ComposeCase{"delete_then_insert_at_one_place", Delta().remove(1), Delta().insert("x"), Delta().insert("x").remove(1)},
        ComposeCase{"change_beyond_the_first", Delta().insert("ab"), Delta().retain(5).insert("z"), Delta().insert("ab").retain(3).insert("z")},
        ComposeCase{"embed_formatted", Delta().insertEmbed(kImage), Delta().retain(1, bold()), Delta().insertEmbed(kImage, bold())},
        ComposeCase{"retain_rest_kept", Delta().insert("abc").retain(2, bold()), Delta().retain(1).remove(1),
                    Delta().insert("ac").retain(2, bold())}),
    [](const auto& info) { return std::string(info.param.name); });

struct InvertCase {
    const char* name;
    Delta base;
    Delta change;
    Delta expected;
};

class InvertTest : public testing::TestWithParam<InvertCase> {};

TEST_P(InvertTest, UndoesTheChange) {
    const auto& c = GetParam();
    // The base is needed because a remove holds only a count and a retain only the new values. The
    // deleted content and the old attributes can be read nowhere else.
    const Delta inverse = c.change.invert(c.base);
    EXPECT_EQ(inverse, c.expected);
    EXPECT_EQ(c.base.compose(c.change).compose(inverse), c.base);
}

// Only attributes named by the change are restored. In format_restores_old_values the base has
// bold on one letter only, but the change sets just italic, so both letters need the same italic
// null and the inverse is a single retain of 2.
INSTANTIATE_TEST_SUITE_P(
    Delta, InvertTest,
    testing::Values(
        InvertCase{"insert", Delta().insert("ab"), Delta().retain(1).insert("x"), Delta().retain(1).remove(1)},
        InvertCase{"delete_restores_text_and_attributes", Delta().insert("a").insert("bc", bold()), Delta().retain(1).remove(2),
                   Delta().retain(1).insert("bc", bold())},
        InvertCase{"format_restores_old_values", Delta().insert("a", bold()).insert("b"), Delta().retain(2, italic()),
                   Delta().retain(2, {{"italic", nullptr}})},
        InvertCase{"removal_of_an_attribute", Delta().insert("ab", {{"heading", 2}}), Delta().retain(1, {{"heading", nullptr}}),
                   Delta().retain(1, {{"heading", 2}})},
        InvertCase{"embed_deleted", Delta().insert("a").insertEmbed(kImage), Delta().retain(1).remove(1),
                   Delta().retain(1).insertEmbed(kImage)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kit
