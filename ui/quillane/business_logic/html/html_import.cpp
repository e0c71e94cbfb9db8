/*
 * Turns UTF-8 HTML into an HtmlNode tree in three steps: size and tag count are checked, libgumbo
 * parses into the memory of a GumboArena, and a walk over that parse tree copies its nodes into a
 * tree the caller owns. Names and text are copied as QStrings, so the arena and the parse tree can
 * go when parseFragment returns.
 */
#include "ui/quillane/business_logic/html/html_import.h"

#include "ui/quillane/business_logic/html/gumbo_arena.h"

#include <gumbo.h>

#include <cctype>
#include <utility>
#include <vector>

namespace quillane::html {

namespace {

// A name the parser does not know is cut out of the source tag: "<My-Widget a=1>" loses its "<",
// stops at the space and gives "my-widget".
QString elementName(const GumboElement& element) {
    if (element.tag != GUMBO_TAG_UNKNOWN) return QString::fromLatin1(gumbo_normalized_tagname(element.tag));
    // An element libgumbo does not know keeps the name of its start tag, lower-cased.
    GumboStringPiece original = element.original_tag;
    QByteArray name;
    for (std::size_t i = 0; i < original.length; ++i) {
        const char c = original.data[i];
        if (i == 0 && c == '<') continue;
        if (std::isspace(static_cast<unsigned char>(c)) || c == '/' || c == '>') break;
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return QString::fromUtf8(name);
}

// Returns the node without its children, which the walk in parseFragment adds later; a document
// node has no counterpart and gives null.
std::unique_ptr<HtmlNode> convert(const GumboNode* node) {
    switch (node->type) {
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_WHITESPACE:
    case GUMBO_NODE_CDATA: return HtmlNode::text(QString::fromUtf8(node->v.text.text));
    case GUMBO_NODE_COMMENT: return HtmlNode::comment(QString::fromUtf8(node->v.text.text));
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE: {
        const GumboElement& element = node->v.element;
        QList<HtmlNode::Attribute> attributes;
        attributes.reserve(static_cast<qsizetype>(element.attributes.length));
        for (unsigned int i = 0; i < element.attributes.length; ++i) {
            const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
            attributes.append({QString::fromUtf8(attribute->name), QString::fromUtf8(attribute->value)});
        }
        return HtmlNode::element(elementName(element), std::move(attributes));
    }
    case GUMBO_NODE_DOCUMENT: break;
    }
    return nullptr;
}

// The union v must be read through the member that matches the node type, so text and comment
// nodes answer null here and the walk takes them as leaves.
const GumboVector* childrenOf(const GumboNode* node) {
    if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) return &node->v.element.children;
    if (node->type == GUMBO_NODE_DOCUMENT) return &node->v.document.children;
    return nullptr;
}

}  // namespace

// Scans bytes without parsing: "<p>a</p>" counts 1, since "/" is no letter, but a "<b" inside a
// comment or script counts too. Stopping one byte before the end keeps at[1] inside the data.
qsizetype HtmlImport::countTags(const QByteArray& utf8) {
    qsizetype tags = 0;
    const char* const end = utf8.constData() + utf8.size();
    for (const char* at = utf8.constData(); at + 1 < end; ++at)
        if (*at == '<' && std::isalpha(static_cast<unsigned char>(at[1]))) ++tags;
    return tags;
}

std::unique_ptr<HtmlNode> HtmlImport::parseFragment(const QByteArray& utf8) {
    // Both limits are inclusive: input of exactly kMaxBytes with exactly kMaxTags tags is still
    // parsed.
    if (utf8.size() > kMaxBytes || countTags(utf8) > kMaxTags) return nullptr;
    GumboArena arena;
    GumboOptions options = kGumboDefaultOptions;
    arena.install(options);
    options.max_errors = 0;
    options.fragment_context = GUMBO_TAG_BODY;
    options.fragment_namespace = GUMBO_NAMESPACE_HTML;
    // The tree is freed with the arena.
    const GumboOutput* output = gumbo_parse_with_options(&options, utf8.constData(), static_cast<std::size_t>(utf8.size()));

    auto fragment = HtmlNode::fragment();
    // A fragment parse answers an <html> root whose children are the fragment's nodes. The walk
    // keeps its own stack: the input's nesting never becomes depth of the call stack.
    std::vector<std::pair<const GumboNode*, HtmlNode*>> pending;
    const GumboVector* top = childrenOf(output->root);
    // Pushed last to first, so the first child is popped first and append keeps document order.
    for (unsigned int i = top ? top->length : 0; i-- > 0;)
        pending.emplace_back(static_cast<const GumboNode*>(top->data[i]), fragment.get());
    while (!pending.empty()) {
        // A copy, not a reference, because pop_back ends the life of the entry.
        const auto [node, parent] = pending.back();
        pending.pop_back();
        std::unique_ptr<HtmlNode> converted = convert(node);
        if (!converted) continue;
        HtmlNode* added = parent->append(std::move(converted));
        if (const GumboVector* children = childrenOf(node))
            for (unsigned int i = children->length; i-- > 0;) pending.emplace_back(static_cast<const GumboNode*>(children->data[i]), added);
    }
    return fragment;
}

}  // namespace quillane::html
