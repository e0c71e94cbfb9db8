#include "ui/quillane/di/navigation_service.h"

#include "ui/quillane/ipc/helper_interface_client.h"

namespace quillane {

QCoro::Task<std::optional<QUrl>> NoopNavigationService::getInitialUri() { co_return std::nullopt; }

QCoro::Task<std::optional<QUrl>> DesktopNavigationService::getInitialUri() {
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
    co_return uri->path();
}

}  // namespace quillane
