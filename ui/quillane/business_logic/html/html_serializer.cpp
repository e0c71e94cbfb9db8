#include "ui/quillane/business_logic/html/html_serializer.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace quillane::html {

namespace {

bool isRawTextElement(const HtmlNode* node) {
    static constexpr const char16_t* kRaw[] = {u"style", u"script", u"xmp", u"iframe", u"noembed", u"noframes", u"plaintext"};
    return node && node->isElement() &&
           std::any_of(std::begin(kRaw), std::end(kRaw), [&](const char16_t* name) { return node->tagName() == QStringView(name); });
}

void appendEscaped(QString& out, const QString& text, bool attributeMode) {
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += QStringLiteral("&amp;"); break;
        case 0x00A0: out += QStringLiteral("&nbsp;"); break;
        case u'"':
            if (attributeMode) out += QStringLiteral("&quot;");
            else out += c;
            break;
        case u'<':
            if (!attributeMode) out += QStringLiteral("&lt;");
            else out += c;
            break;
        case u'>':
            if (!attributeMode) out += QStringLiteral("&gt;");
            else out += c;
            break;
        default: out += c;
        }
    }
}

}  // namespace

QString serializeChildren(const HtmlNode& root) {
    QString out;
    // Each entry is a node to open, or (closing) an element whose end tag is due.
    struct Step {
        const HtmlNode* node;
        bool closing;
    };
    std::vector<Step> pending;
    const auto pushChildren = [&](const HtmlNode& parent) {
        for (auto it = parent.children().rbegin(); it != parent.children().rend(); ++it) pending.push_back({it->get(), false});
    };
    pushChildren(root);
    while (!pending.empty()) {
        const Step step = pending.back();
        pending.pop_back();
        const HtmlNode* node = step.node;
        if (step.closing) {
            out += QStringLiteral("</") + node->tagName() + QLatin1Char('>');
            continue;
        }
        switch (node->kind()) {
        case HtmlNode::Kind::Text:
            if (isRawTextElement(node->parent())) out += node->data();
            else appendEscaped(out, node->data(), false);
            break;
        case HtmlNode::Kind::Comment: out += QStringLiteral("<!--") + node->data() + QStringLiteral("-->"); break;
        case HtmlNode::Kind::Fragment: pushChildren(*node); break;
        case HtmlNode::Kind::Element:
            out += QLatin1Char('<') + node->tagName();
            for (const HtmlNode::Attribute& attribute : node->attributes()) {
                out += QLatin1Char(' ') + attribute.first + QStringLiteral("=\"");
                appendEscaped(out, attribute.second, true);
                out += QLatin1Char('"');
            }
            out += QLatin1Char('>');
            if (isVoidElement(node->tagName())) break;
            pending.push_back({node, true});
            pushChildren(*node);
            break;
        }
    }
    return out;
}

}  // namespace quillane::html
