#pragma once

// The application state the root route shows, from the app-state service: every sign-in is
// checked against the account before the signed-in screen shows.

#include "kit/async/stream.h"
#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/account/account_http_service.h"
#include "ui/quillane/business_logic/app_state/application_state.h"
#include "ui/quillane/utils/change_notifier.h"

#include <QUrl>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace quillane {

class DIContainer;

class QuillaneAppViewModel final : public DisposeAwareChangeNotifier {
public:
    struct Collaborators {
        std::function<QCoro::Task<ApplicationState>()> getState;
        std::function<kit::Stream<ApplicationState>()> watchState;
        std::function<QCoro::Task<GetAccountResponse>()> maybeFetchAccountId;
        std::function<QCoro::Task<std::optional<QUrl>>()> getInitialUri;
        std::function<QCoro::Task<>(QString link)> setLoginLink;
        // Where failures of the service go (the engine's error reporting).
        std::function<void(std::exception_ptr)> reportError;
        // Whether the last sign-in ended because the backend no longer accepted it (its data
        // kept for the next sign-in); none: never.
        std::function<QCoro::Task<bool>()> sessionRefused;
    };
    // The container's service and use cases.
    static Collaborators fromContainer(DIContainer& container);

    explicit QuillaneAppViewModel(Collaborators collaborators);
    ~QuillaneAppViewModel() override;

    // Stores `showError` (a second call throws kit::StateError "showError is already set"),
    // starts the login-link set-up, handles the current state, then every state of the stream.
    // A failing current state is reported and the stream is watched all the same.
    QCoro::Task<> initialize(std::function<void(const QString&)> showError);

    const ApplicationState& applicationState() const { return applicationState_; }
    void dispose() override;

private:
    QCoro::Task<> setUpLoginLink();
    QCoro::Task<> onState(ApplicationState state);
    void show(ApplicationState state);
    void report(std::exception_ptr error) const;

    Collaborators c_;
    std::function<void(const QString&)> showError_;
    ApplicationState applicationState_ = ApplicationInitializing{};
    // Each state handled gets the next number; an account check that ends after a newer state
    // arrived is dropped, so a late answer cannot bring back a state the user already left.
    std::uint64_t generation_ = 0;
    kit::Subscription states_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
