/*
 * Supplies the heading rule to the pattern reaction: one to three '#' and white space at the
 * start. The base class finds the mark and awaits `skip`, which asks for consent and turns down a
 * heading that would not change. If the answer is false, the base deletes the mark and
 * `onPatternMatched` requests the new block type.
 */
#include "ui/quillane/ui/document/editor/reactions/zyn_header_conversion_reaction.h"

#include "kit/async/exception.h"
#include "kit/editor/model/attribution.h"
#include "kit/editor/model/editor.h"
#include "ui/quillane/ui/document/editor/conversion/convert_node_request.h"

namespace quillane {

using namespace kit::editor;

namespace {

// The count is the level, "## " giving 2, because the white space after the marks can hold no '#'.
int levelOf(const QString& matchedText) { return int(matchedText.count(QLatin1Char('#'))); }

}  // namespace

ZynHeaderConversionReaction::ZynHeaderConversionReaction(ConfirmConvertNodeType confirmConvertNodeType)
    : TextNodePatternConversionReaction(QStringLiteral("^#{1,3}") + kUnicodeSpaceClass + QStringLiteral("+")),
      confirmConvertNodeType_(std::move(confirmConvertNodeType)) {}

QString ZynHeaderConversionReaction::headerAttributionId(int level) {
    switch (level) {
    case 1: return AttributionIds::header1;
    case 2: return AttributionIds::header2;
    case 3: return AttributionIds::header3;
    default:
        throw kit::Exception(QStringLiteral("Tried to match a header pattern level (%1) to a header attribution, but there's no "
                                            "attribution for that level.")
                                 .arg(level));
    }
}

QCoro::Task<bool> ZynHeaderConversionReaction::skip(std::shared_ptr<const TextNode> node, QString matchedText) {
    // Copied into the coroutine's frame, so the callable outlives the reaction while its answer is
    // awaited; no member is read after that.
    const auto confirm = confirmConvertNodeType_;
    if (confirm) {
        const bool confirmed = co_await confirm(node);
        if (!confirmed) co_return true;
    }
    // Cannot throw for a matched mark, since the pattern admits one to three '#'.
    const QString heading = headerAttributionId(levelOf(matchedText));
    if (!dynamic_cast<const ParagraphNode*>(node.get())) co_return false;
    const auto blockType = node->blockType();
    co_return blockType && blockType->id() == heading;
}

void ZynHeaderConversionReaction::onPatternMatched(Editor& editor, const TextNode& node, const QString& matchedText, int offset) {
    const int level = levelOf(matchedText);
    const BlockType type = level == 1 ? BlockType::heading1 : level == 2 ? BlockType::heading2 : BlockType::heading3;
    // The mark is already deleted, so the offset where it began is where the text after it now
    // starts.
    const auto caret = DocumentSelection::collapsed(textPosition(node.id(), offset, TextAffinity::downstream));
    EditRequestPtr request =
        std::make_shared<ConvertNodeRequest>(node.id(), type, ChangeSelectionOverride{caret}, kZynHeaderConversionReactionOrigin);
    editor.execute(EditRequests{request});
}

}  // namespace quillane
