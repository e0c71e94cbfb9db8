/*
 * Runs single requests against small documents and compares the resulting text, selection and
 * event log with strings. Most cases are table rows: runCases builds a fixture for a row, executes
 * its request and checks the three results. The fixtures get no list of reactions here, so the
 * typing style is set by hand where a case needs one. The expected log is compared in order, which
 * also pins the sequence in which a request changes nodes, text and selection. Tests that need a
 * generated id, a listener or the composer's own state build their fixture themselves.
 */
#include "kit/editor/model/delete_requests.h"
#include "kit/editor/model/newline_requests.h"
#include "kit/editor/model/node_requests.h"
#include "kit/editor/model/selection_requests.h"
#include "kit/editor/model/tests/editor_fixture.h"
#include "kit/editor/model/text_requests.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace kit::editor;
using namespace kit::editor::testing;

namespace {

// An application's own text node (a task line): splitting it must not make a second one.
class AppLine : public TextNode {
public:
    // The block type is set here for each instance, so the node carries "task" in its metadata
    // without being the task node that the task() helper builds.
    AppLine(QString id, AttributedText text) : TextNode(std::move(id), std::move(text), {{kBlockTypeKey, named(QStringLiteral("task"))}}) {}
    // A missing id or text falls back to this node's own, and the metadata argument is ignored
    // because the constructor sets it again. The result is another AppLine, so a copy with changed
    // text keeps its type.
    TextNodePtr copyTextNodeWith(std::optional<QString> id, std::optional<AttributedText> text,
                                 std::optional<NodeMetadata>) const override {
        return std::make_shared<AppLine>(id.value_or(this->id()), text.value_or(this->text()));
    }
};

// Rows fill the fields by position, so a new field or another order here affects each table below.
struct RequestCase {
    const char* name;
    std::vector<NodePtr> nodes;
    // With nullopt the editor starts without a selection, and a request that doesn't set one is
    // expected to leave "none".
    std::optional<DocumentSelection> selection;
    EditRequestPtr request;
    const char* document;
    const char* selectionAfter;
    // The whole log in order. An empty list is a check too: it says that the request logged
    // nothing.
    QStringList events;
    // It comes last and has a default because the rows are positional and only one of them, typing
    // with bold on, gives a value.
    AttributionSet typingStyle = {};
};

// Only R is named by the caller. A bare braced list can't be deduced for a forwarded argument,
// which is why rows write out types such as AttributionSet{bold()}. Returning the base pointer
// lets rows with different requests share one table.
template <class R, class... A>
EditRequestPtr req(A&&... args) {
    return std::make_shared<R>(std::forward<A>(args)...);
}

// The ends are kept in the order given, so a row can pass a reversed range, as range("p2", 1,
// "p1", 1) does, and test that the request sorts it out.
DocumentRange range(const char* a, int ao, const char* b, int bo) {
    return {textPosition(QString::fromUtf8(a), ao), textPosition(QString::fromUtf8(b), bo)};
}

void runCases(const std::vector<RequestCase>& cases) {
    for (const auto& c : cases) {
        // A new fixture for each row keeps text, selection and log from leaking into the next.
        EditorFixture f(c.nodes, c.selection);
        // This has to precede execute, because typing takes its style from the composer. For rows
        // without a style it sets an empty one, so their text goes in plain even next to bold.
        f.composer->setCurrentAttributions(c.typingStyle);
        f.editor->execute(c.request);
        // EXPECT lets the remaining checks and rows run after a mismatch; the row's name in the
        // message tells which one failed.
        EXPECT_EQ(describeDocument(*f.document), QString::fromUtf8(c.document)) << c.name;
        EXPECT_EQ(describeSelection(f.composer->selection()), QString::fromUtf8(c.selectionAfter)) << c.name;
        EXPECT_EQ(f.allEvents(), c.events) << c.name;
    }
}

TEST(StandardRequests, SelectionComposingRegionAndInteractionMode) {
    const auto p1 = [] { return std::vector<NodePtr>{paragraph("p1", "abc")}; };
    // Three rows expect an empty log for two different reasons. Setting an equal selection or
    // clearing an absent composing region changes nothing, whereas the interaction mode does
    // change but is not logged; the last test of all reads it from the composer.
    runCases({
        {"change selection", p1(), caret("p1", 0),
         req<ChangeSelectionRequest>(caret("p1", 2), SelectionChangeType::placeCaret, SelectionReason::userInteraction),
         "P p1 'abc'", "caret(p1:2)", {"SC placeCaret caret(p1:2)"}},
        {"an equal selection logs nothing", p1(), caret("p1", 0),
         req<ChangeSelectionRequest>(caret("p1", 0), SelectionChangeType::placeCaret, SelectionReason::userInteraction),
         "P p1 'abc'", "caret(p1:0)", {}},
        {"expand", p1(), caret("p1", 0), req<ExpandSelectionRequest>(selection("p1", 0, "p1", 2)), "P p1 'abc'",
         "selection(p1:0 -> p1:2)", {"SC expandSelection selection(p1:0 -> p1:2)"}},
        {"place caret", p1(), std::nullopt, req<PlaceCaretRequest>(textPosition(QStringLiteral("p1"), 1)), "P p1 'abc'",
         "caret(p1:1)", {"SC placeCaret caret(p1:1)"}},
        {"clear selection", p1(), caret("p1", 1), req<ClearSelectionRequest>(), "P p1 'abc'", "none", {"SC clearSelection none"}},
        {"composing region", p1(), caret("p1", 1), req<ChangeComposingRegionRequest>(range("p1", 0, "p1", 2)), "P p1 'abc'",
         "caret(p1:1)", {"CR range(p1:0 - p1:2)"}},
        {"clearing an absent composing region", p1(), caret("p1", 1), req<ClearComposingRegionRequest>(), "P p1 'abc'",
         "caret(p1:1)", {}},
        {"interaction mode logs nothing", p1(), std::nullopt, req<ChangeInteractionModeRequest>(true), "P p1 'abc'", "none", {}},
    });
}

// An index names the place the node ends up in: moving p1 to 1 in a document of two puts it last.
// Combining inserts the text of p2 into p1 before p2 is removed. Spans in an event count from the
// start of the inserted text, so bold[0,0] in the log becomes bold[2,2] in p1, where the text
// begins at 2.
TEST(StandardRequests, Nodes) {
    // Replacing a node under the same id is logged as a change with its text removed and inserted,
    // and equal content logs nothing. A new id is logged as a removal and an insertion, and a
    // caret in the old node is cleared because its position no longer exists. Unindenting at level
    // 0 has no lower level to go to, so the item becomes a paragraph and keeps its id.
    runCases({
        {"insert at index", {paragraph("p1", "a")}, std::nullopt, req<InsertNodeAtIndexRequest>(1, paragraph("p2", "x")),
         "P p1 'a' | P p2 'x'", "none", {"NI p2@1"}},
        {"insert after", {paragraph("p1", "a"), paragraph("p2", "b")}, std::nullopt,
         req<InsertNodeAfterNodeRequest>(QStringLiteral("p1"), paragraph("p3", "c")), "P p1 'a' | P p3 'c' | P p2 'b'", "none",
         {"NI p3@1"}},
        {"insert before", {paragraph("p1", "a"), paragraph("p2", "b")}, std::nullopt,
         req<InsertNodeBeforeNodeRequest>(QStringLiteral("p1"), paragraph("p3", "c")), "P p3 'c' | P p1 'a' | P p2 'b'", "none",
         {"NI p3@0"}},
        {"move", {paragraph("p1", "a"), paragraph("p2", "b")}, std::nullopt, req<MoveNodeRequest>(QStringLiteral("p1"), 1),
         "P p2 'b' | P p1 'a'", "none", {"NM p1 0->1"}},
        {"delete", {paragraph("p1", "a"), paragraph("p2", "b")}, std::nullopt, req<DeleteNodeRequest>(QStringLiteral("p2")),
         "P p1 'a'", "none", {"NR p2"}},
        {"combine paragraphs", {paragraph("p1", "ab"), paragraph("p2", "cd", {{bold(), 0, 0}})}, std::nullopt,
         req<CombineParagraphsRequest>(QStringLiteral("p1"), QStringLiteral("p2")), "P p1 'abcd' bold[2,2]", "none",
         {"TI p1@2 'cd' bold[0,0]", "NR p2"}},
        {"replace keeping the id", {paragraph("p1", "ab")}, std::nullopt,
         req<ReplaceNodeRequest>(QStringLiteral("p1"), paragraph("p1", "xy")), "P p1 'xy'", "none",
         {"NC p1", "TD p1@0 'ab'", "TI p1@0 'xy'"}},
        {"replace with the same content logs nothing", {paragraph("p1", "ab")}, std::nullopt,
         req<ReplaceNodeRequest>(QStringLiteral("p1"), paragraph("p1", "ab")), "P p1 'ab'", "none", {}},
        {"replace with a new id, the caret in it is cleared", {paragraph("p1", "ab")}, caret("p1", 1),
         req<ReplaceNodeRequest>(QStringLiteral("p1"), paragraph("p9", "ab")), "P p9 'ab'", "none",
         {"NR p1", "NI p9@0", "SC clearSelection none"}},
        {"replace with an empty paragraph and the caret", {paragraph("p1", "ab"), image("i1")}, std::nullopt,
         req<ReplaceNodeWithEmptyParagraphWithCaretRequest>(QStringLiteral("i1")), "P p1 'ab' | P i1 ''", "caret(i1:0)",
         {"NC i1", "SC placeCaret caret(i1:0)"}},
        {"indent", {listItem("l1", "a")}, std::nullopt, req<IndentListItemRequest>(QStringLiteral("l1")), "L1 l1 'a'", "none",
         {"NC l1"}},
        {"unindent", {listItem("l1", "a", 1)}, std::nullopt, req<UnindentListItemRequest>(QStringLiteral("l1")), "L0 l1 'a'",
         "none", {"NC l1"}},
        {"unindent at 0 makes a paragraph", {listItem("l1", "a")}, std::nullopt,
         req<UnindentListItemRequest>(QStringLiteral("l1")), "P l1 'a'", "none", {"NC l1"}},
        {"convert to paragraph", {task("t1", "a")}, std::nullopt, req<ConvertTextNodeToParagraphRequest>(QStringLiteral("t1")),
         "P t1 'a'", "none", {"NC t1"}},
    });
}

// Typing follows the typing style and not the text around it: an x typed at 1 inside bold[0,2]
// with bold off splits the span into [0,0] and [2,3]. A link is the exception and widens to [0,3].
// Typing over a selection first deletes it, here "bc" from a selection running backwards from 3 to
// 1, and then inserts at the caret left at 1. Inserting at a given position leaves the caret at 0
// alone.
TEST(StandardRequests, TextAndTyping) {
    const QString emoji = QString::fromUtf8("a\U0001F600");
    // Range ends are exclusive while spans and logged ranges are inclusive: removing bold from 0
    // to 2 logs 0..1 and leaves bold[2,2]. The reversed range over two nodes covers p1 from 1 to
    // its end and p2 up to 1. Toggling removes only when the whole range has the style; with one
    // bold character of three it adds, and the log names all of 0..2.
    runCases({
        {"insert text", {paragraph("p1", "ab")}, caret("p1", 0),
         req<InsertTextRequest>(textPosition(QStringLiteral("p1"), 1), QStringLiteral("XY"), AttributionSet{bold()}),
         "P p1 'aXYb' bold[1,2]", "caret(p1:0)", {"TI p1@1 'XY' bold[0,1]"}},
        {"insert attributed text", {paragraph("p1", "ab")}, std::nullopt,
         req<InsertAttributedTextRequest>(textPosition(QStringLiteral("p1"), 2), AttributedText(QStringLiteral("cd"), {{italics(), 0, 0}})),
         "P p1 'abcd' italics[2,2]", "none", {"TI p1@2 'cd' italics[0,0]"}},
        {"typing", {paragraph("p1", "ab")}, caret("p1", 1), req<InsertPlainTextAtCaretRequest>(QStringLiteral("x")),
         "P p1 'axb'", "caret(p1:2)", {"TI p1@1 'x'", "SC insertContent caret(p1:2)"}},
        {"typing inside bold with bold off types plain", {paragraph("p1", "abc", {{bold(), 0, 2}})}, caret("p1", 1),
         req<InsertPlainTextAtCaretRequest>(QStringLiteral("x")), "P p1 'axbc' bold[0,0] bold[2,3]", "caret(p1:2)",
         {"TI p1@1 'x'", "SC insertContent caret(p1:2)"}},
        {"typing after bold with bold on", {paragraph("p1", "ab", {{bold(), 0, 1}})}, caret("p1", 2),
         req<InsertPlainTextAtCaretRequest>(QStringLiteral("x")), "P p1 'abx' bold[0,2]", "caret(p1:3)",
         {"TI p1@2 'x' bold[0,0]", "SC insertContent caret(p1:3)"}, AttributionSet{bold()}},
        {"typing inside a link widens it", {paragraph("p1", "abc", {{link("u"), 0, 2}})}, caret("p1", 1),
         req<InsertPlainTextAtCaretRequest>(QStringLiteral("x")), "P p1 'axbc' link(u)[0,3]", "caret(p1:2)",
         {"TI p1@1 'x' link(u)[0,0]", "SC insertContent caret(p1:2)"}},
        {"typing over a selection deletes it first", {paragraph("p1", "abcd")}, selection("p1", 3, "p1", 1),
         req<InsertPlainTextAtCaretRequest>(QStringLiteral("x")), "P p1 'axd'", "caret(p1:2)",
         {"TD p1@1 'bc'", "SC deleteContent caret(p1:1)", "TI p1@1 'x'", "SC insertContent caret(p1:2)"}},
        {"soft newline", {paragraph("p1", "ab")}, caret("p1", 1), req<InsertSoftNewlineAtCaretRequest>(), "P p1 'a\nb'",
         "caret(p1:2)", {"TI p1@1 '\n'", "SC insertContent caret(p1:2)"}},
        {"add attributions over two nodes", {paragraph("p1", "abc"), paragraph("p2", "def")}, std::nullopt,
         req<AddTextAttributionsRequest>(range("p2", 1, "p1", 1), AttributionSet{bold()}),
         "P p1 'abc' bold[1,2] | P p2 'def' bold[0,0]", "none", {"AC+ p1 1..2 bold", "AC+ p2 0..0 bold"}},
        {"adding what is there changes nothing and logs nothing", {paragraph("p1", "abc", {{bold(), 0, 2}})}, std::nullopt,
         req<AddTextAttributionsRequest>(range("p1", 0, "p1", 3), AttributionSet{bold()}), "P p1 'abc' bold[0,2]", "none", {}},
        {"remove attributions", {paragraph("p1", "abc", {{bold(), 0, 2}})}, std::nullopt,
         req<RemoveTextAttributionsRequest>(range("p1", 0, "p1", 2), AttributionSet{bold()}), "P p1 'abc' bold[2,2]", "none",
         {"AC- p1 0..1 bold"}},
        {"toggle removes when every character has it", {paragraph("p1", "abc", {{bold(), 0, 2}})}, std::nullopt,
         req<ToggleTextAttributionsRequest>(range("p1", 0, "p1", 3), AttributionSet{bold()}), "P p1 'abc'", "none",
         {"AC- p1 0..2 bold"}},
        {"toggle adds when some lack it", {paragraph("p1", "abc", {{bold(), 0, 0}})}, std::nullopt,
         req<ToggleTextAttributionsRequest>(range("p1", 0, "p1", 3), AttributionSet{bold()}), "P p1 'abc' bold[0,2]", "none",
         {"AC+ p1 0..2 bold"}},
    });
}

// A deletion across text nodes keeps the first and appends what is left of the last: from p1:1 to
// p3:1, "bc" goes, p2 and p3 are removed and "hi" is inserted, which gives "ahi". Without a
// remainder there is no insertion in the log. A block is deleted only if the selection covers it
// from edge to edge, so a selection that ends on its upstream edge or starts on its downstream
// edge keeps it. After a block is deleted, the affinity decides which neighbour gets the caret.
TEST(StandardRequests, Deletion) {
    // Character deletion removes what a reader sees as one character: the emoji takes two units,
    // so backspace moves the caret from 3 to 1, and the e goes together with its combining mark.
    // Backspace at a node's start depends on the node and its neighbour: a list item turns into a
    // paragraph before any joining, text joins text, and after a block an empty paragraph is
    // removed while a filled one only passes the caret on. Those rows pass a separate node with
    // the document's id and text.
    runCases({
        {"content across three nodes", {paragraph("p1", "abc"), paragraph("p2", "def"), paragraph("p3", "ghi")}, std::nullopt,
         req<DeleteContentRequest>(range("p3", 1, "p1", 1)), "P p1 'ahi'", "none",
         {"TD p1@1 'bc'", "NR p2", "NR p3", "TI p1@1 'hi'"}},
        {"selection, upstream", {paragraph("p1", "ab"), paragraph("p2", "cd")}, selection("p1", 1, "p2", 1),
         req<DeleteSelectionRequest>(TextAffinity::upstream), "P p1 'ad'", "caret(p1:1^)",
         {"TD p1@1 'b'", "NR p2", "TI p1@1 'd'", "SC deleteContent caret(p1:1^)"}},
        {"everything leaves the first node empty", {paragraph("p1", "ab"), paragraph("p2", "cd")}, selection("p1", 0, "p2", 2),
         req<DeleteSelectionRequest>(), "P p1 ''", "caret(p1:0)", {"TD p1@0 'ab'", "NR p2", "SC deleteContent caret(p1:0)"}},
        {"a selected block, downstream", {paragraph("p1", "ab"), image("i1"), paragraph("p2", "cd")},
         DocumentSelection{upstreamPosition(QStringLiteral("i1")), downstreamPosition(QStringLiteral("i1"))},
         req<DeleteSelectionRequest>(), "P p1 'ab' | P p2 'cd'", "caret(p2:0)", {"NR i1", "SC deleteContent caret(p2:0)"}},
        {"a selected block, upstream", {paragraph("p1", "ab"), image("i1"), paragraph("p2", "cd")},
         DocumentSelection{upstreamPosition(QStringLiteral("i1")), downstreamPosition(QStringLiteral("i1"))},
         req<DeleteSelectionRequest>(TextAffinity::upstream), "P p1 'ab' | P p2 'cd'", "caret(p1:2)",
         {"NR i1", "SC deleteContent caret(p1:2)"}},
        {"from a block into text: the text loses its head", {image("i1"), paragraph("p2", "cd")},
         DocumentSelection{upstreamPosition(QStringLiteral("i1")), textPosition(QStringLiteral("p2"), 1)},
         req<DeleteSelectionRequest>(), "P p2 'd'", "caret(p2:0)", {"NR i1", "TD p2@0 'c'", "SC deleteContent caret(p2:0)"}},
        {"text up to a block's upstream edge keeps the block", {paragraph("p1", "ab"), image("i1"), paragraph("p2", "cd")},
         DocumentSelection{textPosition(QStringLiteral("p1"), 1), upstreamPosition(QStringLiteral("i1"))},
         req<DeleteSelectionRequest>(), "P p1 'a' | I i1 | P p2 'cd'", "caret(p1:1)",
         {"TD p1@1 'b'", "SC deleteContent caret(p1:1)"}},
        {"text through a block's downstream edge removes it", {paragraph("p1", "ab"), image("i1"), paragraph("p2", "cd")},
         DocumentSelection{textPosition(QStringLiteral("p1"), 1), downstreamPosition(QStringLiteral("i1"))},
         req<DeleteSelectionRequest>(), "P p1 'a' | P p2 'cd'", "caret(p1:1)",
         {"TD p1@1 'b'", "NR i1", "SC deleteContent caret(p1:1)"}},
        {"from a block's downstream edge into text", {image("i1"), paragraph("p2", "cd")},
         DocumentSelection{downstreamPosition(QStringLiteral("i1")), textPosition(QStringLiteral("p2"), 1)},
         req<DeleteSelectionRequest>(), "I i1 | P p2 'd'", "caret(i1:downstream)",
         {"TD p2@0 'c'", "SC deleteContent caret(i1:downstream)"}},
        {"a caret deletes nothing", {paragraph("p1", "ab")}, caret("p1", 1), req<DeleteSelectionRequest>(), "P p1 'ab'",
         "caret(p1:1)", {}},
        {"backspace a surrogate pair", {paragraph("p1", "a\xF0\x9F\x98\x80")}, caret("p1", 3),
         req<DeleteUpstreamCharacterRequest>(), "P p1 'a'", "caret(p1:1)",
         {QString::fromUtf8("TD p1@1 '\U0001F600'"), "SC deleteContent caret(p1:1)"}},
        // The caret stays where it was, so no selection change is logged.
        {"delete a letter with its mark", {paragraph("p1", "e\xCC\x81x")}, caret("p1", 0),
         req<DeleteDownstreamCharacterRequest>(), "P p1 'x'", "caret(p1:0)", {QString::fromUtf8("TD p1@0 'e\u0301'")}},
        {"backspace at 0 does nothing", {paragraph("p1", "ab")}, caret("p1", 0), req<DeleteUpstreamCharacterRequest>(),
         "P p1 'ab'", "caret(p1:0)", {}},
        {"backspace at a list item's start", {paragraph("p1", "x"), listItem("l1", "ab")}, caret("l1", 0),
         req<DeleteUpstreamAtBeginningOfNodeRequest>(listItem("l1", "ab")), "P p1 'x' | P l1 'ab'", "caret(l1:0)", {"NC l1"}},
        {"backspace after a text node joins them", {paragraph("p1", "ab"), paragraph("p2", "cd")}, caret("p2", 0),
         req<DeleteUpstreamAtBeginningOfNodeRequest>(paragraph("p2", "cd")), "P p1 'abcd'", "caret(p1:2)",
         {"TI p1@2 'cd'", "NR p2", "SC deleteContent caret(p1:2)"}},
        {"backspace after a block removes an empty paragraph", {image("i1"), paragraph("p2", "")}, caret("p2", 0),
         req<DeleteUpstreamAtBeginningOfNodeRequest>(paragraph("p2", "")), "I i1", "caret(i1:downstream)",
         {"NR p2", "SC deleteContent caret(i1:downstream)"}},
        {"backspace after a block moves onto it", {image("i1"), paragraph("p2", "cd")}, caret("p2", 0),
         req<DeleteUpstreamAtBeginningOfNodeRequest>(paragraph("p2", "cd")), "I i1 | P p2 'cd'", "caret(i1:downstream)",
         {"SC placeCaret caret(i1:downstream)"}},
    });
}

TEST(StandardRequests, Newlines) {
    // The two intention entries enclose the whole split. In between, the tail is cut from the old
    // node, the new node is inserted and only then does the caret move, since it points into the
    // new node.
    const QStringList split = {"Intention(splitParagraph, start)", "TD p1@1 'bc'", "NI n1@1", "SC pushCaret caret(n1:0)",
                               "Intention(splitParagraph, end)"};
    // The new node takes the id given in the request. Splitting "abc" at 1 moves bold[1,2] to
    // [0,1] in the new node. At the end of a header there is no tail, so no deletion is logged and
    // a plain paragraph follows. Empty list items and tasks change in place instead of splitting,
    // so n1 goes unused there. The AppLine row expects a paragraph although its block type says
    // "task". Behind a block nothing is split, hence no intention entries.
    runCases({
        {"a paragraph splits", {paragraph("p1", "abc", {{bold(), 0, 2}})}, caret("p1", 1),
         req<InsertNewlineAtCaretRequest>(QStringLiteral("n1")), "P p1 'a' bold[0,0] | P n1 'bc' bold[0,1]", "caret(n1:0)", split},
        {"a header split at its end gives a paragraph", {header("h1", "Title")}, caret("h1", 5),
         req<InsertNewlineAtCaretRequest>(QStringLiteral("n1")), "P h1(header1) 'Title' | P n1 ''", "caret(n1:0)",
         {"Intention(splitParagraph, start)", "NI n1@1", "SC pushCaret caret(n1:0)", "Intention(splitParagraph, end)"}},
        {"a header split inside keeps its kind", {header("h1", "Title")}, caret("h1", 2),
         req<InsertNewlineAtCaretRequest>(QStringLiteral("n1")), "P h1(header1) 'Ti' | P n1(header1) 'tle'", "caret(n1:0)",
         {"Intention(splitParagraph, start)", "TD h1@2 'tle'", "NI n1@1", "SC pushCaret caret(n1:0)",
          "Intention(splitParagraph, end)"}},
        {"a list item splits into a list item", {listItem("l1", "abc", 1)}, caret("l1", 1),
         req<InsertNewlineAtCaretRequest>(QStringLiteral("n1")), "L1 l1 'a' | L1 n1 'bc'", "caret(n1:0)",
         {"Intention(splitListItem, start)", "TD l1@1 'bc'", "NI n1@1", "SC pushCaret caret(n1:0)",
          "Intention(splitListItem, end)"}},
        {"an empty indented list item unindents", {listItem("l1", "", 1)}, caret("l1", 0),
         req<InsertNewlineAtCaretRequest>(QStringLiteral("n1")), "L0 l1 ''", "caret(l1:0)", {"NC l1"}},
        {"an empty list item at 0 becomes a paragraph", {listItem("l1", "")}, caret("l1", 0),
         req<InsertNewlineAtCaretRequest>(QStringLiteral("n1")), "P l1 ''", "caret(l1:0)", {"NC l1"}},
        {"code types a newline", {paragraph("p1", "ab", {}, {{kBlockTypeKey, named(QStringLiteral("code"))}})}, caret("p1", 1),
         req<InsertNewlineAtCaretRequest>(QStringLiteral("n1")), "P p1(code) 'a\nb'", "caret(p1:2)",
         {"TI p1@1 '\n'", "SC insertContent caret(p1:2)"}},
        {"a task splits into a task", {task("t1", "ab")}, caret("t1", 1), req<InsertNewlineAtCaretRequest>(QStringLiteral("n1")),
         "T t1 'a' | T n1 'b'", "caret(n1:0)",
         {"Intention(splitTask, start)", "TD t1@1 'b'", "NI n1@1", "SC pushCaret caret(n1:0)", "Intention(splitTask, end)"}},
        {"an empty task becomes a paragraph", {task("t1", "")}, caret("t1", 0),
         req<InsertNewlineAtCaretRequest>(QStringLiteral("n1")), "P t1 ''", "caret(t1:0)", {"NC t1"}},
        {"an application's line splits into a plain paragraph",
         {std::make_shared<AppLine>(QStringLiteral("a1"), AttributedText(QStringLiteral("ab")))}, caret("a1", 1),
         req<InsertNewlineAtCaretRequest>(QStringLiteral("n1")), "X a1 'a' | P n1 'b'", "caret(n1:0)",
         {"Intention(splitParagraph, start)", "TD a1@1 'b'", "NI n1@1", "SC pushCaret caret(n1:0)",
          "Intention(splitParagraph, end)"}},
        {"on a block's downstream edge a paragraph follows", {image("i1")},
         DocumentSelection::collapsed(downstreamPosition(QStringLiteral("i1"))),
         req<InsertNewlineAtCaretRequest>(QStringLiteral("n1")), "I i1 | P n1 ''", "caret(n1:0)",
         {"NI n1@1", "SC pushCaret caret(n1:0)"}},
    });
}

TEST(StandardRequests, SplitsCarryTheTypingStyleThatCrossesTheSplit) {
    EditorFixture f({paragraph("p1", "ab", {{bold(), 0, 1}})}, caret("p1", 2));
    // Bold is on the text and in the typing style, italics only in the typing style. The caret is
    // at the end, so the new node is empty and offers no character to read a style from; of the
    // two, only bold remains.
    f.composer->setCurrentAttributions({bold(), italics()});
    f.editor->execute(std::make_shared<InsertNewlineAtCaretRequest>(QStringLiteral("n1")));
    EXPECT_EQ(f.composer->currentAttributions(), AttributionSet{bold()});
}

// An image has no text node to fall back on, so the request has to insert a paragraph for the
// caret to stand in.
TEST(StandardRequests, DeletingEveryNodeLeavesOneEmptyParagraph) {
    EditorFixture f({image("i1")}, DocumentSelection{upstreamPosition(QStringLiteral("i1")), downstreamPosition(QStringLiteral("i1"))});
    f.editor->execute(std::make_shared<DeleteSelectionRequest>());
    // ASSERT guards the nodeAt(0) below. The paragraph's id is generated by the editor, so the
    // expected strings are built from the node found.
    ASSERT_EQ(f.document->nodeCount(), 1);
    const auto node = f.document->nodeAt(0);
    EXPECT_EQ(describeNode(*node), QStringLiteral("P %1 ''").arg(node->id()));
    EXPECT_EQ(f.allEvents(), (QStringList{"NR i1", QStringLiteral("NI %1@0").arg(node->id()),
                                          QStringLiteral("SC deleteContent caret(%1:0)").arg(node->id())}));
}

TEST(StandardRequests, NotifyListenersFalseSkipsComposerListenersButLogs) {
    EditorFixture f({paragraph("p1", "abc")}, caret("p1", 0));
    int heard = 0;
    auto sub = f.composer->addListener([&] { ++heard; });
    // The final false turns off the notification for this one change. The selection still moves
    // and the event is still logged, so listeners and log are separate channels.
    f.editor->execute(std::make_shared<ChangeSelectionRequest>(caret("p1", 2), SelectionChangeType::placeCaret,
                                                               SelectionReason::userInteraction, false));
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(f.allEvents(), QStringList{"SC placeCaret caret(p1:2)"});
    // The target differs from the current caret at 2, as an equal selection would be no change. A
    // count of exactly 1 also shows that the skipped notification isn't delivered late.
    f.editor->execute(std::make_shared<ChangeSelectionRequest>(caret("p1", 1), SelectionChangeType::placeCaret,
                                                               SelectionReason::userInteraction));
    EXPECT_EQ(heard, 1);
    // The mode leaves no trace in the event log, so the composer is asked directly.
    f.editor->execute(std::make_shared<ChangeInteractionModeRequest>(true));
    EXPECT_TRUE(f.composer->isInInteractionMode());
}

}  // namespace
