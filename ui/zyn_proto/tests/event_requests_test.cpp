/*
 * Fixes the JSON of the requests that ask for missed events, and the limits on the sequence ids
 * they carry. Small shared entry lists are passed to the builders, and each result is written with
 * Proto3Json and compared as text. The comparison therefore covers key order and the difference
 * between an unset field and one set to its default. A last test checks that ids outside the
 * unsigned 32-bit range are refused.
 */
#include "ui/zyn_proto/event_requests.h"

#include "ui/zyn_proto/proto/account/actions.pb.h"
#include "ui/zyn_proto/proto/attachments/actions.pb.h"
#include "ui/zyn_proto/proto/boxes/actions.pb.h"
#include "ui/zyn_proto/proto/collaborators/actions.pb.h"
#include "ui/zyn_proto/proto/delta_documents/rpc.pb.h"
#include "ui/zyn_proto/proto/lists/actions.pb.h"
#include "ui/zyn_proto/proto/sidebars/actions.pb.h"
#include "ui/zyn_proto/proto/tasks/actions.pb.h"
#include "ui/zyn_proto/proto/teams/actions.pb.h"
#include "ui/zyn_proto/proto/updates/actions.pb.h"
#include "ui/zyn_proto/proto3_json.h"

#include "kit/async/exception.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using zyn::EventRequestEntry;
using zyn::Proto3Json;

// An entry without a sequence id must leave the key out of the JSON, while the 0 in the next list
// must be written as 0. Mixing up the two would turn an unknown position into a known one.
const std::vector<EventRequestEntry> kTwo = {{"a", 3}, {"b", std::nullopt}};
const std::vector<EventRequestEntry> kOneAtZero = {{"a", 0}};
const std::vector<EventRequestEntry> kOneUnknown = {{"a", std::nullopt}};
const std::vector<EventRequestEntry> kNone;

// Rows differ in more than their ids. The boxes request has no "extend" key, whereas others write
// it even when false; the updates request has no "useStream". An empty entry list drops its array
// key. Without a timestamp the sync stream starts at 2000-01-01, but the collaborators request is
// an empty object.
TEST(EventRequestsTest, BuildsEachRequestWithItsFixedContent) {
  const struct {
    const char* name;
    // Each builder returns a different message type, so the row stores a function that already
    // yields text.
    std::function<std::string()> build;
    const char* json;
  } cases[] = {
      {"full task sync", [] { return Proto3Json::writeText(zyn::requestTasksEvents(kTwo, true)); },
       R"({"tasks":[{"taskUuid":"a","sequenceId":3},{"taskUuid":"b"}],"extend":true,)"
       R"("useStream":true,"useBatches":true})"},
      {"task gaps", [] { return Proto3Json::writeText(zyn::requestTasksEvents(kOneAtZero, false)); },
       R"({"tasks":[{"taskUuid":"a","sequenceId":0}],"extend":false,"useStream":true,)"
       R"("useBatches":true})"},
      {"boxes", [] { return Proto3Json::writeText(zyn::requestBoxesEvents(kTwo)); },
       R"({"boxes":[{"boxId":"a","sequenceId":3},{"boxId":"b"}],"useStream":true,"useBatches":true})"},
      {"boxes join", [] { return Proto3Json::writeText(zyn::boxesJoinOptions()); },
       R"({"useSnapshot":true})"},
      {"lists", [] { return Proto3Json::writeText(zyn::requestListsEvents(kOneUnknown)); },
       R"({"lists":[{"listUuid":"a"}],"extend":false,"useStream":true,"useBatches":true})"},
      {"no lists", [] { return Proto3Json::writeText(zyn::requestListsEvents(kNone, true)); },
       R"({"extend":true,"useStream":true,"useBatches":true})"},
      {"sidebar", [] { return Proto3Json::writeText(zyn::requestSidebarEvents(12)); },
       R"({"sequenceId":12,"useStream":true,"useBatches":true})"},
      {"sidebar unknown",
       [] { return Proto3Json::writeText(zyn::requestSidebarEvents(std::nullopt)); },
       R"({"useStream":true,"useBatches":true})"},
      {"updates", [] { return Proto3Json::writeText(zyn::requestUpdatesEvents(kTwo)); },
       R"({"extend":false,"updates":[{"uuid":"a","sequenceId":3},{"uuid":"b"}],"useBatches":true})"},
      {"account", [] { return Proto3Json::writeText(zyn::requestAccountEvents(kOneAtZero)); },
       R"({"sequenceId":0,"useStream":true,"useBatches":true})"},
      {"account unknown",
       [] { return Proto3Json::writeText(zyn::requestAccountEvents(kOneUnknown)); },
       R"({"useStream":true,"useBatches":true})"},
      {"account two", [] { return Proto3Json::writeText(zyn::requestAccountEvents(kTwo)); },
       R"({"useStream":true,"useBatches":true})"},
      {"teams", [] { return Proto3Json::writeText(zyn::requestTeamsEvents(kOneUnknown)); },
       R"({"teams":[{"teamUuid":"a"}],"extend":false,"useStream":true,"useBatches":true})"},
      {"attachments",
       [] { return Proto3Json::writeText(zyn::requestAttachmentsEvents(kTwo, true)); },
       R"({"attachments":[{"attachmentUuid":"a","sequenceId":3},{"attachmentUuid":"b"}],)"
       R"("extend":true,"useStream":true,"useBatches":true})"},
      {"sync stream",
       [] { return Proto3Json::writeText(zyn::startSyncStream({"a"}, "2026-12-16T08:00:00.000Z")); },
       R"({"uuids":["a"],"timestamp":"2026-12-16T08:00:00.000Z","useBatches":true})"},
      {"first sync stream",
       [] { return Proto3Json::writeText(zyn::startSyncStream({}, std::nullopt)); },
       R"({"timestamp":"2000-01-01T00:00:00.000Z","useBatches":true})"},
      {"collaborators",
       [] { return Proto3Json::writeText(zyn::requestCollaboratorUpdates("2026-12-16T08:00:00Z")); },
       R"({"timestamp":"2026-12-16T08:00:00Z"})"},
      {"first collaborators",
       [] { return Proto3Json::writeText(zyn::requestCollaboratorUpdates(std::nullopt)); }, "{}"},
  };
  // The account request holds one sequence id rather than a list: a single entry supplies it, and
  // with two entries it is left out, even though the first of kTwo has 3.
  for (const auto& c : cases) EXPECT_EQ(c.build(), c.json) << c.name;
}

TEST(EventRequestsTest, RefusesASequenceIdTheFieldCannotHold) {
  // 4294967296 is one more than an unsigned 32-bit field can hold and would wrap to 0, making the
  // request ask from the start; -1 would wrap to the largest id.
  const std::vector<EventRequestEntry> tooLarge = {{"a", 4294967296LL}};
  const std::vector<EventRequestEntry> negative = {{"a", -1}};
  EXPECT_THROW(zyn::requestTasksEvents(tooLarge, false), kit::ArgumentError);
  // The limit must hold both for ids inside list entries and for the ids that the sidebar and
  // account requests carry at top level.
  EXPECT_THROW(zyn::requestListsEvents(negative), kit::ArgumentError);
  EXPECT_THROW(zyn::requestSidebarEvents(4294967296LL), kit::ArgumentError);
  EXPECT_THROW(zyn::requestAccountEvents(negative), kit::ArgumentError);
}

}  // namespace
