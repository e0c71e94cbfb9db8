#include "ui/quillane/business_logic/url_clients/url_request_logger.h"

#include "kit/async/detached.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/error_reporting/secret_redaction.h"
#include "ui/quillane/utils/loggers.h"

namespace quillane {

void UrlRequestLogger::call(const UrlResponse& response) const {
    const auto text = builder_.call(response);
    if (!response.status || *response.status >= 300) {
        const auto path = response.finalUrl.path();
        errors_->report(std::make_exception_ptr(kit::Exception(text)),
                        {QStringLiteral("http"), path.isEmpty() ? QStringLiteral("unknown") : path,
                         response.status ? QString::number(*response.status) : QStringLiteral("null")});
    } else {
        httpLogger().info(text);
    }
    Breadcrumb crumb;
    crumb.type = QStringLiteral("http");
    crumb.category = QString::fromLatin1(kBreadcrumbCategory);
    kit::Json data = kit::Json::object();
    data["method"] = response.request.method.toStdString();
    data["url"] = redactedUrl(response.request.url);
    data["status_code"] = response.status ? kit::Json(*response.status) : kit::Json(nullptr);
    data["reason"] = QString::fromUtf8(response.statusMessage);
    crumb.data.emplace(std::move(data));
    kit::startDetached(errors_->addBreadcrumb(std::move(crumb)));
}

}  // namespace quillane
