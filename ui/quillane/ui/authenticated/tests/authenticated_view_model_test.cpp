/*
 * Runs AuthenticatedViewModel on fake collaborators, without a window, and records what it tells
 * its listener and callbacks. start() adds the listener and then launches initialize(); the fakes
 * answer without waiting, apart from the launch-link read, so a test can check the outcome right
 * after start() returns. From there the tests push states, app links and launch-link answers by
 * hand. They cover the first state of fresh and restored sign-ins, the app-link runs that begin on
 * ok, and a failing state read.
 */
#include "ui/quillane/ui/authenticated/authenticated_view_model.h"

#include "kit/async/completer.h"
#include "kit/async/exception.h"
#include "kit/async/publish_subject.h"

#include <gtest/gtest.h>

#include <deque>

namespace quillane {
namespace {

struct AuthenticatedFakes {
    AuthenticatedState current = AuthenticatedState::ok;
    bool initialSyncDone = false;
    bool failGetState = false;
    kit::PublishSubject<AuthenticatedState> states;
    std::optional<QString> email;
    std::optional<QString> initialPath;
    // Each launch-link read waits for the test.
    std::deque<kit::Completer<std::optional<QString>>> launchLinks;
    kit::PublishSubject<QString> appLinks;
    int appLinkListens = 0;
    std::vector<QString> reported;

    AuthenticatedViewModel::Collaborators collaborators() {
        AuthenticatedViewModel::Collaborators c;
        c.getState = [this]() -> QCoro::Task<AuthenticatedState> {
            if (failGetState) throw kit::StateError("no state");
            co_return current;
        };
        c.watchState = [this] { return states.stream(); };
        c.getInitialSyncDone = [this]() -> QCoro::Task<bool> { co_return initialSyncDone; };
        c.getAccountEmail = [this]() -> QCoro::Task<std::optional<QString>> { co_return email; };
        c.isQuillaneEmployee = [](const std::optional<QString>& address) { return address && address->endsWith("@staff.example"); };
        c.getAppLaunchLink = [this]() -> QCoro::Task<std::optional<QString>> {
            // Each read adds its own completer, so the size of launchLinks is the number of reads
            // begun. A deque keeps the earlier completers in place when another is added.
            launchLinks.emplace_back();
            auto answer = launchLinks.back().future();
            co_return co_await std::move(answer);
        };
        c.watchAppLinks = [this] {
            ++appLinkListens;
            return appLinks.stream();
        };
        c.getInitialPath = [this]() -> QCoro::Task<std::optional<QString>> { co_return initialPath; };
        c.updateApp = []() -> QCoro::Task<> { co_return; };
        c.helpCenterUrl = [](bool reportAnIssue) -> QCoro::Task<QString> {
            co_return reportAnIssue ? QStringLiteral("https://help.example/?report") : QStringLiteral("https://help.example/");
        };
        // An exception pointer can only be inspected by throwing it again. Only kit::Exception
        // messages are recorded; another type would pass out of this handler.
        c.reportError = [this](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const kit::Exception& e) {
                reported.push_back(e.message());
            }
        };
        return c;
    }
};

class AuthenticatedViewModelTest : public ::testing::Test {
protected:
    void start(bool performedLogin) {
        model = std::make_shared<AuthenticatedViewModel>(fakes.collaborators());
        // Added before initialize(), so that even the first notification is recorded. Each entry
        // is the state at the moment of a notification, so the length of `notified` counts the
        // notifications.
        model->addListener([this] { notified.push_back(model->state()); });
        kit::startDetached(model->initialize([this](const QString& link) { links.push_back(link); },
                                             [this](const QString& path) { initialPaths.push_back(path); }, [] {}, performedLogin));
    }
    // Declared before the model because the collaborators keep a pointer to it: members are
    // destroyed in reverse order, so the fixture lets go of the model first.
    AuthenticatedFakes fakes;
    std::shared_ptr<AuthenticatedViewModel> model;
    std::vector<AuthenticatedState> notified;
    std::vector<QString> links, initialPaths;
};

TEST_F(AuthenticatedViewModelTest, AFreshSignInStartsOnTheLoadingPageAndFollowsTheInitialPath) {
    fakes.initialPath = "/lists/L";
    fakes.current = AuthenticatedState::initialLoading;
    start(true);
    EXPECT_EQ(model->state(), AuthenticatedState::initialLoading);
    EXPECT_EQ(initialPaths, (std::vector<QString>{"/lists/L"}));
    EXPECT_TRUE(fakes.launchLinks.empty()) << "app links wait for ok";
    fakes.states.add(AuthenticatedState::ok);
    EXPECT_EQ(model->state(), AuthenticatedState::ok);
}

// The initial sync of a fresh sign-in finished before the page read its state, and the state
// changes no more: the loading page shows, then the home, not the loading page for good.
TEST_F(AuthenticatedViewModelTest, AFreshSignInWhoseSyncHadFinishedLeavesTheLoadingPage) {
    fakes.current = AuthenticatedState::ok;
    fakes.initialSyncDone = true;
    start(true);
    // All three notifications happen inside start(): the loading page is announced although the
    // state read is already ok, and ok follows because the first sync is done.
    EXPECT_EQ(notified, (std::vector<AuthenticatedState>{AuthenticatedState::undecided, AuthenticatedState::initialLoading, AuthenticatedState::ok}));
    EXPECT_EQ(model->state(), AuthenticatedState::ok);
}

// Right after a sign-in the service still holds its first state, ok, and has not yet read that
// the account's first sync is not done: the page stays on loading, never showing the home
// before the account's tasks are there, until the service's states tell it the sync ended.
TEST_F(AuthenticatedViewModelTest, AFreshSignInStaysOnTheLoadingPageWhileTheServiceHasNotDecided) {
    fakes.current = AuthenticatedState::ok;
    start(true);
    EXPECT_EQ(notified, (std::vector<AuthenticatedState>{AuthenticatedState::undecided, AuthenticatedState::initialLoading}));
    fakes.states.add(AuthenticatedState::initialLoading);
    EXPECT_EQ(model->state(), AuthenticatedState::initialLoading);
    fakes.initialSyncDone = true;
    fakes.states.add(AuthenticatedState::ok);
    EXPECT_EQ(notified, (std::vector<AuthenticatedState>{AuthenticatedState::undecided, AuthenticatedState::initialLoading, AuthenticatedState::ok}));
}

TEST_F(AuthenticatedViewModelTest, ARestoredSignInShowsTheStateAsReportedAndFollowsNoPath) {
    fakes.initialPath = "/lists/L";
    fakes.current = AuthenticatedState::maintenanceMode;
    start(false);
    EXPECT_EQ(model->state(), AuthenticatedState::maintenanceMode);
    EXPECT_TRUE(initialPaths.empty());
    // Equal states notify once; the root path is never followed.
    fakes.states.add(AuthenticatedState::maintenanceMode);
    // One entry only: a restored sign-in announces neither undecided nor a loading page first, and
    // the repeated state is silent.
    EXPECT_EQ(notified.size(), 1u);
}

TEST_F(AuthenticatedViewModelTest, StaffAccountsAreToldOnceOk) {
    fakes.email = "ann@staff.example";
    start(false);
    // The ok state has begun an app-link run that waits for its launch link; front() is valid only
    // because of that. The answer here is that there is no link to follow.
    fakes.launchLinks.front().complete(std::nullopt);
    EXPECT_TRUE(model->isQuillaneEmployee());
}

// Two quick transitions into ok: one app-link subscription, the launch link delivered at each.
TEST_F(AuthenticatedViewModelTest, AppLinksRunOneAtATimeAndKeepOneSubscription) {
    start(false);  // ok: run 1 waits for its launch link
    ASSERT_EQ(fakes.launchLinks.size(), 1u);
    fakes.states.add(AuthenticatedState::maintenanceMode);
    fakes.states.add(AuthenticatedState::ok);  // asks for one more run
    EXPECT_EQ(fakes.launchLinks.size(), 1u) << "no second run while the first waits";
    // The trailing blank and "/messages" both go, so "/tasks/T/messages " arrives as "/tasks/T".
    // The end of the first run starts the one asked for meanwhile, hence the second read.
    fakes.launchLinks[0].complete(QString("/tasks/T/messages "));
    ASSERT_EQ(fakes.launchLinks.size(), 2u);
    fakes.launchLinks[1].complete(QString("/tasks/T/messages"));
    EXPECT_EQ(links, (std::vector<QString>{"/tasks/T", "/tasks/T"}));
    // Each run listens to the app links anew, which makes 2, yet the earlier subscription has to
    // end: with both alive the next link would arrive twice and `links` would hold 4 entries.
    EXPECT_EQ(fakes.appLinkListens, 2);
    fakes.appLinks.add("/lists/L/messages");
    EXPECT_EQ(links.size(), 3u) << "the link reaches the one live subscription once";
    EXPECT_EQ(links.back(), "/lists/L");
}

TEST_F(AuthenticatedViewModelTest, AFailingStateReadIsReportedAndTheStreamIsWatched) {
    fakes.failGetState = true;
    start(false);
    // A failed read leaves the state undecided but does not end the work of initialize(): the
    // stream is still watched, so the next state gets through.
    EXPECT_EQ(fakes.reported, (std::vector<QString>{"no state"}));
    EXPECT_EQ(model->state(), AuthenticatedState::undecided);
    fakes.states.add(AuthenticatedState::initialLoading);
    EXPECT_EQ(model->state(), AuthenticatedState::initialLoading);
}

TEST(AuthenticatedViewModelRules, TheMessagesWorkaround) {
    // The blanks have to go before the suffix is looked for, since the one at the end would hide
    // "/messages". A link without that suffix passes unchanged.
    EXPECT_EQ(AuthenticatedViewModel::onAppLinkWorkaround(" /tasks/1/messages "), "/tasks/1");
    EXPECT_EQ(AuthenticatedViewModel::onAppLinkWorkaround("/inbox"), "/inbox");
}

}  // namespace
}  // namespace quillane
