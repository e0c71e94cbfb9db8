/*
 * Builds sign-in services whose tasks finish at once with neutral answers: no stored address or
 * link, no link accepted, no sign-in method supported.
 */
#include "ui/quillane/ui/login/testing/quiet_login_services.h"

namespace quillane::testing {

LoginServices quietLoginServices(kit::Stream<QUrl> links) {
    LoginServices s;
    s.login = [](SignInMethodType) -> QCoro::Task<> { co_return; };
    s.sendSignInLinkToEmail = [](QString) -> QCoro::Task<> { co_return; };
    s.checkSignInLink = [](QString) -> QCoro::Task<bool> { co_return false; };
    s.loginWithEmailLink = [](QString, QString) -> QCoro::Task<> { co_return; };
    // The stream is captured by value, because the callback is called after this function has
    // returned and its parameter is gone.
    s.watchDeepLinks = [links] { return links; };
    s.getLoginEmail = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    s.setLoginEmail = [](QString) -> QCoro::Task<> { co_return; };
    s.getLoginLink = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    s.supportsSignInMethod = [](SignInMethodType) { return false; };
    s.updateApp = []() -> QCoro::Task<> { co_return; };
    s.trackEvent = [](QString) {};
    s.report = [](std::exception_ptr) {};
    return s;
}

}  // namespace quillane::testing
