/*
 * Asks for confirmation before a step unless the stored set says that kind need not be asked. The
 * static show reads the set, then puts the dialog up as a modal and awaits its answer. The button
 * actions and the keys both end in confirm or cancel, which close the modal with true or false,
 * and that value resumes show. The checkbox state travels separately, through the onConfirmed
 * callback, and is stored without the answer waiting for it.
 */
#include "ui/quillane/ui/common/dialogs/confirmation_dialog.h"

#include "kit/async/detached.h"
#include "ui/quillane/business_logic/app_services/small_settings_use_cases.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/zyn_design/src/widgets/form/form_input_checkbox.h"
#include "ui/zyn_design/src/widgets/modal/modal_dialog.h"

#include <QKeyEvent>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace quillane {

// The lambdas hold the use cases themselves, so the returned Services does not refer to the
// container.
ConfirmationDialog::Services ConfirmationDialog::fromContainer(DIContainer& container) {
    Services s;
    auto get = container.get<GetDoNotShowAgainDialogsUseCase>();
    auto add = container.get<AddDoNotShowAgainDialogUseCase>();
    s.suppressedDialogs = [get] { return get->call(); };
    s.suppressDialog = [add](DoNotShowAgainDialogType type) { return add->call(type); };
    return s;
}

QCoro::Task<bool> ConfirmationDialog::show(QWidget* context, Services services, QString confirmLabel, DoNotShowAgainDialogType type,
                                           QString title, std::optional<QString> description) {
    // Everything the dialog needs is gathered before the first suspension, and no temporary
    // with a destructor sits inside a co_await expression (g++ 12 mishandles those).
    QPointer<QWidget> anchor = context;
    auto suppress = services.suppressDialog;
    Props props{std::move(title), std::move(description), std::move(confirmLabel), [suppress, type](bool doNotShowAgain) {
                    // Detached, as the dialog is already closed here and has nothing to await the
                    // write; an unticked box stores nothing.
                    if (doNotShowAgain && suppress) kit::startDetached(suppress(type));
                }};
    std::function<QWidget*()> builder = [props] { return new ConfirmationDialog(props); };
    QCoro::Task<DialogSet> reading = services.suppressedDialogs();
    const DialogSet suppressed = co_await std::move(reading);
    // Tested before the anchor: a suppressed kind answers true even if the context was destroyed
    // during the read, whereas a question that cannot be shown answers false.
    if (std::find(suppressed.begin(), suppressed.end(), type) != suppressed.end()) co_return true;
    if (!anchor) co_return false;
    QCoro::Task<std::optional<bool>> modal = zyn::showZynModal<bool>(anchor, std::move(builder));
    const std::optional<bool> result = co_await std::move(modal);
    co_return result.value_or(false);
}

ConfirmationDialog::ConfirmationDialog(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    setObjectName(QLatin1String(kObjectName));
    setFocusPolicy(Qt::StrongFocus);
    const AppLocalizations& texts = AppLocalizations::current();
    zyn::ModalDialog::Props dialog;
    dialog.title = props_.title;
    dialog.description = props_.description;
    // The member mirrors the box but is acted on only in confirm, so ticking it and then
    // cancelling stores nothing.
    dialog.variant = zyn::ModalDialogVariantGeneric{[this](bool value) { doNotShowAgain_ = value; }, texts.modalDialogPreventShowAgain()};
    dialog.primaryAction = zyn::ModalDialogAction{QStringLiteral("confirm"), props_.confirmLabel, [this] { confirm(); }};
    dialog.secondaryAction = zyn::ModalDialogAction{QStringLiteral("cancel"), texts.cancel(), [this] { cancel(); }};
    dialog_ = new zyn::ModalDialog(std::move(dialog), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(dialog_);
}

// The cast relies on the constructor, which sets dialog_ to a ModalDialog.
QWidget* ConfirmationDialog::confirmButton() const { return static_cast<zyn::ModalDialog*>(dialog_)->primaryButton(); }
QWidget* ConfirmationDialog::cancelButton() const { return static_cast<zyn::ModalDialog*>(dialog_)->secondaryButton(); }
QWidget* ConfirmationDialog::doNotShowAgainBox() const { return static_cast<zyn::ModalDialog*>(dialog_)->doNotShowAgain(); }

void ConfirmationDialog::confirm() {
    const bool doNotShowAgain = doNotShowAgain_;
    auto onConfirmed = props_.onConfirmed;
    // Closing the modal deletes this dialog: what follows uses copies only.
    zyn::closeModal(this, true);
    if (onConfirmed) onConfirmed(doNotShowAgain);
}

void ConfirmationDialog::cancel() { zyn::closeModal(this, false); }

// Keys come here when this widget has the focus or a focused child leaves them unhandled; the rest
// go on to QWidget.
void ConfirmationDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: confirm(); return;
    case Qt::Key_Escape: cancel(); return;
    default: QWidget::keyPressEvent(event);
    }
}

}  // namespace quillane
