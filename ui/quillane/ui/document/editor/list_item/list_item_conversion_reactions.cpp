/*
 * Turns a list mark typed at the start of a line into a list item. Both reactions hand their base
 * class a pattern, answer in skip() whether the typed text should stay, and convert in
 * onPatternMatched() through convertLineAfterPattern(), which sends a ConvertNodeRequest carrying
 * the reaction's origin. The bulleted reaction waits for the page's answer before it decides; the
 * numbered one decides from the line alone.
 */
#include "ui/quillane/ui/document/editor/list_item/list_item_conversion_reactions.h"

#include "ui/quillane/ui/document/editor/conversion/convert_node_request.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"

#include "kit/editor/model/attribution.h"
#include "kit/editor/model/editor.h"

#include <typeinfo>

namespace quillane {

using namespace kit::editor;

// `confirm` is held by reference across the wait, so the caller must keep it alive until the task
// is done.
QCoro::Task<bool> confirmedNodeConversion(const ConfirmNodeConversion& confirm, NodePtr node) {
    if (!confirm) co_return true;
    co_return co_await confirm(std::move(node));
}

void convertLineAfterPattern(Editor& editor, const TextNode& node, BlockType type, int offset, const QString& origin) {
    const auto caret = DocumentSelection::collapsed(textPosition(node.id(), offset, TextAffinity::downstream));
    EditRequestPtr request = std::make_shared<ConvertNodeRequest>(node.id(), type, ChangeSelectionOverride{caret}, origin);
    editor.execute(EditRequests{request});
}

namespace {

bool isListItemOf(const DocumentNode& node, ListItemType type) {
    const auto* item = dynamic_cast<const ListItemNode*>(&node);
    return item && item->itemType() == type;
}

}  // namespace

// The hyphen stands last in the class and is therefore literal. The closing "+" needs at least one
// space, so "-" or "-a" does not match yet.
ZynUnorderedListItemConversionReaction::ZynUnorderedListItemConversionReaction(ConfirmNodeConversion confirm)
    : TextNodePatternConversionReaction(QStringLiteral("^") + kUnicodeSpaceClass + QStringLiteral("*[*-]") + kUnicodeSpaceClass +
                                        QStringLiteral("+")),
      confirm_(std::move(confirm)) {}

QCoro::Task<bool> ZynUnorderedListItemConversionReaction::skip(std::shared_ptr<const TextNode> node, QString) {
    // This copy lives in the coroutine's frame, so the callback stays valid during the wait even
    // if the reaction is gone by then.
    const ConfirmNodeConversion confirm = confirm_;
    if (!co_await confirmedNodeConversion(confirm, node)) co_return true;
    co_return isListItemOf(*node, ListItemType::unordered);
}

void ZynUnorderedListItemConversionReaction::onPatternMatched(Editor& editor, const TextNode& node, const QString&, int offset) {
    convertLineAfterPattern(editor, node, BlockType::unorderedListItem, offset, kZynUnorderedListItemConversionReactionOrigin);
}

// Only the digit 1 starts a list: " 1) " matches, "2. " and "1.5" do not.
ZynOrderedListItemConversionReaction::ZynOrderedListItemConversionReaction()
    : TextNodePatternConversionReaction(QStringLiteral("^") + kUnicodeSpaceClass + QStringLiteral("*1[.)]") + kUnicodeSpaceClass +
                                        QStringLiteral("+")) {}

QCoro::Task<bool> ZynOrderedListItemConversionReaction::skip(std::shared_ptr<const TextNode> node, QString) {
    if (isListItemOf(*node, ListItemType::ordered) || typeid(*node) == typeid(TaskItemNode)) co_return true;
    // A heading is a paragraph whose block type id contains "header", such as "header1"; a
    // paragraph without a block type is converted.
    const auto blockType = node->blockType();
    co_return dynamic_cast<const ParagraphNode*>(node.get()) && blockType && blockType->id().contains(QStringLiteral("header"));
}

void ZynOrderedListItemConversionReaction::onPatternMatched(Editor& editor, const TextNode& node, const QString&, int offset) {
    convertLineAfterPattern(editor, node, BlockType::orderedListItem, offset, kZynOrderedListItemConversionReactionOrigin);
}

}  // namespace quillane
