/*
 * Builds an HTML tree for copied content, with a cursor moving through nested lists and a
 * converter for styled text. The writer keeps no stack: current_ is either the root or a list
 * element, and the indent is worked out from its ancestors each time. A caller opens a list with
 * beginList(), then appends its items; a deeper list goes inside the last item appended. The
 * converter works run by run and keeps the elements properly nested even where styles overlap.
 */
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

// root_ is declared first, so it exists when current_ takes its pointer.
DomNodeWriter::DomNodeWriter() : root_(HtmlNode::fragment()), current_(root_.get()) {}

// Moves only the cursor; the lists already written stay in the tree.
void DomNodeWriter::beginSection() { current_ = root_.get(); }

// The cursor does not step into the new element, so the next one becomes its sibling.
HtmlNode* DomNodeWriter::append(std::unique_ptr<HtmlNode> element) { return current_->append(std::move(element)); }

HtmlNode* DomNodeWriter::currentList() const { return isList(current_) ? current_ : nullptr; }

// The top level is -1. Each list adds one level plus its extra indent: a plain list holding one
// with an extra indent of 1 gives 0, then 2. The clamp keeps a stored value within what an int can
// hold.
int DomNodeWriter::currentListIndent() const {
    int indent = -1;
    for (const HtmlNode* node = current_; node && node != root_.get(); node = node->parent())
        if (isList(node)) indent += 1 + int(std::clamp<qint64>(html_format::extraIndentOf(*node), 0, 1'000'000));
    return indent;
}

// Closing a list can drop several levels, so this may end below the indent asked for: from lists
// at 0 and 2, popListUntil(1) ends at 0. The indent must be at least -1, the level at which the
// walk reaches the root.
void DomNodeWriter::popListUntil(int indent) {
    while (indent < currentListIndent()) {
        current_ = current_->parent();
        // A nested list sits in an item, so its parent is stepped over to get back to the outer
        // list.
        if (current_->isElement(QStringLiteral("li"))) current_ = current_->parent();
    }
}

void DomNodeWriter::beginList(kit::editor::ListItemType type, int indent) {
    using kit::editor::ListItemType;
    popListUntil(indent);
    if (currentListIndent() != -1 && currentListIndent() == indent) {
        const ListItemType currentType = current_->isElement(QStringLiteral("ol")) ? ListItemType::ordered : ListItemType::unordered;
        if (currentType == type) return;
        // The kind of list differs at the same level, so the open one is closed and a new one
        // begins beside it.
        popListUntil(indent - 1);
    }
    const int at = currentListIndent();
    HtmlNode* parent = current_;
    // A list without items has nothing to nest in, so the new list then goes straight into it.
    if (isList(current_))
        if (HtmlNode* lastItem = current_->lastElementChild()) parent = lastItem;
    auto list = HtmlNode::element(type == ListItemType::ordered ? QStringLiteral("ol") : QStringLiteral("ul"));
    // From level 0 to indent 3 the new list is marked 2; from the top level, -1, to indent 0 it
    // needs no mark.
    if (indent != at + 1) list->setAttribute(html_format::kExtraIndent, QString::number(indent - at - 1));
    current_ = parent->append(std::move(list));
}

namespace {

// The tag of an attribution's element; empty for one that has none.
const QString& tagForAttribution(const kit::editor::Attribution& attribution) {
    namespace ids = kit::editor::AttributionIds;
    // Static, because the function returns references to these strings.
    static const QString kNone, kLink = QStringLiteral("a"), kStrong = QStringLiteral("strong"), kEm = QStringLiteral("em"),
                                kU = QStringLiteral("u"), kDel = QStringLiteral("del");
    if (dynamic_cast<const kit::editor::LinkAttribution*>(&attribution)) return kLink;
    if (!dynamic_cast<const kit::editor::NamedAttribution*>(&attribution)) return kNone;
    const QString id = attribution.id();
    if (id == ids::bold) return kStrong;
    if (id == ids::italics) return kEm;
    if (id == ids::underline) return kU;
    if (id == ids::strikethrough) return kDel;
    return kNone;
}

// Gives null for an attribution without a tag; the caller then opens nothing and the text is still
// written.
std::unique_ptr<HtmlNode> elementForAttribution(const kit::editor::Attribution& attribution) {
    const QString& tag = tagForAttribution(attribution);
    if (tag.isEmpty()) return nullptr;
    if (const auto* link = dynamic_cast<const kit::editor::LinkAttribution*>(&attribution))
        return HtmlNode::element(tag, {{QStringLiteral("href"), link->url()}});
    return HtmlNode::element(tag);
}

}  // namespace

// Take "abcd" with bold on [0,2] and italics on [1,3]. At "d" bold ends while the em element
// inside strong goes on: the walk up passes em, noting it, then closes strong, and a copy of em is
// opened under the root for "d".
std::unique_ptr<HtmlNode> AttributeTextToDomNode::toDomNode(const kit::editor::AttributedText& text, const QString& tag) {
    auto root = HtmlNode::element(tag);
    HtmlNode* current = root.get();
    kit::editor::AttributionSet previous;
    // A run's end is inclusive, so its text has end - start + 1 characters: 2 to 4 makes three.
    for (const kit::editor::AttributionRun& run : text.runs()) {
        kit::editor::AttributionSet closing = previous;
        closing.removeAll(run.attributions);
        kit::editor::AttributionSet opening = run.attributions;
        opening.removeAll(previous);

        // Close the elements of the attributions that end here; elements opened inside them that
        // go on are reopened as copies, outermost first.
        QSet<QString> names;
        // Attributions without a tag never opened an element. Looking for one would carry the walk
        // up to the root and close the others for nothing.
        for (const AttributionPtr& attribution : closing)
            if (const QString& tag = tagForAttribution(*attribution); !tag.isEmpty()) names.insert(tag);
        std::vector<const HtmlNode*> reopen;
        while (!names.isEmpty() && current != root.get()) {
            if (names.contains(current->tagName())) names.remove(current->tagName());
            else reopen.push_back(current);
            current = current->parent();
        }
        // The walk went from the inside out, so going through the list backwards restores the old
        // nesting.
        for (auto it = reopen.rbegin(); it != reopen.rend(); ++it) current = current->append((*it)->shallowCopy());

        for (const AttributionPtr& attribution : opening)
            if (auto element = elementForAttribution(*attribution)) current = current->append(std::move(element));

        // Each line break of the run is a <br>.
        const QStringView runText = QStringView(text.text()).mid(run.start, run.end - run.start + 1);
        qsizetype from = 0;
        // "a", two line breaks and "b" give text, br, br, text. Empty pieces add no text node, so
        // a break at the very end leaves just its br.
        for (;;) {
            const qsizetype lineEnd = runText.indexOf(QLatin1Char('\n'), from);
            const QStringView line = runText.mid(from, (lineEnd < 0 ? runText.size() : lineEnd) - from);
            if (!line.isEmpty()) current->append(HtmlNode::text(line.toString()));
            if (lineEnd < 0) break;
            current->append(HtmlNode::element(QStringLiteral("br")));
            from = lineEnd + 1;
        }
        // The elements open now belong to this run's attributions, which is what the next run is
        // compared with.
        previous = run.attributions;
    }
    return root;
}

}  // namespace quillane
