/*
 * Runs typed text and single requests through a fully assembled editor and checks the lines,
 * events and page calls that come out. Each test builds a Rig, whose page callbacks write into the
 * rig's own fields and whose listener stores every transaction. Typing goes in character by
 * character, and the document is compared as a list of short strings, one per line. To see which
 * command a request gets, the rig walks the editor's handlers itself and runs nothing.
 */
#include "ui/quillane/ui/document/editor/assembly/create_zyn_document_editor.h"

#include "kit/async/exception.h"
#include "kit/editor/model/delete_requests.h"
#include "kit/editor/model/newline_requests.h"
#include "kit/editor/model/tests/editor_fixture.h"
#include "kit/editor/model/text_requests.h"
#include "ui/quillane/ui/document/editor/commands/task_item_node_update_handler.h"
#include "ui/quillane/ui/document/editor/conversion/add_new_item_command.h"
#include "ui/quillane/ui/document/editor/conversion/convert_node_command.h"
#include "ui/quillane/ui/document/editor/conversion/convert_node_request.h"
#include "ui/quillane/ui/document/editor/divider/divider_node.h"
#include "ui/quillane/ui/document/editor/integrations/tests/task_line_rig.h"
#include "ui/quillane/ui/document/editor/sublist/sublist_node.h"
#include "ui/quillane/ui/document/editor/task_item/task_commands.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"
#include "ui/quillane/ui/document/editor/task_item/task_requests.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <typeinfo>

namespace quillane {
namespace create_zyn_document_editor_test {

using namespace kit::editor;
using namespace kit::editor::testing;

using task_line_testing::Calls;
using task_line_testing::RecordingHandler;

// The assembled editor over a document, with a page that records the tasks it is asked to
// create and answers conversions with `confirm`.
struct Rig {
    // The callbacks and the listener capture this, so a rig has to stay at the address where it
    // was built; the tests keep each one as a local and never move it.
    explicit Rig(std::vector<NodePtr> nodes, std::optional<DocumentSelection> selection = std::nullopt)
        : document(std::make_shared<MutableDocument>(std::move(nodes))), composer(std::make_shared<DocumentComposer>(std::move(selection))) {
        auto page = std::make_shared<ZynDocumentEditorIntegrations>();
        // An entry is the task id, a colon and the line's text: a task "task-1" reading "milk"
        // gives "task-1:milk".
        page->onTaskCreated = [this](TaskItemNodePtr line) { created << line->taskId() + QLatin1Char(':') + line->text().text(); };
        page->currentUserId = [] { return std::optional<QString>(QStringLiteral("me")); };
        page->authorIsCurrentUser = [](std::optional<QString> id) { return id == QStringLiteral("me"); };
        // The flag is read when the question comes, so a test can still change confirm after
        // construction.
        page->confirmNodeTypeConversion = [this](NodePtr) -> QCoro::Task<bool> { co_return confirm; };
        integrations = page;
        // The braces fill ZynDocumentEditorSetUp in declaration order: no error service, the page,
        // the recording handler, and an empty blockNodeConversion, which blocks nothing.
        editor = createZynDocumentEditor(composer, document, {nullptr, page, updates, {}});
        listening = editor->addListener([this](const EditEvents& events) { transactions.push_back(events); });
    }
    void type(const QString& text) {
        for (const QChar ch : text) {
            // Each character is its own request, as the shortcuts have to fire partway through the
            // text; "## Plan" makes seven.
            editor->execute(EditRequests{std::make_shared<InsertPlainTextAtCaretRequest>(QString(ch))});
            // Runs what Qt has queued before the next character goes in, so work that one
            // character leaves for the event loop isn't overtaken by the next.
            QCoreApplication::processEvents();
        }
    }
    // The kind of every line and its text, in order.
    QStringList lines() const {
        QStringList out;
        for (const auto& node : document->nodes()) {
            QString kind;
            // Classes that fix the kind are tested first; other nodes are named by their block
            // type's id, and a node without one counts as a paragraph.
            if (typeid(*node) == typeid(TaskItemNode)) kind = QStringLiteral("task");
            else if (typeid(*node) == typeid(DividerNode)) kind = QStringLiteral("divider");
            else if (const auto* item = dynamic_cast<const ListItemNode*>(node.get()))
                kind = item->itemType() == ListItemType::ordered ? QStringLiteral("ordered") : QStringLiteral("unordered");
            else if (node->blockType()) kind = node->blockType()->id();
            else kind = QStringLiteral("paragraph");
            // A text line keeps the space after its kind even when empty, so an empty paragraph
            // reads "paragraph " while a divider, which has no text, reads "divider".
            const auto* text = dynamic_cast<const TextNode*>(node.get());
            out << (text ? kind + QLatin1Char(' ') + text->text().text() : kind);
        }
        return out;
    }
    // The command the table answers `request` with, by class.
    QString commandFor(const EditRequest& request) const {
        // The first handler that returns a command wins. The command is never executed, so one rig
        // can be asked repeatedly without its document changing.
        for (const auto& handler : editor->requestHandlers()) {
            // typeid names differ between compilers, so the result is only good for comparing with
            // another typeid name.
            if (auto command = (*handler)(*editor, request)) return QString::fromLatin1(typeid(*command).name());
        }
        return QStringLiteral("none");
    }

    std::shared_ptr<MutableDocument> document;
    std::shared_ptr<DocumentComposer> composer;
    std::shared_ptr<Calls> calls = std::make_shared<Calls>();
    // Needs calls, which is why that field is declared first: members are initialised in
    // declaration order.
    std::shared_ptr<RecordingHandler> updates = std::make_shared<RecordingHandler>(calls);
    std::shared_ptr<const ZynDocumentEditorIntegrations> integrations;
    std::unique_ptr<Editor> editor;
    std::vector<EditEvents> transactions;
    // Being declared after editor and transactions, the subscription is destroyed before either of
    // them.
    kit::Subscription listening;
    QStringList created;
    bool confirm = true;
};

NodePtr taskLine(const char* id, const char* title, const char* taskId) {
    TaskItemFields fields;
    fields.taskId = QString::fromUtf8(taskId);
    // The author matches the rig's current user, so authorIsCurrentUser answers true for these
    // lines.
    fields.authorId = QStringLiteral("me");
    return std::make_shared<TaskItemNode>(QString::fromUtf8(id), fields, AttributedText(QString::fromUtf8(title)));
}

// Each typed shortcut at the start of an empty line, through the whole assembly.
TEST(CreateZynDocumentEditorTest, TypedShortcutsMakeTheirKinds) {
    struct Case {
        const char* typed;
        QStringList lines;
        bool confirm = true;
    };
    // "[]buy milk" shows the general course: the line becomes a task at "[]", and the remaining
    // eight characters are typed into it. Text after four hashes stays a paragraph as typed; "---"
    // leaves a divider with an empty paragraph after it.
    const Case cases[] = {
        {"## Plan", {"header2 Plan"}},
        {"# T", {"header1 T"}},
        {"- a", {"unordered a"}},
        {"* a", {"unordered a"}},
        {"1. b", {"ordered b"}},
        {"[]buy milk", {"task buy milk"}},
        {"> q", {"blockquote q"}},
        {"---", {"divider", "paragraph "}},
        {"#### x", {"paragraph #### x"}},
        // The page refuses: the text stays as typed.
        {"## Plan", {"paragraph ## Plan"}, false},
        {"- a", {"paragraph - a"}, false},
    };
    for (const auto& c : cases) {
        Rig rig({paragraph("p", "")}, caret("p", 0));
        rig.confirm = c.confirm;
        rig.type(QString::fromUtf8(c.typed));
        EXPECT_EQ(rig.lines(), c.lines) << c.typed;
    }
}

// "[]" makes a task line whose task the page creates; the line keeps its node id.
TEST(CreateZynDocumentEditorTest, TypedTaskLineAsksThePageForItsTask) {
    Rig rig({paragraph("p", "")}, caret("p", 0));
    rig.type(QStringLiteral("[]"));
    ASSERT_EQ(rig.lines(), QStringList{"task "});
    // Looking the task up under "p" proves the id survived. The raw pointer stays valid because
    // the document goes on holding the node.
    const auto* line = dynamic_cast<const TaskItemNode*>(rig.document->nodeById(QStringLiteral("p")).get());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->authorId(), QStringLiteral("me"));
    // Exactly one entry, with nothing after the colon: the page was asked once, while the line was
    // still empty.
    EXPECT_EQ(rig.created, QStringList{line->taskId() + QStringLiteral(":")});
}

// A backspace at a task line's start makes it a paragraph (origin "backspace"), never a join.
TEST(CreateZynDocumentEditorTest, BackspaceAtTaskLineStartConvertsIt) {
    Rig rig({paragraph("a", "above"), taskLine("t", "milk", "task-1")}, caret("t", 0));
    rig.editor->execute(EditRequests{std::make_shared<DeleteUpstreamAtBeginningOfNodeRequest>(rig.document->nodeById(QStringLiteral("t")))});
    EXPECT_EQ(rig.lines(), (QStringList{"paragraph above", "paragraph milk"}));
    bool sawConversion = false;
    // The lines alone don't tell how the paragraph came about, so the events are searched for an
    // edit with the conversion command's origin.
    for (const auto& transaction : rig.transactions) {
        for (const auto& event : transaction) {
            const auto* edit = dynamic_cast<const DocumentEdit*>(event.get());
            if (edit && edit->change()->origin() == kConvertNodeCommandOrigin) sawConversion = true;
        }
    }
    EXPECT_TRUE(sawConversion);
    // A paragraph's backspace still joins it with the line above.
    Rig plain({paragraph("a", "above"), paragraph("b", "below")}, caret("b", 0));
    plain.editor->execute(EditRequests{std::make_shared<DeleteUpstreamAtBeginningOfNodeRequest>(plain.document->nodeById(QStringLiteral("b")))});
    EXPECT_EQ(plain.lines(), QStringList{"paragraph abovebelow"});
}

// Which command each request kind gets.
TEST(CreateZynDocumentEditorTest, HandlerRowsAnswerTheirRequests) {
    Rig rig({paragraph("p", "x"), taskLine("t", "milk", "task-1")}, caret("p", 1));
    const auto name = [](const std::type_info& type) { return QString::fromLatin1(type.name()); };
    EXPECT_EQ(rig.commandFor(DeleteUpstreamAtBeginningOfNodeRequest(rig.document->nodeById(QStringLiteral("t")))), name(typeid(ConvertNodeCommand)));
    EXPECT_NE(rig.commandFor(DeleteUpstreamAtBeginningOfNodeRequest(rig.document->nodeById(QStringLiteral("p")))), name(typeid(ConvertNodeCommand)));
    EXPECT_EQ(rig.commandFor(ConvertNodeRequest(QStringLiteral("p"), BlockType::heading1, std::nullopt, QStringLiteral("test"))),
              name(typeid(ConvertNodeCommand)));
    EXPECT_EQ(rig.commandFor(AddNewItemRequest(QStringLiteral("n"), QStringLiteral("p"), std::nullopt)), name(typeid(AddNewItemCommand)));
    EXPECT_EQ(rig.commandFor(AddNewTaskRequest(QStringLiteral("n"), QStringLiteral("p"))), name(typeid(AddNewTaskCommand)));
    EXPECT_EQ(rig.commandFor(DeleteTaskRequest(QStringLiteral("t"), QStringLiteral("test"))), name(typeid(DeleteTaskCommand)));
    EXPECT_EQ(rig.commandFor(ChangeTaskAssigneeRequest(QStringLiteral("t"), QStringLiteral("u"))), name(typeid(TaskLineFieldCommand)));
    EXPECT_NE(rig.commandFor(InsertNewlineAtCaretRequest(QStringLiteral("n"))), QStringLiteral("none"));
}

// Task-field requests reach the page's handler with the task's id.
TEST(CreateZynDocumentEditorTest, TaskFieldRequestsTellTheUpdateHandler) {
    Rig rig({taskLine("t", "milk", "task-1")}, caret("t", 0));
    rig.editor->execute(EditRequests{std::make_shared<ChangeTaskAssigneeRequest>(QStringLiteral("t"), QStringLiteral("u1")),
                                     std::make_shared<AddLabelToTaskRequest>(QStringLiteral("t"), QStringLiteral("home"))});
    // The requests name the line "t", but the handler hears "task-1", the task that line stands
    // for, in request order.
    EXPECT_EQ(rig.calls->list, (QStringList{"assignee task-1 u1", "label+ task-1 home"}));
}

// A sublist never becomes a task: the conversion fails with its message and changes nothing.
TEST(CreateZynDocumentEditorTest, SublistToTaskFailsAndChangesNothing) {
    Rig rig({paragraph("p", "x"), std::make_shared<SublistNode>(QStringLiteral("s"), QStringLiteral("list-1"))}, caret("p", 0));
    const QStringList before = rig.lines();
    try {
        rig.editor->execute(EditRequests{std::make_shared<ConvertNodeRequest>(QStringLiteral("s"), BlockType::task, std::nullopt, QStringLiteral("test"))});
        // FAIL records the failure and returns from the test, so the catch below is only for what
        // execute throws.
        FAIL() << "the conversion went through";
    } catch (const std::exception& error) {
        EXPECT_NE(QString::fromUtf8(error.what()).indexOf(QStringLiteral("Cannot convert a BlockType.sublist node to a node of type BlockType.task.")), -1)
            << error.what();
    }
    EXPECT_EQ(rig.lines(), before);
    EXPECT_TRUE(rig.created.isEmpty());
}

}  // namespace create_zyn_document_editor_test
}  // namespace quillane
