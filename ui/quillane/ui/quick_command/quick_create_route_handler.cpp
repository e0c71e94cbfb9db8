/*
 * Turns a query parameter into one delayed action: verifyAndOpenQuickCreate() strips it, replaces
 * the route, then starts one of two timers depending on the mode. The callbacks share ownership of
 * the services, so a list already being created can still be opened after the handler is gone.
 * dispose() cancels what is still waiting.
 */
#include "ui/quillane/ui/quick_command/quick_create_route_handler.h"

#include "kit/async/detached.h"
#include "ui/quillane/ui/navigation/paths.h"

#include <algorithm>

namespace quillane {

namespace {

const QString kModeKey = QStringLiteral("quickCreateMode");

QCoro::Task<> createAndOpenList(std::shared_ptr<const QuickCreateRouteHandler::Services> services) {
    const QString documentId = co_await services->createNewDocument();
    services->pushRoute(Paths::list(documentId));
}

}  // namespace

QuickCreateRouteHandler::QuickCreateRouteHandler(Services services, kit::TimerFactory* timers)
    : services_(std::make_shared<const Services>(std::move(services))), listDebouncer_(kListDebounce, timers), dialogTimer_(timers) {}

QuickCreateRouteHandler::~QuickCreateRouteHandler() = default;

void QuickCreateRouteHandler::verifyAndOpenQuickCreate(const kit::router::RouteData& route) {
    const std::optional<QString> mode = route.queryValue(kModeKey);
    // Without support the route is left as it is, parameter included.
    if (!mode || !services_->quickCommandSupported) return;

    // Consumed once: the replaced route comes back here without the parameter.
    kit::router::RouteLocation consumed = route.request;
    // Other query parameters are kept; only the mode goes.
    std::erase_if(consumed.query, [](const auto& parameter) { return parameter.first == kModeKey; });
    services_->replaceRoute(consumed);

    if (*mode == QStringLiteral("list")) {
        listDebouncer_.call([services = services_] { kit::startDetached(createAndOpenList(services)); });
        return;
    }
    dialogTimer_.start(kDialogDelay, [services = services_] { services->showDialog(); });
}

void QuickCreateRouteHandler::dispose() {
    listDebouncer_.cancel();
    dialogTimer_.cancel();
}

}  // namespace quillane
