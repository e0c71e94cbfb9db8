/*
 * Builds the card that asks before a list is deleted and shows it through showConfirmModal, which
 * supplies the actions for its two buttons; the caller's own action runs only after the modal has
 * closed confirmed.
 */
#include "ui/quillane/ui/common/dialogs/delete_document_popover.h"

#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/common/dialogs/confirm_modal.h"
#include "ui/zyn_design/src/widgets/modal/modal_dialog.h"


namespace quillane {

QWidget* makeDeleteDocumentPopover(const QString& title, std::function<void()> onConfirm, std::function<void()> onCancel, QWidget* parent) {
    const AppLocalizations& t = AppLocalizations::current();
    zyn::ModalDialog::Props props;
    props.title = t.generalListDelete();
    props.description = t.deleteListModalDescription(title);
    props.primaryAction = {QStringLiteral("delete_list_modal_primary_action"), t.deleteListModalButton(), std::move(onConfirm), true};
    props.secondaryAction = {QStringLiteral("delete_list_modal_secondary_action"), t.cancel(), std::move(onCancel), false};
    auto* dialog = new zyn::ModalDialog(std::move(props), parent);
    if (dialog->primaryButton()) {
        // Sets the focus for a card used directly; the line below repeats it at each show, when a
        // modal may have moved it.
        dialog->primaryButton()->setFocus(Qt::OtherFocusReason);
        focusOnEachShow(dialog, dialog->primaryButton());
    }
    return dialog;
}

void showDeleteDocumentPopover(QWidget* context, const QString& title, std::function<void()> onConfirm) {
    // The title is captured by value, so the stored builder does not depend on the caller's
    // string.
    showConfirmModal(
        context, [title](std::function<void()> confirm, std::function<void()> cancel) { return makeDeleteDocumentPopover(title, std::move(confirm), std::move(cancel)); },
        std::move(onConfirm));
}

}  // namespace quillane
