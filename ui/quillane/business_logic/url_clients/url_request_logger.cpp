/*
 * Sends one response to the error reporting service twice, first as the text the builder makes,
 * then as a breadcrumb with the separate fields.
 */
#include "ui/quillane/business_logic/url_clients/url_request_logger.h"

#include "ui/quillane/business_logic/backend/request_log.h"

namespace quillane {

void UrlRequestLogger::call(const UrlResponse& response) const {
    const auto path = response.finalUrl.path();
    // A missing status counts as a failure just like 300 and above; 299 does not.
    logResponseText(*errors_, builder_.call(response), !response.status || *response.status >= 300,
                    path.isEmpty() ? QStringLiteral("unknown") : path,
                    response.status ? QString::number(*response.status) : QStringLiteral("null"));
    leaveResponseBreadcrumb(*errors_, kBreadcrumbCategory, response.request.method.toStdString(), loggedUrl(response.request.url, {}),
                            response.status ? kit::Json(*response.status) : kit::Json(nullptr),
                            QString::fromUtf8(response.statusMessage));
}

}  // namespace quillane
