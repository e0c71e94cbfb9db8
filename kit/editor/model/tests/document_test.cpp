/*
 * Checks the document model without an editor around it: node values, the mutable list of nodes
 * with its lookup by id, and the composer that holds the selection and the typing style. The tests
 * build nodes with the fixture's helpers, change them, and compare the outcome through getters or
 * the one-line text from describeDocument. Transactions are driven by hand, so a test calls
 * onTransactionStart first and then closes with onTransactionEnd or rollBackTransaction. An edit
 * swaps in a new node for an old one, which is why the tests replace nodes instead of altering
 * them.
 */
#include "kit/editor/model/mutable_document.h"

#include "kit/async/exception.h"
#include "kit/editor/model/tests/editor_fixture.h"

#include <QSet>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace kit::editor;
using namespace kit::editor::testing;

namespace {

TEST(Nodes, EquivalenceCopiesSelectionsAndPrintedForms) {
    // The two nodes differ in id alone, so the first check shows that equivalence leaves the id
    // out, and the next one that the same id does not make up for a missing bold span.
    const auto a = paragraph("p1", "secret words", {{bold(), 0, 5}});
    const auto b = paragraph("p2", "secret words", {{bold(), 0, 5}});
    EXPECT_TRUE(a->hasEquivalentContent(*b));
    EXPECT_FALSE(a->hasEquivalentContent(*paragraph("p1", "secret words")));
    // Exact classes: a list item with the same text is another kind.
    EXPECT_FALSE(listItem("p1", "x")->hasEquivalentContent(*paragraph("p1", "x")));
    // The indent counts as content, although the text is the same.
    EXPECT_FALSE(listItem("l", "x", 0)->hasEquivalentContent(*listItem("l", "x", 1)));

    // The cast needs no check because paragraph() makes a ParagraphNode, which is a TextNode.
    const auto text = std::static_pointer_cast<const TextNode>(a);
    const auto copy = text->copyTextNodeWith(QStringLiteral("p9"));
    // Dereferencing makes typeid look at the dynamic type: a copy made through the TextNode
    // interface must still be a ParagraphNode.
    EXPECT_EQ(typeid(*copy), typeid(ParagraphNode));
    EXPECT_EQ(copy->id(), QStringLiteral("p9"));
    EXPECT_EQ(copy->text(), text->text());
    // Adding overwrites the value of a key that is present and leaves the source node alone: the
    // copy reads header1 while a still reads paragraph. The block type also stays the first entry,
    // ahead of the new "n".
    const auto retyped = a->copyWithAddedMetadata({{kBlockTypeKey, named(QStringLiteral("header1"))}, {QStringLiteral("n"), qint64(3)}});
    EXPECT_EQ(retyped->blockType()->id(), QStringLiteral("header1"));
    EXPECT_EQ(a->blockType()->id(), QStringLiteral("paragraph"));
    EXPECT_EQ(retyped->metadata().entries().front().first, kBlockTypeKey);
    // A paragraph always has a block type; replacing its metadata leaves the default one.
    EXPECT_EQ(a->copyAndReplaceMetadata({{QStringLiteral("k"), QStringLiteral("v")}})->metadata(),
              (NodeMetadata{{QStringLiteral("k"), QStringLiteral("v")}, {kBlockTypeKey, named(kParagraphBlockType)}}));
    // An image gets no default block type, so replacing its metadata with nothing leaves it empty,
    // unlike the paragraph above.
    EXPECT_EQ(image("i")->copyWithAddedMetadata({{QStringLiteral("k"), true}})->copyAndReplaceMetadata({})->metadata(), NodeMetadata{});
    EXPECT_TRUE(a->isDeletable());
    // Without the key a node counts as deletable; an explicit false is needed to turn that off.
    EXPECT_FALSE(a->copyWithAddedMetadata({{kIsDeletableKey, false}})->isDeletable());

    // Backwards selections are ordered; positions of the wrong kind are refused.
    const auto s = std::get<TextNodeSelection>(a->computeSelection(TextNodePosition{5}, TextNodePosition{2}));
    // The call gave 5 and then 2. The end is exclusive: characters 2, 3 and 4 of "secret words"
    // are "cre".
    EXPECT_EQ(s.start(), 2);
    EXPECT_EQ(s.end(), 5);
    EXPECT_EQ(a->copyContent(s), QStringLiteral("cre"));
    EXPECT_THROW(a->computeSelection(UpstreamDownstreamNodePosition::upstream(), TextNodePosition{1}), kit::ArgumentError);
    const auto img = image("i1");
    // The two sides of a block differ, so going from one to the other selects the whole block; the
    // same side twice is a caret.
    const auto blockSelection = img->computeSelection(UpstreamDownstreamNodePosition::downstream(), UpstreamDownstreamNodePosition::upstream());
    EXPECT_FALSE(isCollapsed(blockSelection));
    EXPECT_TRUE(isCollapsed(img->computeSelection(UpstreamDownstreamNodePosition::upstream(), UpstreamDownstreamNodePosition::upstream())));

    // Printed forms never show the text.
    for (const auto& node : {a, listItem("l1", "secret words"), task("t1", "secret words")})
        EXPECT_FALSE(node->describe().contains(QStringLiteral("secret"))) << node->describe().toStdString();
    // The event carries the removed node, so its description could leak the text through that
    // node.
    const auto removed = std::make_shared<NodeRemovedEvent>(QStringLiteral("p1"), a);
    EXPECT_FALSE(removed->describe().contains(QStringLiteral("secret")));
    EXPECT_FALSE(TextInsertionEvent(QStringLiteral("p1"), 0, text->text()).describe().contains(QStringLiteral("secret")));
}

TEST(MutableDocument, LooksUpByIdAndIndexAndRefusesAPresentId) {
    MutableDocument document({paragraph("a", "1"), paragraph("b", "2"), paragraph("c", "3")});
    // Lookup by id must follow each change of the list. The order goes a b c, then a x b c, then c
    // a x b, then c a b, and the indexes below are read off these.
    EXPECT_EQ(document.indexOfNode(QStringLiteral("c")), 2);
    document.insertNodeAfter(QStringLiteral("a"), paragraph("x", "4"));
    EXPECT_EQ(describeDocument(document), QStringLiteral("P a '1' | P x '4' | P b '2' | P c '3'"));
    EXPECT_EQ(document.indexOfNode(QStringLiteral("c")), 3);
    document.moveNode(QStringLiteral("c"), 0);
    EXPECT_EQ(document.nodeAt(0)->id(), QStringLiteral("c"));
    EXPECT_EQ(document.indexOfNode(QStringLiteral("b")), 3);
    document.deleteNode(QStringLiteral("x"));
    // An absent id gives -1, where nodeAfter on the last node gives null.
    EXPECT_EQ(document.indexOfNode(QStringLiteral("x")), -1);
    EXPECT_EQ(document.indexOfNode(QStringLiteral("b")), 2);
    EXPECT_EQ(document.nodeBefore(QStringLiteral("a"))->id(), QStringLiteral("c"));
    EXPECT_EQ(document.nodeAfter(QStringLiteral("b")), nullptr);

    // Ids are unique within a document. A clash throws whether the node is added or takes
    // another's place, and so does an anchor that is not there; the count below shows that no node
    // slipped in before the throw.
    EXPECT_THROW(document.add(paragraph("a", "again")), kit::StateError);
    EXPECT_THROW(document.replaceNode(QStringLiteral("a"), paragraph("b", "clash")), kit::StateError);
    EXPECT_THROW(document.insertNodeAfter(QStringLiteral("missing"), paragraph("y", "")), kit::StateError);
    EXPECT_EQ(document.nodeCount(), 3);

    // Ranges come out in document order.
    const auto range = document.normalizedRange(textPosition(QStringLiteral("b"), 0), textPosition(QStringLiteral("c"), 1));
    ASSERT_TRUE(range);
    // The order is now c a b, so c starts the range although it was passed second. With an unknown
    // id there is no range at all.
    EXPECT_EQ(range->start.nodeId, QStringLiteral("c"));
    EXPECT_FALSE(document.normalizedRange(textPosition(QStringLiteral("zz"), 0), textPosition(QStringLiteral("c"), 1)));
}

TEST(MutableDocument, ARolledBackTransactionRestoresTheNodesExactly) {
    MutableDocument document({paragraph("a", "1"), paragraph("b", "2"), paragraph("c", "3")});
    // A second document built the same way serves as the reference, since the first one is changed
    // in place.
    MutableDocument original({paragraph("a", "1"), paragraph("b", "2"), paragraph("c", "3")});
    // The steps overlap on purpose: a node is changed, another moved, one deleted, and one
    // inserted and then renamed. Just before the roll-back the list holds m, the changed b, and a.
    document.onTransactionStart();
    document.replaceNode(QStringLiteral("b"), paragraph("b", "changed"));
    document.moveNode(QStringLiteral("a"), 2);
    document.deleteNode(QStringLiteral("c"));
    document.insertNodeAt(0, paragraph("n", "new"));
    document.replaceNode(QStringLiteral("n"), paragraph("m", "renamed"));
    // The start value is the node as it was when the transaction began, not the one that now holds
    // the id.
    EXPECT_EQ(std::static_pointer_cast<const TextNode>(document.nodeAtTransactionStart(QStringLiteral("b")))->text().text(),
              QStringLiteral("2"));
    // This id came in during the transaction, so it has no start value.
    EXPECT_EQ(document.nodeAtTransactionStart(QStringLiteral("n")), nullptr);
    document.rollBackTransaction();
    EXPECT_TRUE(document.hasEquivalentContent(original));
    // Node equivalence ignores ids, so the ids are checked separately, through the index and back,
    // which also shows that the index matches the restored list.
    for (const char* id : {"a", "b", "c"}) EXPECT_EQ(document.nodeAt(document.indexOfNode(QString::fromUtf8(id)))->id(), QString::fromUtf8(id));
    EXPECT_EQ(document.indexOfNode(QStringLiteral("m")), -1);
}

// The kept sets of nodes that pass a test answer as a reading of every node does, after each
// change of a table: inside and outside a transaction, through a swap of the whole list, and as a
// rolled-back transaction is undone; two owners' sets stay apart.
TEST(MutableDocument, TheNodesThatPassATestAreKeptAsAReadingOfEveryNodeFindsThem) {
    MutableDocument document({paragraph("a", "x1"), paragraph("b", "2"), listItem("c", "x3"), paragraph("d", "4")});
    // Passes text nodes with an x in them. At the start these are a and c.
    const MutableDocument::NodeTest marked = [](const DocumentNode& node) {
        const auto* text = dynamic_cast<const TextNode*>(&node);
        return text && text->text().text().contains(QLatin1Char('x'));
    };
    const MutableDocument::NodeTest items = [](const DocumentNode& node) { return dynamic_cast<const ListItemNode*>(&node) != nullptr; };
    // The address of each variable is the owner's key. Both hold 0, and only their being separate
    // objects keeps the two sets apart.
    const char markedOwner = 0;
    const char itemsOwner = 0;
    // The plain reading of the whole list that the kept sets are measured against.
    const auto whole = [&](const MutableDocument::NodeTest& test) {
        QSet<QString> ids;
        for (const NodePtr& node : document.nodes())
            if (test(*node)) ids.insert(node->id());
        return ids;
    };
    // Asks for both owners each time, so a set mixed up with the other owner's shows at the step
    // that caused it.
    const auto check = [&](const char* step) {
        EXPECT_EQ(document.idsOfNodesWhere(&markedOwner, marked), whole(marked)) << step;
        EXPECT_EQ(document.idsOfNodesWhere(&itemsOwner, items), whole(items)) << step;
    };
    // Asking before the first change means the steps act on sets that are already kept, rather
    // than on ones first read afterwards.
    check("first ask");
    struct Step {
        const char* name;
        std::function<void()> run;
    };
    // The steps build on one another, so their order matters. For instance, e exists only after
    // the third step, and the deletion by index removes a, leaving f b d g.
    const std::vector<Step> steps{
        {"a mark typed into a line", [&] { document.replaceNode(QStringLiteral("b"), paragraph("b", "2x")); }},
        {"a mark deleted", [&] { document.replaceNode(QStringLiteral("a"), paragraph("a", "1")); }},
        {"a line replaced by another kind and id", [&] { document.replaceNode(QStringLiteral("c"), paragraph("e", "x5")); }},
        {"a marked item inserted", [&] { document.insertNodeAt(1, listItem("f", "x6")); }},
        {"a line added at the end", [&] { document.add(listItem("g", "7")); }},
        {"a marked line deleted", [&] { document.deleteNode(QStringLiteral("e")); }},
        {"a line deleted by index", [&] { document.deleteNodeAt(0); }},
        {"a line moved", [&] { document.moveNode(QStringLiteral("g"), 0); }},
        {"changes inside a transaction",
         [&] {
             document.onTransactionStart();
             document.replaceNode(QStringLiteral("d"), paragraph("d", "x4"));
             // Asked halfway, so that the insertion after it has to reach a set already brought up
             // to date inside this transaction.
             check("asked inside the transaction");
             document.insertNodeAfter(QStringLiteral("d"), listItem("h", "x8"));
             document.onTransactionEnd({});
         }},
        {"a rolled-back transaction",
         [&] {
             document.onTransactionStart();
             document.replaceNode(QStringLiteral("f"), paragraph("f", "6"));
             document.deleteNode(QStringLiteral("h"));
             document.insertNodeBefore(QStringLiteral("d"), listItem("i", "x9"));
             // At this point the marked nodes are b, i and d. Asking now makes the sets follow the
             // changes that the roll-back then has to take out again, back to f, b, d and h.
             check("before the roll-back");
             document.rollBackTransaction();
         }},
        {"the whole list swapped", [&] { document.replaceAll({listItem("j", "x"), paragraph("k", "k"), listItem("l", "l")}); }},
        {"a change after the swap", [&] { document.replaceNode(QStringLiteral("k"), listItem("k", "kx")); }},
        {"a swap rolled back",
         [&] {
             document.onTransactionStart();
             document.replaceNode(QStringLiteral("j"), paragraph("j", "j"));
             document.replaceAll({paragraph("m", "m")});
             // The list is just m here, so both sets are empty; the roll-back must refill them
             // with the nodes from before the swap.
             check("after the swap inside the transaction");
             document.rollBackTransaction();
         }},
    };
    for (const Step& step : steps) {
        step.run();
        check(step.name);
    }
    // Guards against a run in which both sides agree merely because they are empty. The marked
    // nodes are j and k by now.
    EXPECT_FALSE(document.idsOfNodesWhere(&markedOwner, marked).isEmpty());
    // Forgotten, a set is read again with the test given next.
    document.forgetNodesWhere(&markedOwner);
    // The list items are j, k and l, one more than the marked nodes, so an answer left over from
    // the old test would show.
    EXPECT_EQ(document.idsOfNodesWhere(&markedOwner, items), whole(items));
}

// Around a swap of the whole list, each node's start is still the one the transaction began with.
TEST(MutableDocument, ANodesStartHoldsAcrossASwapOfTheWholeList) {
    MutableDocument document({paragraph("a", "1"), paragraph("b", "2"), paragraph("c", "3")});
    document.onTransactionStart();
    document.replaceNode(QStringLiteral("a"), paragraph("a", "before the swap"));
    document.insertNodeAt(0, paragraph("n", "new before the swap"));
    // The swap drops c, brings back n and a with other text, and adds s. The id n is present both
    // before and after it, yet was not there when the transaction began.
    document.replaceAll({paragraph("n", "swapped"), paragraph("a", "swapped"), paragraph("b", "swapped"), paragraph("s", "swapped")});
    document.replaceNode(QStringLiteral("b"), paragraph("b", "after the swap"));
    document.insertNodeAt(0, paragraph("z", "new after the swap"));
    // A null start is written as "(none)", so that it can stand in the same table as the texts.
    const auto startText = [&](const char* id) {
        const auto node = std::static_pointer_cast<const TextNode>(document.nodeAtTransactionStart(QString::fromUtf8(id)));
        return node ? node->text().text() : QStringLiteral("(none)");
    };
    struct Case {
        const char* id;
        const char* start;
    };
    // Covers a change before the swap (a), one after it (b), a node the swap removed (c), and ids
    // that came in before, with and after it (n, s, z).
    for (const Case& c : {Case{"a", "1"}, Case{"b", "2"}, Case{"c", "3"}, Case{"n", "(none)"}, Case{"s", "(none)"}, Case{"z", "(none)"}})
        EXPECT_EQ(startText(c.id), QString::fromUtf8(c.start)) << c.id;
    document.onTransactionEnd({});
    EXPECT_EQ(startText("b"), QStringLiteral("after the swap")) << "outside a transaction, the node itself";
    // The next transaction starts from what the last one left.
    document.onTransactionStart();
    document.replaceAll({paragraph("b", "again")});
    EXPECT_EQ(startText("b"), QStringLiteral("after the swap"));
    EXPECT_EQ(startText("z"), QStringLiteral("new after the swap"));
    document.rollBackTransaction();
    // The roll-back brings back z, n, a, b and s, the state the first transaction ended with.
    EXPECT_EQ(document.nodeCount(), 5);
}

TEST(DocumentComposer, PausedNotificationsCollapseIntoOneAndRollBackIsSilent) {
    DocumentComposer composer(caret("p", 0));
    int heard = 0;
    auto s = composer.addListener([&] { ++heard; });
    composer.pauseNotifications();
    // Two changes, a selection and a style, are made while paused. They can be read at once, but
    // the listener hears a single call on resuming.
    composer.setSelectionWithReason(caret("p", 1), SelectionReason::userInteraction);
    composer.addStyle(bold());
    EXPECT_EQ(composer.selection(), caret("p", 1));
    EXPECT_EQ(heard, 0);
    composer.resumeNotifications();
    EXPECT_EQ(heard, 1);

    composer.onTransactionStart();
    composer.setSelectionWithReason(caret("p", 5), SelectionReason::contentChange);
    // The caret goes from 5 back to 1. The count stays at 1, and the composer is left unpaused, so
    // later changes are not held back.
    composer.rollBackTransaction();
    EXPECT_EQ(composer.selection(), caret("p", 1));
    EXPECT_EQ(heard, 1);
    EXPECT_FALSE(composer.isPaused());
}

}  // namespace
