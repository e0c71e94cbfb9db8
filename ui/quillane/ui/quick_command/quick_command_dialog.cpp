#include "ui/quillane/ui/quick_command/quick_command_dialog.h"

#include "kit/async/detached.h"
#include "ui/quillane/ui/common/dialogs/dialog_navigator_observer.h"
#include "ui/quillane/ui/quick_command/quick_command_content_view.h"
#include "ui/quillane/ui/quick_command/quick_command_view_model.h"
#include "ui/zyn_design/src/widgets/modal/modal_dialog.h"

#include <QPointer>


namespace quillane {

namespace {

// Makes the list, shows it and closes the dialog (when it is still there).
QCoro::Task<> createListThenOpen(std::shared_ptr<QuickCommandDialogParts> parts, std::shared_ptr<QPointer<QuickCommandContentView>> view,
                                 QString text) {
    auto creating = parts->viewModel->createDocument(std::move(text));
    const QString id = co_await std::move(creating);
    if (parts->openList) parts->openList(id);
    if (*view) zyn::closeModal(*view);
}

}  // namespace

const void* quickCommandDialogRoute() {
    // The identity every dialog route carries, which the window's dialog observer reads.
    static const DialogRouteSettings route{"QuickCommandDialog"};
    return &route;
}

QCoro::Task<> showQuickCommandDialog(QWidget* context, bool openedUsingShortcut, QuickCommandDialogParts parts) {
    auto shared = std::make_shared<QuickCommandDialogParts>(std::move(parts));
    std::function<QWidget*()> build = [shared, openedUsingShortcut]() -> QWidget* {
        QuickCommandViewModel* model = shared->viewModel.get();
        auto view = std::make_shared<QPointer<QuickCommandContentView>>();
        QuickCommandContentController::Host host;
        host.hasLabels = [model] { return model->hasLabels(); };
        host.searchLabels = [model](const QString& term, const QStringList& chosen) { return model->onSearchLabels(term, chosen); };
        host.searchUsers = [model](const QString& term) { return model->onSearchUsers(term); };
        host.createTask = [shared, view, openedUsingShortcut](QString title, std::optional<QString> assigneeId, QStringList labels,
                                                              std::optional<DueDate> dueDate, std::optional<ForegroundApp>, bool) {
            auto making = [](std::shared_ptr<QuickCommandViewModel> model, QString title, std::optional<QString> assigneeId,
                             QStringList labels, std::optional<DueDate> dueDate, bool shortcut) -> QCoro::Task<> {
                auto created = model->createTask(std::move(title), std::move(assigneeId), std::move(labels), dueDate, shortcut);
                co_await std::move(created);
            };
            const auto report = shared->reportError;
            kit::startDetached(making(shared->viewModel, std::move(title), std::move(assigneeId), std::move(labels), dueDate,
                                      openedUsingShortcut),
                               [report](std::exception_ptr error) {
                                   if (report) report(std::move(error));
                               });
            if (*view) zyn::closeModal(*view);
        };
        host.createList = [shared, view](QString text) { return createListThenOpen(shared, view, std::move(text)); };
        host.dismiss = [view] {
            if (*view) zyn::closeModal(*view);
        };
        if (shared->openTalk)
            host.openTalk = [shared, view] {
                if (*view) zyn::closeModal(*view);
                shared->openTalk();
            };
        model->initialize();
        auto* content = new QuickCommandContentView(std::move(host), shared->recognizers);
        *view = content;
        // The view model lives as long as the dialog's content.
        QObject::connect(content, &QObject::destroyed, [shared] { shared->viewModel->dispose(); });
        return content;
    };
    zyn::ZynModalOptions options;
    options.barrierColor = kQuickCommandDialogBarrier;
    options.padding = QMarginsF(0, 0, 0, 0);
    options.top = 0.3;
    options.settings = quickCommandDialogRoute();
    auto shown = zyn::showZynModalAny(context, build, options);
    co_await std::move(shown);
}

}  // namespace quillane
