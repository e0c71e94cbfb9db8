#pragma once

// What the dialogs that ask before a deletion share: their primary button focused each time the
// card shows, and the card shown as a modal whose confirmation runs once it has closed.

#include <functional>

class QWidget;

namespace quillane {

// Gives `target` (a dialog card's primary button) the keyboard each time `dialog` shows, after the
// modal's own move of the focus to its content: focused before that, Enter would land on whatever
// the modal focused. Lives as long as the dialog.
void focusOnEachShow(QWidget* dialog, QWidget* target);

// Shows the card `makeCard` builds (from its confirm and cancel actions) as a modal of `context`'s
// window; `onConfirm` runs after it closed confirmed (Escape or a click beside it cancels).
void showConfirmModal(QWidget* context, std::function<QWidget*(std::function<void()> confirm, std::function<void()> cancel)> makeCard,
                      std::function<void()> onConfirm);

}  // namespace quillane
