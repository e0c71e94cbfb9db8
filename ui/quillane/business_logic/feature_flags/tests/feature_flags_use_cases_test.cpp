// The flag definitions, the refresh against the stand-in's remote configuration on a real
// database file, the reading and overriding use cases, and the engine's cache.
#include "ui/quillane/business_logic/feature_flags/feature_flag_definitions.h"
#include "ui/quillane/business_logic/feature_flags/feature_flags_cache.h"
#include "ui/quillane/business_logic/feature_flags/feature_flags_repository.h"
#include "ui/quillane/business_logic/feature_flags/feature_flags_use_cases.h"
#include "ui/quillane/business_logic/feature_flags/cloud_remote_config_client.h"
#include "ui/quillane/business_logic/feature_flags/remote_config_service.h"
#include "ui/quillane/business_logic/feature_flags/tests/feature_flags_window_fixture.h"

#include "devserver/testing/dev_server_process.h"
#include "kit/async/exception.h"
#include "kit/async/stream_operators.h"
#include "kit/http/testing/await_network.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_reports.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quillane {
namespace {

using devserver::testing::DevServerProcess;
using json = nlohmann::ordered_json;

// The default texts differ from those in the definitions, so a comparison can tell a row that
// survived a refresh from one created by it.
FeatureFlag row(const QString& key, bool value, bool setByUser, const QString& name = {}) {
    return {key, name.isEmpty() ? QStringLiteral("Stored ") + key : name, QStringLiteral("stored"), value, setByUser};
}

// The row a refresh creates for a definition that had none: the definition's own texts and no user
// mark.
FeatureFlag fresh(const FeatureFlagDefinition& d, bool value) { return {d.key, d.name, d.description, value, false}; }

// Keys, order and several texts are compared literally, so a change to a definition has to be
// repeated here. Keys matter beyond this test: stored rows are matched by key, so after a rename
// the next refresh drops the old row, including a value the user set.
TEST(FeatureFlagDefinitionsTest, AreTheEightSwitchesInTheirOrderWithTheirTexts) {
    const auto& all = feature_flags::allDefinitions();
    QStringList keys;
    for (const auto& d : all) {
        keys.push_back(d.key);
        EXPECT_FALSE(d.defaultValue) << d.key.toStdString();
    }
    EXPECT_EQ(keys, (QStringList{"taskListWidget", "openTasksOnTap", "inAppTutorial", "experimentalZynpowers", "meetingSummaries",
                                 "difflessDeltas", "shareListLinkSetting", "enableSystemFontScaling"}));
    EXPECT_EQ(feature_flags::openTasksOnTap.toString(),
              QStringLiteral("FeatureFlagDefinition{key: openTasksOnTap, name: Open Tasks on Tap, description: Open tasks on tap instad "
                             "of triggering editing, defaultValue: false}"));
    EXPECT_EQ(feature_flags::enableSystemFontScaling.name, QStringLiteral("Enables font scaling based on system settings"));
    EXPECT_EQ(feature_flags::enableSystemFontScaling.description,
              QStringLiteral("When enabled, will scale fonts based on the system font scaling settings. Usually on Android and iOS."));
    EXPECT_EQ(feature_flags::difflessDeltas.description,
              QStringLiteral("Document change deltas that are constructed without expensive diffing"));
    EXPECT_EQ(feature_flags::experimentalZynpowers.description, QStringLiteral("Use the experimental version of Zynpowers."));
}

// A repository over the real one whose n-th upsert fails, as a full disk or a crash would
// stop the rewrite halfway.
class FailingUpsertRepository final : public FeatureFlagsRepository {
public:
    FailingUpsertRepository(std::shared_ptr<FeatureFlagsRepository> inner, int failingUpsert)
        : inner_(std::move(inner)), failingUpsert_(failingUpsert) {}
    kit::Stream<std::vector<FeatureFlag>> watchFeatureFlags() override { return inner_->watchFeatureFlags(); }
    kit::Stream<std::optional<FeatureFlag>> watchFeatureFlagByKey(QString key) override { return inner_->watchFeatureFlagByKey(key); }
    QCoro::Task<std::optional<FeatureFlag>> getFeatureFlagByKey(QString key) override { return inner_->getFeatureFlagByKey(key); }
    QCoro::Task<std::vector<FeatureFlag>> getFeatureFlagsByKeys(QStringList keys) override { return inner_->getFeatureFlagsByKeys(keys); }
    // Not a coroutine, so the exception leaves the call itself, before a task exists. Within the
    // rewrite it is still thrown inside that coroutine and ends its task.
    QCoro::Task<> upsertFeatureFlag(FeatureFlag flag) override {
        // Counts from 1 over the object's whole life, and only the matching call fails: with 3,
        // the first two writes reach the real repository and the third throws.
        if (++upserts_ == failingUpsert_) throw kit::StateError(QStringLiteral("disk full"));
        return inner_->upsertFeatureFlag(std::move(flag));
    }
    QCoro::Task<> updateFeatureFlag(QString key, std::optional<bool> setByUser, std::optional<bool> value) override {
        return inner_->updateFeatureFlag(key, setByUser, value);
    }
    // Passed on unchanged, so the real table has already been emptied inside the transaction when
    // a later upsert fails.
    QCoro::Task<> clearFeatureFlags() override { return inner_->clearFeatureFlags(); }

private:
    std::shared_ptr<FeatureFlagsRepository> inner_;
    int failingUpsert_;
    int upserts_ = 0;
};

// The real remote configuration, noting whether the database was inside a transaction while it
// fetched.
class NotingRemoteConfig final : public RemoteConfigService {
public:
    NotingRemoteConfig(std::shared_ptr<RemoteConfigService> inner, ZynDatabase& database) : inner_(std::move(inner)), database_(database) {}
    QCoro::Task<> initialize(std::vector<FeatureFlagDefinition> definitions) override {
        // Stays true once it has been seen, so a single check at the end of a test covers each
        // refresh before it.
        fetchedInTransaction = fetchedInTransaction || database_.sql().inTransaction();
        ++initializations;
        return inner_->initialize(std::move(definitions));
    }
    bool getBool(const QString& key) const override { return inner_->getBool(key); }

    bool fetchedInTransaction = false;
    int initializations = 0;

private:
    std::shared_ptr<RemoteConfigService> inner_;
    // Held by reference, so the database must outlive this object.
    ZynDatabase& database_;
};

// Runs the refresh against a development server process and a database file in a temporary
// directory. The tests choose the remote entries with serve, run a use case and compare the rows
// given by stored.
class UpdateFeatureFlagsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so no test goes on without a
        // server.
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        // Created here and not in a member initializer, because the client needs the address of a
        // server that has started.
        remote = std::make_shared<NotingRemoteConfig>(
            std::make_shared<FirebaseRemoteConfigService>(
                std::make_shared<CloudRemoteConfigClient>(QUrl(server.baseUrl()), QStringLiteral("1.0.0+1")), reports),
            database);
    }

    FeatureFlagsTransaction transaction() {
        // Captures the fixture, so the returned function must not be used after the test has
        // ended.
        return [this](std::function<QCoro::Task<>()> steps) { return database.sql().awaitingTransaction(std::move(steps)); };
    }

    // The repository can be replaced while the transaction still belongs to the real database. A
    // failing wrapper around the same repository is thus rolled back for real.
    UpdateFeatureFlagsUseCase useCase(std::shared_ptr<FeatureFlagsRepository> over) {
        return UpdateFeatureFlagsUseCase(std::move(over), remote, transaction(), feature_flags::allDefinitions());
    }

    void serve(json entries) { server.control(QStringLiteral("remote-config"), {{"entries", std::move(entries)}}); }

    // The first element of the watch is the current table. Reading the whole list, not chosen
    // keys, also reveals rows that should have been removed.
    std::vector<FeatureFlag> stored() { return kit::testing::awaitNetwork(kit::first(repository->watchFeatureFlags())); }

    DevServerProcess server;
    QTemporaryDir dir;
    // Declared after the directory because its path comes from there. Members are destroyed in
    // reverse order, so the database goes before the directory that holds its file.
    ZynDatabase database{dir.filePath(QStringLiteral("db.sqlite"))};
    // Holds a plain pointer to the database and therefore has to be declared after it.
    std::shared_ptr<ZynDatabaseFeatureFlagsRepository> repository = std::make_shared<ZynDatabaseFeatureFlagsRepository>(&database);
    std::shared_ptr<testing::RecordingReports> reports = std::make_shared<testing::RecordingReports>();
    std::shared_ptr<NotingRemoteConfig> remote;
};

TEST_F(UpdateFeatureFlagsTest, WritesOneRowPerDefinitionKeepingTheUsersValues) {
    using feature_flags::allDefinitions;
    const auto& d = allDefinitions();
    struct Case {
        const char* name;
        std::vector<FeatureFlag> before;
        json remote;
        std::vector<FeatureFlag> after;
    };
    // The table expected from an empty start: meetingSummaries is true because the server sends
    // it, and the others are false. The later expectations are copies of it with one row replaced.
    std::vector<FeatureFlag> firstRun;
    for (const auto& definition : d) firstRun.push_back(fresh(definition, definition.key == QStringLiteral("meetingSummaries")));
    std::vector<FeatureFlag> userOn = firstRun;
    // The index follows the definition order, in which openTasksOnTap is second. The whole row is
    // replaced, because the stored texts survive along with the value.
    userOn[1] = row(QStringLiteral("openTasksOnTap"), true, true);
    std::vector<FeatureFlag> userOff = firstRun;
    // The server says true for this key, but the marked false must win.
    userOff[4] = row(QStringLiteral("meetingSummaries"), false, true);
    std::vector<FeatureFlag> renamed = firstRun;
    // The stored value was true but unmarked, and the server sends no entry for this key, so the
    // registered default false replaces it while the stored texts stay. The retired row disappears
    // although it is marked and the server has a value for it.
    renamed[0] = row(QStringLiteral("taskListWidget"), false, false);
    const std::vector<Case> cases{
        {"first run: the remote values, false for the rest", {}, {{"meetingSummaries", "true"}}, firstRun},
        {"a value the user switched on stays on", {row(QStringLiteral("openTasksOnTap"), true, true)}, {{"meetingSummaries", "true"}}, userOn},
        {"a value the user switched off stays off", {row(QStringLiteral("meetingSummaries"), false, true)}, {{"meetingSummaries", "true"}}, userOff},
        {"a key no longer defined goes; a stored row keeps its texts",
         {row(QStringLiteral("retired"), true, true), row(QStringLiteral("taskListWidget"), true, false)},
         {{"meetingSummaries", "true"}, {"retired", "true"}},
         renamed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so each has to start from an empty table.
        kit::testing::awaitNetwork(repository->clearFeatureFlags());
        for (const auto& flag : c.before) kit::testing::awaitNetwork(repository->upsertFeatureFlag(flag));
        serve(c.remote);
        kit::testing::awaitNetwork(useCase(repository).call());
        auto after = stored();
        auto expected = c.after;
        // Both lists are sorted by key because the row order is not what this test checks.
        const auto byKey = [](const FeatureFlag& a, const FeatureFlag& b) { return a.key < b.key; };
        std::sort(after.begin(), after.end(), byKey);
        std::sort(expected.begin(), expected.end(), byKey);
        EXPECT_EQ(after, expected);
    }
    // Covers the refreshes of all the cases, since the flag is never reset.
    EXPECT_FALSE(remote->fetchedInTransaction);
}

TEST_F(UpdateFeatureFlagsTest, ARewriteThatFailsHalfwayLeavesTheTableAsItWasAndWatchersSeeOneList) {
    // A marked row with its own texts, so its loss or replacement by a fresh row would be noticed.
    const FeatureFlag override = row(QStringLiteral("difflessDeltas"), true, true);
    kit::testing::awaitNetwork(repository->upsertFeatureFlag(override));
    serve({{"meetingSummaries", "true"}});
    std::vector<std::vector<FeatureFlag>> seen;
    auto watching = repository->watchFeatureFlags().listen([&](const std::vector<FeatureFlag>& flags) { seen.push_back(flags); });
    // Delivers the initial list now, so that anything counted later comes from the refreshes.
    database.sql().flushWatches();
    ASSERT_EQ(seen.size(), 1u);

    // Fails on the third write, after the table was emptied and two rows written again.
    const auto failing = std::make_shared<FailingUpsertRepository>(repository, 3);
    // The error must also reach whoever awaits the use case, not only undo the transaction.
    EXPECT_THROW(kit::testing::awaitNetwork(useCase(failing).call()), kit::StateError);
    database.sql().flushWatches();
    // The single original row is back, and neither the clear nor the two completed writes remain.
    EXPECT_EQ(stored(), std::vector<FeatureFlag>{override});
    // Still only the initial list: changes that were rolled back must not be announced.
    EXPECT_EQ(seen.size(), 1u);

    // A refresh that succeeds is one change for the watchers, never an empty or partial table.
    kit::testing::awaitNetwork(useCase(repository).call());
    database.sql().flushWatches();
    // Fatal, because an unexpected number of lists would make the check of the last one
    // meaningless.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen.back().size(), feature_flags::allDefinitions().size());
    EXPECT_EQ(kit::testing::awaitNetwork(repository->getFeatureFlagByKey(QStringLiteral("difflessDeltas"))), override);
    EXPECT_FALSE(remote->fetchedInTransaction);
    // One for the failed refresh and one for the successful one: the fetch comes before the
    // transaction, so it also took place in the run that failed.
    EXPECT_EQ(remote->initializations, 2);
}

TEST_F(UpdateFeatureFlagsTest, ActiveKeysAndOverridesFollowTheStoredRows) {
    const auto getValue = std::make_shared<GetFeatureFlagValueUseCase>(repository);
    GetActiveFeatureFlagKeysUseCase active(getValue, feature_flags::allDefinitions());
    OverrideFeatureFlagsNotSetByUserUseCase overrideFlags(repository);
    struct Case {
        const char* name;
        std::vector<FeatureFlag> rows;
        std::map<QString, bool> overrides;
        // The active keys after the overrides have been applied, not those of the initial rows.
        QStringList activeKeys;
        std::vector<FeatureFlag> after;  // compared by key when not empty
    };
    const std::vector<Case> cases{
        {"no rows: nothing active", {}, {}, {}, {}},
        {"in definition order, not table order",
         {row("meetingSummaries", true, false), row("openTasksOnTap", true, true), row("inAppTutorial", false, false)},
         {},
         {"openTasksOnTap", "meetingSummaries"},
         {}},
        {"an empty map changes nothing", {row("difflessDeltas", false, false)}, {}, {}, {row("difflessDeltas", false, false)}},
        {"a flag the user did not set takes the value and the mark",
         {row("difflessDeltas", false, false)},
         {{"difflessDeltas", true}},
         {"difflessDeltas"},
         {row("difflessDeltas", true, true)}},
        {"a flag the user set keeps its value; a key without a row is skipped",
         {row("difflessDeltas", false, true)},
         {{"difflessDeltas", true}, {"inAppTutorial", true}},
         {},
         {row("difflessDeltas", false, true)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kit::testing::awaitNetwork(repository->clearFeatureFlags());
        for (const auto& flag : c.rows) kit::testing::awaitNetwork(repository->upsertFeatureFlag(flag));
        // Completes once the writes have been started, which does not yet mean that they are
        // finished.
        kit::testing::awaitNetwork(overrideFlags.call(c.overrides));
        // Gives the detached writes a chance to run before the table is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(kit::testing::awaitNetwork(active.call()), c.activeKeys);
        // An empty list means that the case makes no statement about the rows, not that the table
        // must be empty.
        if (!c.after.empty()) {
            EXPECT_EQ(stored(), c.after);
        }
        // The row may exist only where the case stored it itself. In the last case an override
        // names inAppTutorial without a row, and none may be created.
        EXPECT_EQ(kit::testing::awaitNetwork(repository->getFeatureFlagByKey(QStringLiteral("inAppTutorial"))).has_value(),
                  std::any_of(c.rows.begin(), c.rows.end(), [](const FeatureFlag& f) { return f.key == QStringLiteral("inAppTutorial"); }));
    }
    // An absent row gives no value, which callers can tell apart from a stored false.
    EXPECT_EQ(kit::testing::awaitNetwork(getValue->call(QStringLiteral("absent"))), std::nullopt);
}

// A developer's switch: the value set on this installation and marked; cleared, the mark goes and
// the value stays until the remote values come again.
TEST_F(UpdateFeatureFlagsTest, AnOverrideMarksTheFlagAndClearingItKeepsTheValue) {
    kit::testing::awaitNetwork(repository->clearFeatureFlags());
    kit::testing::awaitNetwork(repository->upsertFeatureFlag(row("inAppTutorial", false, false)));
    kit::testing::awaitNetwork(OverrideFeatureFlagUseCase(repository).call(QStringLiteral("inAppTutorial"), true));
    // The texts are still the stored ones, so the override changed nothing but the value and the
    // mark.
    EXPECT_EQ(stored(), std::vector<FeatureFlag>{row("inAppTutorial", true, true)});
    kit::testing::awaitNetwork(ClearFeatureFlagSourceUseCase(repository).call(QStringLiteral("inAppTutorial")));
    // The value stays true and does not return to the false from before the override: the earlier
    // value is not remembered.
    EXPECT_EQ(stored(), std::vector<FeatureFlag>{row("inAppTutorial", true, false)});
}

// The cache and the value watch of a window, over the server's database through the IPC.
class FeatureFlagsCacheTest : public testing::FeatureFlagsWindowFixture {};

TEST_F(FeatureFlagsCacheTest, IsReadyWithTheFirstListFollowsChangesAndStopsWhenDisposed) {
    FeatureFlagsCache cache(window_);
    int notified = 0;
    cache.addListener([&] { ++notified; });
    // The lambda captures nothing and receives the cache as a parameter. A coroutine that used
    // captures would refer to a closure that is destroyed at the end of this statement.
    auto ready = testing::start([](FeatureFlagsCache& c) -> QCoro::Task<bool> {
        co_await c.ready();
        co_return true;
    }(cache));
    // The wait begins before initialize, so it has to stay pending until a first list arrives.
    EXPECT_FALSE(ready.done());
    cache.initialize();
    pump();
    ASSERT_TRUE(ready.done());
    EXPECT_TRUE(cache.isReady());
    // An empty table also counts as a first list: the cache is ready, an unknown flag reads as
    // false, and the listener has been called once.
    EXPECT_TRUE(cache.flags().empty());
    EXPECT_FALSE(cache.getValue(feature_flags::meetingSummaries));
    EXPECT_EQ(notified, 1);

    await(repository_->upsertFeatureFlag(fresh(feature_flags::meetingSummaries, true)));
    pump();
    EXPECT_TRUE(cache.getValue(feature_flags::meetingSummaries));
    // A flag without a row reads as false, even when other rows are present.
    EXPECT_FALSE(cache.getValue(feature_flags::inAppTutorial));
    EXPECT_EQ(notified, 2);
    // Waiting after the first list completes at once.
    EXPECT_TRUE(testing::start([](FeatureFlagsCache& c) -> QCoro::Task<bool> {
                    co_await c.ready();
                    co_return true;
                }(cache)).done());

    // Initialising again replaces the subscription: one notification per change, not two.
    cache.initialize();
    pump();
    // Taken after the pump, so a notification caused by the new subscription itself is not counted
    // as part of the next change.
    const int afterResubscribe = notified;
    await(repository_->upsertFeatureFlag(fresh(feature_flags::inAppTutorial, true)));
    pump();
    EXPECT_EQ(notified, afterResubscribe + 1);

    cache.dispose();
    await(repository_->upsertFeatureFlag(fresh(feature_flags::meetingSummaries, false)));
    pump();
    // The database now holds false, but the disposed cache keeps its last value, true, and the
    // listener is not called again.
    EXPECT_TRUE(cache.getValue(feature_flags::meetingSummaries));
    EXPECT_EQ(notified, afterResubscribe + 1);
    EXPECT_TRUE(reported_.empty());
}

TEST_F(FeatureFlagsCacheTest, TheValueWatchPassesEachChangeOnce) {
    WatchFeatureFlagValueUseCase watch(window_);
    std::vector<std::optional<bool>> values;
    auto listening = watch.call(QStringLiteral("difflessDeltas")).listen([&](const std::optional<bool>& v) { values.push_back(v); });
    // Delivers the state without a row first; otherwise the expected list could not begin with an
    // empty value.
    pump();
    await(repository_->upsertFeatureFlag(fresh(feature_flags::difflessDeltas, true)));
    pump();
    // Another row's change and a change of the mark alone keep the value.
    await(repository_->upsertFeatureFlag(fresh(feature_flags::inAppTutorial, true)));
    pump();
    // Changes only the mark, so the row differs but its mapped value is true again and is filtered
    // out.
    await(repository_->updateFeatureFlag(QStringLiteral("difflessDeltas"), true, std::nullopt));
    pump();
    await(repository_->clearFeatureFlags());
    pump();
    // Five states are pumped but only three values are expected: none at the start, true after the
    // first write, nothing for the other row or the mark, and none again after the clear.
    EXPECT_EQ(values, (std::vector<std::optional<bool>>{std::nullopt, true, std::nullopt}));
}

}  // namespace
}  // namespace quillane
