#pragma once

// The question before a chat message's deletion: "Are you sure you want to delete this message?",
// "This action cannot be undone", "Delete" (keyed "delete", destructive, focused) and "Cancel"
// (keyed "cancel"), in a modal over the window. Enter deletes, Escape cancels.

#include <functional>

class QWidget;

namespace quillane {

// The dialog card; `onDelete` and `onCancel` run from its buttons.
QWidget* makeDeleteMessageDialog(std::function<void()> onCancel, std::function<void()> onDelete, QWidget* parent = nullptr);

// Shows the card as a modal of `context`'s window; `onDelete` runs once it has closed by "Delete".
void showDeleteMessageDialog(QWidget* context, std::function<void()> onDelete);

}  // namespace quillane
