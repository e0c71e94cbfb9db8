#pragma once

#include "kit/editor/model/attributed_text.h"
#include "kit/editor/model/document_node.h"
#include "ui/quillane/business_logic/html/html_node.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quillane {

// Turns a pasted HTML fragment (white space already collapsed) into editor nodes: paragraphs,
// headings, quotes, code blocks, list items with their nesting, task lines, dividers and image
// attachments, with bold, italics, underline, strikethrough and links. Elements without a rule
// (div, span, table, ...) add their text to the block around them. The walk keeps its own
// stack, so the fragment's depth never becomes call-stack depth. One parser per fragment.
class HtmlParser {
public:
    using NodeFactory = std::function<kit::editor::NodePtr(const kit::editor::AttributedText&)>;
    // Answers the signed-in account's id (a pasted task line's author).
    using CurrentUserId = std::function<std::optional<QString>()>;
    // New node ids; by default the editor's.
    using NodeIdGenerator = std::function<QString()>;

    explicit HtmlParser(CurrentUserId currentUserId, NodeIdGenerator newNodeId = {});

    std::vector<kit::editor::NodePtr> parse(const html::HtmlNode& fragment);

    // For the rules.
    void beginDocumentNode(NodeFactory factory, bool isVoid = false);
    void pushLineBreak();
    void pushAttribution(kit::editor::AttributionPtr attribution) { attributions_.push_back(std::move(attribution)); }
    QString createNodeId() { return newNodeId_(); }
    void skipChildren() { skipChildren_ = true; }
    std::optional<QString> currentUserId() const { return currentUserId_ ? currentUserId_() : std::nullopt; }

private:
    struct Span {
        std::vector<kit::editor::AttributionPtr> attributions;
        QString text;
    };

    void applyRule(const html::HtmlNode& element);
    void finishDocumentNode();
    void resetFactory();

    CurrentUserId currentUserId_;
    NodeIdGenerator newNodeId_;
    std::vector<kit::editor::AttributionPtr> attributions_;
    std::vector<Span> spans_;
    NodeFactory factory_;
    int blockCounter_ = 0;
    bool isVoid_ = false;
    bool skipChildren_ = false;
    std::vector<kit::editor::NodePtr> output_;
};

}  // namespace quillane
