/*
 * Writes the tree as one string by working off a stack of steps. An element's step writes its
 * start tag, then leaves a closing step beneath the steps for its children; text goes through
 * appendEscaped unless its parent is a raw-text element.
 */
#include "ui/quillane/business_logic/html/html_serializer.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace quillane::html {

namespace {

// Takes the text's parent; null counts as an ordinary parent, so the text is escaped.
bool isRawTextElement(const HtmlNode* node) {
    static constexpr QStringView kRaw[] = {u"style", u"script", u"xmp", u"iframe", u"noembed", u"noframes", u"plaintext"};
    return node && node->isElement() &&
           std::any_of(std::begin(kRaw), std::end(kRaw), [&](QStringView name) { return node->tagName() == name; });
}

// The text with "&", no-break spaces and (in text) "<" and ">" or (in attributes) '"' as
// entities; the runs between them go in whole.
void appendEscaped(QString& out, QStringView text, bool attributeMode) {
    // Start of the run not yet written. For "a&b" the "&" at 1 writes "a" and "&amp;" and moves
    // from to 2; the tail after the loop writes "b".
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        QLatin1String entity;
        if (c == u'&') entity = QLatin1String("&amp;");
        else if (c == 0x00A0) entity = QLatin1String("&nbsp;");
        else if (c == u'"' && attributeMode) entity = QLatin1String("&quot;");
        else if (c == u'<' && !attributeMode) entity = QLatin1String("&lt;");
        else if (c == u'>' && !attributeMode) entity = QLatin1String("&gt;");
        else continue;
        out += text.mid(from, i - from);
        out += entity;
        from = i + 1;
    }
    out += text.mid(from);
}

}  // namespace

QString serializeChildren(const HtmlNode& root) {
    QString out;
    out.reserve(4096);
    // Each entry is a node to open, or (closing) an element whose end tag is due.
    struct Step {
        const HtmlNode* node;
        bool closing;
    };
    std::vector<Step> pending;
    const auto pushChildren = [&](const HtmlNode& parent) {
        // Reverse order puts the first child on top of the stack.
        for (auto it = parent.children().rbegin(); it != parent.children().rend(); ++it) pending.push_back({it->get(), false});
    };
    pushChildren(root);
    while (!pending.empty()) {
        const Step step = pending.back();
        pending.pop_back();
        const HtmlNode* node = step.node;
        if (step.closing) {
            out += QLatin1String("</");
            out += node->tagName();
            out += QLatin1Char('>');
            continue;
        }
        switch (node->kind()) {
        case HtmlNode::Kind::Text:
            if (isRawTextElement(node->parent())) out += node->data();
            else appendEscaped(out, node->data(), false);
            break;
        case HtmlNode::Kind::Comment:
            out += QLatin1String("<!--");
            out += node->data();
            out += QLatin1String("-->");
            break;
        // A fragment nested in the tree writes no tags of its own, just its children.
        case HtmlNode::Kind::Fragment: pushChildren(*node); break;
        case HtmlNode::Kind::Element:
            out += QLatin1Char('<');
            out += node->tagName();
            for (const HtmlNode::Attribute& attribute : node->attributes()) {
                out += QLatin1Char(' ');
                out += attribute.first;
                out += QLatin1String("=\"");
                appendEscaped(out, attribute.second, true);
                out += QLatin1Char('"');
            }
            out += QLatin1Char('>');
            // Leaves before the closing step is pushed, so a void element gets no end tag, and
            // children it might hold are not written.
            if (isVoidElement(node->tagName())) break;
            // Must go in before the children: for a b element holding x, the end tag then lies
            // below x on the stack and is written after it.
            pending.push_back({node, true});
            pushChildren(*node);
            break;
        }
    }
    return out;
}

}  // namespace quillane::html
