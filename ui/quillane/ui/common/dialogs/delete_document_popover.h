#pragma once

// The confirmation of a list's deletion: "Delete list", the list's title in the description,
// "Delete" (focused, destructive) and "Cancel", in a modal over the window.

#include <QString>

#include <functional>

class QWidget;

namespace quillane {

// The dialog card; `onConfirm` and `onCancel` run from its buttons.
QWidget* makeDeleteDocumentPopover(const QString& title, std::function<void()> onConfirm, std::function<void()> onCancel, QWidget* parent = nullptr);

// Shows the card as a modal of `context`'s window; `onConfirm` runs after it closed confirmed.
void showDeleteDocumentPopover(QWidget* context, const QString& title, std::function<void()> onConfirm);

}  // namespace quillane
