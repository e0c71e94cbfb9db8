#pragma once

#include "ui/quillane/ui/document/editor/list_item/list_item_conversion_reactions.h"

namespace quillane {

inline const QString kZynBlockquoteConversionReactionOrigin = QStringLiteral("ZynBlockquoteConversionReaction");

// "> " at the very start of a line makes it a quote, once the page agrees.
class ZynBlockquoteConversionReaction final : public TextNodePatternConversionReaction {
public:
    explicit ZynBlockquoteConversionReaction(ConfirmNodeConversion confirm);

protected:
    QCoro::Task<bool> skip(std::shared_ptr<const kit::editor::TextNode> node, QString matchedText) override;
    void onPatternMatched(kit::editor::Editor& editor, const kit::editor::TextNode& node, const QString& matchedText, int offset) override;

private:
    ConfirmNodeConversion confirm_;
};

}  // namespace quillane
