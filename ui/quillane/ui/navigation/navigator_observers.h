#pragma once

// The router observers that report route changes: to the console log, or to error reporting as
// breadcrumbs.

#include "kit/router/router.h"

#include <memory>
#include <optional>

namespace zyn {
class Logger;
}

namespace quillane {

class ErrorReportingService;

// The observer the router app installs first: the container's row (the client configuration's
// reports breadcrumbs, else the console's).
class ErrorReportingNavigatorObserver : public kit::router::RouteObserver {};

// One INFO line on "quillane.navigation" per change: "didChangeRoute\nrouteData: <data>\npage:
// <page>\n", with the values of "token" parameters left out.
class ConsoleErrorReportingNavigatorObserver final : public ErrorReportingNavigatorObserver {
public:
    explicit ConsoleErrorReportingNavigatorObserver(zyn::Logger& logger) : logger_(logger) {}
    void didChangeRoute(const kit::router::RouteData& routeData, const kit::router::Page& page) override;

private:
    zyn::Logger& logger_;
};

// A "navigation" breadcrumb per change: type "navigation", category "navigation", data {"state":
// "didChangeRoute", "from": the last route (absent at first), "to": the new page's name}, tokens
// left out.
class SentryErrorReportingNavigatorObserver final : public ErrorReportingNavigatorObserver {
public:
    explicit SentryErrorReportingNavigatorObserver(std::shared_ptr<ErrorReportingService> errors) : errors_(std::move(errors)) {}
    void didChangeRoute(const kit::router::RouteData& routeData, const kit::router::Page& page) override;

private:
    std::shared_ptr<ErrorReportingService> errors_;
    std::optional<QString> last_;
};

}  // namespace quillane
