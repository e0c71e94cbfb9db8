/*
 * Runs the attachment and sublist commands through a real editor with a faked page, and checks the
 * resulting document, the logged events and the calls that reach the page. Commands change the
 * document and log events; the reactions added by the rig answer those events by picking and
 * uploading files or by creating and deleting attachments, lists and tasks. The shared call list
 * records these in order. File picking runs as a coroutine, so tests of that flow settle the event
 * loop before they look at the result.
 */
#include "kit/async/completer.h"
#include "kit/editor/model/delete_requests.h"
#include "kit/editor/model/edit_context.h"
#include "ui/quillane/business_logic/attachments/services/file_selector_service.h"
#include "ui/quillane/ui/document/editor/attachment/attachment_node.h"
#include "ui/quillane/ui/document/editor/commands/editor_events.h"
#include "ui/quillane/ui/document/editor/integrations/tests/task_line_rig.h"
#include "ui/quillane/ui/document/editor/sublist/sublist_node.h"
#include "ui/quillane/ui/document/editor/task_item/task_reactions.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace quillane {
namespace embed_commands_test {

using namespace task_line_testing;

NodePtr attachment(const char* id, const char* attachmentId) {
    return std::make_shared<AttachmentNode>(QString::fromUtf8(id), QString::fromUtf8(attachmentId));
}
NodePtr sublist(const char* id, const char* sublistId) { return std::make_shared<SublistNode>(QString::fromUtf8(id), QString::fromUtf8(sublistId)); }

// The page picks a file or none (the user cancelled) and its upload succeeds or fails.
struct EmbedRig : TaskLineRig {
    EmbedRig(std::vector<NodePtr> nodes, std::optional<DocumentSelection> selection = {}) : TaskLineRig(std::move(nodes), std::move(selection)) {
        // Reads `picked` when the page is asked, not when the rig is built, so a test can set it
        // after construction. The call is noted before the answer, so a cancelled pick is recorded
        // too.
        page->pickAttachment = [this](FileType type) -> QCoro::Task<std::shared_ptr<AttachmentSource>> {
            calls->add(type == FileType::image ? QStringLiteral("pick image") : QStringLiteral("pick any"));
            co_return picked;
        };
        // Nothing is transferred. A failure is reported through onFailed before the coroutine
        // ends, and an upload that succeeds just returns.
        page->uploadAttachment = [this](std::shared_ptr<AttachmentSource>, QString id, std::function<void()>,
                                        std::function<void()> onFailed) -> QCoro::Task<> {
            calls->add(QStringLiteral("upload ") + id);
            if (uploadFails) onFailed();
            co_return;
        };
        // These turn logged events into page calls. Without them the commands would still change
        // the document, but the call list would miss the picks, uploads and deletions that the
        // tests look for.
        fixture.editor->prependReactions({std::make_shared<UploadAttachmentReaction>(page),
                                          std::make_shared<MaybeDeleteAttachmentsReaction>(page->deleteAttachment),
                                          std::make_shared<TaskEditReaction>(page),
                                          std::make_shared<CreateSublistReaction>(page->createSublist),
                                          std::make_shared<MaybeDeleteSublistsReaction>(page->deleteSublist)});
    }
    // Lets the upload flows that the reactions start run to their end.
    void settle() { QCoreApplication::processEvents(); }

    // Null stands for a cancelled pick, which makes cancelling the default.
    std::shared_ptr<AttachmentSource> picked;
    bool uploadFails = false;
};

// A chosen file; the page's upload is recorded, not run.
std::shared_ptr<AttachmentSource> aFile() {
    // The stream is empty although the size says 3, which is fine here because the rig's upload
    // never reads it.
    return std::make_shared<AttachmentSource>(QStringLiteral("photo.png"), 3, [] {}, kit::Stream<QByteArray>());
}

// A new attachment line of its own (the block-type menu's item), replacing no line.
struct NewAttachmentLineCommand : EditCommand {
    void execute(EditContext& context, CommandExecutor& executor) const override {
        // The index matches the one in the insert event below, which has to tell where the node
        // really went.
        context.document().insertNodeAt(0, std::make_shared<AttachmentNode>(QStringLiteral("n9"), QStringLiteral("att-9")));
        // The added event is what starts the file pick. Its null last argument means there is no
        // earlier line to bring back if no file is chosen.
        executor.logChanges({documentEdit(std::make_shared<NodeInsertedEvent>(QStringLiteral("n9"), 0)),
                             documentEdit(std::make_shared<AttachmentNodeAddedEvent>(QStringLiteral("n9"), QStringLiteral("att-9"), true, nullptr))});
    }
};

TEST(AttachmentCommandsTest, RemovingDeletesTheAttachmentAndNeverEmptiesTheDocument) {
    EmbedRig two({paragraph("p", "a"), attachment("n1", "att-1")});
    // Another line remains, so this one is simply removed, and the page is told to delete its
    // attachment.
    two.execute(std::make_shared<RemoveAttachmentRequest>(QStringLiteral("n1")));
    EXPECT_EQ(two.document(), QStringLiteral("P p 'a'"));
    EXPECT_EQ(two.calls->list, QStringList{"delete attachment att-1"});

    EmbedRig only({attachment("n1", "att-1")});
    only.execute(std::make_shared<RemoveAttachmentRequest>(QStringLiteral("n1")));
    // The paragraph takes over the id "n1", so whatever refers to the line by its id still finds
    // it.
    EXPECT_EQ(only.document(), QStringLiteral("P n1 ''"));
    // The conversion comes first and the node change second. No removal event is logged, so the
    // attachment's deletion below must follow from the conversion.
    EXPECT_EQ(only.lastEvents(), (QStringList{"AttachmentConvertedToNodeEvent{nodeId: n1, attachmentId: att-1} <RemoveAttachmentCommand>",
                                              "NC n1 <RemoveAttachmentCommand>"}));
    EXPECT_EQ(only.calls->list, QStringList{"delete attachment att-1"});
}

TEST(AttachmentCommandsTest, ADropAddsALineAtItsIndexAndARemoteRemovalDeletesNothing) {
    EmbedRig rig({paragraph("p", "a"), paragraph("q", "b")});
    // Index 1 puts the new line between "p" and "q".
    rig.execute(std::make_shared<AddNewAttachmentRequest>(QStringLiteral("att-9"), 1));
    ASSERT_EQ(rig.fixture.document->nodeCount(), 3);
    const auto added = std::dynamic_pointer_cast<const AttachmentNode>(rig.fixture.document->nodeAt(1));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->attachmentId(), QStringLiteral("att-9"));
    // The node id is generated, so the expected event is built from the node found. There is no
    // event asking for a file, as the dropped attachment already has its id.
    EXPECT_EQ(rig.lastEvents(), QStringList{QStringLiteral("NI %1@1 <AddNewAttachmentCommand>").arg(added->id())});
    // Plays a removal that arrives from elsewhere. Whoever removed the line has the attachment to
    // deal with, so a second deletion from here would be wrong.
    rig.mirrorRemoval(added->id().toUtf8().constData());
    EXPECT_EQ(rig.fixture.document->nodeCount(), 2);
    // Covers both steps: neither the drop nor the mirrored removal called the page.
    EXPECT_TRUE(rig.calls->list.isEmpty());
}

TEST(AttachmentCommandsTest, ALineTurnedImageComesBackWhenNoFileIsChosenOrTheUploadFails) {
    struct Case {
        const char* name;
        bool chosen;
        bool fails;
        QStringList calls;
    };
    // Converting the task line deletes its task at once, before any file is picked. Both ways to
    // fail must therefore end by undeleting it, and a finished upload must not.
    const std::vector<Case> cases = {
        {"cancelled", false, false, {"delete task-n1 <menu>", "pick image", "undelete task-n1"}},
        {"upload failed", true, true, {"delete task-n1 <menu>", "pick image", "upload new", "undelete task-n1"}},
        {"uploaded", true, false, {"delete task-n1 <menu>", "pick image", "upload new"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmbedRig rig({paragraph("p", "a"), line({"n1", "Photo"})}, caret("n1", 2));
        // The answers are set before execute, because the conversion itself starts the flow that
        // reads them.
        if (c.chosen) rig.picked = aFile();
        rig.uploadFails = c.fails;
        rig.execute(std::make_shared<ConvertNodeRequest>(QStringLiteral("n1"), BlockType::image, std::nullopt, QStringLiteral("menu")));
        rig.settle();
        QStringList calls = rig.calls->list;
        // The attachment's id is generated, so it is replaced by "new" before the lists are
        // compared.
        for (auto& call : calls)
            if (call.startsWith(QStringLiteral("upload "))) call = QStringLiteral("upload new");
        EXPECT_EQ(calls, c.calls);
        // The expected calls decide this: a task is undeleted exactly when its line should be back
        // in the document.
        const bool restored = c.calls.contains("undelete task-n1");
        EXPECT_EQ(rig.taskLine("n1") != nullptr, restored);
        if (restored) {
            // The caret was at 2 in "n1", the node that was swapped out and back, and it is
            // expected to be cleared, not carried over.
            EXPECT_FALSE(rig.fixture.composer->selection()) << "the selection stood in the restored line";
        }
    }
}

TEST(AttachmentCommandsTest, ANewAttachmentLineStaysWhenNoFileIsChosenAConvertedParagraphComesBack) {
    EmbedRig added({paragraph("p", "")}, caret("p", 0));
    // The command runs directly on the executor, with no request, as there is no earlier line to
    // convert.
    added.fixture.editor->commandExecutor().executeCommand(std::make_shared<NewAttachmentLineCommand>());
    added.settle();
    // Cancelling leaves the line in place: it replaced nothing, so there is nothing to go back to.
    EXPECT_TRUE(std::dynamic_pointer_cast<const AttachmentNode>(added.fixture.document->nodeById(QStringLiteral("n9"))));
    EXPECT_EQ(added.calls->list, QStringList{"pick image"});

    EmbedRig converted({paragraph("p", "a"), paragraph("q", "")}, caret("q", 0));
    converted.execute(std::make_shared<ConvertNodeRequest>(QStringLiteral("q"), BlockType::attachment, std::nullopt, QStringLiteral("menu")));
    converted.settle();
    // Here the cancelled pick turns "q" back into the empty paragraph it was, under the same id.
    EXPECT_EQ(converted.document(), QStringLiteral("P p 'a' | P q ''"));
    // A paragraph has no task behind it, so no delete or undelete call surrounds the pick, unlike
    // with the task line above.
    EXPECT_EQ(converted.calls->list, QStringList{"pick any"});
}

TEST(SublistCommandsTest, RemovingDeletesTheListARemoteRemovalDoesNot) {
    EmbedRig two({paragraph("p", "a"), sublist("n1", "list-1"), sublist("n2", "list-2")});
    // The two removals differ in where they come from: "n1" goes by a local request, "n2" by a
    // mirrored change. Both lines disappear, but just list-1 is deleted.
    two.execute(std::make_shared<RemoveSublistRequest>(QStringLiteral("n1")));
    two.mirrorRemoval("n2");
    EXPECT_EQ(two.document(), QStringLiteral("P p 'a'"));
    EXPECT_EQ(two.calls->list, QStringList{"delete sublist list-1 <MaybeDeleteSublistsReaction/_onNodeRemovedEvent>"});

    EmbedRig only({sublist("n1", "list-1")});
    only.execute(std::make_shared<RemoveSublistRequest>(QStringLiteral("n1")));
    EXPECT_EQ(only.document(), QStringLiteral("P n1 ''"));
    // The sole line is converted, not removed, so the deletion comes from the conversion handler,
    // and its origin names that one instead of the removal handler.
    EXPECT_EQ(only.calls->list, QStringList{"delete sublist list-1 <MaybeDeleteSublistsReaction/_onSublistConvertedToNodeEvent>"});
}

TEST(SublistCommandsTest, ANewSublistIsTitledWithItsLineLessOneOpenCommand) {
    // Marks the characters of a slash command that is still being typed; both ends are inclusive.
    const auto slash = [](int start, int end) {
        return AttributionSpan{std::make_shared<NamedAttribution>(QStringLiteral("tag-composing-/")), start, end};
    };
    struct Case {
        const char* name;
        NodePtr line;
        const char* created;
    };
    // Cutting 5 to 8, "/sub", out of "Trip /sub plan" leaves the spaces on both sides, hence the
    // two in 'Trip  plan'. With two open commands neither is cut and the text is used whole. A
    // line without text gives no title, recorded as "none".
    const std::vector<Case> cases = {
        {"one open command", paragraph("n1", "Trip /sub plan", {slash(5, 8)}), "create sublist new 'Trip  plan'"},
        {"two commands", paragraph("n1", "/a /b", {slash(0, 1), slash(3, 4)}), "create sublist new '/a /b'"},
        {"no command", paragraph("n1", "Groceries"), "create sublist new 'Groceries'"},
        {"not a text line", attachment("n1", "att-1"), "create sublist new none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmbedRig rig({c.line, paragraph("p", "")});
        rig.execute(std::make_shared<ConvertNodeRequest>(QStringLiteral("n1"), BlockType::sublist, std::nullopt, QStringLiteral("menu")));
        QStringList calls = rig.calls->list;
        // Converting the attachment line also deletes its attachment. That call isn't what this
        // test is about, so it is dropped before the count.
        calls.removeIf([](const QString& call) { return call.startsWith(QStringLiteral("delete attachment")); });
        ASSERT_EQ(calls.size(), 1);
        // The new line keeps the id "n1" of the one it replaced, and from it the test learns the
        // generated list id.
        const auto line = std::dynamic_pointer_cast<const SublistNode>(rig.fixture.document->nodeById(QStringLiteral("n1")));
        ASSERT_TRUE(line);
        // Swaps the generated id for "new", which also proves that the list created on the page is
        // the one the line points to.
        EXPECT_EQ(calls.front().replace(line->sublistId(), QStringLiteral("new")), QString::fromUtf8(c.created));
    }
}

}  // namespace embed_commands_test
}  // namespace quillane
