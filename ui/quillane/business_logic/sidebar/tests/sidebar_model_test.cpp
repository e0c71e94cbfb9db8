// The sidebar's values, its record, its events' stored JSON and the wire mapping.
#include "ui/quillane/business_logic/sidebar/sidebar_event.h"
#include "ui/quillane/business_logic/sidebar/sidebar_event_mapper.h"
#include "ui/quillane/business_logic/sidebar/sidebar_repository.h"

#include "kit/async/exception.h"
#include "kit/json/checked_from_json_exception.h"
#include "kit/json/json_parse.h"
#include "ui/quillane/utils/ulid.h"
#include "ui/zyn_proto/proto/sidebars/events.pb.h"
#include "ui/zyn_proto/proto/sidebars/snapshots.pb.h"
#include "ui/zyn_proto/proto3_json.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

using kit::Json;
using Id = SidebarGroupIdentifier;

// Short forms for the two kinds of item: a document is known by its id, a page by its type.
SidebarItem doc(const char* id) { return SidebarItem::document(id); }
SidebarItem page(SidebarPageType type) { return SidebarItem::page(type); }

// Returns the message of a kit::Exception, or an empty string if nothing was thrown. Tests that
// only need some failure check that the result is not empty.
QString failure(const std::function<void()>& read) {
    try {
        read();
    } catch (const kit::Exception& e) {
        return e.message();
    }
    return {};
}

TEST(SidebarModel, ValuesReadAndPrintAsTabled) {
    EXPECT_EQ(Id::standaloneList(), Id::standaloneList());
    // Two custom identifiers are equal only if their ids are, while the other kinds carry no value
    // to compare.
    EXPECT_NE(Id::custom("a"), Id::custom("b"));
    EXPECT_EQ(Id::custom("s1").toString(), "SidebarGroupIdentifier.custom(id: s1)");
    EXPECT_EQ(Id::topItems().toString(), "SidebarGroupIdentifier.topItems()");
    EXPECT_EQ(page(SidebarPageType::allTasks).toString(), "SidebarItem.page(type: SidebarPageType.allTasks)");
    // The text is compared exactly, so the order of the keys is fixed too, with runtimeType after
    // the item's own fields.
    EXPECT_EQ(kit::dumpJsonText(page(SidebarPageType::allTasks).toJson()), R"({"type":"allTasks","runtimeType":"page"})");
    EXPECT_EQ(failure([] { SidebarItem::fromJson(kit::parseJson(R"({"runtimeType":"folder"})")); }), "Invalid union type \"folder\"!");
    // Stored JSON spells this type "allTasks". The form "all-tasks" belongs to the wire mapping
    // tested below and is refused here, so the two spellings must not be mixed.
    EXPECT_FALSE(failure([] { SidebarItem::fromJson(kit::parseJson(R"({"type":"all-tasks","runtimeType":"page"})")); }).isEmpty());
    EXPECT_EQ(failure([] { Id::fromJson(kit::parseJson(R"({"runtimeType":"pinned"})")); }), "Invalid union type \"pinned\"!");

    // Only the identifier is given: the items default to none and expanded has no value, which is
    // not the same as false. Writing the group back spells out the missing values as null.
    const auto group = SidebarGroup::fromJson(kit::parseJson(R"({"identifier":{"runtimeType":"more"}})"));
    EXPECT_TRUE(group.items.empty());
    EXPECT_FALSE(group.expanded);
    EXPECT_EQ(kit::dumpJsonText(group.toJson()), R"({"identifier":{"runtimeType":"more"},"items":[],"expanded":null,"title":null})");
    // The same items in another order make a different group, because the order is what the user
    // sees.
    EXPECT_NE((SidebarGroup{Id::topItems(), {doc("a"), doc("b")}}), (SidebarGroup{Id::topItems(), {doc("b"), doc("a")}}));
    EXPECT_EQ(SidebarItemDocumentAnchor{SidebarItem::Document{"L1"}}.toString(),
              "SidebarItemDocumentAnchor{anchorDocument: SidebarItem.document(id: L1), isParentList: false}");
}

TEST(SidebarModel, LookupsFindGroupsByKindAndId) {
    // Two groups could answer to L1, a custom section and a standalone one led by that document.
    // The first group is standalone but holds a page, so it has no document id to match.
    const SidebarGroups groups{{Id::standaloneList(), {page(SidebarPageType::inbox)}},
                               {Id::custom("L1"), {}, true, QStringLiteral("first")},
                               {Id::standaloneList(), {doc("L1")}},
                               {Id::topItems(), {doc("A")}}};
    // A custom section of that id comes first; a standalone section led by a page never matches.
    EXPECT_EQ(SidebarGroupsExtension::getCustomGroupById(groups, "L1").title, "first");
    EXPECT_EQ(failure([&] { SidebarGroupsExtension::getCustomGroupById(groups, "L9"); }), "Custom group with L9 not found");
    EXPECT_EQ(failure([&] { SidebarGroupsExtension::getMoreGroup(groups); }), "More group not found");
    EXPECT_EQ(SidebarGroupsExtension::getTopGroup(groups).items.front(), doc("A"));
    // With no last viewed group there is nothing to leave out, and the result equals the input.
    EXPECT_EQ(SidebarGroupsExtension::whereNotInLastViewedGroup(groups), groups);
    EXPECT_EQ(failure([] { SidebarGroupsExtension::getTopGroup({}); }), "Top Items group not found");
}

TEST(SidebarModel, TheRecordReadsWithItsDefaults) {
    // A fractional sequence id is cut to its whole part, 7.9 to 7. The fields left out of the JSON
    // become no collapsed items, visible and not force hidden.
    const auto bare = SidebarState::fromJson(kit::parseJson(R"({"sequenceId":7.9,"sidebarGroups":[]})"));
    EXPECT_EQ(bare, (SidebarState{7, {}, {}, true, false}));
    // Every field differs from its default here, so the round trip below would show a field that
    // is dropped in either direction.
    SidebarState state{3, {{Id::topItems(), {doc("A")}}}, {doc("x"), doc("y")}, false, true};
    EXPECT_TRUE(kit::dumpJsonText(state.toJson()).startsWith(R"({"sequenceId":3,"sidebarGroups":[{"identifier":{"runtimeType":"topItems"})"));
    EXPECT_TRUE(kit::dumpJsonText(state.toJson()).endsWith(R"("visible":false,"forceHide":true})"));
    EXPECT_EQ(SidebarState::fromJson(state.toJson()), state);
    // The collapsed items act as a set: reversing x, y to y, x changes neither equality nor the
    // hash. The hash has to ignore the order as well, since equal states must hash equally.
    SidebarState reordered = state;
    std::reverse(reordered.collapsedSidebarItems.begin(), reordered.collapsedSidebarItems.end());
    EXPECT_EQ(reordered, state);
    EXPECT_EQ(reordered.hash(), state.hash());
    // The order of the groups does count, unlike that of the collapsed items.
    SidebarState groupsReordered{3, {{Id::more()}, {Id::topItems()}}};
    EXPECT_NE(groupsReordered, (SidebarState{3, {{Id::topItems()}, {Id::more()}}}));
}

TEST(SidebarEvents, ReadAndWriteTheirStoredForm) {
    struct Case {
        const char* json;
        SidebarEvent expected;
    };
    // The rows cover what may be left out: a missing title reads as "", missing ids and anchors
    // read as unset, and a whole number written as 7.0 reads as 7.
    const Case cases[] = {
        {R"({"groupId":"s9","runtimeType":"groupAdded"})", SidebarEvent(SidebarEvent::GroupAdded{"s9", ""})},
        {R"({"id":"me","sequenceId":7.0,"groupId":"s9","afterGroupId":null,"runtimeType":"groupMoved"})",
         SidebarEvent(SidebarEvent::GroupMoved{"s9", std::nullopt}, "me", 7)},
        {R"({"groupIdentifier":{"runtimeType":"lastViewed"},"item":{"id":"L","runtimeType":"document"},"runtimeType":"itemAdded"})",
         SidebarEvent(SidebarEvent::ItemAdded{Id::lastViewed(), doc("L"), std::nullopt})},
        {R"({"item":{"id":"L","runtimeType":"document"},"fromGroupIdentifier":{"id":"s1","runtimeType":"custom"},"runtimeType":"listSectionCreated"})",
         SidebarEvent(SidebarEvent::ListSectionCreated{doc("L"), std::nullopt, Id::custom("s1")})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const auto event = SidebarEvent::fromJson(kit::parseJson(c.json));
        EXPECT_EQ(event, c.expected);
        // Writing the event and reading it again must give an equal one, although the written form
        // spells out fields that the row's JSON omits.
        EXPECT_EQ(SidebarEvent::fromJson(event.toJson()), event);
        EXPECT_EQ(event.hashCode(), c.expected.hashCode());
    }
    EXPECT_EQ(failure([] { SidebarEvent::fromJson(kit::parseJson(R"({"runtimeType":"sectionCreated"})")); }), "Invalid union type \"sectionCreated\"!");
    // With no runtimeType at all the message names the kind as null.
    EXPECT_EQ(failure([] { SidebarEvent::fromJson(kit::parseJson(R"({"groupId":"s"})")); }), "Invalid union type \"null\"!");
    // A title change without its title is refused, whereas an added group may lack one, as the
    // first row shows.
    EXPECT_FALSE(failure([] { SidebarEvent::fromJson(kit::parseJson(R"({"groupId":"s","runtimeType":"groupTitleChanged"})")); }).isEmpty());

    // A snapshot's JSON begins with sequenceId and then id, while the item event below begins with
    // id and has its sequenceId third. Both checks compare text, so swapping the keys would fail
    // them.
    const SidebarEvent snapshot(SidebarEvent::Snapshot{{{Id::topItems(), {page(SidebarPageType::inbox)}}}}, "me", 4);
    EXPECT_TRUE(kit::dumpJsonText(snapshot.toJson())
                    .startsWith(R"({"sequenceId":4,"id":"me","origin":null,"actorId":null,"timestamp":null,"sidebarGroups":[)"));
    EXPECT_TRUE(kit::dumpJsonText(snapshot.toJson()).endsWith(R"("runtimeType":"snapshot"})"));
    const SidebarEvent added(SidebarEvent::ItemAdded{Id::topItems(), page(SidebarPageType::today), std::nullopt});
    EXPECT_EQ(kit::dumpJsonText(added.toJson()),
              R"({"id":"","origin":null,"sequenceId":null,"actorId":null,"timestamp":null,"groupIdentifier":{"runtimeType":"topItems"},"item":{"type":"today","runtimeType":"page"},"afterItem":null,"runtimeType":"itemAdded"})");
    // An empty id prints as nothing between the colon and the comma, while an unset value prints
    // as null.
    EXPECT_EQ(added.toString(), "SidebarEvent.itemAdded(id: , origin: null, sequenceId: null, actorId: null, timestamp: null, groupIdentifier: "
                                "SidebarGroupIdentifier.topItems(), item: SidebarItem.page(type: SidebarPageType.today), afterItem: null)");
    // Only the id is set in the changes, so the sequence id 5 and the move itself come through
    // untouched.
    SidebarEvent::Changes changes;
    changes.id = QStringLiteral("acc");
    const auto moved = SidebarEvent(SidebarEvent::GroupMoved{"s", "t"}, "", 5).copyWith(changes);
    EXPECT_EQ(moved, SidebarEvent(SidebarEvent::GroupMoved{"s", "t"}, "acc", 5));
}

TEST(SidebarWireMapping, EventsTravelAsSections) {
    const SidebarEventMapper mapper;
    // These events have no form on the wire, and the mapper returns no value for them instead of
    // throwing.
    for (const auto& local : {SidebarEvent(SidebarEvent::VisibleChanged{false}), SidebarEvent(SidebarEvent::GroupExpandedChanged{Id::more(), true}),
                              SidebarEvent(SidebarEvent::SequenceIdChanged{}, "me", 3)}) {
        EXPECT_FALSE(mapper.toProto(local)) << local.toString().toStdString();
    }
    const auto moved = mapper.toProto(SidebarEvent(
        SidebarEvent::ItemMoved{Id::topItems(), Id::custom("S1"), doc("L"), page(SidebarPageType::allTasks)}, "me"));
    ASSERT_TRUE(moved);
    // A move travels as itemAdded with its source in fromGroup. A custom section needs two fields,
    // the group "sections" and its sectionUuid, and the page type takes its hyphenated name.
    EXPECT_EQ(kit::dumpJsonText(zyn::Proto3Json::write(*moved)),
              R"({"uuid":"me","itemAdded":{"group":"sections","sectionUuid":"S1","item":{"type":"list","uuid":"L"},"afterItem":{"type":"page","name":"all-tasks"},"fromGroup":"top_items"}})");
    // The message goes back through the mapper with a ulid and a sequence id added. Because
    // fromGroup is present it reads as a move and not as an added item, with both groups and the
    // anchor intact.
    sidebars::Event back = *moved;
    back.set_ulid(UlidGenerator::create().toStdString());
    back.set_sequence_id(8);
    const auto read = mapper.fromProto(back);
    ASSERT_TRUE(read.as<SidebarEvent::ItemMoved>());
    EXPECT_EQ(*read.as<SidebarEvent::ItemMoved>(), (SidebarEvent::ItemMoved{Id::topItems(), Id::custom("S1"), doc("L"), page(SidebarPageType::allTasks)}));
    EXPECT_EQ(read.sequenceId(), 8);
    // A list section is built around a document, so a page in its place makes the mapping throw.
    EXPECT_FALSE(failure([&] { mapper.toProto(SidebarEvent(SidebarEvent::ListSectionCreated{page(SidebarPageType::inbox)})); }).isEmpty());

    // What the application cannot show is a sequence step.
    sidebars::Event calendar;
    calendar.set_uuid("me");
    calendar.set_sequence_id(9);
    calendar.set_ulid(UlidGenerator::create().toStdString());
    calendar.mutable_item_added()->set_group("top_items");
    calendar.mutable_item_added()->mutable_item()->set_type("page");
    // No page type answers to this name. The event is not refused but reduced to its sequence id
    // 9, so the record can still advance past it.
    calendar.mutable_item_added()->mutable_item()->set_name("calendar");
    EXPECT_EQ(mapper.fromProto(calendar), SidebarEvent(SidebarEvent::SequenceIdChanged{}, "me", 9));
    sidebars::Event bare;
    bare.set_uuid("me");
    // An event with no body is handled the same way. Its sequence id was never set and reads as 0.
    EXPECT_EQ(mapper.fromProto(bare), SidebarEvent(SidebarEvent::SequenceIdChanged{}, "me", 0));
    sidebars::Event fromOnly = calendar;
    // The item has to be readable here: with the unknown page name the event would become a mere
    // sequence step, and the failure for a source section without a source group would not be
    // seen.
    fromOnly.mutable_item_added()->mutable_item()->set_name("inbox");
    fromOnly.mutable_item_added()->set_from_section_uuid("S1");
    EXPECT_FALSE(failure([&] { mapper.fromProto(fromOnly); }).isEmpty());
    sidebars::Event rearranged;
    rearranged.set_ulid(UlidGenerator::create().toStdString());
    rearranged.mutable_section_rearranged()->set_section_uuid("S2");
    // An unset anchor becomes nullopt and not an empty string; a move without an anchor puts the
    // group first.
    EXPECT_EQ(*mapper.fromProto(rearranged).as<SidebarEvent::GroupMoved>(), (SidebarEvent::GroupMoved{"S2", std::nullopt}));

    sidebars::Snapshot snapshot;
    snapshot.set_sequence_id(12);
    auto* list = snapshot.add_sections();
    // A section of type "list" becomes a standalone group holding its own uuid as the document.
    // The second section has no type and becomes a custom group with a title and items.
    list->set_uuid("L1");
    list->set_type("list");
    auto* work = snapshot.add_sections();
    work->set_uuid("S1");
    work->set_title("Work");
    auto* d1 = work->add_items();
    d1->set_type("list");
    d1->set_uuid("D1");
    auto* all = work->add_items();
    all->set_type("page");
    all->set_name("all-tasks");
    // The three fixed groups are present and come first even though the message names none of
    // them, so lookups that throw on a missing group work after such a snapshot. The sections
    // follow in the order they were sent, and the wire's "all-tasks" is back to allTasks.
    const SidebarGroups expected{{Id::topItems(), {}, std::nullopt, std::nullopt},
                                 {Id::more(), {}, false, std::nullopt},
                                 {Id::lastViewed(), {}, true, std::nullopt},
                                 {Id::standaloneList(), {doc("L1")}, std::nullopt, std::nullopt},
                                 {Id::custom("S1"), {doc("D1"), page(SidebarPageType::allTasks)}, true, QStringLiteral("Work")}};
    // The message is given no account id, so the event's id stays empty.
    EXPECT_EQ(mapper.fromProtoSnapshot(snapshot), SidebarEvent(SidebarEvent::Snapshot{expected}, "", 12));
}

}  // namespace
}  // namespace quillane
