/*
 * Turns a tree of pasted HTML into editor nodes. parse walks the tree in document order and calls
 * applyRule on entering an element, which may add an attribution for the text inside or begin a
 * new document node. Text gathers in spans_ until finishDocumentNode joins it and hands it to the
 * current factory_. Text outside a known block goes to the default factory and becomes a plain
 * paragraph. Attributions, spans, factory and counter are shared by these steps, so the order of
 * entering, leaving and finishing matters.
 */
#include "ui/quillane/ui/document/editor/html/html_parser.h"

#include "kit/editor/model/attribution.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/text_node.h"
#include "ui/quillane/ui/document/editor/attachment/attachment_node.h"
#include "ui/quillane/ui/document/editor/divider/divider_node.h"
#include "ui/quillane/ui/document/editor/html/html_format.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"
#include "ui/zyn_utils/utc_date_time.h"

#include "kit/async/clock.h"

#include <QUrl>
#include <QUuid>

#include <algorithm>

namespace quillane {

using html::HtmlNode;
using kit::editor::AttributedText;
using kit::editor::NodeMetadata;

namespace {

constexpr int kMaxIndent = 20;

bool isHeading(const HtmlNode& node) {
    const QString& name = node.tagName();
    return node.isElement() && name.size() == 2 && name[0] == u'h' && name[1] >= u'1' && name[1] <= u'6';
}

const HtmlNode* parentElement(const HtmlNode& node) {
    const HtmlNode* parent = node.parent();
    return parent && parent->isElement() ? parent : nullptr;
}

// The list item's indent from its "ul" and "ol" ancestors; at most kMaxIndent, and the sum
// cannot overflow however large an extra indent the pasted HTML claims.
int listIndentOf(const HtmlNode& item) {
    // Starting at -1 makes the outermost list level 0. A list inside a list gives 1, and a single
    // list with an extra indent of 2 gives -1 + 1 + 2 = 2. An item in no list stays at -1, which
    // the last clamp raises to 0.
    qint64 indent = -1;
    for (const HtmlNode* node = item.parent(); node; node = node->parent()) {
        if (!node->isElement(QStringLiteral("ul")) && !node->isElement(QStringLiteral("ol"))) continue;
        // An extra indent of a billion counts as 21 here, and the final clamp brings the result to
        // 20.
        indent += 1 + std::clamp<qint64>(html_format::extraIndentOf(*node), -kMaxIndent - 1, kMaxIndent + 1);
        indent = std::clamp<qint64>(indent, -kMaxIndent - 1, kMaxIndent + 1);
    }
    return int(std::clamp<qint64>(indent, 0, kMaxIndent));
}

NodeMetadata blockType(const QString& id) { return NodeMetadata{{kit::editor::kBlockTypeKey, kit::editor::named(id)}}; }

HtmlParser::NodeFactory paragraphFactory(HtmlParser& parser, const QString& type) {
    const QString id = parser.createNodeId();
    return [id, type](const AttributedText& text) {
        return std::make_shared<kit::editor::ParagraphNode>(id, text, blockType(type));
    };
}

}  // namespace

HtmlParser::HtmlParser(CurrentUserId currentUserId, NodeIdGenerator newNodeId)
    : currentUserId_(std::move(currentUserId)), newNodeId_(newNodeId ? std::move(newNodeId) : NodeIdGenerator(&kit::editor::Editor::newNodeId)) {
    resetFactory();
}

void HtmlParser::resetFactory() {
    factory_ = [this](const AttributedText& text) {
        return std::make_shared<kit::editor::ParagraphNode>(newNodeId_(), text);
    };
    isVoid_ = false;
}

// An explicit stack replaces recursion, so deeply nested HTML does not use up the call stack here.
// Each element is pushed a second time as a leaving frame beneath its children, and that frame
// holds the state to go back to.
std::vector<kit::editor::NodePtr> HtmlParser::parse(const HtmlNode& fragment) {
    // Each frame is a node to process, or (leaving) an element whose children are done.
    struct Frame {
        const HtmlNode* node;
        bool leaving = false;
        std::size_t depth = 0;
        int counter = 0;
        bool skipped = false;
    };
    std::vector<Frame> frames{{&fragment}};
    const auto pushChildren = [&](const HtmlNode& node) {
        for (auto it = node.children().rbegin(); it != node.children().rend(); ++it) frames.push_back({it->get()});
    };
    while (!frames.empty()) {
        Frame frame = frames.back();
        frames.pop_back();
        const HtmlNode& node = *frame.node;
        if (frame.leaving) {
            // Cuts off the attributions that this element added, so bold ends with its element.
            if (!frame.skipped) attributions_.resize(std::min(attributions_.size(), frame.depth));
            skipChildren_ = false;
            // A changed counter means that this element or one inside it began a document node,
            // which must end here. After a "p" holding "x", a loose "y" thus becomes a paragraph
            // of its own; an inline element such as "em" leaves the counter alone, and the text
            // runs on past it.
            if (blockCounter_ != frame.counter) finishDocumentNode();
            continue;
        }
        if (node.isText()) {
            spans_.push_back({attributions_, node.data()});
            continue;
        }
        if (!node.isElement()) {
            pushChildren(node);
            continue;
        }
        // Both values must be taken before applyRule, which may change them.
        const std::size_t depth = attributions_.size();
        const int counter = blockCounter_;
        applyRule(node);
        const bool skipped = skipChildren_;
        frames.push_back({&node, true, depth, counter, skipped});
        if (!skipped) pushChildren(node);
    }
    finishDocumentNode();
    return std::move(output_);
}

void HtmlParser::beginDocumentNode(NodeFactory factory, bool isVoid) {
    // The previous node is finished first, while its own factory is still set. Finishing also
    // resets the factory, so the new one has to be installed afterwards.
    finishDocumentNode();
    factory_ = std::move(factory);
    ++blockCounter_;
    isVoid_ = isVoid;
}

void HtmlParser::pushLineBreak() {
    // No break is kept before the first visible text. In an "li" with two "p" elements, "x" and
    // "y", each "p" calls this twice: the first pair does nothing, and the second puts a blank
    // line between "x" and "y".
    const bool hasText = std::any_of(spans_.begin(), spans_.end(), [](const Span& span) { return !span.text.trimmed().isEmpty(); });
    if (hasText) spans_.push_back({attributions_, QStringLiteral("\n")});
}

void HtmlParser::finishDocumentNode() {
    QString plain;
    for (const Span& span : spans_) plain += span.text;
    AttributedText text(plain);
    int at = 0;
    for (const Span& span : spans_) {
        // The end is inclusive: "ab" covers 0 to 1, and a following "c" covers 2 to 2. An empty
        // span gives an end of at - 1, so the position does not move.
        const int end = at + int(span.text.size()) - 1;
        if (!span.text.isEmpty()) {
            for (const auto& attribution : span.attributions) {
                // Never over a conflicting attribution already there (a link inside a link).
                bool conflicts = false;
                // Attributions are added outermost first, so of two conflicting nested links the
                // outer one stays.
                for (const auto& existing : text.spansOverlapping(at, end))
                    if (existing.attribution->id() == attribution->id() && !existing.attribution->canMergeWith(*attribution)) conflicts = true;
                if (!conflicts) text.addAttribution(attribution, at, end);
            }
        }
        at = end + 1;
    }
    spans_.clear();
    // An element without text leaves no node, so a "blockquote" that holds just a "p" gives one
    // quote and no empty one beside it. Void nodes such as images are kept without text.
    if (!text.isEmpty() || isVoid_) output_.push_back(factory_(text));
    resetFactory();
}

void HtmlParser::applyRule(const HtmlNode& element) {
    namespace ids = kit::editor::AttributionIds;
    const QString& name = element.tagName();
    if (name == QLatin1String("b") || name == QLatin1String("strong")) return pushAttribution(kit::editor::named(ids::bold));
    if (name == QLatin1String("i") || name == QLatin1String("em")) return pushAttribution(kit::editor::named(ids::italics));
    if (name == QLatin1String("del") || name == QLatin1String("s")) return pushAttribution(kit::editor::named(ids::strikethrough));
    if (name == QLatin1String("u")) return pushAttribution(kit::editor::named(ids::underline));
    if (name == QLatin1String("a")) {
        if (const auto href = element.attribute(QStringLiteral("href"))) {
            const QUrl url(*href, QUrl::StrictMode);
            if (url.isValid()) pushAttribution(std::make_shared<kit::editor::LinkAttribution>(url.toString()));
        }
        return;
    }
    if (isHeading(element)) return beginDocumentNode(paragraphFactory(*this, QStringLiteral("header") + name[1]));
    if (name == QLatin1String("blockquote")) return beginDocumentNode(paragraphFactory(*this, ids::blockquote));
    if (name == QLatin1String("pre")) return beginDocumentNode(paragraphFactory(*this, ids::code));
    if (name == QLatin1String("p")) {
        bool inItemOrHeading = false;
        // Inside an item or a heading a "p" must not begin a node of its own, or the item would be
        // broken up; it becomes a blank line instead.
        for (const HtmlNode* node = element.parent(); node && !inItemOrHeading; node = node->parent())
            inItemOrHeading = node->isElement(QStringLiteral("li")) || isHeading(*node);
        if (inItemOrHeading) {
            pushLineBreak();
            pushLineBreak();
            return;
        }
        return beginDocumentNode(paragraphFactory(*this, element.hasParent(QStringLiteral("blockquote")) ? ids::blockquote : ids::paragraph));
    }
    if (name == QLatin1String("br")) return pushLineBreak();
    if (name == QLatin1String("img")) {
        const auto src = element.attribute(QStringLiteral("src"));
        if (!src) return;
        const QString id = createNodeId();
        const QString attachmentId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString url = *src;
        return beginDocumentNode(
            [id, attachmentId, url](const AttributedText&) {
                // The address is stored under "url", the key that handOverPastedAttachment looks
                // up to fetch the picture.
                return std::make_shared<AttachmentNode>(id, attachmentId, NodeMetadata{{QStringLiteral("url"), url}});
            },
            true);
    }
    if (name == QLatin1String("hr")) {
        const QString id = createNodeId();
        return beginDocumentNode([id](const AttributedText&) { return DividerNodeGenerator()(id); }, true);
    }
    if (name == QLatin1String("li")) {
        const HtmlNode* parent = parentElement(element);
        if (element.attribute(QStringLiteral("data-type")) == QLatin1String("todo_item") && parent &&
            parent->attribute(QStringLiteral("data-type")) == QLatin1String("todo_list")) {
            const QString id = createNodeId();
            const auto now = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(kit::currentClock().nowMicros());
            TaskItemFields fields;
            fields.taskId = id;
            fields.updatedAt = now;
            fields.authorId = currentUserId();
            if (element.attribute(QStringLiteral("data-done")) == QLatin1String("true")) fields.completedAt = now;
            return beginDocumentNode([id, fields](const AttributedText& text) { return std::make_shared<TaskItemNode>(id, fields, text); });
        }
        const QString id = createNodeId();
        const auto type = parent && parent->isElement(QStringLiteral("ol")) ? kit::editor::ListItemType::ordered
                                                                              : kit::editor::ListItemType::unordered;
        const int indent = listIndentOf(element);
        return beginDocumentNode([id, type, indent](const AttributedText& text) {
            return std::make_shared<kit::editor::ListItemNode>(id, type, text, indent, blockType(QStringLiteral("listItem")));
        });
    }
    // The text of a "style" element is CSS and would otherwise be pasted as content.
    if (name == QLatin1String("style")) return skipChildren();
}

}  // namespace quillane
