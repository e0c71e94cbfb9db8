/*
 * Gives document nodes their position checks, selections, copied text, content equality and
 * changed copies. Block nodes accept only edge positions and text nodes only offsets;
 * computeSelection throws on the other kind, while containsPosition just answers false. The copy
 * methods build a new node and leave the old one as it was. For text nodes a metadata change is
 * routed through the virtual copyTextNodeWith, so each subclass rebuilds itself with its own extra
 * fields. Content equality starts from an exact class match, on which the later downcasts rely.
 */
#include "kit/editor/model/document_node.h"

#include "kit/async/exception.h"
#include "kit/editor/model/text_node.h"

#include <typeinfo>

namespace kit::editor {

namespace {

// Never returns, which is why the callers can dereference both variant pointers right after their
// check.
[[noreturn]] void wrongPositionKind(const DocumentNode& node) {
    throw ArgumentError(std::nullopt, QStringLiteral("position"),
                        QStringLiteral("Not a position of %1 %2").arg(node.typeName(), node.id()));
}

}  // namespace

// Only a stored bool false protects the node; a missing entry or a value of another type leaves it
// deletable.
bool DocumentNode::isDeletable() const {
    const auto value = metadata_.value(kIsDeletableKey);
    if (!value) return true;
    const auto* flag = std::get_if<bool>(&*value);
    return !flag || *flag;
}

QString DocumentNode::describe() const { return QStringLiteral("[%1] - %2").arg(typeName(), id()); }

// Either edge belongs to any block, so the kind of the position decides alone.
bool BlockNode::containsPosition(const NodePosition& position) const {
    return std::holds_alternative<UpstreamDownstreamNodePosition>(position);
}

// Base and extent keep the order given, so a selection from downstream to upstream stays
// backwards.
NodeSelection BlockNode::computeSelection(const NodePosition& base, const NodePosition& extent) const {
    const auto* b = std::get_if<UpstreamDownstreamNodePosition>(&base);
    const auto* e = std::get_if<UpstreamDownstreamNodePosition>(&extent);
    if (!b || !e) wrongPositionKind(*this);
    return UpstreamDownstreamNodeSelection{*b, *e};
}

std::optional<QString> BlockNode::copyContent(const NodeSelection&) const { return std::nullopt; }

ImageNode::ImageNode(QString id, QString imageUrl, QString altText, NodeMetadata metadata)
    : BlockNode(std::move(id), std::move(metadata)), imageUrl_(std::move(imageUrl)), altText_(std::move(altText)) {}

std::optional<QString> ImageNode::copyContent(const NodeSelection& selection) const {
    // A caret on one edge selects nothing; the image counts as selected only when base and extent
    // lie on different edges.
    if (isCollapsed(selection)) return std::nullopt;
    return imageUrl_;
}

bool ImageNode::hasEquivalentContent(const DocumentNode& other) const {
    // Compares the exact dynamic class, which also makes the static_cast below valid. A
    // dynamic_cast would let a subclass pass as equal to its base.
    if (typeid(other) != typeid(*this)) return false;
    const auto& o = static_cast<const ImageNode&>(other);
    return o.imageUrl_ == imageUrl_ && o.altText_ == altText_ && o.metadata() == metadata();
}

// Names ImageNode outright, so a subclass has to override this to keep its own class in the copy.
NodePtr ImageNode::copyWithMetadata(NodeMetadata metadata) const {
    return std::make_shared<ImageNode>(id(), imageUrl_, altText_, std::move(metadata));
}

TextNode::TextNode(QString id, AttributedText text, NodeMetadata metadata)
    : DocumentNode(std::move(id), std::move(metadata)), text_(std::move(text)) {}

bool TextNode::containsPosition(const NodePosition& position) const {
    const auto* t = std::get_if<TextNodePosition>(&position);
    // The offset equal to the length is valid, being the caret after the last character: a text of
    // length 5 accepts 0 to 5 and rejects 6.
    return t && t->offset >= 0 && t->offset <= text_.length();
}

// Checks the kind of both positions but not their offsets; containsPosition is the range check.
NodeSelection TextNode::computeSelection(const NodePosition& base, const NodePosition& extent) const {
    const auto* b = std::get_if<TextNodePosition>(&base);
    const auto* e = std::get_if<TextNodePosition>(&extent);
    if (!b || !e) wrongPositionKind(*this);
    // A selection has a single affinity, and it is taken from the extent, the moving end; that of
    // the base is dropped.
    return TextNodeSelection(b->offset, e->offset, e->affinity);
}

std::optional<QString> TextNode::copyContent(const NodeSelection& selection) const {
    const auto* s = std::get_if<TextNodeSelection>(&selection);
    // A selection of the block kind yields no text here instead of an error, unlike
    // computeSelection.
    if (!s) return std::nullopt;
    // Uses the ordered ends, so direction does not matter: over "hello", base 5 and extent 2 give
    // start 2 and length 3, hence "llo". A collapsed selection gives an empty string, not none.
    return text_.text().mid(s->start(), s->end() - s->start());
}

// Subclasses call this first and then compare their own fields. Since typeid sees the dynamic
// class of both nodes, success here also proves that the other node is of the subclass.
bool TextNode::hasEquivalentContent(const DocumentNode& other) const {
    if (typeid(other) != typeid(*this)) return false;
    const auto& o = static_cast<const TextNode&>(other);
    return o.text_ == text_ && o.metadata() == metadata();
}

// The two empty optionals keep id and text. The call is virtual, so a list item or task comes back
// as its own class with its own fields.
NodePtr TextNode::copyWithMetadata(NodeMetadata metadata) const { return copyTextNodeWith({}, {}, std::move(metadata)); }

QString TextNode::describe() const {
    return QStringLiteral("[%1] - %2 (length %3)").arg(typeName(), id()).arg(text_.length());
}

// An empty optional means keep the current value, while a given one replaces it even when it is an
// empty text. A subclass that does not override this would turn into a plain TextNode on each
// copy.
TextNodePtr TextNode::copyTextNodeWith(std::optional<QString> id, std::optional<AttributedText> text,
                                       std::optional<NodeMetadata> metadata) const {
    return std::make_shared<TextNode>(id.value_or(this->id()), text.value_or(text_), metadata.value_or(this->metadata()));
}

namespace {

// Fills in the block type only when none is set, so a paragraph given another block type, such as
// a header, keeps it through later copies.
NodeMetadata withDefaultBlockType(NodeMetadata metadata, const QString& blockType) {
    if (!metadata.contains(kBlockTypeKey)) metadata.set(kBlockTypeKey, named(blockType));
    return metadata;
}

}  // namespace

// The default is applied on each construction, copies included: replacing the metadata with a set
// that lacks a block type still yields the paragraph type.
ParagraphNode::ParagraphNode(QString id, AttributedText text, NodeMetadata metadata)
    : TextNode(std::move(id), std::move(text), withDefaultBlockType(std::move(metadata), kParagraphBlockType)) {}

TextNodePtr ParagraphNode::copyTextNodeWith(std::optional<QString> id, std::optional<AttributedText> text,
                                            std::optional<NodeMetadata> metadata) const {
    return std::make_shared<ParagraphNode>(id.value_or(this->id()), text.value_or(this->text()),
                                           metadata.value_or(this->metadata()));
}

ListItemNode::ListItemNode(QString id, ListItemType itemType, AttributedText text, int indent, NodeMetadata metadata)
    : TextNode(std::move(id), std::move(text),
               withDefaultBlockType(std::move(metadata), QStringLiteral("listItem"))),
      itemType_(itemType),
      indent_(indent) {}

bool ListItemNode::hasEquivalentContent(const DocumentNode& other) const {
    // Must come before the cast, because it establishes that the other node has this same class.
    if (!TextNode::hasEquivalentContent(other)) return false;
    const auto& o = static_cast<const ListItemNode&>(other);
    return o.itemType_ == itemType_ && o.indent_ == indent_;
}

// The signature has no item type or indent, so both are carried over from this node; dropping them
// here would reset them on any text or metadata edit.
TextNodePtr ListItemNode::copyTextNodeWith(std::optional<QString> id, std::optional<AttributedText> text,
                                           std::optional<NodeMetadata> metadata) const {
    return std::make_shared<ListItemNode>(id.value_or(this->id()), itemType_, text.value_or(this->text()), indent_,
                                          metadata.value_or(this->metadata()));
}

// An empty optional keeps the indent, whereas 0 is a real value and sets it to 0.
std::shared_ptr<const ListItemNode> ListItemNode::copyListItemWith(std::optional<int> indent) const {
    return std::make_shared<ListItemNode>(id(), itemType_, text(), indent.value_or(indent_), metadata());
}

QString ListItemNode::describe() const {
    return QStringLiteral("[%1] - %2 (%3, indent %4, length %5)")
        .arg(typeName(), id(), itemType_ == ListItemType::ordered ? QStringLiteral("ordered") : QStringLiteral("unordered"))
        .arg(indent_)
        .arg(text().length());
}

TaskNode::TaskNode(QString id, AttributedText text, bool isComplete, NodeMetadata metadata)
    : TextNode(std::move(id), std::move(text), withDefaultBlockType(std::move(metadata), QStringLiteral("task"))),
      isComplete_(isComplete) {}

bool TaskNode::hasEquivalentContent(const DocumentNode& other) const {
    // The short circuit keeps the cast from running on a node of another class.
    return TextNode::hasEquivalentContent(other) && static_cast<const TaskNode&>(other).isComplete_ == isComplete_;
}

// Completion is carried over unchanged; copyTaskWith is the way to change it.
TextNodePtr TaskNode::copyTextNodeWith(std::optional<QString> id, std::optional<AttributedText> text,
                                       std::optional<NodeMetadata> metadata) const {
    return std::make_shared<TaskNode>(id.value_or(this->id()), text.value_or(this->text()), isComplete_,
                                      metadata.value_or(this->metadata()));
}

std::shared_ptr<const TaskNode> TaskNode::copyTaskWith(bool isComplete) const {
    return std::make_shared<TaskNode>(id(), text(), isComplete, metadata());
}

QString TaskNode::describe() const {
    return QStringLiteral("[%1] - %2 (%3, length %4)")
        .arg(typeName(), id(), isComplete_ ? QStringLiteral("complete") : QStringLiteral("open"))
        .arg(text().length());
}

}  // namespace kit::editor
