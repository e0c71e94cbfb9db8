/*
 * Runs a RealtimeEditorController on an in-memory document and editor, and checks what passes
 * between local edits and remote content. Keys are sent as editor requests, so they meet the
 * controller's edit guard before they reach the document; what the controller then sends is
 * recorded by the fixture, either as deltas or as whole bodies. Remote content enters through
 * replaceContents or changeContents and must not come back as a local change. Most tests therefore
 * load a body first, then edit, then compare what was recorded with the document. Undo and redo
 * keys are checked by calling the keyboard actions directly.
 */
#include "ui/quillane/ui/document/editor/collaboration/realtime_editor_controller.h"

#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"
#include "ui/quillane/ui/document/editor/commands/remote_update_commands.h"
#include "ui/quillane/ui/document/editor/serialization/editor_document_to_delta_converter.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"

#include "kit/async/exception.h"
#include "kit/editor/input/common_editor_operations.h"
#include "kit/editor/model/delete_requests.h"
#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/standard_request_handlers.h"
#include "kit/editor/model/text_node.h"
#include "kit/editor/model/text_requests.h"
#include "kit/json/json.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace quillane {
namespace realtime_editor_controller_test {

using Converter = EditorDocumentToDeltaConverter;
using kit::Delta;
using kit::editor::ExecutionInstruction;

Delta delta(const char* json) { return Delta::fromJson(kit::parseJson(std::string_view(json))); }

// Two lines, a paragraph p and a task line t. Offsets in a delta count the line ends too: "abc\n"
// takes 0 to 3 and "Task\n" 4 to 8, nine characters in all.
const char* kBody = R"([{"insert":"abc\n","attributes":{"node_id":"p"}},{"insert":"Task\n","attributes":{"node_id":"t","task_id":"task-1"}}])";

// The editor is built from the document and composer, so they are declared before it; members are
// initialised in that order. The controller keeps a pointer to the editor, and the callbacks
// capture this, so a fixture has to stay where it was built.
struct Fixture {
    explicit Fixture(bool diffless, bool holdBack = false)
        : errors(std::make_shared<testing::RecordingErrorReportingService>()),
          document(std::make_shared<kit::editor::MutableDocument>()),
          composer(std::make_shared<kit::editor::DocumentComposer>()),
          editor(kit::editor::EditContext(document, composer), {}) {
        RealtimeEditorController::Arguments args;
        args.difflessDeltas = diffless;
        args.document = document;
        args.editor = &editor;
        args.documentId = DocumentIdentifier::task("task-9");
        args.editorHasFocus = [] { return true; };
        // The line shown when the remote content is empty: one draft task with the fixed id f, so
        // tests can type into it by name.
        args.createFallbackDocument = [] {
            return std::vector<kit::editor::NodePtr>{std::make_shared<TaskItemNode>("f", TaskItemFields{.taskId = "f", .draft = true})};
        };
        args.onLocalChange = [this](Delta d) { changes.push_back(std::move(d)); };
        args.onLocalReplace = [this](Delta d) { replaces.push_back(std::move(d)); };
        // Left unset unless asked for, in which case a whole body leaves during the edit itself.
        // When set, the send function is merely stored, and the test plays the part of the frame
        // by calling it.
        if (holdBack) args.deferLocalReplace = [this](std::function<void()> send) { afterFrame.push_back(std::move(send)); };
        // The result is read when the callback runs, so a test can change undoResult between two
        // keys.
        args.onUndo = [this] { ++undos; return undoResult; };
        args.onRedo = [this] { ++redos; return true; };
        args.errorReporting = errors;
        controller = std::make_unique<RealtimeEditorController>(std::move(args));
        // The guard comes from the controller, so the handlers can be registered only once it
        // exists. It is placed ahead of the handlers that carry out requests, because it has to
        // refuse an edit before one of them applies it.
        std::vector<kit::editor::EditRequestHandler> handlers{controller->editGuard()};
        for (auto& h : remoteUpdateRequestHandlers(errors)) handlers.push_back(h);
        for (auto& h : kit::editor::defaultRequestHandlers()) handlers.push_back(h);
        editor.prependRequestHandlers(handlers);
    }
    // Offsets count within the one node, not over the whole body. Each call is one request, and so
    // one edit as far as sending is concerned.
    void type(const QString& nodeId, int offset, const QString& text) {
        editor.execute(std::make_shared<kit::editor::InsertTextRequest>(kit::editor::textPosition(nodeId, offset), text));
    }
    // The document in its serialised form, for checking that a refused edit or body left it as it
    // was.
    QString shown() const { return kit::dumpJsonText(Converter::editorDocumentToDelta(*document).toJson()); }

    std::shared_ptr<testing::RecordingErrorReportingService> errors;
    std::shared_ptr<kit::editor::MutableDocument> document;
    std::shared_ptr<kit::editor::DocumentComposer> composer;
    kit::editor::Editor editor;
    std::unique_ptr<RealtimeEditorController> controller;
    std::vector<Delta> changes, replaces;
    std::vector<std::function<void()>> afterFrame;
    int undos = 0, redos = 0;
    bool undoResult = true;
};

// Matches the complete message, not a part of it.
bool hasBreadcrumb(const testing::RecordingErrorReportingService& errors, const QString& message) {
    for (const auto& b : errors.breadcrumbs) {
        if (b.message == message) return true;
    }
    return false;
}

TEST(RealtimeEditorControllerTest, LocalEditsLeaveWholeOrAsDeltasByTheFlag) {
    for (const bool diffless : {false, true}) {
        Fixture f(diffless);
        f.type("missing", 0, "x");  // before any content: refused, nothing sent
        f.controller->replaceContents(delta(kBody));
        // Loading remote content changes the document but is not a local edit, so neither list may
        // grow.
        EXPECT_TRUE(f.changes.empty() && f.replaces.empty());
        f.type("p", 1, "x");
        if (diffless) {
            ASSERT_EQ(f.changes.size(), 1u);
            // Typing at offset 1 turns "abc" into "axbc". The delta skips one character and
            // inserts the x, which carries the node id of the line it was typed into.
            EXPECT_EQ(kit::dumpJsonText(f.changes[0].toJson()), QStringLiteral(R"([{"retain":1},{"insert":"x","attributes":{"node_id":"p"}}])"));
            EXPECT_TRUE(f.replaces.empty());
        } else {
            ASSERT_EQ(f.replaces.size(), 1u);
            EXPECT_EQ(f.replaces[0], Converter::editorDocumentToDelta(*f.document));
            EXPECT_TRUE(f.changes.empty());
        }
        // Typed changes carry no origin: no breadcrumb names them.
        EXPECT_FALSE(hasBreadcrumb(*f.errors, "Local document changed"));
        // A remote change is applied without coming back as a local one.
        const auto before = f.changes.size() + f.replaces.size();
        const Delta body = Converter::editorDocumentToDelta(*f.document);
        // The typed x made the first line "axbc\n", five characters long, so retaining 5 lands at
        // the start of the task line and makes it "New Task". The full body is taken from the
        // document for the same reason: composing with kBody would lose the x.
        const Delta change = delta(R"([{"retain":5},{"insert":"New ","attributes":{"node_id":"t","task_id":"task-1"}}])");
        f.controller->changeContents(body.compose(change), change);
        EXPECT_EQ(f.changes.size() + f.replaces.size(), before);
        EXPECT_EQ(f.document->nodeById("t")->id(), QStringLiteral("t"));
        EXPECT_TRUE(hasBreadcrumb(*f.errors, "Updated contents with delta document change"));
        EXPECT_TRUE(hasBreadcrumb(*f.errors, "Replaced contents with delta document"));
    }
}

// Held back until the frame after the keys: the keys typed before it leave as one whole body,
// once; the page's end hands on what is held; a callback that outlives the controller does
// nothing. Deltas (the other flag) still leave at each key.
TEST(RealtimeEditorControllerTest, KeysHeldBackUntilTheFrameLeaveAsOneBodyOnce) {
    for (const bool diffless : {false, true}) {
        SCOPED_TRACE(diffless ? "deltas" : "whole bodies");
        Fixture f(diffless, true);
        f.controller->replaceContents(delta(kBody));
        f.type("p", 3, "x");
        f.type("p", 4, "y");
        f.type("t", 4, "z");
        if (diffless) {
            // Holding back applies to whole bodies only. Three keys give three deltas at once, and
            // nothing is scheduled although a deferring callback was supplied.
            EXPECT_EQ(f.changes.size(), 3u);
            EXPECT_TRUE(f.afterFrame.empty());
            EXPECT_FALSE(f.controller->holdsLocalChanges());
            continue;
        }
        EXPECT_TRUE(f.replaces.empty());
        EXPECT_TRUE(f.controller->holdsLocalChanges());
        // Three keys, but one scheduled send: while changes are held, a further key must not
        // schedule another.
        ASSERT_EQ(f.afterFrame.size(), 1u);
        // The list is emptied before the callback runs, so the count checked after the next key
        // covers new callbacks only.
        std::exchange(f.afterFrame, {})[0]();
        ASSERT_EQ(f.replaces.size(), 1u);
        EXPECT_EQ(f.replaces[0], Converter::editorDocumentToDelta(*f.document));
        EXPECT_EQ(kit::dumpJsonText(f.replaces[0].toJson()), QStringLiteral(R"([{"insert":"abcxy\n","attributes":{"node_id":"p"}},{"insert":"Taskz\n","attributes":{"node_id":"t","task_id":"task-1"}}])"));
        EXPECT_FALSE(f.controller->holdsLocalChanges());
        // With nothing held, a flush must not send the same body again.
        f.controller->flushLocalChanges();
        EXPECT_EQ(f.replaces.size(), 1u);

        // The first line is now "abcxy", so offset 5 is its end. Disposing sends the held body
        // without waiting for the frame, which gives the second replace. The stored callback is
        // then run after the controller has been destroyed, and must neither touch it nor send a
        // third body.
        f.type("p", 5, "w");
        ASSERT_EQ(f.afterFrame.size(), 1u);
        f.controller->dispose();
        ASSERT_EQ(f.replaces.size(), 2u);
        EXPECT_EQ(f.replaces[1], Converter::editorDocumentToDelta(*f.document));
        f.controller.reset();
        f.afterFrame[0]();
        EXPECT_EQ(f.replaces.size(), 2u);
    }
}

// Lines made again as they were (a task line given its task's fields) leave the body as it was:
// nothing is sent. What a remote change left is compared again: an edit back to the body of
// before it is sent, and so is one after an empty body's fallback line.
TEST(RealtimeEditorControllerTest, AChangeThatLeavesTheBodyAsItWasSendsNothing) {
    // Rebuilds each node with its own metadata and swaps the whole document for the copies. The
    // editor sees a change, yet the serialised body is the same. The copies are collected first,
    // so the nodes are not replaced while they are being walked.
    const auto linesMadeAgain = [](Fixture& f) {
        std::vector<kit::editor::NodePtr> copies;
        for (const auto& node : f.document->nodes()) copies.push_back(node->copyWithMetadata(node->metadata()));
        f.editor.execute(std::make_shared<ReplaceDocumentRequest>(copies));
    };
    // The before step sets the scene and may send bodies of its own, as the typed key does; only
    // what the edit step sends is counted.
    const struct {
        const char* what;
        std::function<void(Fixture&)> before;
        std::function<void(Fixture&)> edit;
        std::size_t replacesSent;
    } cases[] = {
        {"lines made again after the body came", [](Fixture&) {}, linesMadeAgain, 0},
        {"lines made again after a typed key", [](Fixture& f) { f.type("p", 3, "x"); }, linesMadeAgain, 0},
        {"a typed key", [](Fixture&) {}, [](Fixture& f) { f.type("p", 3, "x"); }, 1},
        {"a key that takes back what a remote change typed",
         [](Fixture& f) {
             // The remote X makes the line "abcX", and deleting from 3 to 4 makes it "abc" again,
             // which equals the first body loaded. It must still be sent, since the other side now
             // has "abcX"; comparing with the older body would drop the edit.
             const Delta change = delta(R"([{"retain":3},{"insert":"X","attributes":{"node_id":"p"}}])");
             f.controller->changeContents(delta(kBody).compose(change), change);
         },
         [](Fixture& f) {
             f.editor.execute(std::make_shared<kit::editor::DeleteContentRequest>(
                 kit::editor::DocumentRange{kit::editor::textPosition("p", 3), kit::editor::textPosition("p", 4)}));
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(false);
        f.controller->replaceContents(delta(kBody));
        c.before(f);
        // Counting from here leaves out whatever the before step sent.
        const std::size_t before = f.replaces.size();
        c.edit(f);
        EXPECT_EQ(f.replaces.size() - before, c.replacesSent);
        if (c.replacesSent) {
            EXPECT_EQ(f.replaces.back(), Converter::editorDocumentToDelta(*f.document));
        }
        EXPECT_TRUE(f.changes.empty());
    }
    // After a body that was empty, the fallback line made again is still sent whole.
    Fixture empty(false);
    // The empty body puts the fallback line into the document, so the shown document already
    // differs from the remote content before a key is typed.
    empty.controller->replaceContents(Delta());
    linesMadeAgain(empty);
    ASSERT_EQ(empty.replaces.size(), 1u);
    EXPECT_EQ(empty.replaces[0], Converter::editorDocumentToDelta(*empty.document));
}

TEST(RealtimeEditorControllerTest, EmptyRemoteContentShowsTheFallbackAndSendsItWholeOnce) {
    // Deltas are switched on, yet the first edit has to leave as a whole body: the remote content
    // is empty and lacks the fallback line that a delta would refer to. Once "a\n" has been sent,
    // the next key can go as a delta again, with retain 1 and then insert b.
    Fixture f(true);
    f.controller->replaceContents(Delta());
    ASSERT_EQ(f.document->nodeCount(), 1);
    EXPECT_EQ(f.document->nodeAt(0)->id(), QStringLiteral("f"));
    f.type("f", 0, "a");
    ASSERT_EQ(f.replaces.size(), 1u);
    EXPECT_EQ(kit::dumpJsonText(f.replaces[0].toJson()), QStringLiteral(R"([{"insert":"a\n","attributes":{"node_id":"f","task_id":"f"}}])"));
    f.type("f", 1, "b");
    ASSERT_EQ(f.changes.size(), 1u);
    EXPECT_EQ(kit::dumpJsonText(f.changes[0].toJson()), QStringLiteral(R"([{"retain":1},{"insert":"b","attributes":{"node_id":"f","task_id":"f"}}])"));
}

TEST(RealtimeEditorControllerTest, AnUndecodableBodyIsReportedAndStopsEditsUntilAGoodOne) {
    Fixture f(false);
    f.controller->replaceContents(delta(kBody));
    const QString good = f.shown();
    // The indent is a word where a number is needed, so this body cannot be turned into nodes. The
    // change passed with it describes the same step from kBody: keep the four characters of
    // "abc\n" with new attributes, then delete the five of "Task\n".
    const Delta bad = delta(R"([{"insert":"abc\n","attributes":{"node_id":"p","list_item":"ordered","indent":"x"}}])");
    f.controller->changeContents(bad, delta(R"([{"retain":4,"attributes":{"list_item":"ordered","indent":"x"}},{"delete":5}])"));
    EXPECT_EQ(f.shown(), good);
    ASSERT_EQ(f.errors->reports.size(), 1u);
    EXPECT_TRUE(f.errors->reports[0].exception.contains("indent")) << f.errors->reports[0].exception.toStdString();
    // The document still shows the last good body, which is no longer the remote one. An edit sent
    // from it as a whole body would overwrite the remote content, so keys are refused until a body
    // that can be read arrives.
    EXPECT_FALSE(f.controller->acceptsEdits());
    f.type("p", 0, "z");
    EXPECT_EQ(f.shown(), good);
    EXPECT_TRUE(f.replaces.empty());

    // A readable body alone lifts the stop; no other call is needed.
    f.controller->replaceContents(delta(R"([{"insert":"fixed\n","attributes":{"node_id":"p"}}])"));
    EXPECT_TRUE(f.controller->acceptsEdits());
    f.type("p", 0, "z");
    ASSERT_EQ(f.replaces.size(), 1u);
    EXPECT_EQ(kit::dumpJsonText(f.replaces[0].toJson()), QStringLiteral(R"([{"insert":"zfixed\n","attributes":{"node_id":"p"}}])"));
}

// A body written without node ids on its lines shows its lines, reports nothing and takes edits
// over the same text; a last line the body never ended shows too, without taking edits, until a
// body that needs nothing added comes.
TEST(RealtimeEditorControllerTest, ABodyWhoseLinesLackNodeIdsShowsItsLinesAndTakesEdits) {
    for (const bool diffless : {false, true}) {
        Fixture f(diffless);
        // Three lines: the bold run and the line end after it are separate inserts but form one
        // line.
        f.controller->replaceContents(delta(R"([{"insert":"one\ntwo\n"},{"insert":"bold","attributes":{"bold":true}},{"insert":"\n"}])"));
        ASSERT_EQ(f.document->nodeCount(), 3);
        EXPECT_EQ(f.shown().count(QStringLiteral("node_id")), 3);
        // The missing ids are filled in on loading and are not known beforehand, so the expected
        // delta has to be built from the id the document reports.
        const QString second = f.document->nodeAt(1)->id();
        EXPECT_TRUE(f.errors->reports.empty());
        EXPECT_TRUE(hasBreadcrumb(*f.errors, "Remote document has lines without node ids"));
        ASSERT_TRUE(f.controller->acceptsEdits());
        // Offset 3 is the end of "two". In the whole body that is 7, the four characters of
        // "one\n" plus three, which is the retain expected in the delta.
        f.type(second, 3, "!");
        if (diffless) {
            ASSERT_EQ(f.changes.size(), 1u);
            EXPECT_EQ(kit::dumpJsonText(f.changes[0].toJson()),
                      QStringLiteral(R"([{"retain":7},{"insert":"!","attributes":{"node_id":"%1"}}])").arg(second));
        } else {
            ASSERT_EQ(f.replaces.size(), 1u);
            QString text;
            // Joining the text of the operations checks the wording without the generated ids; the
            // comparison after it covers the attributes.
            for (const auto& op : f.replaces[0].operations()) text += op.text;
            EXPECT_EQ(text, QStringLiteral("one\ntwo!\nbold\n"));
            EXPECT_EQ(f.replaces[0], Converter::editorDocumentToDelta(*f.document));
        }
    }
    Fixture f(false);
    // The last line has no line end. It is shown as a second node, but the document then holds
    // more than the remote text does, so edits stay off until the same text arrives with its line
    // end. This is not an error, and nothing is reported.
    f.controller->replaceContents(delta(R"([{"insert":"one\nlast"}])"));
    ASSERT_EQ(f.document->nodeCount(), 2);
    EXPECT_EQ(dynamic_cast<const kit::editor::TextNode&>(*f.document->nodeAt(1)).text().text(), QStringLiteral("last"));
    EXPECT_FALSE(f.controller->acceptsEdits());
    f.type(f.document->nodeAt(1)->id(), 4, "z");
    EXPECT_TRUE(f.replaces.empty());
    f.controller->replaceContents(delta(R"([{"insert":"one\nlast\n"}])"));
    EXPECT_TRUE(f.controller->acceptsEdits());
    EXPECT_TRUE(f.errors->reports.empty());
}

TEST(RealtimeEditorControllerTest, UndoAndRedoKeys) {
    Fixture f(false);
    // The order matters to the checks below: the first action is undo and the second is redo.
    const auto actions = f.controller->keyboardActions();
    // The actions read nothing of the view; a layout is never asked for.
    std::function<const kit::editor::DocumentLayout&()> noLayout = []() -> const kit::editor::DocumentLayout& {
        throw kit::StateError(QStringLiteral("no layout in this test"));
    };
    kit::editor::CommonEditorOperations ops(f.editor, noLayout);
    kit::editor::EditorViewContext context{f.editor, *f.document, *f.composer, noLayout, ops};
    struct Case {
        const char* name;
        kit::editor::KeyEvent event;
        bool undoResult;
        ExecutionInstruction undo;
        ExecutionInstruction redo;
    };
    // Only the modifiers vary between the key presses.
    const auto z = [](Qt::KeyboardModifiers m) { return kit::editor::KeyEvent::down(Qt::Key_Z, m, "z"); };
    // The same keys as Ctrl+Z, but let go. Were a release to count as well, one stroke would undo
    // twice.
    kit::editor::KeyEvent release = z(Qt::ControlModifier);
    release.type = kit::editor::KeyEventType::up;
    // Each event is offered to both actions. An action passes on a key that is not its own with
    // continueExecution. Undo answers haltExecution when something was undone and blocked when
    // there was nothing to undo. Ctrl+Shift+Z must not reach undo, though it contains Ctrl+Z.
    const Case cases[] = {
        {"Ctrl+Z", z(Qt::ControlModifier), true, ExecutionInstruction::haltExecution, ExecutionInstruction::continueExecution},
        {"Ctrl+Z with nothing to undo", z(Qt::ControlModifier), false, ExecutionInstruction::blocked, ExecutionInstruction::continueExecution},
        {"Ctrl+Shift+Z", z(Qt::ControlModifier | Qt::ShiftModifier), true, ExecutionInstruction::continueExecution, ExecutionInstruction::haltExecution},
        {"Shift+Z", z(Qt::ShiftModifier), true, ExecutionInstruction::continueExecution, ExecutionInstruction::continueExecution},
        {"release", release, true, ExecutionInstruction::continueExecution, ExecutionInstruction::continueExecution},
    };
    for (const auto& c : cases) {
        // Set before the actions run, since the callback reads it during the call.
        f.undoResult = c.undoResult;
        EXPECT_EQ(actions[0](context, c.event), c.undo) << c.name;
        EXPECT_EQ(actions[1](context, c.event), c.redo) << c.name;
    }
    // The two Ctrl+Z presses both call onUndo, the one with nothing to undo included; the other
    // events do not reach it.
    EXPECT_EQ(f.undos, 2);
    EXPECT_EQ(f.redos, 1);
    EXPECT_TRUE(hasBreadcrumb(*f.errors, "Shortcut triggered undo"));
}

}  // namespace realtime_editor_controller_test
}  // namespace quillane
