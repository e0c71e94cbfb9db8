// The sidebar's view model over the real sidebar store and use cases (their events applied
// locally), with the lists' rows, tree, teams and settings fed by subjects.
#include "ui/quillane/ui/sidebar/sidebar_view_model.h"

#include "kit/async/exception.h"
#include "kit/async/wait.h"
#include "ui/quillane/ui/sidebar/testing/sidebar_fixture.h"

#include <gtest/gtest.h>

namespace quillane::testing {
namespace {

// Googletest makes a new object of this for each test, so what one test feeds in or records does
// not reach the next.
struct SidebarViewModelTest : ::testing::Test, SidebarFixture {};

// Each group fed in below stands for one rule, and the groups come out in the same order, so the
// checks go by index.
TEST_F(SidebarViewModelTest, GroupsShowLoadedListsWithDeprecatedPagesReplacedAndSpacesHidden) {
    auto& vm = start();
    // T stands in two groups, and "missing" is given no row below, once inside a section and once
    // as a standalone list.
    setGroups({{Id::topItems(),
                {page(SidebarPageType::inbox), page(SidebarPageType::messages), page(SidebarPageType::sent), page(SidebarPageType::completed),
                 page(SidebarPageType::today)}},
               {Id::topItems(), {page(SidebarPageType::messages), page(SidebarPageType::updates)}},
               {Id::custom("s1"), {doc("A"), doc("T"), doc("missing")}, false, QString("Work")},
               {Id::custom("s2"), {doc("T")}},
               {Id::custom("empty"), {}},
               {Id::standaloneList(), {doc("P")}},
               {Id::standaloneList(), {doc("missing")}}});
    // T belongs to team t1 and the other rows to the personal space, which is what the hiding
    // checks further down rest on.
    feed(chains({{"A", "A1"}, {"T"}, {"P"}}), {row("A", "Alpha"), row("A1", "Alpha one"), row("T", "Team list", OwnerType::team, "t1"), row("P", "Plans")});
    // The ids come chain by chain with a parent before its sublist; "missing" stands in no chain
    // and so is not watched.
    EXPECT_EQ(watchedIds, (QStringList{"A", "A1", "T", "P"})) << "rows are watched for the tree's lists";

    const auto& groups = vm.sidebarGroups();
    ASSERT_EQ(groups.size(), 7u);
    // Reduces a group to its identifiers, so that order and membership are compared apart from
    // expansion and hiding.
    auto types = [](const SidebarGroupModel& g) {
        std::vector<SidebarItem> items;
        for (const auto& i : g.items) items.push_back(i.identifier);
        return items;
    };
    // The messages page turns into the updates page at its own place, between inbox and today,
    // while sent and completed drop out.
    EXPECT_EQ(types(groups[0]), (std::vector<SidebarItem>{page(SidebarPageType::inbox), page(SidebarPageType::updates), page(SidebarPageType::today)}));
    EXPECT_EQ(types(groups[1]), (std::vector<SidebarItem>{page(SidebarPageType::updates)})) << "with an updates page the messages page goes";
    EXPECT_EQ(types(groups[2]), (std::vector<SidebarItem>{doc("A"), doc("T")})) << "a list without a row is left out";
    EXPECT_EQ(groups[2].title, QString("Work"));
    EXPECT_FALSE(groups[2].isExpanded);
    // A has the sublist A1 and starts expanded; T has no sublist, so there is nothing to expand.
    EXPECT_EQ(groups[2].items[0].expansion, TreeNodeExpansion::expanded);
    EXPECT_EQ(groups[2].items[1].expansion, TreeNodeExpansion::nonExpandable);
    // A section's record carries its own id and a standalone list's the document id. Top items
    // give no record, while a section without lists keeps one.
    EXPECT_EQ(vm.customSidebarGroups(),
              (std::vector<CustomSidebarGroupRecord>{{Id::custom("s1"), "s1"}, {Id::custom("s2"), "s2"}, {Id::custom("empty"), "empty"}, {Id::standaloneList(), "P"}}))
        << "a standalone list without a row gives no record";
    EXPECT_EQ(vm.getSublistIds("A"), QStringList{"A1"});

    // The collapse travels through the store as an event, so the posted work has to run before the
    // groups are read again.
    vm.setItemCollapsed(true, doc("A"));
    drain();
    EXPECT_EQ(vm.sidebarGroups()[2].items[0].expansion, TreeNodeExpansion::collapsed);

    // Here auto drops the reference and copies the groups. The earlier reference `groups` is not
    // used past this point; later checks call sidebarGroups() anew.
    const auto before = vm.sidebarGroups();
    // The set fed here names the spaces that are switched off, t1 being the one T belongs to.
    spaces.add({"t1"});
    drain();
    // The section still has A from the personal space to show, so only its item T is hidden.
    EXPECT_FALSE(vm.sidebarGroups()[2].isHidden);
    EXPECT_TRUE(vm.sidebarGroups()[2].items[1].isHidden);
    EXPECT_TRUE(vm.sidebarGroups()[3].isHidden) << "every list of the group is in a disabled space";
    EXPECT_FALSE(vm.sidebarGroups()[4].isHidden) << "an empty group is not hidden";
    EXPECT_FALSE(before[3].isHidden) << "the snapshot read before is not changed in place";
    // The new set replaces the one before instead of adding to it: t1 is on again, so T shows
    // while A goes.
    spaces.add({"personal_space"});
    drain();
    EXPECT_TRUE(vm.sidebarGroups()[2].items[0].isHidden);
    EXPECT_FALSE(vm.sidebarGroups()[2].items[1].isHidden);
}

// A list is recorded when the route moves on from it, so the expectations run one step behind the
// routes.
TEST_F(SidebarViewModelTest, RecentRecordsListsOnLeavingAndShowsThreeAtMost) {
    auto& vm = start();
    setGroups({{Id::topItems(), {page(SidebarPageType::inbox)}}, {Id::lastViewed(), {}, true}});
    // Five lists, so that more are left than Recent has places for.
    feed(chains({{"A"}, {"B"}, {"C"}, {"D"}, {"E"}}), {row("A", "A"), row("B", "B"), row("C", "C"), row("D", "D"), row("E", "E")});
    // Drains after the route change, so that what leaving the list recorded has arrived before
    // Recent is read.
    auto go = [&](const char* path) {
        kit::router::RouteData data;
        data.path = path;
        vm.onRouteChanged(data);
        drain();
    };
    // Gives an empty list both when Recent is absent and when it has no items; where the
    // difference counts, the test asks lastViewed() itself.
    auto recent = [&] {
        QStringList ids;
        if (vm.lastViewed())
            for (const auto& item : vm.lastViewed()->items) ids << *item.identifier.documentId();
        return ids;
    };
    EXPECT_FALSE(vm.lastViewed()) << "nothing viewed yet";
    go("/lists/A");
    EXPECT_TRUE(recent().isEmpty()) << "opening a list does not record it";
    go("/lists/B");
    EXPECT_EQ(recent(), QStringList{"A"});
    go("/all-lists");
    EXPECT_EQ(recent(), QStringList{"A"}) << "the All lists page keeps B current";
    EXPECT_EQ(vm.currentDocumentId(), QString("B"));
    go("/sidebar/lists");
    EXPECT_EQ(vm.currentDocumentId(), QString("B")) << "a lists path without an id changes nothing";
    // Only now is B left, so it is recorded, in front of A.
    go("/inbox");
    EXPECT_EQ(recent(), (QStringList{"B", "A"}));
    // Opened from Recent: neither that list nor the next one is recorded for it.
    vm.setUserOpenedRecentListId(QString("A"));
    go("/lists/A");
    // Moving on from A to C also clears the mark set above, so C is recorded in the usual way once
    // D opens.
    go("/lists/C");
    EXPECT_FALSE(vm.userOpenedRecentListId());
    go("/lists/D");
    go("/lists/E");
    go("/today");
    // C, D and E were each recorded as the next route opened, and with three places B and A have
    // dropped out.
    EXPECT_EQ(recent(), (QStringList{"E", "D", "C"})) << "three at most, the last left first";
    EXPECT_FALSE(vm.lastViewed()->isExpanded);
    EXPECT_EQ(vm.lastViewed()->title, QString("Recent"));
    EXPECT_TRUE(vm.lastViewed()->isMutable);
    EXPECT_EQ(vm.lastViewed()->items[0].expansion, TreeNodeExpansion::nonExpandable);
    // No drain stands between this call and the check: the flag takes effect at once.
    vm.setLastViewedIsExpanded(true);
    EXPECT_TRUE(vm.lastViewed()->isExpanded);
    AccountSettings off;
    off.lastViewedListsEnabled = false;
    settings.add(off);
    drain();
    EXPECT_FALSE(vm.lastViewed()) << "switched off in the account's settings";
    // Takes the switched-off settings away again, so that the next check turns on the spaces
    // alone.
    settings.add(std::nullopt);
    drain();
    // The viewed lists belong to the personal space. With it off, Recent is gone as a whole
    // instead of standing there empty.
    spaces.add({"personal_space"});
    drain();
    EXPECT_FALSE(vm.lastViewed()) << "no visible list left";
}

// A route from a link can name an id of any length and form: Recent records, and so stores and
// sends, only ids of an id's form.
TEST_F(SidebarViewModelTest, RecentRecordsNoIdOfAnotherForm) {
    QStringList recorded;
    // A copy of the function, not a reference: the wrapper assigned below would otherwise call
    // itself.
    const auto add = collaborators.addDocumentToLastViewedGroup;
    // Put in place before start(), so the view model works with the wrapper from its first route.
    // The id is noted before it is moved on, and the real function still runs.
    collaborators.addDocumentToLastViewedGroup = [&recorded, add](QString id) {
        recorded << id;
        return add(std::move(id));
    };
    auto& vm = start();
    setGroups({{Id::topItems(), {page(SidebarPageType::inbox)}}, {Id::lastViewed(), {}, true}});
    feed(chains({{"A"}}), {row("A", "A")});
    // Each list is left by the route after it, so the closing /inbox gives the last odd id its
    // chance to be recorded too. The second id is 1 << 20, or 1048576, characters long.
    for (const QString& path : {QStringLiteral("/lists/A"), QStringLiteral("/lists/") + QString(1 << 20, QLatin1Char('a')),
                                QStringLiteral("/lists/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa~"), QStringLiteral("/lists/<b>x</b>"), QStringLiteral("/inbox")}) {
        kit::router::RouteData data;
        data.path = path;
        vm.onRouteChanged(data);
        drain();
    }
    EXPECT_EQ(recorded, QStringList{"A"});
}

TEST_F(SidebarViewModelTest, SettingsButtonPutsThePersonalSpaceFourthAmongMoreThanFive) {
    auto& vm = start();
    user.add(UserStub{.userId = QString("me"), .displayName = QString("Alice")});
    // Feeds the given number of teams with the personal space switched off, then returns the space
    // ids in the order the button shows them.
    auto order = [&](int teamCount) {
        std::vector<TeamModel> list;
        for (int i = 0; i < teamCount; ++i) list.push_back(team(QString::number(i)));
        teams.add(list);
        spaces.add({"personal_space"});
        drain();
        QStringList ids;
        for (const auto& m : vm.getModelsForSettingsButton()) ids << m.spaceId;
        return ids;
    };
    // Six teams and the personal space make seven entries, so it stands fourth although it is off.
    // Four teams make five entries, not more than five, and there it goes last.
    EXPECT_EQ(order(6), (QStringList{"0", "1", "2", "personal_space", "3", "4", "5"}));
    EXPECT_EQ(order(4), (QStringList{"0", "1", "2", "3", "personal_space"}));
    const auto models = vm.getModelsForSettingsButton();
    // The models are those of the last order(4) call, where the personal space stands at the back.
    // It carries the user's own stub, while a team's stub is made of the team's id and name.
    EXPECT_FALSE(models.back().enabled);
    EXPECT_EQ(models.back().userStub.displayName, QString("Alice"));
    EXPECT_EQ(models.front().userStub, (UserStub{.userId = QString("0"), .displayName = QString("Team 0")}));
    spaces.add({});
    drain();
    EXPECT_EQ(vm.getModelsForSettingsButton().front().spaceId, QString("personal_space")) << "between equal states the personal space first";
}

TEST_F(SidebarViewModelTest, NewListsGetTheirOwnerOrAreRefusedWithoutOne) {
    auto& vm = start();
    setGroups({{Id::topItems(), {}}, {Id::custom("s1"), {}}});
    teams.add({team("t1"), team("t2")});
    // With the personal space and t2 off, t1 is the one place left, so nobody has to be asked.
    spaces.add({"personal_space", "t2"});
    drain();
    EXPECT_FALSE(vm.shouldSelectOwnerForNewDocument());
    EXPECT_EQ(kit::runPostedUntilDone(vm.createNewDocument(QString("s1"))), QString("new-list"));
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0], DocumentOwner::effective(Owner{"t1", OwnerType::team})) << "the only team that is on";
    // The task's result is the new id; the list's place in the section is read from the store
    // after a further drain.
    drain();
    EXPECT_EQ(SidebarGroupsExtension::getCustomGroupById(stored(), "s1").items, std::vector<SidebarItem>{doc("new-list")});

    // Now t1 and t2 are both on and the personal space is off: the owner is ambiguous, and a call
    // that names no team has to fail.
    spaces.add({"personal_space"});
    drain();
    EXPECT_TRUE(vm.shouldSelectOwnerForNewDocument());
    EXPECT_EQ(vm.selectableOwners().size(), 2u);
    EXPECT_EQ(vm.hiddenSpacesCount(), 1);
    EXPECT_THROW(kit::runPostedUntilDone(vm.createNewDocument()), kit::StateError);
    EXPECT_EQ(kit::runPostedUntilDone(vm.createNewDocument(std::nullopt, QString("t2"))), QString("new-list"));
    EXPECT_EQ(created.size(), 2u) << "the refused call created nothing";
    // With the personal space on again the list goes to the account itself, though two teams could
    // take it as well.
    spaces.add({});
    drain();
    kit::runPostedUntilDone(vm.createNewDocument());
    EXPECT_EQ(created.back(), DocumentOwner::effective(Owner{"me", OwnerType::account}));
    drain();
    EXPECT_EQ(stored()[0].identifier, Id::standaloneList()) << "without a section the new list stands first on its own";

    // A second view model over the same collaborators, now without an account: there is no owner
    // to fall back on, so creating is refused.
    accountId.reset();
    auto signedOut = std::make_unique<SidebarViewModel>(collaborators);
    signedOut->initialize();
    EXPECT_THROW(kit::runPostedUntilDone(signedOut->createNewDocument()), kit::StateError);
}

TEST_F(SidebarViewModelTest, SublistMovesAreCheckedForCyclesAndDepth) {
    auto& vm = start();
    // An 8-deep chain c0..c7; d has one level of sublists, e two.
    QStringList chain;
    for (int i = 0; i < 8; ++i) chain << QString("c%1").arg(i);
    std::vector<Document> documents;
    for (const auto& id : chain + QStringList{"d", "d1", "e", "e1", "e2"}) documents.push_back(row(id, id));
    feed(chains({chain, {"d", "d1"}, {"e", "e1", "e2"}}), documents);

    // `reason` is what the view model is to report, and empty where the move is allowed and
    // nothing may be reported.
    struct Case {
        QString parent, list;
        bool valid;
        std::optional<IllegalSublistMoveReason> reason;
    };
    // The limit is 10 levels. c7 is the 8th, so d with its one level below ends at 10 and fits,
    // while e with two below would end at 11. Under c6, the 7th, e ends at 10 and fits.
    const Case cases[] = {
        {"c7", "d", true, std::nullopt},
        {"c7", "e", false, IllegalSublistMoveReason::tooDeep},
        {"c6", "e", true, std::nullopt},
        {"c3", "c3", false, IllegalSublistMoveReason::toItself},
        {"c5", "c1", false, IllegalSublistMoveReason::toDescendant},
    };
    for (const auto& c : cases) {
        // Refusals pile up over calls, so they are cleared for each case; otherwise front() would
        // give an earlier case's reason.
        refusals.clear();
        EXPECT_EQ(vm.validateAddingSublist(c.parent, c.list), c.valid) << c.parent.toStdString() << " <- " << c.list.toStdString();
        EXPECT_EQ(refusals.empty() ? std::nullopt : std::optional(refusals.front()), c.reason) << c.list.toStdString();
        EXPECT_LE(refusals.size(), 1u) << "reported once";
    }
    // Without a parent the list moves to the top level, where c3 and the four lists below it make
    // only 5 levels.
    EXPECT_TRUE(vm.validateAddingSublist(std::nullopt, "c3"));
    EXPECT_EQ(illegalSublistMoveMessage(IllegalSublistMoveReason::tooDeep), QString("At the moment it's not possible to nest more than 10 lists"));

    // The move runs the same check by itself: e under c7 is too deep, and it is reported once,
    // with no separate call to validate it.
    refusals.clear();
    vm.moveDocumentToParentDocument("e", QString("c7"), SidebarDocumentSource::group(Id::standaloneList()));
    drain();
    EXPECT_TRUE(sublistMoves.empty()) << "a refused move changes nothing";
    EXPECT_EQ(refusals.size(), 1u);
}

TEST_F(SidebarViewModelTest, MoveDocumentDispatchesOnTheKindOfAfter) {
    auto& vm = start();
    setGroups({{Id::topItems(), {}}, {Id::standaloneList(), {doc("X")}}, {Id::standaloneList(), {doc("Y")}}, {Id::custom("s1"), {doc("Z")}}});
    feed(chains({{"X", "X1"}, {"Y", "Y1"}, {"Z"}}), {row("X", "X"), row("X1", "X1"), row("Y", "Y"), row("Y1", "Y1"), row("Z", "Z")});
    // X stays expanded and Y is collapsed, so the same kind of anchor leads to different places
    // for the two further down.
    vm.setItemCollapsed(true, doc("Y"));
    drain();
    const auto fromZ = SidebarDocumentSource::group(Id::custom("s1"));
    const auto fromSublist = SidebarDocumentSource::sublist();

    // Four kinds of "after" in turn: a section's id, a page, a list's row, and none at all, which
    // means first.
    vm.moveDocument("Z", fromZ, QString("s9"), Id::custom("ignored"));
    vm.moveDocument("Z", fromZ, page(SidebarPageType::inbox));
    vm.moveDocument("Z", fromZ, SidebarItemDocumentAnchor{{"Y"}, false}, Id::custom("s1"));
    vm.moveDocument("X1", fromSublist, std::monostate{}, Id::custom("s1"));
    drain();
    // The second value is the group moved to and the third the one moved from. After a section's
    // id the target group passed in is dropped, so "ignored" does not turn up; X1 comes from a
    // sublist and has no source group.
    EXPECT_EQ(moves, (std::vector<MoveCall>{
                         {doc("Z"), std::nullopt, Id::custom("s1"), std::nullopt, QString("s9")},
                         {doc("Z"), std::nullopt, Id::custom("s1"), page(SidebarPageType::inbox), QString("inbox")},
                         {doc("Z"), Id::custom("s1"), Id::custom("s1"), doc("Y"), QString("Y")},
                         {doc("X1"), Id::custom("s1"), std::nullopt, std::nullopt, std::nullopt},
                     }));
    EXPECT_EQ(sublistMoves, (std::vector<SublistCall>{{"X1", std::nullopt, std::nullopt}})) << "a sublist dragged out is detached from its parent";

    // Clears the detached X1, so that only the three moves below are compared.
    sublistMoves.clear();
    vm.moveDocument("Z", fromZ, SidebarItemDocumentAnchor{{"X"}, true});   // expanded: first sublist of X
    vm.moveDocument("Z", fromZ, SidebarItemDocumentAnchor{{"Y"}, true});   // collapsed: after Y, at the top level
    vm.moveDocument("Z", fromZ, SidebarItemDocumentAnchor{{"X1"}, true});  // a sublist row: its next sibling
    drain();
    // The first place under X is told by its present first sublist: above X1. A parent of nullopt
    // means the top level.
    EXPECT_EQ(sublistMoves, (std::vector<SublistCall>{{"Z", QString("X"), AddSublistAnchor::aboveSublist("X1")},
                                                      {"Z", std::nullopt, AddSublistAnchor::belowSublist("Y")},
                                                      {"Z", QString("X"), AddSublistAnchor::belowSublist("X1")}}));
    EXPECT_EQ(unstarred.size(), 3u) << "each row dragged out of its group leaves it";
    // The pair names the list and the group it left.
    EXPECT_EQ(unstarred.front(), (std::pair<QString, std::optional<Id>>{"Z", Id::custom("s1")}));
}

TEST_F(SidebarViewModelTest, SectionsAreCreatedFirstAndRenamedThroughTheStore) {
    auto& vm = start();
    setGroups({{Id::topItems(), {page(SidebarPageType::inbox)}}, {Id::custom("old"), {}}});
    EXPECT_TRUE(vm.hasSidebarGroups());
    // The id is returned before the store has taken the section in, so it can be kept for the
    // checks after the drain.
    const QString id = vm.createGroup();
    drain();
    // Stops the test here if the sections did not arrive, since front() on an empty vector is
    // undefined.
    ASSERT_GE(vm.customSidebarGroups().size(), 2u);
    EXPECT_EQ(vm.customSidebarGroups().front().id, id) << "a new section stands first";
    kit::runPostedUntilDone(vm.renameGroup(id, "Work"));
    drain();
    EXPECT_EQ(vm.groupForIdentifier(Id::custom(id))->title, QString("Work"));
    // The title was "Work" before, so the empty one has to replace something.
    kit::runPostedUntilDone(vm.renameGroup(id, ""));
    drain();
    EXPECT_EQ(vm.groupForIdentifier(Id::custom(id))->title, QString()) << "an empty title is stored empty";

    int notified = 0;
    vm.addListener([&] { ++notified; });
    // The listener is still registered when the view model is disposed of, and the groups fed
    // afterwards must not reach it.
    vm.dispose();
    setGroups({{Id::topItems(), {}}});
    EXPECT_EQ(notified, 0) << "nothing arrives after dispose";
}

}  // namespace
}  // namespace quillane::testing

namespace quillane::testing {
namespace {

// While listeners hear of new rows, the view model tells whether only titles or emoji changed
// (and whose), or something else the sidebar shows.
TEST_F(SidebarViewModelTest, NewRowsTellWhetherOnlyTitlesOrEmojiChanged) {
    start();
    setGroups({{Id::topItems(), {}}, {Id::standaloneList(), {doc("A")}}, {Id::standaloneList(), {doc("B")}}});
    feed(chains({{"A"}, {"B"}}), {row("A", "Alpha"), row("B", "Beta")});
    // An empty optional stands for a change beyond titles and emoji, and a set names the lists
    // whose title or emoji changed. It is read inside the listener because the answer holds only
    // during the notification.
    std::optional<QSet<QString>> heard;
    model->addListener([&] { heard = model->titleOnlyChanges(); });
    auto withEmoji = [](Document d, const QString& emoji) {
        d.emoji = emoji;
        return d;
    };
    auto byAuthor = [](Document d, const QString& author) {
        d.authorId = author;
        return d;
    };
    struct Case {
        const char* name;
        std::vector<Document> rows;
        std::optional<QSet<QString>> expected;
    };
    // Each case is compared with the rows of the case before, so their order matters. The emoji
    // case keeps "Renamed" so that only the emoji differs, the next repeats its rows unchanged,
    // and the author case keeps the team owner.
    const Case cases[] = {
        {"a title", {row("A", "Renamed"), row("B", "Beta")}, QSet<QString>{"A"}},
        {"an emoji", {withEmoji(row("A", "Renamed"), "🍎"), row("B", "Beta")}, QSet<QString>{"A"}},
        {"nothing", {withEmoji(row("A", "Renamed"), "🍎"), row("B", "Beta")}, QSet<QString>{}},
        {"an owner", {withEmoji(row("A", "Renamed"), "🍎"), row("B", "Beta", OwnerType::team, "t1")}, std::nullopt},
        {"an author", {withEmoji(row("A", "Renamed"), "🍎"), byAuthor(row("B", "Beta", OwnerType::team, "t1"), "other")}, std::nullopt},
        {"a list less", {withEmoji(row("A", "Renamed"), "🍎")}, std::nullopt},
    };
    for (const auto& c : cases) {
        // A value no case expects: if the listener were not called, the answer of the case before
        // could otherwise pass for this one's.
        heard = QSet<QString>{"unheard"};
        rows.add(c.rows);
        drain();
        EXPECT_EQ(heard, c.expected) << c.name;
    }
    heard = QSet<QString>{"unheard"};
    // No new rows come here, only a group less, so the answer has to be empty although no title
    // changed.
    setGroups({{Id::topItems(), {}}, {Id::standaloneList(), {doc("A")}}});
    EXPECT_EQ(heard, std::nullopt) << "another change";
    EXPECT_EQ(model->titleOnlyChanges(), std::nullopt) << "only while listeners hear of it";
}

}  // namespace
}  // namespace quillane::testing
