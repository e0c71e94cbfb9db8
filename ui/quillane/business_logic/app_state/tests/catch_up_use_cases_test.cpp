// The catch-up's orders and failures over recording domains.
#include "ui/quillane/business_logic/app_state/catch_up_use_cases.h"

#include "kit/async/exception.h"
#include "kit/async/wait.h"
#include "ui/quillane/business_logic/app_state/clear_data_use_case.h"
#include "ui/quillane/business_logic/app_state/tests/connection_fakes.h"
#include "ui/quillane/business_logic/auth/auth_repository.h"
#include "ui/quillane/business_logic/auth/secret_store.h"
#include "ui/quillane/business_logic/settings/streaming_preferences.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_reports.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <set>

namespace quillane {
namespace {

using testing::Log;

// Logs "<verb> <name>"; fails the verbs listed in `failing`.
class RecordingDomain final : public CatchUpDomain, public CatchUpChannel, public CatchUpSynchronizer {
public:
    RecordingDomain(std::shared_ptr<Log> log, QString name) : log_(std::move(log)), name_(std::move(name)) {}
    // Verbs are matched as whole texts against what step() is given, so a hand-back is made to
    // fail with "hand back", space included.
    std::set<QString> failing;

    QCoro::Task<> join() override { return step(QStringLiteral("join")); }
    QCoro::Task<> leave() override { return step(QStringLiteral("leave")); }
    QCoro::Task<> requestSyncEvents() override { return step(QStringLiteral("request")); }
    QCoro::Task<> handSyncEventsBack() override { return step(QStringLiteral("hand back")); }
    // Does not go through step(), so a reset is logged whatever `failing` holds and cannot be made
    // to fail.
    void resetSyncingStatus() override { log_->entries << QStringLiteral("reset ") + name_; }
    QCoro::Task<> startSynchronizing() override { return step(QStringLiteral("start")); }
    QCoro::Task<> stopSynchronizing() override { return step(QStringLiteral("stop")); }

private:
    QCoro::Task<> step(QString verb) {
        // Logged before the check, so a step that fails still leaves its entry; a failing join of
        // the document ends the log with "join document".
        log_->entries << verb + QStringLiteral(" ") + name_;
        if (failing.contains(verb)) throw kit::StateError(verb + QStringLiteral(" failed for ") + name_);
        co_return;
    }
    std::shared_ptr<Log> log_;
    QString name_;
};

class CatchUpTest : public ::testing::Test {
protected:
    // Each fake is held twice: in `domains`, where the use cases find it, and in `byName`, where a
    // test reaches the same object to set its failures. RecordingDomain implements all three
    // interfaces, so one helper can fill every field.
    CatchUpTest() {
        auto make = [this](const char* name) {
            auto d = std::make_shared<RecordingDomain>(log, QString::fromLatin1(name));
            byName[QString::fromLatin1(name)] = d;
            return d;
        };
        domains->account = make("account");
        domains->attachment = make("attachment");
        domains->box = make("box");
        domains->document = make("document");
        domains->sidebar = make("sidebar");
        domains->task = make("task");
        domains->team = make("team");
        domains->update = make("update");
        domains->collaborators = make("collaborators");
        domains->integrations = make("integrations");
        domains->richText = make("richText");
    }

    CatchUpDomainsSource source() {
        // The lambda copies the shared pointer and not the struct, so a field that a test resets
        // is missing for the use case as well.
        return [d = domains] { return d; };
    }

    // Builds a step that logs its name and then, if asked to, throws. The name goes in first, so
    // the log tells a step that ran and failed from one that was skipped.
    NamedStep step(const QString& name, bool fails = false) {
        return NamedStep{name, [log = log, name, fails]() -> QCoro::Task<> {
                             log->entries << name;
                             if (fails) throw kit::StateError(name + QStringLiteral(" failed"));
                             co_return;
                         }};
    }

    // Wires the use case to the shared log. With transactionFails the fake transaction runs its
    // steps to the end and then throws where it would have logged "commit", which stands for a
    // failure at commit time.
    ZynSyncWithServerUseCase sync(std::vector<NamedStep> postSync, bool transactionFails = false) {
        ZynSyncWithServerUseCase::Parts p;
        p.domains = source();
        p.clearInvalidPersistedDeltaDocuments = [log = log]() -> QCoro::Task<> {
            log->entries << QStringLiteral("clear invalid bodies");
            co_return;
        };
        p.transaction = [log = log, transactionFails](std::function<QCoro::Task<>()> steps) -> QCoro::Task<> {
            log->entries << QStringLiteral("begin");
            // A failure inside the steps leaves the coroutine here, so "begin" without "commit" in
            // the log means the transaction did not go through.
            co_await steps();
            if (transactionFails) throw kit::StateError(QStringLiteral("commit failed"));
            log->entries << QStringLiteral("commit");
        };
        p.postSyncSteps = std::move(postSync);
        p.errorReporting = reports;
        return ZynSyncWithServerUseCase(std::move(p));
    }

    template <class T>
    T run(QCoro::Task<T> task) {
        return kit::runPostedUntilDone(std::move(task));
    }
    // Returns null when the task succeeds, so a test can assert on the pointer first and describe
    // the error after.
    std::exception_ptr failureOf(QCoro::Task<> task) {
        try {
            run(std::move(task));
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    }

    static QStringList prefixed(const QString& verb, const QStringList& names) {
        QStringList out;
        for (const auto& n : names) out << verb + QStringLiteral(" ") + n;
        return out;
    }

    // Every fake and step writes to this one list, which is what makes the order across domains
    // comparable. Tests empty `entries` between runs and keep the pointer, since the fakes hold
    // copies of it. It is initialised before the constructor's body runs, where make() already
    // needs it.
    std::shared_ptr<Log> log = std::make_shared<Log>();
    std::shared_ptr<CatchUpDomains> domains = std::make_shared<CatchUpDomains>();
    std::map<QString, std::shared_ptr<RecordingDomain>> byName;
    std::shared_ptr<testing::RecordingReports> reports = std::make_shared<testing::RecordingReports>();
    // The names in the order in which they are joined, left and asked for events. Hand-back and
    // reset follow other orders, so their tests spell the names out.
    const QStringList engines{"account", "attachment", "box", "document", "sidebar", "task", "team", "update"};
};

TEST_F(CatchUpTest, JoinsAndLeavesInTheirOrdersAndAFailingJoinStopsTheRest) {
    ZynJoinChannelsUseCase join(source());
    run(join.call());
    EXPECT_EQ(log->entries, prefixed("join", engines + QStringList{"collaborators", "integrations", "richText"}));

    log->entries.clear();
    ZynLeaveChannelsUseCase leave(source());
    run(leave.call());
    // The rich text has no "leave" entry: it is a synchronizer, so it is stopped, and that comes
    // last, after the ten leaves.
    EXPECT_EQ(log->entries, prefixed("leave", engines + QStringList{"collaborators", "integrations"}) + QStringList{"stop richText"});

    log->entries.clear();
    // The document is fourth in the order, so three joins succeed, the fourth throws and the seven
    // after it are not tried. The expected log also shows that the three joined domains are not
    // left again.
    byName["document"]->failing.insert(QStringLiteral("join"));
    const auto failure = failureOf(join.call());
    ASSERT_TRUE(failure);
    EXPECT_EQ(kit::describeException(failure), "StateError: join failed for document");
    EXPECT_EQ(log->entries, prefixed("join", {"account", "attachment", "box", "document"}));
}

TEST_F(CatchUpTest, AMissingDomainIsSkippedInEveryOrder) {
    // Four of the eleven fields are emptied; the other seven must be joined in the same relative
    // order, without a failure for the gaps.
    domains->box.reset();
    domains->update.reset();
    domains->integrations.reset();
    domains->richText.reset();
    ZynJoinChannelsUseCase join(source());
    run(join.call());
    EXPECT_EQ(log->entries, prefixed("join", {"account", "attachment", "document", "sidebar", "task", "team", "collaborators"}));
}

TEST_F(CatchUpTest, RequestsEverythingThenHandsItBackInOneTransactionThenRunsThePostSyncSteps) {
    // The middle step fails on purpose: the call as a whole must still succeed, and the third step
    // must still run.
    auto useCase = sync({step("MarkInitialSyncAsDoneUseCase"), step("GetPredefinedImagesUseCase", true), step("AddDeviceToAccountUseCase")});
    run(useCase.call());
    QStringList expected{"clear invalid bodies"};
    // The integrations are joined but not asked for events, so they appear neither here nor among
    // the hand-backs. The synchronizer starts after the last request and before the transaction
    // opens. Hand-back has its own order, with the collaborators second.
    expected << prefixed("request", engines + QStringList{"collaborators"}) << "start richText" << "begin"
             << prefixed("hand back", {"account", "collaborators", "attachment", "task", "box", "document", "sidebar", "team", "update"})
             << "commit"
             << "MarkInitialSyncAsDoneUseCase"
             << "GetPredefinedImagesUseCase"
             << "AddDeviceToAccountUseCase";
    EXPECT_EQ(log->entries, expected);
    // The failed step surfaces here as a single report naming it, in place of an exception from
    // call().
    ASSERT_EQ(reports->reports.size(), 1u);
    EXPECT_EQ(reports->reports[0], "StateError: GetPredefinedImagesUseCase failed sync with server|GetPredefinedImagesUseCase");
}

TEST_F(CatchUpTest, AFailureBeforeTheEndResetsEveryDomainAndSkipsThePostSyncSteps) {
    // A row makes either one domain's verb fail or the transaction itself; a null failingDomain
    // leaves every domain working.
    struct Case {
        const char* name;
        bool transactionFails;
        const char* failingDomain;
        const char* failingVerb;
        QString message;
    };
    const std::vector<Case> cases{
        {"a request times out", false, "task", "request", "StateError: request failed for task"},
        {"the synchroniser does not start", false, "richText", "start", "StateError: start failed for richText"},
        {"a hand-back fails", false, "sidebar", "hand back", "StateError: hand back failed for sidebar"},
        {"the transaction fails", true, nullptr, nullptr, "StateError: commit failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log->entries.clear();
        // The fakes live through all the rows, so the failure set by the row before has to be
        // taken out first.
        for (auto& [name, domain] : byName) domain->failing.clear();
        if (c.failingDomain) byName[QString::fromLatin1(c.failingDomain)]->failing.insert(QString::fromLatin1(c.failingVerb));
        auto useCase = sync({step("MarkInitialSyncAsDoneUseCase")}, c.transactionFails);
        const auto failure = failureOf(useCase.call());
        ASSERT_TRUE(failure);
        EXPECT_EQ(kit::describeException(failure), c.message);
        EXPECT_FALSE(log->entries.contains("MarkInitialSyncAsDoneUseCase"));
        // Holds for each row by a different path: the first two fail before "begin", the third
        // inside the transaction's steps, and the last throws in place of the commit.
        EXPECT_FALSE(log->entries.contains("commit"));
        const auto resets = log->entries.filter(QStringLiteral("reset "));
        // The nine domains that take part in requesting and handing back are reset, whichever
        // point the sync had reached. The integrations and the rich text are not among them.
        EXPECT_EQ(resets, prefixed("reset", {"account", "attachment", "box", "collaborators", "document", "sidebar", "task", "team", "update"}));
    }
}

TEST_F(CatchUpTest, SetUpRunsEveryStepAndLeavesAWarningForAFailingOne) {
    ZynSetupUserUseCase setup({step("MaybeCreateInboxUseCase", true), step("RequestNotificationPermissionsUseCase")}, reports);
    // Completes without throwing although the first step fails, so a failing step cannot keep the
    // later ones from running.
    run(setup.run());
    EXPECT_EQ(log->entries, (QStringList{"MaybeCreateInboxUseCase", "RequestNotificationPermissionsUseCase"}));
    // The breadcrumb names the step that failed but does not carry its error text.
    EXPECT_EQ(reports->breadcrumbs, std::vector<QString>{"SetupUserUseCase: Setup user: failed to perform MaybeCreateInboxUseCase"});
}

TEST_F(CatchUpTest, SignOutTracksOneLogoutBeforeSigningOut) {
    auto signOut = std::make_shared<testing::FakeStep>(log, QStringLiteral("sign out"));
    // The tracking callback is a plain function and the sign-out a coroutine; the log shows the
    // first finished before the second began.
    TrackedLogoutUseCase logout([log = log] { log->entries << QStringLiteral("track Logout"); }, [signOut] { return signOut->call(); });
    run(logout.call());
    EXPECT_EQ(log->entries, (QStringList{"track Logout", "sign out"}));

    log->entries.clear();
    // Queued after the first logout succeeded, so the second one is the one that fails. It is
    // tracked all the same, since tracking comes first.
    signOut->failures.push_back(std::make_exception_ptr(kit::StateError(QStringLiteral("offline"))));
    EXPECT_TRUE(failureOf(logout.call()));
    EXPECT_EQ(log->entries, (QStringList{"track Logout", "sign out"}));
}

// Two repositories fail to clear: the ones after them are still cleared, and the call reports
// the first failure.
TEST_F(CatchUpTest, ClearingDataRunsEveryStepAndFailsWithTheFirstFailure) {
    QTemporaryDir dir;
    auto preferences = std::make_shared<StreamingPreferences>(std::make_shared<testing::MemoryPreferencesStore>());
    auto secrets = std::make_shared<FileSecretStore>(dir.filePath(QStringLiteral("secrets.json")));
    // The callback's entry shows when the auth repository was cleared in relation to the other
    // steps.
    auto auth = std::make_shared<ZynAuthRepository>([log = log] {
        log->entries << QStringLiteral("reset database");
    }, preferences, secrets);
    // Both values are stored first, so that finding nothing at the end proves that clearing
    // removed them.
    run(auth->setLoginEmail(QStringLiteral("new@example.com")));
    run(auth->setLoginLink(QStringLiteral("http://127.0.0.1/sign-in/email-link?code=1")));

    ClearDataUseCase clear(auth, [log = log] { log->entries << QStringLiteral("empty image cache"); },
                           {step("account"), step("settings", true), step("sidebar", true), step("analytics")});
    const auto failure = failureOf(clear.call());
    ASSERT_TRUE(failure);
    // The sidebar fails too, but its error is dropped: the settings failed first and theirs is the
    // one thrown, after analytics has run.
    EXPECT_EQ(kit::describeException(failure), "StateError: settings failed");
    EXPECT_EQ(log->entries, (QStringList{"empty image cache", "reset database", "account", "settings", "sidebar", "analytics"}));
    EXPECT_EQ(run(auth->getLoginEmail()), std::nullopt);
    EXPECT_EQ(run(auth->getLoginLink()), std::nullopt);
}

}  // namespace
}  // namespace quillane
