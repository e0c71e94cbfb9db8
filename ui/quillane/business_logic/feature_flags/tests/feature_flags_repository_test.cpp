// The stored flags in the server engine's database and through a window's proxy.
#include "ui/quillane/business_logic/feature_flags/feature_flags_repository.h"
#include "ui/quillane/business_logic/feature_flags/tests/feature_flags_window_fixture.h"

#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"
#include "ui/quillane/ipc/ipc_exceptions.h"

#include <QTemporaryDir>

namespace quillane {
namespace {

// The name is derived from the key and the description is fixed, so two flags with the same key
// differ only in value and mark.
FeatureFlag flag(const char* key, bool value, bool setByUser) {
    return {QString::fromLatin1(key), QStringLiteral("Name of ") + QString::fromLatin1(key), QStringLiteral("About it"), value, setByUser};
}

class FeatureFlagsRepositoryTest : public testing::FeatureFlagsWindowFixture {};

TEST_F(FeatureFlagsRepositoryTest, UpdatesChangeOnlyWhatIsGiven) {
    struct Case {
        const char* name;
        // An empty optional means that updateFeatureFlag must leave this field alone.
        std::optional<bool> setByUser;
        std::optional<bool> value;
        FeatureFlag expected;
    };
    // Each case starts from value false with the mark set. Giving the value alone must therefore
    // end in true and true, and giving the mark alone in false and false.
    const std::vector<Case> cases{
        {"value alone keeps the mark", std::nullopt, true, flag("a", true, true)},
        {"the mark alone keeps the value", false, std::nullopt, flag("a", false, false)},
        {"both", false, true, flag("a", true, false)},
        {"neither", std::nullopt, std::nullopt, flag("a", false, true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Writes the whole row again, which undoes what the previous case changed.
        await(window_->upsertFeatureFlag(flag("a", false, true)));
        await(window_->updateFeatureFlag(QStringLiteral("a"), c.setByUser, c.value));
        // The update went through the window, so reading from the repository shows that it reached
        // the database, and reading from the window shows that the row comes back unchanged.
        EXPECT_EQ(await(repository_->getFeatureFlagByKey(QStringLiteral("a"))), c.expected);
        EXPECT_EQ(await(window_->getFeatureFlagByKey(QStringLiteral("a"))), c.expected);
    }
    // A key without a row stays without one.
    await(window_->updateFeatureFlag(QStringLiteral("missing"), true, true));
    EXPECT_EQ(await(window_->getFeatureFlagByKey(QStringLiteral("missing"))), std::nullopt);
    // The row for a still exists here, so an empty key list has to mean no rows, not all rows.
    EXPECT_EQ(await(repository_->getFeatureFlagsByKeys({})).size(), 0u);
}

TEST_F(FeatureFlagsRepositoryTest, AWindowSeesEveryChangeAndReadsByKeysInTableOrder) {
    std::vector<std::vector<FeatureFlag>> lists;
    std::vector<std::optional<FeatureFlag>> byKey;
    auto all = window_->watchFeatureFlags().listen([&](const std::vector<FeatureFlag>& flags) { lists.push_back(flags); });
    auto one = window_->watchFeatureFlagByKey(QStringLiteral("b")).listen([&](const std::optional<FeatureFlag>& f) { byKey.push_back(f); });
    // Lets both watches deliver their state before the first write; the checks on the front
    // elements rely on it.
    pump();
    await(repository_->upsertFeatureFlag(flag("b", true, false)));
    await(repository_->upsertFeatureFlag(flag("a", false, false)));
    pump();
    await(window_->upsertFeatureFlag(flag("b", false, true)));
    pump();
    // Only a lower bound, since the test does not fix whether the two writes before a single pump
    // arrive as one list or two.
    ASSERT_GE(lists.size(), 3u);
    EXPECT_TRUE(lists.front().empty());
    // The row for a comes first although b was written before it.
    EXPECT_EQ(lists.back(), (std::vector<FeatureFlag>{flag("a", false, false), flag("b", false, true)}));
    ASSERT_FALSE(byKey.empty());
    EXPECT_EQ(byKey.front(), std::nullopt);
    EXPECT_EQ(byKey.back(), flag("b", false, true));
    // The request order b, x, a does not matter: the answer follows the table, and the unknown x
    // is left out without an error.
    EXPECT_EQ(await(window_->getFeatureFlagsByKeys({QStringLiteral("b"), QStringLiteral("x"), QStringLiteral("a")})),
              (std::vector<FeatureFlag>{flag("a", false, false), flag("b", false, true)}));

    await(window_->clearFeatureFlags());
    pump();
    EXPECT_TRUE(lists.back().empty());
    EXPECT_EQ(byKey.back(), std::nullopt);
}

TEST_F(FeatureFlagsRepositoryTest, OtherMethodsAnswerNullAndOtherStreamsStaySilent) {
    ClientMethodChannel raw(startClient(), kFeatureFlagsRepositoryChannel);
    // An unknown method name must give a null answer rather than an exception.
    EXPECT_TRUE(await(raw.invokeMethod(QStringLiteral("dropEverything"))).is_null());
    std::vector<IpcValue> events;
    std::vector<std::exception_ptr> errors;
    auto other = raw.receiveBroadcastStream(QStringLiteral("watchEverything"))
                     .listen([&](const IpcValue& value) { events.push_back(value); }, [&](std::exception_ptr e) { errors.push_back(e); });
    // A real change, so that a stream wrongly connected to the table would have something to
    // deliver.
    await(repository_->upsertFeatureFlag(flag("a", true, false)));
    pump();
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace quillane
