#pragma once

#include "kit/async/stream.h"
#include "kit/async/completer.h"
#include "kit/async/stream_controller.h"

#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

class HelperInterfaceClient;

// Where an engine's launch URL and later deep links come from.
class NavigationService {
public:
    virtual ~NavigationService() = default;
    // The URI the application was opened with, or none.
    virtual QCoro::Task<std::optional<QUrl>> getInitialUri() = 0;
    virtual kit::Stream<QUrl> watchDeepLinks() = 0;
};

// The server engine's: it is never opened with a URL and gets no deep links.
class NoopNavigationService final : public NavigationService {
public:
    QCoro::Task<std::optional<QUrl>> getInitialUri() override;
    kit::Stream<QUrl> watchDeepLinks() override { return none_.stream(); }

private:
    kit::StreamController<QUrl> none_{kit::StreamKind::Broadcast};
};

// A window's: the URL its own process was started with (its host hands it out once), else the
// helper's pending deep link (which the helper hands out once), and the deep links the helper
// announces to this window. The launch URI is fetched once and every caller of the engine (the
// router's initial route, the application's sign-in link) gets the same answer.
class DesktopNavigationService final : public NavigationService {
public:
    using HostInitialUrl = std::function<QCoro::Task<std::optional<QUrl>>()>;
    explicit DesktopNavigationService(HelperInterfaceClient& helper, HostInitialUrl hostInitialUrl = {})
        : helper_(helper), hostInitialUrl_(std::move(hostInitialUrl)) {}
    QCoro::Task<std::optional<QUrl>> getInitialUri() override;
    kit::Stream<QUrl> watchDeepLinks() override;

private:
    QCoro::Task<std::optional<QUrl>> fetchInitialUri();

    HelperInterfaceClient& helper_;
    HostInitialUrl hostInitialUrl_;
    bool fetching_ = false;
    std::optional<std::optional<QUrl>> initial_;
    std::vector<std::shared_ptr<kit::Completer<void>>> waiting_;
};

class GetInitialUriUseCase {
public:
    explicit GetInitialUriUseCase(std::shared_ptr<NavigationService> navigation) : navigation_(std::move(navigation)) {}
    QCoro::Task<std::optional<QUrl>> call();

private:
    std::shared_ptr<NavigationService> navigation_;
};

// The path (without query) of the engine's launch URI, or none.
// Whether a deep link's host names one of the app's routes: "quillane://quick-create?mode=list"
// is the route "/quick-create?mode=list", "quillane://app/lists/1" the route "/lists/1".
using DeepLinkRouteNames = std::function<bool(const QString& host)>;
// The path a link routes to: "/" + its host + its path when the host names a route, else its path.
QString deepLinkPath(const QUrl& uri, const DeepLinkRouteNames& names);
// The application's route names, told once at start (none: a link's route is its path alone).
void setDeepLinkRouteNames(DeepLinkRouteNames names);
const DeepLinkRouteNames& deepLinkRouteNames();

class GetInitialPathUseCase {
public:
    explicit GetInitialPathUseCase(std::shared_ptr<NavigationService> navigation) : navigation_(std::move(navigation)) {}
    QCoro::Task<std::optional<QString>> call();

private:
    std::shared_ptr<NavigationService> navigation_;
};

class WatchDeepLinksUseCase {
public:
    explicit WatchDeepLinksUseCase(std::shared_ptr<NavigationService> navigation) : navigation_(std::move(navigation)) {}
    kit::Stream<QUrl> call() { return navigation_->watchDeepLinks(); }

private:
    std::shared_ptr<NavigationService> navigation_;
};

}  // namespace quillane
