#include "kit/delta/delta.h"
#include "kit/delta/tests/delta_test_support.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

// a.transform(b, priority): b rebased after a; with priority a's inserts come first at a shared
// position and a's attribute values win.
struct TransformCase {
    const char* name;
    Delta a;
    Delta b;
    bool priority;
    Delta expected;
};

class TransformTest : public testing::TestWithParam<TransformCase> {};

TEST_P(TransformTest, Rebases) {
    const auto& c = GetParam();
    EXPECT_EQ(c.a.transform(c.b, c.priority), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Delta, TransformTest,
    testing::Values(
        // Equal-position inserts: the side with priority goes first.
        TransformCase{"tie_with_priority_mine_first", Delta().insert("A"), Delta().insert("B"), true, Delta().retain(1).insert("B")},
        TransformCase{"tie_without_priority_theirs_first", Delta().insert("A"), Delta().insert("B"), false, Delta().insert("B")},
        TransformCase{"insert_before_moves_the_other", Delta().insert("xy"), Delta().retain(3).insert("z"), false,
                      Delta().retain(5).insert("z")},
        TransformCase{"insert_after_does_not", Delta().retain(5).insert("xy"), Delta().retain(2).insert("z"), true,
                      Delta().retain(2).insert("z")},
        TransformCase{"both_delete_the_same", Delta().retain(1).remove(3), Delta().retain(2).remove(3), true,
                      Delta().retain(1).remove(1)},
        TransformCase{"insert_inside_a_deleted_range_survives", Delta().retain(1).remove(4), Delta().retain(3).insert("k"), true,
                      Delta().retain(1).insert("k")},
        TransformCase{"delete_past_an_insert", Delta().retain(2).insert("ab"), Delta().retain(1).remove(3), true,
                      Delta().retain(1).remove(1).retain(2).remove(2)},
        TransformCase{"format_conflict_with_priority", Delta().retain(2, bold()), Delta().retain(2, {{"bold", nullptr}, {"italic", true}}),
                      true, Delta().retain(2, italic())},
        TransformCase{"format_conflict_without_priority", Delta().retain(2, bold()), Delta().retain(2, noBold()), false,
                      Delta().retain(2, noBold())},
        TransformCase{"format_of_deleted_text_vanishes", Delta().remove(2), Delta().retain(2, bold()), false, Delta()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeltaTransform, RemoteTextFirstConverges) {
    // Two sides type at one place of "ab": the remote side's text is put first on both replicas.
    const Delta base = Delta().insert("ab");
    const Delta local = Delta().retain(1).insert("L");
    const Delta remote = Delta().retain(1).insert("R");
    // Here: remote arrives, rebased past the local change with the remote side winning.
    const Delta here = base.compose(local).compose(local.transform(remote, false));
    // The server: local arrives after remote, rebased with the stored remote change winning.
    const Delta there = base.compose(remote).compose(remote.transform(local, true));
    EXPECT_EQ(here, Delta().insert("aRLb"));
    EXPECT_EQ(there, here);
}

struct PositionCase {
    const char* name;
    Delta change;
    qsizetype index;
    bool priority;
    qsizetype expected;
};

class TransformPositionTest : public testing::TestWithParam<PositionCase> {};

TEST_P(TransformPositionTest, MovesTheCursor) {
    const auto& c = GetParam();
    EXPECT_EQ(c.change.transformPosition(c.index, c.priority), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Delta, TransformPositionTest,
    testing::Values(PositionCase{"insert_before", Delta().insert("xy"), 2, false, 4},
                    PositionCase{"insert_at_without_priority", Delta().retain(2).insert("xy"), 2, false, 4},
                    PositionCase{"insert_at_with_priority", Delta().retain(2).insert("xy"), 2, true, 2},
                    PositionCase{"insert_after", Delta().retain(3).insert("xy"), 2, false, 2},
                    PositionCase{"delete_before", Delta().remove(2), 3, false, 1},
                    PositionCase{"delete_around", Delta().retain(1).remove(4), 3, false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kit
