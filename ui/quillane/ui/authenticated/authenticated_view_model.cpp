/*
 * Turns the connection's state, app links, the initial path and the staff check into one state
 * that listeners can follow. The initialize call reads the state, subscribes to the stream and
 * then reads again; a state that is accepted goes through onApplicationStateChanged, which on ok
 * starts the staff check and the app link run as detached tasks. Such a task can outlive the
 * object, so code that uses members after an await first tests a weak pointer to alive_. Errors
 * that escape a detached task go to reportError.
 */
#include "ui/quillane/ui/authenticated/authenticated_view_model.h"

#include "kit/async/detached.h"
#include "ui/quillane/business_logic/account/account_use_cases.h"
#include "ui/quillane/business_logic/app_services/app_update_use_cases.h"
#include "ui/quillane/business_logic/app_services/support_messenger.h"
#include "ui/quillane/business_logic/auth/sign_in_use_cases.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/notifications/app_link_use_cases.h"
#include "ui/quillane/business_logic/users/user_use_cases.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/di/navigation_service.h"

namespace quillane {

AuthenticatedViewModel::Collaborators AuthenticatedViewModel::fromContainer(DIContainer& container) {
    auto service = container.get<AuthenticatedService>();
    auto email = container.get<GetAccountEmailUseCase>();
    // The staff domain is a setting of the deployment; without one nobody is staff.
    auto validator = std::make_shared<QuillaneEmployeeValidator>(qEnvironmentVariable("QUILLANE_STAFF_EMAIL_DOMAIN"));
    auto launchLink = container.get<GetAppLaunchLinkUseCase>();
    auto appLinks = container.get<WatchAppLinksUseCase>();
    auto initialPath = container.get<GetInitialPathUseCase>();
    auto update = container.get<UpdateAppUseCase>();
    auto help = container.get<GetHelpCenterUrlUseCase>();
    auto errors = container.get<ErrorReportingService>();
    Collaborators c;
    c.getState = [service] { return service->getState(); };
    c.watchState = [service] { return service->watchState(); };
    auto initialSyncDone = container.get<GetInitialSyncDoneUseCase>();
    c.getInitialSyncDone = [initialSyncDone] { return initialSyncDone->call(); };
    c.getAccountEmail = [email] { return email->call(); };
    c.isQuillaneEmployee = [validator](const std::optional<QString>& address) { return validator->call(address); };
    c.getAppLaunchLink = [launchLink] { return launchLink->call(); };
    c.watchAppLinks = [appLinks] { return appLinks->call(); };
    c.getInitialPath = [initialPath] { return initialPath->call(); };
    c.updateApp = [update] { return update->call(); };
    c.helpCenterUrl = [help](bool reportAnIssue) { return help->call(IntercomPlatform::web, reportAnIssue); };
    c.reportError = [errors](std::exception_ptr error) { errors->report(std::move(error)); };
    return c;
}

// Only reportError and getInitialSyncDone are tested before they are called, so the other
// collaborators must be set: calling an empty std::function throws. Without getInitialSyncDone, an
// ok from the second read counts straight away.
AuthenticatedViewModel::AuthenticatedViewModel(Collaborators collaborators) : c_(std::move(collaborators)) {}

AuthenticatedViewModel::~AuthenticatedViewModel() { *alive_ = false; }

QString AuthenticatedViewModel::onAppLinkWorkaround(QString link) { return link.remove(QStringLiteral("/messages")).trimmed(); }

void AuthenticatedViewModel::detach(QCoro::Task<> task) {
    // The weak pointer tells whether the view model was destroyed without keeping it alive. The
    // lambda must test it before it touches c_, because `this` dangles once the object is gone.
    std::weak_ptr<bool> alive = alive_;
    kit::startDetached(std::move(task), [this, alive](std::exception_ptr error) {
        if (!alive.expired() && c_.reportError) c_.reportError(std::move(error));
    });
}

QCoro::Task<> AuthenticatedViewModel::initialize(std::function<void(const QString&)> onAppLink,
                                                 std::function<void(const QString&)> onInitialPath, std::function<void()> onShareIntent,
                                                 bool performedLogin) {
    onAppLink_ = [onAppLink = std::move(onAppLink)](const QString& link) { onAppLink(onAppLinkWorkaround(link)); };
    onShareIntent_ = std::move(onShareIntent);
    std::weak_ptr<bool> alive = alive_;
    std::optional<AuthenticatedState> read;
    std::exception_ptr failure;
    try {
        auto asked = c_.getState();
        read = co_await std::move(asked);
    } catch (...) {
        // The error is only kept here: reporting goes through c_, which may be touched only after
        // the test that the object still exists.
        failure = std::current_exception();
    }
    if (alive.expired() || isDisposed()) co_return;
    if (failure && c_.reportError) c_.reportError(failure);
    if (performedLogin) {
        notifyListeners();
        detach(maybeNavigateToInitialPath(std::move(onInitialPath)));
        // A fresh sign-in overrides whatever was read, even a failed read, so the page starts on
        // loading. Otherwise a failed read leaves this empty and state_ as it was.
        read = AuthenticatedState::initialLoading;
    }
    if (read) onApplicationStateChanged(*read);
    startWatchingApplicationState();
    // The stream tells changes only: a state reached between the read above and the subscription
    // (a fresh sign-in's initial sync that finished meanwhile, which left its page on loading for
    // good) is read once more now that the stream is listened to, unless it has told one since.
    const int told = statesTold_;
    // With told at 0, a state that the stream tells during the next await raises statesTold_ to 1,
    // and the value read here is dropped as the older one.
    std::optional<AuthenticatedState> again;
    try {
        auto asked = c_.getState();
        again = co_await std::move(asked);
    } catch (...) {
        // The first read's failure was reported; the stream goes on.
    }
    if (alive.expired() || isDisposed()) co_return;
    // Only a state that differs counts; a fresh sign-in stays on loading while it is undecided.
    if (!again || told != statesTold_ || *again == state_) co_return;
    if (performedLogin && *again == AuthenticatedState::undecided) co_return;
    // The service starts at ok before it has read whether the first sync is done: a fresh sign-in
    // read then would show an empty home before the loading page. Its ok counts only once the
    // account's first sync has ended; until then the stream tells the states to come.
    if (performedLogin && *again == AuthenticatedState::ok && c_.getInitialSyncDone) {
        // Stays false when the question fails, so the page remains on loading until the stream
        // tells a state. The count is compared again afterwards because this await gave the stream
        // another chance to speak.
        bool done = false;
        try {
            auto asked = c_.getInitialSyncDone();
            done = co_await std::move(asked);
        } catch (...) {
            if (!alive.expired() && c_.reportError) c_.reportError(std::current_exception());
        }
        if (alive.expired() || isDisposed() || !done || told != statesTold_) co_return;
    }
    onApplicationStateChanged(*again);
}

void AuthenticatedViewModel::startWatchingApplicationState() {
    // Dropping the earlier subscription first keeps a second initialize from handling each state
    // twice.
    stateSubscription_.cancel();
    std::weak_ptr<bool> alive = alive_;
    stateSubscription_ = c_.watchState().listen(
        [this, alive](const AuthenticatedState& state) {
            if (alive.expired()) return;
            ++statesTold_;
            onApplicationStateChanged(state);
        },
        [this, alive](std::exception_ptr error) {
            if (!alive.expired() && c_.reportError) c_.reportError(std::move(error));
        });
}

void AuthenticatedViewModel::onApplicationStateChanged(AuthenticatedState state) {
    if (state != state_) {
        state_ = state;
        notifyListeners();
    }
    // Runs for every ok that arrives, also when state_ was ok already, so a repeated ok checks the
    // account and the launch link again.
    if (state_ == AuthenticatedState::ok) {
        detach(validateQuillaneEmployee());
        detach(handleAppLinks());
    }
}

// A failing email lookup leaves the flag as it was and reaches the error handler in detach.
QCoro::Task<> AuthenticatedViewModel::validateQuillaneEmployee() {
    std::weak_ptr<bool> alive = alive_;
    auto asked = c_.getAccountEmail();
    const std::optional<QString> email = co_await std::move(asked);
    if (alive.expired() || isDisposed()) co_return;
    const bool employee = c_.isQuillaneEmployee(email);
    if (employee == isQuillaneEmployee_) co_return;
    isQuillaneEmployee_ = employee;
    notifyListeners();
}

QCoro::Task<> AuthenticatedViewModel::handleAppLinks() {
    // The request is a flag and not a count: three requests during one run lead to one further
    // run.
    if (appLinksRunning_) {
        appLinksAgain_ = true;
        co_return;
    }
    appLinksRunning_ = true;
    std::weak_ptr<bool> alive = alive_;
    std::exception_ptr failure;
    do {
        appLinksAgain_ = false;
        try {
            auto asked = c_.getAppLaunchLink();
            const std::optional<QString> link = co_await std::move(asked);
            if (alive.expired() || isDisposed()) co_return;
            if (link) onAppLink_(*link);
            // The old subscription ends before the new one starts, so a rerun does not deliver
            // each later link twice.
            appLinkSubscription_.cancel();
            appLinkSubscription_ = c_.watchAppLinks().listen([this, alive](const QString& link) {
                if (!alive.expired() && !isDisposed()) onAppLink_(link);
            });
        } catch (...) {
            failure = std::current_exception();
        }
        // An exception can also arrive after the object was destroyed, so this is tested before
        // the loop condition reads a member.
        if (alive.expired()) co_return;
    } while (appLinksAgain_ && !failure);
    // Cleared before the rethrow, or one failure would block later runs. A failure ends the loop
    // even when another run was asked for; the next ok starts a new one.
    appLinksRunning_ = false;
    if (failure) std::rethrow_exception(failure);
}

// The callback is taken by value so that it lives in the coroutine's frame, since the detached
// task can go on after initialize has moved past it.
QCoro::Task<> AuthenticatedViewModel::maybeNavigateToInitialPath(std::function<void(const QString&)> callback) {
    std::weak_ptr<bool> alive = alive_;
    auto asked = c_.getInitialPath();
    const std::optional<QString> path = co_await std::move(asked);
    if (alive.expired() || isDisposed() || !path || *path == QLatin1String("/")) co_return;
    callback(*path);
}

QCoro::Task<> AuthenticatedViewModel::updateApp() {
    auto updating = c_.updateApp();
    co_await std::move(updating);
}

QCoro::Task<QUrl> AuthenticatedViewModel::helpCenterUri() {
    auto asked = c_.helpCenterUrl(false);
    co_return QUrl(co_await std::move(asked));
}

QCoro::Task<QUrl> AuthenticatedViewModel::reportIssueUri() {
    auto asked = c_.helpCenterUrl(true);
    co_return QUrl(co_await std::move(asked));
}

// The subscriptions end before the base class is disposed, so that stream events stop first. Tasks
// still in flight end at their isDisposed tests, which also keeps them from subscribing anew.
void AuthenticatedViewModel::dispose() {
    stateSubscription_.cancel();
    appLinkSubscription_.cancel();
    DisposeAwareChangeNotifier::dispose();
}

}  // namespace quillane
