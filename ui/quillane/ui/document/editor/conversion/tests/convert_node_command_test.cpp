/*
 * Runs line conversions through an editor and compares the resulting node, the logged events and
 * the selection with what is expected. A rig puts the conversion handler in front of the fixture's
 * own handlers and feeds it fixed answers for the sublist permission, the user, the list title and
 * the block on conversions. Two printers turn nodes and events into short strings, so that one
 * table can cover many pairs of kinds. The remaining tests cover conversions that throw, do
 * nothing, take a caller's selection or are blocked.
 */
#include "kit/async/clock.h"
#include "kit/async/operation_errors.h"
#include "kit/editor/model/tests/editor_fixture.h"
#include "ui/quillane/ui/document/editor/attachment/attachment_node.h"
#include "ui/quillane/ui/document/editor/conversion/conversion_events.h"
#include "ui/quillane/ui/document/editor/conversion/convert_node_command.h"
#include "ui/quillane/ui/document/editor/divider/divider_node.h"
#include "ui/quillane/ui/document/editor/sublist/sublist_node.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

using namespace kit::editor;
using namespace kit::editor::testing;

// Each task line made here carries the id task-1, which the expected events spell out. It is not a
// draft unless the caller says so.
NodePtr taskItem(const char* id, const char* text, bool draft = false) {
    TaskItemFields fields;
    fields.taskId = QStringLiteral("task-1");
    fields.draft = draft;
    return std::make_shared<TaskItemNode>(QString::fromUtf8(id), fields, AttributedText(QString::fromUtf8(text)));
}

// "ParagraphNode(header1) 'text'", "TaskItemNode 'milk' by me", "AttachmentNode".
QString kind(const DocumentNode& node) {
    // The block type is left out for task lines, whose type name already tells the kind. The two
    // checks below are not alternatives: a task line is also a text node, so it prints both its
    // words and its author, with "-" when it has none.
    QString out = node.typeName();
    if (const auto blockType = node.blockType(); blockType && !dynamic_cast<const TaskItemNode*>(&node))
        out += QLatin1Char('(') + blockType->id() + QLatin1Char(')');
    if (const auto* text = dynamic_cast<const TextNode*>(&node)) out += QStringLiteral(" '") + text->text().text() + QLatin1Char('\'');
    if (const auto* task = dynamic_cast<const TaskItemNode*>(&node)) out += QStringLiteral(" by ") + task->authorId().value_or("-");
    return out;
}

// Events with the conversion events in their printed form; ids made by the command read "new".
QStringList events(const EditorFixture& f) {
    QStringList out;
    for (const auto& transaction : f.transactions)
        for (const auto& event : transaction) {
            // The fixture's general wording is the default. It stays for selection and
            // composing-region changes and for plain node changes, and is replaced below just for
            // the conversion events.
            QString text = describeEvent(*event);
            if (const auto* edit = dynamic_cast<const DocumentEdit*>(event.get())) {
                const auto* change = edit->change().get();
                if (dynamic_cast<const TaskConvertedToNodeEvent*>(change) || dynamic_cast<const TaskConvertedToSublistEvent*>(change) ||
                    dynamic_cast<const SublistConvertedToNodeEvent*>(change) ||
                    dynamic_cast<const AttachmentConvertedToNodeEvent*>(change) ||
                    dynamic_cast<const AttachmentNodeAddedEvent*>(change) || dynamic_cast<const SublistNodeAddedEvent*>(change) ||
                    dynamic_cast<const NodeConvertedToTaskEvent*>(change))
                    text = change->describe();
                // The command makes a fresh id on each run, so the id is read from the event and
                // swapped out of the printed text. This has to follow the describe() call above,
                // which would otherwise bring the id back.
                if (auto* added = dynamic_cast<const AttachmentNodeAddedEvent*>(change))
                    text.replace(added->attachmentId(), QStringLiteral("new"));
                if (auto* added = dynamic_cast<const SublistNodeAddedEvent*>(change)) text.replace(added->sublistId(), QStringLiteral("new"));
                if (auto* sub = dynamic_cast<const TaskConvertedToSublistEvent*>(change)) text.replace(sub->sublistId(), QStringLiteral("new"));
                // The tag is added inside the document-edit branch, so "SC" and "CR" entries print
                // without one. An edit that nobody tagged would end in "<->" and fail the
                // comparison.
                text += QStringLiteral(" <") + change->origin().value_or("-") + QLatin1Char('>');
            }
            out << text;
        }
    return out;
}

struct ConversionRig {
    // The permission is copied into its callback and fixed for the rig's life, while the block
    // flag is read through the rig at each call, so a test can set it after construction. That
    // captured pointer means the rig must not be copied or moved. Just "list-1" has a title; other
    // ids give an empty string.
    explicit ConversionRig(std::vector<NodePtr> nodes, std::optional<DocumentSelection> selection, bool allowSublists = true)
        : fixture(std::move(nodes), std::move(selection)) {
        ConvertNodeIntegrations integrations;
        integrations.validateAddingSublist = [allowSublists] { return allowSublists; };
        integrations.getCurrentUserId = [] { return std::optional<QString>(QStringLiteral("me")); };
        integrations.sublistTitle = [](const QString& id) { return id == QLatin1String("list-1") ? QStringLiteral("Groceries") : QString(); };
        fixture.editor->prependRequestHandlers({convertNodeRequestHandler(integrations, [this] { return blocked; })});
    }
    // The origin given here is the request's own and appears inside the task events as "origin:
    // block type selection menu". It is separate from the "ConvertNodeCommand" tag on the change,
    // and the table expects both.
    void convert(const char* id, BlockType type, std::optional<DocumentSelectionOverride> override = {}) {
        EditRequestPtr request =
            std::make_shared<ConvertNodeRequest>(QString::fromUtf8(id), type, std::move(override), QStringLiteral("block type selection menu"));
        fixture.editor->execute(EditRequests{request});
    }
    // Dereferences the lookup directly, so the id must belong to a line that is still in the
    // document.
    QString node(const char* id) const { return kind(*fixture.document->nodeById(QString::fromUtf8(id))); }

    EditorFixture fixture;
    bool blocked = false;
};

TEST(ConvertNodeCommandTest, ConvertsBetweenKindsWithTheirEventsAndSelection) {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    const auto paragraphWith = [](const char* text) { return paragraph("n", text); };
    struct Case {
        const char* name;
        NodePtr node;
        DocumentSelection selection;
        BlockType target;
        const char* expectedNode;
        QStringList expectedEvents;
    };
    // Text keeps its caret when its words don't change: offset 2 in "hello" stays 2. The "Make: "
    // prefix is six characters, so "list" grows to ten and the caret goes to its end, 10; removing
    // the prefix puts the caret at 0 whatever it was before. Attachments have no text offsets,
    // hence "downstream" and "upstream". The two sublist rows differ on purpose: a real task
    // yields one task-to-sublist event and no "NC", while a draft yields a task-to-node event, a
    // node-to-sublist event and then "NC".
    const Case cases[] = {
        {"paragraph to heading keeps the caret", paragraphWith("hello"), caret("n", 2), BlockType::heading1,
         "ParagraphNode(header1) 'hello'",
         {"SC collapseSelection caret(n:2)", "CR none", "NC n <ConvertNodeCommand>"}},
        {"paragraph to make adds the prefix, caret at the end", paragraphWith("list"), caret("n", 1), BlockType::make,
         "ParagraphNode(paragraph) 'Make: list'", {"SC collapseSelection caret(n:10)", "CR none", "NC n <ConvertNodeCommand>"}},
        {"make back to paragraph removes it, caret at 0", paragraphWith("Make: list"), caret("n", 8), BlockType::paragraph,
         "ParagraphNode(paragraph) 'list'", {"SC collapseSelection caret(n:0)", "CR none", "NC n <ConvertNodeCommand>"}},
        {"paragraph to task", paragraphWith("milk"), caret("n", 4), BlockType::task, "TaskItemNode 'milk' by me",
         {"SC collapseSelection caret(n:4)", "CR none", "TaskNodeAddedEvent{nodeId: n} <ConvertNodeCommand>", "NC n <ConvertNodeCommand>"}},
        {"draft task to heading", taskItem("n", "plan", true), caret("n", 1), BlockType::heading2, "ParagraphNode(header2) 'plan'",
         {"SC collapseSelection caret(n:1)", "CR none",
          "TaskConvertedToNodeEvent{nodeId: n, taskId: task-1, draft: true, origin: block type selection menu} <ConvertNodeCommand>",
          "NC n <ConvertNodeCommand>"}},
        {"paragraph to image", paragraphWith("pic"), caret("n", 1), BlockType::image, "AttachmentNode(attachment)",
         {"SC collapseSelection caret(n:downstream)", "CR none",
          "NodeConvertedToAttachmentEvent{nodeId: n, attachmentId: new, isImage: true, oldNode: " +
              paragraph("n", "pic")->describe() + "} <ConvertNodeCommand>",
          "NC n <ConvertNodeCommand>"}},
        {"sublist to paragraph takes the list's title", std::make_shared<SublistNode>("n", "list-1"),
         DocumentSelection::collapsed(downstreamPosition("n")), BlockType::paragraph, "ParagraphNode(paragraph) 'Groceries'",
         {"SC collapseSelection caret(n:0)", "CR none", "SublistConvertedToNodeEvent{nodeId: n, sublistId: list-1} <ConvertNodeCommand>",
          "NC n <ConvertNodeCommand>"}},
        {"task to sublist", taskItem("n", "trip"), caret("n", 0), BlockType::sublist, "SublistNode(sublist)",
         {"SC clearSelection none", "CR none",
          "TaskConvertedToSublistEvent{nodeId: n, taskId: task-1, sublistId: new, origin: block type selection menu} <ConvertNodeCommand>"}},
        {"a draft task line (no task yet) to sublist is a new list titled by its words", taskItem("n", "trip", true), caret("n", 0),
         BlockType::sublist, "SublistNode(sublist)",
         {"SC clearSelection none", "CR none",
          "TaskConvertedToNodeEvent{nodeId: n, taskId: task-1, draft: true, origin: block type selection menu} <ConvertNodeCommand>",
          "NodeConvertedToSublistEvent{nodeId: n, sublistId: new, oldNode: " + taskItem("n", "trip", true)->describe() + "} <ConvertNodeCommand>",
          "NC n <ConvertNodeCommand>"}},
        {"attachment to divider keeps the selection", std::make_shared<AttachmentNode>("n", "att-1"),
         DocumentSelection::collapsed(upstreamPosition("n")), BlockType::divider, "DividerNode(divider)",
         {"SC collapseSelection caret(n:upstream)", "CR none",
          "AttachmentConvertedToNodeEvent{nodeId: n, attachmentId: att-1} <ConvertNodeCommand>", "NC n <ConvertNodeCommand>"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rig per row keeps events and selection from leaking into the next one. The extra
        // paragraph makes "n" the second line, so the command has to find it by id and not by
        // being first.
        ConversionRig rig({paragraph("before", "x"), c.node}, c.selection);
        rig.convert("n", c.target);
        EXPECT_EQ(rig.node("n"), QString::fromUtf8(c.expectedNode));
        // The whole list is compared, so an additional, absent or reordered event fails the row.
        // Reactions rely on hearing what the line was before the final node change.
        EXPECT_EQ(events(rig.fixture), c.expectedEvents);
    }
}

// The catch checks the message as well as the type, and FAIL covers the case where nothing is
// thrown. The checks after it show that the error comes before any change: same node, no
// transaction, same selection.
TEST(ConvertNodeCommandTest, ASublistNeverBecomesATaskAndNothingChanges) {
    ConversionRig rig({paragraph("a", "x"), std::make_shared<SublistNode>("s", "list-1")}, DocumentSelection::collapsed(downstreamPosition("s")));
    try {
        rig.convert("s", BlockType::task);
        FAIL() << "no error";
    } catch (const kit::UnsupportedError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Cannot convert a BlockType.sublist node to a node of type BlockType.task."));
    }
    EXPECT_EQ(rig.node("s"), QStringLiteral("SublistNode(sublist)"));
    EXPECT_TRUE(rig.fixture.transactions.empty());
    EXPECT_EQ(rig.fixture.composer->selection(), DocumentSelection::collapsed(downstreamPosition("s")));
}

// Two kinds of refusal are told apart. A denied sublist and an id with no line both return
// quietly, whereas a target kind the command cannot build throws. In each case no transaction may
// be recorded.
TEST(ConvertNodeCommandTest, RefusalsAndUnknownTargetsChangeNothing) {
    ConversionRig refused({paragraph("p", "x")}, caret("p", 0), /*allowSublists=*/false);
    refused.convert("p", BlockType::sublist);
    refused.convert("missing", BlockType::heading1);
    EXPECT_EQ(refused.node("p"), QStringLiteral("ParagraphNode(paragraph) 'x'"));
    EXPECT_TRUE(refused.fixture.transactions.empty());

    ConversionRig talk({paragraph("p", "x")}, caret("p", 0));
    try {
        talk.convert("p", BlockType::talk);
        FAIL() << "no error";
    } catch (const kit::Exception& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Cannot convert node of type ParagraphNode to type BlockType.talk."));
    }
    EXPECT_TRUE(talk.fixture.transactions.empty());
}

TEST(ConvertNodeCommandTest, OverridesAndBlockedConversions) {
    // The table's heading row keeps the caret where it was, so the starting offset 3 lets the
    // override to 0 show. The text still holds "## " because the request changes the kind, not the
    // words.
    ConversionRig changed({paragraph("p", "## x")}, caret("p", 3));
    changed.convert("p", BlockType::heading2, ChangeSelectionOverride{caret("p", 0)});
    EXPECT_EQ(changed.fixture.composer->selection(), caret("p", 0));
    ConversionRig cleared({paragraph("p", "x")}, caret("p", 1));
    cleared.convert("p", BlockType::blockquote, ClearSelectionOverride{});
    // An empty optional here means that the clear override removed the selection altogether, which
    // differs from passing no override.
    EXPECT_EQ(cleared.fixture.composer->selection(), std::nullopt);
    EXPECT_EQ(cleared.node("p"), QStringLiteral("ParagraphNode(blockquote) 'x'"));

    // While conversions are blocked the line keeps its kind; only a node change is logged.
    ConversionRig blocked({paragraph("p", "x")}, caret("p", 1));
    // The callback reads this flag when the command asks, so it must be set before the conversion
    // is requested.
    blocked.blocked = true;
    blocked.convert("p", BlockType::heading1);
    EXPECT_EQ(blocked.node("p"), QStringLiteral("ParagraphNode(paragraph) 'x'"));
    EXPECT_EQ(events(blocked.fixture), (QStringList{"NC p <ConvertNodeCommand>"}));
    EXPECT_EQ(blocked.fixture.composer->selection(), caret("p", 1));
}

}  // namespace
}  // namespace quillane
