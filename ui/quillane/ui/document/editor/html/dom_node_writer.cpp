#include "ui/quillane/ui/document/editor/html/dom_node_writer.h"

#include "kit/editor/model/attribution.h"
#include "ui/quillane/ui/document/editor/html/html_format.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace quillane {

using html::HtmlNode;
using kit::editor::AttributionPtr;

namespace {

bool isList(const HtmlNode* node) { return node && (node->isElement(QStringLiteral("ul")) || node->isElement(QStringLiteral("ol"))); }

}  // namespace

DomNodeWriter::DomNodeWriter() : root_(HtmlNode::fragment()), current_(root_.get()) {}

void DomNodeWriter::beginSection() { current_ = root_.get(); }

HtmlNode* DomNodeWriter::append(std::unique_ptr<HtmlNode> element) { return current_->append(std::move(element)); }

HtmlNode* DomNodeWriter::currentList() const { return isList(current_) ? current_ : nullptr; }

int DomNodeWriter::currentListIndent() const {
    int indent = -1;
    for (const HtmlNode* node = current_; node && node != root_.get(); node = node->parent())
        if (isList(node)) indent += 1 + int(std::clamp<qint64>(html_format::extraIndentOf(*node), 0, 1'000'000));
    return indent;
}

void DomNodeWriter::popListUntil(int indent) {
    while (indent < currentListIndent()) {
        current_ = current_->parent();
        if (current_->isElement(QStringLiteral("li"))) current_ = current_->parent();
    }
}

void DomNodeWriter::beginList(kit::editor::ListItemType type, int indent) {
    using kit::editor::ListItemType;
    popListUntil(indent);
    if (currentListIndent() != -1 && currentListIndent() == indent) {
        const ListItemType currentType = current_->isElement(QStringLiteral("ol")) ? ListItemType::ordered : ListItemType::unordered;
        if (currentType == type) return;
        popListUntil(indent - 1);
    }
    const int at = currentListIndent();
    HtmlNode* parent = current_;
    if (isList(current_))
        if (HtmlNode* lastItem = current_->lastElementChild()) parent = lastItem;
    auto list = HtmlNode::element(type == ListItemType::ordered ? QStringLiteral("ol") : QStringLiteral("ul"));
    if (indent != at + 1) list->setAttribute(html_format::kExtraIndent, QString::number(indent - at - 1));
    current_ = parent->append(std::move(list));
}

namespace {

std::unique_ptr<HtmlNode> elementForAttribution(const kit::editor::Attribution& attribution) {
    namespace ids = kit::editor::AttributionIds;
    if (const auto* link = dynamic_cast<const kit::editor::LinkAttribution*>(&attribution))
        return HtmlNode::element(QStringLiteral("a"), {{QStringLiteral("href"), link->url()}});
    if (!dynamic_cast<const kit::editor::NamedAttribution*>(&attribution)) return nullptr;
    const QString id = attribution.id();
    if (id == ids::bold) return HtmlNode::element(QStringLiteral("strong"));
    if (id == ids::italics) return HtmlNode::element(QStringLiteral("em"));
    if (id == ids::underline) return HtmlNode::element(QStringLiteral("u"));
    if (id == ids::strikethrough) return HtmlNode::element(QStringLiteral("del"));
    return nullptr;
}

}  // namespace

std::unique_ptr<HtmlNode> AttributeTextToDomNode::toDomNode(const kit::editor::AttributedText& text, const QString& tag) {
    auto root = HtmlNode::element(tag);
    HtmlNode* current = root.get();
    kit::editor::AttributionSet previous;
    for (const kit::editor::AttributionRun& run : text.runs()) {
        kit::editor::AttributionSet closing = previous;
        closing.removeAll(run.attributions);
        kit::editor::AttributionSet opening = run.attributions;
        opening.removeAll(previous);

        // Close the elements of the attributions that end here; elements opened inside them that
        // go on are reopened as copies, outermost first.
        QSet<QString> names;
        for (const AttributionPtr& attribution : closing)
            if (auto element = elementForAttribution(*attribution)) names.insert(element->tagName());
        std::vector<const HtmlNode*> reopen;
        while (!names.isEmpty() && current != root.get()) {
            if (names.contains(current->tagName())) names.remove(current->tagName());
            else reopen.push_back(current);
            current = current->parent();
        }
        for (auto it = reopen.rbegin(); it != reopen.rend(); ++it) current = current->append((*it)->shallowCopy());

        for (const AttributionPtr& attribution : opening)
            if (auto element = elementForAttribution(*attribution)) current = current->append(std::move(element));

        const QStringList lines = text.text().mid(run.start, run.end - run.start + 1).split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0) current->append(HtmlNode::element(QStringLiteral("br")));
            if (!lines[i].isEmpty()) current->append(HtmlNode::text(lines[i]));
        }
        previous = run.attributions;
    }
    return root;
}

}  // namespace quillane
