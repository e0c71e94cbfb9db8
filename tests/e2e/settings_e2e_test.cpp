// The settings page in the staged programs against the stand-in: "settings" opens the profile
// tab in its "Quillane | Settings" card, the tab bar and the appearance, and "Sign out" with no queued
// change signs out at once; "licenses" opens the third-party licences in their card.

#include "tests/e2e/device_rig.h"
#include "tests/e2e/e2e_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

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
    // A user made through the survey, the window 1024 x 768 with the home shown.
    Device& newUserAt1024(const char* name) {
        Device& device = firstDevice(QString::fromUtf8(name), QString::fromUtf8(name) + "@example.com");
        if (HasFailure()) return device;
        const QString window =
            xdotool(xvfb_.display(), {"search", "--sync", "--onlyvisible", "--pid", QString::number(device.app.processId())}).section('\n', 0, 0);
        xdotool(xvfb_.display(), {"windowsize", "--sync", window, "1024", "768"});
        EXPECT_TRUE(shown(device, "quickCommandButton"));
        return device;
    }
    // With QUILLANE_E2E_SHOTS naming a folder, the window goes there as <name>-<appearance>.png,
    // `settleMs` after the call (a hole still moving, a strike still drawn); nothing without it.
    void shot(Device& device, const std::string& name, const char* appearance, int settleMs = 0) {
        const char* folder = std::getenv("QUILLANE_E2E_SHOTS");
        if (!folder) return;
        if (settleMs > 0) until([] { return false; }, settleMs);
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

    // Nothing queued: the appearance changes are pushes of their own, and a sign-out while one
    // still waits in the job queue asks first.
    ASSERT_TRUE(until([&] { return databaseValue(alice.databaseFile(), QStringLiteral("SELECT count(*) FROM jobs")) == json(0); }))
        << "the appearance changes have reached the stand-in";
    const json signOut = control(alice, "settingsSignOutButton");
    ASSERT_TRUE(signOut.value("shown", false)) << signOut.dump();
    EXPECT_TRUE(signOut.value("enabled", false));
    // The window went through "unauthenticated" before its sign-in: only a line after the click
    // tells of the sign-out.
    const qsizetype linesBefore = alice.lines->count();
    click(signOut, signOut.value("width", 0) / 2, signOut.value("height", 0) / 2);
    EXPECT_TRUE(until([&] {
        alice.lines->poll();
        for (qsizetype i = linesBefore; i < alice.lines->count(); ++i)
            if (alice.lines->line(i) == QLatin1String("SIGN-IN app-state unauthenticated")) return true;
        return false;
    })) << command(alice, {{"method", "shell"}}).dump();
    EXPECT_TRUE(shown(alice, "introFlowScreen")) << command(alice, {{"method", "shell"}}).dump() << logsOfEveryDevice();
}

// The profile tab: both names typed within 2 s go as one "profileChanged" 2 s after the last key;
// a cleared first name says "Please enter a name" and sends nothing. "Sign out" while a push is
// withheld asks first ("Cancel" stays). "Delete Account" needs the box ticked; with the sockets
// dropped it closes the dialog and shows nothing, the person still signed in.
TEST_F(SettingsAcrossProcesses, TheProfileSavesBothNamesOnceAndSigningOutOrDeletingAsksFirst) {
    Device& alice = firstDeviceOfAlice("alice");
    ASSERT_FALSE(HasFailure());
    ok(alice, {{"method", "navigate"}, {"path", "/settings/profile"}});
    ASSERT_TRUE(shown(alice, "profileFirstNameInput"));
    ASSERT_TRUE(shown(alice, "profileLastNameInput"));
    const auto profileChanges = [&] {
        std::vector<json> found;
        const json log = server_.control("socket-log").json();
        for (const json& entry : log["entries"]) {
            const json& payload = entry["payload"];
            if (entry.value("kind", std::string()) == "join") continue;
            const std::string text = payload.dump();
            if (text.find("\"profileChanged\"") != std::string::npos) found.push_back(payload);
        }
        return found;
    };
    // The window grabbed in the dark appearance too, and back to light.
    const auto shotDark = [&](const char* name) {
        if (!std::getenv("QUILLANE_E2E_SHOTS")) return;
        ok(alice, {{"method", "changeAccountSettings"}, {"appearance", "dark"}});
        until([&] { return ok(alice, {{"method", "shell"}}).value("shell", json::object()).value("dark", false); });
        until([] { return false; }, 300);
        shot(alice, name, "dark");
        ok(alice, {{"method", "changeAccountSettings"}, {"appearance", "light"}});
        until([&] { return !ok(alice, {{"method", "shell"}}).value("shell", json::object()).value("dark", true); });
        until([] { return false; }, 300);
    };
    const auto retype = [&](const char* field, const QString& text) {
        const json input = control(alice, field);
        click(input, input.value("width", 0) / 2, input.value("height", 0) / 2);
        xdotool(xvfb_.display(), {"key", "ctrl+a", "BackSpace"});
        if (!text.isEmpty()) xdotool(xvfb_.display(), {"type", text});
    };
    ASSERT_EQ(server_.control("socket-log", {{"clear", true}}).status, 200);
    retype("profileFirstNameInput", QStringLiteral("Ann"));
    retype("profileLastNameInput", QStringLiteral("Lee"));
    QElapsedTimer sinceLastKey;
    sinceLastKey.start();
    until([] { return false; }, 1200);
    EXPECT_TRUE(profileChanges().empty()) << "nothing before 2 s after the last key";
    ASSERT_TRUE(until([&] { return !profileChanges().empty(); }, 15000)) << server_.control("socket-log").json().dump();
    EXPECT_GE(sinceLastKey.elapsed(), 1900);
    until([] { return false; }, 2500);
    const std::vector<json> sent = profileChanges();
    ASSERT_EQ(sent.size(), 1u) << "both names in one change";
    EXPECT_NE(sent[0].dump().find(R"("profileChanged":{"firstName":"Ann","lastName":"Lee"})"), std::string::npos) << sent[0].dump();
    shot(alice, "settings-profile-named", "light");
    shotDark("settings-profile-named");

    // A cleared first name: its message, and nothing sent.
    ASSERT_EQ(server_.control("socket-log", {{"clear", true}}).status, 200);
    retype("profileFirstNameInput", QString());
    EXPECT_TRUE(until([&] { return control(alice, "profileFirstNameMessage").value("text", std::string()) == "Please enter a name"; }))
        << control(alice, "profileFirstNameMessage").dump();
    shot(alice, "settings-profile-invalid", "light");
    ok(alice, {{"method", "changeAccountSettings"}, {"appearance", "dark"}});
    until([&] { return ok(alice, {{"method", "shell"}}).value("shell", json::object()).value("dark", false); });
    shot(alice, "settings-profile-invalid", "dark", 300);
    until([] { return false; }, 3000);
    EXPECT_TRUE(profileChanges().empty()) << profileChanges().size();
    EXPECT_EQ(control(alice, "profileFirstNameMessage").value("text", std::string()), "Please enter a name");
    ok(alice, {{"method", "changeAccountSettings"}, {"appearance", "light"}});
    until([&] { return !ok(alice, {{"method", "shell"}}).value("shell", json::object()).value("dark", true); });

    // A task whose push the stand-in holds back: signing out asks first, and "Cancel" stays.
    const std::string aliceId = userIdOf(QStringLiteral("alice@example.com"));
    ASSERT_EQ(server_.control("fault", {{"action", "withhold"}, {"kind", "tasks"}, {"event", "TaskEvent"}, {"userId", aliceId}, {"count", 1000}}).status, 200);
    ok(alice, {{"method", "createTask"}, {"title", "Held back"}, {"taskId", "7d0c1e4e-5b7a-4a43-9a53-6f1f2d0c9a11"}});
    ASSERT_TRUE(until([&] { return databaseValue(alice.databaseFile(), QStringLiteral("SELECT count(*) FROM jobs")) != json(0); }))
        << "the task's push waits in the job queue";
    const json signOut = control(alice, "settingsSignOutButton");
    click(signOut, signOut.value("width", 0) / 2, signOut.value("height", 0) / 2);
    ASSERT_TRUE(shown(alice, "logoutConfirmationModal")) << ok(alice, {{"method", "shell"}}).dump();
    shot(alice, "settings-sign-out-unsaved", "light");
    shotDark("settings-sign-out-unsaved");
    const json cancel = control(alice, "cancel");
    ASSERT_TRUE(cancel.value("shown", false)) << cancel.dump();
    click(cancel, cancel.value("width", 0) / 2, cancel.value("height", 0) / 2);
    EXPECT_TRUE(until([&] { return !control(alice, "logoutConfirmationModal").value("shown", true); }));
    EXPECT_FALSE(until([&] { return control(alice, "introFlowScreen").value("shown", false); }, 2000)) << "still signed in";
    EXPECT_TRUE(control(alice, "settingsProfileContent").value("shown", false));

    // "Delete Account": off until the box is ticked; with the sockets dropped it closes the
    // dialog and shows nothing.
    const json remove = control(alice, "profileDeleteAccountButton");
    click(remove, remove.value("width", 0) / 2, remove.value("height", 0) / 2);
    ASSERT_TRUE(shown(alice, "deleteAccountModal"));
    ASSERT_TRUE(shown(alice, "deleteAccount"));
    EXPECT_FALSE(control(alice, "deleteAccount").value("enabled", true)) << "not before the box";
    shot(alice, "settings-delete-account", "light");
    shotDark("settings-delete-account");
    const json box = control(alice, "deleteAccountCheckbox");
    click(box, box.value("width", 0) / 2, box.value("height", 0) / 2);
    EXPECT_TRUE(until([&] { return control(alice, "deleteAccount").value("enabled", false); }));
    ASSERT_EQ(server_.control("refuse-connects", {{"count", 1000}}).status, 200);
    ASSERT_EQ(server_.control("drop", {{"userId", aliceId}}).status, 200);
    const json messagesBefore = command(alice, json{{"method", "snackbars"}}).value("messages", json::array());
    const json confirm = control(alice, "deleteAccount");
    click(confirm, confirm.value("width", 0) / 2, confirm.value("height", 0) / 2);
    EXPECT_TRUE(until([&] { return !control(alice, "deleteAccountModal").value("shown", true); }));
    EXPECT_FALSE(until([&] { return control(alice, "introFlowScreen").value("shown", false); }, 3000)) << "still signed in";
    EXPECT_EQ(command(alice, json{{"method", "snackbars"}}).value("messages", json::array()), messagesBefore) << "nothing shown";
    EXPECT_TRUE(control(alice, "settingsProfileContent").value("shown", false));

    // Escape in a name field lets the field go and keeps the page; the next Escape goes back.
    const auto route = [&] { return ok(alice, {{"method", "shell"}}).value("shell", json::object()).value("route", std::string()); };
    const json first = control(alice, "profileFirstNameInput");
    click(first, first.value("width", 0) / 2, first.value("height", 0) / 2);
    ASSERT_TRUE(until([&] { return control(alice, "profileFirstNameInput").value("focused", false); })) << command(alice, {{"method", "focus"}}).dump();
    xdotool(xvfb_.display(), {"key", "Escape"});
    EXPECT_TRUE(until([&] { return !control(alice, "profileFirstNameInput").value("focused", true); }));
    EXPECT_TRUE(until([&] { return control(alice, "routePage:/settings/profile").value("focused", false); })) << command(alice, {{"method", "focus"}}).dump();
    EXPECT_EQ(route(), "/settings/profile");
    xdotool(xvfb_.display(), {"key", "Escape"});
    EXPECT_TRUE(until([&] { return route() == "/inbox"; })) << route();
}

TEST_F(SettingsAcrossProcesses, FeaturesChoosesTheBlackoutThemeAndListsTheTalkLanguages) {
    Device& alice = firstDeviceOfAlice("alice");
    ASSERT_FALSE(HasFailure());
    const auto route = [&] { return ok(alice, {{"method", "shell"}}).value("shell", json::object()).value("route", std::string()); };
    const auto keyboardIn = [&](const char* name) { return until([&] { return control(alice, name).value("focused", false); }, 5000); };
    // The account menu's "Settings" opens the profile tab with the keyboard in the page; the
    // Features tab changes the content, not the route.
    ASSERT_TRUE(until([&] { return route() == "/inbox"; })) << route();
    front(alice);
    ASSERT_TRUE(until([&] { return shellStill(alice); }));
    StandInDevices::click(restingControl(alice, "com.quillane.toolbar.settings_page_button"));
    ASSERT_TRUE(shown(alice, "sidebarMenuRow:Settings")) << inputTrace(alice);
    StandInDevices::click(restingControl(alice, "sidebarMenuRow:Settings"));
    ASSERT_TRUE(shown(alice, "settingsProfileContent"));
    EXPECT_EQ(route(), "/settings/profile");
    EXPECT_TRUE(keyboardIn("routePage:/settings/profile")) << command(alice, {{"method", "focus"}}).dump();
    const json tabs = control(alice, "settingsTabBar").value("tabs", json::array());
    ASSERT_EQ(tabs.size(), 3u) << tabs.dump();
    click(tabs[1], tabs[1].value("width", 0) / 2, tabs[1].value("height", 0) / 2);
    ASSERT_TRUE(shown(alice, "settingsFeaturesContent"));
    EXPECT_EQ(route(), "/settings/profile") << "a tab leaves the route";
    EXPECT_TRUE(keyboardIn("routePage:/settings/profile")) << command(alice, {{"method", "focus"}}).dump();
    // The stand-in's languages, fetched and stored by the helper, sorted by name.
    json languages;
    EXPECT_TRUE(until([&] {
        languages = control(alice, "featuresLanguageDropdown").value("entries", json::array());
        return languages.size() == 3;
    })) << languages.dump();
    std::vector<std::string> names, codes;
    for (const json& entry : languages) {
        names.push_back(entry.value("title", std::string()));
        codes.push_back(entry.value("subtitle", std::string()));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Deutsch", "English", "Français"})) << languages.dump();
    EXPECT_EQ(codes, (std::vector<std::string>{"DE", "EN", "FR"}));
    // Alice is not staff: no developer tools.
    EXPECT_FALSE(control(alice, "featuresStaffTools").value("shown", false));
    shot(alice, "settings-features", "light");

    ASSERT_EQ(server_.control("socket-log", {{"clear", true}}).status, 200);
    const json theme = control(alice, "featuresThemeDropdown");
    ASSERT_TRUE(theme.value("shown", false)) << theme.dump();
    click(theme, theme.value("width", 0) / 2, theme.value("height", 0) / 2);
    ASSERT_TRUE(shown(alice, "dropdownEntry:Blackout theme"));
    const json blackout = control(alice, "dropdownEntry:Blackout theme");
    click(blackout, blackout.value("width", 0) / 2, blackout.value("height", 0) / 2);
    EXPECT_TRUE(until([&] { return ok(alice, {{"method", "shell"}}).value("shell", json::object()).value("palette", std::string()) == "blackout"; }));
    // A settings change with the appearance reached the stand-in.
    const auto sent = [&](const std::string& appearance) {
        return until([&] {
            const json log = server_.control("socket-log").json();
            for (const json& entry : log["entries"])
                if (entry.value("kind", std::string()) != "join" &&
                    entry["payload"].dump().find("\"appearance\":\"" + appearance + "\"") != std::string::npos)
                    return true;
            return false;
        });
    };
    EXPECT_TRUE(sent("blackout")) << server_.control("socket-log").json().dump();
    EXPECT_TRUE(until([&] {
        const json shownTheme = control(alice, "featuresThemeDropdown").value("entries", json::array());
        return shownTheme.size() == 4 && shownTheme[2].value("selected", false);
    }));
    shot(alice, "settings-features", "blackout");

    // By keys: the menu opens with the keyboard on its first entry, Down walks to "Dark theme",
    // Return chooses it; Escape closes the menu alone.
    const auto openTheme = [&] {
        const json field = control(alice, "featuresThemeDropdown");
        click(field, field.value("width", 0) / 2, field.value("height", 0) / 2);
        return keyboardIn("dropdownEntry:Light theme");
    };
    ASSERT_TRUE(openTheme()) << command(alice, {{"method", "focus"}}).dump();
    xdotool(xvfb_.display(), {"key", "Escape"});
    EXPECT_TRUE(until([&] { return !control(alice, "dropdownEntry:Light theme").value("shown", true); }));
    EXPECT_TRUE(keyboardIn("routePage:/settings/profile")) << command(alice, {{"method", "focus"}}).dump();
    EXPECT_EQ(route(), "/settings/profile") << "Escape closed the menu only";
    ASSERT_TRUE(openTheme()) << command(alice, {{"method", "focus"}}).dump();
    xdotool(xvfb_.display(), {"key", "Down"});
    EXPECT_TRUE(keyboardIn("dropdownEntry:Dark theme")) << command(alice, {{"method", "focus"}}).dump();
    xdotool(xvfb_.display(), {"key", "Return"});
    EXPECT_TRUE(until([&] { return ok(alice, {{"method", "shell"}}).value("shell", json::object()).value("palette", std::string()) == "dark"; }));
    EXPECT_TRUE(sent("dark")) << server_.control("socket-log").json().dump();
    EXPECT_TRUE(keyboardIn("routePage:/settings/profile")) << command(alice, {{"method", "focus"}}).dump();
    shot(alice, "settings-features", "dark");
    // Escape on the page goes back to the Inbox it was opened from.
    xdotool(xvfb_.display(), {"key", "Escape"});
    EXPECT_TRUE(until([&] { return route() == "/inbox"; })) << route();
    EXPECT_FALSE(control(alice, "settingsPage").value("shown", false));
}

TEST_F(SettingsAcrossProcesses, AnIntegrationsToggleIsPostedAndTakenBackWhenTheServerRefusesIt) {
    Device& alice = firstDeviceOfAlice("alice");
    ASSERT_FALSE(HasFailure());
    // The window within the screen (1024 wide), where the pointer reaches all of it.
    const QString window =
        xdotool(xvfb_.display(), {"search", "--sync", "--onlyvisible", "--pid", QString::number(alice.app.processId())}).section('\n', 0, 0);
    xdotool(xvfb_.display(), {"windowsize", "--sync", window, "1024", "768"});
    ok(alice, {{"method", "navigate"}, {"path", "/settings/integrations"}});
    ASSERT_TRUE(shown(alice, "settingsIntegrationsContent"));
    // The stand-in's catalogue, stored by the helper at the connection's catch-up.
    ASSERT_TRUE(shown(alice, "integrationTile:standin-notes"));
    shot(alice, "settings-integrations", "light");
    const json tile = control(alice, "integrationTile:standin-notes");
    click(tile, tile.value("width", 0) / 2, tile.value("height", 0) / 2);
    EXPECT_TRUE(until([&] {
        return ok(alice, {{"method", "shell"}}).value("shell", json::object()).value("route", std::string()) == "/settings/integrations/standin-notes";
    }));
    ASSERT_TRUE(shown(alice, "integrationDetailLoaded"));
    const char* toggleName = "integrationSettingToggle:two_way";
    ASSERT_TRUE(shown(alice, toggleName));
    // The card has slid in: its switch lies inside the window and no longer moves (a click while
    // it slides lands where the switch was).
    QRect settled;
    EXPECT_TRUE(until([&] {
        const json at = control(alice, toggleName);
        const json shell = ok(alice, {{"method", "shell"}}).value("shell", json::object());
        const QRect place(at.value("x", 0), at.value("y", 0), at.value("width", 0), at.value("height", 0));
        const bool still = place == settled;
        settled = place;
        return still && at.value("x", 0) > 0 && at.value("x", 0) + at.value("width", 0) <= shell["window"].value("width", 0);
    })) << control(alice, toggleName).dump();
    EXPECT_FALSE(control(alice, toggleName).value("checked", true));
    shot(alice, "integration-detail", "light");

    // Switched on: shown at once, posted as the key and the value.
    ASSERT_EQ(server_.control("requests", {{"clear", true}}).status, 200);
    json toggle = control(alice, toggleName);
    click(toggle, toggle.value("width", 0) / 2, toggle.value("height", 0) / 2);
    EXPECT_TRUE(until([&] { return control(alice, toggleName).value("checked", false); }));
    std::string settingsPath;
    EXPECT_TRUE(until([&] {
        const json log = server_.control("requests").json();
        for (const json& request : log["requests"])
            if (request.value("method", std::string()) == "POST" && request["body"] == json{{"key", "two_way"}, {"value", "on"}}) {
                settingsPath = request.value("path", std::string());
                return true;
            }
        return false;
    })) << server_.control("requests").json().dump();

    // Refused with a 500: the switch goes back and the error shows.
    ASSERT_FALSE(settingsPath.empty());
    ASSERT_EQ(server_.control("rest-fault", {{"method", "POST"}, {"path", settingsPath}, {"status", 500}}).status, 200);
    toggle = control(alice, toggleName);
    click(toggle, toggle.value("width", 0) / 2, toggle.value("height", 0) / 2);
    bool snackbar = false;
    EXPECT_TRUE(until([&] {
        const json answer = command(alice, json{{"method", "snackbars"}});
        for (const json& message : answer.value("messages", json::array()))
            if (message == "It was not possible to perform this action. Please try again later.") snackbar = true;
        return snackbar;
    })) << server_.control("requests").json().dump();
    EXPECT_TRUE(until([&] { return control(alice, toggleName).value("checked", false); })) << "the switch returned to on";
    ok(alice, {{"method", "changeAccountSettings"}, {"appearance", "dark"}});
    until([&] { return ok(alice, {{"method", "shell"}}).value("shell", json::object()).value("dark", false); });
    shot(alice, "integration-detail", "dark");
    // The dismiss button goes back to the list, its tile no longer marked.
    const json dismiss = control(alice, "integrationDetailDismiss");
    ASSERT_TRUE(dismiss.value("shown", false));
    click(dismiss, dismiss.value("width", 0) / 2, dismiss.value("height", 0) / 2);
    EXPECT_TRUE(until([&] {
        return ok(alice, {{"method", "shell"}}).value("shell", json::object()).value("route", std::string()) == "/settings/integrations";
    }));
    shot(alice, "settings-integrations", "dark");
    ok(alice, {{"method", "changeAccountSettings"}, {"appearance", "light"}});
    // Opened again by its tile, the detail page's own card takes the keyboard (the tile's page
    // keeps it no longer), and Escape there goes back to the list, whose card has the keyboard
    // again.
    const auto route = [&] { return ok(alice, {{"method", "shell"}}).value("shell", json::object()).value("route", std::string()); };
    const auto keyboardIn = [&](const std::string& card) {
        const json path = command(alice, {{"method", "focus"}}).value("path", json::array());
        return std::find(path.begin(), path.end(), json("routePage:" + card)) != path.end();
    };
    StandInDevices::click(restingControl(alice, "integrationTile:standin-notes"));
    ASSERT_TRUE(until([&] { return route() == "/settings/integrations/standin-notes"; })) << route();
    ASSERT_TRUE(shown(alice, "integrationDetailDismiss"));
    EXPECT_TRUE(until([&] { return keyboardIn("/settings/integrations/standin-notes"); }))
        << command(alice, {{"method", "focus"}}).dump();
    xdotool(xvfb_.display(), {"key", "Escape"});
    EXPECT_TRUE(until([&] { return route() == "/settings/integrations"; })) << route() << command(alice, {{"method", "focus"}}).dump();
    EXPECT_TRUE(until([&] { return keyboardIn("/settings/integrations"); })) << command(alice, {{"method", "focus"}}).dump();
    // So the next Escape goes one step further back in the window's history (to the page the
    // dismiss button left).
    xdotool(xvfb_.display(), {"key", "Escape"});
    EXPECT_TRUE(until([&] { return route() == "/settings/integrations/standin-notes"; }))
        << route() << command(alice, {{"method", "focus"}}).dump();
}

TEST_F(SettingsAcrossProcesses, StaffSeeTheFeatureFlagsAndASwitchMarksItsFlagUntilTheFireIsClicked) {
    // The staff domain is a setting of the app; this case's window starts with it.
    qputenv("QUILLANE_STAFF_EMAIL_DOMAIN", "staff.example.com");
    Device& admin = firstDevice("admin", "admin@staff.example.com");
    ASSERT_FALSE(HasFailure());
    // The window within the screen, where the pointer reaches all of it.
    const QString window =
        xdotool(xvfb_.display(), {"search", "--sync", "--onlyvisible", "--pid", QString::number(admin.app.processId())}).section('\n', 0, 0);
    xdotool(xvfb_.display(), {"windowsize", "--sync", window, "1024", "768"});
    ok(admin, {{"method", "navigate"}, {"path", "/settings/features"}});
    ASSERT_TRUE(shown(admin, "settingsFeaturesContent"));
    ASSERT_TRUE(shown(admin, "featuresStaffTools")) << admin.log().toStdString();
    const char* toggleName = "featureFlagToggle:openTasksOnTap";
    const char* fireName = "featureFlagFire:openTasksOnTap";
    ASSERT_TRUE(shown(admin, toggleName));
    EXPECT_FALSE(control(admin, fireName).value("shown", false));
    // The list lies below the tab's other sections: scrolled into view by the wheel over the page.
    const auto bringIntoView = [&](const char* name) {
        json at = control(admin, name);
        for (int i = 0; i < 60 && at.value("y", 0) + at.value("height", 0) > 700; ++i) {
            const json content = control(admin, "settingsFeaturesContent");
            xdotool(xvfb_.display(), {"mousemove", QString::number(content.value("x", 0) + 100), "400", "click", "5"});
            at = control(admin, name);
        }
        return at;
    };
    json toggle = bringIntoView(toggleName);
    const bool before = toggle.value("checked", false);
    click(toggle, toggle.value("width", 0) / 2, toggle.value("height", 0) / 2);
    EXPECT_TRUE(until([&] { return control(admin, fireName).value("shown", false); })) << "the flag set here shows the fire";
    EXPECT_TRUE(until([&] { return control(admin, toggleName).value("checked", before) != before; }));
    shot(admin, "settings-feature-flags", "light");
    ok(admin, {{"method", "changeAccountSettings"}, {"appearance", "dark"}});
    until([&] { return ok(admin, {{"method", "shell"}}).value("shell", json::object()).value("dark", false); });
    ASSERT_TRUE(shown(admin, fireName));
    shot(admin, "settings-feature-flags", "dark");
    const json fire = bringIntoView(fireName);
    click(fire, fire.value("width", 0) / 2, fire.value("height", 0) / 2);
    EXPECT_TRUE(until([&] { return !control(admin, fireName).value("shown", true); })) << "the fire clears the mark";
    EXPECT_EQ(control(admin, toggleName).value("checked", before), !before) << "the value stays until the next start";
    ok(admin, {{"method", "changeAccountSettings"}, {"appearance", "light"}});

    // Below the list: the permission panel, each status "Unknown" until a control answers, then
    // the notification panel.
    const char* audioName = "permissionStatus:System audio";
    json audio = bringIntoView(audioName);
    ASSERT_TRUE(audio.value("shown", false)) << audio.dump();
    EXPECT_EQ(audio.value("text", std::string()), "System audio: Unknown");
    EXPECT_EQ(control(admin, "permissionStatus:Microphone").value("text", std::string()), "Microphone: Unknown");
    const json refresh = bringIntoView("permissionRefresh:System audio");
    click(refresh, refresh.value("width", 0) / 2, refresh.value("height", 0) / 2);
    EXPECT_TRUE(until([&] { return control(admin, audioName).value("text", std::string()) != "System audio: Unknown"; }));
    const std::string answered = control(admin, audioName).value("text", std::string());
    EXPECT_TRUE(answered == "System audio: granted" || answered == "System audio: denied") << answered;
    EXPECT_TRUE(control(admin, "notificationsTestCenter").value("shown", false));
    bringIntoView("notificationsOption:3");
    shot(admin, "settings-test-centres", "light");
    ok(admin, {{"method", "changeAccountSettings"}, {"appearance", "dark"}});
    until([&] { return ok(admin, {{"method", "shell"}}).value("shell", json::object()).value("dark", false); });
    until([] { return false; }, 600);  // the tab's sections are made again in the new colours
    bringIntoView("notificationsOption:3");
    shot(admin, "settings-test-centres", "dark");
    ok(admin, {{"method", "changeAccountSettings"}, {"appearance", "light"}});
}

// A new user came through the survey, which asked for the tutorial: with the "inAppTutorial"
// flag turned on it starts. The first card sits above "Create new" with its left edge at the
// button's centre, the rest of the window dimmed by black at 30 % and deaf to the pointer; Enter
// opens the quick command dialog with the second card under its actions, Enter moves the
// highlight to "Create list" and the card on to its second part, and Enter there makes the list
// and opens it. The start reaches the stand-in's analytics once, no cancellation.
TEST_F(SettingsAcrossProcesses, ANewUsersTutorialWalksFromCreateNewIntoTheDialogAndOnToTheNewList) {
    Device& admin = newUserAt1024("admin");
    ASSERT_FALSE(HasFailure());
    QTemporaryDir grabs;
    const auto grab = [&](const char* name) {
        const QString path = grabs.filePath(QString::fromLatin1(name) + ".png");
        ok(admin, {{"method", "grabWindow"}, {"path", path.toStdString()}});
        return QImage(path);
    };
    const auto route = [&] { return ok(admin, {{"method", "shell"}}).value("shell", json::object()).value("route", std::string()); };
    const json app = control(admin, "quillaneApp");
    // An empty spot of the sidebar.
    const QPoint spot(130, 420);
    const QColor page = grab("before").pixelColor(spot);
    EXPECT_FALSE(control(admin, "tutorialCoachmark1").value("shown", false)) << "not before the flag";
    ok(admin, {{"method", "setFeatureFlag"}, {"key", "inAppTutorial"}, {"value", true}});

    std::string seen;
    ASSERT_TRUE(shown(admin, "tutorialCoachmark1")) << ok(admin, {{"method", "shell"}}).dump() << (trackedEvents("", "", "", &seen), seen) << admin.wholeLog().split('\n').filter("DEBUGTG").join('\n').toStdString();
    EXPECT_TRUE(until([&] { return control(admin, "tutorialCoachmark1").value("step", json()) == json(1); }));
    const json card = control(admin, "tutorialCoachmark1");
    const json button = control(admin, "quickCommandButton");
    EXPECT_EQ(card.value("texts", json::array()), json::array({"Let’s create your first list", "Start by clicking this button"})) << card.dump();
    EXPECT_NEAR(card.value("x", 0), button.value("x", 0) + button.value("width", 0) / 2, 1) << card.dump() << button.dump();
    EXPECT_NEAR(card.value("y", 0) + card.value("height", 0), button.value("y", 0) - 16, 1) << "8 of padding and 8 of offset";
    EXPECT_TRUE(until([&] { return trackedEvents("in_app_tutorial_started", "", "") == 1; }));
    const QImage dimmed = grab("card1");
    shot(admin, "tutorial-card1", "light");
    const QColor under = dimmed.pixelColor(spot);
    for (const auto& [was, now] : {std::pair{page.red(), under.red()}, std::pair{page.green(), under.green()}, std::pair{page.blue(), under.blue()}})
        EXPECT_NEAR(now, was * (255 - 0x4D) / 255.0, 2) << "the page under black at 30 %";
    // Inside the hole the button is as it was.
    const QPoint inside(button.value("x", 0) - app.value("x", 0) + 12, button.value("y", 0) - app.value("y", 0) + button.value("height", 0) / 2);
    EXPECT_EQ(dimmed.pixelColor(inside), grab("again").pixelColor(inside));
    // A click outside the hole, on "Today" in the sidebar, reaches nothing.
    const std::string before = route();
    xdotool(xvfb_.display(), {"mousemove", QString::number(app.value("x", 0) + 60), QString::number(app.value("y", 0) + 116), "click", "1"});
    EXPECT_FALSE(until([&] { return route() != before; }, 1500)) << route();
    EXPECT_TRUE(control(admin, "tutorialCoachmark1").value("shown", false));
    if (std::getenv("QUILLANE_E2E_SHOTS")) {
        ok(admin, {{"method", "changeAccountSettings"}, {"appearance", "dark"}});
        until([&] { return ok(admin, {{"method", "shell"}}).value("shell", json::object()).value("dark", false); });
        until([] { return false; }, 300);
        shot(admin, "tutorial-card1", "dark");
        ok(admin, {{"method", "changeAccountSettings"}, {"appearance", "light"}});
        until([&] { return !ok(admin, {{"method", "shell"}}).value("shell", json::object()).value("dark", true); });
    }

    xdotool(xvfb_.display(), {"key", "Return"});
    ASSERT_TRUE(shown(admin, "tutorialCoachmark2")) << admin.log().toStdString();
    EXPECT_FALSE(control(admin, "tutorialCoachmark1").value("shown", false));
    const json second = control(admin, "tutorialCoachmark2").value("texts", json::array());
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second[0], "Select ‘New list’") << second.dump();
    EXPECT_TRUE(until([&] { return control(admin, "tutorialCoachmark2").value("step", json()) == json(2); }));
    EXPECT_TRUE(control(admin, "quickCommandRowKeys").value("focused", false)) << "the rows have the keyboard, the field shows no caret";
    shot(admin, "tutorial-card2", "light", 400);  // the hole's move settles
    if (std::getenv("QUILLANE_E2E_SHOTS")) {
        ok(admin, {{"method", "changeAccountSettings"}, {"appearance", "dark"}});
        until([&] { return ok(admin, {{"method", "shell"}}).value("shell", json::object()).value("dark", false); });
        until([] { return false; }, 300);
        shot(admin, "tutorial-card2", "dark");
        ok(admin, {{"method", "changeAccountSettings"}, {"appearance", "light"}});
        until([&] { return !ok(admin, {{"method", "shell"}}).value("shell", json::object()).value("dark", true); });
    }
    xdotool(xvfb_.display(), {"key", "Return"});
    ASSERT_TRUE(shown(admin, "tutorialCoachmark2p2")) << "Enter moved the highlight to \"Create list\"";
    shot(admin, "tutorial-card2p2", "light", 400);
    ok(admin, {{"method", "changeAccountSettings"}, {"appearance", "dark"}});
    until([&] { return ok(admin, {{"method", "shell"}}).value("shell", json::object()).value("dark", false); });
    shot(admin, "tutorial-card2p2", "dark", 300);
    xdotool(xvfb_.display(), {"key", "Return"});
    EXPECT_TRUE(until([&] {
        return ok(admin, {{"method", "shell"}}).value("shell", json::object()).value("route", std::string()).find("/lists/") != std::string::npos;
    })) << ok(admin, {{"method", "shell"}}).dump();
    EXPECT_FALSE(control(admin, "tutorialCoachmark2p2").value("shown", true));
    EXPECT_EQ(trackedEvents("in_app_tutorial_started", "", ""), 1);
    EXPECT_EQ(trackedEvents("in_app_tutorial_canceled", "", ""), 0) << "the dialog went after the tutorial moved on";
    // The rest in one appearance (QUILLANE_E2E_SHOTS_DARK: dark), switched while the list opens.
    const bool darkWalk = std::getenv("QUILLANE_E2E_SHOTS_DARK") != nullptr;
    const char* look = darkWalk ? "dark" : "light";
    ok(admin, {{"method", "changeAccountSettings"}, {"appearance", look}});
    until([&] { return ok(admin, {{"method", "shell"}}).value("shell", json::object()).value("dark", !darkWalk) == darkWalk; });

    // The new list's title: card 3 below it, 32 in from the hole's left edge and 8 under it.
    ASSERT_TRUE(shown(admin, "tutorialCoachmark3")) << ok(admin, {{"method", "shell"}}).dump() << (trackedEvents("", "", "", &seen), seen);
    EXPECT_TRUE(until([&] { return control(admin, "tutorialCoachmark3").value("step", json()) == json(3); }));
    const json third = control(admin, "tutorialCoachmark3");
    const json title = control(admin, "documentTitleField");
    const json thirdTexts = third.value("texts", json::array());
    ASSERT_FALSE(thirdTexts.empty()) << third.dump();
    EXPECT_EQ(thirdTexts[0], "Give this list a title") << third.dump();
    // Where the card comes to rest (it moves with the hole).
    const json placed = restingControl(admin, "tutorialCoachmark3");
    EXPECT_NEAR(placed.value("x", 0), title.value("x", 0), 1) << placed.dump() << title.dump();
    EXPECT_NEAR(placed.value("y", 0), title.value("y", 0) + title.value("height", 0) + 16 + 8, 1) << placed.dump() << title.dump();
    shot(admin, "tutorial-card3", look);
    // A letter in the title asks for Enter; emptied, the suggestions come back.
    xdotool(xvfb_.display(), {"type", "G"});
    EXPECT_TRUE(shown(admin, "tutorialCoachmark3p2"));
    shot(admin, "tutorial-card3p2", look, 400);
    xdotool(xvfb_.display(), {"key", "BackSpace"});
    EXPECT_TRUE(shown(admin, "tutorialCoachmark3"));
    // Enter on the empty title takes the first suggestion and goes on to the first task.
    xdotool(xvfb_.display(), {"key", "Return"});
    ASSERT_TRUE(shown(admin, "tutorialCoachmark4")) << admin.log().toStdString();
    EXPECT_TRUE(until([&] { return control(admin, "documentTitleField").value("text", std::string()) == "Meeting notes"; }))
        << control(admin, "documentTitleField").dump();
    EXPECT_TRUE(until([&] { return control(admin, "tutorialCoachmark4").value("step", json()) == json(4); }));
    shot(admin, "tutorial-card4", look, 400);
    // Enter fills the task, which asks for Enter again.
    xdotool(xvfb_.display(), {"key", "Return"});
    ASSERT_TRUE(shown(admin, "tutorialCoachmark4p2")) << admin.log().toStdString();
    const auto line = [&](int index) { return ok(admin, {{"method", "editorLineRect"}, {"index", index}}); };
    EXPECT_TRUE(ok(admin, {{"method", "editorLineRect"}, {"text", "Update slide deck"}}).value("shown", false));
    shot(admin, "tutorial-card4p2", look, 400);
    // Enter makes the second task, whose card asks for "/".
    xdotool(xvfb_.display(), {"key", "Return"});
    ASSERT_TRUE(shown(admin, "tutorialCoachmark5")) << admin.log().toStdString();
    EXPECT_TRUE(until([&] { return line(1).value("task", false); })) << line(1).dump();
    shot(admin, "tutorial-card5", look, 400);
    // Enter types "/" there: the menu opens with its card; Escape and letters leave it open.
    xdotool(xvfb_.display(), {"key", "Return"});
    ASSERT_TRUE(shown(admin, "tutorialCoachmark5p2")) << admin.log().toStdString();
    xdotool(xvfb_.display(), {"key", "Escape"});
    xdotool(xvfb_.display(), {"type", "x"});
    until([] { return false; }, 400);
    EXPECT_TRUE(control(admin, "tutorialCoachmark5p2").value("shown", false));
    EXPECT_TRUE(control(admin, "SearchResultsPopup").value("shown", false));
    shot(admin, "tutorial-card5p2", look);
    // Enter moves the highlight instead of applying it; the next Enter applies it.
    xdotool(xvfb_.display(), {"key", "Return"});
    ASSERT_TRUE(shown(admin, "tutorialCoachmark5p3")) << admin.log().toStdString();
    EXPECT_TRUE(line(1).value("task", false)) << "not applied yet";
    shot(admin, "tutorial-card5p3", look, 400);
    xdotool(xvfb_.display(), {"key", "Return"});
    ASSERT_TRUE(shown(admin, "tutorialCoachmark6")) << admin.log().toStdString();
    // The second line is of another type now (a line that holds no text is not listed): a sublist
    // of the new list, untitled as its task was (the "/" typed there is no part of a title).
    EXPECT_TRUE(until([&] { return !(line(1).value("shown", false) && line(1).value("task", false)); })) << line(1).dump();
    const std::string listRoute = route();
    const QString listId = QString::fromStdString(listRoute.substr(listRoute.rfind('/') + 1));
    const QString sublistTitle = QStringLiteral("SELECT d.title FROM documents d JOIN documents_sublists s ON s.sublist_id = d.id WHERE s.document_id = ?");
    EXPECT_TRUE(until([&] { return databaseValue(admin.databaseFile(), sublistTitle, listId) == json(""); }, 30000))
        << listRoute << " " << databaseValue(admin.databaseFile(), sublistTitle, listId).dump();
    EXPECT_TRUE(until([&] { return control(admin, "tutorialCoachmark6").value("step", json()) == json(6); }));
    shot(admin, "tutorial-card6", look, 1200);  // the strike and the doodle
    EXPECT_EQ(trackedEvents("in_app_tutorial_completed", "", ""), 0);
    // Enter ends it: no card, no scrim, the completion sent once.
    xdotool(xvfb_.display(), {"key", "Return"});
    EXPECT_TRUE(until([&] { return !control(admin, "tutorialCoachmark6").value("shown", true); }));
    EXPECT_TRUE(until([&] { return trackedEvents("in_app_tutorial_completed", "", "") == 1; }));
    if (!darkWalk) {
        // The scrim fades out.
        EXPECT_TRUE(until([&] { return grab("after").pixelColor(spot) == page; }, 5000)) << "no scrim";
    }
    shot(admin, "tutorial-done", look, 500);
    EXPECT_EQ(trackedEvents("in_app_tutorial_completed", "", ""), 1);
    EXPECT_EQ(trackedEvents("in_app_tutorial_started", "", ""), 1);
    EXPECT_EQ(trackedEvents("in_app_tutorial_canceled", "", ""), 0);
}

TEST_F(SettingsAcrossProcesses, LeavingTheNewListAtItsTitleStepCancelsTheTutorial) {
    Device& admin = newUserAt1024("admin");
    ASSERT_FALSE(HasFailure());
    ok(admin, {{"method", "setFeatureFlag"}, {"key", "inAppTutorial"}, {"value", true}});
    ASSERT_TRUE(shown(admin, "tutorialCoachmark1"));
    for (const char* card : {"tutorialCoachmark2", "tutorialCoachmark2p2", "tutorialCoachmark3"}) {
        xdotool(xvfb_.display(), {"key", "Return"});
        ASSERT_TRUE(shown(admin, card)) << card << admin.log().toStdString();
    }
    EXPECT_EQ(trackedEvents("in_app_tutorial_canceled", "", ""), 0);
    const auto route = [&] { return ok(admin, {{"method", "shell"}}).value("shell", json::object()).value("route", std::string()); };
    // Ctrl+1 opens the Inbox beside the list here (the list stays, and so does the tutorial);
    // the Inbox in its place leaves the list.
    xdotool(xvfb_.display(), {"key", "ctrl+1"});
    EXPECT_TRUE(until([&] { return route().find("/inbox") != std::string::npos; })) << route();
    EXPECT_EQ(trackedEvents("in_app_tutorial_canceled", "", ""), 0) << "the list is still shown";
    ok(admin, {{"method", "navigate"}, {"path", "/inbox"}});
    EXPECT_TRUE(until([&] { return trackedEvents("in_app_tutorial_canceled", "step_canceled", "give this list a title") == 1; }))
        << ok(admin, {{"method", "shell"}}).dump();
    EXPECT_TRUE(until([&] { return !control(admin, "tutorialCoachmark3").value("shown", true); }));
    EXPECT_EQ(trackedEvents("in_app_tutorial_canceled", "", ""), 1);
}

TEST_F(SettingsAcrossProcesses, TheDebugPageListsTheLogAndCopiesAnEmptyPendingJobsTab) {
    Device& alice = firstDeviceOfAlice("alice");
    ASSERT_FALSE(HasFailure());
    ok(alice, {{"method", "navigate"}, {"path", "/debug"}});
    ASSERT_TRUE(shown(alice, "debugPage"));
    // Everything the helper logged since it started, the sign-in's sync among it.
    EXPECT_TRUE(until([&] { return control(alice, "debugRows").value("rows", 0) > 0; }));
    shot(alice, "debug", "light");
    const auto clipboard = [&] {
        QString out;
        runOnDisplay(xvfb_.display(), "xclip", {"-o", "-selection", "clipboard"}, &out);
        return out;
    };
    const auto copy = [&] {
        const json button = control(alice, "debugCopy");
        click(button, button.value("width", 0) / 2, button.value("height", 0) / 2);
    };
    copy();
    EXPECT_TRUE(until([&] { return clipboard().startsWith("DebugLogEntry{"); })) << clipboard().toStdString();
    // "Pending Jobs", with nothing waiting: "Copy" leaves an empty text.
    const json bar = control(alice, "debugTabBar");
    ASSERT_EQ(bar.value("tabs", json::array()).size(), 2u) << bar.dump();
    const json jobsTab = bar["tabs"][1];
    click(jobsTab, jobsTab.value("width", 0) / 2, jobsTab.value("height", 0) / 2);
    EXPECT_TRUE(until([&] { return control(alice, "debugRows").value("rows", -1) == 0; }));
    copy();
    EXPECT_TRUE(until([&] { return clipboard().isEmpty(); })) << clipboard().toStdString();
    ok(alice, {{"method", "changeAccountSettings"}, {"appearance", "dark"}});
    until([&] { return ok(alice, {{"method", "shell"}}).value("shell", json::object()).value("dark", false); });
    click(bar["tabs"][0], 10, 10);
    EXPECT_TRUE(until([&] { return control(alice, "debugRows").value("rows", 0) > 0; }));
    shot(alice, "debug", "dark");
    ok(alice, {{"method", "changeAccountSettings"}, {"appearance", "light"}});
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
