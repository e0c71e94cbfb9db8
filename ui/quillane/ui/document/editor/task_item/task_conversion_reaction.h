#pragma once

#include "ui/quillane/ui/document/editor/reactions/text_node_pattern_conversion_reaction.h"

namespace quillane {

inline const QString kTaskConversionReactionOrigin = QStringLiteral("TaskConversionReaction");

// "[]" typed at the very start of a text line makes it a task line, the rest of its text the
// task's title; a task line keeps the typed text.
class TaskConversionReaction final : public TextNodePatternConversionReaction {
public:
    TaskConversionReaction();

protected:
    QCoro::Task<bool> skip(std::shared_ptr<const kit::editor::TextNode> node, QString matchedText) override;
    void onPatternMatched(kit::editor::Editor& editor, const kit::editor::TextNode& node, const QString& matchedText, int offset) override;
};

}  // namespace quillane
