/*
 * Drives a QuillaneAppViewModel through fake collaborators and checks which application state it
 * shows after each state of the service. A test pushes states into the fakes' subject, the model
 * starts an account check for a state that claims a user, and the test answers that check by its
 * index when it chooses. Expectations directly after a push or an answer rely on the whole chain
 * running synchronously, as no event loop is turned here. What the model reads during initialize
 * must be set in the fakes before start().
 */
#include "ui/quillane/ui/app/quillane_app_view_model.h"

#include "kit/async/completer.h"
#include "kit/async/exception.h"
#include "kit/async/publish_subject.h"

#include <gtest/gtest.h>

#include <deque>

namespace quillane {
namespace {

// The service and use cases on fakes: each account check waits for the test to answer it.
struct AppFakes {
    ApplicationState current = ApplicationInitializing{};
    // The lambda that reads this is a coroutine, so its exception is kept in the task and surfaces
    // where the task is awaited, not at the call.
    bool failGetState = false;
    kit::PublishSubject<ApplicationState> states;
    // One completer per account check, in the order the checks began. Answered ones stay in place,
    // so index 1 is the second check for the whole test.
    std::deque<kit::Completer<GetAccountResponse>> checks;
    std::optional<QUrl> initialUri;
    // errors holds the messages for the user, from the callback given to initialize; reported
    // holds those of exceptions passed to reportError.
    std::vector<QString> loginLinks, errors, reported;

    // Each lambda captures this, so the fakes must outlive the model. The fixture declares them
    // before it, and members are destroyed in reverse order.
    QuillaneAppViewModel::Collaborators collaborators() {
        QuillaneAppViewModel::Collaborators c;
        c.getState = [this]() -> QCoro::Task<ApplicationState> {
            if (failGetState) throw kit::StateError("helper away");
            co_return current;
        };
        c.watchState = [this] { return states.stream(); };
        c.maybeFetchAccountId = [this]() -> QCoro::Task<GetAccountResponse> {
            checks.emplace_back();
            // The future moves into the coroutine's own frame, so nothing is read through the
            // captured pointer or from the deque once the check is suspended.
            auto answer = checks.back().future();
            co_return co_await std::move(answer);
        };
        c.getInitialUri = [this]() -> QCoro::Task<std::optional<QUrl>> { co_return initialUri; };
        c.setLoginLink = [this](QString link) -> QCoro::Task<> {
            loginLinks.push_back(link);
            co_return;
        };
        c.reportError = [this](std::exception_ptr error) {
            try {
                // An exception_ptr can be examined only by rethrowing it. An exception of a type
                // other than kit::Exception would leave this function again.
                std::rethrow_exception(error);
            } catch (const kit::Exception& e) {
                reported.push_back(e.message());
            }
        };
        c.sessionRefused = [this]() -> QCoro::Task<bool> { co_return sessionRefused; };
        return c;
    }
    bool sessionRefused = false;
    // The index must belong to a check that has begun, as operator[] does not test the bounds.
    void answer(std::size_t index, GetAccountResponse response) { checks[index].complete(std::move(response)); }
};

class QuillaneAppViewModelTest : public ::testing::Test {
protected:
    void start() {
        model = std::make_shared<QuillaneAppViewModel>(fakes.collaborators());
        // Added before initialize runs, so that states set during the initialisation are recorded
        // too.
        model->addListener([this] { shown.push_back(model->applicationState()); });
        kit::startDetached(model->initialize([this](const QString& message) { fakes.errors.push_back(message); }));
    }
    AppFakes fakes;
    std::shared_ptr<QuillaneAppViewModel> model;
    std::vector<ApplicationState> shown;
};

TEST_F(QuillaneAppViewModelTest, ASignInIsCheckedAndTellsWhetherItHappenedInThisWindow) {
    fakes.initialUri = QUrl("quillane://app/login?link=abc");
    start();
    EXPECT_EQ(fakes.loginLinks, (std::vector<QString>{"quillane://app/login?link=abc"}));
    EXPECT_TRUE(std::holds_alternative<ApplicationInitializing>(model->applicationState()));

    fakes.states.add(ApplicationUnauthenticated{});
    fakes.states.add(ApplicationAuthenticated{false});
    // ASSERT and not EXPECT, because the next line indexes the deque.
    ASSERT_EQ(fakes.checks.size(), 1u);
    fakes.answer(0, GetAccountResponseSuccess{"A"});
    // The service's flag was false, yet true is shown: the flag comes from the Unauthenticated
    // state seen just before, not from the service.
    EXPECT_EQ(model->applicationState(), ApplicationState(ApplicationAuthenticated{true}));
    // Another authenticated state changes nothing, whatever its flag.
    fakes.states.add(ApplicationAuthenticated{false});
    EXPECT_EQ(fakes.checks.size(), 1u);
    EXPECT_EQ(model->applicationState(), ApplicationState(ApplicationAuthenticated{true}));

    // A helper away and back: a resumed sign-in.
    fakes.states.add(ApplicationInitializing{});
    // The reverse of the first sign-in: the service says true, but the state before was
    // Initializing and not Unauthenticated, so false is shown.
    fakes.states.add(ApplicationAuthenticated{true});
    fakes.answer(1, GetAccountResponseSuccess{"A"});
    EXPECT_EQ(model->applicationState(), ApplicationState(ApplicationAuthenticated{false}));
}

TEST_F(QuillaneAppViewModelTest, AnUnknownAccountGoesToTheSurveyAndFailuresShowTheirMessage) {
    start();
    fakes.states.add(ApplicationAuthenticated{false});
    fakes.answer(0, GetAccountResponseQuillaneUserNotFound{});
    // The survey's state needs a sign-in method; after an Authenticated state it is emailLink.
    EXPECT_EQ(model->applicationState(), ApplicationState(ApplicationOnboarding{SignInMethodType::emailLink}));

    fakes.states.add(ApplicationUnauthenticated{});
    const std::vector<GetAccountResponse> failures = {GetAccountResponseCannotReachServer{}, GetAccountResponseInvalidToken{},
                                                      GetAccountResponseEmailIsNotPartOfAllowedList{}};
    for (std::size_t i = 0; i < failures.size(); ++i) {
        fakes.states.add(ApplicationAuthenticated{false});
        // Each pass begins one new check, so the newest is the last: indices 1, 2 and 3, as 0 was
        // used above.
        fakes.answer(fakes.checks.size() - 1, failures[i]);
        EXPECT_TRUE(std::holds_alternative<ApplicationUnauthenticated>(model->applicationState()));
        // Takes the service back to signed out before the next pass. sessionRefused is false here,
        // so this adds no message to the three expected ones.
        fakes.states.add(ApplicationUnauthenticated{});
    }
    EXPECT_EQ(fakes.errors, (std::vector<QString>{"We couldn't reach our servers. Please check your internet connection and try again.",
                                                  "The authentication session expired. Please sign-in again.",
                                                  "There's no invite for this account. If you received an invite, double-check your email address."}));
}

// A sign-out the backend forced says why and that the changes wait, at the sign-out and at a
// start signed out; an ordinary sign-out says nothing.
TEST_F(QuillaneAppViewModelTest, ASignOutTheBackendForcedSaysWhyAnOrdinaryOneSaysNothing) {
    fakes.current = ApplicationUnauthenticated{};
    fakes.sessionRefused = true;
    start();
    const QString why = QStringLiteral(
        "The authentication session expired. Please sign-in again. What you changed on this device is kept and sent once you sign in to the same account.");
    EXPECT_EQ(fakes.errors, (std::vector<QString>{why}));

    fakes.sessionRefused = false;
    fakes.states.add(ApplicationAuthenticated{false});
    fakes.answer(0, GetAccountResponseSuccess{"A"});
    fakes.states.add(ApplicationUnauthenticated{});
    EXPECT_EQ(fakes.errors.size(), 1u) << "an ordinary sign-out";

    fakes.states.add(ApplicationAuthenticated{false});
    fakes.answer(1, GetAccountResponseSuccess{"A"});
    // Set before the state is pushed, as the model asks for it while it handles the sign-out,
    // inside add().
    fakes.sessionRefused = true;
    fakes.states.add(ApplicationUnauthenticated{});
    EXPECT_EQ(fakes.errors, (std::vector<QString>{why, why}));
    EXPECT_TRUE(std::holds_alternative<ApplicationUnauthenticated>(model->applicationState()));
}

// A check that answers after the user signed out again must not show the signed-in page.
TEST_F(QuillaneAppViewModelTest, OnlyTheNewestStatesAnswerIsApplied) {
    start();
    fakes.states.add(ApplicationUnauthenticated{});
    fakes.states.add(ApplicationAuthenticated{false});  // check 0, slow
    fakes.states.add(ApplicationUnauthenticated{});     // signed out meanwhile
    fakes.answer(0, GetAccountResponseSuccess{"A"});
    EXPECT_TRUE(std::holds_alternative<ApplicationUnauthenticated>(model->applicationState()));

    // Two checks in flight: the later state's answer wins even when it comes first.
    fakes.states.add(ApplicationOnboarding{SignInMethodType::google});  // check 1
    fakes.states.add(ApplicationAuthenticated{false});                  // check 2
    fakes.answer(2, GetAccountResponseSuccess{"A"});
    // Check 1 belongs to the onboarding state that has been replaced. Applied late, its answer
    // would swap the signed-in page for the survey.
    fakes.answer(1, GetAccountResponseQuillaneUserNotFound{});
    // True, because the sign-out before both checks still counts across the onboarding state in
    // between.
    EXPECT_EQ(model->applicationState(), ApplicationState(ApplicationAuthenticated{true}));
}

TEST_F(QuillaneAppViewModelTest, AFailingCurrentStateIsReportedAndTheStreamIsWatchedAllTheSame) {
    fakes.failGetState = true;
    start();
    EXPECT_EQ(fakes.reported, (std::vector<QString>{"helper away"}));
    fakes.states.add(ApplicationUnauthenticated{});
    EXPECT_TRUE(std::holds_alternative<ApplicationUnauthenticated>(model->applicationState()));
    bool refused = false;
    // initialize returns a task, so its failure arrives in startDetached's error handler instead
    // of being thrown here.
    kit::startDetached(model->initialize([](const QString&) {}), [&](std::exception_ptr) { refused = true; });
    EXPECT_TRUE(refused) << "a second initialize fails";
}

TEST_F(QuillaneAppViewModelTest, DisposingStopsTheStateStreamAndLateAnswers) {
    start();
    fakes.states.add(ApplicationAuthenticated{false});
    model->dispose();
    // Counted after dispose, so just the notifications that come later would fail the test.
    const std::size_t before = shown.size();
    fakes.answer(0, GetAccountResponseSuccess{"A"});
    fakes.states.add(ApplicationUnauthenticated{});
    // Still the state from before the check: neither the late answer nor the new state was
    // applied.
    EXPECT_TRUE(std::holds_alternative<ApplicationInitializing>(model->applicationState()));
    EXPECT_EQ(shown.size(), before);
}

}  // namespace
}  // namespace quillane
