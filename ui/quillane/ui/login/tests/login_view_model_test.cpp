// The sign-in view model over recorded use cases: which failures become which lines, the stored
// link at start, the links that arrive while the screen shows, and the link request.
#include "ui/quillane/ui/login/login_view_model.h"

#include "kit/async/completer.h"
#include "kit/async/publish_subject.h"
#include "ui/quillane/business_logic/auth/authentication_state.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace quillane {
namespace {


// What the fake services were called with and what the view model showed or reported. Tests that
// loop over cases reset it, since their size checks would otherwise count earlier cases too.
struct Recorded {
    std::vector<QString> shown;
    std::vector<QString> reported;
    std::vector<std::pair<QString, QString>> linkSignIns;  // email, link
    std::vector<QString> sent;
    std::vector<QString> storedEmails;
};

// The fakes capture the fixture and read its failures and stored values when they are called, not
// when they are built. A test therefore sets those fields before the step that uses them, and may
// change them between two calls on the same model.
class LoginViewModelTest : public ::testing::Test {
protected:
    LoginServices services() {
        LoginServices s;
        s.login = [this](SignInMethodType) -> QCoro::Task<> {
            // The lambda is a coroutine, so the rethrown error is kept in its task and reaches the
            // view model at the co_await, not at the call.
            if (loginFailure) std::rethrow_exception(loginFailure);
            co_return;
        };
        s.sendSignInLinkToEmail = [this](QString email) -> QCoro::Task<> {
            // Recorded before the failure is thrown, so a refused request still counts as sent.
            record.sent.push_back(email);
            if (sendFailure) std::rethrow_exception(sendFailure);
            co_return;
        };
        s.checkSignInLink = [](QString link) -> QCoro::Task<bool> {
            // Both parts must be there and the match is case-sensitive: "mode=signin" with a valid
            // code is not a sign-in link.
            co_return link.contains(QLatin1String("mode=signIn")) && link.contains(QLatin1String("oobCode="));
        };
        s.loginWithEmailLink = [this](QString email, QString link) -> QCoro::Task<> {
            record.linkSignIns.emplace_back(email, link);
            // Waits only when a test has set the completer. Otherwise the sign-in runs to its end
            // within the call, which lets tests check the record without an event loop.
            if (pendingLinkSignIn) co_await pendingLinkSignIn->future();
            if (linkFailure) std::rethrow_exception(linkFailure);
        };
        s.watchDeepLinks = [this] { return deepLinks.stream(); };
        s.getLoginEmail = [this]() -> QCoro::Task<std::optional<QString>> { co_return storedEmail; };
        s.setLoginEmail = [this](QString email) -> QCoro::Task<> {
            record.storedEmails.push_back(email);
            co_return;
        };
        s.getLoginLink = [this]() -> QCoro::Task<std::optional<QString>> { co_return storedLink; };
        s.supportsSignInMethod = [](SignInMethodType method) { return method != SignInMethodType::apple; };
        s.updateApp = []() -> QCoro::Task<> { co_return; };
        // Errors are kept as text, because two exception pointers made separately never compare
        // equal even for the same error.
        s.report = [this](std::exception_ptr error) { record.reported.push_back(errorMessage(error)); };
        // An error that ends up here fails the running test, so no test passes while one slips by
        // its expected handling.
        s.uncaught = [](std::exception_ptr error) { ADD_FAILURE() << errorMessage(error).toStdString(); };
        return s;
    }
    // Handles the stored link as part of starting, so storedLink and storedEmail have to be set
    // first. With no completer set, the sign-in and its messages are already in the record when
    // this returns.
    std::unique_ptr<LoginViewModel> started() {
        auto model = std::make_unique<LoginViewModel>(services());
        model->initialize([this](const QString& text) { record.shown.push_back(text); });
        return model;
    }

    Recorded record;
    std::exception_ptr loginFailure, sendFailure, linkFailure;
    std::optional<QString> storedEmail, storedLink;
    std::optional<kit::Completer<void>> pendingLinkSignIn;
    kit::PublishSubject<QUrl> deepLinks;
};

// Carries both parts that checkSignInLink looks for, in the exact case it expects.
const QString kLink = QStringLiteral("quillane://sign-in?mode=signIn&oobCode=abc");

TEST_F(LoginViewModelTest, ALinkSignInsFailureBecomesItsLineAndIsReported) {
    const auto& l = AppLocalizations::english();
    struct Case {
        std::exception_ptr failure;
        QString shown;
        // Left empty when the report is simply the thrown error's own text; the check at the end
        // of the loop then takes errorMessage(failure).
        QString reported;
    };
    // Puts the cause's text inside an AuthenticationException, so the lines chosen for these cases
    // depend on that inner text and not on the outer type.
    const auto authentication = [](const QString& cause) {
        return std::make_exception_ptr(AuthenticationException(std::make_exception_ptr(kit::Exception(cause))));
    };
    const Case cases[] = {
        {std::make_exception_ptr(InvalidEmailException()), l.loginInvalidEmailMessage(), "InvalidEmailException: invalid email a@example.com"},
        {std::make_exception_ptr(EmailLinkExpiredException()), l.loginEmailLinkExpiredMessage(), "EmailLinkExpiredException"},
        {std::make_exception_ptr(UserDisabledException()), l.loginUserDisabledMessage(), "UserDisabledException: user disabled a@example.com"},
        {authentication("[auth/invalid-action-code] Refused by the identity service"), l.loginUnsuccessfulInvalidActionCode(), {}},
        {authentication("XMLHttpRequest error."), l.loginUnsuccessfulXmlHttpRequestError(), {}},
        // The marker needs the platform's prefix and the brackets.
        {authentication("invalid-action-code"), l.loginUnsuccessfulMessage("AuthenticationException{cause: Exception: invalid-action-code}"), {}},
    };
    for (const auto& c : cases) {
        // The fixture is shared by all cases of the loop, so the record starts over while a new
        // model is made for each case.
        record = {};
        linkFailure = c.failure;
        storedEmail = QStringLiteral("a@example.com");
        storedLink = kLink;
        auto model = started();
        // An assertion that stops the test, because the next line reads element 0.
        ASSERT_EQ(record.linkSignIns.size(), 1u);
        EXPECT_EQ(record.linkSignIns[0], std::make_pair(QStringLiteral("a@example.com"), kLink));
        ASSERT_EQ(record.shown.size(), 1u) << c.shown.toStdString();
        EXPECT_EQ(record.shown[0], c.shown);
        ASSERT_EQ(record.reported.size(), 1u);
        EXPECT_EQ(record.reported[0], c.reported.isEmpty() ? errorMessage(c.failure) : c.reported);
    }
    // Only the start and the end of the general line are compared; the contact named between them
    // is left open.
    EXPECT_TRUE(l.loginUnsuccessfulMessage("x").startsWith(QStringLiteral("Something didn't work. Try again, or reach out to ")));
    EXPECT_TRUE(l.loginUnsuccessfulMessage("x").endsWith(QStringLiteral(".\nError: x")));
}

TEST_F(LoginViewModelTest, TheStoredLinkSignsInOnlyAsASignInLinkWithAStoredAddress) {
    struct Case {
        std::optional<QString> link;
        std::optional<QString> email;
        size_t signIns;
        std::vector<QString> shown;
    };
    const QString noStored = AppLocalizations::english().loginUnsuccessfulNoStoredEmail();
    // The four outcomes: link and address sign in; a link without an address shows and reports the
    // missing address; a link of the wrong form and no link at all both stay silent, even though
    // an address is stored.
    const Case cases[] = {
        {kLink, QStringLiteral("a@example.com"), 1, {}},
        {kLink, std::nullopt, 0, {noStored}},
        {QStringLiteral("quillane://sign-in?mode=signin&oobCode=abc"), QStringLiteral("a@example.com"), 0, {}},
        {std::nullopt, QStringLiteral("a@example.com"), 0, {}},
    };
    for (const auto& c : cases) {
        record = {};
        storedLink = c.link;
        storedEmail = c.email;
        auto model = started();
        EXPECT_EQ(record.linkSignIns.size(), c.signIns) << c.link.value_or("-").toStdString();
        EXPECT_EQ(record.shown, c.shown);
        // The expected report follows from the address alone. That works because the one case
        // without an address has a valid link, so the model gets as far as asking for it.
        EXPECT_EQ(record.reported, c.email ? std::vector<QString>{} : std::vector<QString>{"NoStoredLoginEmailException"});
    }
}

TEST_F(LoginViewModelTest, AnArrivingLinkCountsOnlyAfterThisScreenSentOne) {
    storedEmail = QStringLiteral("stored@example.com");
    auto model = started();
    // No link has been requested on this screen yet, so even a valid one is ignored.
    deepLinks.add(QUrl(kLink));
    EXPECT_TRUE(record.linkSignIns.empty());  // the stored address is not asked

    int notified = 0;
    model->addListener([&] { ++notified; });
    bool succeeded = false;
    // The first callback is for failure and the second for success. The success callback looks at
    // email() while it runs and must still find it empty. The task starts when called and nothing
    // in it waits, so the checks below can follow directly.
    QCoro::Task<> sending = model->sendSignInLinkToEmail(QStringLiteral("new@example.com"), [] { ADD_FAILURE(); },
                                                         [&] { succeeded = model->email() == std::nullopt; });
    EXPECT_TRUE(succeeded);  // told first, then the address is kept
    EXPECT_EQ(model->email(), QStringLiteral("new@example.com"));
    EXPECT_EQ(record.storedEmails, std::vector<QString>{"new@example.com"});
    EXPECT_EQ(notified, 1);

    // Now an address is known, but this link fails checkSignInLink, so it is the link's form that
    // stops it.
    deepLinks.add(QUrl(QStringLiteral("quillane://tasks/1")));
    EXPECT_TRUE(record.linkSignIns.empty());
    deepLinks.add(QUrl(kLink));
    ASSERT_EQ(record.linkSignIns.size(), 1u);
    EXPECT_EQ(record.linkSignIns[0].first, "new@example.com");

    // Drops the kept address, so the same link that signed in a moment ago no longer does and the
    // count stays at 1.
    model->useAnotherAccount();
    EXPECT_EQ(model->email(), std::nullopt);
    deepLinks.add(QUrl(kLink));
    EXPECT_EQ(record.linkSignIns.size(), 1u);

    model->dispose();
    deepLinks.add(QUrl(kLink));
    EXPECT_EQ(record.linkSignIns.size(), 1u);
}

// One model goes through both failures, which also shows that a failed request leaves nothing
// behind that would change the next one.
TEST_F(LoginViewModelTest, ALinkRequestThatFailsKeepsTheAddressAndSaysWhy) {
    const auto& l = AppLocalizations::english();
    auto model = started();
    struct Case {
        std::exception_ptr failure;
        QString shown;
    };
    const Case cases[] = {
        {std::make_exception_ptr(UserNotOnAllowedListException()), l.loginUnsuccessfulEmailUnsupported()},
        {std::make_exception_ptr(SendEmailLinkFailedException("down")), l.loginUnsuccessfulMessage("SendEmailLinkFailedException{error: down}")},
    };
    for (const auto& c : cases) {
        // Only the shown lines are cleared here; the recorded sends go on growing until the full
        // reset before the resend.
        record.shown.clear();
        sendFailure = c.failure;
        bool failed = false;
        QCoro::Task<> sending = model->sendSignInLinkToEmail(QStringLiteral("who@example.com"), [&] { failed = true; }, [] { ADD_FAILURE(); });
        EXPECT_TRUE(failed);
        EXPECT_EQ(record.shown, std::vector<QString>{c.shown});
        EXPECT_EQ(model->email(), std::nullopt);
        EXPECT_TRUE(record.storedEmails.empty());
    }

    // Resending without an address says so and sends nothing.
    record = {};
    // Both requests failed, so the model has no address to resend to. sendFailure still holds the
    // last error, but its line does not appear because the service is never called.
    QCoro::Task<> resending = model->resendEmailLink();
    EXPECT_EQ(record.shown, std::vector<QString>{l.loginUnsuccessfulResendMissingEmail()});
    EXPECT_EQ(record.reported, std::vector<QString>{"Trying to resend the email link, but no email is defined"});
    EXPECT_TRUE(record.sent.empty());
}

TEST_F(LoginViewModelTest, GoogleSignInShowsLoadingAndItsFailureInTheGeneralLine) {
    loginFailure = std::make_exception_ptr(
        AuthenticationException(std::make_exception_ptr(SignInUnavailableException("Google sign-in is not available on this platform"))));
    auto model = started();
    EXPECT_FALSE(model->signInWithAppleSupported());
    std::vector<bool> loading;
    // Stores the loading state at each notification, so the expected {true, false} also fixes
    // their number: one when the sign-in starts and one when it ends.
    model->addListener([&] { loading.push_back(model->isLoading()); });
    QCoro::Task<> signingIn = model->login(SignInMethodType::google);
    EXPECT_EQ(loading, (std::vector<bool>{true, false}));
    ASSERT_EQ(record.shown.size(), 1u);
    // Only the innermost cause is looked for, since the general line wraps it in other text.
    EXPECT_TRUE(record.shown[0].contains(QStringLiteral("Google sign-in is not available on this platform"))) << record.shown[0].toStdString();
}

TEST_F(LoginViewModelTest, ALinkSignInThatEndsAfterTheScreenWentAwayShowsNothing) {
    storedEmail = QStringLiteral("a@example.com");
    storedLink = kLink;
    // Has to be set before the model starts, because the stored link begins its sign-in during the
    // start and would otherwise finish there.
    pendingLinkSignIn.emplace();
    linkFailure = std::make_exception_ptr(EmailLinkExpiredException());
    auto model = started();
    ASSERT_EQ(record.linkSignIns.size(), 1u);
    model->dispose();
    model.reset();
    // Completed only after the model is disposed and destroyed, so the sign-in ends with nobody
    // left to tell.
    pendingLinkSignIn->complete();
    EXPECT_TRUE(record.shown.empty());
    EXPECT_TRUE(record.reported.empty());
}

}  // namespace
}  // namespace quillane
