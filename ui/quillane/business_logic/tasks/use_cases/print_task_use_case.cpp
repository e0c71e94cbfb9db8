/*
 * Fetches a task's short link from the backend and opens it, folding every failed step into one
 * flag that decides on the snackbar.
 */
#include "ui/quillane/business_logic/tasks/use_cases/print_task_use_case.h"

#include "ui/quillane/business_logic/app_services/url_handler.h"
#include "ui/quillane/business_logic/backend/zyn_backend.h"
#include "ui/quillane/l10n/app_localizations.h"

namespace quillane {

PrintTaskUseCase::PrintTaskUseCase(std::shared_ptr<ZynBackend> backend, std::shared_ptr<UrlHandler> urlHandler)
    : backend_(std::move(backend)), urlHandler_(std::move(urlHandler)) {}

QCoro::Task<> PrintTaskUseCase::call(QString taskId, ShowErrorSnackbar showSnackbar) const {
    bool opened = false;
    try {
        const auto response = co_await backend_->shortLinkTasksTaskUuidGet(taskId);
        if (response.statusCode() == 200 && response.body && response.body->url) {
            urlHandler_->openUrl(*response.body->url);
            // Set only after openUrl returns, so a throw from it still leads to the error message.
            opened = true;
        }
    } catch (...) {
        opened = false;
    }
    // An empty callback is allowed and leaves the failure silent.
    if (!opened && showSnackbar) showSnackbar(AppLocalizations::current().printTaskErrorMessage());
}

}  // namespace quillane
