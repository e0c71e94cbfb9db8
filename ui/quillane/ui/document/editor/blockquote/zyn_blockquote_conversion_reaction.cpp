/*
 * Turns a line that starts with ">" and at least one space into a quote, unless the awaited
 * confirmation refuses.
 */
#include "ui/quillane/ui/document/editor/blockquote/zyn_blockquote_conversion_reaction.h"

namespace quillane {

using namespace kit::editor;

ZynBlockquoteConversionReaction::ZynBlockquoteConversionReaction(ConfirmNodeConversion confirm)
    : TextNodePatternConversionReaction(QStringLiteral("^>") + kUnicodeSpaceClass + QStringLiteral("+")), confirm_(std::move(confirm)) {}

QCoro::Task<bool> ZynBlockquoteConversionReaction::skip(std::shared_ptr<const TextNode> node, QString) {
    // The copy lives in the coroutine's frame, so it stays valid across the await even if this
    // reaction is destroyed meanwhile.
    const ConfirmNodeConversion confirm = confirm_;
    co_return !co_await confirmedNodeConversion(confirm, node);
}

void ZynBlockquoteConversionReaction::onPatternMatched(Editor& editor, const TextNode& node, const QString&, int offset) {
    convertLineAfterPattern(editor, node, BlockType::blockquote, offset, kZynBlockquoteConversionReactionOrigin);
}

}  // namespace quillane
