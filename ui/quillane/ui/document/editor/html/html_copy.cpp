/*
 * Writes the same selected nodes twice, as a DOM tree for the HTML and as plain text.
 * copyNodeParts goes through the parts once, picks a branch by each node's exact class, cuts the
 * text with selectedText and feeds the writers. Within a branch the section or list is opened
 * before anything is appended to it. The block tags and the task attributes are those that
 * HtmlParser reads back, so the two must change together.
 */
#include "ui/quillane/ui/document/editor/html/html_copy.h"

#include "kit/editor/model/text_node.h"
#include "ui/quillane/business_logic/html/html_serializer.h"
#include "ui/quillane/ui/document/editor/divider/divider_node.h"
#include "ui/quillane/ui/document/editor/html/dom_node_writer.h"
#include "ui/quillane/ui/document/editor/html/html_format.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"

#include <algorithm>
#include <typeinfo>

namespace quillane {

using html::HtmlNode;
using kit::editor::AttributedText;

namespace {

using html_format::kPreserve;
using html_format::kWhitespace;

// Each serializer handles exactly its own class, never a class derived from it.
template <class T>
const T* exactNode(const kit::editor::DocumentNode& node) {
    // The cast needs no check of its own, since the types have just been found equal. A node of a
    // derived class matches no branch below and is missing from both outputs.
    return typeid(node) == typeid(T) ? static_cast<const T*>(&node) : nullptr;
}

// A part may come with its ends reversed or beyond the text: 5 and 2 in "Hello" give "llo", and so
// do 2 and 9.
AttributedText selectedText(const kit::editor::TextNode& node, const CopiedNodePart& part) {
    const int length = node.text().length();
    const int start = std::clamp(std::min(part.start, part.end), 0, length);
    const int end = std::clamp(std::max(part.start, part.end), 0, length);
    return node.text().copyText(start, end);
}

// A missing or unlisted block type falls back to "p". The heading types pair with HtmlParser,
// which builds them as "header" plus the digit of the tag, so "h3" comes back as "header3".
QString paragraphTag(const kit::editor::DocumentNode& node) {
    static const std::pair<QString, QString> kTags[] = {
        {QStringLiteral("header1"), QStringLiteral("h1")}, {QStringLiteral("header2"), QStringLiteral("h2")},
        {QStringLiteral("header3"), QStringLiteral("h3")}, {QStringLiteral("header4"), QStringLiteral("h4")},
        {QStringLiteral("header5"), QStringLiteral("h5")}, {QStringLiteral("header6"), QStringLiteral("h6")},
        {QStringLiteral("blockquote"), QStringLiteral("blockquote")}, {QStringLiteral("code"), QStringLiteral("pre")}};
    static const QString kParagraph = QStringLiteral("p");
    const kit::editor::AttributionPtr blockType = node.blockType();
    if (!blockType) return kParagraph;
    const QString id = blockType->id();
    for (const auto& [type, tag] : kTags)
        if (id == type) return tag;
    return kParagraph;
}

}  // namespace

zyn::CopiedData copyNodeParts(const std::vector<CopiedNodePart>& parts) {
    DomNodeWriter dom;
    NodeTextWriter text;
    dom.beginSection();
    for (const CopiedNodePart& part : parts) {
        if (!part.node) continue;
        const kit::editor::DocumentNode& node = *part.node;
        if (const auto* task = exactNode<TaskItemNode>(node)) {
            const AttributedText selected = selectedText(*task, part);
            dom.beginList(kit::editor::ListItemType::unordered, 0);
            auto li = AttributeTextToDomNode::toDomNode(selected, QStringLiteral("li"));
            li->setAttribute(QStringLiteral("data-type"), QStringLiteral("todo_item"));
            li->setAttribute(QStringLiteral("data-done"), task->isCompleted() ? QStringLiteral("true") : QStringLiteral("false"));
            li->setAttribute(kWhitespace, kPreserve);
            dom.append(std::move(li));
            dom.currentList()->setAttribute(QStringLiteral("data-type"), QStringLiteral("todo_list"));
            text.beginSection();
            text.append(selected.text());
        } else if (const auto* item = exactNode<kit::editor::ListItemNode>(node)) {
            const AttributedText selected = selectedText(*item, part);
            dom.beginList(item->itemType(), item->indent());
            // Unlike task lines and paragraphs, a plain list item gets no whitespace mark.
            dom.append(AttributeTextToDomNode::toDomNode(selected, QStringLiteral("li")));
            text.beginSection();
            text.append(selected.text());
        } else if (const auto* image = exactNode<kit::editor::ImageNode>(node)) {
            dom.beginSection();
            HtmlNode* p = dom.append(HtmlNode::element(QStringLiteral("p")));
            p->append(HtmlNode::element(QStringLiteral("img"), {{QStringLiteral("src"), image->imageUrl()}, {QStringLiteral("alt"), QString()}}));
        } else if (exactNode<DividerNode>(node)) {
            dom.beginSection();
            dom.append(HtmlNode::element(QStringLiteral("hr")));
            text.beginSection();
            text.append(QStringLiteral("---"));
        } else if (const auto* paragraph = exactNode<kit::editor::ParagraphNode>(node)) {
            const AttributedText selected = selectedText(*paragraph, part);
            dom.beginSection();
            auto element = AttributeTextToDomNode::toDomNode(selected, paragraphTag(*paragraph));
            element->setAttribute(kWhitespace, kPreserve);
            dom.append(std::move(element));
            text.beginSection();
            text.append(selected.text());
        }
    }
    // The root's children are written without the root, so the clipboard HTML has no wrapping
    // element from the writer.
    return zyn::CopiedData{html::serializeChildren(dom.root()), text.text()};
}

}  // namespace quillane
