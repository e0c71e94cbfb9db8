// Pasted HTML to editor nodes: the rules per element, line breaks, images and dividers, list
// indents from nesting and extra-indent (clamped), task lines only in a todo list, and the round
// trip of the copy's HTML back to the same kinds, indents, completion and styles.
#include "ui/quillane/ui/document/editor/html/html_parser.h"

#include "kit/async/fake_clock.h"
#include "kit/editor/model/attribution.h"
#include "kit/editor/model/text_node.h"
#include "ui/quillane/business_logic/html/collapse_whitespace.h"
#include "ui/quillane/business_logic/html/html_import.h"
#include "ui/quillane/ui/document/editor/attachment/attachment_node.h"
#include "ui/quillane/ui/document/editor/divider/divider_node.h"
#include "ui/quillane/ui/document/editor/html/html_copy.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"

#include <gtest/gtest.h>

#include <typeinfo>
#include <vector>

namespace quillane {
namespace {

using kit::editor::NodePtr;
namespace ids = kit::editor::AttributionIds;

// Runs the steps in the order the parser needs: bytes to a fragment, whitespace collapsed in that
// fragment, then nodes. Skipping the collapse would leave the source's line breaks and runs of
// spaces in the node texts, as in the "spaced   out" case.
std::vector<NodePtr> parseHtml(const char* html) {
    auto fragment = html::HtmlImport::parseFragment(QByteArray(html));
    html::collapseWhitespace(*fragment);
    // Counts the ids up from "n1". The parser's id callback holds it by reference, which works
    // because the parser doesn't outlive this function.
    int next = 0;
    // The first callback supplies the current user, "me", whom the round trip test finds again as
    // the author of a parsed task.
    HtmlParser parser([] { return std::optional<QString>(QStringLiteral("me")); }, [&] { return QStringLiteral("n%1").arg(++next); });
    return parser.parse(*fragment);
}

// A node as "kind(detail):text", the text's line breaks as "|".
QString describe(const NodePtr& node) {
    // A node without text gets an empty body and so no colon: a divider reads "hr", while an empty
    // paragraph would read "paragraph:".
    const auto* text = dynamic_cast<const kit::editor::TextNode*>(node.get());
    const QString body = text ? QStringLiteral(":") + QString(text->text().text()).replace(u'\n', u'|') : QString();
    // Tasks and list items are described before the block type is looked at, since completion,
    // list type and indent tell more about them.
    if (const auto* task = dynamic_cast<const TaskItemNode*>(node.get()))
        return QStringLiteral("task(%1)").arg(task->isCompleted() ? u"done" : u"open") + body;
    if (const auto* item = dynamic_cast<const kit::editor::ListItemNode*>(node.get()))
        return QStringLiteral("%1%2").arg(item->itemType() == kit::editor::ListItemType::ordered ? u"ol" : u"ul").arg(item->indent()) + body;
    // This compares the exact type, so a class derived from DividerNode would not pass as "hr".
    if (typeid(*node) == typeid(DividerNode)) return QStringLiteral("hr");
    if (const auto* attachment = dynamic_cast<const AttachmentNode*>(node.get())) {
        // An attachment without a url reads "img()", so a missing address shows in the comparison
        // instead of failing on an empty optional.
        const auto url = attachment->metadata().value(QStringLiteral("url"));
        return QStringLiteral("img(%1)").arg(url ? std::get<QString>(*url) : QString());
    }
    // "none" marks a node with no block type at all, which keeps it apart from one whose type is
    // "paragraph".
    const auto blockType = node->blockType();
    return (blockType ? blockType->id() : QStringLiteral("none")) + body;
}

QStringList describeAll(const std::vector<NodePtr>& nodes) {
    QStringList out;
    for (const auto& node : nodes) out << describe(node);
    return out;
}

// Each input is compared with the full list of its nodes, so an extra empty paragraph fails a case
// just as a missing node does.
TEST(HtmlParserTest, MakesNodesByTheRules) {
    struct Case {
        const char* html;
        QStringList nodes;
    };
    const std::vector<Case> cases{
        {"<p>one</p><p>two</p>", {"paragraph:one", "paragraph:two"}},
        {"<div>one</div><div>two</div>", {"paragraph:onetwo"}},
        {"<ul><li>a<ul><li>b</li></ul></li></ul>", {"ul0:a", "ul1:b"}},
        {"<ul><li>a<ol><li>b</li></ol></li></ul>", {"ul0:a", "ol1:b"}},
        {"<ul><li data-type=\"todo_item\" data-done=\"true\">t</li></ul>", {"ul0:t"}},
        {"<ul data-type=\"todo_list\"><li data-type=\"todo_item\" data-done=\"true\">t</li><li data-type=\"todo_item\">u</li></ul>",
         {"task(done):t", "task(open):u"}},
        {"<h1>head<p>more</p></h1>", {"header1:head||more"}},
        {"<p><br>a<br>b</p>", {"paragraph:a|b"}},
        {"<p>a<img>b</p>", {"paragraph:ab"}},
        {"<p>a<img src=\"https://x.test/i.png\">b</p>", {"paragraph:a", "img(https://x.test/i.png)", "paragraph:b"}},
        {"<style>p{color:red}</style><script>say()</script>", {"paragraph:say()"}},
        {"<blockquote><p>q</p></blockquote><pre>  c  </pre><h3>h</h3>", {"blockquote:q", "code:  c  ", "header3:h"}},
        {"<p>x<hr>y</p>", {"paragraph:x", "hr", "paragraph:y"}},
        {"<ul data-quillane-extra-indent=\"99999999999\"><li>far</li></ul>", {"ul20:far"}},
        {"<ul data-quillane-extra-indent=\"-5\"><li>near</li></ul>", {"ul0:near"}},
        {"<ul data-quillane-extra-indent=\"x\"><li>x</li></ul>", {"ul0:x"}},
        {"\n  <p>\n   spaced   out \n</p>\n", {"paragraph:spaced out"}},
    };
    for (const Case& c : cases) {
        // The cases have no names, so the input HTML itself labels a failure.
        SCOPED_TRACE(c.html);
        EXPECT_EQ(describeAll(parseHtml(c.html)), c.nodes);
    }
}

TEST(HtmlParserTest, ReadsStylesAndLinks) {
    const auto nodes = parseHtml("<p><b>bold</b> <i>it</i> <a href=\"https://x.test/a\">link</a> <a href=\"http://[bad\">no</a> "
                                 "<a href=\"rel/path\">rel</a></p>");
    // Stops the test here if the paragraph was split or lost, since the lines below read nodes[0].
    ASSERT_EQ(nodes.size(), 1u);
    const auto& text = static_cast<const kit::editor::TextNode&>(*nodes[0]).text();
    EXPECT_EQ(text.text(), QStringLiteral("bold it link no rel"));
    // Ends are inclusive. In "bold it link no rel" the words stand at 0..3, 5..6, 8..11, 13..14
    // and 16..18.
    EXPECT_TRUE(text.hasAttributionThroughout(*kit::editor::named(ids::bold), 0, 3));
    // Position 4 is the space after "bold"; the style must stop before it.
    EXPECT_FALSE(text.hasAttributionAt(4, *kit::editor::named(ids::bold)));
    EXPECT_TRUE(text.hasAttributionThroughout(*kit::editor::named(ids::italics), 5, 6));
    EXPECT_TRUE(text.hasAttributionThroughout(kit::editor::LinkAttribution(QStringLiteral("https://x.test/a")), 8, 11));
    // The malformed address costs the word its link but not its text: "no" stays, with no span of
    // any kind over it.
    EXPECT_EQ(text.spansOverlapping(13, 14).size(), 0u);
    // A relative address is kept as written, not resolved against a base.
    EXPECT_TRUE(text.hasAttributionThroughout(kit::editor::LinkAttribution(QStringLiteral("rel/path")), 16, 18));
}

TEST(HtmlParserTest, TheCopiedHtmlParsesBackToTheSameBlocks) {
    kit::FakeClock clock;
    // The copied HTML says that a task is done but not when, so a completion time can't come from
    // the markup. The fake clock stands in for the real one while the test runs.
    kit::ClockScope scope(clock, clock);
    kit::editor::AttributedText styled(QStringLiteral("plain bold link"));
    // "plain bold link" has "bold" at 6..9 and "link" at 11..14, with the space at 10 unstyled.
    styled.addAttribution(kit::editor::named(ids::bold), 6, 9);
    styled.addAttribution(std::make_shared<kit::editor::LinkAttribution>(QStringLiteral("https://x.test/")), 11, 14);
    using kit::editor::ListItemNode;
    using kit::editor::ListItemType;
    using kit::editor::AttributedText;
    TaskItemFields done{.taskId = QStringLiteral("t1")};
    done.completedAt = zyn::UtcDateTime(2024, 3, 5);
    // The nodes are picked for what HTML loses easily: a line break in a heading, a jump from
    // indent 0 to 3 and back to 1 with a change of list type on the way, and double or leading
    // spaces in a task and a paragraph. The spaces survive because the copy marks those elements
    // to preserve whitespace.
    const std::vector<NodePtr> nodes{
        std::make_shared<kit::editor::ParagraphNode>(QStringLiteral("a"), styled),
        std::make_shared<kit::editor::ParagraphNode>(QStringLiteral("b"), AttributedText(QStringLiteral("Head\nline")),
                                                     kit::editor::NodeMetadata{{kit::editor::kBlockTypeKey, kit::editor::named(ids::header2)}}),
        std::make_shared<ListItemNode>(QStringLiteral("c"), ListItemType::unordered, AttributedText(QStringLiteral("one")), 0),
        std::make_shared<ListItemNode>(QStringLiteral("d"), ListItemType::ordered, AttributedText(QStringLiteral("deep")), 3),
        std::make_shared<ListItemNode>(QStringLiteral("e"), ListItemType::unordered, AttributedText(QStringLiteral("two")), 1),
        std::make_shared<TaskItemNode>(QStringLiteral("t1"), done, AttributedText(QStringLiteral("done  twice"))),
        std::make_shared<TaskItemNode>(QStringLiteral("t2"), TaskItemFields{.taskId = QStringLiteral("t2")}, AttributedText(QStringLiteral("open"))),
        std::make_shared<DividerNode>(QStringLiteral("f"), 1, 2),
        std::make_shared<kit::editor::ParagraphNode>(QStringLiteral("g"), AttributedText(QStringLiteral("  kept  spaces"))),
    };
    std::vector<CopiedNodePart> parts;
    for (const auto& node : nodes) {
        const auto* text = dynamic_cast<const kit::editor::TextNode*>(node.get());
        parts.push_back({node, 0, text ? text->text().length() : 0});
    }
    const zyn::CopiedData copied = copyNodeParts(parts);
    // The temporary byte array lives until the full call ends, so the pointer stays valid while
    // parseHtml copies from it.
    const auto parsed = parseHtml(copied.html.toUtf8().constData());
    // Kinds, texts, indents and completion are compared, but not ids: the parsed nodes get new
    // ones from the counter. On a mismatch the copied HTML is printed, which tells whether the
    // copy or the parser went wrong.
    EXPECT_EQ(describeAll(parsed), (QStringList{"paragraph:plain bold link", "header2:Head|line", "ul0:one", "ol3:deep", "ul1:two",
                                                "task(done):done  twice", "task(open):open", "hr", "paragraph:  kept  spaces"}))
        << copied.html.toStdString();
    const auto& text = static_cast<const kit::editor::TextNode&>(*parsed[0]).text();
    // The descriptions above leave out styles, so the spans are checked separately, at the same
    // positions they had before the copy.
    EXPECT_TRUE(text.hasAttributionThroughout(*kit::editor::named(ids::bold), 6, 9));
    EXPECT_TRUE(text.hasAttributionThroughout(kit::editor::LinkAttribution(QStringLiteral("https://x.test/")), 11, 14));
    // Index 5 is the first task, after two paragraphs and three list items. Its author isn't in
    // the HTML, so "me" must have come from the user callback.
    EXPECT_EQ(static_cast<const TaskItemNode&>(*parsed[5]).authorId(), QStringLiteral("me"));
}

}  // namespace
}  // namespace quillane
