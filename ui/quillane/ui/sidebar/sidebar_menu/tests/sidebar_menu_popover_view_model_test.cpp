/*
 * Exercises the popover's view model and its menu rows through fake sources the test controls.
 * MenuFixture wires subjects and recording lambdas into the model's collaborators, so a test adds
 * teams or disabled spaces, lets the event loop settle and then reads the model or the sets it
 * wrote. Each write is fed back into the disabled-spaces subject, so successive calls build on one
 * another. The fixture has to be started before values are added, and settled after each change
 * that crosses a coroutine.
 */
#include "ui/quillane/ui/sidebar/sidebar_menu/sidebar_menu_popover_view_model.h"
#include "ui/quillane/ui/sidebar/sidebar_menu/sidebar_menu_items.h"

#include "kit/async/publish_subject.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace quillane {
namespace {

// Handling one event can post another, for example when a coroutine resumes and continues, so a
// single pass may stop halfway. Twenty rounds give such chains room to finish without a timed
// wait.
void settle() {
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

TeamModel team(const QString& id) {
    TeamModel t;
    t.id = id;
    t.name = id;
    return t;
}

struct MenuFixture {
    kit::PublishSubject<std::vector<TeamModel>> teams;
    kit::PublishSubject<QSet<QString>> spaces;
    std::map<QString, std::shared_ptr<kit::PublishSubject<QString>>> avatars;
    std::vector<QSet<QString>> written;
    // Read when the model asks for the address, not when the fixture is built, so a test sets it
    // before start().
    std::optional<QString> email;
    // Declared last, so it is destroyed first, while the subjects its collaborators reach through
    // the captured this still exist. That capture also means a fixture must stay where it was
    // built.
    std::unique_ptr<SidebarMenuPopoverViewModel> model;

    MenuFixture() {
        SidebarMenuPopoverViewModel::Collaborators c;
        c.getAccountEmail = [this]() -> QCoro::Task<std::optional<QString>> { co_return email; };
        c.isEmployee = [](const QString& address) { return address.endsWith("@staff.example"); };
        c.watchTeamsForCurrentUser = [this] { return teams.stream(); };
        c.watchDisabledSpaces = [this] { return spaces.stream(); };
        // Records the write and then emits it on the watched subject, so the model hears its own
        // change as it would hear one from storage.
        c.setDisabledSpaces = [this](QStringList ids) -> QCoro::Task<> {
            written.push_back(QSet<QString>(ids.begin(), ids.end()));
            spaces.add(written.back());
            co_return;
        };
        // A subject is made on the first watch for an id, so the size of avatars tells how many
        // different teams have been watched.
        c.watchTeamAvatarUrl = [this](QString id) {
            auto& subject = avatars[id];
            if (!subject) subject = std::make_shared<kit::PublishSubject<QString>>();
            return subject->stream();
        };
        model = std::make_unique<SidebarMenuPopoverViewModel>(std::move(c));
    }
    void start() {
        model->initialize();
        settle();
    }
    // Returns the latest write of the whole test. If this call writes nothing, the result is the
    // set from an earlier call, or an empty one if there was none.
    QSet<QString> disable(const QString& id) {
        model->setSpaceActive(false, id);
        settle();
        return written.empty() ? QSet<QString>{} : written.back();
    }
};

TEST(SidebarMenuPopoverViewModel, DisablingSpacesAlwaysLeavesOneCurrentSpaceOn) {
    MenuFixture f;
    f.start();
    f.model->setSpaceActive(false, "T");
    settle();
    EXPECT_TRUE(f.written.empty()) << "nothing before the disabled set is known";
    EXPECT_FALSE(f.model->isSpaceActive("T"));

    f.teams.add({team("T")});
    f.spaces.add({});
    settle();
    EXPECT_EQ(f.disable("T"), QSet<QString>{"T"});
    // T was already off, so adding the personal space would turn off both spaces. The model drops
    // T from the set, leaving just the space that was asked for.
    EXPECT_EQ(f.disable("personal_space"), QSet<QString>{"personal_space"}) << "T comes back on";
    EXPECT_EQ(f.model->isSpaceActive("T"), true);

    f.teams.add({team("A"), team("B")});
    f.spaces.add({"personal_space", "A"});
    settle();
    // The spaces are A, B and the personal one, with B the last still on. Turning B off brings the
    // personal space back rather than A.
    EXPECT_EQ(f.disable("B"), (QSet<QString>{"A", "B"}));
}

TEST(SidebarMenuPopoverViewModel, IdsOfTeamsLeftDoNotCountAsSpaces) {
    MenuFixture f;
    f.start();
    // "gone" is a team the user has left. Counted as a space, the set after disabling T would
    // hold three ids, not "every space" (two), and T and the personal space would both be off.
    f.teams.add({team("T")});
    f.spaces.add({"gone", "personal_space"});
    settle();
    EXPECT_EQ(f.disable("T"), (QSet<QString>{"gone", "T"})) << "the personal space comes back on, the stale id stays";
    EXPECT_EQ(f.disable("personal_space"), (QSet<QString>{"gone", "personal_space"})) << "T comes back on";

    // Without teams the personal space is the only one: it stays on, and no team is taken.
    MenuFixture alone;
    alone.start();
    alone.teams.add({});
    alone.spaces.add({"gone"});
    settle();
    alone.model->setSpaceActive(false, "personal_space");
    settle();
    EXPECT_TRUE(alone.written.empty());
    EXPECT_EQ(alone.model->isSpaceActive("personal_space"), true);
}

TEST(SidebarMenuPopoverViewModel, StaffFlagAndTeamAvatarsFollowTheirSources) {
    MenuFixture staff;
    staff.email = "ann@staff.example";
    staff.start();
    EXPECT_TRUE(staff.model->showDebugMenuItems());
    MenuFixture other;
    other.email = "bob@example.com";
    other.start();
    EXPECT_FALSE(other.model->showDebugMenuItems());

    other.teams.add({team("A"), team("B")});
    settle();
    // An assertion that stops the test, because indexing avatars with an id never watched would
    // insert a null pointer and the calls below would dereference it.
    ASSERT_EQ(other.avatars.size(), 2u);
    EXPECT_FALSE(other.model->teamAvatarUrl("A"));
    other.avatars["A"]->add("https://img/a.png");
    // No settle() in between: the new address is expected to reach the model during add().
    EXPECT_EQ(other.model->teamAvatarUrl("A"), QString("https://img/a.png"));
    other.teams.add({team("B")});
    settle();
    EXPECT_FALSE(other.avatars["A"]->hasListener()) << "a team no longer present stops its avatar watch";
    other.model->dispose();
    EXPECT_FALSE(other.avatars["B"]->hasListener());
}

// Flattens rows to text so that one comparison checks content, order and divider positions
// together.
QStringList labels(const std::vector<SidebarMenuItem>& items) {
    QStringList result;
    for (const auto& item : items) result << (item.isDivider ? QString("---") : item.label);
    return result;
}

TEST(SidebarMenuItems, RowsByModeTeamsAndStaff) {
    const QStringList general{"Settings", "Integrations", "---", "Help center", "Report an issue", "---", "Get mobile app", "See what's new"};
    MenuFixture none;
    none.start();
    none.teams.add({});
    none.spaces.add({});
    settle();
    EXPECT_EQ(labels(resolveSidebarMenuItems(SidebarMenuPopoverMode::merged, *none.model, {})), (QStringList{"New team", "---"} + general))
        << "no teams: no Personal row and no switches";
    EXPECT_EQ(labels(resolveSidebarMenuItems(SidebarMenuPopoverMode::regularItems, *none.model, {})), general);

    MenuFixture staff;
    staff.email = "ann@staff.example";
    staff.start();
    staff.teams.add({team("Design")});
    staff.spaces.add({"Design"});
    settle();
    std::vector<QString> pushed;
    SidebarMenuActions actions;
    actions.push = [&pushed](const QString& path) { pushed.push_back(path); };
    const auto teamRows = resolveSidebarMenuItems(SidebarMenuPopoverMode::teamItems, *staff.model, actions);
    EXPECT_EQ(labels(teamRows), (QStringList{"Personal", "Design", "New team"}));
    EXPECT_EQ(teamRows[0].toggleSpaceId, QString("personal_space"));
    EXPECT_TRUE(teamRows[0].enabled);
    EXPECT_FALSE(teamRows[1].enabled) << "a disabled space's row";
    EXPECT_TRUE(teamRows[1].showNavigationIndicator);
    // The row of a disabled space still navigates when tapped; this is the first path expected in
    // pushed.
    teamRows[1].onTap();
    const auto merged = resolveSidebarMenuItems(SidebarMenuPopoverMode::merged, *staff.model, actions);
    EXPECT_EQ(labels(merged).mid(labels(merged).size() - 2), (QStringList{"---", "Debug"})) << "staff see Debug last";
    // With one team the merged rows start Personal, Design, New team, divider, which puts Settings
    // at index 4. Another team in the fixture would shift it.
    merged[4].onTap();  // Settings
    merged.back().onTap();
    EXPECT_EQ(pushed, (std::vector<QString>{"/team/Design", "/settings/profile", "/debug"}));
}

}  // namespace
}  // namespace quillane
