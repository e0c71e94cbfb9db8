// Watchable entries over the one preferences store.
#include "ui/quillane/business_logic/settings/streaming_preferences.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

Preference<int> counter(std::shared_ptr<StreamingPreferences> preferences, int fallback = 7) {
    return Preference<int>(std::move(preferences), QStringLiteral("counter"), fallback,
                           [](const int& value) { return QString::number(value); },
                           [](const QString& text) { return text.toInt(); });
}

class StreamingPreferencesTest : public ::testing::Test {
protected:
    std::shared_ptr<testing::MemoryPreferencesStore> store = std::make_shared<testing::MemoryPreferencesStore>();
    std::shared_ptr<StreamingPreferences> preferences = std::make_shared<StreamingPreferences>(store);
};

TEST_F(StreamingPreferencesTest, AWatchGetsTheCurrentValueThenEachChangedOneAndTheDefaultAfterRemoval) {
    auto entry = counter(preferences);
    auto other = counter(preferences);
    std::vector<int> seen;
    auto watch = entry.watch().listen([&](const int& value) { seen.push_back(value); });
    EXPECT_EQ(seen, std::vector<int>{7});

    EXPECT_TRUE(other.setValue(3));
    EXPECT_TRUE(other.setValue(3));
    EXPECT_TRUE(preferences->setString(QStringLiteral("another"), QStringLiteral("x")));
    EXPECT_TRUE(entry.setValue(4));
    EXPECT_TRUE(entry.clear());
    EXPECT_EQ(seen, (std::vector<int>{7, 3, 4, 7}));
    EXPECT_EQ(entry.getValue(), 7);
    // The default is never written back; the other key stays.
    EXPECT_FALSE(store->values.contains(QStringLiteral("counter")));
    EXPECT_EQ(store->values.value(QStringLiteral("another")), QStringLiteral("x"));

    // A later listener starts from the value stored now.
    EXPECT_TRUE(entry.setValue(9));
    EXPECT_EQ(store->values.value(QStringLiteral("counter")), QStringLiteral("9"));
    std::vector<int> late;
    auto lateWatch = other.watch().listen([&](const int& value) { late.push_back(value); });
    EXPECT_EQ(late, std::vector<int>{9});
}

TEST_F(StreamingPreferencesTest, AFailedStoreChangesNothingAndTellsNobody) {
    auto entry = counter(preferences);
    ASSERT_TRUE(entry.setValue(2));
    std::vector<int> seen;
    auto watch = entry.watch().listen([&](const int& value) { seen.push_back(value); });
    store->failing = true;
    EXPECT_FALSE(entry.setValue(1));
    EXPECT_FALSE(entry.clear());
    EXPECT_FALSE(preferences->setString(QStringLiteral("other"), QStringLiteral("x")));
    EXPECT_EQ(entry.getValue(), 2);
    EXPECT_EQ(seen, std::vector<int>{2});
}

}  // namespace
}  // namespace quillane
