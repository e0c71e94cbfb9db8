/*
 * Answers what URL a window was opened with and turns such a URL into a route path. The first
 * getInitialUri() call does the fetch, calls arriving meanwhile queue behind it, and later ones
 * read the kept answer. The use cases sit on top, and the path one also consults the process-wide
 * route names, which must be set before it runs.
 */
#include "ui/quillane/di/navigation_service.h"

#include "ui/quillane/ipc/helper_interface_client.h"

namespace quillane {

QCoro::Task<std::optional<QUrl>> NoopNavigationService::getInitialUri() { co_return std::nullopt; }

QCoro::Task<std::optional<QUrl>> DesktopNavigationService::getInitialUri() {
    // Answers are copies: a returned lvalue would be moved out of the kept one.
    if (initial_) {
        std::optional<QUrl> kept = *initial_;
        co_return kept;
    }
    // A fetch is under way, and starting a second could lose the URL, since its sources hand it
    // out once. If that fetch fails, the waiters get none and only the caller that started it gets
    // the exception.
    if (fetching_) {
        auto waiter = std::make_shared<kit::Completer<void>>();
        waiting_.push_back(waiter);
        co_await waiter->future();
        std::optional<QUrl> kept = initial_.value_or(std::nullopt);
        co_return kept;
    }
    fetching_ = true;
    std::exception_ptr failure;
    try {
        auto fetched = fetchInitialUri();
        std::optional<QUrl> uri = co_await std::move(fetched);
        // The outer optional means fetched, the inner one means there was a URL, so an answer of
        // none is kept too. After a failure the outer one stays empty and the next call fetches
        // again.
        initial_.emplace(std::move(uri));
    } catch (...) {
        failure = std::current_exception();
    }
    fetching_ = false;
    // The list is emptied before completing, so a resumed waiter can call in again without
    // disturbing the loop.
    for (auto& waiter : std::exchange(waiting_, {})) waiter->complete();
    if (failure) std::rethrow_exception(failure);
    std::optional<QUrl> kept = *initial_;
    co_return kept;
}

QCoro::Task<std::optional<QUrl>> DesktopNavigationService::fetchInitialUri() {
    if (hostInitialUrl_) {
        std::optional<QUrl> own;
        try {
            auto asked = hostInitialUrl_();
            own = co_await std::move(asked);
        } catch (...) {
            // A host that keeps no launch URL (an embedding without the application state).
        }
        if (own) co_return own;
    }
    auto pending = helper_.getPendingDeepLink();
    co_return co_await std::move(pending);
}

kit::Stream<QUrl> DesktopNavigationService::watchDeepLinks() { return helper_.onDeepLink(); }

QCoro::Task<std::optional<QUrl>> GetInitialUriUseCase::call() {
    auto initial = navigation_->getInitialUri();
    co_return co_await std::move(initial);
}

QCoro::Task<std::optional<QString>> GetInitialPathUseCase::call() {
    auto initial = navigation_->getInitialUri();
    const std::optional<QUrl> uri = co_await std::move(initial);
    if (!uri) co_return std::nullopt;
    co_return deepLinkPath(*uri, deepLinkRouteNames());
}

QString deepLinkPath(const QUrl& uri, const DeepLinkRouteNames& names) {
    const QString host = uri.host(QUrl::FullyEncoded);
    if (!host.isEmpty() && names && names(host)) return QStringLiteral("/") + host + uri.path(QUrl::FullyEncoded);
    return uri.path(QUrl::FullyEncoded);
}

namespace {
DeepLinkRouteNames& routeNames() {
    static DeepLinkRouteNames names;
    return names;
}
}  // namespace

void setDeepLinkRouteNames(DeepLinkRouteNames names) { routeNames() = std::move(names); }
const DeepLinkRouteNames& deepLinkRouteNames() { return routeNames(); }

}  // namespace quillane
