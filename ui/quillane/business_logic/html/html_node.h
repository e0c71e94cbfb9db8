#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace quillane::html {

// One node of a small HTML tree: a fragment (the root of a parsed or written piece of HTML), an
// element (lower-case tag name, attributes in the order they were set), a text or a comment.
// A node owns its children; destroying a tree takes no recursion, so a tree of any depth can go.
class HtmlNode {
public:
    enum class Kind { Fragment, Element, Text, Comment };
    using Attribute = QPair<QString, QString>;

    static std::unique_ptr<HtmlNode> fragment();
    static std::unique_ptr<HtmlNode> element(QString tagName, QList<Attribute> attributes = {});
    static std::unique_ptr<HtmlNode> text(QString text);
    static std::unique_ptr<HtmlNode> comment(QString text);

    HtmlNode(const HtmlNode&) = delete;
    HtmlNode& operator=(const HtmlNode&) = delete;
    ~HtmlNode();

    Kind kind() const { return kind_; }
    bool isElement() const { return kind_ == Kind::Element; }
    bool isElement(const QString& tagName) const { return kind_ == Kind::Element && name_ == tagName; }
    bool isText() const { return kind_ == Kind::Text; }
    // The element's tag name; empty for other nodes.
    const QString& tagName() const { return name_; }
    // The text of a text or comment node.
    const QString& data() const { return data_; }
    void setData(QString data) { data_ = std::move(data); }

    const QList<Attribute>& attributes() const { return attributes_; }
    std::optional<QString> attribute(const QString& name) const;
    // Replaces the value of an attribute already set (keeping its place) or adds it last.
    void setAttribute(const QString& name, QString value);

    HtmlNode* parent() const { return parent_; }
    const std::vector<std::unique_ptr<HtmlNode>>& children() const { return children_; }
    HtmlNode* firstChild() const { return children_.empty() ? nullptr : children_.front().get(); }
    HtmlNode* lastChild() const { return children_.empty() ? nullptr : children_.back().get(); }
    HtmlNode* lastElementChild() const;
    HtmlNode* nextSibling() const;
    HtmlNode* previousSibling() const;
    // The position among the parent's children; -1 without a parent.
    int indexInParent() const;

    // Appends and returns the child.
    HtmlNode* append(std::unique_ptr<HtmlNode> child);
    // Takes this node out of its parent's children and hands it over.
    std::unique_ptr<HtmlNode> detach();
    // Takes the child at `index` out of the children and hands it over.
    std::unique_ptr<HtmlNode> takeChild(std::size_t index);
    // An element with the same tag name and attributes, without children.
    std::unique_ptr<HtmlNode> shallowCopy() const;

    // Whether an ancestor element has this tag name.
    bool hasParent(const QString& tagName) const;
    bool hasParentAnyOf(const QList<QString>& tagNames) const;

    // The text of the node and its descendants, in document order.
    QString textContent() const;

private:
    HtmlNode(Kind kind, QString name, QString data) : kind_(kind), name_(std::move(name)), data_(std::move(data)) {}

    Kind kind_;
    QString name_;
    QString data_;
    QList<Attribute> attributes_;
    HtmlNode* parent_ = nullptr;
    std::vector<std::unique_ptr<HtmlNode>> children_;
};

// Void elements by the HTML standard: they have no content and no end tag.
bool isVoidElement(const QString& tagName);

}  // namespace quillane::html
