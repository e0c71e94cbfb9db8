#include "ui/quillane/business_logic/document/utils/clean_delta_diff.h"
#include "ui/quillane/business_logic/document/utils/tests/delta_document_test_support.h"
#include "ui/quillane/business_logic/document/utils/delta_document_node.h"

#include "kit/delta/tests/delta_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace quillane {
namespace {

using kit::Delta;
using Node = DeltaDocumentNode;

struct CleanDiffCase {
    const char* name;
    Delta from;
    Delta to;
    Delta expected;
};

class CleanDeltaDiffTest : public ::testing::TestWithParam<CleanDiffCase> {};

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

// Hundreds of lines of one text and length, told apart only by their node ids: the lookups of
// lines that are gone pass over many equal-looking ones, and the diff still keeps every other
// line whole and changes only the deleted lines and the one edited line.
TEST(CleanDeltaDiff, LinesOfOneTextAreMatchedByTheirNodeIds) {
    const int lineCount = 300;
    const std::vector<int> deleted = {20, 60, 100, 140, 180, 220};
    const int edited = 280;  // "x" becomes "xy"
    auto id = [](int line) { return QStringLiteral("n%1").arg(line); };
    Delta from, to, expected;
    int keptSinceLastChange = 0;
    for (int line = 0; line < lineCount; ++line) {
        Node::paragraph(id(line), "x").insertTo(from);
        if (std::find(deleted.begin(), deleted.end(), line) != deleted.end()) {
            expected.retain(2 * keptSinceLastChange).remove(2);
            keptSinceLastChange = 0;
        } else if (line == edited) {
            Node::paragraph(id(line), "xy").insertTo(to);
            expected.retain(2 * keptSinceLastChange + 1).insert("y", {{"node_id", id(line)}});
            expected.retain(1);
            keptSinceLastChange = 0;
        } else {
            Node::paragraph(id(line), "x").insertTo(to);
            ++keptSinceLastChange;
        }
    }
    expected.trim();
    const Delta change = CleanDeltaDiff::diff(from, to);
    EXPECT_EQ(change, expected);
    EXPECT_EQ(from.compose(change), to);
}

}  // namespace
}  // namespace quillane
