/*
 * Asks through a modal and turns its answer into one of two callbacks. The buttons and the keys
 * all end in closeModal() with true or false; show() awaits that value and only then runs the
 * callback, so the dialog itself knows nothing of what is being confirmed.
 */
#include "ui/quillane/ui/tasks/view/mark_all_incomplete_dialog.h"

#include "ui/quillane/l10n/app_localizations.h"
#include "ui/zyn_design/src/widgets/modal/modal_dialog.h"

#include <QKeyEvent>
#include <QVBoxLayout>

namespace quillane {

QCoro::Task<> MarkAllIncompleteDialog::show(QPointer<QWidget> context, std::function<void()> onCancel, std::function<void()> onConfirm) {
    // With its context gone nothing is asked, and neither callback runs, not even the one for
    // cancelling.
    if (!context) co_return;
    std::function<QWidget*()> builder = [] { return new MarkAllIncompleteDialog(); };
    QCoro::Task<std::optional<bool>> modal = zyn::showZynModal<bool>(context, std::move(builder));
    const std::optional<bool> confirmed = co_await std::move(modal);
    // A modal that closes without a value counts as cancelled. Either callback may be left empty.
    if (confirmed.value_or(false)) {
        if (onConfirm) onConfirm();
    } else if (onCancel) {
        onCancel();
    }
}

MarkAllIncompleteDialog::MarkAllIncompleteDialog(QWidget* parent) : QWidget(parent) {
    setObjectName(QLatin1String(kObjectName));
    setFocusPolicy(Qt::StrongFocus);
    const AppLocalizations& texts = AppLocalizations::current();
    zyn::ModalDialog::Props dialog;
    dialog.title = texts.markAllIncompleteDialogTitle();
    dialog.description = texts.markAllIncompleteDialogDescription();
    dialog.primaryAction = zyn::ModalDialogAction{QLatin1String(kPrimaryKey), texts.markAllIncompleteDialogConfirmation(),
                                                  [this] { zyn::closeModal(this, true); }};
    dialog.secondaryAction = zyn::ModalDialogAction{QLatin1String(kSecondaryKey), texts.cancel(), [this] { zyn::closeModal(this, false); }};
    dialog_ = new zyn::ModalDialog(std::move(dialog), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(dialog_);
}

// The cast relies on the constructor, which puts a zyn::ModalDialog and nothing else into dialog_.
QWidget* MarkAllIncompleteDialog::confirmButton() const { return static_cast<zyn::ModalDialog*>(dialog_)->primaryButton(); }

QWidget* MarkAllIncompleteDialog::cancelButton() const { return static_cast<zyn::ModalDialog*>(dialog_)->secondaryButton(); }

void MarkAllIncompleteDialog::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The primary action has the keyboard once the dialog shows (after the modal's own focus
    // move to its content).
    QPointer<QWidget> primary = confirmButton();
    // Queued, so it runs after the current event is done; the button is held weakly because it may
    // be destroyed before then.
    QMetaObject::invokeMethod(this, [primary] {
        if (primary) primary->setFocus(Qt::OtherFocusReason);
    }, Qt::QueuedConnection);
}

// Qt hands a key up to here when the focused child ignores it. Keys without a meaning here go to
// the base class, which lets them travel further up.
void MarkAllIncompleteDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: zyn::closeModal(this, true); return;
    case Qt::Key_Escape: zyn::closeModal(this, false); return;
    default: QWidget::keyPressEvent(event);
    }
}

}  // namespace quillane

#include "moc_mark_all_incomplete_dialog.cpp"
