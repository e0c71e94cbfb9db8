#pragma once

#include "ui/quillane/business_logic/document/models/block_type.h"
#include "ui/quillane/ui/document/editor/reactions/text_node_pattern_conversion_reaction.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace quillane {

inline const QString kZynUnorderedListItemConversionReactionOrigin = QStringLiteral("ZynUnorderedListItemConversionReaction");
inline const QString kZynOrderedListItemConversionReactionOrigin = QStringLiteral("ZynOrderedListItemConversionReaction");

// The page's answer whether a line may change kind (a task line with notes asks the user).
using ConfirmNodeConversion = std::function<QCoro::Task<bool>(kit::editor::NodePtr node)>;

// The page's answer, true without a callback.
QCoro::Task<bool> confirmedNodeConversion(const ConfirmNodeConversion& confirm, kit::editor::NodePtr node);
// Converts the line after its typed mark went, the caret at `offset` (downstream).
void convertLineAfterPattern(kit::editor::Editor& editor, const kit::editor::TextNode& node, BlockType type, int offset,
                             const QString& origin);

// "* " or "- " at the start of a line (spaces before allowed) makes it a bulleted item, once the
// page agrees; a bulleted item keeps the typed text.
class ZynUnorderedListItemConversionReaction final : public TextNodePatternConversionReaction {
public:
    explicit ZynUnorderedListItemConversionReaction(ConfirmNodeConversion confirm);

protected:
    QCoro::Task<bool> skip(std::shared_ptr<const kit::editor::TextNode> node, QString matchedText) override;
    void onPatternMatched(kit::editor::Editor& editor, const kit::editor::TextNode& node, const QString& matchedText, int offset) override;

private:
    ConfirmNodeConversion confirm_;
};

// "1. " or "1) " at the start of a line (spaces before allowed) makes it a numbered item; a
// numbered item, a task line and a heading keep the typed text.
class ZynOrderedListItemConversionReaction final : public TextNodePatternConversionReaction {
public:
    ZynOrderedListItemConversionReaction();

protected:
    QCoro::Task<bool> skip(std::shared_ptr<const kit::editor::TextNode> node, QString matchedText) override;
    void onPatternMatched(kit::editor::Editor& editor, const kit::editor::TextNode& node, const QString& matchedText, int offset) override;
};

}  // namespace quillane
