#pragma once

#include "ui/quillane/business_logic/url_clients/url_request_log_builder.h"

#include <memory>

namespace quillane {

class ErrorReportingService;

// Logs one UrlClient response: the text of UrlRequestLogBuilder as an info line on
// "quillane.http", or, when the status is missing or 300 or more, as a report with the
// fingerprint ["http", <path of the final URL>, <status or "null">]; then a breadcrumb of
// type "http" and category "url" with the method, the (redacted) URL, the status and message.
class UrlRequestLogger {
public:
    static constexpr const char* kBreadcrumbCategory = "url";

    explicit UrlRequestLogger(std::shared_ptr<ErrorReportingService> errors, UrlRequestLogBuilder builder = {})
        : builder_(builder), errors_(std::move(errors)) {}

    void call(const UrlResponse& response) const;

private:
    UrlRequestLogBuilder builder_;
    std::shared_ptr<ErrorReportingService> errors_;
};

}  // namespace quillane
