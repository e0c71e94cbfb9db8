/*
 * Exercises OrderedChildrenForest, in which a node has at most one parent and children stand in a
 * chosen order. A typical test builds a forest from short "parent:child" texts, calls one
 * operation and compares the whole structure as a single line of text. A consistency check then
 * compares child lists with parent entries, because the text is derived from both and can hide a
 * mismatch. States that the public calls refuse to produce are made through a separate access
 * struct.
 */
#include "ui/zyn_utils/ordered_children_forest.h"

#include "ui/zyn_utils/index_error.h"
#include "ui/zyn_utils/ordered_children_forest_impl.h"
#include "ui/zyn_utils/tests/zyn_utils_test_support.h"

#include <unordered_set>

namespace zyn {
namespace {

using Forest = OrderedChildrenForest<QString>;
}  // namespace

// Stands in zyn itself, between two unnamed namespaces, so that the forest can name it as a
// friend. Inside an unnamed namespace it would be a different type.
struct OrderedChildrenForestTestAccess {
    // Appends `child` to `parent`'s children without any of addChild's checks.
    static void linkWithoutChecks(Forest& forest, const QString& parent, const QString& child) {
        // Only the child list grows. The child's own parent entry is not set, so the two
        // directions disagree afterwards.
        forest.children_[parent].append(child);
    }
    // Goes past addChild, so a node that is not a child of the given parent can be passed.
    static bool reorder(Forest& forest, const QString& parent, const QString& child, qsizetype index) {
        return forest.reorderChild(parent, child, index);
    }
};

namespace {
using testing::expectArgumentError;

// "R(A(C),B)" for each root in node order, children in their order.
QString subtreeText(const Forest& forest, const QString& node) {
    // The recursion has no guard against cycles, so use it only on a forest that has none.
    const QList<QString> children = forest.getChildren(node);
    if (children.isEmpty()) return node;
    QStringList parts;
    for (const QString& child : children) parts << subtreeText(forest, child);
    return node + u'(' + parts.join(u',') + u')';
}

// Roots are separated by spaces, as in "A C D(F) E". Nodes in a closed cycle all have parents, so
// none of them would be printed as a root; this is one reason to call expectConsistent as well.
QString shape(const Forest& forest) {
    QStringList roots;
    for (const QString& node : forest.getNodes()) {
        if (!forest.getParent(node)) roots << subtreeText(forest, node);
    }
    return roots.join(u' ');
}

// Checks the invariants: every child's parent entry names the list it stands in, once.
void expectConsistent(const Forest& forest) {
    for (const QString& node : forest.getNodes()) {
        for (const QString& child : forest.getChildren(node)) {
            EXPECT_EQ(forest.getParent(child), node);
            EXPECT_EQ(forest.getChildren(node).count(child), 1);
        }
        // The opposite direction finds a parent entry left behind after the node was taken out of
        // the list, which the loop above cannot see.
        if (const auto parent = forest.getParent(node)) {
            EXPECT_TRUE(forest.getChildren(*parent).contains(node));
        }
    }
}

// A forest from "parent:child" links, adding missing nodes in order of appearance.
Forest build(std::initializer_list<const char*> links) {
    Forest forest;
    for (const char* link : links) {
        const QStringList pair = QString::fromLatin1(link).split(u':');
        // addChild refuses a parent outside the forest, so the parent goes in first; if it is
        // already there, nothing changes. A text without a colon adds just the node.
        forest.addNode(pair[0]);
        if (pair.size() == 2) forest.addChild(pair[0], pair[1]);
    }
    return forest;
}

TEST(OrderedChildrenForestTest, AddsNodesAndChildren) {
    Forest forest;
    EXPECT_TRUE(forest.addNode("A"));
    EXPECT_FALSE(forest.addNode("A"));
    EXPECT_TRUE(forest.addChild("A", "B"));
    EXPECT_TRUE(forest.addChild("A", "C"));
    // Index 0 puts D first among the children, but getNodes() keeps the order of insertion, so D
    // comes last there.
    EXPECT_TRUE(forest.addChild("A", "D", 0));
    EXPECT_EQ(shape(forest), "A(D,B,C)");
    EXPECT_EQ(forest.getNodes(), QStringList({"A", "B", "C", "D"}));
    // Making a node its own child is reported as no change, not as an error.
    EXPECT_FALSE(forest.addChild("A", "A"));
    EXPECT_EQ(forest.getParent("B"), QString("A"));
    EXPECT_EQ(forest.getParent("A"), std::nullopt);
    // An unknown node also gives nullopt, so this result alone does not tell a root from a node
    // that is missing.
    EXPECT_EQ(forest.getParent("X"), std::nullopt);
    EXPECT_TRUE(forest.hasChildren("A"));
    EXPECT_FALSE(forest.hasChildren("B"));
    EXPECT_FALSE(forest.hasChildren("X"));
    EXPECT_TRUE(forest.getChildren("X").isEmpty());
    expectConsistent(forest);
}

TEST(OrderedChildrenForestTest, MovesANodeToAnotherParent) {
    Forest forest = build({"R:A", "R:B", "A:C"});
    EXPECT_TRUE(forest.addChild("B", "C"));
    EXPECT_EQ(shape(forest), "R(A,B(C))");
    // A is B's sibling, not its ancestor, so nothing is lifted: A leaves R and takes the slot
    // before C.
    EXPECT_TRUE(forest.addChild("B", "A", 0));
    EXPECT_EQ(shape(forest), "R(B(A,C))");
    expectConsistent(forest);
}

// The branch is the child of the moved node whose subtree holds the new parent. In the second row
// D lies below A through B, so B takes A's place under R and keeps D. A then goes under D with its
// remaining child C, which gives R(B(D(A(C)))).
TEST(OrderedChildrenForestTest, LiftsTheBranchWhenANodeMovesUnderItsDescendant) {
    const struct {
        std::initializer_list<const char*> links;
        const char* newParent;
        const char* child;
        const char* expected;
    } cases[] = {
        // A root moved under its grandchild: the branch B becomes a root.
        {{"A:B", "A:C", "B:D"}, "D", "A", "B(D(A(C)))"},
        // Under a parent R, the branch takes A's place just before A.
        {{"R:A", "A:B", "A:C", "B:D"}, "D", "A", "R(B(D(A(C))))"},
        {{"R:X", "R:A", "R:Y", "A:B", "A:C", "B:D"}, "D", "A", "R(X,B(D(A(C))),Y)"},
        // Moved under its own child: that child is the lifted branch.
        {{"R:A", "A:B", "A:C"}, "C", "A", "R(C(A(B)))"},
        {{"A:B", "A:C"}, "B", "A", "B(A(C))"},
    };
    for (const auto& c : cases) {
        Forest forest = build(c.links);
        EXPECT_TRUE(forest.addChild(c.newParent, c.child));
        EXPECT_EQ(shape(forest), QString::fromLatin1(c.expected));
        expectConsistent(forest);
    }
}

// An index names a gap in the list as it stands before the move. For A in P(A,B,C), index 2 is the
// gap before C, and taking A out first shifts it to slot 1: P(B,A,C). The gaps on both sides of A,
// 0 and 1, change nothing and return false.
TEST(OrderedChildrenForestTest, ReordersWithIndicesCountedBeforeTheMove) {
    const struct {
        const char* child;
        qsizetype index;
        bool changed;
        const char* expected;
    } cases[] = {
        {"A", 0, false, "P(A,B,C)"}, {"A", 1, false, "P(A,B,C)"}, {"A", 2, true, "P(B,A,C)"},
        {"A", 3, true, "P(B,C,A)"},  {"C", 0, true, "P(C,A,B)"},  {"C", 1, true, "P(A,C,B)"},
        {"C", 3, false, "P(A,B,C)"}, {"B", 0, true, "P(B,A,C)"},
    };
    for (const auto& c : cases) {
        Forest forest = build({"P:A", "P:B", "P:C"});
        EXPECT_EQ(forest.addChild("P", c.child, c.index), c.changed) << c.child << " to " << c.index;
        EXPECT_EQ(shape(forest), QString::fromLatin1(c.expected)) << c.child << " to " << c.index;
    }
    Forest forest = build({"P:A", "P:B", "P:C"});
    // Without an index, a node that is already a child moves to the end.
    EXPECT_TRUE(forest.addChild("P", "A"));
    EXPECT_EQ(shape(forest), "P(B,C,A)");
}

TEST(OrderedChildrenForestTest, RefusesBadCallsWithoutChangingTheForest) {
    Forest forest = build({"A:B", "A:C"});
    const Forest before = forest;
    expectArgumentError([&] { forest.addChild("X", "B"); }, "X", "newParent", "is not part of the forest");
    try {
        // E is new, so the refusal must come before E is added; otherwise it would stay behind as
        // a node.
        forest.addChild("A", "E", 5);
        ADD_FAILURE() << "expected IndexError";
    } catch (const IndexError& error) {
        EXPECT_EQ(error.message(), "Index out of range");
        EXPECT_EQ(error.name(), "index");
        EXPECT_EQ(error.index(), 5);
        EXPECT_EQ(error.length(), 2);
        EXPECT_EQ(error.typeName(), "IndexError");
    }
    EXPECT_THROW(forest.addChild("A", "B", -1), IndexError);
    EXPECT_THROW(forest.addChild("A", "B", 3), IndexError);
    EXPECT_EQ(forest, before);
    // Equality ignores node order, so the node lists are compared separately.
    EXPECT_EQ(forest.getNodes(), before.getNodes());
    // An index equal to the number of children appends. With two children 2 is accepted, while 3
    // was refused above.
    EXPECT_TRUE(forest.addChild("A", "E", 2));
    EXPECT_EQ(shape(forest), "A(B,C,E)");
}

TEST(OrderedChildrenForestTest, DetachesAndRemovesNodes) {
    Forest forest = build({"R:A", "R:B", "R:C", "B:D", "B:E", "D:F"});
    // The removed node's children take its slot in their order, and D keeps its own subtree.
    EXPECT_TRUE(forest.remove("B"));
    EXPECT_EQ(shape(forest), "R(A,D(F),E,C)");
    EXPECT_FALSE(forest.remove("B"));
    EXPECT_FALSE(forest.getNodes().contains("B"));
    expectConsistent(forest);

    // Removing a root turns its children into roots. They now print in node order, so C comes
    // before D although it stood last under R.
    EXPECT_TRUE(forest.remove("R"));
    EXPECT_EQ(shape(forest), "A C D(F) E");  // roots in node order
    expectConsistent(forest);

    // Detaching keeps the node as a root. A node that is already a root, or is unknown, gives
    // false.
    EXPECT_TRUE(forest.detachFromParent("F"));
    EXPECT_FALSE(forest.detachFromParent("F"));
    EXPECT_FALSE(forest.detachFromParent("X"));
    EXPECT_EQ(shape(forest), "A C D E F");
}

TEST(OrderedChildrenForestTest, WalksATreeDepthFirst) {
    Forest forest = build({"R:A", "R:B", "A:C", "C:D", "B:E"});
    // The start node is not part of its own walk, and levels count from 1. begin() and end() come
    // from two separate ranges, so iterators of different ranges must still compare equal at the
    // end.
    std::vector<Forest::TreeEntry> walk(forest.getTreeDepthFirst("R").begin(), forest.getTreeDepthFirst("R").end());
    const std::vector<Forest::TreeEntry> expected{{"A", 1}, {"C", 2}, {"D", 3}, {"B", 1}, {"E", 2}};
    EXPECT_EQ(walk, expected);

    const auto subtree = forest.getTreeDepthFirst("A");
    QStringList names;
    for (const auto& entry : subtree) names << entry.child + QString::number(entry.level);
    // A second pass over the same range starts again from the beginning.
    for (const auto& entry : subtree) names << entry.child + QString::number(entry.level);
    EXPECT_EQ(names, QStringList({"C1", "D2", "C1", "D2"}));

    EXPECT_EQ(forest.getTreeDepthFirst("E").begin(), forest.getTreeDepthFirst("E").end());
    EXPECT_EQ(forest.getTreeDepthFirst("X").begin(), forest.getTreeDepthFirst("X").end());

    QStringList ancestors;
    // Ancestors come nearest first and end with the root.
    for (const QString& ancestor : forest.getAncestors("D")) ancestors << ancestor;
    EXPECT_EQ(ancestors, QStringList({"C", "A", "R"}));
    EXPECT_EQ(forest.getAncestors("R").begin(), forest.getAncestors("R").end());
    EXPECT_EQ(forest.getAncestors("X").begin(), forest.getAncestors("X").end());
}

TEST(OrderedChildrenForestTest, KeepsItselfFreeOfCyclesAndGuardsAgainstBrokenState) {
    // Through the interface a cycle cannot form: moving 1 under its grandchild lifts 2 to a root.
    OrderedChildrenForest<int> numbers;
    numbers.addNode(1);
    numbers.addChild(1, 2);
    numbers.addChild(2, 3);
    EXPECT_TRUE(numbers.addChild(3, 1));
    EXPECT_EQ(numbers.getParent(1), 3);
    EXPECT_EQ(numbers.getParent(2), std::nullopt);
    // The forest is now 2(3(1)), so the walk from 2 meets two nodes. Counting them also shows that
    // it ends.
    EXPECT_EQ(std::distance(numbers.getTreeDepthFirst(2).begin(), numbers.getTreeDepthFirst(2).end()), 2);

    // A corrupted forest: the walk stops at the repeated node instead of looping.
    Forest forest = build({"R:A", "A:B"});
    OrderedChildrenForestTestAccess::linkWithoutChecks(forest, "B", "R");
    // The loop is R, A, B, R. The first two entries must still be delivered, and the error comes
    // only with the step that would return to R.
    auto walk = forest.getTreeDepthFirst("R");
    auto entry = walk.begin();
    EXPECT_EQ(entry->child, "A");
    EXPECT_EQ((++entry)->child, "B");
    try {
        ++entry;
        ADD_FAILURE() << "expected kit::StateError";
    } catch (const kit::StateError& error) {
        EXPECT_EQ(error.message(), "Cycle detected in tree starting at R");
    }

    // B is a child of A, so reordering it under R has to be refused.
    expectArgumentError([&] { OrderedChildrenForestTestAccess::reorder(forest, "R", "B", 0); }, "B", "child",
                        "is not a child of R");
}

TEST(OrderedChildrenForestTest, EqualityIgnoresNodeOrder) {
    Forest a;
    for (const char* node : {"R", "A", "B", "C"}) a.addNode(node);
    a.addChild("R", "A");
    a.addChild("R", "B");
    a.addChild("A", "C");
    Forest b;
    for (const char* node : {"C", "B", "A", "R"}) b.addNode(node);
    // The links match those of a, although the nodes went in the opposite way round. The hash must
    // ignore that order too, or equal forests could land in different buckets of a set.
    b.addChild("A", "C");
    b.addChild("R", "A");
    b.addChild("R", "B");
    EXPECT_NE(a.getNodes(), b.getNodes());
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());
    EXPECT_EQ(std::hash<Forest>{}(a), std::hash<Forest>{}(b));

    Forest reordered = b;
    // Only the order under R changes, and that is enough to make the forests unequal.
    reordered.addChild("R", "B", 0);
    EXPECT_NE(a, reordered);
    std::unordered_set<Forest> set{a, b, reordered};
    EXPECT_EQ(set.size(), 2u);
}

TEST(OrderedChildrenForestTest, CopiesAreIndependent) {
    Forest original = build({"R:A", "A:B"});
    Forest copy = original.copy();
    EXPECT_EQ(copy, original);
    EXPECT_EQ(copy.getNodes(), original.getNodes());
    // Removing A hands B to R in the copy; the original must keep both links.
    copy.remove("A");
    EXPECT_EQ(shape(copy), "R(B)");
    EXPECT_EQ(shape(original), "R(A(B))");
}

TEST(OrderedChildrenForestTest, WritesADiagnosticForm) {
    // The first map holds only nodes that have a parent, while the second has an entry for every
    // node, with an empty list for a leaf.
    EXPECT_EQ(build({"A:B", "A:C"}).toString(),
              "OrderedChildrenForest{_childToParent: {B: A, C: A}, _parentToChildren: {A: [B, C], B: [], C: []}}");
    OrderedChildrenForest<int> numbers;
    numbers.addNode(1);
    numbers.addChild(1, 2);
    EXPECT_EQ(numbers.toString(), "OrderedChildrenForest{_childToParent: {2: 1}, _parentToChildren: {1: [2], 2: []}}");
}

}  // namespace
}  // namespace zyn
