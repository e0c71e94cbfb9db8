/*
 * Tests the queries and edits of a document body and the checks that reject a malformed one. The
 * shared table of edits is run through pairs of routes to the same result: checking the changed
 * lines against checking the whole body, and composing near the change or in place against the
 * full compose. In each pair the full route serves as the reference. The remaining tests use small
 * bodies built for one behaviour each, with a seeded random source wherever a divider's style is
 * drawn.
 */
#include "ui/quillane/business_logic/document/utils/delta_document.h"
#include "ui/quillane/business_logic/document/utils/changed_lines.h"
#include "ui/quillane/business_logic/document/utils/tests/body_edit_cases.h"
#include "ui/quillane/business_logic/document/utils/tests/delta_document_test_support.h"
#include "ui/quillane/business_logic/document/utils/divider_randomizer.h"
#include "ui/quillane/business_logic/document/utils/invalid_delta_document_error.h"

#include "kit/async/random.h"

#include "kit/delta/tests/delta_test_support.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

using kit::Delta;
using Node = DeltaDocumentNode;

TEST(DeltaDocument, EmptyBodyIsValid) {
    // Braces are needed: with parentheses around `Delta()` the line would declare a function
    // instead of a document.
    DeltaDocument doc{Delta()};
    EXPECT_EQ(doc.nodeCount(), 0);
    EXPECT_TRUE(doc.asNodes().empty());
    EXPECT_FALSE(doc.hasContent());
    doc.insertNodeAtEnd(Node::paragraph("n1", "Hello"));
    EXPECT_EQ(doc.contents(), Node::paragraph("n1", "Hello").delta());
}

TEST(DeltaDocument, ValidationListsNonInsertsAndDuplicates) {
    // Three lines end with the id x, yet it is reported once because the duplicates form a set.
    // For y, one of its two inserts holds a line break, so it closes a single line.
    const Delta bad({kit::DeltaOperation::retain(3), kit::DeltaOperation::insert("a\n", {{"node_id", "x"}}),
                     kit::DeltaOperation::remove(2), kit::DeltaOperation::insert("b\n", {{"node_id", "x"}}),
                     kit::DeltaOperation::insert("c\n", {{"node_id", "x"}}),
                     // A run that repeats the id without ending a line is no duplicate.
                     kit::DeltaOperation::insert("run", {{"node_id", "y"}}), kit::DeltaOperation::insert("\n", {{"node_id", "y"}})});
    // The error is caught by hand because its fields are examined, which a bare check for a throw
    // would not allow. FAIL() covers the case that nothing is thrown.
    try {
        DeltaDocument::validateDeltaDocument(bad);
        FAIL() << "no error";
    } catch (const InvalidDeltaDocumentError& error) {
        // The rejected operations keep their order in the delta, with the inserts between them
        // left out.
        EXPECT_EQ(error.nonInsertOperations(), (std::vector{kit::DeltaOperation::retain(3), kit::DeltaOperation::remove(2)}));
        EXPECT_EQ(error.duplicateNodeIds(), QSet<QString>{"x"});
        // Compares the start alone, so the test does not depend on how the full delta is printed.
        EXPECT_TRUE(error.message().startsWith("Invalid Delta document.\n\nNon-insert operations: [{\"retain\":3}, {\"delete\":2}]\n"
                                               "Duplicate node IDs: {x}\nFull delta: "))
            << error.message().toStdString();
        EXPECT_EQ(error.typeName(), "InvalidDeltaDocumentError");
    }
}

// What a check of a body answers: "valid" or the error's message.
template <class Check>
QString outcomeOf(Check check) {
    // Another type of exception is not caught and fails the calling test. The message holds the
    // operations, the sorted duplicate ids and the full delta, so equal answers mean equal
    // findings and not merely that both checks refused the body.
    try {
        check();
        return QStringLiteral("valid");
    } catch (const InvalidDeltaDocumentError& error) {
        return error.message();
    }
}

TEST(DeltaDocument, CheckingTheChangedLinesAloneAnswersAsCheckingTheWholeBody) {
    for (const auto& edit : body_edits::bodyEdits()) {
        SCOPED_TRACE(edit.name.toStdString());
        // Makes sure the case itself is coherent. If its change did not lead to `after`, the
        // comparisons below would say nothing about the checks, so the test stops here.
        ASSERT_EQ(edit.before.compose(edit.change), edit.after);
        const QString whole = outcomeOf([&] { DeltaDocument::validateDeltaDocument(edit.after); });
        // Ties the whole check to the expectation written in the table. Without this, two checks
        // that are wrong in the same way would still agree with each other.
        EXPECT_EQ(whole == "valid", edit.valid) << whole.toStdString();
        EXPECT_EQ(outcomeOf([&] { DeltaDocument::validateChangedDocument(edit.before, edit.change, edit.after); }), whole);
    }
}

TEST(DeltaDocument, ComposingWhereTheChangeTouchesGivesTheOperationsOfTheWholeCompose) {
    for (const auto& edit : body_edits::bodyEdits()) {
        SCOPED_TRACE(edit.name.toStdString());
        // Comparing the lists of operations demands more than equal text: the runs must also be
        // split at the same places.
        EXPECT_EQ(composeOntoCanonicalBody(edit.before, edit.change).operations(), edit.before.compose(edit.change).operations());
        // The inverse is computed from the body before the edit and applied to the body after it,
        // so each case also exercises the opposite change.
        const kit::Delta back = edit.change.invert(edit.before);
        EXPECT_EQ(composeOntoCanonicalBody(edit.after, back).operations(), edit.after.compose(back).operations());
    }
}

// In place, on a body held alone and on one whose operations another holder shares: the same
// operations as the whole compose, the other holder's body untouched, the check answering as
// the whole check, and the undo giving back the body before. Each edit and its inverse, also as
// the last lines of a body of 300 more lines, so that the change stands far from its start.
TEST(DeltaDocument, ComposingInPlaceGivesTheWholeComposeLeavesOtherHoldersAndUndoes) {
    // These ids start with "lead-", so they cannot clash with an id of the table. A clash would
    // turn valid cases into bodies with duplicate ids.
    kit::Delta lead;
    for (int i = 0; i < 300; ++i) Node::task(QStringLiteral("lead-n%1").arg(i), QStringLiteral("lead-t%1").arg(i), QStringLiteral("Task %1").arg(i)).insertTo(lead);
    const auto check = [](const kit::Delta& before, const kit::Delta& change, bool shared) {
        kit::Delta body = before.normalized();
        // The second holder. As long as it lives, a change made in place to `body` must not show
        // through it.
        const kit::Delta other = body;
        // The expected result and the copy of the operations are both taken before the splice,
        // since `body` is changed afterwards.
        const kit::Delta expected = body.compose(change);
        const std::vector<kit::DeltaOperation> held = other.operations();
        // When `shared` is false, `body` is first rebuilt from the copied operations and so no
        // longer stands on those of `other`. Both arms name `body` itself, so the splice works on
        // that variable and not on a temporary.
        BodySplice splice = composeOntoCanonicalBodyInPlace(shared ? body : (body = kit::Delta(held)), change);
        EXPECT_EQ(body.operations(), expected.operations());
        EXPECT_EQ(other.operations(), held);
        // The whole-side answer is given `before`, because `body` already holds the result at this
        // point.
        const QString whole = outcomeOf([&] { DeltaDocument::validateChangedDocument(before, change, body); });
        // Has to come before the undo, which takes the splice over and puts the old operations
        // back.
        EXPECT_EQ(outcomeOf([&] { validateSplicedBody(splice, change, body); }), whole);
        undoBodySplice(body, std::move(splice));
        EXPECT_EQ(body.operations(), held);
    };
    for (const auto& edit : body_edits::bodyEdits()) {
        SCOPED_TRACE(edit.name.toStdString());
        const kit::Delta back = edit.change.invert(edit.before);
        // Retaining the whole lead moves the change onto the lines that follow it. A change at
        // position 4 of the short body thus lands at lead.length() + 4 of the long one.
        const kit::Delta shift = kit::Delta().retain(lead.length());
        const kit::Delta longBefore = lead.concat(edit.before);
        const kit::Delta longChange = shift.concat(edit.change);
        // Four pairs of body and change, each held alone and shared, make eight runs for an edit.
        for (const bool shared : {false, true}) {
            check(edit.before, edit.change, shared);
            check(edit.after, back, shared);
            check(longBefore, longChange, shared);
            check(lead.concat(edit.after), shift.concat(back), shared);
        }
    }
}

TEST(DeltaDocument, QueriesReadTheNodes) {
    const Delta body = bodyOf({Node::header1("h", "Title"), Node::task("t1", "task-1", "Buy milk"), Node::sublist("s", "list-2"),
                               Node::attachment("att-1", "a"), Node::task("t2", "task-2", "Call")});
    const DeltaDocument doc(body);
    EXPECT_EQ(doc.nodeCount(), 5);
    EXPECT_EQ(doc.taskIds(), (QStringList{"task-1", "task-2"}));
    EXPECT_EQ(doc.sublistIds(), QStringList{"list-2"});
    EXPECT_EQ(doc.attachmentIds(), QStringList{"att-1"});
    EXPECT_EQ(doc.tasks().size(), 2u);
    // An ASSERT, because the next lines dereference the result.
    ASSERT_TRUE(doc.getTaskById("task-1"));
    EXPECT_EQ(doc.getTaskById("task-1")->valueAsString(), "Buy milk");
    EXPECT_TRUE(doc.getTaskById("task-1")->isTask());
    EXPECT_EQ(doc.getSublistById("list-2"), Node::sublist("s", "list-2"));
    EXPECT_FALSE(doc.getTaskById("nope"));
    // "a" is the node id of the attachment line. Its attachment id is "att-1", since attachment()
    // takes the attachment id first.
    EXPECT_TRUE(doc.containsNodeWithId("a"));
    EXPECT_EQ(doc.asNodes()[1].id(), "t1");
}

TEST(DeltaDocument, SublistOnlyWhenTheInsertIsALineBreak) {
    // The insert holds text before its break, so the sublist id on it does not make the line a
    // sublist.
    const DeltaDocument doc(Delta().insert("x\n", {{"node_id", "s"}, {"sublist_id", "l"}}));
    EXPECT_FALSE(doc.getSublistById("l"));
}

TEST(DeltaDocument, HasContent) {
    kit::SeededRandom random(7);
    // The divider generator draws from the context's random source, so the scope must be open
    // before the body is built. The fixed seed keeps the style the same in each run.
    kit::RandomScope scope(random);
    const DeltaDocument blank(bodyOf({Node::paragraph("p", "  "), DividerDeltaNodeGenerator()("d"), Node::sublist("s", "l")}));
    EXPECT_FALSE(blank.hasContent());
    // The paragraph is empty here, so the attachment alone makes the answer true.
    const DeltaDocument withAttachment(bodyOf({Node::paragraph("p", ""), Node::attachment("att", "a")}));
    EXPECT_TRUE(withAttachment.hasContent());
}

TEST(DeltaDocument, InsertNodeAtIndex) {
    DeltaDocument doc(bodyOf({Node::paragraph("a", "A"), Node::paragraph("c", "C")}));
    doc.insertNodeAtIndex(1, Node::paragraph("b", "B"));
    EXPECT_EQ(doc.contents(), bodyOf({Node::paragraph("a", "A"), Node::paragraph("b", "B"), Node::paragraph("c", "C")}));
    // Past the end: nothing inserted, trailing operations after the last node dropped.
    DeltaDocument trailing(bodyOf({Node::paragraph("a", "A")}).insert("loose"));
    // The body has one node, so index 5 lies beyond its end.
    trailing.insertNodeAtIndex(5, Node::paragraph("z", "Z"));
    EXPECT_EQ(trailing.contents(), bodyOf({Node::paragraph("a", "A")}));
}

TEST(DeltaDocument, DeleteTaskById) {
    DeltaDocument doc(bodyOf({Node::task("t1", "x", "First"), Node::paragraph("p", "P"), Node::task("t2", "x", "Second")}));
    // Runs on a temporary document made from the contents, so `doc` is left as it was for the
    // deletion below.
    EXPECT_FALSE(DeltaDocument(doc.contents()).deleteTaskById("none"));
    const auto removed = doc.deleteTaskById("x");
    ASSERT_TRUE(removed);
    // Both lines of the task are deleted, and the one handed back is the last of them.
    EXPECT_EQ(*removed, Node::task("t2", "x", "Second"));
    EXPECT_EQ(doc.contents(), Node::paragraph("p", "P").delta());
}

TEST(DeltaDocument, DeleteNodeAndSublist) {
    DeltaDocument doc(bodyOf({Node::paragraph("a", "A"), Node::sublist("s", "l"), Node::paragraph("b", "B")}));
    // The sublist is found by its sublist id "l", not by its node id "s". The next call goes by
    // node id.
    EXPECT_EQ(doc.deleteSublistById("l"), Node::sublist("s", "l"));
    EXPECT_EQ(doc.deleteNodeById("a"), Node::paragraph("a", "A"));
    EXPECT_EQ(doc.contents(), Node::paragraph("b", "B").delta());
}

TEST(DeltaDocument, UpdateTaskTitleDropsLineBreaks) {
    DeltaDocument doc(bodyOf({Node::task("t", "task", "Old"), Node::paragraph("p", "P")}));
    // A break inside the title would split the task's line in two. Breaks are dropped without a
    // space in their place, so the words join as "Newtitle".
    doc.updateTaskTitle("New\ntitle\n", "task");
    EXPECT_EQ(doc.contents(), bodyOf({Node::task("t", "task", "Newtitle"), Node::paragraph("p", "P")}));
}

TEST(DeltaDocument, InvalidEditKeepsTheContents) {
    const Delta body = bodyOf({Node::paragraph("a", "A"), Node::paragraph("b", "B")});
    DeltaDocument doc(body);
    // The second line with the id a makes the edit invalid. The document must still hold the old
    // body after the throw, not the half-made one.
    EXPECT_THROW(doc.insertNodeAtEnd(Node::paragraph("a", "again")), InvalidDeltaDocumentError);
    EXPECT_EQ(doc.contents(), body);
}

TEST(DeltaDocument, NodeWithoutIdFailsWhenAsked) {
    EXPECT_THROW(Node(Delta().insert("x\n")).id(), kit::StateError);
}

TEST(DividerRandomizer, StaysInRange) {
    kit::SeededRandom random(3);
    kit::RandomScope scope(random);
    DividerRandomizer randomizer;
    // Both bounds are inclusive. The draws alternate in the order in which the generator makes
    // them, colour and then variant.
    for (int i = 0; i < 500; ++i) {
        const int color = randomizer.colorIndex();
        const int variant = randomizer.variantIndex();
        EXPECT_TRUE(color >= 0 && color <= 4);
        EXPECT_TRUE(variant >= 0 && variant <= 7);
    }
}

}  // namespace
}  // namespace quillane
