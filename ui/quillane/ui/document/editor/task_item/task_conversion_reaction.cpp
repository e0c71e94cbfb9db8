/*
 * Turns a text line that starts with "[]" into a task line: the base class is given the pattern,
 * and a match goes on to the line conversion under this reaction's origin.
 */
#include "ui/quillane/ui/document/editor/task_item/task_conversion_reaction.h"

#include "ui/quillane/ui/document/editor/list_item/list_item_conversion_reactions.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"

#include <typeinfo>

namespace quillane {

TaskConversionReaction::TaskConversionReaction() : TextNodePatternConversionReaction(QStringLiteral("^\\[\\]")) {}

QCoro::Task<bool> TaskConversionReaction::skip(std::shared_ptr<const kit::editor::TextNode> node, QString) {
    // Only the exact class counts here; a subclass of TaskItemNode would not be skipped.
    co_return typeid(*node) == typeid(TaskItemNode);
}

void TaskConversionReaction::onPatternMatched(kit::editor::Editor& editor, const kit::editor::TextNode& node, const QString&, int offset) {
    convertLineAfterPattern(editor, node, BlockType::task, offset, kTaskConversionReactionOrigin);
}

}  // namespace quillane
