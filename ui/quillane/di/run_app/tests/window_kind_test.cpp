/*
 * Runs windowKindFor over a table of init data, once as server and once as client, and compares
 * the chosen window kinds.
 */
#include "ui/quillane/di/run_app/window_kind.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

using panecraft::Value;
using panecraft::ValueMap;

TEST(WindowKindTest, TheInitDataClassChoosesTheWindowInEitherRole) {
    struct Case {
        Value initData;
        WindowKind server;
        WindowKind client;
    };
    // A known class wins in both roles. Otherwise the role decides, hidden for the server and main
    // for the client; this covers absent data, a name in the wrong case, a different key and a
    // class that is a number, none of which is an error.
    const std::vector<Case> cases = {
        {ValueMap{{"class", "QuickCommandWindow"}}, WindowKind::quickCommand, WindowKind::quickCommand},
        {ValueMap{{"class", "FeatureFlagsWindow"}}, WindowKind::featureFlags, WindowKind::featureFlags},
        {ValueMap{{"class", "NotificationsWindow"}}, WindowKind::notifications, WindowKind::notifications},
        {ValueMap{{"class", "ShowcaseWindow"}}, WindowKind::showcase, WindowKind::showcase},
        {Value(), WindowKind::hidden, WindowKind::main},
        {ValueMap{{"class", "quickcommandwindow"}}, WindowKind::hidden, WindowKind::main},
        {ValueMap{{"kind", "QuickCommandWindow"}}, WindowKind::hidden, WindowKind::main},
        {ValueMap{{"class", 3}}, WindowKind::hidden, WindowKind::main},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(windowKindFor(cases[i].initData, true), cases[i].server) << i;
        EXPECT_EQ(windowKindFor(cases[i].initData, false), cases[i].client) << i;
    }
}

}  // namespace
}  // namespace quillane
