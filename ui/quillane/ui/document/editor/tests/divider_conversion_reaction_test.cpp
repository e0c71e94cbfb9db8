/*
 * Types into a one-line document through a real editor that runs the dash and divider reactions,
 * then checks the lines, the caret and the reported titles. The line under test must have the id
 * "p", because the fixture finds it by id once a divider has pushed it down. Typing goes through
 * the caret, while the last test inserts text without moving it.
 */
#include "ui/quillane/ui/document/editor/divider/divider_conversion_reaction.h"

#include "ui/quillane/ui/document/editor/commands/task_item_node_update_handler.h"
#include "ui/quillane/ui/document/editor/divider/divider_node.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"

#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/standard_reactions.h"
#include "kit/editor/model/standard_request_handlers.h"
#include "kit/editor/model/text_requests.h"

#include <gtest/gtest.h>

namespace quillane {
namespace divider_conversion_reaction_test {

using kit::editor::AttributedText;
using kit::editor::NodePtr;

struct RecordingTaskUpdates final : IgnoredTaskItemNodeUpdates {
    std::vector<std::pair<QString, QString>> titles;
    void onTitleChanged(const QString& taskId, const QString& title) override { titles.emplace_back(taskId, title); }
};

// The editor is declared after the document, composer and updates, since members are built in
// declaration order and its initializer uses all three.
struct Fixture {
    explicit Fixture(NodePtr line)
        : updates(std::make_shared<RecordingTaskUpdates>()),
          document(std::make_shared<kit::editor::MutableDocument>(std::vector<NodePtr>{std::move(line)})),
          composer(std::make_shared<kit::editor::DocumentComposer>()),
          editor(kit::editor::EditContext(document, composer), kit::editor::defaultRequestHandlers(),
                 {std::make_shared<kit::editor::DashConversionReaction>(), std::make_shared<DividerConversionReaction>(updates)}) {
        // The starting line must be a text node, as the cast is used unchecked. The caret goes to
        // its end so that typed characters follow the starting text.
        const auto* text = dynamic_cast<const kit::editor::TextNode*>(document->firstNode().get());
        composer->setSelectionWithReason(kit::editor::DocumentSelection::collapsed(kit::editor::textPosition(document->firstNode()->id(), text->text().length())),
                                         "userInteraction");
    }
    void type(const QString& characters) {
        // Each character is a transaction of its own, so "---" reaches the reactions in three
        // steps and not as one insertion.
        for (const QChar c : characters) editor.execute(std::make_shared<kit::editor::InsertPlainTextAtCaretRequest>(QString(c)));
    }
    QString lineText() const { return static_cast<const kit::editor::TextNode&>(*document->nodeById(lineId)).text().text(); }

    std::shared_ptr<RecordingTaskUpdates> updates;
    std::shared_ptr<kit::editor::MutableDocument> document;
    std::shared_ptr<kit::editor::DocumentComposer> composer;
    kit::editor::Editor editor;
    QString lineId = QStringLiteral("p");
};

NodePtr typedParagraph(const QString& text) { return std::make_shared<kit::editor::ParagraphNode>("p", AttributedText(text)); }

TEST(DividerConversionReactionTest, TypedDashesBecomeADividerAboveTheLine) {
    struct Case {
        const char* name;
        QString start;
        QString typed;
        bool converts;
        QString left;
    };
    const QChar em(0x2014);
    // `left` is the text expected to remain in the line, and is compared only where `converts` is
    // true. In the second case "---abc" plus "x" makes "---abcx", and losing the dashes leaves
    // "abcx".
    const Case cases[] = {
        {"three hyphens into an empty line", {}, QStringLiteral("---"), true, {}},
        {"typing in a line that starts with three hyphens", QStringLiteral("---abc"), QStringLiteral("x"), true, QStringLiteral("abcx")},
        {"a hyphen and an em dash, exactly", QStringLiteral("-"), QString(em), true, {}},
        {"a hyphen, an em dash and more", QString(QStringLiteral("-") + em + QStringLiteral("a")), QStringLiteral("b"), false, {}},
        {"an em dash and a hyphen, then anything", QString(em + QStringLiteral("-tea")), QStringLiteral("s"), true, QStringLiteral("teas")},
        {"two hyphens only", {}, QStringLiteral("a--"), false, {}},
    };
    for (const auto& c : cases) {
        Fixture f(typedParagraph(c.start));
        f.type(c.typed);
        if (!c.converts) {
            EXPECT_EQ(f.document->nodeCount(), 1) << c.name;
            continue;
        }
        // Fatal, because the checks below read the node at index 1.
        ASSERT_EQ(f.document->nodeCount(), 2) << c.name << ": " << f.lineText().toStdString();
        // The exact type is checked before the unchecked cast on the next line.
        EXPECT_EQ(typeid(*f.document->nodeAt(0)), typeid(DividerNode)) << c.name;
        EXPECT_TRUE(static_cast<const DividerNode&>(*f.document->nodeAt(0)).hasKnownStyle());
        // The divider takes index 0 and the typed line keeps its id at index 1, so whatever refers
        // to the line by id still finds it.
        EXPECT_EQ(f.document->nodeAt(1)->id(), QStringLiteral("p")) << c.name;
        EXPECT_EQ(f.lineText(), c.left) << c.name;
        // The caret lands at the start even when text remains: for "abcx" it had been behind the
        // last character.
        EXPECT_EQ(f.composer->selection(), kit::editor::DocumentSelection::collapsed(kit::editor::textPosition("p", 0))) << c.name;
    }
}

// "---Call" plus "s" becomes "Calls" in the same task line, and the title without dashes is the
// only one reported for the task.
TEST(DividerConversionReactionTest, ATaskLineKeepsItsTaskWithoutTheDashes) {
    Fixture f(std::make_shared<TaskItemNode>("p", TaskItemFields{.taskId = "task-1"}, AttributedText(QStringLiteral("---Call"))));
    f.type("s");
    ASSERT_EQ(f.document->nodeCount(), 2);
    EXPECT_EQ(typeid(*f.document->nodeAt(1)), typeid(TaskItemNode));
    EXPECT_EQ(f.lineText(), QStringLiteral("Calls"));
    ASSERT_EQ(f.updates->titles.size(), 1u);
    EXPECT_EQ(f.updates->titles[0], std::make_pair(QStringLiteral("task-1"), QStringLiteral("Calls")));
}

// The line ends up as "---", the very text that converts when typed, so what differs here is the
// number of logged changes and not the content.
TEST(DividerConversionReactionTest, ATransactionOfOneChangeNeverConverts) {
    Fixture f(typedParagraph(QStringLiteral("--")));
    // Inserting text without moving the caret logs the insertion alone.
    f.editor.execute(std::make_shared<kit::editor::InsertTextRequest>(kit::editor::textPosition("p", 0), "-"));
    EXPECT_EQ(f.document->nodeCount(), 1);
    EXPECT_EQ(f.lineText(), QStringLiteral("---"));
}

}  // namespace divider_conversion_reaction_test
}  // namespace quillane
