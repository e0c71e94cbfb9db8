// The settings page in the staged programs against the stand-in: "settings" opens the profile
// tab in its "Quillane | Settings" card, the tab bar and the appearance, and "Sign out" with no queued
// change signs out at once; "licenses" opens the third-party licences in their card.

#include "tests/e2e/device_rig.h"
#include "tests/e2e/e2e_support.h"

#include <cstdlib>

#include <gtest/gtest.h>

namespace quillane::host::e2e {
namespace {

class SettingsAcrossProcesses : public StandInDevices {
protected:
    json control(Device& device, const char* name) { return command(device, {{"method", "controlRect"}, {"name", name}}); }
    bool shown(Device& device, const char* name) {
        return until([&] { return control(device, name).value("shown", false); });
    }
    void click(const json& rect, int dx, int dy) {
        xdotool(xvfb_.display(), {"mousemove", QString::number(rect.value("x", 0) + dx), QString::number(rect.value("y", 0) + dy), "click", "1"});
    }
    // With QUILLANE_E2E_SHOTS naming a folder, the window goes there as <name>-<appearance>.png.
    void shot(Device& device, const std::string& name, const char* appearance) {
        if (const char* folder = std::getenv("QUILLANE_E2E_SHOTS"))
            ok(device, {{"method", "grabWindow"}, {"path", std::string(folder) + "/" + name + "-" + appearance + ".png"}});
    }
};

TEST_F(SettingsAcrossProcesses, SettingsOpensTheProfileTabAndSignOutIsImmediateWithNothingQueued) {
    Device& alice = firstDeviceOfAlice("alice");
    ASSERT_FALSE(HasFailure());
    ok(alice, {{"method", "navigate"}, {"path", "/settings"}});
    ASSERT_TRUE(shown(alice, "settingsPage"));
    json screen = ok(alice, {{"method", "shell"}}).value("shell", json::object());
    EXPECT_EQ(screen.value("route", std::string()), "/settings/profile") << screen.dump();
    const json titled = ok(alice, {{"method", "screen"}});
    EXPECT_EQ(titled.value("title", std::string()), "Quillane | Settings") << titled.dump();
    shot(alice, "settings-profile", "light");

    const json bar = control(alice, "settingsTabBar");
    ASSERT_TRUE(bar.value("shown", false));
    ASSERT_TRUE(shown(alice, "settingsProfileContent"));
    ok(alice, {{"method", "changeAccountSettings"}, {"appearance", "dark"}});
    until([&] { return ok(alice, {{"method", "shell"}}).value("shell", json::object()).value("dark", false); });
    shot(alice, "settings-profile", "dark");
    ok(alice, {{"method", "changeAccountSettings"}, {"appearance", "light"}});

    const json signOut = control(alice, "settingsSignOutButton");
    ASSERT_TRUE(signOut.value("shown", false)) << signOut.dump();
    EXPECT_TRUE(signOut.value("enabled", false));
    click(signOut, signOut.value("width", 0) / 2, signOut.value("height", 0) / 2);
    EXPECT_TRUE(saw(alice, "SIGN-IN app-state unauthenticated"));
    EXPECT_TRUE(shown(alice, "introFlowScreen"));
}

TEST_F(SettingsAcrossProcesses, TheLicencesRouteListsTheComponentsInItsCard) {
    Device& alice = firstDeviceOfAlice("alice");
    ASSERT_FALSE(HasFailure());
    ok(alice, {{"method", "navigate"}, {"path", "/licenses"}});
    ASSERT_TRUE(shown(alice, "licensesPage"));
    const json titled = ok(alice, {{"method", "screen"}});
    EXPECT_EQ(titled.value("title", std::string()), "Third-Party Licenses") << titled.dump();
    // The registry's entries arrive one per turn of the event loop; the list replaces the loading
    // icon once the last has come.
    ASSERT_TRUE(shown(alice, "licensesList"));
    ASSERT_TRUE(shown(alice, "licenseItem"));
    EXPECT_FALSE(control(alice, "licensesError").value("shown", false));
    shot(alice, "licenses", "light");
    ok(alice, {{"method", "changeAccountSettings"}, {"appearance", "dark"}});
    until([&] { return ok(alice, {{"method", "shell"}}).value("shell", json::object()).value("dark", false); });
    shot(alice, "licenses", "dark");
    ok(alice, {{"method", "changeAccountSettings"}, {"appearance", "light"}});
}

}  // namespace
}  // namespace quillane::host::e2e
