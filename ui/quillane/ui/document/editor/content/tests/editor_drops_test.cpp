// Drops onto the list editor: which drags may land, where they land among the lines, and what
// each drop does, over the assembled editor and a page that records its calls.

#include "ui/quillane/ui/document/editor/content/editor_drops.h"
#include "ui/quillane/ui/document/editor/block_type_selection/block_type_display.h"
#include "ui/quillane/ui/document/editor/content/tests/fixed_line_layout.h"

#include "kit/async/exception.h"
#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/tests/editor_fixture.h"
#include "ui/quillane/business_logic/attachments/attachment_source.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/ui/document/editor/assembly/create_zyn_document_editor.h"
#include "ui/quillane/ui/document/editor/attachment/attachment_node.h"
#include "ui/quillane/ui/document/editor/serialization/document_serializer.h"
#include "ui/quillane/ui/document/editor/sublist/sublist_node.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"

#include <QCoreApplication>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace quillane {
namespace editor_drops_test {

using namespace kit::editor;
using namespace kit::editor::testing;

// Drops are checked at two levels. The first two tests call the free functions that decide whether
// a drag may land, which place it gets and which index follows, with a fixed layout in place of
// widgets. The fixture then assembles a real editor over four lines and hands drops to
// performEditorDrop or addNewLine. Changes inside the list show in the order of the node ids,
// while work meant for the page shows as text in `calls`, written by the callbacks that SetUp
// installs. Failures that are reported rather than thrown end up in RecordingErrors.
NodePtr task(const char* id, const char* taskId) {
    TaskItemFields fields;
    fields.taskId = QString::fromUtf8(taskId);
    return std::make_shared<TaskItemNode>(QString::fromUtf8(id), fields, AttributedText(QString::fromUtf8(id)));
}

// The data is written to mime form and read back, so each test also passes through the encoding of
// a local drag. The mime object ends with this function, so the DropData must hold what it needs
// by itself.
DropData local(const LocalDragData& data) {
    QMimeData mime;
    writeLocalDragData(mime, data);
    return DropData::fromDropSession(MimeDataDropSession(mime));
}

// Only file URLs are set and no local drag data, which is what sets these drops apart from the
// ones made by `local`.
DropData files(const QStringList& paths) {
    QMimeData mime;
    QList<QUrl> urls;
    for (const auto& path : paths) urls << QUrl::fromLocalFile(path);
    mime.setUrls(urls);
    return DropData::fromDropSession(MimeDataDropSession(mime));
}

// Keeps the messages of logged exceptions and lets every other call finish at once, so that a test
// can tell a reported failure from a drop that quietly did nothing.
class RecordingErrors final : public ErrorReportingService {
public:
    QStringList messages;
    QCoro::Task<> init() override { co_return; }
    QCoro::Task<> setUserIdentifier(QString) override { co_return; }
    QCoro::Task<> clearUserIdentifier() override { co_return; }
    QCoro::Task<> setContext(QString, kit::Json) override { co_return; }
    QCoro::Task<> addBreadcrumb(Breadcrumb) override { co_return; }
    // An exception_ptr can be looked into only by throwing it again. The coroutine starts when
    // called and has nothing to wait for, so the message is in the list as soon as the call
    // returns. An exception that is no kit::Exception is not recorded but leaves through the task.
    QCoro::Task<> logException(std::exception_ptr error, QString, QStringList) override {
        try {
            std::rethrow_exception(error);
        } catch (const kit::Exception& e) {
            messages << e.message();
        }
        co_return;
    }
    QCoro::Task<> logWarning(QString, QStringList) override { co_return; }
};

// Which drags may land on a list's editor and on a task's notes.
TEST(EditorDropsTest, WhichDragsMayLand) {
    // The ids matter as much as the kinds: the refused rows below drag the task "T" and the list
    // "L" onto these very targets, and the rows with "U" and "M" differ only in the id.
    const auto list = DocumentIdentifier::document(QStringLiteral("L"));
    const auto notes = DocumentIdentifier::task(QStringLiteral("T"));
    const auto line = DraggedDocumentNode::fromJson(DocumentSerializer::serializeNode(paragraph("p", "x")));
    struct Case {
        const char* what;
        DropData data;
        DocumentIdentifier target;
        bool lands;
    };
    // Dropping something onto itself is refused by id, a list onto notes by the kind of target,
    // and a sidebar group or empty data by what is dragged. A task coming from Today may land on
    // the list, since its location does not bar it.
    const Case cases[] = {
        {"a task onto its own notes", local(LocalDragData::task(TaskLocation::document("L"), "T")), notes, false},
        {"a task onto other notes", local(LocalDragData::task(TaskLocation::document("L"), "U")), notes, true},
        {"a task onto a list", local(LocalDragData::task(TaskLocation::quillane(QuillaneType::today), "T")), list, true},
        {"a list onto itself", local(LocalDragData::document(DocumentLocation::allLists(), "L")), list, false},
        {"a list onto another list", local(LocalDragData::document(DocumentLocation::allLists(), "M")), list, true},
        {"a list onto a task's notes", local(LocalDragData::document(DocumentLocation::allLists(), "M")), notes, false},
        {"a line", local(LocalDragData::documentNode(DocumentNodeLocation::document("M"), line)), list, true},
        {"a new line", local(LocalDragData::newDocumentNode(BlockType::heading2)), notes, true},
        {"a sidebar group", local(LocalDragData::sidebarGroup("g")), list, false},
        {"a file from another program", files({"/tmp/a.png"}), notes, true},
        {"nothing", DropData::fromDropSession(MimeDataDropSession(QMimeData())), list, false},
    };
    for (const auto& c : cases) EXPECT_EQ(canDropOnEditor(c.data, c.target), c.lands) << c.what;
}

// Where a drop lands: the top boundary, the lines' halves, the bottom boundary; the index a
// moved line takes.
TEST(EditorDropsTest, PlacesAndIndexes) {
    // The lines are 20 high and start at 10, so "a" spans 10 to 30, "b" 30 to 50 and "c" 50 to 70.
    const MutableDocument document({paragraph("a", "1"), paragraph("b", "2"), paragraph("c", "3")});
    const testing::FixedLineLayout layout(document, 10);
    // The boundaries stand 1 outside the lines: 10 - 1 = 9 above and 70 + 1 = 71 below.
    EXPECT_EQ(dropAnchorSentinels(document, layout), (DropAnchorSentinels{9.0, 71.0}));
    const MutableDocument one({paragraph("a", "1")});
    const testing::FixedLineLayout single(one, 10);
    // One line: two boundaries, 2 apart plus its height.
    EXPECT_EQ(dropAnchorSentinels(one, single), (DropAnchorSentinels{9.0, 31.0}));
    const MutableDocument empty(std::vector<NodePtr>{});
    const testing::FixedLineLayout none(empty, 10);
    EXPECT_EQ(dropAnchorSentinels(empty, none), (DropAnchorSentinels{0.0, 0.0}));
    // Without lines both boundaries fall on 0 and a single anchor is left, so an empty document
    // still offers a place to drop.
    EXPECT_EQ(editorDropAnchors(empty, none, [](const QString&) { return true; }).size(), 1u);

    const auto anchors = editorDropAnchors(document, layout, [](const QString&) { return true; });
    // Three lines and the two boundaries make five anchors.
    ASSERT_EQ(anchors.size(), 5u);
    struct At {
        double y;
        std::optional<QString> after;
    };
    // The upper half of a line means after the line before it, the lower half after the line
    // itself. So 12 is in the upper half of "a" and gives no line, 25 is in its lower half and
    // gives "a", 32 is in the upper half of "b" and still gives "a", and 45 gives "b". Points
    // beyond either end, such as 0 and 200, take the nearest end.
    for (const At& at : {At{0, std::nullopt}, At{12, std::nullopt}, At{25, "a"}, At{32, "a"}, At{45, "b"}, At{69, "c"}, At{200, "c"}}) {
        const auto place = dropPlaceFor(anchors, at.y);
        ASSERT_TRUE(place) << at.y;
        EXPECT_EQ(place->dropAfter, at.after) << at.y;
    }
    // The index is that of the gap, counted while the dragged line is still in place: 0 at the
    // top, and one past "b", which is at 1, gives 2.
    EXPECT_EQ(dropTargetIndex(document, std::nullopt), 0);
    EXPECT_EQ(dropTargetIndex(document, QStringLiteral("b")), 2);
    // Moved down the line frees its place; moved up it takes the target.
    struct Move {
        int from, target, to;
    };
    // Taking the line out shifts everything after it up by one, so a target beyond `from` loses
    // one: from 0 to gap 2 ends at 1. From 0 to gap 1 is the gap right below the line itself,
    // which leaves it at 0.
    for (const Move& m : {Move{0, 2, 1}, Move{0, 1, 0}, Move{2, 0, 0}, Move{1, 3, 2}, Move{2, 1, 1}})
        EXPECT_EQ(reorderedIndex(m.from, m.target), m.to) << m.from << " to " << m.target;
}

// The assembled editor over a list, with a page that records the drops it is asked to carry out.
class EditorDropsOnTheEditorTest : public ::testing::Test {
protected:
    std::shared_ptr<MutableDocument> document;
    std::shared_ptr<DocumentComposer> composer = std::make_shared<DocumentComposer>();
    std::shared_ptr<ZynDocumentEditorIntegrations> page = std::make_shared<ZynDocumentEditorIntegrations>();
    std::shared_ptr<RecordingErrors> errors = std::make_shared<RecordingErrors>();
    std::unique_ptr<Editor> editor;
    QStringList calls;
    // Read by context(), so a test that wants another target sets it before asking for a context.
    DocumentIdentifier here = DocumentIdentifier::document(QStringLiteral("L"));

    // The page's callbacks are in place before open() hands the page to the editor. Each one
    // writes its arguments as one line of text, so a test can compare kinds, ids, indexes and the
    // order of calls in one go.
    void SetUp() override {
        page->moveTaskFromBox = [this](QString box, DocumentIdentifier target, QString taskId, int index) {
            // The call with three strings fills %1 to %3 in one pass, and the index then takes the
            // remaining %4.
            calls << QStringLiteral("from box %1 to %2: %3 at %4").arg(box, target.id(), taskId).arg(index);
        };
        page->moveTaskInFromAnotherDocument = [this](DocumentIdentifier source, QString taskId, int index) {
            // The source's type is written too, since a task can come from a list or from another
            // task's notes.
            calls << QStringLiteral("from %1 %2: %3 at %4").arg(source.type(), source.id(), taskId).arg(index);
        };
        page->addTaskToDocument = [this](DocumentIdentifier target, QString taskId, int index) {
            calls << QStringLiteral("add to %1: %2 at %3").arg(target.id(), taskId).arg(index);
        };
        // Only the id "deep" is refused. A missing id compares unequal to it and is allowed.
        page->mayAddSublist = [](std::optional<QString> id) { return id != QStringLiteral("deep"); };
        page->moveSublistToOtherDocument = [this](QString sublistId, QString parent, std::optional<int> index) {
            // A missing index is written as -1, so it can't be mistaken for a drop at the top.
            calls << QStringLiteral("sublist %1 into %2 at %3").arg(sublistId, parent).arg(index.value_or(-1));
        };
        page->moveNodeInFromAnotherDocument = [this](NodePtr node, DocumentIdentifier source, DocumentIdentifier, int index) {
            calls << QStringLiteral("line %1 from %2 at %3").arg(node->id(), source.id()).arg(index);
        };
        page->moveAttachmentNodeIn = [this](NodePtr node, DocumentIdentifier source, DocumentIdentifier, int index) {
            calls << QStringLiteral("attachment %1 from %2 at %3").arg(node->id(), source.id()).arg(index);
        };
        // Stands in for an upload that succeeds at once: it never suspends, reports the creation
        // through the first callback and leaves the second one uncalled.
        page->uploadAttachment = [this](std::shared_ptr<AttachmentSource>, QString attachmentId, std::function<void()> onCreated,
                                        std::function<void()>) -> QCoro::Task<> {
            calls << QStringLiteral("upload");
            // Noted before onCreated runs, so `created` keeps the ids in the order of the uploads,
            // wherever their lines end up.
            created << attachmentId;
            onCreated();
            co_return;
        };
        // Node ids and the ids of what the nodes show differ on purpose: drops name the task "ta"
        // or the list "S", while order() answers with "a" and "s".
        open({task("a", "ta"), task("b", "tb"), paragraph("p", "note"), std::make_shared<SublistNode>(QStringLiteral("s"), QStringLiteral("S"))});
    }
    // Replaces the document and the editor together, so a test can start again with other lines.
    // The composer and the page stay the same.
    void open(std::vector<NodePtr> nodes) {
        document = std::make_shared<MutableDocument>(std::move(nodes));
        editor = createZynDocumentEditor(composer, document, {nullptr, page, nullptr, {}});
    }
    // The context holds a plain pointer to the current editor, so one taken before open() must not
    // be used after it.
    EditorDropContext context() {
        EditorDropContext c;
        c.documentId = here;
        c.integrations = page;
        c.editor = editor.get();
        c.errorReporting = errors;
        return c;
    }
    QStringList order() const {
        QStringList ids;
        for (int i = 0; i < document->nodeCount(); ++i) ids << document->nodeAt(i)->id();
        return ids;
    }
    QStringList created;
};

// A task of this list dropped below the next line moves down one; dropped at the top it goes first.
TEST_F(EditorDropsOnTheEditorTest, ALineOfThisListMovesToTheDropPlace) {
    const auto fromHere = local(LocalDragData::task(TaskLocation::document("L"), "ta"));
    // "a" is at 0 and the gap below "b" is 2, so with its own place freed the line ends at 1.
    performEditorDrop(context(), fromHere, DropOperation::move, QStringLiteral("b"));
    EXPECT_EQ(order(), (QStringList{"b", "a", "p", "s"}));
    performEditorDrop(context(), fromHere, DropOperation::move, std::nullopt);
    EXPECT_EQ(order(), (QStringList{"a", "b", "p", "s"}));
    // A paragraph by itself, a sublist by its list.
    const auto line = local(LocalDragData::documentNode(DocumentNodeLocation::document("L"),
                                                        DraggedDocumentNode::fromJson(DocumentSerializer::serializeNode(document->nodeById("p")))));
    performEditorDrop(context(), line, DropOperation::move, std::nullopt);
    EXPECT_EQ(order(), (QStringList{"p", "a", "b", "s"}));
    // The sublist is found by the id of its list, "S". The gap below "p" is 1, and as the line
    // comes from 3, further down, it takes that index unchanged.
    performEditorDrop(context(), local(LocalDragData::document(DocumentLocation::document("L"), "S")), DropOperation::move, QStringLiteral("p"));
    EXPECT_EQ(order(), (QStringList{"p", "s", "a", "b"}));
    // A copy of a line of this list changes nothing; nor does a task of this list it does not hold.
    performEditorDrop(context(), fromHere, DropOperation::copy, QStringLiteral("b"));
    EXPECT_EQ(order(), (QStringList{"p", "s", "a", "b"}));
    // Checked before the next drop, so the one message expected further down can only come from
    // the task that is not in the list.
    EXPECT_TRUE(errors->messages.isEmpty());
    performEditorDrop(context(), local(LocalDragData::task(TaskLocation::document("L"), "gone")), DropOperation::move, QStringLiteral("b"));
    EXPECT_EQ(order(), (QStringList{"p", "s", "a", "b"}));
    EXPECT_EQ(errors->messages, QStringList{kCannotReorderMessage});
    // Moves within the list are done by the editor alone, and the page hears of none of them.
    EXPECT_TRUE(calls.isEmpty()) << calls.join("; ").toStdString();
}

// Tasks, lists and lines of elsewhere go to the page with the drop's index; a task the list
// already shows is also moved there.
TEST_F(EditorDropsOnTheEditorTest, DropsFromElsewhereGoToThePage) {
    // The gap below "a", at 0, is index 1, and this is what the page is told.
    performEditorDrop(context(), local(LocalDragData::task(TaskLocation::box(BoxIdentifier::inbox), "x")), DropOperation::move, QStringLiteral("a"));
    performEditorDrop(context(), local(LocalDragData::task(TaskLocation::document("M"), "y")), DropOperation::copy, std::nullopt);
    performEditorDrop(context(), local(LocalDragData::task(TaskLocation::task("P"), "z")), DropOperation::move, QStringLiteral("p"));
    // From Today, a task this list shows already: added, and its line moved to the drop place.
    performEditorDrop(context(), local(LocalDragData::task(TaskLocation::quillane(QuillaneType::today), "ta")), DropOperation::move, QStringLiteral("p"));
    // The page is asked to add the task at gap 3, and the line, coming from 0, then settles at 2.
    // The later drops below "b" count from this new order, where "b" is at 0, and therefore carry
    // index 1.
    EXPECT_EQ(order(), (QStringList{"b", "p", "a", "s"}));
    performEditorDrop(context(), local(LocalDragData::document(DocumentLocation::allLists(), "M")), DropOperation::move, std::nullopt);
    // A list the page refuses, and a list copied, move nothing.
    performEditorDrop(context(), local(LocalDragData::document(DocumentLocation::allLists(), "deep")), DropOperation::move, std::nullopt);
    performEditorDrop(context(), local(LocalDragData::document(DocumentLocation::allLists(), "N")), DropOperation::copy, std::nullopt);
    const auto line = [](NodePtr node) {
        // The location names the notes of task "Q", not the list under test, so these lines are
        // handed to the page instead of being looked for in the document.
        return local(LocalDragData::documentNode(DocumentNodeLocation::task("Q"), DraggedDocumentNode::fromJson(DocumentSerializer::serializeNode(node))));
    };
    performEditorDrop(context(), line(paragraph("q", "x")), DropOperation::move, QStringLiteral("b"));
    performEditorDrop(context(), line(std::make_shared<AttachmentNode>(QStringLiteral("f"), QStringLiteral("att"))), DropOperation::copy, QStringLiteral("b"));
    // Nine drops give seven calls, as the refused list "deep" and the copied list "N" leave no
    // trace. Attachment lines go through a callback of their own, apart from the other lines.
    EXPECT_EQ(calls, (QStringList{"from box inbox to L: x at 1", "from document M: y at 0", "from task P: z at 3", "add to L: ta at 3",
                                  "sublist M into L at 0", "line q from Q at 1", "attachment f from Q at 1"}));
}

// A new line of a block type at the top (the details' bottom bar): before the first line, of that
// type, the caret asked into it when it takes text; a make line becomes a prompt there; nothing
// in an empty document, nothing for talk.
TEST_F(EditorDropsOnTheEditorTest, ANewLineAtTheTopComesBeforeTheFirstLine) {
    EditorDropContext c = context();
    int focused = 0;
    QList<int> prompts;
    c.requestFocus = [&focused] { ++focused; };
    c.insertMakeNode = [&prompts](int index) { prompts << index; };
    int made = 0;
    // Counted ids make the new lines predictable, so order() can name them.
    c.newNodeId = [&made] { return QStringLiteral("n%1").arg(++made); };
    addNewLine(c, BlockType::heading1, std::nullopt);
    EXPECT_EQ(order(), (QStringList{"n1", "a", "b", "p", "s"}));
    EXPECT_EQ(blockTypeFromDocumentNode(*document->nodeAt(0)), BlockType::heading1);
    EXPECT_EQ(focused, 1);
    addNewLine(c, BlockType::divider, std::nullopt);
    EXPECT_EQ(order().first(), "n2");
    EXPECT_EQ(blockTypeFromDocumentNode(*document->nodeAt(0)), BlockType::divider);
    EXPECT_EQ(focused, 1) << "a divider takes no text";
    addNewLine(c, BlockType::make, std::nullopt);
    // The make line goes to the callback with index 0 and adds no node by itself.
    EXPECT_EQ(prompts, QList<int>{0});
    addNewLine(c, BlockType::talk, std::nullopt);
    // The four lines plus the heading and the divider make six, so neither make nor talk has added
    // one.
    EXPECT_EQ(document->nodeCount(), 6);
    open({});
    // open() has replaced the editor, so the context is taken anew. That also drops the hooks set
    // above, and newNodeId has to be set again.
    c = context();
    c.newNodeId = [&made] { return QStringLiteral("n%1").arg(++made); };
    addNewLine(c, BlockType::paragraph, std::nullopt);
    EXPECT_EQ(document->nodeCount(), 0) << "nothing to stand before";
}

// Files from another program upload, each becoming an attachment line at the drop's index.
TEST_F(EditorDropsOnTheEditorTest, DroppedFilesUploadAsAttachmentLines) {
    // The folder is deleted with this object, so it must live until the uploads are through.
    QTemporaryDir folder;
    QStringList paths;
    for (const char* name : {"a.txt", "b.txt"}) {
        // Each file is closed at the end of its turn of the loop, so its content is written before
        // the drop names its path.
        QFile file(folder.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        paths << file.fileName();
    }
    performEditorDrop(context(), files(paths), DropOperation::copy, QStringLiteral("a"));
    // The uploads may need the event loop to go on. The limit of 50 rounds makes a missing upload
    // fail the test instead of hanging it.
    for (int i = 0; i < 50 && created.size() < 2; ++i) QCoreApplication::processEvents();
    // ASSERT, because created[0] and created[1] are read below.
    ASSERT_EQ(created.size(), 2) << calls.join("; ").toStdString();
    QStringList attachments;
    for (int i = 0; i < document->nodeCount(); ++i)
        if (const auto* node = dynamic_cast<const AttachmentNode*>(document->nodeAt(i).get())) attachments << QString::number(i) + node->attachmentId();
    // Both at index 1: the later one stands above the earlier.
    EXPECT_EQ(attachments, (QStringList{"1" + created[1], "2" + created[0]})) << attachments.join(" ").toStdString();
    EXPECT_EQ(calls, (QStringList{"upload", "upload"}));
}

// A list dropped onto a task's notes is refused by the drop itself too.
TEST_F(EditorDropsOnTheEditorTest, AListIntoATasksNotesFails) {
    // Set before context() is called, so the drop's target is the notes of "T".
    here = DocumentIdentifier::task(QStringLiteral("T"));
    try {
        performEditorDrop(context(), local(LocalDragData::document(DocumentLocation::allLists(), "M")), DropOperation::move, std::nullopt);
        // Reached only when the drop returns normally. An exception of another type is not caught
        // here and fails the test as well.
        ADD_FAILURE() << "no error";
    } catch (const kit::StateError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot move document M into task T."));
    }
    // The refusal comes before the page is asked for anything.
    EXPECT_TRUE(calls.isEmpty());
}

}  // namespace editor_drops_test
}  // namespace quillane
