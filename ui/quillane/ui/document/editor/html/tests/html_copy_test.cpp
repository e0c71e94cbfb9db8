// The editor's copy as HTML and plain text: block kinds, list nesting and indent jumps, task
// lines, dividers and images, inline styles with a link reopened across a bold end, and what is
// left out.
#include "ui/quillane/ui/document/editor/html/html_copy.h"

#include "kit/editor/model/attribution.h"
#include "kit/editor/model/text_node.h"
#include "ui/quillane/ui/document/editor/divider/divider_node.h"
#include "ui/quillane/ui/document/editor/html/dom_node_writer.h"
#include "ui/quillane/ui/document/editor/sublist/sublist_node.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"
#include "ui/quillane/business_logic/html/html_serializer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace quillane {
namespace {

using kit::editor::AttributedText;
using kit::editor::ListItemType;
using kit::editor::NodeMetadata;
namespace ids = kit::editor::AttributionIds;

// Wraps a node as a part that covers all of it. The end is the text length, one past the last
// character, so "two" gives 0 to 3.
CopiedNodePart whole(kit::editor::NodePtr node) {
    const auto* text = dynamic_cast<const kit::editor::TextNode*>(node.get());
    // Dividers, images and sublists have no text, so the cast gives null and their range is 0 to
    // 0. They still have to reach the copy as parts.
    return {node, 0, text ? text->text().length() : 0};
}

// With no block type the metadata stays empty, which is not the same as a type of "paragraph". The
// block kinds case has one of each, "a" and "e", and expects a plain p element for both.
kit::editor::NodePtr copiedParagraph(const QString& text, const QString& blockType = {}) {
    NodeMetadata metadata;
    if (!blockType.isEmpty()) metadata.set(kit::editor::kBlockTypeKey, kit::editor::named(blockType));
    return std::make_shared<kit::editor::ParagraphNode>(QStringLiteral("p-") + text, AttributedText(text), metadata);
}

// The id is built from the text, so items of one case need different texts to keep their ids
// apart.
kit::editor::NodePtr item(const QString& text, int indent, ListItemType type = ListItemType::unordered) {
    return std::make_shared<kit::editor::ListItemNode>(QStringLiteral("li-") + text, type, AttributedText(text), indent);
}

// Whether the line counts as done rests on completedAt being set. The date itself is arbitrary,
// since the HTML shows just data-done as true or false.
kit::editor::NodePtr task(const QString& text, bool done) {
    TaskItemFields fields{.taskId = QStringLiteral("t-") + text};
    if (done) fields.completedAt = zyn::UtcDateTime(2024, 3, 5);
    return std::make_shared<TaskItemNode>(QStringLiteral("t-") + text, fields, AttributedText(text));
}

// Each case copies whole nodes and compares both outputs of one call, so a node kind left out of
// one format but not the other shows up here.
TEST(HtmlCopyTest, WritesBlocksAndListNesting) {
    struct Case {
        const char* name;
        std::vector<kit::editor::NodePtr> nodes;
        const char* html;
        const char* text;
    };
    // The extra-indent attribute holds the levels that nesting can't show. After "top" at 0,
    // "deep" at 3 opens one list inside that item and records the other two levels. With no item
    // open before it, indent 2 records both. "back" at 1 can't share the list marked with extra 2,
    // so it gets a fresh ul inside the same item. The sublist adds nothing to either output, and
    // the image adds no line of text.
    const std::vector<Case> cases{
        {"block kinds",
         {copiedParagraph(QStringLiteral("a")), copiedParagraph(QStringLiteral("b"), QStringLiteral("header2")),
          copiedParagraph(QStringLiteral("c"), QStringLiteral("blockquote")), copiedParagraph(QStringLiteral("d"), QStringLiteral("code")),
          copiedParagraph(QStringLiteral("e"), QStringLiteral("paragraph"))},
         "<p data-quillane-whitespace=\"preserve\">a</p><h2 data-quillane-whitespace=\"preserve\">b</h2>"
         "<blockquote data-quillane-whitespace=\"preserve\">c</blockquote><pre data-quillane-whitespace=\"preserve\">d</pre>"
         "<p data-quillane-whitespace=\"preserve\">e</p>",
         "a\nb\nc\nd\ne"},
        {"indents 0, 1, 0",
         {item(QStringLiteral("one"), 0), item(QStringLiteral("two"), 1), item(QStringLiteral("three"), 0)},
         "<ul><li>one<ul><li>two</li></ul></li><li>three</li></ul>", "one\ntwo\nthree"},
        {"indent 2 after a paragraph",
         {copiedParagraph(QStringLiteral("p")), item(QStringLiteral("deep"), 2)},
         "<p data-quillane-whitespace=\"preserve\">p</p><ul data-quillane-extra-indent=\"2\"><li>deep</li></ul>", "p\ndeep"},
        {"indent 3 after indent 0",
         {item(QStringLiteral("top"), 0), item(QStringLiteral("deep"), 3), item(QStringLiteral("back"), 1)},
         "<ul><li>top<ul data-quillane-extra-indent=\"2\"><li>deep</li></ul><ul><li>back</li></ul></li></ul>", "top\ndeep\nback"},
        {"bullet then numbered",
         {item(QStringLiteral("b"), 0), item(QStringLiteral("n"), 0, ListItemType::ordered)},
         "<ul><li>b</li></ul><ol><li>n</li></ol>", "b\nn"},
        {"tasks, a divider",
         {task(QStringLiteral("done"), true), task(QStringLiteral("open"), false),
          std::make_shared<DividerNode>(QStringLiteral("d"), 0, 0), copiedParagraph(QStringLiteral("after"))},
         "<ul data-type=\"todo_list\"><li data-type=\"todo_item\" data-done=\"true\" data-quillane-whitespace=\"preserve\">done</li>"
         "<li data-type=\"todo_item\" data-done=\"false\" data-quillane-whitespace=\"preserve\">open</li></ul><hr>"
         "<p data-quillane-whitespace=\"preserve\">after</p>",
         "done\nopen\n---\nafter"},
        {"image and sublist",
         {std::make_shared<kit::editor::ImageNode>(QStringLiteral("i"), QStringLiteral("https://x.test/a.png")),
          std::make_shared<SublistNode>(QStringLiteral("s"), QStringLiteral("list-2")), copiedParagraph(QStringLiteral("x"))},
         "<p><img src=\"https://x.test/a.png\" alt=\"\"></p><p data-quillane-whitespace=\"preserve\">x</p>", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CopiedNodePart> parts;
        for (const auto& node : c.nodes) parts.push_back(whole(node));
        // The parts go in as one call, because list nesting and the line breaks between blocks
        // depend on the neighbouring nodes.
        const zyn::CopiedData copied = copyNodeParts(parts);
        EXPECT_EQ(copied.html, QString::fromUtf8(c.html));
        EXPECT_EQ(copied.plainText, QString::fromUtf8(c.text));
    }
}

TEST(HtmlCopyTest, CopiesTheSelectedPartWithItsStyles) {
    AttributedText text(QStringLiteral("one bold two"));
    // An attribution's end is inclusive: 4 to 7 are the four letters of "bold".
    text.addAttribution(kit::editor::named(ids::bold), 4, 7);
    auto node = std::make_shared<kit::editor::ParagraphNode>(QStringLiteral("p"), text);
    // A backwards range reads as the forwards one.
    const zyn::CopiedData copied = copyNodeParts({{node, 10, 2}});
    // The part's end is exclusive, unlike the attribution's. Positions 2 to 10 take characters 2
    // to 9, "e bold t", and the bold has to move from 4..7 in the node to 2..5 in the copied
    // piece.
    EXPECT_EQ(copied.html, QStringLiteral("<p data-quillane-whitespace=\"preserve\">e <strong>bold</strong> t</p>"));
    EXPECT_EQ(copied.plainText, QStringLiteral("e bold t"));
}

TEST(AttributeTextToDomNodeTest, ClosesAndReopensElementsAndBreaksLines) {
    AttributedText text(QStringLiteral("ab link rest\nline <&>"));
    // Bold over "ab li", a link over "link rest": the bold ends inside the link.
    text.addAttribution(kit::editor::named(ids::bold), 0, 4);
    // The link starts at 3 inside the bold and runs on to 11, past the bold's end at 4. Elements
    // must nest, so the anchor closes along with strong and opens again with the same address for
    // "nk rest".
    text.addAttribution(std::make_shared<kit::editor::LinkAttribution>(QStringLiteral("https://x.test/?a=1&b=2")), 3, 11);
    text.addAttribution(kit::editor::named(ids::italics), 13, 16);
    // The colour covers "<&>", and the expected HTML has no element for it: the characters come
    // out escaped and unstyled.
    text.addAttribution(std::make_shared<kit::editor::ColorAttribution>(0xFFF84F39u), 18, 20);
    auto element = AttributeTextToDomNode::toDomNode(text, QStringLiteral("p"));
    // serializeChildren writes what is inside its argument. The p goes into a fragment first so
    // that its own tags are part of the output, and the fragment takes ownership of it.
    auto root = html::HtmlNode::fragment();
    root->append(std::move(element));
    EXPECT_EQ(html::serializeChildren(*root),
              QStringLiteral("<p><strong>ab <a href=\"https://x.test/?a=1&amp;b=2\">li</a></strong>"
                             "<a href=\"https://x.test/?a=1&amp;b=2\">nk rest</a><br><em>line</em> &lt;&amp;&gt;</p>"));
}

}  // namespace
}  // namespace quillane
