/*
 * Pins the plugin table and the filter that takes the Firebase rows out of it. One test runs the
 * real table through the filter, the other fixes the matching rule with made-up names. Changing
 * the table's rows can shift the counts and indexes here.
 */
#include "host/common/plugin_table.h"

#include <gtest/gtest.h>

namespace quillane::host {
namespace {

TEST(PluginTable, MainModeDropsExactlyTheCloudBackEndPluginsInOrder) {
    const auto all = get_plugins();
    ASSERT_EQ(all.size(), 30u);
    const auto main = without_firebase(all);
    ASSERT_EQ(main.size(), 25u);
    // Advances only on kept rows, so a reordered result fails.
    std::size_t next = 0;
    for (const auto& plugin : all) {
        if (is_firebase_class(plugin.platform_class)) continue;
        EXPECT_EQ(main[next++].platform_class, plugin.platform_class);
    }
    for (std::size_t row : {4u, 15u, 16u, 17u, 25u}) EXPECT_TRUE(is_firebase_class(all[row].platform_class)) << row;
    // Row 4 is dropped, so main[5] is all[6].
    EXPECT_EQ(main[5].platform_class, "ZynNativeExtensionsPlugin");
}

TEST(PluginTable, FirebaseMatchIsAsciiCaseInsensitiveAnywhere) {
    struct Case {
        const char* name;
        bool firebase;
    };
    const Case cases[] = {{"FirebaseCorePlugin", true}, {"FLTFIREBASEAuth", true}, {"pluginfirebase", true},
                          {"XfIrEbAsEx", true},        {"fire-basePlugin", false}, {"FirebasPlugin", false},
                          {"Fİrebase", false}};
    for (const auto& c : cases) EXPECT_EQ(is_firebase_class(c.name), c.firebase) << c.name;
    // The registration name is not looked at.
    const auto kept = without_firebase({{"firebase_thing", "OtherPlugin"}});
    EXPECT_EQ(kept.size(), 1u);
}

}  // namespace
}  // namespace quillane::host
