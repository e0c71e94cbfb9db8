#pragma once

// The signed-in area's state: the connection's `AuthenticatedState`, app links and the initial
// path, and whether the account is a staff account.

#include "kit/async/stream.h"
#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/app_state/authenticated_service.h"
#include "ui/quillane/utils/change_notifier.h"

#include <QUrl>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace quillane {

class DIContainer;

class AuthenticatedViewModel final : public DisposeAwareChangeNotifier {
public:
    struct Collaborators {
        std::function<QCoro::Task<AuthenticatedState>()> getState;
        std::function<kit::Stream<AuthenticatedState>()> watchState;
        // Whether the account's first sync has ended (a fresh sign-in's page leaves its loading
        // page for a state read only when it has).
        std::function<QCoro::Task<bool>()> getInitialSyncDone;
        std::function<QCoro::Task<std::optional<QString>>()> getAccountEmail;
        std::function<bool(const std::optional<QString>& email)> isQuillaneEmployee;
        std::function<QCoro::Task<std::optional<QString>>()> getAppLaunchLink;
        std::function<kit::Stream<QString>()> watchAppLinks;
        std::function<QCoro::Task<std::optional<QString>>()> getInitialPath;
        std::function<QCoro::Task<>()> updateApp;
        std::function<QCoro::Task<QString>(bool reportAnIssue)> helpCenterUrl;
        std::function<void(std::exception_ptr)> reportError;
    };
    static Collaborators fromContainer(DIContainer& container);

    explicit AuthenticatedViewModel(Collaborators collaborators);
    ~AuthenticatedViewModel() override;

    // Reads the state (a fresh sign-in starts on `initialLoading` and follows the initial path),
    // then watches it. A failing read is reported and the stream is watched all the same.
    QCoro::Task<> initialize(std::function<void(const QString& path)> onAppLink, std::function<void(const QString& path)> onInitialPath,
                             std::function<void()> onShareIntent, bool performedLogin);

    AuthenticatedState state() const { return state_; }
    bool isQuillaneEmployee() const { return isQuillaneEmployee_; }
    QCoro::Task<> updateApp();
    QCoro::Task<QUrl> helpCenterUri();
    QCoro::Task<QUrl> reportIssueUri();
    void dispose() override;

    // Every "/messages" taken out, then trimmed.
    static QString onAppLinkWorkaround(QString link);

private:
    void onApplicationStateChanged(AuthenticatedState state);
    void startWatchingApplicationState();
    QCoro::Task<> validateQuillaneEmployee();
    QCoro::Task<> handleAppLinks();
    QCoro::Task<> maybeNavigateToInitialPath(std::function<void(const QString&)> callback);
    void detach(QCoro::Task<> task);

    Collaborators c_;
    AuthenticatedState state_ = AuthenticatedState::undecided;
    bool isQuillaneEmployee_ = false;
    std::function<void(const QString&)> onAppLink_;
    std::function<void()> onShareIntent_;
    kit::Subscription stateSubscription_;
    kit::Subscription appLinkSubscription_;
    // One run of handleAppLinks at a time: a transition into ok during a run asks for one more
    // run after it (which delivers the launch link again), never a second subscription.
    // States the watched stream told, so a late second read never overrides a newer one.
    int statesTold_ = 0;
    bool appLinksRunning_ = false;
    bool appLinksAgain_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
