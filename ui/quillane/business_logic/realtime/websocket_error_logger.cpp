/*
 * Passes failed pushes on to the error reporting service. Both logger methods build a JSON
 * description and hand it to one helper, which files it as a breadcrumb; an error reply then goes
 * on to a report as well.
 */
#include "ui/quillane/business_logic/realtime/websocket_error_logger.h"

#include "kit/async/detached.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"

namespace quillane {

namespace {

// The breadcrumb is started detached, so callers neither wait for it nor learn how it ended.
void crumb(ErrorReportingService& errors, kit::Json data) {
    Breadcrumb breadcrumb;
    breadcrumb.category = kWebsocketBreadcrumbCategory;
    breadcrumb.type = kWebsocketBreadcrumbCategory;
    breadcrumb.data = std::move(data);
    kit::startDetached(errors.addBreadcrumb(std::move(breadcrumb)));
}
}  // namespace

// Any value other than sendEvent gives "requestEvents", so a new enumerator would need its own
// branch.
QString eventTypeName(EventType type) {
    return type == EventType::sendEvent ? QStringLiteral("sendEvent") : QStringLiteral("requestEvents");
}

void WebsocketErrorLogger::pushResponseError(int code, const QString& detail, const QString& title, const QString& name,
                                             const kit::Json& payload, EventType type, const QString& stackTrace) {
    crumb(*errorReporting_, kit::Json{{"event", {{"type", eventTypeName(type)}, {"name", name}, {"payload", payload}}},
                                      {"error", {{"code", code}, {"title", title}, {"detail", detail}}}});
    // Code 403 with title "Forbidden" and detail "not yours" gives the message "Forbidden: not
    // yours". The fingerprint holds the code but not the event name.
    errorReporting_->report(std::make_exception_ptr(SendEventFailedException(code, title + QStringLiteral(": ") + detail)),
                            {kWebsocketBreadcrumbCategory, QStringLiteral("push"), QString::number(code)}, stackTrace);
}

// No type parameter is taken: the breadcrumb is always marked as requestEvents.
void WebsocketErrorLogger::pushFutureException(const QString& name, const QString& exception) {
    crumb(*errorReporting_, kit::Json{{"event", {{"type", eventTypeName(EventType::requestEvents)}, {"name", name}, {"exception", exception}}}});
}

}  // namespace quillane
