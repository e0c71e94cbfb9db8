/*
 * Checks how a change that comes from outside the editor is applied to an open document. The
 * request tests build a Fixture on a small body, send an UpdateDocumentRequest or a
 * ReplaceDocumentRequest through the editor, and then read the document, the composer's selection,
 * the logged events and the reported errors. Changes are deltas, so their positions count UTF-16
 * units over the whole body, line ends included. The last test covers the mapping between those
 * positions and document positions, on the same body the caret cases use.
 */
#include "ui/quillane/ui/document/editor/commands/remote_update_commands.h"

#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"
#include "ui/quillane/ui/document/editor/collaboration/document_position_to_delta_position_converter.h"
#include "ui/quillane/ui/document/editor/commands/editor_events.h"
#include "ui/quillane/ui/document/editor/divider/divider_node.h"
#include "ui/quillane/ui/document/editor/serialization/editor_document_to_delta_converter.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"

#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/standard_request_handlers.h"
#include "kit/json/json.h"

#include <gtest/gtest.h>

namespace quillane {
namespace remote_update_commands_test {

using Converter = EditorDocumentToDeltaConverter;
using kit::Delta;
using kit::editor::AttributedText;
using kit::editor::DocumentSelection;
using kit::editor::NodePtr;
using kit::editor::textPosition;

Delta delta(const char* json) { return Delta::fromJson(kit::parseJson(std::string_view(json))); }

// Members are built in declaration order, and handlers() reads errors while the editor is being
// built, so errors must stay above editor. The subscription is declared last and is therefore
// destroyed first, before the log its callback writes to. The callback captures this, so a Fixture
// has to stay where it was built.
struct Fixture {
    explicit Fixture(const char* body)
        : errors(std::make_shared<testing::RecordingErrorReportingService>()),
          document(std::make_shared<kit::editor::MutableDocument>(Converter::deltaToNodes(delta(body)))),
          composer(std::make_shared<kit::editor::DocumentComposer>()),
          editor(kit::editor::EditContext(document, composer), handlers()) {
        // Each notification overwrites the log, so it holds the latest batch of events and no
        // history. The counts in the tests describe one update for that reason.
        listening = editor.addListener([this](const kit::editor::EditEvents& events) { log = events; });
    }
    std::vector<kit::editor::EditRequestHandler> handlers() {
        auto all = remoteUpdateRequestHandlers(errors);
        for (auto& h : kit::editor::defaultRequestHandlers()) all.push_back(h);
        return all;
    }
    // Applies the change as the controller does: the new body decoded, the change beside it.
    void update(const Delta& change, bool hadFocus = true) {
        // The new body is worked out from the document as it stands before the request runs, so
        // the change and the body handed over beside it agree. Fields that the delta does not
        // carry are already lost in that body; keeping them is up to the command.
        const Delta newBody = Converter::editorDocumentToDelta(*document).compose(change);
        editor.execute(std::make_shared<UpdateDocumentRequest>(DocumentIdentifier::document("doc"), change,
                                                               std::make_shared<kit::editor::MutableDocument>(Converter::deltaToNodes(newBody)), hadFocus));
    }
    std::shared_ptr<testing::RecordingErrorReportingService> errors;
    std::shared_ptr<kit::editor::MutableDocument> document;
    std::shared_ptr<kit::editor::DocumentComposer> composer;
    kit::editor::Editor editor;
    kit::editor::EditEvents log;
    kit::Subscription listening;
};

// Events that are not document edits are skipped. The dynamic_cast also accepts types derived from
// T, so a count covers a whole event family and not just the exact type.
template <class T>
int countOf(const kit::editor::EditEvents& events) {
    int n = 0;
    for (const auto& e : events) {
        const auto* edit = dynamic_cast<const kit::editor::DocumentEdit*>(e.get());
        if (edit && dynamic_cast<const T*>(edit->change().get())) ++n;
    }
    return n;
}

// Start positions in this body: "t" at 0 (eight letters and a line end), "p" at 9, "d" at 13 (a
// divider is a single line end) and "q" at 14. The emoji takes two UTF-16 units, so "q" is 4 long
// plus its line end, and the body ends at 19. The retain numbers in the changes below are counted
// from these.
const char* kBody = R"([{"insert":"Buy milk\n","attributes":{"node_id":"t","task_id":"task-1"}},)"
                    R"({"insert":"abc\n","attributes":{"node_id":"p"}},{"insert":"\n","attributes":{"node_id":"d","horizontal_rule":true,"divider_color_index":1,"divider_variant_index":1}},)"
                    R"({"insert":"x😀y\n","attributes":{"node_id":"q"}}])";

TEST(RemoteUpdateCommandsTest, RetitleKeepsTheTaskLineAndItsFields) {
    Fixture f(kBody);
    // The line as the page filled it in: an assignee the body does not carry.
    const auto* line = static_cast<const TaskItemNode*>(f.document->nodeById("t").get());
    // The node is replaced on the document itself, not through a request. The body decoded in
    // update() knows nothing of "bob", so the assignee survives only if the command carries it
    // over from the old line.
    f.document->replaceNode("t", line->copyTaskItemNodeWith({.assigneeId = FieldChange<QString>::set("bob"), .draft = false}));
    // Position 3 is just after "Buy", which turns "Buy milk" into "Buy oat milk".
    f.update(delta(R"([{"retain":3},{"insert":" oat","attributes":{"node_id":"t","task_id":"task-1"}}])"));
    const auto* retitled = dynamic_cast<const TaskItemNode*>(f.document->nodeById("t").get());
    ASSERT_NE(retitled, nullptr);
    EXPECT_EQ(retitled->text().text(), QStringLiteral("Buy oat milk"));
    EXPECT_EQ(retitled->assigneeId(), QStringLiteral("bob"));
    EXPECT_FALSE(retitled->draft());
    EXPECT_EQ(f.document->indexOfNode("t"), 0);
    // The task line changed; the other lines went without side effects and came back.
    EXPECT_EQ(countOf<kit::editor::NodeInsertedEvent>(f.log), 3);
    // The three are "p", "d" and "q". The task line is not among them: it is changed in place, so
    // no NodeRemovedEvent may name "t" in the loop below.
    EXPECT_EQ(countOf<NodeRemovedWithoutSideEffectsEvent>(f.log), 3);
    bool taskRemoved = false;
    for (const auto& e : f.log) {
        if (const auto* edit = dynamic_cast<const kit::editor::DocumentEdit*>(e.get())) {
            EXPECT_EQ(edit->change()->origin(), kUpdateDocumentCommandOrigin);
            if (dynamic_cast<const kit::editor::NodeRemovedEvent*>(edit->change().get()) && edit->change()->nodeId() == "t") taskRemoved = true;
        }
    }
    EXPECT_FALSE(taskRemoved);
    // The document must encode to the same delta as a body that was simply composed and decoded.
    // This also shows that the assignee kept on the line does not leak into the body.
    EXPECT_EQ(Converter::editorDocumentToDelta(*f.document),
              Converter::editorDocumentToDelta(kit::editor::MutableDocument(Converter::deltaToNodes(delta(kBody).compose(
                  delta(R"([{"retain":3},{"insert":" oat","attributes":{"node_id":"t","task_id":"task-1"}}])"))))));
}

// A change elsewhere leaves a task line's title as it was: the line stays the same object with
// its update time (nothing of it changed), and its node change is still logged.
TEST(RemoteUpdateCommandsTest, ATaskLineTheChangeLeavesKeepsItsObjectAndUpdateTime) {
    Fixture f(kBody);
    const NodePtr before = f.document->nodeById("t");
    // Position 10 is one unit into "p" (9 + 1), so "abc" becomes "azbc" while the title is
    // untouched.
    f.update(delta(R"([{"retain":10},{"insert":"z"}])"));
    // This compares node pointers, not contents: an equal copy of the line would fail here.
    EXPECT_EQ(f.document->nodeById("t"), before) << "the same line";
    EXPECT_EQ(static_cast<const TaskItemNode*>(f.document->nodeById("t").get())->updatedAt(),
              static_cast<const TaskItemNode*>(before.get())->updatedAt());
    EXPECT_EQ(countOf<kit::editor::NodeChangeEvent>(f.log), 1);
    EXPECT_EQ(static_cast<const kit::editor::TextNode*>(f.document->nodeById("p").get())->text().text(), QStringLiteral("azbc"));
}

TEST(RemoteUpdateCommandsTest, CaretFollowsTheChange) {
    struct Case {
        const char* name;
        DocumentSelection selection;
        const char* change;
        DocumentSelection expected;
    };
    const auto caret = [](const char* id, int offset, kit::editor::TextAffinity affinity = kit::editor::TextAffinity::downstream) {
        return DocumentSelection::collapsed(textPosition(id, offset, affinity));
    };
    // Each caret is mapped to a body position, moved by the change and mapped back into the new
    // document. With "zz" inserted at the caret, p:1 is position 10, moves to 12 and reads back as
    // p:3. For the emoji, q:2 lies between the two halves of the pair, so it counts as 17, moves
    // to 18 and, as "q" now starts at 15, lands on offset 3. The caret at p:40 is held to the end
    // of "abc" and then moves on to p:4 in "kabc".
    const Case cases[] = {
        {"line inserted before", caret("p", 1), R"([{"retain":9},{"insert":"new\n","attributes":{"node_id":"n"}}])", caret("p", 1)},
        {"insert at the caret", caret("p", 1), R"([{"retain":10},{"insert":"zz"}])", caret("p", 3)},
        {"delete before the caret", caret("p", 2), R"([{"retain":9},{"delete":1}])", caret("p", 1)},
        {"selection collapses", {textPosition("p", 0, kit::editor::TextAffinity::upstream), textPosition("p", 2)}, R"([{"retain":9},{"delete":3}])", caret("p", 0)},
        {"caret on the divider", DocumentSelection::collapsed(kit::editor::downstreamPosition("d")), R"([{"retain":9},{"insert":"k"}])",
         DocumentSelection::collapsed(kit::editor::downstreamPosition("d"))},
        {"never inside a surrogate pair", caret("q", 2), R"([{"retain":9},{"insert":"k"}])", caret("q", 3)},
        {"a caret past its text is clamped", caret("p", 40), R"([{"retain":9},{"insert":"k"}])", caret("p", 4)},
    };
    for (const auto& c : cases) {
        // A new fixture for each case keeps one case's change and selection from reaching the
        // next.
        Fixture f(kBody);
        f.composer->setSelectionWithReason(c.selection, "userInteraction");
        f.update(delta(c.change));
        ASSERT_TRUE(f.composer->selection().has_value()) << c.name;
        EXPECT_EQ(f.composer->selection()->describe().toStdString(), c.expected.describe().toStdString()) << c.name;
    }

    // Without focus the selection is left as it is: the caret stays at offset 1 although two
    // letters were inserted before it.
    Fixture unfocused(kBody);
    unfocused.composer->setSelectionWithReason(caret("p", 1), "userInteraction");
    unfocused.update(delta(R"([{"retain":9},{"insert":"zz"}])"), false);
    EXPECT_EQ(unfocused.composer->selection(), caret("p", 1));

    // A change without operations is dropped before the new document is looked at. The empty
    // document passed along would otherwise wipe all four lines.
    Fixture empty(kBody);
    empty.editor.execute(std::make_shared<UpdateDocumentRequest>(DocumentIdentifier::document("doc"), Delta(),
                                                                 std::make_shared<kit::editor::MutableDocument>(), true));
    EXPECT_TRUE(empty.log.empty());
    EXPECT_EQ(empty.document->nodeCount(), 4);
}

TEST(RemoteUpdateCommandsTest, ATaskOnTwoLinesShowsBothAndIsReported) {
    Fixture f(kBody);
    // Position 13 is the end of "p" (9 + 4), so the second line of the task lands between "p" and
    // the divider, at index 2.
    f.update(delta(R"([{"retain":13},{"insert":"Buy milk\n","attributes":{"node_id":"t2","task_id":"task-1"}}])"));
    ASSERT_EQ(f.document->nodeCount(), 5);
    EXPECT_EQ(f.document->nodeAt(0)->id(), QStringLiteral("t"));
    EXPECT_EQ(f.document->nodeAt(2)->id(), QStringLiteral("t2"));
    ASSERT_EQ(f.errors->reports.size(), 1u);
    EXPECT_TRUE(f.errors->reports[0].exception.contains("Two or more TaskItemNodes found matching {task-1} in document")) << f.errors->reports[0].exception.toStdString();
    bool crumb = false;
    for (const auto& b : f.errors->breadcrumbs) crumb |= b.message == QStringLiteral("Duplicated task item node(s) found");
    EXPECT_TRUE(crumb);
}

// Whichever of a task's two new lines keeps the old line's node id, every line keeps its own id:
// the old line stands in for the new line with its id, and the duplicate is the one error reported.
TEST(RemoteUpdateCommandsTest, ATaskOnTwoLinesKeepsEveryNodeIdWhicheverLineCarriesTheOldOne) {
    // Here the old document itself already holds the task twice. Position 20 in the last case is
    // two units into "p", which starts at 18, so neither task line is touched by the change.
    const char* twice = R"([{"insert":"Buy milk\n","attributes":{"node_id":"t","task_id":"task-1"}},)"
                        R"({"insert":"Buy milk\n","attributes":{"node_id":"t2","task_id":"task-1"}},{"insert":"abc\n","attributes":{"node_id":"p"}}])";
    struct Case {
        const char* name;
        const char* body;
        const char* change;
        std::vector<QString> ids;
        QString keptLine;  // the old line object that must stay in place
    };
    const Case cases[] = {
        {"the second line before the first", kBody, R"([{"insert":"Buy milk\n","attributes":{"node_id":"t2","task_id":"task-1"}}])",
         {"t2", "t", "p", "d", "q"}, "t"},
        {"the second line retitled before the first", kBody, R"([{"insert":"Buy oat milk\n","attributes":{"node_id":"t2","task_id":"task-1"}}])",
         {"t2", "t", "p", "d", "q"}, "t"},
        {"the second line after the first", kBody, R"([{"retain":13},{"insert":"Buy milk\n","attributes":{"node_id":"t2","task_id":"task-1"}}])",
         {"t", "p", "t2", "d", "q"}, "t"},
        {"a body that already showed it twice, changed elsewhere", twice, R"([{"retain":20},{"insert":"z"}])", {"t", "t2", "p"}, "t2"},
    };
    for (const auto& c : cases) {
        Fixture f(c.body);
        const NodePtr kept = f.document->nodeById(c.keptLine);
        // The update must not throw even when the line that carries the old id comes second in the
        // new body.
        ASSERT_NO_THROW(f.update(delta(c.change))) << c.name;
        std::vector<QString> ids;
        for (int i = 0; i < f.document->nodeCount(); ++i) ids.push_back(f.document->nodeAt(i)->id());
        EXPECT_EQ(ids, c.ids) << c.name;
        // Pointer equality again: the line with the old id has to be the old object, not a new
        // node that was given the same id.
        EXPECT_EQ(f.document->nodeById(c.keptLine), kept) << c.name;
        ASSERT_EQ(f.errors->reports.size(), 1u) << c.name;
        EXPECT_TRUE(f.errors->reports[0].exception.contains("Two or more TaskItemNodes found matching {task-1}")) << c.name;
        EXPECT_FALSE(f.errors->reports[0].exception.contains("already in the document")) << c.name;
    }
}

TEST(RemoteUpdateCommandsTest, ReplaceRemovesEveryLineWithoutSideEffects) {
    Fixture f(kBody);
    f.editor.execute(std::make_shared<ReplaceDocumentRequest>(Converter::deltaToNodes(delta(R"([{"insert":"z\n","attributes":{"node_id":"z"}}])"))));
    EXPECT_EQ(f.document->nodeCount(), 1);
    // All four old lines are counted, the task line included. A replacement does not keep it in
    // place as an update does.
    EXPECT_EQ(countOf<NodeRemovedWithoutSideEffectsEvent>(f.log), 4);
    EXPECT_EQ(countOf<kit::editor::NodeInsertedEvent>(f.log), 1);
}

TEST(DocumentPositionToDeltaPositionConverterTest, MapsBothWays) {
    using C = DocumentPositionToDeltaPositionConverter;
    const kit::editor::MutableDocument document(Converter::deltaToNodes(delta(kBody)));
    EXPECT_EQ(C::documentPositionToDeltaPosition(document, textPosition("p", 2)), 11);
    EXPECT_EQ(C::documentPositionToDeltaPosition(document, kit::editor::upstreamPosition("d")), 13);
    // Offset 2 would be position 16, inside the surrogate pair, so the position is pushed past the
    // pair to 17.
    EXPECT_EQ(C::documentPositionToDeltaPosition(document, textPosition("q", 2)), 17);
    // An unknown node maps to the end of the body, 19, while an offset beyond a known node's text
    // throws, as the next check shows.
    EXPECT_EQ(C::documentPositionToDeltaPosition(document, textPosition("missing", 0)), 19);
    EXPECT_THROW(C::documentPositionToDeltaPosition(document, textPosition("p", 4)), OutOfBoundsError);
    EXPECT_EQ(C::deltaPositionToDocumentPosition(11, document, kit::editor::TextAffinity::downstream), textPosition("p", 2));
    // A position past the end goes to the end of the last line; "q" is 4 units long.
    EXPECT_EQ(C::deltaPositionToDocumentPosition(99, document, kit::editor::TextAffinity::downstream), textPosition("q", 4));
}

}  // namespace remote_update_commands_test
}  // namespace quillane
