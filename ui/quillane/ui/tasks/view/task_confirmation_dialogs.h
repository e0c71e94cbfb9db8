#pragma once

// The confirmations that guard task steps losing content: deleting one task, deleting several
// (the same "Don't show this again" kind, so switching one off switches both off), converting a
// task line. Each answers true when the step may go ahead.

#include "ui/quillane/ui/common/dialogs/confirmation_dialog.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace quillane {

struct TaskConfirmationDialogs {
    static QCoro::Task<bool> confirmDeleteTask(QPointer<QWidget> context, ConfirmationDialog::Services services);
    static QCoro::Task<bool> confirmDeleteTasks(QPointer<QWidget> context, ConfirmationDialog::Services services, int count);
    static QCoro::Task<bool> confirmConvertTask(QPointer<QWidget> context, ConfirmationDialog::Services services);
    // A sublist line turned into another block type: "You'll lose the contents in this sublist if
    // you continue", "Continue"; true at once once the user chose not to be asked again.
    static QCoro::Task<bool> confirmConvertSublist(QPointer<QWidget> context, ConfirmationDialog::Services services);
};

}  // namespace quillane
