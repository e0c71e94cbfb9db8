// Sidebar events applied to the stored record, the record's entry in the preferences and the
// use cases that send the events.
#include "ui/quillane/business_logic/sidebar/sidebar_event_handler.h"
#include "ui/quillane/business_logic/sidebar/sidebar_use_cases.h"

#include "kit/async/exception.h"
#include "kit/async/wait.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"
#include "ui/quillane/business_logic/settings/streaming_preferences.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"
#include "ui/quillane/business_logic/sidebar/testing/applying_sidebar_engine.h"

#include <gtest/gtest.h>

namespace quillane::testing {
namespace {

using Id = SidebarGroupIdentifier;
using Groups = SidebarGroups;

// These shorthands keep the tables below readable. Groups are compared as whole values, so the
// expanded flag and title that each helper sets count as much as the items.
SidebarItem doc(const char* id) { return SidebarItem::document(id); }
SidebarItem page(SidebarPageType type) { return SidebarItem::page(type); }
SidebarGroup top(std::vector<SidebarItem> items) { return {Id::topItems(), std::move(items)}; }
SidebarGroup more(std::vector<SidebarItem> items) { return {Id::more(), std::move(items), false}; }
SidebarGroup last(std::vector<SidebarItem> items) { return {Id::lastViewed(), std::move(items), true}; }
// The title is present but empty. Qt treats a null QString and an empty one as equal, so this also
// matches a group that was added with the title "".
SidebarGroup custom(const char* id, std::vector<SidebarItem> items) { return {Id::custom(id), std::move(items), true, QString()}; }
// A standalone section has no id of its own in its identifier; events find it by the document it
// holds. GroupRemoved{"L"} therefore removes list("L").
SidebarGroup list(const char* id) { return {Id::standaloneList(), {doc(id)}}; }

// Gives back the message of a kit::Exception, or an empty string when the call ends normally.
// Other exception types are not caught and fail the test.
QString failure(const std::function<void()>& run) {
    try {
        run();
    } catch (const kit::Exception& e) {
        return e.message();
    }
    return {};
}

// Each row runs one event through applySidebarEvent, which takes groups and returns new ones
// without a repository or a handler. The order of groups and of items is part of the expected
// value.
TEST(SidebarRules, EachEventPlacesItsItemsAndGroups) {
    struct Case {
        const char* name;
        Groups before;
        SidebarEvent::Case event;
        Groups after;
    };
    // Document A sits in both the top items and the last viewed, so the rows that start from here
    // also show which copies an event leaves alone.
    const Groups base{top({doc("A"), doc("B")}), more({doc("C")}), last({doc("A")}), custom("s1", {doc("D")})};
    // In the first row A goes to s1 after D: the top items shrink from A, B to B, s1 becomes D, A,
    // and the last viewed keeps its A. An item thus has one place among the other groups, while
    // the last viewed holds copies. An anchor that is not in the target group puts the item at the
    // end, and a group without an anchor goes to the front.
    const Case cases[] = {
        {"added to a section after its item", base, SidebarEvent::ItemAdded{Id::custom("s1"), doc("A"), doc("D")},
         {top({doc("B")}), more({doc("C")}), last({doc("A")}), custom("s1", {doc("D"), doc("A")})}},
        {"added to the last viewed stays elsewhere", {top({doc("A")}), last({doc("B"), doc("A")})},
         SidebarEvent::ItemAdded{Id::lastViewed(), doc("A"), std::nullopt}, {top({doc("A")}), last({doc("A"), doc("B")})}},
        {"added after an item the group lacks goes last", base, SidebarEvent::ItemAdded{Id::custom("s1"), doc("C"), doc("Z")},
         {top({doc("A"), doc("B")}), more({}), last({doc("A")}), custom("s1", {doc("D"), doc("C")})}},
        {"moved within the top items", {top({page(SidebarPageType::inbox), page(SidebarPageType::today), doc("A")})},
         SidebarEvent::ItemMoved{Id::topItems(), Id::topItems(), page(SidebarPageType::inbox), page(SidebarPageType::today)},
         {top({page(SidebarPageType::today), page(SidebarPageType::inbox), doc("A")})}},
        {"moved out of its own section", {top({}), list("L"), list("M")},
         SidebarEvent::ItemMoved{Id::standaloneList(), Id::topItems(), doc("L"), std::nullopt}, {top({doc("L")}), list("M")}},
        {"list section after s1", {top({doc("L")}), more({doc("L")}), list("L"), custom("s1", {doc("L")})},
         SidebarEvent::ListSectionCreated{doc("L"), QStringLiteral("s1"), std::nullopt},
         {top({}), more({}), custom("s1", {}), list("L")}},
        {"list section without an anchor is first", {top({}), custom("s1", {})}, SidebarEvent::ListSectionCreated{doc("L")},
         {list("L"), top({}), custom("s1", {})}},
        {"group added first", {top({})}, SidebarEvent::GroupAdded{"s9", ""}, {custom("s9", {}), top({})}},
        {"group moved after another", {top({}), more({}), last({}), custom("s2", {}), custom("s1", {})},
         SidebarEvent::GroupMoved{"s2", QStringLiteral("s1")}, {top({}), more({}), last({}), custom("s1", {}), custom("s2", {})}},
        {"group moved first", {top({}), custom("s2", {})}, SidebarEvent::GroupMoved{"s2", std::nullopt}, {custom("s2", {}), top({})}},
        {"standalone section removed", {top({}), list("L"), custom("s1", {doc("D")})}, SidebarEvent::GroupRemoved{"L"},
         {top({}), custom("s1", {doc("D")})}},
        {"custom section removed with its items", {top({}), list("L"), custom("s1", {doc("D")})}, SidebarEvent::GroupRemoved{"s1"},
         {top({}), list("L")}},
        {"item removed from its group only", base, SidebarEvent::ItemRemoved{Id::topItems(), doc("A")},
         {top({doc("B")}), more({doc("C")}), last({doc("A")}), custom("s1", {doc("D")})}},
    };
    for (const auto& c : cases) {
        // All rows share one expectation, so the name in the trace tells which of them failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(applySidebarEvent(c.before, SidebarEvent(c.event)), c.after);
    }
    // Applied directly, a move of an unknown group throws. Whether that reaches the caller is the
    // handler's choice, tested further down.
    EXPECT_EQ(failure([&] { applySidebarEvent(base, SidebarEvent(SidebarEvent::GroupMoved{"nope", std::nullopt})); }),
              "Custom group with nope not found");
    EXPECT_EQ(failure([&] { applySidebarEvent(base, SidebarEvent(SidebarEvent::GroupExpandedChanged{Id::topItems(), false})); }),
              "Cannot change expanded state of top items group");
}

// Wires the handler, repository and preferences as one chain over an in-memory store, so a test
// can apply an event and then check the repository, the stored text and the error reports.
class SidebarStoreTest : public ::testing::Test {
protected:
    template <class T>
    T await(QCoro::Task<T> task) {
        // Runs the posted work until the task is done, so the tests can be written as plain
        // sequential code.
        return kit::runPostedUntilDone(std::move(task), 2000);
    }
    void apply(SidebarEvent event) { await(handler.call(std::move(event))); }
    // Reads the text straight from the store, past the repository and its state, so it shows what
    // was really written. No entry gives nullopt, which is different from an entry holding the
    // default state.
    std::optional<kit::Json> stored() {
        const auto text = store->getString(kSidebarPreferenceKey);
        if (!text) return std::nullopt;
        return kit::parseJson(*text);
    }

    // The members below are built in this order and each uses earlier ones, so they cannot be
    // rearranged freely. The preferences and the handler share this one service, and a test that
    // counts reports sees those of both.
    std::shared_ptr<RecordingErrorReportingService> errors = std::make_shared<RecordingErrorReportingService>();
    std::shared_ptr<MemoryPreferencesStore> store = std::make_shared<MemoryPreferencesStore>();
    std::shared_ptr<StreamingPreferences> streaming = std::make_shared<StreamingPreferences>(store);
    std::shared_ptr<SidebarSharedPreferences> preferences = std::make_shared<SidebarSharedPreferences>(streaming, errors);
    std::shared_ptr<ZynSidebarRepository> repository = std::make_shared<ZynSidebarRepository>(preferences);
    SidebarEventHandler handler{repository, errors};
};

TEST_F(SidebarStoreTest, GroupsAndTheSequenceIdPersistTogether) {
    EXPECT_TRUE(repository->sidebarGroups().empty());
    EXPECT_EQ(repository->sequenceId(), 0);
    EXPECT_TRUE(repository->visible());
    std::vector<bool> forceHide;
    // The listener is called with the current value during listen() itself, so the next line can
    // check it without running any posted work.
    const auto watch = repository->watchForceHide().listen([&](bool value) { forceHide.push_back(value); });
    EXPECT_EQ(forceHide, std::vector<bool>{false});

    // The groups are still empty, so the snapshot is taken and its version 3 becomes the stored
    // sequence id.
    apply(SidebarEvent(SidebarEvent::Snapshot{{top({}), more({}), last({})}}, "me", 3));
    // The id jumps from 3 to 57. The handler stores the id the event carries and does not require
    // it to follow the last one. With no anchor the new group goes first, which is why front()
    // finds it.
    apply(SidebarEvent(SidebarEvent::GroupAdded{"s1", "Work"}, "me", 57));
    EXPECT_EQ(repository->sequenceId(), 57);
    EXPECT_EQ(repository->sidebarGroups().front(), (SidebarGroup{Id::custom("s1"), {}, true, QStringLiteral("Work")}));
    // A local event leaves the sequence id; visibility never moves it.
    apply(SidebarEvent(SidebarEvent::ItemAdded{Id::topItems(), doc("L")}));
    EXPECT_EQ(repository->sequenceId(), 57);
    apply(SidebarEvent(SidebarEvent::VisibleChanged{false}, "me", 58));
    EXPECT_EQ(repository->sequenceId(), 57);
    // The id and the groups are read from one JSON entry, so a reader of the store cannot find new
    // groups beside an old version.
    const auto onDisk = stored();
    ASSERT_TRUE(onDisk);
    EXPECT_EQ((*onDisk)["sequenceId"], 57);
    EXPECT_EQ(SidebarState::fromJson(*onDisk).sidebarGroups, repository->sidebarGroups());

    // The collapsed set stores only changes.
    int writes = 0;
    // Listening starts after the earlier writes, so the count covers only the three calls below.
    // The first adds L, the second finds it there already, and the third expands M, which was
    // never collapsed: one write in all.
    const auto counting = streaming->changedKeys().listen([&](const QString&) { ++writes; });
    repository->setSidebarItemCollapsed(doc("L"), true);
    repository->setSidebarItemCollapsed(doc("L"), true);
    repository->setSidebarItemCollapsed(doc("M"), false);
    EXPECT_EQ(writes, 1);
    await(repository->clear());
    // Clearing removes the entry itself instead of writing a default state over it.
    EXPECT_FALSE(stored());
    EXPECT_TRUE(repository->sidebarGroups().empty());
}

TEST_F(SidebarStoreTest, AServerMoveOfAMissingSectionKeepsItsVersionAndALocalOneFails) {
    apply(SidebarEvent(SidebarEvent::Snapshot{{top({}), custom("s1", {})}}, "me", 3));
    // The event carries a sequence id, so it is treated as the server's: the missing group is
    // reported, the groups stay as they are, and the version still moves from 3 to 4. Without that
    // step the record would stay behind an event it has already handled.
    apply(SidebarEvent(SidebarEvent::GroupMoved{"gone", QStringLiteral("s1")}, "me", 4));
    EXPECT_EQ(repository->sequenceId(), 4);
    EXPECT_EQ(repository->sidebarGroups(), (Groups{top({}), custom("s1", {})}));
    ASSERT_EQ(errors->reports.size(), 1u);
    EXPECT_EQ(errors->reports.front().fingerprint, (QStringList{"sidebar", "event handler"}));
    // Without a sequence id the same move is a local one. The caller gets the exception, and the
    // version remains at 4.
    EXPECT_EQ(failure([&] { apply(SidebarEvent(SidebarEvent::GroupMoved{"gone", std::nullopt}, "me")); }), "Custom group with gone not found");
    EXPECT_EQ(repository->sequenceId(), 4);
}

// A snapshot no newer than the groups' version would only drop the changes made here that wait
// to be sent; empty groups take any snapshot.
TEST_F(SidebarStoreTest, ASnapshotReplacesTheGroupsOnlyWhenNewerOrWhenThereAreNone) {
    // The local and server groups differ only in their custom section, so the result shows at once
    // which side was kept.
    const Groups base{top({}), more({}), last({})};
    const Groups local{custom("mine", {}), top({}), more({}), last({})};
    const Groups server{custom("theirs", {}), top({}), more({}), last({})};
    struct Case {
        const char* name;
        Groups stored;
        std::int64_t storedVersion;
        std::int64_t snapshotVersion;
        Groups after;
        std::int64_t versionAfter;
    };
    // With the three fixed groups present, a snapshot must be strictly newer: 5 replaces version
    // 4, while 4 and 3 do not. Empty groups accept version 0 over 0. The last two rows hold a lone
    // standalone list and none of the fixed groups, and there an equal version is accepted as
    // well.
    const Case cases[] = {
        {"a new sidebar takes the first snapshot", {}, 0, 0, server, 0},
        {"changes made at version 0 stay", local, 0, 0, local, 0},
        {"changes made at version 4 stay against a snapshot of 4", local, 4, 4, local, 4},
        {"an older snapshot changes nothing", local, 4, 3, local, 4},
        {"a newer snapshot replaces them", local, 4, 5, server, 5},
        {"a new sidebar takes a later snapshot", {}, 0, 7, server, 7},
        {"a list starred before the first catch-up takes the new account's snapshot", {list("L1")}, 0, 0, server, 0},
        {"so does one the server has answered", {list("L1")}, 1, 1, server, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the row's starting state directly and overwrites what the row before it left, so
        // the rows do not depend on each other.
        repository->setSidebarGroupsAndSequenceId(c.stored, c.storedVersion);
        apply(SidebarEvent(SidebarEvent::Snapshot{server}, "me", c.snapshotVersion));
        EXPECT_EQ(repository->sidebarGroups(), c.after);
        EXPECT_EQ(repository->sequenceId(), c.versionAfter);
        // The store is checked too, because a refused snapshot must not reach the disk either.
        EXPECT_EQ(SidebarState::fromJson(*stored()).sidebarGroups, c.after);
    }
    // A refusal's reset leaves no groups, so the snapshot that follows (of version 0 too) is taken.
    auto checker = std::make_shared<EventConsistencyChecker>();
    SidebarDeleter deleter(repository, checker);
    // These are the groups and version of the second row, where a snapshot of version 0 is
    // refused. After the deletion the same version is accepted, so it is the emptied groups that
    // make the difference.
    repository->setSidebarGroupsAndSequenceId(local, 0);
    await(deleter.deletePermanently(QStringLiteral("me")));
    EXPECT_TRUE(repository->sidebarGroups().empty());
    apply(SidebarEvent(SidebarEvent::Snapshot{base}, "me", 0));
    EXPECT_EQ(repository->sidebarGroups(), base);
}

// A snapshot the handler takes gets the changes that still wait to go out applied again over
// it, in their order and in the same write; one that no longer applies there is passed over. A
// snapshot it does not take asks for none: the groups hold them already.
TEST_F(SidebarStoreTest, ASnapshotTakenGetsTheWaitingChangesAppliedOverIt) {
    // The order matters: L1 can only be added to "mine" after that group exists. The third change
    // names a group found nowhere, and the fourth needs "theirs", which only the snapshot brings.
    // None has a sequence id, as they have not been sent.
    const std::vector<SidebarEvent> waiting{
        SidebarEvent(SidebarEvent::GroupAdded{"mine", QString()}, "me"),
        SidebarEvent(SidebarEvent::ItemAdded{Id::custom("mine"), doc("L1")}, "me"),
        SidebarEvent(SidebarEvent::GroupMoved{"gone", std::nullopt}, "me"),
        SidebarEvent(SidebarEvent::ItemMoved{Id::custom("theirs"), Id::topItems(), doc("L2")}, "me"),
    };
    std::vector<QString> asked;
    // The handler calls this with the id of the snapshot's event and gets the waiting changes
    // back. Recording the ids shows both how often it asks and for whom.
    SidebarEventHandler rebasing(repository, errors, [&](const QString& id) {
        asked.push_back(id);
        return waiting;
    });
    // The stored groups lack the waiting changes on purpose: if "mine" appears afterwards, it can
    // only have come from applying them over the snapshot.
    repository->setSidebarGroupsAndSequenceId({top({}), more({}), last({})}, 4);
    int writes = 0;
    const auto counting = streaming->changedKeys().listen([&](const QString&) { ++writes; });

    await(rebasing.call(SidebarEvent(SidebarEvent::Snapshot{{custom("theirs", {doc("L2")}), top({}), more({}), last({})}}, "me", 6)));
    // Starting from the snapshot, "mine" is added in front, L1 goes into it, the move of "gone" is
    // skipped, and L2 leaves "theirs" for the top items.
    const Groups expected{custom("mine", {doc("L1")}), custom("theirs", {}), top({doc("L2")}), more({}), last({})};
    EXPECT_EQ(repository->sidebarGroups(), expected);
    // The version is the snapshot's own. The waiting changes carry no sequence id and do not move
    // it.
    EXPECT_EQ(repository->sequenceId(), 6);
    EXPECT_EQ(SidebarState::fromJson(*stored()).sidebarGroups, expected);
    // One write covers the snapshot and the changes over it, so the stored record never shows the
    // snapshot without them.
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(asked, std::vector<QString>{"me"});
    // Passing over a waiting change is silent, unlike a server event for a missing group, which is
    // reported.
    EXPECT_TRUE(errors->reports.empty());

    // Version 6 is not newer than the stored 6, so the snapshot is refused before the callback is
    // used, and the number of requests stays at one.
    await(rebasing.call(SidebarEvent(SidebarEvent::Snapshot{{top({}), more({}), last({})}}, "me", 6)));
    EXPECT_EQ(repository->sidebarGroups(), expected);
    EXPECT_EQ(asked.size(), 1u);
}

// Writes before the first watch publish nothing; a watch started after them begins from the
// state then and follows the later writes.
TEST_F(SidebarStoreTest, AWatchStartedAfterWritesBeginsFromTheCurrentState) {
    apply(SidebarEvent(SidebarEvent::Snapshot{{top({}), more({}), last({})}}, "me", 3));
    apply(SidebarEvent(SidebarEvent::GroupAdded{"s1", "Work"}, "me", 4));
    std::vector<Groups> seen;
    // The first value arrives during listen(). It already contains both earlier events, so there
    // is one entry and not two.
    const auto watching = repository->watchSidebarGroups().listen([&](const Groups& groups) { seen.push_back(groups); });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen.back(), (Groups{{Id::custom("s1"), {}, true, QStringLiteral("Work")}, top({}), more({}), last({})}));
    apply(SidebarEvent(SidebarEvent::GroupRemoved{"s1"}, "me", 5));
    // One applied event publishes one value.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen.back(), (Groups{top({}), more({}), last({})}));
}

TEST_F(SidebarStoreTest, AFlushScopeWritesOnceWhenItEnds) {
    int writes = 0;
    const auto counting = streaming->changedKeys().listen([&](const QString&) { ++writes; });
    {
        // The returned object holds back the flush for as long as it lives. The inner braces end
        // its life before the count is checked below.
        const auto scope = streaming->deferFlush();
        // Twenty events with ids 1 to 20 change the state twenty times, and the id read back is
        // that of the last.
        for (int i = 1; i <= 20; ++i) apply(SidebarEvent(SidebarEvent::GroupAdded{QString::number(i), ""}, "me", i));
        // Reads see the writes at once; the store has none yet.
        EXPECT_EQ(repository->sequenceId(), 20);
        EXPECT_EQ(writes, 0);
        EXPECT_FALSE(stored());
    }
    // Ending the scope writes the final state once; the nineteen states before it never reach the
    // store.
    EXPECT_EQ(writes, 1);
    EXPECT_EQ((*stored())["sequenceId"], 20);
    // Outside a scope each write persists at once.
    repository->setVisible(false);
    EXPECT_EQ(writes, 2);
    EXPECT_EQ((*stored())["visible"], false);
}

TEST_F(SidebarStoreTest, AnUnreadableRecordGivesTheDefaultStateReportedOnce) {
    // The closing brace is missing, so the text fails to parse as JSON. It is put into the store
    // directly, since the repository would only write a readable record.
    store->setString(kSidebarPreferenceKey, QStringLiteral("{\"sequenceId\": \"x\""));
    auto fresh = std::make_shared<ZynSidebarRepository>(std::make_shared<SidebarSharedPreferences>(streaming, errors));
    EXPECT_TRUE(fresh->sidebarGroups().empty());
    EXPECT_EQ(fresh->sequenceId(), 0);
    EXPECT_TRUE(fresh->visible());
    // Three values were read, but the failed decoding is reported once and not once for each read.
    ASSERT_EQ(errors->reports.size(), 1u);
    EXPECT_EQ(errors->reports.front().fingerprint, (QStringList{"sidebar", "decode state"}));
}

// The use cases over the repository and a sync engine that applies what it is sent.
using ApplyingEngine = ApplyingSidebarEngine;

TEST_F(SidebarStoreTest, UseCasesSendTheirEvents) {
    // The engine feeds every sent event to the fixture's handler, so a use case's effect can be
    // read from the repository as soon as its task ends.
    auto engine = std::make_shared<ApplyingEngine>(&handler);
    // Section s1 mixes lists and pages because deleting it treats the two differently. L is both
    // in the last viewed and in a section of its own, which matters for the unstarring below.
    repository->setSidebarGroups({top({doc("A")}), more({doc("B"), doc("C"), doc("D")}), last({doc("L")}), list("L"),
                                  custom("s1", {doc("L1"), page(SidebarPageType::inbox), doc("L2"), page(SidebarPageType::today)})});
    // B, C and D are appended behind A in their own order, and the group they came from stays in
    // place, empty.
    await(MaybeMigrateItemsFromMoreToTopItemsUseCase(repository, engine).call());
    EXPECT_EQ(SidebarGroupsExtension::getTopGroup(repository->sidebarGroups()).items, (std::vector<SidebarItem>{doc("A"), doc("B"), doc("C"), doc("D")}));
    EXPECT_TRUE(SidebarGroupsExtension::getMoreGroup(repository->sidebarGroups()).items.empty());
    const auto afterMigration = engine->sent.size();
    // A second run finds nothing left to move and sends nothing, so the migration can be called
    // repeatedly.
    await(MaybeMigrateItemsFromMoreToTopItemsUseCase(repository, engine).call());
    EXPECT_EQ(engine->sent.size(), afterMigration);

    // The pages of s1 move to the end of the top items in their order, inbox before today, while
    // the lists L1 and L2 go with the section. A page would otherwise vanish from the sidebar.
    await(DeleteSidebarGroupUseCase(repository, engine).call("s1"));
    EXPECT_EQ(SidebarGroupsExtension::getTopGroup(repository->sidebarGroups()).items,
              (std::vector<SidebarItem>{doc("A"), doc("B"), doc("C"), doc("D"), page(SidebarPageType::inbox), page(SidebarPageType::today)}));
    EXPECT_FALSE(SidebarGroupsExtension::customGroupIndex(repository->sidebarGroups(), "s1"));

    // Unstarring without a group takes the list out of every group that holds it.
    await(StarDocumentUseCase(repository, engine).call("A", Id::lastViewed()));
    const auto before = engine->sent.size();
    await(UnstarDocumentUseCase(repository, engine).call("L"));
    // One event takes L out of the last viewed and one removes its standalone section. A is then
    // in two groups as well, having been starred into the last viewed while it stayed in the top
    // items.
    EXPECT_EQ(engine->sent.size() - before, 2u);
    await(UnstarDocumentUseCase(repository, engine).call("A"));
    for (const auto& group : repository->sidebarGroups()) {
        for (const auto& item : group.items) EXPECT_NE(item, doc("A")) << group.toString().toStdString();
        for (const auto& item : group.items) EXPECT_NE(item, doc("L")) << group.toString().toStdString();
    }
    // Every event a use case builds is left for the updater to complete.
    for (const auto& event : engine->sent) EXPECT_TRUE(event.id().isEmpty() && !event.sequenceId());

    // Neither call below asks for a change: the first gives no target for the page, and the second
    // places today after itself. Nothing may be sent for them.
    const auto quiet = engine->sent.size();
    await(MoveOrCopySidebarItemUseCase(repository, engine).call(page(SidebarPageType::inbox)));
    await(MoveSidebarPageUseCase(repository, engine).call(SidebarPageType::today, Id::topItems(), SidebarPageType::today));
    EXPECT_EQ(engine->sent.size(), quiet);

    ToggleSidebarVisibilityUseCase toggle(repository, engine);
    // The call is not awaited, and the new visibility can still be read on the next line.
    toggle.call();
    EXPECT_FALSE(repository->visible());
    UpdateForceHideSidebarUseCase(repository, engine).call();
    // Hiding the sidebar by hand does not turn on force hide; the two are separate values in the
    // record.
    EXPECT_EQ(preferences->state().forceHide, false);
    toggle.call();
    EXPECT_TRUE(repository->visible());
}

}  // namespace
}  // namespace quillane::testing
