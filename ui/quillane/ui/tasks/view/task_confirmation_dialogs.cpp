/*
 * Words four yes-or-no questions and hands them all to ask(), which shows the dialog and passes
 * its answer back. They differ in button label, title, description and the "do not show again"
 * kind; that kind decides which questions are switched off together.
 */
#include "ui/quillane/ui/tasks/view/task_confirmation_dialogs.h"

#include "ui/quillane/l10n/app_localizations.h"

namespace quillane {

namespace {

// A context that went away confirms nothing.
QCoro::Task<bool> ask(QPointer<QWidget> context, ConfirmationDialog::Services services, QString confirmLabel,
                      DoNotShowAgainDialogType type, QString title, std::optional<QString> description) {
    if (!context) co_return false;
    // The texts are parameters by value, so they live in this coroutine's frame until they are
    // moved into the dialog.
    QCoro::Task<bool> asking = ConfirmationDialog::show(context, std::move(services), std::move(confirmLabel), type, std::move(title),
                                                        std::move(description));
    const bool confirmed = co_await std::move(asking);
    co_return confirmed;
}

}  // namespace

// The localizations are read before ask() is entered, and it takes its own strings, so the pending
// task keeps no reference to them.
QCoro::Task<bool> TaskConfirmationDialogs::confirmDeleteTask(QPointer<QWidget> context, ConfirmationDialog::Services services) {
    const AppLocalizations& l10n = AppLocalizations::current();
    return ask(std::move(context), std::move(services), l10n.deleteLabel(), DoNotShowAgainDialogType::deleteTaskConfirmation,
               l10n.deleteTaskConfirmationDialogTitle(), l10n.deleteTaskConfirmationDialogDescription());
}

// The count goes into the title alone: 3 gives "Delete these 3 tasks?". Choosing between this and
// the single-task question is left to the caller.
QCoro::Task<bool> TaskConfirmationDialogs::confirmDeleteTasks(QPointer<QWidget> context, ConfirmationDialog::Services services, int count) {
    const AppLocalizations& l10n = AppLocalizations::current();
    return ask(std::move(context), std::move(services), l10n.deleteLabel(), DoNotShowAgainDialogType::deleteTaskConfirmation,
               l10n.deleteTasksConfirmationDialogTitle(count), l10n.deleteTasksConfirmationDialogDescription());
}

// The title carries the whole question, hence no description.
QCoro::Task<bool> TaskConfirmationDialogs::confirmConvertTask(QPointer<QWidget> context, ConfirmationDialog::Services services) {
    const AppLocalizations& l10n = AppLocalizations::current();
    return ask(std::move(context), std::move(services), l10n.continueLabel(), DoNotShowAgainDialogType::convertTaskConfirmation,
               l10n.convertTaskConfirmationDialogTitle(), std::nullopt);
}

// Its kind is separate from that of confirmConvertTask, so switching one off leaves the other
// asking.
QCoro::Task<bool> TaskConfirmationDialogs::confirmConvertSublist(QPointer<QWidget> context, ConfirmationDialog::Services services) {
    const AppLocalizations& l10n = AppLocalizations::current();
    return ask(std::move(context), std::move(services), l10n.continueLabel(), DoNotShowAgainDialogType::convertSublistConfirmation,
               l10n.convertSublistConfirmationDialogTitle(), std::nullopt);
}

}  // namespace quillane
