/*
 * Reports route changes in two ways: as a log line, or as a breadcrumb that joins the previous
 * route to the new page. Both pass route text through redactSecrets before it leaves the observer.
 */
#include "ui/quillane/ui/navigation/navigator_observers.h"

#include "kit/async/detached.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/error_reporting/secret_redaction.h"
#include "ui/zyn_logger/logger.h"

namespace quillane {

void ConsoleErrorReportingNavigatorObserver::didChangeRoute(const kit::router::RouteData& routeData, const kit::router::Page& page) {
    logger_.info(redactSecrets(QStringLiteral("didChangeRoute\nrouteData: %1\npage: %2\n").arg(routeData.toString(), page.toString())));
}

void SentryErrorReportingNavigatorObserver::didChangeRoute(const kit::router::RouteData& routeData, const kit::router::Page& page) {
    kit::Json data = kit::Json::object();
    data["state"] = "didChangeRoute";
    if (last_) data["from"] = last_->toStdString();
    data["to"] = redactSecrets(page.name).toStdString();
    Breadcrumb breadcrumb;
    breadcrumb.type = QStringLiteral("navigation");
    breadcrumb.timestamp = zyn::UtcDateTime::now();
    breadcrumb.category = QStringLiteral("navigation");
    breadcrumb.data = std::move(data);
    kit::startDetached(errors_->addBreadcrumb(std::move(breadcrumb)));
    // Set after the breadcrumb is built, so that "from" still names the previous route above. It
    // is redacted here because the next change copies it into the breadcrumb unaltered.
    last_ = redactSecrets(routeData.request.toString());
}

}  // namespace quillane
