#pragma once

// The sign-in screen's state and actions: Google sign-in, asking for an e-mail link, completing
// a sign-in from a link (the one the application was opened with, or one that arrives while the
// screen shows), and every failure as one line of text for the screen's snackbar. It never
// navigates: a sign-in changes the application state, and the root view follows that.
#include "kit/async/stream.h"
#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/auth/authentication_state.h"
#include "ui/zyn_utils/change_notifier.h"

#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace quillane {

class DIContainer;

// What the view model calls; each is a use case of the container (over the IPC in a window).
struct LoginServices {
    std::function<QCoro::Task<>(SignInMethodType)> login;
    std::function<QCoro::Task<>(QString)> sendSignInLinkToEmail;
    std::function<QCoro::Task<bool>(QString)> checkSignInLink;
    std::function<QCoro::Task<>(QString email, QString link)> loginWithEmailLink;
    std::function<kit::Stream<QUrl>()> watchDeepLinks;
    std::function<QCoro::Task<std::optional<QString>>()> getLoginEmail;
    std::function<QCoro::Task<>(QString)> setLoginEmail;
    std::function<QCoro::Task<std::optional<QString>>()> getLoginLink;
    std::function<bool(SignInMethodType)> supportsSignInMethod;
    std::function<QCoro::Task<>()> updateApp;
    // Tracks an analytics event by name, without waiting; its failures are ignored.
    std::function<void(QString)> trackEvent;
    // Error reporting's logException, without waiting.
    std::function<void(std::exception_ptr)> report;
    // Where failures the view model does not catch go (the engine's error hook).
    std::function<void(std::exception_ptr)> uncaught;

    static LoginServices fromContainer(DIContainer& container);
};

// The texts of the screen's failures.
namespace login_messages {
// The line a link sign-in's failure shows.
QString forLinkFailure(const std::exception_ptr& failure);
// The line of any other failure: the used-link and unreachable-server texts by the failure's
// text, else "Something didn't work..." with it.
QString buildErrorMessage(const std::exception_ptr& failure);
}  // namespace login_messages

class LoginViewModel final : public zyn::DisposeAwareChangeNotifier {
public:
    using ShowError = std::function<void(const QString&)>;

    explicit LoginViewModel(LoginServices services);
    ~LoginViewModel() override;

    // Stores the snackbar callback (once), checks the stored link, listens for deep links.
    void initialize(ShowError showError);
    QCoro::Task<> login(SignInMethodType method);
    QCoro::Task<> sendSignInLinkToEmail(QString email, std::function<void()> onFailure, std::function<void()> onSuccess);
    QCoro::Task<> resendEmailLink();
    void useAnotherAccount();
    QCoro::Task<> updateApp();
    // The sign-in screen's analytics ("Login"), without waiting.
    void trackEvent(const QString& name);

    bool signInWithAppleSupported() const;
    const std::optional<QString>& email() const { return email_; }
    bool isLoading() const { return isLoading_; }

    void dispose() override;

private:
    QCoro::Task<> checkInitialLink();
    QCoro::Task<> handleDeeplink(QUrl link);
    QCoro::Task<> loginWithEmailLink(QString link, QString email);
    QCoro::Task<bool> sendLink(QString email);
    void showError(const QString& text);
    void start(QCoro::Task<> task);

    LoginServices services_;
    ShowError showError_;
    std::optional<QString> email_;
    bool isLoading_ = false;
    std::optional<kit::Subscription> deepLinks_;
    // Resumptions after the view model is gone check this first.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
