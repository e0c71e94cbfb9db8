// The messages of every channel, pinned by their JSON text and, where a field's number matters,
// by their binary bytes (which carry the field numbers and wire types).

#include "ui/zyn_proto/binary_codec.h"
#include "ui/zyn_proto/proto3_json.h"
#include "ui/zyn_proto/proto_parse_exception.h"
#include "ui/zyn_proto/tests/wire_test_support.h"

#include <gtest/gtest.h>

namespace {

using zyn::JsonReadMode;
using zyn::Proto3Json;
using zyn::testing::kAttachmentEvent;
using zyn::testing::kTaskEvent;
using zyn::testing::newMessage;
using zyn::testing::toHex;

// One message in up to two forms. The JSON has to be canonical, with keys in field number order,
// 64-bit numbers quoted and no empty lists, or the comparison after the round trip fails. The hex
// is written as toHex prints it, in upper-case pairs with a blank between them.
struct WireCase {
  const char* type;
  const char* json;  // canonical: read strictly, it is written back unchanged
  const char* hex;   // the binary encoding, or nullptr where only the JSON is pinned
};

// Names the case in a failure message, since the strictness test below loops over its cases inside
// a single test.
std::string describe(const WireCase& c) { return std::string(c.type) + " " + c.json; }

// The tables below all instantiate this one suite, so each needs a prefix of its own.
class WireMessageTest : public ::testing::TestWithParam<WireCase> {};

// Takes a row from JSON to message and back to JSON, then from message to bytes and back. Text
// alone would not notice two fields swapping numbers if their order stayed the same; the bytes do,
// because each field starts with a tag made of its number times eight plus its wire type.
TEST_P(WireMessageTest, RoundTripsThroughJsonAndBinary) {
  const WireCase& c = GetParam();
  auto message = newMessage(c.type);
  // Strict, so that a misspelt key in a table fails at once and is not skipped.
  Proto3Json::mergeText(c.json, *message, JsonReadMode::Strict);
  EXPECT_EQ(Proto3Json::writeText(*message), c.json);
  // The tree writer has to give the same text as the direct writer, including the order of keys.
  EXPECT_EQ(Proto3Json::write(*message).dump(), c.json);
  // Tests the pointer and not the text, because an empty string is a real expectation: a message
  // with nothing set encodes to no bytes. A row with a null hex skips the binary round trip
  // altogether.
  if (c.hex != nullptr) {
    const std::string bytes = zyn::encodeBinary(*message);
    EXPECT_EQ(toHex(bytes), c.hex);
    // A fresh message, so that what is compared comes from the bytes alone.
    auto back = newMessage(c.type);
    zyn::decodeBinary(bytes, *back);
    EXPECT_EQ(Proto3Json::writeText(*back), c.json);
  }
}

// Full names as newMessage takes them. The types used in several rows have a constant; the others
// are spelled out in their row.
constexpr char kResult[] = "quillane.results.Result";
// A stream event wraps the event of one channel. Many of the wrapped events encode to the same
// shape, a single short text in field 1, so only the outer tag tells them apart: 12 is field 2 for
// a task, 1A field 3 for a list, and so on up to 4A, field 9, for an update.
constexpr char kStreamEvent[] = "quillane.synchronizer.StreamEvent";
// Numbers its members independently of the stream event: tag 12 is a box snapshot here but a task
// event there. Bytes of one type must not be decoded as the other.
constexpr char kStreamSnapshot[] = "quillane.synchronizer.StreamSnapshot";

// The first row reads as follows: 0A is field 1 with a length, 05 the five bytes of the success
// message, 0A 01 70 the text "p", and 10 2A field 2 holding 42. In the error row, 99 03 is 409
// with its low seven bits first: 25 + 3 * 128. The end of stream writes its three zero counters as
// 08 00, 10 00 and 20 00, because they were set, so a receiver can tell a count of zero from no
// count.
INSTANTIATE_TEST_SUITE_P(
    PushResultsAndStreams, WireMessageTest,
    ::testing::Values(
        WireCase{kResult, R"({"success":{"processedAt":"p","sequenceId":42}})",
                 "0A 05 0A 01 70 10 2A"},
        WireCase{kResult, R"({"error":{"status":409,"title":"Conflict"}})",
                 "12 0D 08 99 03 12 08 43 6F 6E 66 6C 69 63 74"},
        WireCase{"quillane.synchronizer.RefReply", R"({"refId":"r"})", "0A 01 72"},
        WireCase{kStreamEvent, R"({"refId":"r","taskEvent":{"uuid":"t"}})",
                 "0A 01 72 12 03 0A 01 74"},
        WireCase{kStreamEvent, R"({"listEvent":{"uuid":"l"}})", "1A 03 0A 01 6C"},
        WireCase{kStreamEvent, R"({"teamEvent":{"uuid":"t"}})", "22 03 0A 01 74"},
        WireCase{kStreamEvent, R"({"attachmentEvent":{"uuid":"a"}})", "2A 03 0A 01 61"},
        WireCase{kStreamEvent, R"({"boxEvent":{"boxId":"b"}})", "32 03 0A 01 62"},
        WireCase{kStreamEvent, R"({"sidebarEvent":{"uuid":"s"}})", "3A 03 0A 01 73"},
        WireCase{kStreamEvent, R"({"accountEvent":{"ulid":"u"}})", "42 03 0A 01 75"},
        WireCase{kStreamEvent, R"({"updateEvent":{"uuid":"u"}})", "4A 03 0A 01 75"},
        WireCase{"quillane.synchronizer.Batch",
                 R"({"refId":"r","events":[{"refId":"r","boxEvent":{"boxId":"inbox"}},)"
                 R"({"refId":"r","taskEvent":{"uuid":"t","sequenceId":2}}]})",
                 nullptr},
        WireCase{kStreamSnapshot, R"({"refId":"r","boxSnapshot":{"boxId":"b"}})",
                 "0A 01 72 12 03 0A 01 62"},
        WireCase{kStreamSnapshot, R"({"sidebarSnapshot":{"sequenceId":1}})", "1A 02 08 01"},
        WireCase{kStreamSnapshot, R"({"accountSnapshot":{"sequenceId":1}})", "22 02 08 01"},
        WireCase{kStreamSnapshot, R"({"teamSnapshot":{"uuid":"t"}})", "2A 03 0A 01 74"},
        WireCase{"quillane.synchronizer.EndOfStream",
                 R"({"totalEvents":0,"totalSnapshots":0,"refId":"r","totalBatches":0})",
                 "08 00 10 00 1A 01 72 20 00"},
        WireCase{"quillane.synchronizer.AccessDenied", R"({"uuids":["a","b"],"refId":"r"})",
                 "0A 01 61 0A 01 62 12 01 72"},
        WireCase{"quillane.monitor.Update",
                 R"({"app_required_version":"2.0","maintenance_mode":true})",
                 "0A 03 32 2E 30 10 01"}));

// In a request, a missing sequenceId and a sequenceId of 0 are different messages, and so are a
// missing "extend" and a false one. The last row of the table pins both zeros in the bytes, as 10
// 00 inside the entry and 10 00 after it.
constexpr char kRequestTasks[] = "quillane.tasks.RequestTasksEvents";

// Field numbers from 16 up need a two-byte tag: 92 01 is 18 + 128 = 146, which is field 18 with a
// length. Repeated numbers are packed, so the days 1, 3 and 5 share one tag and one length, 0A 03
// 01 03 05. An enum set to its zero value is still written, as 58 00 for "seen". A changed due
// date can come as a plain dueDate text or as a nested "due" object, and these are separate fields
// that both have to keep working.
INSTANTIATE_TEST_SUITE_P(
    Tasks, WireMessageTest,
    ::testing::Values(
        WireCase{kTaskEvent, R"({"uuid":"t","sequenceId":7})", "0A 01 74 18 07"},
        WireCase{kTaskEvent, R"({"taskCreated":{"title":"Buy milk","seen":"UNSPECIFIED"}})",
                 "5A 0C 0A 08 42 75 79 20 6D 69 6C 6B 58 00"},
        WireCase{kTaskEvent,
                 R"({"uuid":"t","sequenceId":1,"actorUuid":"u","taskCreated":{"title":"T",)"
                 R"("assigneeUuid":"a","labels":["x","y"],"boxId":"inbox","source":{"uuid":"s",)"
                 R"("title":"Mail","url":"https://example.com/m"},"scope":"private",)"
                 R"("repetition":{"monthly":{"every":1,"day":31}},)"
                 R"("due":{"dateWithTime":"2026-12-16T09:30:00.000Z"},)"
                 R"("reminderOffsetInMinutes":-10,"seen":"UNSEEN"}})",
                 nullptr},
        WireCase{kTaskEvent, R"({"taskCreated":{"repetition":{"daysOfWeek":{"daysOfWeek":[1,3,5]}}}})",
                 "5A 09 42 07 12 05 0A 03 01 03 05"},
        WireCase{kTaskEvent, R"({"taskDueDateChanged":{"due":{"date":"2026-12-16"}}})",
                 "92 01 0E 1A 0C 0A 0A 32 30 32 36 2D 31 32 2D 31 36"},
        WireCase{kTaskEvent,
                 R"({"taskDueDateChanged":{"repetition":{"weekly":{"every":2,"dayOfWeek":3}},)"
                 R"("due":{"dateWithTime":"2026-12-16T09:00:00.000Z"}}})",
                 nullptr},
        WireCase{kTaskEvent, R"({"taskDueDateChanged":{"dueDate":"2026-12-16"}})", nullptr},
        WireCase{kTaskEvent, R"({"taskDeleted":{"cascadeOptions":{"excludedUuids":["a"]}}})",
                 "8A 01 05 12 03 0A 01 61"},
        WireCase{kTaskEvent, R"({"taskAccessGranted":{"userUuid":"u","refCounter":2}})",
                 "62 05 0A 01 75 10 02"},
        WireCase{kTaskEvent, R"({"messageCreated":{"uuid":"m","mentionedUuids":["u"]}})",
                 "E2 01 06 0A 01 6D 52 01 75"},
        WireCase{kTaskEvent,
                 R"({"interactiveMessageCreated":{"uuid":"m","recipientUserUuid":"u",)"
                 R"("dueDateChangedSuggested":{"dueDate":1765843200}}})",
                 nullptr},
        WireCase{kTaskEvent, R"({"interactiveMessageDismissed":{"uuid":"m","choice":"accept"}})",
                 nullptr},
        WireCase{kTaskEvent,
                 R"({"audioMessageTranscribed":{"uuid":"m","text":"hi","transcriptions":)"
                 R"([{"startTime":0,"endTime":420,"word":"hi"}]}})",
                 nullptr},
        WireCase{kTaskEvent, R"({"teamAccessRevoked":{"teamUuid":"t"}})", "FA 02 03 0A 01 74"},
        WireCase{kTaskEvent, R"({"ownershipChanged":{"ownerUuid":"o","ownerType":"TEAM"}})",
                 "82 03 05 0A 01 6F 10 01"},
        WireCase{kRequestTasks,
                 R"({"tasks":[{"taskUuid":"a","sequenceId":3},{"taskUuid":"b"}],)"
                 R"("extend":true,"useStream":true,"useBatches":true})",
                 nullptr},
        WireCase{kRequestTasks,
                 R"({"tasks":[{"taskUuid":"a","sequenceId":0}],"extend":false,)"
                 R"("useStream":true,"useBatches":true})",
                 "0A 05 0A 01 61 10 00 10 00 18 01 20 01"}));

// Box events carry a boxId such as "inbox" in field 1, where task and list events carry a uuid.
constexpr char kBoxEvent[] = "quillane.boxes.Event";

// Position 0 is a real place in the box, so it must reach the wire: the rearranged row ends in 10
// 00. If zero were dropped as a default, a move to that place would look like a move without a
// position. The snapshot row checks that tasks keep their order in the list and that a reason
// given for one entry does not spread to the entries after it.
INSTANTIATE_TEST_SUITE_P(
    Boxes, WireMessageTest,
    ::testing::Values(
        WireCase{"quillane.boxes.Options", R"({"useSnapshot":true})", "08 01"},
        WireCase{kBoxEvent, R"({"boxId":"inbox","sequenceId":4})",
                 "0A 05 69 6E 62 6F 78 18 04"},
        WireCase{kBoxEvent,
                 R"({"boxId":"focus","actorUuid":"u","taskAdded":{"taskUuid":"t",)"
                 R"("reasonInBox":"assigned","position":0}})",
                 nullptr},
        WireCase{kBoxEvent, R"({"taskRemoved":{"taskUuid":"t"}})", "62 03 0A 01 74"},
        WireCase{kBoxEvent, R"({"taskRearranged":{"taskUuid":"t","position":0}})",
                 "6A 05 0A 01 74 10 00"},
        WireCase{"quillane.boxes.Snapshot",
                 R"({"boxId":"inbox","sequenceId":9,"tasks":[{"taskUuid":"a","reasonInBox":"new"},)"
                 R"({"taskUuid":"b"},{"taskUuid":"c"}]})",
                 nullptr},
        WireCase{"quillane.boxes.RequestBoxesEvents",
                 R"({"boxes":[{"boxId":"inbox","sequenceId":2},{"boxId":"focus"}],)"
                 R"("useStream":true,"useBatches":true})",
                 nullptr}));

// Several list events have no fields of their own, so the tag is the whole message and the length
// after it is 00. A wrong field number there would turn one event into another without any
// decoding error.
constexpr char kListEvent[] = "quillane.lists.Event";
// An empty list of lists leaves nothing on the wire, so the shortest request begins directly with
// field 2, the "extend" flag.
constexpr char kRequestLists[] = "quillane.lists.RequestListsEvents";

// The tags C2 01 and C2 02 differ only in their second byte: 66 + 128 = 194 is field 24,
// permanentlyDeleted, while 66 + 256 = 322 is field 40, shareLinkDisabled. Where the value is the
// news, it is written even if false or zero: hiding completed tasks is 08 00 inside its event, and
// ownerType ACCOUNT is 10 00.
INSTANTIATE_TEST_SUITE_P(
    Lists, WireMessageTest,
    ::testing::Values(
        WireCase{kListEvent, R"({"uuid":"l","sequenceId":3})", "0A 01 6C 18 03"},
        WireCase{kListEvent, R"({"followedBy":"f"})", "3A 01 66"},
        WireCase{kListEvent, R"({"deleted":{}})", "8A 01 00"},
        WireCase{kListEvent, R"({"seen":{}})", "B2 01 00"},
        WireCase{kListEvent, R"({"permanentlyDeleted":{}})", "C2 01 00"},
        WireCase{kListEvent, R"({"shareLinkDisabled":{}})", "C2 02 00"},
        WireCase{kListEvent, R"({"created":{"title":"Trip","emoji":"x","teamUuid":"t"}})",
                 nullptr},
        WireCase{kListEvent, R"({"coverImageChanged":{"attachmentUuid":"a","url":"u"}})", nullptr},
        WireCase{kListEvent, R"({"showCompletedTasksChanged":{"showCompletedTasks":false}})",
                 "EA 01 02 08 00"},
        WireCase{kListEvent, R"({"ownershipChanged":{"ownerUuid":"o","ownerType":"ACCOUNT"}})",
                 "82 02 05 0A 01 6F 10 00"},
        WireCase{kListEvent,
                 R"({"meetingUtteranceAdded":{"uuid":"u","speakerId":1,"startTime":0,)"
                 R"("endTime":1500,"transcript":"hi","meetingUuid":"m"}})",
                 nullptr},
        WireCase{kListEvent, R"({"tokenAccessGranted":{"token":"k"}})", "B2 02 03 0A 01 6B"},
        WireCase{kRequestLists,
                 R"({"lists":[{"listUuid":"l"}],"extend":false,"useStream":true,"useBatches":true})",
                 "0A 03 0A 01 6C 10 00 18 01 20 01"},
        WireCase{kRequestLists,
                 R"({"lists":[{"listUuid":"l","sequenceId":0}],"extend":true,"useStream":true,)"
                 R"("useBatches":true})",
                 nullptr},
        WireCase{kRequestLists, R"({"extend":false,"useStream":true,"useBatches":true})",
                 "10 00 18 01 20 01"}));

// An operation is one of insert, retain or delete, in fields 1, 2 and 3. For retain and delete the
// length says how much of the document they cover.
constexpr char kOperation[] = "quillane.delta_documents.Operation";

// An attribute and its null flag are separate fields, not a one-of: the retain row sets listId in
// field 31 (FA 01) and nullListId in field 32 (80 02), and both survive. A null flag is a third
// state beside a value and its absence, and blockquote false, E8 01 00, is a value as well. The
// long row sets many attributes at once, so its key order pins the order of their field numbers
// although it has no hex. Document types are written by name, and TASK is 1 on the wire.
INSTANTIATE_TEST_SUITE_P(
    DeltaDocuments, WireMessageTest,
    ::testing::Values(
        WireCase{kOperation, R"({"insert":{"text":"a"}})", "0A 03 0A 01 61"},
        WireCase{kOperation, R"({"insert":{"text":"a","attributes":{"nullBold":true}}})",
                 "0A 08 0A 01 61 12 03 A8 01 01"},
        WireCase{kOperation,
                 R"({"retain":{"length":3,"attributes":{"listId":"s","nullListId":true}}})",
                 "12 0B 08 03 12 07 FA 01 01 73 80 02 01"},
        WireCase{kOperation, R"({"delete":{"length":2}})", "1A 02 08 02"},
        WireCase{"quillane.delta_documents.Attributes",
                 R"({"dividerColorIndex":2,"nullDividerVariantIndex":true,"blockquote":false})",
                 "C8 01 02 E0 01 01 E8 01 00"},
        WireCase{"quillane.delta_documents.Attributes",
                 R"({"nodeId":"n","taskId":"t","attachmentId":"a","link":"l","altText":"x",)"
                 R"("heading":1,"listItem":"bullet","indent":2,"bold":true,"italic":true,)"
                 R"("strike":false,"horizontalRule":true,"nullNodeId":true,"nullTaskId":true,)"
                 R"("nullAttachmentId":true,"nullLink":true,"nullAltText":true,"nullHeading":true,)"
                 R"("nullListItem":true,"nullIndent":true,"nullBold":true,"nullItalic":true,)"
                 R"("nullStrike":true,"nullHorizontalRule":true,"dividerVariantIndex":1,)"
                 R"("nullDividerColorIndex":true,"nullBlockquote":true})",
                 nullptr},
        WireCase{"quillane.delta_documents.Update",
                 R"({"uuid":"l","type":"LIST","version":7,"operations":[{"retain":{"length":1}},)"
                 R"({"insert":{"text":"x"}}],"timestamp":"2026-12-16T10:00:00.000Z","ref":"q",)"
                 R"("jobUuid":"j"})",
                 nullptr},
        WireCase{"quillane.delta_documents.Updates",
                 R"({"updates":[{"uuid":"t","type":"TASK","version":1}]})", nullptr},
        WireCase{"quillane.delta_documents.Error",
                 R"({"reason":"conflict","errorId":"e","version":9,"contents":[{"text":"x\n"}],)"
                 R"("timestamp":"t"})",
                 nullptr},
        WireCase{"quillane.delta_documents.ReadModel",
                 R"({"uuid":"l","type":"LIST","version":2,"operations":[{"text":"a\n",)"
                 R"("attributes":{"nodeId":"n"}}],"timestamp":"t","ref":"q"})",
                 nullptr},
        WireCase{"quillane.delta_documents.RequestRangeHistory",
                 R"({"uuid":"l","from":3,"to":5,"type":"TASK"})", "0A 01 6C 10 03 18 05 20 01"},
        WireCase{"quillane.delta_documents.StartSyncStream",
                 R"({"uuids":["a","b"],"timestamp":"2000-01-01T00:00:00.000Z","useBatches":true})",
                 nullptr},
        WireCase{"quillane.delta_documents.SyncUpdateBatch",
                 R"({"refId":"r","syncUpdates":[{"uuid":"l","type":"LIST","version":1,)"
                 R"("operations":[{"delete":{"length":1}}],"ref":"q"}]})",
                 nullptr},
        WireCase{"quillane.delta_documents.SyncReadModelBatch",
                 R"({"refId":"r","readModels":[{"uuid":"l","operations":[{"text":"a"}]}]})",
                 nullptr},
        WireCase{"quillane.delta_documents.EndOfStream", R"({"ref":"r","count":0,"type":"READ_MODELS"})",
                 "0A 01 72 10 00 18 01"}));

// Sidebar items name their target in one of two ways: in these rows a list has a uuid and a page
// has a name.
constexpr char kSidebarEvent[] = "quillane.sidebars.Event";

// A title changed to empty text must arrive as 12 00, a field of length zero, or it could not be
// told from a change without a title. The collaborators request has no fields set and encodes to
// nothing, which is why its hex is an empty string and not null. The sidebar request puts
// useStream and useBatches in fields 2 and 3, whereas the task and list requests use 3 and 4, so
// the bytes of one request do not fit another.
INSTANTIATE_TEST_SUITE_P(
    SidebarAndCollaborators, WireMessageTest,
    ::testing::Values(
        WireCase{kSidebarEvent, R"({"listSectionCreated":{"sectionUuid":"l"}})",
                 "8A 01 03 0A 01 6C"},
        WireCase{kSidebarEvent,
                 R"({"uuid":"s","actorUuid":"u","itemAdded":{"group":"sections",)"
                 R"("sectionUuid":"c","item":{"type":"list","uuid":"l"},)"
                 R"("afterItem":{"type":"page","name":"inbox"},"fromGroup":"more",)"
                 R"("fromSectionUuid":"d"}})",
                 nullptr},
        WireCase{kSidebarEvent, R"({"itemRemoved":{"group":"top_items","item":{"type":"page","name":"today"}}})",
                 nullptr},
        WireCase{kSidebarEvent, R"({"sectionRearranged":{"sectionUuid":"a","afterSectionUuid":"b"}})",
                 "6A 06 0A 01 61 12 01 62"},
        WireCase{kSidebarEvent, R"({"sectionTitleChanged":{"sectionUuid":"a","title":""}})",
                 "72 05 0A 01 61 12 00"},
        WireCase{"quillane.sidebars.Snapshot",
                 R"({"sequenceId":4,"topItems":[{"type":"page","name":"inbox"}],)"
                 R"("sections":[{"uuid":"l","type":"list"},{"uuid":"c","title":"Work",)"
                 R"("items":[{"type":"list","uuid":"x"}]}]})",
                 nullptr},
        WireCase{"quillane.sidebars.RequestSidebarEvents", R"({"useStream":true,"useBatches":true})",
                 "10 01 18 01"},
        WireCase{"quillane.collaborators.RequestUpdates", R"({})", ""},
        WireCase{"quillane.collaborators.Updates",
                 R"({"collaborators":[{"uuid":"u","email":"a@b","lastName":"L","firstName":"F",)"
                 R"("photoUrl":"p","status":"ACTIVE","labels":["service_account"]}],)"
                 R"("teams":[{"uuid":"t","name":"N","avatarUrl":"a","status":"DELETED"}]})",
                 nullptr},
        WireCase{"quillane.collaborators.Updates", R"({"collaborators":[{"status":"REMOVED"}]})",
                 "0A 02 30 03"}));

// An update event has its uuid in field 1 and its ulid in field 2, whereas the account event has
// its ulid in field 1.
constexpr char kUpdateEvent[] = "quillane.updates.Event";

// A negative 32-bit number is extended to 64 bits before it is encoded, so -30 takes ten bytes,
// from E2 to 01. Together with the four bytes before it, that makes the length 0E, or 14. Changing
// the field to a zigzag type would shrink this to one byte and break existing readers. In the
// request, "extend" is field 1 and the entries are field 2, the reverse of the list and task
// requests, hence the different key order.
INSTANTIATE_TEST_SUITE_P(
    Updates, WireMessageTest,
    ::testing::Values(
        WireCase{kUpdateEvent, R"({"taskReminderChanged":{"taskUuid":"t","offsetInMinutes":-30}})",
                 "82 01 0E 0A 01 74 10 E2 FF FF FF FF FF FF FF FF 01"},
        WireCase{kUpdateEvent, R"({"joinedList":{"listUuid":"l"}})", "B2 01 03 0A 01 6C"},
        WireCase{kUpdateEvent, R"({"invitedToTeam":{"teamUuid":"t"}})", "BA 01 03 0A 01 74"},
        WireCase{kUpdateEvent, R"({"uuid":"u","ulid":"01J","read":{}})",
                 "0A 01 75 12 03 30 31 4A 8A 01 00"},
        WireCase{kUpdateEvent,
                 R"({"newMention":{"taskUuid":"t","text":"@a","actorUuid":"u","messageUuid":"m"}})",
                 nullptr},
        WireCase{"quillane.updates.RequestUpdatesEvents",
                 R"({"extend":false,"updates":[{"uuid":"u","sequenceId":2}],"useBatches":true})",
                 "08 00 12 05 0A 01 75 10 02 18 01"}));

// The account event has its sequenceId in field 2, directly after the ulid, while task, box and
// list events have it in field 3.
constexpr char kAccountEvent[] = "quillane.account.Event";
// The label events of a team take neighbouring fields: 23 for added, 24 for changed and 25 for
// removed.
constexpr char kTeamEvent[] = "quillane.teams.Event";

// A label change has the same inner bytes for an account and for a team, but sits in field 22 (B2
// 01) of one and field 24 (C2 01) of the other. An attachment's metadata is JSON kept as text, so
// its quotes are escaped and it is not opened up into an object. Its size row uses 4294967295, the
// largest value the field holds. A reference counter of 0 is kept in the map, and invitesLeft 0
// stays in the snapshot, since zero is an answer in both.
INSTANTIATE_TEST_SUITE_P(
    AccountTeamsAttachments, WireMessageTest,
    ::testing::Values(
        WireCase{kAccountEvent, R"({"ulid":"x","sequenceId":2,"labelChanged":{"label":"a","newLabel":"b"}})",
                 "0A 01 78 10 02 B2 01 06 0A 01 61 12 01 62"},
        WireCase{kAccountEvent, R"({"coverImageChanged":{"attachmentUuid":"a","type":"UPDATES"}})",
                 "9A 01 05 0A 01 61 10 05"},
        WireCase{kAccountEvent,
                 R"({"settingsChanged":{"appearance":"systemPreference","lastViewedListsEnabled":false}})",
                 nullptr},
        WireCase{"quillane.account.RequestAccountEvents", R"({"useStream":true,"useBatches":true})",
                 "10 01 18 01"},
        WireCase{"quillane.account.Snapshot",
                 R"({"sequenceId":3,"firstName":"A","settings":{"appearance":"dark",)"
                 R"("lastViewedListsEnabled":false,"coverImages":[{"attachmentUuid":"a","type":"TODAY"}],)"
                 R"("locale":"de"},"invitesLeft":0})",
                 nullptr},
        WireCase{"quillane.account.Snapshot",
                 R"({"dismissedBannerIds":["b"],"dismissedCoachmarkIds":["c"],"labels":["l"]})",
                 "3A 01 62 4A 01 63 5A 01 6C"},
        WireCase{kTeamEvent, R"({"newAccountInvited":{"email":"e"}})", "A2 01 03 0A 01 65"},
        WireCase{kTeamEvent, R"({"undeleted":{}})", "AA 01 00"},
        WireCase{kTeamEvent, R"({"labelAdded":{"label":"a"}})", "BA 01 03 0A 01 61"},
        WireCase{kTeamEvent, R"({"labelChanged":{"label":"a","newLabel":"b"}})",
                 "C2 01 06 0A 01 61 12 01 62"},
        WireCase{kTeamEvent, R"({"labelRemoved":{"label":"a"}})", "CA 01 03 0A 01 61"},
        WireCase{kTeamEvent,
                 R"({"uuid":"t","actorUuid":"u","created":{"name":"Team","avatarImageUuid":"a",)"
                 R"("coverImageUuid":"c","memberUuids":["u"]}})",
                 nullptr},
        WireCase{kTeamEvent, R"({"memberRemoved":{"accountUuid":"u","reason":"ACCOUNT_REMOVED"}})",
                 nullptr},
        WireCase{"quillane.teams.RequestTeamsEvents",
                 R"({"teams":[{"teamUuid":"t"}],"extend":false,"useStream":true,"useBatches":true})",
                 nullptr},
        WireCase{"quillane.teams.Snapshot",
                 R"({"uuid":"t","members":[{"accountUuid":"u","status":"ACTIVE"}],"labels":["x"]})",
                 "0A 01 74 3A 05 0A 01 75 10 01 4A 01 78"},
        WireCase{kAttachmentEvent,
                 R"({"uuid":"a","sequenceId":1,"actorUuid":"u","created":{"fileName":"f.png",)"
                 R"("mimeType":"image/png","size":4294967295,"metadata":"{\"w\":1}"}})",
                 nullptr},
        WireCase{kAttachmentEvent, R"({"uploadSucceeded":{"url":"u","metadata":"m"}})",
                 "62 06 0A 01 75 3A 01 6D"},
        WireCase{kAttachmentEvent, R"({"followedBy":"f","ownershipChanged":{"ownerUuid":"o","ownerType":"TEAM"}})",
                 "3A 01 66 AA 01 05 0A 01 6F 10 01"},
        WireCase{kAttachmentEvent, R"({"accessRevoked":{"userUuids":["u"],"refCounters":{"u":0}}})",
                 nullptr},
        WireCase{"quillane.attachments.RequestAttachmentsEvents",
                 R"({"attachments":[{"attachmentUuid":"a","sequenceId":5}],"extend":true,)"
                 R"("useStream":true,"useBatches":true})",
                 nullptr}));

// Unsigned 32-bit fields refuse what they cannot hold, in both readers.
TEST(WireMessageRangeTest, UnsignedFieldsRefuseNegativeAndTooLargeValues) {
  // The values lie just outside the range from 0 to 4294967295, mostly by one. The payloads are
  // otherwise incomplete, which is no error, so the number is the only reason to fail. Note that
  // invitesLeft is an object in the account event but a plain number in the account snapshot.
  const struct {
    const char* type;
    const char* json;
  } cases[] = {
      {kListEvent, R"({"meetingUtteranceAdded":{"speakerId":-1}})"},
      {kListEvent, R"({"meetingUtteranceAdded":{"endTime":4294967296}})"},
      {kOperation, R"({"retain":{"length":-1}})"},
      {"quillane.delta_documents.Attributes", R"({"heading":-2})"},
      {"quillane.delta_documents.Update", R"({"version":-1})"},
      {"quillane.delta_documents.RequestRangeHistory", R"({"from":-1})"},
      {kAccountEvent, R"({"invitesLeft":{"invites":4294967296}})"},
      {"quillane.account.Snapshot", R"({"invitesLeft":-1})"},
      {kAttachmentEvent, R"({"created":{"size":-1}})"},
      {kAttachmentEvent, R"({"uploadSucceeded":{"size":4294967296}})"},
  };
  for (const auto& c : cases) {
    // The lenient pass also guards the table itself: a misspelt key would be skipped there and
    // nothing thrown, whereas the strict pass would throw for the wrong reason.
    for (auto mode : {JsonReadMode::Lenient, JsonReadMode::Strict}) {
      // A new message for each mode, so that nothing from a failed read carries over.
      auto message = newMessage(c.type);
      EXPECT_THROW(Proto3Json::mergeText(c.json, *message, mode), zyn::ProtoParseException)
          << c.type << " " << c.json;
    }
  }
}

// The delta-document channel reads some messages strictly; the others and every other channel
// skip what they do not know.
TEST(WireMessageStrictnessTest, UnknownKeysFailOnlyTheStrictReader) {
  // Reuses the row type, but this JSON is deliberately not canonical and the hex is not looked at.
  // Each row has one unknown key at the top level, and its value differs in kind from row to row:
  // a number, an object, a list and a text. The lenient reader has to skip them all.
  const WireCase cases[] = {
      {"quillane.delta_documents.Update", R"({"uuid":"l","later":1})", nullptr},
      {"quillane.delta_documents.SyncUpdateBatch", R"({"refId":"r","later":{}})", nullptr},
      {"quillane.collaborators.Updates", R"({"teams":[],"later":[1]})", nullptr},
      {kAttachmentEvent, R"({"uploadSucceeded":{"url":"u"},"status":"ok"})", nullptr},
  };
  for (const auto& c : cases) {
    auto lenient = newMessage(c.type);
    EXPECT_NO_THROW(Proto3Json::mergeText(c.json, *lenient, JsonReadMode::Lenient))
        << describe(c);
    // A skipped key is dropped for good; it is not stored in the message and does not come back
    // when the message is written.
    EXPECT_EQ(Proto3Json::writeText(*lenient).find("later"), std::string::npos);
    auto strict = newMessage(c.type);
    // The known fields in the row are valid, so the strict refusal is due to the extra key alone.
    EXPECT_THROW(Proto3Json::mergeText(c.json, *strict, JsonReadMode::Strict),
                 zyn::ProtoParseException)
        << describe(c);
  }
}

}  // namespace
