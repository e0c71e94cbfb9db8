/*
 * Turns an analytics event into a backend request, posts it and deals with the failure. The
 * context is first cut down to the fields the request carries, then the post is awaited. A
 * transport failure ends the call quietly, while another exception is kept, wrapped with a prefix
 * and passed to the error reporting service. The factory builds the service from given parts or
 * from those in the container.
 */
#include "ui/quillane/business_logic/analytics/analytics_service.h"

#include "kit/async/exception.h"
#include "ui/quillane/business_logic/backend/zyn_backend.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/di/di_container.h"

namespace quillane {

namespace {

const QString kTrackFailed = QStringLiteral("Failed to track event: ");

// The request keeps only what the program sets: the app's version, the device's model and the
// operating system; the user-agent fields stay empty.
swagger::AnalyticsTrackRequest::Context requestContext(const AnalyticsContext& context) {
    swagger::AnalyticsTrackRequest::Context out;
    // A group present in the context is present in the request even if its copied field is absent.
    // An app with a name and version "1.4" yields an app with just version "1.4"; without a
    // device, out.device stays absent.
    if (context.app) {
        out.app.emplace();
        out.app->version = context.app->version;
    }
    if (context.device) {
        out.device.emplace();
        out.device->model = context.device->model;
    }
    if (context.os) {
        out.os.emplace();
        out.os->name = context.os->name;
        out.os->version = context.os->version;
    }
    return out;
}

}  // namespace

// The arguments are taken by value because the coroutine may still be waiting after the caller's
// own objects are gone.
QCoro::Task<> ZynBackendAnalyticsService::trackEvent(QString name, QString anonymousId, AnalyticsContext context,
                                                     std::optional<kit::Json> properties) {
    swagger::AnalyticsTrackRequest request;
    request.anonymousId = std::move(anonymousId);
    request.context = requestContext(context);
    request.event = std::move(name);
    request.properties = std::move(properties);
    std::exception_ptr failure;
    try {
        co_await backend_->analyticsTrackPost(std::move(request));
    } catch (const kit::HttpTransportException&) {
        // Offline: the event is lost, as every event tracked without a network is.
        co_return;
    } catch (...) {
        // C++ forbids co_await inside a catch block, so the exception is stored here and reported
        // after the block. This handler must stay behind the transport one, since catch (...) has
        // to be last.
        failure = std::current_exception();
    }
    if (failure) {
        // The original exception is flattened into the new message; the reporter gets a
        // kit::Exception, not the first type.
        co_await errorReporting_->logException(
            std::make_exception_ptr(kit::Exception(kTrackFailed + kit::describeException(failure))), QString());
    }
}

std::shared_ptr<AnalyticsService> AnalyticsServiceFactory::create(std::shared_ptr<ZynBackend> backend,
                                                                  std::shared_ptr<ErrorReportingService> errorReporting) {
    return std::make_shared<ZynBackendAnalyticsService>(std::move(backend), std::move(errorReporting));
}

std::shared_ptr<AnalyticsService> AnalyticsServiceFactory::create(DIContainer& container) {
    // Both services are held through shared pointers, so the new service keeps them alive by
    // itself.
    auto backend = container.get<ZynBackend>();
    auto errorReporting = container.get<ErrorReportingService>();
    return create(std::move(backend), std::move(errorReporting));
}

}  // namespace quillane
