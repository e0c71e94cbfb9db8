/*
 * Fills the shared modal card with the deletion question and gives showConfirmModal() a way to
 * make it.
 */
#include "ui/quillane/ui/message/view/delete_message_dialog.h"

#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/common/dialogs/confirm_modal.h"
#include "ui/zyn_design/src/widgets/modal/modal_dialog.h"

namespace quillane {

QWidget* makeDeleteMessageDialog(std::function<void()> onCancel, std::function<void()> onDelete, QWidget* parent) {
    const AppLocalizations& t = AppLocalizations::current();
    zyn::ModalDialog::Props props;
    props.title = t.messagesDeleteConfirmationTitle();
    props.description = t.messagesDeleteConfirmationDescription();
    props.primaryAction = {QStringLiteral("delete"), t.messagesDeleteConfirmationDeleteButton(), std::move(onDelete), true};
    props.secondaryAction = {QStringLiteral("cancel"), t.cancel(), std::move(onCancel), false};
    auto* dialog = new zyn::ModalDialog(std::move(props), parent);
    dialog->setObjectName(QStringLiteral("deleteMessageDialog"));
    if (dialog->primaryButton()) {
        dialog->primaryButton()->setFocus(Qt::OtherFocusReason);
        // Focus is set now and again at each show, so that Enter still lands on Delete when the
        // card is shown later or once more.
        focusOnEachShow(dialog, dialog->primaryButton());
    }
    return dialog;
}

void showDeleteMessageDialog(QWidget* context, std::function<void()> onDelete) {
    // The modal passes confirm first, the card takes cancel first, and both have the same type:
    // without the swap the code would still compile and Cancel would delete.
    showConfirmModal(
        context, [](std::function<void()> confirm, std::function<void()> cancel) { return makeDeleteMessageDialog(std::move(cancel), std::move(confirm)); },
        std::move(onDelete));
}

}  // namespace quillane
