#pragma once

#include "ui/quillane/ui/document/editor/reactions/text_node_pattern_conversion_reaction.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace quillane {

inline const QString kZynHeaderConversionReactionOrigin = QStringLiteral("ZynHeaderConversionReaction");

// "# ", "## " or "### " at the start of a line makes it a heading of that level, once the page
// agrees (`confirmConvertNodeType`: a task line with notes asks first). A paragraph that already
// is that heading keeps the typed text.
class ZynHeaderConversionReaction final : public TextNodePatternConversionReaction {
public:
    using ConfirmConvertNodeType = std::function<QCoro::Task<bool>(kit::editor::NodePtr node)>;

    explicit ZynHeaderConversionReaction(ConfirmConvertNodeType confirmConvertNodeType);

    // The heading attribution id of a level: "header1" .. "header3". Any other level fails.
    static QString headerAttributionId(int level);

protected:
    QCoro::Task<bool> skip(std::shared_ptr<const kit::editor::TextNode> node, QString matchedText) override;
    void onPatternMatched(kit::editor::Editor& editor, const kit::editor::TextNode& node, const QString& matchedText,
                          int offset) override;

private:
    ConfirmConvertNodeType confirmConvertNodeType_;
};

}  // namespace quillane
