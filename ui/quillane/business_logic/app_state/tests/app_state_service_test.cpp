// The application state from the sign-in and the stored account.
#include "ui/quillane/business_logic/app_state/application_state.h"
#include "ui/quillane/business_logic/app_state/authenticated_service.h"

#include "devserver/testing/dev_server_process.h"
#include "kit/async/behavior_subject.h"
#include "kit/async/completer.h"
#include "kit/http/testing/await_network.h"
#include "ui/quillane/business_logic/auth/auth_provider.h"
#include "ui/quillane/business_logic/auth/auth_service.h"
#include "ui/quillane/business_logic/auth/secret_store.h"
#include "ui/quillane/business_logic/auth/sign_in_use_cases.h"
#include "ui/quillane/business_logic/account/zyn_account_repository.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_reports.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace quillane {
namespace {

// Takes the place of the authenticated service and counts what the application state asks of it. A
// test sets it back by assigning a fresh one through the shared pointer, so the services holding
// that pointer stay on the same object.
class CountingConnection final : public AuthenticatedService {
public:
    int starts = 0;
    int stops = 0;
    // What the next starts fail with, if anything.
    std::exception_ptr startFailure;
    QCoro::Task<> startConnection() override {
        // Counted before the failure is thrown, so a start that fails still shows up in starts.
        ++starts;
        if (startFailure) std::rethrow_exception(startFailure);
        co_return;
    }
    QCoro::Task<> stopConnection() override {
        ++stops;
        co_return;
    }
    QCoro::Task<AuthenticatedState> getState() override { co_return AuthenticatedState::ok; }
    // The connection's own state never changes here, so what the application state does in these
    // tests comes from the sign-in and the account.
    kit::Stream<AuthenticatedState> watchState() override { return kit::Stream<AuthenticatedState>::never(); }
};

// Builds the service over fields that the tests change directly. The collaborators' lambdas hold
// this and read the fields when they are called, so a test can change the refused or the signed-in
// user after the service is made.
class AppStateServiceTest : public testing::IpcFixture {
protected:
    // The member initialisers below have run by the time this body does, so connection, accounts
    // and reports are there to be copied into c.
    AppStateServiceTest() {
        ZynAppStateService::Collaborators c;
        c.authenticatedService = connection;
        c.watchAuthState = [this] { return authState.stream(); };
        // Answers with the value authState holds at the moment of the call, so the one-time check
        // and the stream agree unless a test replaces one of them.
        c.checkAuthenticationState = [this]() -> QCoro::Task<AuthenticationState> { co_return *authState.value(); };
        c.accounts = accounts;
        c.errorReporting = reports;
        c.watchUserIdentifier = [] { return kit::Stream<QString>::never(); };
        // The clean-up removes the account id, so a test that signs in again after a sign-out has
        // to store the account anew or it ends in onboarding.
        c.clearAccount = [this]() -> QCoro::Task<> {
            ++clears;
            // As the sign-out's clean-up, which empties every preference.
            loginEmail.reset();
            accounts->setAccountId(QString());
            co_await accounts->clear();
        };
        c.refusedUserId = [this] { return refusedUser; };
        c.signedInUserId = [this] { return signedInUser; };
        c.forgetRefusedSession = [this]() -> QCoro::Task<> {
            ++forgets;
            refusedUser.reset();
            co_return;
        };
        // Copied before c is moved away. A second service built from this copy shares the sign-in,
        // the account and the connection with the first, which is how the tests play a restarted
        // helper.
        collaborators = c;
        service = std::make_shared<ZynAppStateService>(std::move(c));
    }

    ApplicationState state() { return await(service->getState()); }

    kit::BehaviorSubject<AuthenticationState> authState{AuthenticationState(Unauthenticated{})};
    std::shared_ptr<CountingConnection> connection = std::make_shared<CountingConnection>();
    // The preferences live in memory and are made anew for each test, so no account is carried
    // from one test to the next.
    std::shared_ptr<ZynAccountRepository> accounts = std::make_shared<ZynAccountRepository>(
        AccountSharedPreferences(std::make_shared<StreamingPreferences>(std::make_shared<testing::MemoryPreferencesStore>())));
    std::shared_ptr<testing::RecordingReports> reports = std::make_shared<testing::RecordingReports>();
    ZynAppStateService::Collaborators collaborators;
    std::shared_ptr<ZynAppStateService> service;
    int clears = 0;
    // The address remembered during an e-mail link sign-in. clearAccount empties it, so a value
    // still here shows that no clean-up ran.
    std::optional<QString> loginEmail;
    // The sign-in the backend refused, the one signed in now, and how often the refused one was
    // forgotten.
    std::optional<QString> refusedUser;
    std::optional<QString> signedInUser;
    int forgets = 0;
};

TEST(ApplicationStateTest, TextFormsAndTheirRefusals) {
    // Each row is checked both ways, so the written form and the parser cannot drift apart. The
    // sign-in method is written as its provider's text: google gives "onboarding:google.com".
    const std::vector<std::pair<ApplicationState, QString>> table{
        {ApplicationInitializing{}, QStringLiteral("initializing")},
        {ApplicationUnauthenticated{}, QStringLiteral("unauthenticated")},
        {ApplicationOnboarding{SignInMethodType::google}, QStringLiteral("onboarding:google.com")},
        {ApplicationAuthenticated{true}, QStringLiteral("authenticated:true")},
        {ApplicationAuthenticated{false}, QStringLiteral("authenticated:false")},
    };
    for (const auto& [state, text] : table) {
        EXPECT_EQ(serialize(state), text);
        EXPECT_EQ(deserializeApplicationState(text), state);
    }
    EXPECT_EQ(toString(ApplicationState(ApplicationOnboarding{SignInMethodType::google})),
              "ApplicationOnboarding{singInMethodType: SignInMethodType.google}");
    // Each kind of bad text has its own message. "onboarding:" with nothing after the colon is
    // told apart from an unknown method such as "github.com", and a text that fits no state is
    // quoted whole.
    const std::vector<std::pair<QString, QString>> refusals{
        {QStringLiteral("authenticated:yes"), QStringLiteral("Invalid performedLogin value: yes")},
        {QStringLiteral("onboarding:"), QStringLiteral("Inconsistent state: application unauthenticated in onboarding")},
        {QStringLiteral("signedin"), QStringLiteral("Unsupported application state: signedin")},
        {QStringLiteral("onboarding:github.com"), QStringLiteral("Unsupported sign in method: github.com")},
    };
    for (const auto& [text, message] : refusals) {
        try {
            deserializeApplicationState(text);
            // Reached only when a text was wrongly accepted. The failure names that text, and the
            // loop still goes on to the remaining rows.
            ADD_FAILURE() << text.toStdString();
        } catch (const kit::Exception& e) {
            EXPECT_EQ(e.message(), message);
        }
    }
}

// The sign-in state and the user identifier over the server's own sign-in against the stand-in:
// the identifier is the sign-in's user id until an account id is stored, then the account's id;
// neither stream repeats a value.
TEST(SignInStreamsTest, TheIdentifierIsTheSignInsUntilTheAccountIsStoredAndNothingRepeats) {
    devserver::testing::DevServerProcess server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    QTemporaryDir dir;
    auto provider = std::make_shared<BackendAuthProvider>(QUrl(server.baseUrl()),
                                                          std::make_shared<FileSecretStore>(dir.filePath(QStringLiteral("secrets.json"))),
                                                          QStringLiteral("1.0.0+1"));
    kit::testing::awaitNetwork(provider->initialize());
    auto auth = std::make_shared<FirebaseAuthService>(std::set<SignInMethodType>{SignInMethodType::emailLink}, QStringLiteral("http://app.invalid"),
                                                      provider, std::make_shared<testing::RecordingReports>());
    auto accounts = std::make_shared<ZynAccountRepository>(
        AccountSharedPreferences(std::make_shared<StreamingPreferences>(std::make_shared<testing::MemoryPreferencesStore>())));
    std::vector<QString> ids;
    std::vector<AuthenticationState> states;
    // Both subscriptions live to the end of the test, so the vectors record everything from before
    // the sign-in on. The state stream gives its present value first, which is the leading
    // Unauthenticated expected at the end; the identifier stream gives nothing, as there is
    // neither a user nor an account.
    auto watchingIds = WatchUserIdentifierUseCase(accounts, auth).call().listen([&](const QString& id) { ids.push_back(id); });
    auto watchingStates = WatchAuthStateUseCase(auth).call().listen([&](const AuthenticationState& state) { states.push_back(state); });
    // The condition is never true, so this runs the network for the full 300 ms. That gives an
    // unwanted repeat time to arrive, which a wait for the first value would miss.
    const auto settle = [] { kit::testing::networkUntil([] { return false; }, std::chrono::milliseconds(300)); };
    settle();
    EXPECT_EQ(ids, std::vector<QString>());

    const auto sent = server.request("POST", QStringLiteral("/send-sign-in-email"), devserver::testing::DevServerProcess::clientHeaders(),
                                     QByteArray(R"({"email":"new@example.com"})"));
    ASSERT_EQ(sent.status, 200);
    // The sign-in link comes from the mail the server left in its outbox: the first file there,
    // and in it the first text starting with http, up to the next white space.
    const QDir outbox(QDir(server.dataDir()).filePath(QStringLiteral("outbox")));
    QFile mail(outbox.filePath(outbox.entryList(QDir::Files).value(0)));
    ASSERT_TRUE(mail.open(QIODevice::ReadOnly));
    const QString link = QRegularExpression(QStringLiteral("(http\\S+)")).match(QString::fromUtf8(mail.readAll())).captured(1);
    kit::testing::awaitNetwork(auth->loginWithEmailLink(QStringLiteral("new@example.com"), link));
    // Asks the server for the user id of the same address, to compare with the one the stream
    // gave.
    const auto user = server.mintToken(QStringLiteral("new@example.com"));
    ASSERT_TRUE(user);
    // Waits for the first identifier and only then settles, so the comparison below would also
    // catch a second one.
    ASSERT_TRUE(kit::testing::networkUntil([&] { return !ids.empty(); })) << "no identifier after the sign-in";
    settle();
    EXPECT_EQ(ids, std::vector<QString>{user->userId});

    // The same id is written twice, and the second write must not bring a further value.
    accounts->setAccountId(QStringLiteral("account-1"));
    accounts->setAccountId(QStringLiteral("account-1"));
    settle();
    EXPECT_EQ(ids, (std::vector<QString>{user->userId, QStringLiteral("account-1")}));

    // Signed out, the stored account still names the user.
    kit::testing::awaitNetwork(auth->logout());
    settle();
    EXPECT_EQ(ids, (std::vector<QString>{user->userId, QStringLiteral("account-1")}));
    // Three values without a repeat: signed out at first, signed in through the link, signed out
    // by the logout.
    EXPECT_EQ(states, (std::vector<AuthenticationState>{Unauthenticated{}, Authenticated{SignInMethodType::emailLink}, Unauthenticated{}}));
}

// Both inputs together would make a signed-in state, yet the service stays at initializing and
// starts no connection, because listening to watchState is what begins the evaluation. For the
// same reason the tests below open a subscription before they look at the state.
TEST_F(AppStateServiceTest, NothingIsEvaluatedBeforeTheFirstWatch) {
    authState.add(Authenticated{SignInMethodType::emailLink});
    accounts->setAccountId(QStringLiteral("acc"));
    pump();
    EXPECT_EQ(state(), ApplicationState(ApplicationInitializing{}));
    EXPECT_EQ(connection->starts, 0);
}

TEST_F(AppStateServiceTest, AnOfflineStartOpensSignedInAndAnOfflineSpellLaterKeepsEverything) {
    accounts->setAccountId(QStringLiteral("acc"));
    // The sign-in cannot be checked, but an account is stored, so the user is let in with false,
    // as no sign-in has been confirmed. The confirmed sign-in further down turns this into true
    // without a second start of the connection.
    authState.add(AuthenticationStateUnknown{});
    std::vector<ApplicationState> seen;
    auto watching = service->watchState().listen([&](const ApplicationState& s) { seen.push_back(s); });
    pump();
    EXPECT_EQ(state(), ApplicationState(ApplicationAuthenticated{false}));
    EXPECT_EQ(connection->starts, 1);

    authState.add(Authenticated{SignInMethodType::emailLink});
    pump();
    EXPECT_EQ(state(), ApplicationState(ApplicationAuthenticated{true}));
    EXPECT_EQ(connection->starts, 1);

    // The sign-in service is unreachable for a while: nothing is stopped or wiped.
    authState.add(AuthenticationStateUnknown{});
    pump();
    EXPECT_EQ(state(), ApplicationState(ApplicationAuthenticated{true}));
    EXPECT_EQ(connection->stops, 0);
    EXPECT_EQ(clears, 0);
    EXPECT_EQ(accounts->accountIdOrNull(), QStringLiteral("acc"));

    authState.add(Unauthenticated{});
    pump();
    EXPECT_EQ(state(), ApplicationState(ApplicationUnauthenticated{}));
    EXPECT_EQ(connection->stops, 1);
    EXPECT_EQ(clears, 1);
    // A repeated signed-out event does nothing more: the connection is not stopped twice, and seen
    // gets no fourth value.
    authState.add(Unauthenticated{});
    pump();
    EXPECT_EQ(connection->stops, 1);
    EXPECT_EQ(seen, (std::vector<ApplicationState>{ApplicationAuthenticated{false}, ApplicationAuthenticated{true},
                                                   ApplicationUnauthenticated{}}));
}

// A start that a sign-out stops, or that an offline spell holds past its bound, ends as
// expected for this service; any other failure of the start is reported.
// A sign-out the backend forced (it refused the session even with a fresh token) stops the
// connection but keeps the account's data and its unsent jobs, also through a restart; the
// next sign-in carries on with them for the same user and clears them for another.
TEST_F(AppStateServiceTest, ARefusedSessionKeepsTheDataUntilTheNextSignInWhichKeepsItForTheSameUserOnly) {
    // nextUser signs in after alice's session was refused, clears says how often that sign-in must
    // wipe the data, and after is the state it leads to. Alice carries on as authenticated; for
    // bob the clean-up removes the account, so he is onboarded.
    struct Case {
        const char* nextUser;
        bool restartBetween;
        int clears;
        ApplicationState after;
    };
    const std::vector<Case> table{
        {"alice", false, 0, ApplicationAuthenticated{true}},
        {"alice", true, 0, ApplicationAuthenticated{true}},
        {"bob", false, 1, ApplicationOnboarding{SignInMethodType::emailLink}},
        {"bob", true, 1, ApplicationOnboarding{SignInMethodType::emailLink}},
    };
    for (const Case& row : table) {
        SCOPED_TRACE(std::string(row.nextUser) + (row.restartBetween ? ", after a restart" : ""));
        // The counts start again for each row. The connection is overwritten in place, because
        // collaborators holds the same pointer.
        clears = 0;
        forgets = 0;
        *connection = CountingConnection();
        accounts->setAccountId(QStringLiteral("alice"));
        signedInUser = QStringLiteral("alice");
        authState.add(Authenticated{SignInMethodType::emailLink});
        // Each row runs a service of its own. The fixture's service is not watched in this test
        // and so evaluates nothing.
        auto running = std::make_shared<ZynAppStateService>(collaborators);
        auto watching = running->watchState().listen([](const ApplicationState&) {});
        pump();
        ASSERT_EQ(await(running->getState()), ApplicationState(ApplicationAuthenticated{true}));

        // The provider remembers the refused user before it signs out.
        refusedUser = QStringLiteral("alice");
        signedInUser.reset();
        authState.add(Unauthenticated{});
        pump();
        EXPECT_EQ(await(running->getState()), ApplicationState(ApplicationUnauthenticated{}));
        EXPECT_EQ(connection->stops, 1);
        EXPECT_EQ(clears, 0) << "the data and the unsent jobs stay";
        EXPECT_EQ(accounts->accountIdOrNull(), QStringLiteral("alice"));
        // Still 0, because the refusal has to outlast the sign-out: the next sign-in is compared
        // with the refused user.
        EXPECT_EQ(forgets, 0);

        if (row.restartBetween) {
            // The restart is a new service over the same fields. The old subscription is dropped
            // first, and the account and the refused user carry over.
            watching = kit::Subscription();
            running = std::make_shared<ZynAppStateService>(collaborators);
            watching = running->watchState().listen([](const ApplicationState&) {});
            pump();
            EXPECT_EQ(await(running->getState()), ApplicationState(ApplicationUnauthenticated{}));
            EXPECT_EQ(clears, 0) << "a start signed out keeps them too";
        }

        signedInUser = QString::fromLatin1(row.nextUser);
        authState.add(Authenticated{SignInMethodType::emailLink});
        pump();
        EXPECT_EQ(clears, row.clears);
        // The refused user is forgotten once in every row, whoever signs in, so the next sign-out
        // counts as an ordinary one.
        EXPECT_EQ(forgets, 1);
        EXPECT_FALSE(refusedUser);
        EXPECT_EQ(await(running->getState()), row.after);
        // Alice's second sign-in starts the connection again, which makes 2. Bob has no account
        // yet, so the count stays at the 1 from before the refusal.
        EXPECT_EQ(connection->starts, row.clears == 0 ? 2 : 1);
        if (row.clears == 0) EXPECT_EQ(accounts->accountIdOrNull(), QStringLiteral("alice"));
        else EXPECT_FALSE(accounts->accountIdOrNull());

        // An ordinary sign-out afterwards clears as it always does.
        authState.add(Unauthenticated{});
        pump();
        // The total is 1 in every row: for alice 0 so far and 1 for this sign-out, for bob 1 so
        // far and none now, as he was still onboarding without an account.
        EXPECT_EQ(clears, row.clears + (row.clears == 0 ? 1 : 0));
    }
}

// A user found signed in at the start connects once the windows starting beside the helper have
// been answered, whether the sign-in service answers or is out of reach; a sign-out while it waits
// starts nothing, and a sign-in (as after that sign-out) connects at once.
TEST_F(AppStateServiceTest, AStartSignedInConnectsOnceTheWindowsAreAnsweredASignInAtOnce) {
    struct Case {
        const char* name;
        AuthenticationState atStart;
    };
    const std::vector<Case> table{
        {"signed in", Authenticated{SignInMethodType::emailLink}},
        {"sign-in service out of reach", AuthenticationStateUnknown{}},
    };
    for (const Case& row : table) {
        SCOPED_TRACE(row.name);
        kit::Completer<void> answered;
        int waits = 0;
        ZynAppStateService::Collaborators c = collaborators;
        // The waiting coroutine takes the completer as a parameter and so keeps its own copy. When
        // startSignedIn later puts a fresh completer into answered, an older start goes on waiting
        // for the old one.
        c.untilWindowsAnswered = [&answered, &waits] {
            ++waits;
            return [](kit::Completer<void> done) -> QCoro::Task<> { co_await done.future(); }(answered);
        };
        std::shared_ptr<ZynAppStateService> running;
        kit::Subscription watching;
        // Plays a helper that finds its user signed in from the outset: the account and the
        // sign-in state are in place before the service is built. The previous subscription is
        // dropped first, so the counters reset here belong to the new run.
        const auto startSignedIn = [&] {
            watching = kit::Subscription();
            *connection = CountingConnection();
            answered = kit::Completer<void>();
            waits = 0;
            accounts->setAccountId(QStringLiteral("acc"));
            authState.add(row.atStart);
            running = std::make_shared<ZynAppStateService>(c);
            watching = running->watchState().listen([](const ApplicationState&) {});
            pump();
        };

        startSignedIn();
        // The state does not wait for the connection: it is authenticated already while the start
        // is held back, with 1 wait asked for and 0 starts made.
        EXPECT_TRUE(std::holds_alternative<ApplicationAuthenticated>(await(running->getState())));
        EXPECT_EQ(waits, 1);
        EXPECT_EQ(connection->starts, 0) << "the connection waits for the windows' answers";
        answered.complete();
        pump();
        EXPECT_EQ(connection->starts, 1);

        // Signed out while the start waits: that start never runs; the sign-in after it
        // connects at once.
        startSignedIn();
        ASSERT_EQ(connection->starts, 0);
        authState.add(Unauthenticated{});
        pump();
        EXPECT_EQ(await(running->getState()), ApplicationState(ApplicationUnauthenticated{}));
        // The sign-out cleared the account, so it is stored again; without it this sign-in would
        // lead to onboarding and start nothing.
        accounts->setAccountId(QStringLiteral("acc"));
        authState.add(Authenticated{SignInMethodType::emailLink});
        pump();
        EXPECT_EQ(connection->starts, 1) << "a sign-in connects without waiting";
        // Still the 1 wait of the start that was given up; the new sign-in did not ask for
        // another.
        EXPECT_EQ(waits, 1);
        // Releases the start that has been waiting since before the sign-out. A count of 2 after
        // this would mean that it ran after all.
        answered.complete();
        pump();
        EXPECT_EQ(connection->starts, 1) << "the start that waited does not run after the sign-out";
        watching = kit::Subscription();
        authState.add(Unauthenticated{});
        pump();
    }
}

TEST_F(AppStateServiceTest, AStartThatDidNotStartYetIsNoErrorAnyOtherFailureIs) {
    accounts->setAccountId(QStringLiteral("acc"));
    // This exception says that the start was given up, not that it broke, so starts rises to 1
    // while reported_ stays empty.
    connection->startFailure = std::make_exception_ptr(ConnectionNotStartedException(QStringLiteral("The connection was stopped before it started")));
    authState.add(Authenticated{SignInMethodType::emailLink});
    auto watching = service->watchState().listen([](const ApplicationState&) {});
    pump();
    EXPECT_EQ(connection->starts, 1);
    EXPECT_TRUE(reported_.empty()) << kit::describeException(reported_.front()).toStdString();

    // The connection is tried again only through a sign-out and a new sign-in, with the account
    // stored anew. The count goes from 1 to 2, and this time exactly one failure is reported.
    connection->startFailure = std::make_exception_ptr(kit::StateError(QStringLiteral("broken")));
    authState.add(Unauthenticated{});
    pump();
    accounts->setAccountId(QStringLiteral("acc"));
    authState.add(Authenticated{SignInMethodType::emailLink});
    pump();
    EXPECT_EQ(connection->starts, 2);
    ASSERT_EQ(reported_.size(), 1u);
    EXPECT_EQ(kit::describeException(reported_.front()), "StateError: broken");
}

TEST_F(AppStateServiceTest, AnUnreachableSignInBeforeAnySignInCleansNothingUp) {
    // Half-way through a sign-in with an e-mail link: the address is kept for the link's return.
    loginEmail = QStringLiteral("new@example.com");
    // Out of reach and without a stored account there is no user to keep signed in, so the state
    // is unauthenticated. Nothing had been running, so nothing is stopped or cleared.
    authState.add(AuthenticationStateUnknown{});
    auto watching = service->watchState().listen([](const ApplicationState&) {});
    pump();
    EXPECT_EQ(state(), ApplicationState(ApplicationUnauthenticated{}));
    EXPECT_EQ(connection->stops, 0);
    EXPECT_EQ(clears, 0);
    EXPECT_EQ(loginEmail, QStringLiteral("new@example.com"));
    // Signed in, then the account is gone while the sign-in service is unreachable: cleaned up.
    authState.add(Authenticated{SignInMethodType::emailLink});
    accounts->setAccountId(QStringLiteral("acc"));
    pump();
    EXPECT_EQ(serialize(state()), "authenticated:true");
    // The account disappears while the sign-in cannot be checked. The difference from the first
    // half is that the user was authenticated before: now the connection is stopped and the
    // clean-up runs, once each.
    authState.add(AuthenticationStateUnknown{});
    await(accounts->clear());
    pump();
    EXPECT_EQ(state(), ApplicationState(ApplicationUnauthenticated{}));
    EXPECT_EQ(connection->stops, 1);
    EXPECT_EQ(clears, 1);
}

TEST_F(AppStateServiceTest, ASignInWithoutAnAccountOnboardsUntilTheAccountExists) {
    auto watching = service->watchState().listen([](const ApplicationState&) {});
    pump();
    EXPECT_EQ(state(), ApplicationState(ApplicationUnauthenticated{}));
    authState.add(Authenticated{SignInMethodType::emailLink});
    pump();
    // An e-mail link sign-in is written with the method text "password". The connection waits for
    // the account: 0 starts while onboarding, 1 once the id is stored.
    EXPECT_EQ(serialize(state()), "onboarding:password");
    EXPECT_EQ(connection->starts, 0);
    accounts->setAccountId(QStringLiteral("acc"));
    pump();
    EXPECT_EQ(serialize(state()), "authenticated:true");
    EXPECT_EQ(connection->starts, 1);
}

// The window asks the restarted helper for its state before it listens again; a helper that
// settles between answering (still initializing) and taking the listen gives the window no
// change to see. The helper's stream starts with its state at the listen, so the window leaves
// initializing all the same.
class SettlingAfterItsAnswer final : public AppStateService {
public:
    SettlingAfterItsAnswer(std::shared_ptr<AppStateService> inner, std::function<void()> settle)
        : inner_(std::move(inner)), settle_(std::move(settle)) {}
    QCoro::Task<ApplicationState> getState() override {
        // The answer is taken before the helper settles, so the caller gets the older state.
        // std::exchange empties settle_ before the call, so later questions do not settle it
        // again.
        const ApplicationState answer = co_await inner_->getState();
        if (auto settle = std::exchange(settle_, {})) settle();
        co_return answer;
    }
    // Passed straight on to the inner service, so a listen made after the answer starts from the
    // settled state.
    kit::Stream<ApplicationState> watchState() override { return inner_->watchState(); }
    QCoro::Task<QString> getUserIdentifier() override { return inner_->getUserIdentifier(); }
    kit::Stream<QString> watchUserIdentifier() override { return inner_->watchUserIdentifier(); }

private:
    std::shared_ptr<AppStateService> inner_;
    std::function<void()> settle_;
};

TEST_F(AppStateServiceTest, AWindowSeesTheServersStateFirstAndInitializingWhileTheHelperIsGone) {
    IpcAppStateServiceHandler handler(*server_, [this] { return service; });
    accounts->setAccountId(QStringLiteral("acc"));
    IpcAppStateService client(startClient());
    std::vector<QString> seen;
    auto watching = client.watchState().listen([&](const ApplicationState& s) { seen.push_back(serialize(s)); });
    pump();
    authState.add(Authenticated{SignInMethodType::emailLink});
    pump();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), "authenticated:true");
    EXPECT_EQ(await(client.getUserIdentifier()), "acc");
    // With the server gone, the client itself gives initializing; the service behind the handler
    // has not changed its state.
    killServer();
    pump();
    EXPECT_EQ(seen.back(), "initializing");

    // The restarted helper settles signed in before the window is back; its stream then gives no
    // change, and the window must still leave initializing.
    startServer();
    // Built from the same collaborators, it finds the account and the sign-in as they were and
    // settles without any new event.
    auto restarted = std::make_shared<ZynAppStateService>(collaborators);
    IpcAppStateServiceHandler restartedHandler(*server_, [restarted] { return restarted; });
    auto settling = restarted->watchState().listen([](const ApplicationState&) {});
    pump();
    ASSERT_EQ(serialize(await(restarted->getState())), "authenticated:true");
    // Gives the client time to reach the restarted server and listen again.
    elapse(std::chrono::milliseconds(2000));
    EXPECT_EQ(seen.back(), "authenticated:true");
    EXPECT_TRUE(reported_.empty());
}

TEST_F(AppStateServiceTest, AHelperThatSettlesBetweenItsAnswerAndTheWindowsListenStillBringsTheWindowBack) {
    IpcAppStateServiceHandler handler(*server_, [this] { return service; });
    accounts->setAccountId(QStringLiteral("acc"));
    authState.add(Authenticated{SignInMethodType::emailLink});
    IpcAppStateService client(startClient());
    std::vector<QString> seen;
    auto watching = client.watchState().listen([&](const ApplicationState& s) { seen.push_back(serialize(s)); });
    elapse(std::chrono::milliseconds(100));
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(seen.back().startsWith("authenticated"));
    killServer();
    pump();
    ASSERT_EQ(seen.back(), "initializing");
    // Marks where the values after the kill begin, so the last comparison can demand exactly one:
    // the settled state, with no further initializing before it.
    const std::size_t atKill = seen.size();

    // The restarted helper's own engine watches its state (which starts its evaluation), and its
    // sign-in check ends right after it answered the window's question.
    startServer();
    ZynAppStateService::Collaborators c = collaborators;
    // Keeps the restarted helper's sign-in check open, and with it the initializing state, until
    // the window has asked its question. A helper that settled earlier would answer with the final
    // state, and the case would not arise.
    auto check = std::make_shared<kit::Completer<AuthenticationState>>();
    c.checkAuthenticationState = [check] { return check->future(); };
    auto restarted = std::make_shared<ZynAppStateService>(c);
    auto own = restarted->watchState().listen([](const ApplicationState&) {});
    pump();
    // Completing the check from the wrapper's callback puts the change between the answer and the
    // listen that follows it.
    auto answering = std::make_shared<SettlingAfterItsAnswer>(restarted, [check] { check->complete(Authenticated{SignInMethodType::emailLink}); });
    IpcAppStateServiceHandler restartedHandler(*server_, [answering] { return answering; });
    elapse(std::chrono::milliseconds(2000));
    // The window is compared with the state the helper really reached, so the test does not depend
    // on whether that is authenticated with true or with false.
    const QString settled = serialize(await(restarted->getState()));
    ASSERT_TRUE(settled.startsWith("authenticated")) << settled.toStdString();
    EXPECT_EQ(seen.back(), settled) << "the window stayed on the splash";
    EXPECT_EQ(std::vector<QString>(seen.begin() + atKill, seen.end()), std::vector<QString>{settled}) << "nothing older after it";
    EXPECT_TRUE(reported_.empty());
}

}  // namespace
}  // namespace quillane
