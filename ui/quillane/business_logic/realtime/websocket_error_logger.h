#pragma once

#include "kit/json/json.h"

#include <QString>

#include <memory>

namespace quillane {

// The category (and type) of the socket's breadcrumbs, and the first part of its reports'
// fingerprints.
inline const QString kWebsocketBreadcrumbCategory = QStringLiteral("websocket");

class ErrorReportingService;

// Which kind of push a failure report concerns.
enum class EventType { sendEvent, requestEvents };
// "sendEvent" or "requestEvents".
QString eventTypeName(EventType type);

// Turns failed push replies into breadcrumbs and typed reports, one per engine.
class WebsocketErrorLogger {
public:
    explicit WebsocketErrorLogger(std::shared_ptr<ErrorReportingService> errorReporting)
        : errorReporting_(std::move(errorReporting)) {}

    // A breadcrumb (type and category "websocket") with the event and the error, then a report of
    // the status's own SendEventFailed… exception ("<title>: <detail>") with the fingerprint
    // ["websocket", "push", "<code>"].
    void pushResponseError(int code, const QString& detail, const QString& title, const QString& name, const kit::Json& payload,
                           EventType type, const QString& stackTrace = {});
    // Only a breadcrumb: the push itself failed (the connection went, say).
    void pushFutureException(const QString& name, const QString& exception);

private:
    std::shared_ptr<ErrorReportingService> errorReporting_;
};

}  // namespace quillane
