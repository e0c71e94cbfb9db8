// The team pages in Alice's real window: the draft page that names and creates a team, the team
// page's tabs, invitations, dialogs and error pages, read back through the window's screen probe,
// the stand-in's pushes and driven with the pointer and keys (xdotool).

#include "tests/e2e/device_rig.h"
#include "tests/e2e/e2e_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

namespace quillane::host::e2e {
namespace {

class TeamPageAcrossProcesses : public StandInDevices {
protected:
    // A screen as wide as the window with the side pane beside its card (the window opens at
    // 1280 wide).
    static void SetUpTestSuite() { qputenv("QUILLANE_E2E_SCREEN", "1600x900"); }
    static void TearDownTestSuite() { qunsetenv("QUILLANE_E2E_SCREEN"); }
    // The screen once `holds` accepts it, twice in a row with the shell at rest.
    json untilScreen(Device& device, const std::function<bool(const json&)>& holds, int timeoutMs = 30000) {
        json last, before;
        until(
            [&] {
                const bool stillBefore = shellStill(device);
                before = std::exchange(last, screen(device));
                return stillBefore && holds(last) && last["screen"] == before["screen"] && shellStill(device);
            },
            timeoutMs);
        return last;
    }
    static json page(const json& s) { return s.value("screen", json::object()); }
    static json settingsOf(const json& s) { return page(s).value("settings", json::object()); }
    static json control(const json& s, const std::string& name) { return page(s).value("controls", json::object()).value(name, json()); }
    void hover(const json& rect) {
        ASSERT_TRUE(rect.is_object() && rect.contains("x")) << "nothing to point at: " << rect.dump();
        xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(rect.value("x", 0) + rect.value("width", 0) / 4),
                                  QString::number(rect.value("y", 0) + rect.value("height", 0) / 2)});
    }
    // Alice's and Bob's windows, his put aside and hers in front (in the appearance asked for),
    // and the team "Acme" she has created there.
    struct AcmeOfAlice {
        Device& alice;
        Device& bob;
        std::string bobId;
        QString window;
        QString bobWindow;
        std::string teamId;
    };
    AcmeOfAlice acmeOfAlice() {
        auto devices = aliceAndBobDevices();
        auto& alice = devices.alice;
        auto& bob = devices.bob;
        auto& bobId = devices.bobId;
        if (HasFailure()) return {alice, bob, bobId, {}, {}, {}};
        takeAppearance(alice);
        QString bobWindow = windowOf(bob);
        putAside(bobWindow);
        QString window = front(alice);
        EXPECT_FALSE(window.isEmpty());
        if (HasFailure()) return {alice, bob, bobId, window, bobWindow, {}};
        std::string teamId = createdTeam(alice, window, "Acme");
        return {alice, bob, std::move(bobId), std::move(window), std::move(bobWindow), std::move(teamId)};
    }
    // Names the draft of a new team "name" and creates it; its id.
    std::string createdTeam(Device& device, const QString& window, const std::string& name) {
        const std::string teamId = newId();
        ok(device, {{"method", "replaceRoute"}, {"path", "/team/" + teamId + "?draft"}});
        untilScreen(device, [&](const json& j) { return page(j).value("page", std::string()) == "DraftTeamPage" && control(j, "name").is_object(); }, 60000);
        type(window, QString::fromStdString(name));
        untilScreen(device, [&](const json& j) { return page(j).value("canCreate", false); });
        keys(window, "Return");
        const json s = untilScreen(device, [&](const json& j) { return page(j).value("state", std::string()) == "ok" && page(j).value("members", json::array()).size() == 1; }, 60000);
        EXPECT_EQ(page(s).value("state", std::string()), "ok") << s.dump();
        return teamId;
    }
    std::vector<std::string> snackbars(Device& device) {
        std::vector<std::string> out;
        for (const auto& message : command(device, {{"method", "snackbars"}}).value("messages", json::array())) out.push_back(message.get<std::string>());
        return out;
    }
    bool snackbarShown(Device& device, const std::string& message) {
        return until([&] {
            const auto shown = snackbars(device);
            return std::find(shown.begin(), shown.end(), message) != shown.end();
        });
    }
    static json memberOf(const json& s, const std::string& id) {
        for (const auto& member : page(s).value("members", json::array()))
            if (member.value("id", std::string()) == id) return member;
        return json::object();
    }
    // The team events the stand-in took from the user, oldest first.
    std::vector<json> teamPushes() {
        std::vector<json> out;
        for (const auto& [ulid, payload] : pushes("teams")) out.push_back(payload);
        return out;
    }
    static int countOf(const std::vector<json>& events, const std::string& type) {
        int n = 0;
        for (const json& event : events)
            if (event.dump().find("\"" + type + "\"") != std::string::npos) ++n;
        return n;
    }
};

// "Create team": the draft page with its built-in cover, "Acme" and Enter create the team with
// Alice as its member, the route carries "promoted" and the members tab is open; the name is
// renamed in place (one rename for quick edits) and Escape brings the old name back.
TEST_F(TeamPageAcrossProcesses, TheDraftCreatesTheTeamAndItsNameChangesInPlace) {
    Device& alice = firstDeviceOfAlice(QStringLiteral("A"));
    ASSERT_FALSE(HasFailure());
    takeAppearance(alice);
    const QString window = windowOf(alice);
    ASSERT_FALSE(window.isEmpty());
    xdotool(xvfb_.display(), {"windowfocus", "--sync", window});
    const std::string teamId = newId();
    ok(alice, {{"method", "replaceRoute"}, {"path", "/team/" + teamId + "?draft"}});
    json s = untilScreen(alice, [&](const json& j) { return page(j).value("page", std::string()) == "DraftTeamPage" && j["hero"].is_string(); }, 60000);
    ASSERT_EQ(page(s).value("page", std::string()), "DraftTeamPage") << s.dump();
    EXPECT_EQ(s.value("title", std::string()), "Quillane | Name your team");
    EXPECT_TRUE(s["hero"].is_string()) << "a built-in cover stands behind the draft: " << s.dump();
    EXPECT_FALSE(page(s).value("canCreate", true)) << "nothing to create without a name";
    const std::string draftCover = s.value("hero", std::string());
    shot(alice, "team-draft");

    type(window, "Acme");
    s = untilScreen(alice, [&](const json& j) { return page(j).value("canCreate", false); });
    ASSERT_TRUE(page(s).value("canCreate", false)) << s.dump();
    shot(alice, "team-draft-named");
    keys(window, "Return");
    s = untilScreen(alice, [&](const json& j) { return page(j).value("page", std::string()) == "TeamPage" && page(j).value("state", std::string()) == "ok"; }, 60000);
    EXPECT_EQ(s.value("route", std::string()), "/team/" + teamId + "?promoted=") << s.dump();
    EXPECT_EQ(page(s).value("tab", json()), json("members")) << s.dump();
    EXPECT_EQ(page(s).value("name", std::string()), "Acme");
    s = untilScreen(alice, [&](const json& j) { return page(j).value("members", json::array()).size() == 1; });
    ASSERT_EQ(page(s)["members"].size(), 1u) << s.dump();
    EXPECT_TRUE(page(s)["members"][0].value("currentUser", false));
    ASSERT_TRUE(until([&] { return countOf(teamPushes(), "created") == 1; })) << json(teamPushes()).dump();
    const std::string created = json(teamPushes()).dump();
    EXPECT_NE(created.find("Acme"), std::string::npos) << created;
    EXPECT_NE(created.find(userId_), std::string::npos) << "Alice is the member: " << created;
    // The built-in cover of the draft stays the team's cover, also on the page opened anew.
    s = untilScreen(alice, [&](const json& j) { return page(j).value("cover", std::string()) == draftCover && j.value("hero", std::string()) == draftCover; });
    EXPECT_EQ(page(s).value("cover", std::string()), draftCover) << "the team keeps the draft's cover: " << s.dump();
    EXPECT_EQ(s.value("hero", std::string()), draftCover) << s.dump();
    shot(alice, "team-members");
    ok(alice, {{"method", "replaceRoute"}, {"path", "/inbox"}});
    untilScreen(alice, [&](const json& j) { return page(j).value("page", std::string()) != "TeamPage"; });
    ok(alice, {{"method", "replaceRoute"}, {"path", "/team/" + teamId}});
    s = untilScreen(alice, [&](const json& j) { return page(j).value("state", std::string()) == "ok" && j.value("hero", std::string()) == draftCover; });
    EXPECT_EQ(s.value("hero", std::string()), draftCover) << "the team page opened anew shows the cover: " << s.dump();

    // The pencil shows over the name; three quick letters and Enter send one rename.
    hover(control(s, "name"));
    s = untilScreen(alice, [&](const json& j) { return control(j, "pencil").is_object(); });
    click(control(s, "pencil"));
    s = untilScreen(alice, [&](const json& j) { return page(j).value("editing", false); });
    ASSERT_TRUE(page(s).value("editing", false)) << s.dump();
    keys(window, "End");
    type(window, "123");
    keys(window, "Return");
    s = untilScreen(alice, [&](const json& j) { return !page(j).value("editing", true) && page(j).value("name", std::string()) == "Acme123"; });
    EXPECT_EQ(page(s).value("name", std::string()), "Acme123") << s.dump();
    EXPECT_EQ(s.value("title", std::string()), "Quillane | Acme123");
    const auto renames = [&](const std::string& name) {
        int n = 0;
        for (const json& event : teamPushes())
            if (event.dump().find("\"name\":\"" + name + "\"") != std::string::npos) ++n;
        return n;
    };
    ASSERT_TRUE(until([&] { return renames("Acme123") == 1; })) << json(teamPushes()).dump();
    EXPECT_EQ(renames("Acme1"), 0) << "the letters typed quickly made one rename: " << json(teamPushes()).dump();
    EXPECT_EQ(renames("Acme12"), 0) << json(teamPushes()).dump();

    // Escape after a change brings the name from before editing back.
    hover(control(s, "name"));
    s = untilScreen(alice, [&](const json& j) { return control(j, "pencil").is_object(); });
    click(control(s, "pencil"));
    s = untilScreen(alice, [&](const json& j) { return page(j).value("editing", false); });
    keys(window, "End");
    type(window, "xyz");
    s = untilScreen(alice, [&](const json& j) { return page(j).value("name", std::string()) == "Acme123xyz"; });
    shot(alice, "team-name-editing");
    keys(window, "Escape");
    s = untilScreen(alice, [&](const json& j) { return !page(j).value("editing", true) && page(j).value("name", std::string()) == "Acme123"; });
    EXPECT_EQ(page(s).value("name", std::string()), "Acme123") << s.dump();
}

// The sidebar's spaces menu: "New team" opens the draft over the page the user was on (so Cancel
// shows and goes back); the team created there keeps the draft's built-in cover.
TEST_F(TeamPageAcrossProcesses, TheSpacesMenuOpensTheDraftWhoseCoverTheTeamKeeps) {
    Device& alice = firstDeviceOfAlice(QStringLiteral("A"));
    ASSERT_FALSE(HasFailure());
    takeAppearance(alice);
    const QString window = windowOf(alice);
    ASSERT_FALSE(window.isEmpty());
    xdotool(xvfb_.display(), {"windowfocus", "--sync", window});
    const auto openDraft = [&] {
        click(restingControl(alice, "com.quillane.toolbar.settings_page_button"));
        click(restingControl(alice, "sidebarMenuRow:New team"));
        return untilScreen(alice, [&](const json& j) { return page(j).value("page", std::string()) == "DraftTeamPage" && j["hero"].is_string() && control(j, "cancel").is_object(); }, 60000);
    };
    const std::string before = screen(alice).value("route", std::string());
    json s = openDraft();
    ASSERT_EQ(page(s).value("page", std::string()), "DraftTeamPage") << s.dump();
    EXPECT_EQ(s.value("route", std::string()).rfind("/team/", 0), 0u) << s.dump();
    EXPECT_NE(s.value("route", std::string()).find("?draft"), std::string::npos) << s.dump();
    ASSERT_TRUE(control(s, "cancel").is_object()) << "the draft came over a page: " << s.dump();
    click(control(s, "cancel"));
    s = untilScreen(alice, [&](const json& j) { return j.value("route", std::string()) == before; });
    EXPECT_EQ(s.value("route", std::string()), before) << "Cancel goes back: " << s.dump();

    s = openDraft();
    const std::string draftCover = s.value("hero", std::string());
    const std::string route = s.value("route", std::string());
    const std::string teamId = route.substr(6, route.find('?') - 6);
    type(window, "Acme");
    s = untilScreen(alice, [&](const json& j) { return page(j).value("canCreate", false); });
    click(control(s, "createTeam"));
    EXPECT_TRUE(snackbarShown(alice, "Acme is ready to go! Who will you invite first?")) << "the button's badge: " << json(snackbars(alice)).dump();
    s = untilScreen(alice, [&](const json& j) { return page(j).value("page", std::string()) == "TeamPage" && page(j).value("state", std::string()) == "ok" && page(j)["cover"].is_string(); }, 60000);
    EXPECT_EQ(s.value("route", std::string()), "/team/" + teamId + "?promoted=") << s.dump();
    EXPECT_EQ(page(s).value("tab", json()), json("members")) << s.dump();
    EXPECT_EQ(page(s).value("cover", std::string()), draftCover) << "the team's cover is the draft's: " << s.dump();
    s = untilScreen(alice, [&](const json& j) { return j.value("hero", std::string()) == draftCover; });
    EXPECT_EQ(s.value("hero", std::string()), draftCover) << s.dump();
}

// The members tab's invitations in their three situations (an address the stand-in accepts, a
// user to pick, nothing), Bob invited and dimmed in the search; his remove dialog; the welcome
// modal of "?accepted"; the deletion that needs its tick, lands on the Inbox; an unknown team.
TEST_F(TeamPageAcrossProcesses, InvitationsDialogsAndErrorPages) {
    auto acme = acmeOfAlice();
    auto& alice = acme.alice;
    auto& bobId = acme.bobId;
    auto& window = acme.window;
    auto& teamId = acme.teamId;
    ASSERT_FALSE(HasFailure());

    // An address nobody has: the stand-in's answer, and Enter invites it.
    json s = untilScreen(alice, [&](const json& j) { return control(j, "invite").is_object(); });
    click(control(s, "invite"));
    ASSERT_TRUE(restingControl(alice, "inviteSearchField").value("shown", false));
    until([&] { return restingControl(alice, "inviteSearchField").value("focused", false); });
    type(window, "new@example.com");
    json check = restingControl(alice, "inviteCheckMessage");
    EXPECT_EQ(check.value("text", std::string()), "An invitation can be sent.") << check.dump();
    shot(alice, "team-invite-address");
    keys(window, "Return");
    EXPECT_TRUE(snackbarShown(alice, "Invitation sent. Look at your team grow. 🥹")) << json(snackbars(alice)).dump();
    EXPECT_TRUE(until([&] { return countOf(teamPushes(), "memberInvited") >= 1; })) << json(teamPushes()).dump();
    // The invited address nobody has named yet: its row shows the address, as invited.
    const auto invitedAddress = [](const json& j) {
        for (const auto& member : page(j).value("members", json::array()))
            if (member.value("displayName", std::string()) == "new@example.com") return member;
        return json::object();
    };
    s = untilScreen(alice, [&](const json& j) { return invitedAddress(j).contains("id"); }, 60000);
    EXPECT_FALSE(invitedAddress(s).value("active", true)) << s.dump();

    // Bob by his address: picked, he is invited, and the search shows him dimmed with a check.
    s = untilScreen(alice, [&](const json& j) { return page(j)["search"].value("term", std::string("x")).empty(); });
    // The field Enter invited from is emptied, keeps the keyboard and offers Invite no more.
    EXPECT_TRUE(until([&] { return !ok(alice, {{"method", "controlRect"}, {"name", "searchInviteButton"}}).value("shown", true); }, 10000));
    const json emptied = ok(alice, {{"method", "controlRect"}, {"name", "inviteSearchField"}});
    EXPECT_TRUE(emptied.value("focused", false)) << emptied.dump() << ok(alice, {{"method", "focus"}}).dump();
    type(window, "bob@example.com");
    s = untilScreen(alice, [&](const json& j) { return page(j)["search"].value("results", 0) >= 1; });
    const json bobRow = restingControl(alice, "inviteResult:" + bobId);
    ASSERT_TRUE(bobRow.value("shown", false)) << s.dump();
    // His account has no names yet: the row names him by his address, with nothing below it.
    EXPECT_EQ(bobRow.value("text", std::string()), "bob@example.com") << bobRow.dump();
    EXPECT_EQ(bobRow.value("subtitle", std::string("?")), "") << bobRow.dump();
    EXPECT_TRUE(ok(alice, {{"method", "controlRect"}, {"name", "inviteSearchField"}}).value("focused", false)) << ok(alice, {{"method", "focus"}}).dump();
    shot(alice, "team-invite-users");
    keys(window, "Return");
    s = untilScreen(alice, [&](const json& j) { return memberOf(j, bobId).contains("id"); }, 60000);
    EXPECT_FALSE(memberOf(s, bobId).value("active", true)) << "Bob is invited: " << s.dump();
    EXPECT_TRUE(until([&] { return countOf(teamPushes(), "memberInvited") >= 2; })) << json(teamPushes()).dump();

    // Nothing for a term that matches nobody; Escape empties the field, again closes the popover.
    keys(window, "ctrl+a BackSpace");
    type(window, "zzzz");
    s = untilScreen(alice, [&](const json& j) { return page(j)["search"].value("term", std::string()) == "zzzz"; });
    EXPECT_EQ(page(s)["search"].value("results", -1), 0) << s.dump();
    shot(alice, "team-invite-nothing");
    keys(window, "Escape");
    keys(window, "Escape");
    EXPECT_TRUE(until([&] { return !ok(alice, {{"method", "controlRect"}, {"name", "inviteSearchField"}}).value("shown", true); }));

    // Bob's remove button asks first; Cancel changes nothing.
    s = untilScreen(alice, [&](const json& j) { return memberOf(j, bobId)["remove"].is_object(); });
    click(memberOf(s, bobId)["remove"]);
    ASSERT_TRUE(restingControl(alice, "remove_team_member_secondary_action").value("shown", false));
    shot(alice, "team-remove-dialog");
    click(restingControl(alice, "remove_team_member_secondary_action"));
    EXPECT_TRUE(until([&] { return !ok(alice, {{"method", "controlRect"}, {"name", "remove_team_member_secondary_action"}}).value("shown", true); }));

    // The lists tab, and the welcome modal of an accepted invitation.
    s = screen(alice);
    click(page(s)["controls"]["tabs"][1]);
    s = untilScreen(alice, [&](const json& j) { return page(j).value("tab", json()) == json("sharedLists"); });
    shot(alice, "team-lists");
    ok(alice, {{"method", "replaceRoute"}, {"path", "/inbox"}});
    untilScreen(alice, [&](const json& j) { return j.value("route", std::string()) == "/inbox"; });
    ok(alice, {{"method", "replaceRoute"}, {"path", "/team/" + teamId + "?accepted"}});
    s = untilScreen(alice, [&](const json& j) { return page(j).value("welcome", false) && page(j)["cover"].is_string(); });
    EXPECT_EQ(page(s).value("tab", json()), json("sharedLists")) << s.dump();
    EXPECT_TRUE(page(s)["cover"].is_string()) << "the welcome shows the team's cover: " << s.dump();
    ASSERT_TRUE(restingControl(alice, "teamWelcomeModal").value("shown", false));
    // The team's cover stands at the top of the card once its picture arrived, above the avatar.
    json welcomeCover;
    EXPECT_TRUE(until([&] {
        welcomeCover = ok(alice, {{"method", "controlRect"}, {"name", "teamWelcomeCover"}});
        return welcomeCover.value("height", 0) > 86;
    })) << welcomeCover.dump();
    const json avatar = restingControl(alice, "teamWelcomeAvatar");
    EXPECT_NEAR(avatar.value("y", 0) + avatar.value("height", 0), welcomeCover.value("y", 0) + welcomeCover.value("height", 0), 1) << avatar.dump() << welcomeCover.dump();
    shot(alice, "team-welcome");
    keys(window, "Escape");
    EXPECT_TRUE(until([&] { return !ok(alice, {{"method", "controlRect"}, {"name", "teamWelcomeModal"}}).value("shown", true); }));

    // The more menu's Delete team: nothing until the tick, then the deletion and the Inbox.
    s = untilScreen(alice, [&](const json& j) { return control(j, "more").is_object(); });
    click(control(s, "more"));
    click(restingControl(alice, "teamDeleteButton"));
    json primary = restingControl(alice, "team_deletion_primary_action");
    EXPECT_FALSE(primary.value("enabled", true)) << "Delete team waits for the tick";
    shot(alice, "team-delete-dialog");
    click(restingControl(alice, "team_deletion_checkbox"));
    until([&] { return ok(alice, {{"method", "controlRect"}, {"name", "team_deletion_primary_action"}}).value("enabled", false); });
    shot(alice, "team-delete-dialog-ticked");
    click(restingControl(alice, "team_deletion_primary_action"));
    EXPECT_TRUE(snackbarShown(alice, "You successfully deleted Acme")) << json(snackbars(alice)).dump();
    EXPECT_TRUE(until([&] { return screen(alice).value("route", std::string()) == "/inbox"; }));
    EXPECT_TRUE(until([&] { return countOf(teamPushes(), "deleted") >= 1; })) << json(teamPushes()).dump();

    // A team nobody has: empty while the first synchronisation runs, then its error page.
    ok(alice, {{"method", "replaceRoute"}, {"path", "/team/" + newId()}});
    s = untilScreen(alice, [&](const json& j) { return page(j).value("state", std::string()) == "teamNotFound"; }, 60000);
    EXPECT_EQ(page(s).value("view", std::string()), "teamNotFound") << s.dump();
    // The window is titled after the error page, as after every page.
    EXPECT_EQ(s.value("title", std::string()), "Quillane | This team does not exist") << s.dump();
    shot(alice, "team-not-found");
}

// The error pages of a team that exists: Bob, only invited, sees "no access" on his device; the
// team's space hidden from the spaces menu hides the page and shown again brings it back. Cut
// off from the stand-in, inviting Carol says that Alice seems to be offline and sends nothing.
TEST_F(TeamPageAcrossProcesses, NoAccessTheHiddenSpaceAndAnOfflineInvitation) {
    const std::string carolId = registeredAccount(QStringLiteral("carol@example.com"), "Carol", "Cole");
    ASSERT_FALSE(carolId.empty());
    auto acme = acmeOfAlice();
    auto& alice = acme.alice;
    auto& bob = acme.bob;
    auto& bobId = acme.bobId;
    auto& window = acme.window;
    auto& bobWindow = acme.bobWindow;
    auto& teamId = acme.teamId;
    ASSERT_FALSE(HasFailure());
    const auto invite = [&](const std::string& address, const std::string& userId) {
        json s = untilScreen(alice, [&](const json& j) { return control(j, "invite").is_object(); });
        click(control(s, "invite"));
        ASSERT_TRUE(restingControl(alice, "inviteSearchField").value("shown", false));
        until([&] { return restingControl(alice, "inviteSearchField").value("focused", false); });
        type(window, QString::fromStdString(address));
        ASSERT_TRUE(restingControl(alice, "inviteResult:" + userId).value("shown", false)) << alice.log().toStdString();
        keys(window, "Return");
    };

    // Bob invited: the team reaches his device, where he is no member yet.
    invite("bob@example.com", bobId);
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(until([&] { return countOf(teamPushes(), "memberInvited") >= 1; })) << json(teamPushes()).dump();
    keys(window, "Escape");
    keys(window, "Escape");
    ok(bob, {{"method", "replaceRoute"}, {"path", "/team/" + teamId}});
    json s = untilScreen(bob, [&](const json& j) { return page(j).value("state", std::string()) == "userNotMember"; }, 60000);
    EXPECT_EQ(page(s).value("view", std::string()), "teamNoAccess") << s.dump();
    EXPECT_EQ(s.value("title", std::string()), "Quillane | This team is not available") << s.dump();
    if (!qEnvironmentVariable("QUILLANE_E2E_SHOTS").isEmpty()) {
        // Bob's window in view for its grab, then out of the way again.
        bringToFront(bobWindow);
        takeAppearance(bob);
        untilScreen(bob, [&](const json& j) { return page(j).value("state", std::string()) == "userNotMember"; });
        grab(bob, QStringLiteral("team-no-access-") + qEnvironmentVariable("QUILLANE_E2E_APPEARANCE", QStringLiteral("light")));
        putAside(bobWindow);
        bringToFront(window);
    }

    // The team's space hidden in the spaces menu: the page says so; shown again, the team.
    const std::string teamList = newId();
    ok(alice, {{"method", "createDocument"}, {"documentId", teamList}, {"title", "Roadmap"}, {"teamId", teamId}});
    click(restingControl(alice, "com.quillane.toolbar.settings_page_button"));
    const std::string toggle = "spaceToggle:" + teamId;
    click(restingControl(alice, toggle));
    s = untilScreen(alice, [&](const json& j) { return page(j).value("state", std::string()) == "spaceDisabled"; });
    EXPECT_EQ(page(s).value("view", std::string()), "teamSpaceDisabled") << s.dump();
    EXPECT_EQ(s.value("title", std::string()), "Quillane | This team is hidden") << s.dump();
    keys(window, "Escape");
    EXPECT_TRUE(until([&] { return !ok(alice, {{"method", "controlRect"}, {"name", "sidebarMenuPopover"}}).value("shown", true); }));
    shot(alice, "team-hidden");
    // The team's list is hidden with it: its page names the team and titles the window.
    ok(alice, {{"method", "replaceRoute"}, {"path", "/lists/" + teamList}});
    json hidden;
    EXPECT_TRUE(until([&] {
        hidden = ok(alice, {{"method", "controlRect"}, {"name", "documentSpaceDisabledIndicator"}});
        return hidden.value("subtitle", std::string()) == "Toggle Acme on to see list content";
    }, 60000)) << hidden.dump();
    EXPECT_EQ(hidden.value("text", std::string()), "This list is hidden") << hidden.dump();
    EXPECT_TRUE(until([&] { return screen(alice).value("title", std::string()) == "Quillane | This list is hidden"; })) << screen(alice).dump();
    shot(alice, "team-list-hidden");
    ok(alice, {{"method", "replaceRoute"}, {"path", "/team/" + teamId + "?members"}});
    untilScreen(alice, [&](const json& j) { return page(j).value("state", std::string()) == "spaceDisabled"; });
    click(restingControl(alice, "com.quillane.toolbar.settings_page_button"));
    click(restingControl(alice, toggle));
    s = untilScreen(alice, [&](const json& j) { return page(j).value("state", std::string()) == "ok"; });
    EXPECT_EQ(page(s).value("view", std::string()), "teamContent") << s.dump();
    keys(window, "Escape");
    EXPECT_TRUE(until([&] { return !ok(alice, {{"method", "controlRect"}, {"name", "sidebarMenuPopover"}}).value("shown", true); }));

    // Offline: Carol, found by her address, is not invited, and the message says why.
    const int invitedBefore = countOf(teamPushes(), "memberInvited");
    ASSERT_EQ(server_.control("refuse-connects", {{"count", 1000000}}).status, 200);
    ASSERT_EQ(server_.control("drop", {{"userId", userId_}}).status, 200);
    ASSERT_TRUE(until([&] { return command(alice, {{"method", "shell"}}).value("shell", json::object()).value("offline", false); }, 30000));
    invite("carol@example.com", carolId);
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(snackbarShown(alice, "It seems you are offline. Please try again once you are online again.")) << json(snackbars(alice)).dump() << alice.log().right(6000).toStdString();
    shot(alice, "team-invite-offline");
    EXPECT_EQ(countOf(teamPushes(), "memberInvited"), invitedBefore) << "nothing sent: " << json(teamPushes()).dump();
    EXPECT_FALSE(memberOf(screen(alice), carolId).contains("id")) << "Carol is no member";
    ASSERT_EQ(server_.control("reset").status, 200);
}

// The team's settings in the side pane: "Customize team" with the cover choice, whose photo
// search ("Search Unsplash") takes the keyboard in its field and picks a library photo that
// becomes the cover behind the card; a choice the server refuses says so and leaves the cover.
TEST_F(TeamPageAcrossProcesses, TheSettingsPhotoSearchChangesTheCover) {
    Device& alice = firstDeviceOfAlice(QStringLiteral("A"));
    ASSERT_FALSE(HasFailure());
    takeAppearance(alice);
    const QString window = windowOf(alice);
    ASSERT_FALSE(window.isEmpty());
    xdotool(xvfb_.display(), {"windowfocus", "--sync", window});
    const std::string teamId = createdTeam(alice, window, "Acme");
    ASSERT_FALSE(HasFailure());
    const json cover = restingControl(alice, "sideWindowPaneCover");
    ASSERT_TRUE(cover.value("shown", false)) << alice.log().toStdString();
    hover(cover);
    click(restingControl(alice, "pageSettingsButton"));
    ASSERT_TRUE(restingControl(alice, "teamPageSettings").value("shown", false)) << "the side pane shows the team's settings";
    json s = untilScreen(alice, [&](const json& j) { return page(j).contains("settings"); });
    ASSERT_EQ(settingsOf(s).value("title", std::string()), "Customize team") << s.dump();
    ASSERT_TRUE(restingControl(alice, "teamCoverImageSelector").value("shown", false));
    shot(alice, "team-settings");
    click(restingControl(alice, "imageSearchButton"));
    s = untilScreen(alice, [&](const json& j) { return settingsOf(j).value("search", false); });
    EXPECT_EQ(settingsOf(s).value("title", std::string()), "Search Unsplash") << s.dump();
    // The search's field has the keyboard: the term is typed at once.
    EXPECT_TRUE(until([&] { return ok(alice, {{"method", "focus"}}).value("path", json::array()).dump().find("teamImageSearch") != std::string::npos; }, 10000))
        << ok(alice, {{"method", "focus"}}).dump();
    // The side pane's Done button stands clear of the search's field.
    const json done = restingControl(alice, "pageSettingsDoneButton");
    const json field = restingControl(alice, "imageSearchField");
    EXPECT_LE(done.value("y", 0) + done.value("height", 0), field.value("y", 0)) << done.dump() << field.dump();
    type(window, "sea");
    s = untilScreen(alice, [&](const json& j) { return !settingsOf(j).value("photos", json::array()).empty(); }, 30000);
    ASSERT_FALSE(settingsOf(s)["photos"].empty()) << s.dump();
    shot(alice, "team-settings-search");
    const std::string before = s.value("hero", std::string());
    const std::string photo = settingsOf(s)["photos"][0].value("id", std::string());
    // Refused once by the server: the error snackbar, and the cover stays.
    ASSERT_EQ(server_.control("rest-fault", {{"path", "/teams/unsplash-cover-image/" + teamId}, {"method", "PUT"}, {"status", 500}}).status, 200);
    click(settingsOf(s)["photos"][0]["rect"]);
    json snackbars;
    EXPECT_TRUE(until([&] {
        snackbars = ok(alice, {{"method", "snackbars"}});
        return snackbars.value("messages", json::array()).dump().find("Oops! There was an error selecting the image.") != std::string::npos;
    })) << snackbars.dump() << alice.log().toStdString();
    shot(alice, "team-settings-search-refused");
    EXPECT_EQ(screen(alice).value("hero", std::string()), before);
    // Chosen again, it is the cover.
    click(settingsOf(s)["photos"][0]["rect"]);
    s = untilScreen(alice, [&](const json& j) { return j["hero"].is_string() && j["hero"].get<std::string>() != before; }, 30000);
    EXPECT_NE(s.value("hero", std::string()), before) << "the picked photo is the cover behind the card: " << s.dump();
    EXPECT_NE(s.value("hero", std::string()).find(photo), std::string::npos) << photo << " " << s.dump();
}

// A popover belongs to its page: a press beside the member search (More, a tab) closes it and
// does what it pressed; a route that covers the page (Ctrl+1, the Inbox) closes the search and a
// list's Share popover, and the next team's search starts empty and finds Bob. After each step
// the keyboard is where the step leaves it.
TEST_F(TeamPageAcrossProcesses, APopoverBelongsToItsPageAndAPressBesideTheSearchDoesWhatItPressed) {
    auto acme = acmeOfAlice();
    auto& alice = acme.alice;
    auto& bobId = acme.bobId;
    auto& window = acme.window;
    ASSERT_FALSE(HasFailure());
    const auto focusPath = [&] { return ok(alice, {{"method", "focus"}}).value("path", json::array()).dump(); };
    const auto shown = [&](const std::string& name) { return ok(alice, {{"method", "controlRect"}, {"name", name}}).value("shown", false); };
    json s = untilScreen(alice, [&](const json& j) { return control(j, "invite").is_object() && control(j, "more").is_object(); });
    // The member search open with `term` typed into it.
    const auto search = [&](const std::string& term) {
        click(control(s, "invite"));
        ASSERT_TRUE(until([&] { return restingControl(alice, "inviteSearchField").value("focused", false); })) << focusPath();
        type(window, QString::fromStdString(term));
        ASSERT_TRUE(until([&] { return page(screen(alice))["search"].value("term", std::string()) == term; })) << screen(alice).dump();
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        std::function<bool()> done;
        // Where the keyboard is once it is done (a name on its focus path), and where not.
        std::string focusIn, focusNotIn;
    };
    const std::vector<Step> steps = {
        {"a press on More: the search closes and the menu opens", [&] { click(control(s, "more")); },
         [&] { return shown("teamDeleteButton") && !shown("inviteSearchField"); }, "teamPageMorePopover", "inviteTeamMembersPopover"},
        {"Escape closes the menu", [&] { keys(window, "Escape"); }, [&] { return !shown("teamDeleteButton"); }, "quillaneApp", "kit_OverlayHost"},
        {"a press on Lists: the search closes and the tab shows",
         [&] {
             search("zz");
             click(control(s, "tabs")[1]);
         },
         [&] { return page(screen(alice)).value("tab", json()) == json("sharedLists") && !shown("inviteSearchField"); }, "routePage:/team/", "kit_OverlayHost"},
        {"Ctrl+1 covers the page with the Inbox: the search closes",
         [&] {
             click(control(s, "tabs")[2]);
             ASSERT_TRUE(until([&] { return page(screen(alice)).value("tab", json()) == json("members"); }));
             search("bob@example.com");
             keys(window, "ctrl+1");
         },
         [&] {
             const std::string route = screen(alice).value("route", std::string());
             return route.size() > 6 && route.substr(route.size() - 6) == "/inbox" && !shown("inviteSearchField");
         },
         "quillaneApp", "routePage:/team/"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        ASSERT_FALSE(HasFailure());
        EXPECT_TRUE(until(step.done)) << screen(alice).dump();
        EXPECT_TRUE(until([&] {
            const std::string path = focusPath();
            return path.find(step.focusIn) != std::string::npos && path.find(step.focusNotIn) == std::string::npos;
        })) << focusPath();
    }

    // The next team's search starts empty and finds Bob by his address.
    createdTeam(alice, window, "Beta");
    ASSERT_FALSE(HasFailure());
    s = untilScreen(alice, [&](const json& j) { return page(j).value("name", std::string()) == "Beta" && control(j, "invite").is_object(); });
    click(control(s, "invite"));
    ASSERT_TRUE(until([&] { return restingControl(alice, "inviteSearchField").value("focused", false); })) << focusPath();
    EXPECT_EQ(page(screen(alice))["search"].value("term", std::string("?")), "") << "nothing carried over";
    type(window, "bob@example.com");
    EXPECT_TRUE(restingControl(alice, "inviteResult:" + bobId).value("shown", false)) << screen(alice).dump();
    keys(window, "Escape");
    keys(window, "Escape");
    EXPECT_TRUE(until([&] { return !shown("inviteSearchField"); }));

    // A list's Share popover closes with its page too.
    const std::string list = newId();
    ok(alice, {{"method", "createDocument"}, {"documentId", list}, {"title", "Trip"}});
    ok(alice, {{"method", "replaceRoute"}, {"path", "/lists/" + list}});
    click(restingControl(alice, "documentShareButton", 60000));
    ASSERT_TRUE(until([&] { return ok(alice, {{"method", "controlRect"}, {"name", "shareDocumentPopover"}}).value("focused", false); })) << focusPath();
    keys(window, "ctrl+1");
    EXPECT_TRUE(until([&] { return screen(alice).value("route", std::string()) == "/lists/" + list + "/inbox" && !shown("shareDocumentPopover"); }))
        << screen(alice).dump();
    EXPECT_TRUE(until([&] { return focusPath().find("kit_OverlayHost") == std::string::npos; })) << focusPath();
}

}  // namespace
}  // namespace quillane::host::e2e

