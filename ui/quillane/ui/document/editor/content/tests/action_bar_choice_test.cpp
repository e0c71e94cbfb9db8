// Which action bar the selection asks for.

#include "ui/quillane/ui/document/editor/content/action_bar_choice.h"

#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/tests/editor_fixture.h"
#include "ui/quillane/ui/document/editor/attachment/attachment_node.h"
#include "ui/quillane/ui/document/editor/block_type_selection/block_type_display.h"
#include "ui/quillane/ui/document/editor/divider/divider_node.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"

#include <gtest/gtest.h>

namespace quillane {
namespace action_bar_choice_test {

using namespace kit::editor;
using namespace kit::editor::testing;

// One table of selections over a single seven-line document is run through actionBarChoiceFor, and
// each answer is compared with the expected bar. The function gets the document, the selection and
// a callback that names the block type of a node, so no widget or editor is needed. Rows with one
// line expect that line's type in the choice, and the last two rows cover selections over several
// lines.
TEST(ActionBarChoiceTest, TheBarFollowsTheSelectedLines) {
    AttributedText linked(QStringLiteral("see the site"));
    // The word "site" takes the indices 8 to 11 of the 12 characters, so the link ends with the
    // text and "see" at 0 to 3 stays outside it.
    linked.addAttribution(std::make_shared<LinkAttribution>(QStringLiteral("https://example.org")), 8, 11);
    TaskItemFields fields;
    fields.taskId = QStringLiteral("t1");
    const MutableDocument document({paragraph("p", "plain"), std::make_shared<ParagraphNode>(QStringLiteral("l"), linked), listItem("i", "item"),
                                    std::make_shared<TaskItemNode>(QStringLiteral("t"), fields, AttributedText(QStringLiteral("task"))),
                                    std::make_shared<AttachmentNode>(QStringLiteral("a"), QStringLiteral("att")),
                                    std::make_shared<DividerNode>(QStringLiteral("d"), 0, 0), header("h", "Head")});
    // The attachment is known to be a picture.
    const auto effective = [](const DocumentNode& node) {
        // Every attachment line counts as an image here, so the attachment row expects
        // BlockType::image without any lookup of attachment "att".
        return dynamic_cast<const AttachmentNode*>(&node) ? BlockType::image : blockTypeFromDocumentNode(node);
    };
    using K = ActionBarKind;
    struct Case {
        const char* what;
        std::optional<DocumentSelection> selection;
        ActionBarChoice expected;
    };
    // Trailing members left out of an expected choice keep their defaults, so {K::document} alone
    // also demands that no block type is named. The selection from "t" to "p" runs upward, from
    // index 3 to index 0, and takes in the link and list lines between them.
    const Case cases[] = {
        {"no selection", std::nullopt, {K::hide}},
        {"a caret in a paragraph", caret("p", 1), {K::document, BlockType::paragraph}},
        {"a word of a link", selection("l", 8, "l", 11), {K::document, BlockType::paragraph, true}},
        {"a word beside the link", selection("l", 0, "l", 3), {K::document, BlockType::paragraph}},
        {"a list item", caret("i", 0), {K::document, BlockType::unorderedListItem, false, true}},
        {"a task line", caret("t", 2), {K::task, BlockType::task}},
        {"an image", DocumentSelection::collapsed(DocumentPosition{QStringLiteral("a"), UpstreamDownstreamNodePosition::downstream()}),
         {K::attachment, BlockType::image}},
        {"a divider", DocumentSelection::collapsed(DocumentPosition{QStringLiteral("d"), UpstreamDownstreamNodePosition::upstream()}),
         {K::empty, BlockType::divider}},
        {"a heading", caret("h", 1), {K::document, BlockType::heading1}},
        {"from a task over a paragraph", selection("t", 1, "p", 2), {K::document}},
        {"a task line and the picture after it", DocumentSelection{DocumentPosition{QStringLiteral("t"), TextNodePosition{1}},
                                                                   DocumentPosition{QStringLiteral("a"), UpstreamDownstreamNodePosition::downstream()}},
         {K::keep}},
    };
    // EXPECT lets the remaining rows run after a failure, and the row's text tells which one
    // failed.
    for (const auto& c : cases) EXPECT_EQ(actionBarChoiceFor(document, c.selection, effective), c.expected) << c.what;
}

}  // namespace action_bar_choice_test
}  // namespace quillane
