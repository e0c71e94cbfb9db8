#include "ui/quillane/business_logic/document/utils/clean_delta_diff.h"
#include "ui/quillane/business_logic/document/utils/delta_document_node.h"

#include "kit/delta/tests/delta_test_support.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

using kit::Delta;
using Node = DeltaDocumentNode;

Delta bodyOf(std::initializer_list<Node> nodes) {
    Delta delta;
    for (const auto& node : nodes) node.insertTo(delta);
    return delta;
}

struct CleanDiffCase {
    const char* name;
    Delta from;
    Delta to;
    Delta expected;
};

class CleanDeltaDiffTest : public testing::TestWithParam<CleanDiffCase> {};

TEST_P(CleanDeltaDiffTest, TurnsOldIntoNew) {
    const auto& c = GetParam();
    const Delta change = CleanDeltaDiff::diff(c.from, c.to);
    EXPECT_EQ(change, c.expected) << change.toString().toStdString();
    EXPECT_EQ(c.from.compose(change), c.to);
}

// Functions, not globals: the attribute keys are themselves objects with dynamic initialisation.
Node kA() { return Node::paragraph("a", "Alpha"); }
Node kB() { return Node::paragraph("b", "Bravo"); }
Node kC() { return Node::paragraph("c", "Charlie"); }

INSTANTIATE_TEST_SUITE_P(
    CleanDeltaDiff, CleanDeltaDiffTest,
    testing::Values(
        CleanDiffCase{"identical", bodyOf({kA(), kB()}), bodyOf({kA(), kB()}), Delta()},
        CleanDiffCase{"from_empty", Delta(), bodyOf({kA()}), kA().delta()},
        CleanDiffCase{"to_empty", bodyOf({kA(), kB()}), Delta(), Delta().remove(12)},
        CleanDiffCase{"append_a_node", bodyOf({kA()}), bodyOf({kA(), kB()}), Delta().retain(6).concat(kB().delta())},
        CleanDiffCase{"one_character_in_the_middle", bodyOf({kA(), kB(), kC()}), bodyOf({kA(), Node::paragraph("b", "Bravio"), kC()}),
                      Delta().retain(6 + 4).insert("i", {{"node_id", "b"}})},
        CleanDiffCase{"paragraph_becomes_heading", bodyOf({kA(), kB()}), bodyOf({kA(), Node::header2("b", "Bravo")}),
                      Delta().retain(6).retain(6, {{"heading", 2}})},
        CleanDiffCase{"formatted_line_chunked_by_node_id",
                      Delta().insert("Al", {{"node_id", "a"}}).insert("pha", {{"node_id", "a"}, {"bold", true}}).insert("\n", {{"node_id", "a"}}).concat(kB().delta()),
                      Delta().insert("Al", {{"node_id", "a"}}).insert("phas", {{"node_id", "a"}, {"bold", true}}).insert("\n", {{"node_id", "a"}}).concat(kB().delta()),
                      Delta().retain(5).insert("s", {{"node_id", "a"}, {"bold", true}})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CleanDeltaDiff, SwapOfNodesIsNotDiffedCharacterByCharacter) {
    const Delta from = bodyOf({kA(), kB(), kC()});
    const Delta to = bodyOf({kA(), kC(), kB()});
    const Delta change = CleanDeltaDiff::diff(from, to);
    EXPECT_EQ(from.compose(change), to);
    // The first old line found again later (Bravo) resynchronises: Charlie's line is inserted
    // whole before it and its old copy deleted whole, never mixed with Bravo's text.
    EXPECT_EQ(change, Delta().retain(6).concat(kC().delta()).retain(6).remove(8));
}

}  // namespace
}  // namespace quillane
