/*
 * Holds a document's text blocks as immutable nodes that are shared through pointers to const.
 * There are no setters: an edit makes a changed copy, which takes the old node's place in the
 * document. Code that knows a node only as a TextNode makes that copy through the virtual
 * copyTextNodeWith, so a paragraph, list item or task can keep its class and extra fields while
 * its text changes.
 */
#pragma once

#include "kit/editor/model/attributed_text.h"
#include "kit/editor/model/document_node.h"

namespace kit::editor {

class TextNode;
using TextNodePtr = std::shared_ptr<const TextNode>;

// A node holding attributed text; positions are text offsets.
class TextNode : public DocumentNode {
public:
    TextNode(QString id, AttributedText text, NodeMetadata metadata = {});

    const AttributedText& text() const { return text_; }

    NodePosition beginningPosition() const override { return TextNodePosition{0}; }
    // The end is the offset behind the last character, not the last character itself: "abc" ends
    // at 3, and an empty node begins and ends at 0.
    NodePosition endPosition() const override { return TextNodePosition{text_.length()}; }
    bool containsPosition(const NodePosition& position) const override;
    NodeSelection computeSelection(const NodePosition& base, const NodePosition& extent) const override;
    std::optional<QString> copyContent(const NodeSelection& selection) const override;
    bool hasEquivalentContent(const DocumentNode& other) const override;
    NodePtr copyWithMetadata(NodeMetadata metadata) const override;
    QString typeName() const override { return QStringLiteral("TextNode"); }
    QString describe() const override;

    // A copy of the same class with the given parts replaced (an application's subclass keeps
    // its own fields).
    virtual TextNodePtr copyTextNodeWith(std::optional<QString> id = {}, std::optional<AttributedText> text = {},
                                         std::optional<NodeMetadata> metadata = {}) const;

private:
    // No method hands this out for writing, so whoever holds a node can rely on its text staying
    // as it is.
    AttributedText text_;
};

inline const QString kParagraphBlockType = QStringLiteral("paragraph");

// A paragraph; its "blockType" says which kind ("paragraph" when none is given, "header1",
// "blockquote", "code", ...).
class ParagraphNode : public TextNode {
public:
    ParagraphNode(QString id, AttributedText text, NodeMetadata metadata = {});

    // Each subclass with a constructor of its own overrides this, because the base class cannot
    // build the derived type. A new subclass has to do the same to survive an edit of its text.
    TextNodePtr copyTextNodeWith(std::optional<QString> id = {}, std::optional<AttributedText> text = {},
                                 std::optional<NodeMetadata> metadata = {}) const override;
    QString typeName() const override { return QStringLiteral("ParagraphNode"); }
};

enum class ListItemType { ordered, unordered };

class ListItemNode : public TextNode {
public:
    ListItemNode(QString id, ListItemType itemType, AttributedText text, int indent = 0, NodeMetadata metadata = {});

    ListItemType itemType() const { return itemType_; }
    int indent() const { return indent_; }
    // Overridden because the base comparison cannot see the item type and the indent.
    bool hasEquivalentContent(const DocumentNode& other) const override;
    TextNodePtr copyTextNodeWith(std::optional<QString> id = {}, std::optional<AttributedText> text = {},
                                 std::optional<NodeMetadata> metadata = {}) const override;
    std::shared_ptr<const ListItemNode> copyListItemWith(std::optional<int> indent) const;
    QString typeName() const override { return QStringLiteral("ListItemNode"); }
    QString describe() const override;

private:
    ListItemType itemType_;
    int indent_;
};

// A checkbox line of the toolkit (applications may have task lines of their own).
class TaskNode : public TextNode {
public:
    TaskNode(QString id, AttributedText text, bool isComplete = false, NodeMetadata metadata = {});

    bool isComplete() const { return isComplete_; }
    bool hasEquivalentContent(const DocumentNode& other) const override;
    TextNodePtr copyTextNodeWith(std::optional<QString> id = {}, std::optional<AttributedText> text = {},
                                 std::optional<NodeMetadata> metadata = {}) const override;
    // Changes the check mark by way of a new node; this one keeps its state.
    std::shared_ptr<const TaskNode> copyTaskWith(bool isComplete) const;
    QString typeName() const override { return QStringLiteral("TaskNode"); }
    QString describe() const override;

private:
    bool isComplete_;
};

}  // namespace kit::editor
