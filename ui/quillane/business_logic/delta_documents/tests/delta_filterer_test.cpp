// The filtered body an editor shows without hidden (completed) task lines, and the mapping of
// changes both ways.
#include "ui/quillane/business_logic/delta_documents/delta_filterer.h"

#include "kit/delta/tests/delta_test_support.h"
#include "ui/quillane/business_logic/delta_documents/tests/delta_documents_test_support.h"
#include "ui/quillane/business_logic/document/utils/delta_document_node.h"
#include "ui/quillane/business_logic/document/utils/invalid_delta_document_error.h"

#include <gtest/gtest.h>

namespace quillane::testing {
namespace {

using kit::Delta;
using Node = DeltaDocumentNode;

// Functions, not constants: the attribute keys are other files' constants.
Node above() { return Node::paragraph("a", "Above"); }
Node done() { return Node::task("t", "done-task", "Done"); }
Node below() { return Node::paragraph("b", "Below"); }
const kit::DeltaAttributes kA{{"node_id", "a"}};
const kit::DeltaAttributes kB{{"node_id", "b"}};

// A filterer over Above / Done (hidden) / Below.
DeltaFilterer filtererOf(const Delta& full, QSet<QString> hidden = {"done-task"}) {
    DeltaFilterer filterer;
    filterer.setFullDocument(full);
    filterer.setHiddenTaskIds(std::move(hidden));
    return filterer;
}

// The filtered body must always be what a fresh filterer makes of the full body.
void expectConsistent(DeltaFilterer& filterer) {
    DeltaFilterer fresh = filtererOf(filterer.fullDocument(), filterer.hiddenTaskIds());
    EXPECT_EQ(filterer.filteredDocument(), fresh.filteredDocument());
}

TEST(DeltaFiltererTest, TheFilteredBodyLeavesOutHiddenTaskLines) {
    DeltaFilterer filterer = filtererOf(bodyOf({above(), done(), below()}));
    EXPECT_EQ(filterer.filteredDocument(), bodyOf({above(), below()}));
    filterer.setHiddenTaskIds({});
    EXPECT_EQ(filterer.filteredDocument(), bodyOf({above(), done(), below()}));
}

TEST(DeltaFiltererTest, EditsOfTheFilteredBodyNeverChangeTheHiddenTaskLine) {
    struct Case {
        const char* name;
        Delta filteredChange;
        Delta expectedFull;
    };
    const Case cases[] = {
        {"typing at the end of the line above", Delta().retain(5).insert("!", kA),
         bodyOf({Node::paragraph("a", "Above!"), done(), below()})},
        {"typing inside the line below", Delta().retain(8).insert("y", kB), bodyOf({above(), done(), Node::paragraph("b", "Beylow")})},
        // The insert lands at the hidden line's start; the line it now opens moves in front.
        {"typing at the start of the line below", Delta().retain(6).insert("x", kB),
         bodyOf({above(), Node::paragraph("b", "xBelow"), done()})},
        // Joining the line above with the one below moves the text below in front of the task.
        {"deleting the line end above the task", Delta().retain(5).remove(1),
         Delta().insert("Above", kA).insert("Below\n", kB).concat(done().delta())},
        {"deleting the whole line below", Delta().retain(6).remove(6), bodyOf({above(), done()})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeltaFilterer filterer = filtererOf(bodyOf({above(), done(), below()}));
        const Delta filteredBefore = filterer.filteredDocument();
        const Delta mapped = filterer.composeChangeOnFilteredDocument(c.filteredChange);
        EXPECT_EQ(filterer.fullDocument(), c.expectedFull);
        EXPECT_EQ(bodyOf({above(), done(), below()}).compose(mapped), c.expectedFull);
        EXPECT_EQ(filterer.filteredDocument(), filteredBefore.compose(c.filteredChange));
        expectConsistent(filterer);
    }
}

TEST(DeltaFiltererTest, ChangesOfTheFullBodyReachTheFilteredBodyWithoutHiddenLines) {
    const Node otherDone = Node::task("u", "done-2", "Old");
    struct Case {
        const char* name;
        Delta fullChange;
        Delta expectedFilteredChange;
    };
    const Case cases[] = {
        {"deleting the hidden line", Delta().retain(6).remove(5), Delta()},
        {"inserting a hidden task line", otherDone.delta(), Delta()},
        {"typing in the line below", Delta().retain(12).insert("z", kB), Delta().retain(7).insert("z", kB)},
        {"a new visible line before the hidden one", Delta().retain(6).insert("New\n", {{"node_id", "n"}}),
         Delta().retain(6).insert("New\n", {{"node_id", "n"}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeltaFilterer filterer = filtererOf(bodyOf({above(), done(), below()}), {"done-task", "done-2"});
        const Delta filteredBefore = filterer.filteredDocument();
        EXPECT_EQ(filterer.composeChangeOnFullDocument(c.fullChange), c.expectedFilteredChange);
        EXPECT_EQ(filterer.fullDocument(), bodyOf({above(), done(), below()}).compose(c.fullChange));
        EXPECT_EQ(filterer.filteredDocument(), filteredBefore.compose(c.expectedFilteredChange));
        expectConsistent(filterer);
    }
}

TEST(DeltaFiltererTest, AChainOfEditsKeepsTheCachedMappingsTrue) {
    DeltaFilterer filterer = filtererOf(bodyOf({above(), done(), below(), Node::task("v", "done-task-2", "Also"), Node::paragraph("c", "End")}),
                                        {"done-task", "done-task-2"});
    (void)filterer.filteredDocument();
    const Delta edits[] = {Delta().insert("0", kA), Delta().retain(9).insert("1", kB), Delta().retain(13).insert("2", {{"node_id", "c"}}),
                           Delta().retain(3).remove(2), Delta().retain(10).remove(1)};
    for (const auto& edit : edits) {
        filterer.composeChangeOnFilteredDocument(edit);
        expectConsistent(filterer);
    }
    filterer.composeChangeOnFullDocument(Delta().insert("R\n", {{"node_id", "r"}}));
    expectConsistent(filterer);
    EXPECT_EQ(filterer.composeChangeOnFilteredDocument(Delta().retain(2).insert("after", {{"node_id", "a"}})),
              Delta().retain(2).insert("after", {{"node_id", "a"}}));
    expectConsistent(filterer);
}

TEST(DeltaFiltererTest, AChangeThatBreaksTheBodyIsRefusedAndChangesNothing) {
    DeltaFilterer filterer = filtererOf(bodyOf({above(), done(), below()}));
    const Delta full = filterer.fullDocument();
    // A change that keeps more than the body holds leaves a retain in it.
    EXPECT_THROW(filterer.composeChangeOnFilteredDocument(Delta().retain(20).insert("z\n", {{"node_id", "z"}})), InvalidDeltaDocumentError);
    EXPECT_EQ(filterer.fullDocument(), full);
    EXPECT_THROW(filterer.composeChangeOnFullDocument(Delta().retain(30).insert("z\n", {{"node_id", "z"}})), InvalidDeltaDocumentError);
    EXPECT_EQ(filterer.fullDocument(), full);
    expectConsistent(filterer);
}

TEST(DeltaFiltererTest, TheEditorsOperationsAreSharedWhereTheyAreEqualAndLaterBreaksAreStillRefused) {
    DeltaFilterer filterer = filtererOf(bodyOf({above(), done(), below()}));
    // The editor's body after a letter typed into Above, as its own operations.
    const Delta typed = bodyOf({Node::paragraph("a", "AboveX"), below()});
    const Delta change = Delta().retain(5).insert("X", kA);
    filterer.composeChangeOnFilteredDocument(change, &typed);
    ASSERT_EQ(filterer.filteredDocument(), typed);
    ASSERT_EQ(filterer.filteredDocument().operations().size(), typed.operations().size());
    for (std::size_t i = 0; i < typed.operations().size(); ++i) {
        EXPECT_EQ(filterer.filteredDocument().operations()[i].text.constData(), typed.operations()[i].text.constData()) << i;
    }
    expectConsistent(filterer);
    // A body that is not what the change leads to is not taken: the composed body is.
    const Delta stale = bodyOf({Node::paragraph("a", "Stale"), below()});
    filterer.composeChangeOnFilteredDocument(Delta().retain(6).insert("Y", kA), &stale);
    EXPECT_EQ(filterer.filteredDocument(), bodyOf({Node::paragraph("a", "AboveXY"), below()}));
    expectConsistent(filterer);
    // Shared with another holder, the filtered body is changed apart from it; the maker's body is
    // left as it was.
    const Delta held = filterer.filteredDocument();
    const std::vector<kit::DeltaOperation> heldOperations = held.operations();
    Delta made = bodyOf({Node::paragraph("a", "AboveXYZ"), below()});
    const std::vector<kit::DeltaOperation> madeOperations = made.operations();
    filterer.composeChangeOnFilteredDocument(Delta().retain(7).insert("Z", kA), &made);
    EXPECT_EQ(filterer.filteredDocument(), made);
    EXPECT_EQ(held.operations(), heldOperations);
    EXPECT_EQ(made.operations(), madeOperations);
    expectConsistent(filterer);
    // A body that is not what the change leads to shares nothing wrong either.
    const Delta wrong = bodyOf({Node::paragraph("a", "Stale"), below()});
    filterer.composeChangeOnFilteredDocument(Delta().retain(8).insert("W", kA), &wrong);
    EXPECT_EQ(filterer.filteredDocument(), bodyOf({Node::paragraph("a", "AboveXYZW"), below()}));
    expectConsistent(filterer);
    // Once checked in whole, a body is checked where a change touched it, and a new line that
    // takes the node id of a line far from it is still refused, changing nothing.
    const Delta full = filterer.fullDocument();
    EXPECT_THROW(filterer.composeChangeOnFilteredDocument(Delta().insert("new\n", {{"node_id", "b"}})), InvalidDeltaDocumentError);
    EXPECT_EQ(filterer.fullDocument(), full);
    EXPECT_THROW(filterer.composeChangeOnFullDocument(Delta().insert("new\n", {{"node_id", "t"}})), InvalidDeltaDocumentError);
    EXPECT_EQ(filterer.fullDocument(), full);
    expectConsistent(filterer);
    // A line that takes the hidden line's node id is valid in the filtered body alone: both
    // bodies are put back, also while another holds the filtered one.
    const Delta filtered = filterer.filteredDocument();
    const std::vector<kit::DeltaOperation> filteredOperations = filtered.operations();
    EXPECT_THROW(filterer.composeChangeOnFilteredDocument(Delta().insert("new\n", {{"node_id", "t"}})), InvalidDeltaDocumentError);
    EXPECT_EQ(filterer.fullDocument(), full);
    EXPECT_EQ(filterer.filteredDocument().operations(), filteredOperations);
    EXPECT_EQ(filtered.operations(), filteredOperations);
    expectConsistent(filterer);
}

}  // namespace
}  // namespace quillane::testing

