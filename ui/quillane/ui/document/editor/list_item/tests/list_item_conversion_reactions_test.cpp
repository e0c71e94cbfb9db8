/*
 * Types shortcuts into a one-line document and checks what the line becomes. Rig wires the task,
 * quote and list reactions to a real editor, together with the handler that carries out
 * ConvertNodeRequest. Keys go in one at a time through type(), and kind() and text() then read
 * back the line, which has to have the id "p". Along the way the rig notes which lines the page
 * was asked about and the origins of the conversion requests.
 */
#include "ui/quillane/ui/document/editor/blockquote/zyn_blockquote_conversion_reaction.h"
#include "ui/quillane/ui/document/editor/conversion/convert_node_command.h"
#include "ui/quillane/ui/document/editor/conversion/convert_node_request.h"
#include "ui/quillane/ui/document/editor/list_item/list_item_conversion_reactions.h"
#include "ui/quillane/ui/document/editor/task_item/task_conversion_reaction.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"

#include "kit/editor/model/tests/editor_fixture.h"
#include "kit/editor/model/text_requests.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace quillane {
namespace list_item_conversion_reactions_test {

using namespace kit::editor;
using namespace kit::editor::testing;

// An editor with the three shortcuts and the conversion row; the page's confirmation answers
// `answer` and the requests sent are kept.
struct Rig {
    // The callbacks below capture `this`, so a Rig has to stay where it was built.
    Rig(std::vector<NodePtr> nodes, DocumentSelection selection) : fixture(std::move(nodes), selection) {
        // A plain lambda, not a coroutine: it reads `answer` at the moment of the question and
        // returns the task made by immediate(), so the task itself does not depend on the
        // captures.
        auto confirm = [this](NodePtr node) -> QCoro::Task<bool> {
            asked.push_back(node->id());
            return immediate(answer);
        };
        fixture.editor->prependReactions({std::make_shared<TaskConversionReaction>(), std::make_shared<ZynBlockquoteConversionReaction>(confirm),
                                          std::make_shared<ZynUnorderedListItemConversionReaction>(confirm),
                                          std::make_shared<ZynOrderedListItemConversionReaction>()});
        // The recorder first: it sees every request and answers none.
        fixture.editor->prependRequestHandlers(
            {makeRequestHandler([this](Editor&, const EditRequest& request) -> EditCommandPtr {
                 // A null command passes the request on to the next handler, so noting the origin
                 // does not stop the conversion.
                 if (const auto* convert = dynamic_cast<const ConvertNodeRequest*>(&request)) origins << convert->origin;
                 return nullptr;
             }),
             convertNodeRequestHandler({})});
    }
    static QCoro::Task<bool> immediate(bool value) { co_return value; }
    // One request per character, as from a keyboard. Skip decisions are coroutines, so the event
    // loop gets a turn after each key to let a conversion finish before the next character
    // arrives.
    void type(const QString& text) {
        for (const QChar ch : text) {
            fixture.editor->execute(EditRequests{std::make_shared<InsertPlainTextAtCaretRequest>(QString(ch))});
            QCoreApplication::processEvents();
        }
    }
    // The list item test comes first; what is neither a list item nor a task line is named by its
    // block type id, such as "header1" or "blockquote".
    QString kind() const {
        const auto node = fixture.document->nodeById(QStringLiteral("p"));
        if (const auto* item = dynamic_cast<const ListItemNode*>(node.get())) {
            return item->itemType() == ListItemType::ordered ? QStringLiteral("ordered") : QStringLiteral("unordered");
        }
        if (typeid(*node) == typeid(TaskItemNode)) return QStringLiteral("task");
        const auto type = node->blockType();
        return type ? type->id() : QStringLiteral("?");
    }
    QString text() const { return static_cast<const TextNode&>(*fixture.document->nodeById(QStringLiteral("p"))).text().text(); }

    EditorFixture fixture;
    bool answer = true;
    QStringList asked;
    QStringList origins;
};

// The id is "p" because kind() and text() look the line up by it.
NodePtr taskLine(const char* title, bool hasContent) {
    TaskItemFields fields;
    fields.taskId = QStringLiteral("t1");
    fields.hasContent = hasContent;
    return std::make_shared<TaskItemNode>(QStringLiteral("p"), fields, AttributedText(QString::fromUtf8(title)));
}

TEST(ListItemConversionReactionsTest, TypedPrefixesConvertTheLine) {
    // `typed` goes in at offset 0, before any text the node has; `kind` and `text` are what the
    // line must be afterwards.
    struct Case {
        const char* name;
        NodePtr node;
        QString typed;
        const char* kind;
        const char* text;
    };
    // In "one and a full stop" the line reads "1. milk" after the third key; the mark is removed
    // and "milk" is left in a numbered item. Where nothing converts, the typed characters stay, as
    // in "[]x".
    const Case cases[] = {
        {"asterisk", paragraph("p", ""), "* ", "unordered", ""},
        {"hyphen after spaces", paragraph("p", ""), "  - ", "unordered", ""},
        {"one and a full stop", paragraph("p", "milk"), "1. ", "ordered", "milk"},
        {"one and a parenthesis after a space", paragraph("p", ""), " 1) ", "ordered", ""},
        {"quote", paragraph("p", ""), "> ", "blockquote", ""},
        {"no quote after a space", paragraph("p", ""), " > ", "paragraph", " > "},
        {"two is no numbering", paragraph("p", ""), "2. ", "paragraph", "2. "},
        {"a heading stays a heading for numbers", header("p", ""), "1. ", "header1", "1. "},
        {"a heading becomes a bulleted item", header("p", ""), "* ", "unordered", ""},
        {"a task line stays a task line for numbers", taskLine("", false), "1. ", "task", "1. "},
        {"brackets make a task line", paragraph("p", "milk"), "[]", "task", "milk"},
        {"brackets in a heading", header("p", ""), "[]", "task", ""},
        {"brackets in a task line stay", taskLine("x", false), "[]", "task", "[]x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig({c.node}, caret("p", 0));
        rig.type(c.typed);
        EXPECT_EQ(rig.kind(), QString::fromUtf8(c.kind));
        EXPECT_EQ(rig.text(), QString::fromUtf8(c.text));
    }
}

// The brackets land at offset 5, after "milk ", so they are not at the start. The empty origins
// show that no conversion was even requested.
TEST(ListItemConversionReactionsTest, BracketsLaterInALineDoNothing) {
    Rig rig({paragraph("p", "milk ")}, caret("p", 5));
    rig.type("[]");
    EXPECT_EQ(rig.kind(), QStringLiteral("paragraph"));
    EXPECT_EQ(rig.text(), QStringLiteral("milk []"));
    EXPECT_TRUE(rig.origins.isEmpty());
}

// After two keys the caret stood at offset 2. With the mark gone it has to be at 0, before "tea".
TEST(ListItemConversionReactionsTest, RequestsCarryTheReactionsOriginAndTheCaret) {
    Rig rig({paragraph("p", "tea")}, caret("p", 0));
    rig.type("* ");
    ASSERT_EQ(rig.origins.size(), 1);
    EXPECT_EQ(rig.origins[0], kZynUnorderedListItemConversionReactionOrigin);
    EXPECT_EQ(rig.fixture.composer->selection(), caret("p", 0));
}

// "*" alone does not match, so the page is asked once, on the space. The refusal comes from
// `answer`; the rig does not look at hasContent.
TEST(ListItemConversionReactionsTest, ADeclinedConversionLeavesLineAndPrefix) {
    Rig rig({taskLine("", true)}, caret("p", 0));
    rig.answer = false;
    rig.type("* ");
    EXPECT_EQ(rig.asked, QStringList{QStringLiteral("p")});
    EXPECT_EQ(rig.kind(), QStringLiteral("task"));
    EXPECT_EQ(rig.text(), QStringLiteral("* "));
}

}  // namespace list_item_conversion_reactions_test
}  // namespace quillane
