// The first-run survey's view model over recorded use cases: steps, the name's split, where a new
// account is sent, and what each failure shows.
#include "ui/quillane/ui/onboarding/intro_flow_survey_view_model.h"

#include "kit/async/completer.h"
#include "kit/async/exception.h"
#include "ui/quillane/business_logic/account/account_http_service.h"
#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"
#include "ui/quillane/l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace quillane {
namespace {

// Runs the survey's view model without widgets, over service lambdas that record their calls in
// the fixture. `createFailure`, `redirect`, `tutorialFlag` and `accountMade` are set before the
// last step is completed and decide how the account's creation ends. Unless `accountMade` is set
// nothing really waits, so `completeStep1` has run to its end when it returns and the tests check
// the results straight away. What the model does in answer is read from `navigated`, `shown` and
// `cleared`.
struct Created {
    std::optional<QString> firstName, lastName;
    bool receive;
};

// The callbacks capture the fixture and not the model, so a result can still be recorded here
// after the model has been destroyed.
class IntroFlowSurveyViewModelTest : public ::testing::Test {
protected:
    // Builds a model and initializes it once. The lambdas read the fixture's settings when they
    // are called, so a setting changed after this call but before the creation still counts.
    std::unique_ptr<IntroFlowSurveyViewModel> started(bool showNameSelection) {
        IntroFlowSurveyServices s;
        s.getAccountDevice = []() -> QCoro::Task<AccountDevice> { co_return AccountDevice{QStringLiteral("token"), zyn::UtcDateTime(2025), "macos"}; };
        s.createAccount = [this](std::optional<AccountDevice> device, std::optional<QString> first, std::optional<QString> last,
                                 bool receive) -> QCoro::Task<std::optional<QString>> {
            // The device obtained from `getAccountDevice` has to be passed on to the creation.
            EXPECT_TRUE(device.has_value());
            created.push_back({first, last, receive});
            // Thrown after the call was recorded. Inside a coroutine the exception reaches the
            // caller at its `co_await`.
            if (createFailure) std::rethrow_exception(createFailure);
            // Read before waiting: the survey (and these services) may be gone when it resumes.
            const std::optional<QString> answer = redirect;
            // The shared pointer is copied into the coroutine, so the completer stays alive during
            // the wait whatever happens to the survey.
            if (const std::shared_ptr<kit::Completer<void>> held = accountMade) {
                auto made = held->future();
                co_await std::move(made);
            }
            co_return answer;
        };
        s.updateApp = []() -> QCoro::Task<> { co_return; };
        s.getFeatureFlagValue = [this](QString key) -> QCoro::Task<std::optional<bool>> {
            EXPECT_EQ(key, "inAppTutorial");
            co_return tutorialFlag;
        };
        s.clearAuth = [this]() -> QCoro::Task<> {
            ++cleared;
            co_return;
        };
        auto model = std::make_unique<IntroFlowSurveyViewModel>(std::move(s));
        model->initialize([this](const QString& path, const std::optional<QMap<QString, QString>>& query) {
            navigated.push_back(path);
            // The backend's path is passed on without a query, and this holds for each navigation
            // in these tests.
            EXPECT_FALSE(query.has_value());
        }, [this](const QString& text) { shown.push_back(text); }, showNameSelection);
        return model;
    }

    std::vector<Created> created;
    std::vector<QString> navigated, shown;
    int cleared = 0;
    // Null lets the creation succeed.
    std::exception_ptr createFailure;
    std::optional<QString> redirect;
    // Three states: on, off, and no value when the flag is unknown.
    std::optional<bool> tutorialFlag;
    // When set, the account's creation answers once it completes.
    std::shared_ptr<kit::Completer<void>> accountMade;
};

TEST_F(IntroFlowSurveyViewModelTest, NamesSplitAtRunsOfWhiteSpace) {
    struct Case {
        QString typed;
        SplitName split;
    };
    // A tab and a no-break space separate words like a plain space, and the words of the last name
    // are joined again with plain spaces. One word gives an empty last name, while blank text
    // gives no names at all.
    const Case cases[] = {
        {QStringLiteral("  Mary  Ann   Smith "), {QStringLiteral("Mary"), QStringLiteral("Ann Smith")}},
        {QStringLiteral("Cher"), {QStringLiteral("Cher"), QStringLiteral("")}},
        {QStringLiteral("Jean\tLuc\u00a0Picard"), {QStringLiteral("Jean"), QStringLiteral("Luc Picard")}},
        {QStringLiteral("   "), {std::nullopt, std::nullopt}},
        {QString(), {std::nullopt, std::nullopt}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitFullName(c.typed), c.split) << c.typed.toStdString();

    auto model = started(true);
    EXPECT_EQ(model->currentStep(), IntroFlowSurveyStep::userNameSelection);
    EXPECT_EQ(model->totalSteps(), 2);
    EXPECT_EQ(model->currentStepIndex(), 0);
    int notified = 0;
    model->addListener([&] { ++notified; });
    model->completeUserNameSelection(QStringLiteral("  Mary  Ann   Smith "));
    EXPECT_EQ(model->fullName(), "Mary  Ann   Smith");  // the inner runs stay until the account is made
    EXPECT_EQ(model->currentStep(), IntroFlowSurveyStep::step1);
    EXPECT_EQ(model->currentStepIndex(), 1);
    // The name and the step change together under a single notification.
    EXPECT_EQ(notified, 1);
    QCoro::Task<> done = model->completeStep1(true);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].firstName, "Mary");
    EXPECT_EQ(created[0].lastName, "Ann Smith");
    EXPECT_TRUE(created[0].receive);
    // A model can be initialized only once, and a second call throws even after the survey is
    // done.
    EXPECT_THROW(model->initialize({}, {}, false), kit::StateError);
}

TEST_F(IntroFlowSurveyViewModelTest, WithoutTheNameStepBothNamesAreAbsent) {
    auto model = started(false);
    EXPECT_EQ(model->currentStep(), IntroFlowSurveyStep::step1);
    EXPECT_EQ(model->totalSteps(), 1);
    // The index counts the steps really shown: `step1` is 0 here and 1 when the name step comes
    // before it.
    EXPECT_EQ(model->currentStepIndex(), 0);
    QCoro::Task<> done = model->completeStep1(false);
    ASSERT_EQ(created.size(), 1u);
    // Absent, not empty: an empty last name would mean that a single word had been typed.
    EXPECT_EQ(created[0].firstName, std::nullopt);
    EXPECT_EQ(created[0].lastName, std::nullopt);
}

TEST_F(IntroFlowSurveyViewModelTest, OnlyAnOffTutorialSendsTheNewAccountToTheBackendsPath) {
    struct Case {
        std::optional<QString> redirect;
        std::optional<bool> flag;
        std::vector<QString> navigated;
    };
    // The path is followed only when there is one and the flag is explicitly false. An unknown
    // flag is treated like a tutorial that is on, so "/welcome" is then left alone.
    const Case cases[] = {
        {QStringLiteral("/welcome"), false, {"/welcome"}},
        {QStringLiteral("/welcome"), true, {}},
        {QStringLiteral("/welcome"), std::nullopt, {}},
        {std::nullopt, false, {}},
    };
    for (const auto& c : cases) {
        navigated.clear();
        redirect = c.redirect;
        tutorialFlag = c.flag;
        // Each case needs a new model, since `initialize` can't be repeated.
        auto model = started(false);
        std::vector<bool> creating;
        model->addListener([&] { creating.push_back(model->isCreatingAccount()); });
        QCoro::Task<> done = model->completeStep1(false);
        EXPECT_EQ(navigated, c.navigated) << c.redirect.value_or("-").toStdString();
        // Three notifications: one before the creation begins, one when it starts and one when it
        // has ended.
        EXPECT_EQ(creating, (std::vector<bool>{false, true, false}));
        EXPECT_TRUE(shown.empty());
    }
}

// The account made turns the application signed in, which replaces the survey (page and view
// model) by the home before the creation's answer is read: the backend's path is followed all the
// same, through the window's redirect.
TEST_F(IntroFlowSurveyViewModelTest, TheBackendsPathIsFollowedAfterTheAccountsCreationReplacedTheSurvey) {
    redirect = QStringLiteral("/today");
    tutorialFlag = false;
    // Must be set before `completeStep1`, as the creation looks at it once, when it is called.
    accountMade = std::make_shared<kit::Completer<void>>();
    auto model = started(false);
    QCoro::Task<> done = model->completeStep1(false);
    ASSERT_EQ(created.size(), 1u);
    // The model goes while the creation is suspended. `done` still holds the task, and the rest of
    // it, which runs inside `complete()`, has to manage without the model.
    model.reset();
    accountMade->complete();
    EXPECT_EQ(navigated, std::vector<QString>{"/today"});
    EXPECT_TRUE(shown.empty());
}

TEST_F(IntroFlowSurveyViewModelTest, EachFailureShowsItsLineAndOnlyAnUncreatedUserIsSignedOut) {
    const auto& l = AppLocalizations::english();
    struct Case {
        std::exception_ptr failure;
        QString shown;
        int cleared;
    };
    // An unreachable server has a line of its own, and the other failures are put into the general
    // line as text. Only `UserNotCreatedException` calls `clearAuth`, so `cleared` is 1 there and
    // 0 for the rest.
    const Case cases[] = {
        {std::make_exception_ptr(CannotReachServerException()), l.onboardingAccountCreationCannotReachServer(), 0},
        {std::make_exception_ptr(UserNotCreatedException("boom")), l.onboardingAccountCreationFailed("UserNotCreatedException{reason: boom}"), 1},
        {std::make_exception_ptr(kit::StateError("odd")), l.onboardingAccountCreationFailed("odd"), 0},
    };
    for (const auto& c : cases) {
        shown.clear();
        cleared = 0;
        createFailure = c.failure;
        auto model = started(false);
        QCoro::Task<> done = model->completeStep1(false);
        EXPECT_EQ(shown, std::vector<QString>{c.shown});
        EXPECT_EQ(cleared, c.cleared);
        // The busy state ends after a failure as well, otherwise the survey would stay stuck in
        // it.
        EXPECT_FALSE(model->isCreatingAccount());
        EXPECT_TRUE(navigated.empty());
    }
    // Pins the end of the general line: a full stop, a line break and then the error's text.
    EXPECT_TRUE(l.onboardingAccountCreationFailed("x").endsWith(QStringLiteral(".\nError: x")));
}

}  // namespace
}  // namespace quillane
