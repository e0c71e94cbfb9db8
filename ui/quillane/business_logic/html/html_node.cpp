/*
 * Builds, edits and searches the HTML tree. Ownership runs downwards through children_, while
 * parent_ is a plain pointer back up; append sets it and takeChild clears it, and the sibling,
 * ancestor and detach methods rely on the two agreeing. Walks down the tree keep their pending
 * nodes in a vector, and walks up follow parent_ in a loop, so depth costs no call stack.
 */
#include "ui/quillane/business_logic/html/html_node.h"

#include <algorithm>
#include <iterator>

namespace quillane::html {

std::unique_ptr<HtmlNode> HtmlNode::fragment() { return std::unique_ptr<HtmlNode>(new HtmlNode(Kind::Fragment, {}, {})); }

std::unique_ptr<HtmlNode> HtmlNode::element(QString tagName, QList<Attribute> attributes) {
    std::unique_ptr<HtmlNode> node(new HtmlNode(Kind::Element, std::move(tagName), {}));
    node->attributes_ = std::move(attributes);
    return node;
}

std::unique_ptr<HtmlNode> HtmlNode::text(QString text) { return std::unique_ptr<HtmlNode>(new HtmlNode(Kind::Text, {}, std::move(text))); }

std::unique_ptr<HtmlNode> HtmlNode::comment(QString text) {
    return std::unique_ptr<HtmlNode>(new HtmlNode(Kind::Comment, {}, std::move(text)));
}

HtmlNode::~HtmlNode() {
    // The descendants are moved onto one list and destroyed childless, so the depth of the tree
    // never becomes depth of the call stack.
    std::vector<std::unique_ptr<HtmlNode>> pending = std::move(children_);
    while (!pending.empty()) {
        std::unique_ptr<HtmlNode> node = std::move(pending.back());
        pending.pop_back();
        // If this node holds b and c, both move to the list before it dies at the end of the pass,
        // so its own destructor finds no children.
        std::move(node->children_.begin(), node->children_.end(), std::back_inserter(pending));
        node->children_.clear();
    }
}

// Names match exactly, case included. nullopt means the attribute is absent, whereas one set to
// nothing gives an empty string.
std::optional<QString> HtmlNode::attribute(const QString& name) const {
    for (const Attribute& attribute : attributes_)
        if (attribute.first == name) return attribute.second;
    return std::nullopt;
}

void HtmlNode::setAttribute(const QString& name, QString value) {
    for (Attribute& attribute : attributes_) {
        if (attribute.first == name) {
            attribute.second = std::move(value);
            return;
        }
    }
    attributes_.append({name, std::move(value)});
}

HtmlNode* HtmlNode::lastElementChild() const {
    for (auto it = children_.rbegin(); it != children_.rend(); ++it)
        if ((*it)->isElement()) return it->get();
    return nullptr;
}

// Searches the siblings by address, so the cost grows with their number; nextSibling,
// previousSibling and detach pay it on each call.
int HtmlNode::indexInParent() const {
    if (!parent_) return -1;
    const auto& siblings = parent_->children_;
    const auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& child) { return child.get() == this; });
    return static_cast<int>(it - siblings.begin());
}

HtmlNode* HtmlNode::nextSibling() const {
    const int index = indexInParent();
    // The -1 of a node without a parent must be caught first, as parent_ is null then.
    if (index < 0 || index + 1 >= static_cast<int>(parent_->children_.size())) return nullptr;
    return parent_->children_[index + 1].get();
}

HtmlNode* HtmlNode::previousSibling() const {
    const int index = indexInParent();
    return index > 0 ? parent_->children_[index - 1].get() : nullptr;
}

// The child must not be null. The returned pointer stays good while more children are added, as
// only the owning pointers move.
HtmlNode* HtmlNode::append(std::unique_ptr<HtmlNode> child) {
    child->parent_ = this;
    children_.push_back(std::move(child));
    return children_.back().get();
}

// A node without a parent gives null and stays with its owner. Dropping the result destroys the
// node.
std::unique_ptr<HtmlNode> HtmlNode::detach() {
    const int index = indexInParent();
    if (index < 0) return nullptr;
    return parent_->takeChild(static_cast<std::size_t>(index));
}

std::unique_ptr<HtmlNode> HtmlNode::takeChild(std::size_t index) {
    // at throws std::out_of_range for a bad index, before anything changes.
    std::unique_ptr<HtmlNode> child = std::move(children_.at(index));
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
    child->parent_ = nullptr;
    return child;
}

std::unique_ptr<HtmlNode> HtmlNode::shallowCopy() const {
    std::unique_ptr<HtmlNode> copy(new HtmlNode(kind_, name_, data_));
    copy->attributes_ = attributes_;
    return copy;
}

// Starts at the parent, so the node itself does not count.
bool HtmlNode::hasParent(const QString& tagName) const {
    for (const HtmlNode* node = parent_; node; node = node->parent_)
        if (node->isElement(tagName)) return true;
    return false;
}

bool HtmlNode::hasParentAnyOf(const QList<QString>& tagNames) const {
    for (const HtmlNode* node = parent_; node; node = node->parent_)
        if (node->isElement() && tagNames.contains(node->name_)) return true;
    return false;
}

QString HtmlNode::textContent() const {
    QString text;
    std::vector<const HtmlNode*> pending{this};
    while (!pending.empty()) {
        const HtmlNode* node = pending.back();
        pending.pop_back();
        if (node->isText()) text += node->data_;
        // Pushed in reverse, so the first child is on top and text comes out in document order.
        for (auto it = node->children_.rbegin(); it != node->children_.rend(); ++it) pending.push_back(it->get());
    }
    return text;
}

bool isVoidElement(const QString& tagName) {
    // Views of known length: most names differ in length and compare at no cost.
    static constexpr QStringView kVoid[] = {u"area", u"base",  u"br",   u"col",    u"embed", u"hr",    u"img",
                                            u"input", u"keygen", u"link", u"meta", u"param", u"source", u"track",
                                            u"wbr", u"basefont", u"bgsound", u"frame"};
    // Case counts: "br" matches and "BR" does not.
    return std::any_of(std::begin(kVoid), std::end(kVoid), [&](QStringView name) { return tagName == name; });
}

}  // namespace quillane::html
