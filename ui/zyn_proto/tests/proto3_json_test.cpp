/*
 * Pins how messages turn into JSON text and back, as exact strings. The write tests set fields by
 * hand and compare the text. The read tests run tables of payloads through readAs, which gives the
 * same text to the one-pass reader and the tree reader, demands that they agree, and returns the
 * canonical text for the lenient or strict expectation. Merging adds to what a message already
 * holds, so comparing two reads takes two empty messages. The last test checks the mapping against
 * libprotobuf's own JSON utility.
 */
#include "ui/zyn_proto/proto3_json.h"

#include "kit/json/json_parse.h"
#include "ui/zyn_proto/proto/attachments/events.pb.h"
#include "ui/zyn_proto/proto/tasks/events.pb.h"
#include "ui/zyn_proto/proto/zynpowers/talk/v1/talk.pb.h"
#include "ui/zyn_proto/proto_parse_exception.h"
#include "ui/zyn_proto/tests/wire_test_support.h"

#include <google/protobuf/util/json_util.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

namespace {

using zyn::JsonReadMode;
using zyn::Proto3Json;
using zyn::ProtoParseException;
using zyn::testing::kAttachmentEvent;
using zyn::testing::kTalkClient;
using zyn::testing::kTaskEvent;

// Stands apart in the tables below because its JSON keys are the snake_case field names; the
// camelCase spelling counts as unknown.
constexpr char kMonitorUpdate[] = "quillane.monitor.Update";

// What counts is whether a field was set, not its value: sequence_id 0, an empty title and the
// enum's UNSPECIFIED are all written. A repeated field has no such presence, so touching labels
// without adding an element cannot show in the text.
TEST(Proto3JsonWriteTest, WritesSetFieldsAtTheirDefaultAndOmitsUnsetAndEmptyOnes) {
  quillane::tasks::TaskEvent event;
  event.set_uuid("t1");
  event.set_sequence_id(0);
  auto* created = event.mutable_task_created();
  created->set_title("");
  created->set_seen(quillane::tasks::TaskCreated::UNSPECIFIED);
  created->mutable_labels();  // an empty list stays absent
  EXPECT_EQ(Proto3Json::writeText(event),
            R"({"uuid":"t1","sequenceId":0,"taskCreated":{"title":"","seen":"UNSPECIFIED"}})");
}

// The nested message is filled first here and uuid last, yet uuid leads the text and taskCreated
// ends it. The same holds inside taskCreated, where labels come before the reminder that was set
// earlier. The exact-text comparisons in these tests rest on this order.
TEST(Proto3JsonWriteTest, WritesKeysInFieldNumberOrderWhateverTheOrderOfAssignment) {
  quillane::tasks::TaskEvent event;
  event.mutable_task_created()->set_reminder_offset_in_minutes(-15);
  event.mutable_task_created()->add_labels("a");
  event.set_actor_uuid("u");
  event.set_uuid("t");
  EXPECT_EQ(Proto3Json::writeText(event),
            R"({"uuid":"t","actorUuid":"u","taskCreated":{"labels":["a"],)"
            R"("reminderOffsetInMinutes":-15}})");
}

// A JSON number read as a double loses precision above 2^53, so 64-bit fields are quoted while
// 32-bit ones stay plain numbers. A protobuf map has no fixed iteration order, so its keys must be
// sorted for the text to be repeatable: os_version is inserted first here but app_version is
// written first.
TEST(Proto3JsonWriteTest, WritesSixtyFourBitIntegersAsStringsBytesAsBase64AndMapsSorted) {
  quillane::zynpowers::talk::v1::ClientMessage message;
  auto* start = message.mutable_start();
  start->set_encoding(quillane::zynpowers::talk::v1::ClientMessage::ENCODING_LINEAR16);
  start->set_sample_rate(16000);
  start->set_time_offset_in_minutes(-300);
  (*start->mutable_device_info())["os_version"] = "14";
  (*start->mutable_device_info())["app_version"] = "2.14";
  EXPECT_EQ(Proto3Json::writeText(message),
            R"({"start":{"encoding":"ENCODING_LINEAR16","sampleRate":"16000",)"
            R"("timeOffsetInMinutes":"-300","deviceInfo":{"app_version":"2.14","os_version":"14"}}})");

  // The counters are 32-bit, so even the largest value, 4294967295, is written without quotes,
  // unlike sampleRate above.
  quillane::attachments::Event attachment;
  auto& counters = *attachment.mutable_access_granted()->mutable_ref_counters();
  counters["u2"] = 1;
  counters["u1"] = 4294967295u;
  EXPECT_EQ(Proto3Json::writeText(attachment),
            R"({"accessGranted":{"refCounters":{"u1":4294967295,"u2":1}}})");
}

// Base64 turns three bytes into four characters, so the tail decides the padding: one byte left
// over gives "==", two give "=", none gives no padding. The four-byte case also reaches the
// characters + and / and has a zero byte in the middle, which is why its length is passed
// explicitly.
TEST(Proto3JsonWriteTest, Base64CoversEveryTailLength) {
  const struct {
    std::string bytes;
    const char* text;
  } cases[] = {
      {"", R"({"audio":{"audioFragment":""}})"},
      {"\x01", R"({"audio":{"audioFragment":"AQ=="}})"},
      {"\x01\x02", R"({"audio":{"audioFragment":"AQI="}})"},
      {"\x01\x02\x03", R"({"audio":{"audioFragment":"AQID"}})"},
      {std::string("\xfb\xff\x00\x10", 4), R"({"audio":{"audioFragment":"+/8AEA=="}})"},
  };
  for (const auto& c : cases) {
    quillane::zynpowers::talk::v1::ClientMessage message;
    message.mutable_audio()->set_audio_fragment(c.bytes);
    EXPECT_EQ(Proto3Json::writeText(message), c.text);
    quillane::zynpowers::talk::v1::ClientMessage back;
    // Reading the expected text back proves the decoder for the same tails, including the empty
    // value, which must come back as an empty string.
    Proto3Json::mergeText(c.text, back, JsonReadMode::Strict);
    EXPECT_EQ(back.audio().audio_fragment(), c.bytes) << c.text;
  }
}

// The byte FF cannot occur in UTF-8. The writer neither throws nor copies it into the JSON; it
// puts U+FFFD, the bytes EF BF BD, in its place.
TEST(Proto3JsonWriteTest, TextThatIsNotUtf8IsWrittenWithReplacementCharacters) {
  quillane::tasks::TaskEvent event;
  event.set_uuid(std::string("a\xff", 2));
  EXPECT_EQ(Proto3Json::writeText(event), "{\"uuid\":\"a\xEF\xBF\xBD\"}");
}

TEST(Proto3JsonWriteTest, TextAndTreeWritersAgreeOnEveryKindOfText) {
  // Besides the escapes, these hold a lead byte without its continuation, a surrogate in UTF-8
  // form, a four-byte sequence cut after three, an overlong form and a lone FF. The two writers
  // must agree not only that such bytes are replaced but on how many replacement characters they
  // yield.
  const std::string texts[] = {
      "plain", "quote \" and backslash \\", "\b\f\n\r\t", std::string("\x00\x01\x1f\x7f", 4),
      "Grüße, 日本, 🙂", std::string("bad \xc3\x28 tail"), std::string("\xed\xa0\x80"),
      std::string("\xf0\x9f\x99"), std::string("\xe0\x80\xaf"), std::string("\xff")};
  for (const std::string& text : texts) {
    quillane::attachments::Event event;
    event.set_uuid(text);
    (*event.mutable_access_granted()->mutable_ref_counters())[text] = 1;
    // The text is used both as a value and as a map key, so key escaping is compared too. The
    // replace handler is needed because dump throws on invalid UTF-8 by default; the false before
    // it keeps non-ASCII characters as they are instead of escaping them.
    EXPECT_EQ(Proto3Json::writeText(event),
              Proto3Json::write(event).dump(-1, ' ', false,
                                            nlohmann::ordered_json::error_handler_t::replace))
        << text;
  }
}

// One payload read by both readers: the canonical text it yields, or an error.
struct ReadCase {
  // Full message name, from which newMessage makes the empty message to read into.
  const char* type;
  const char* json;
  const char* lenient;  // nullptr: the lenient reader fails
  const char* strict;   // nullptr: the strict reader fails
};

class Proto3JsonReadTest : public ::testing::TestWithParam<ReadCase> {};

// The text as mergeText reads it; the one-pass reader must read it the same way or refuse it
// the same way.
std::string readAs(const ReadCase& c, JsonReadMode mode) {
  // Two separate messages, so that neither reader can profit from fields the other has filled in.
  auto message = zyn::testing::newMessage(c.type);
  auto streamed = zyn::testing::newMessage(c.type);
  // A refusal by the one-pass reader is only noted here. Letting the exception out would end the
  // function before the tree reader had seen the text, and the two could not be compared.
  bool streamedRefused = false;
  try {
    Proto3Json::readText(c.json, *streamed, mode);
  } catch (const ProtoParseException&) {
    streamedRefused = true;
  }
  try {
    Proto3Json::mergeText(c.json, *message, mode);
  } catch (const ProtoParseException&) {
    EXPECT_TRUE(streamedRefused) << "the one-pass reader took " << c.json;
    // Passed on so that EXPECT_THROW in ReadsOrRefuses sees the refusal, after the check that the
    // one-pass reader refused as well.
    throw;
  }
  EXPECT_FALSE(streamedRefused) << "the one-pass reader refused " << c.json;
  // After a refusal there is no result worth comparing, and the expectation above has already
  // reported the disagreement.
  if (!streamedRefused) {
    EXPECT_EQ(Proto3Json::writeText(*streamed), Proto3Json::writeText(*message)) << c.json;
  }
  return Proto3Json::writeText(*message);
}

// A null expectation means the mode must throw; otherwise the canonical text must match exactly.
// The modes are judged separately, since a payload may pass the lenient reader and fail the strict
// one, as one with an unknown key does.
TEST_P(Proto3JsonReadTest, ReadsOrRefuses) {
  const ReadCase& c = GetParam();
  if (c.lenient) {
    EXPECT_EQ(readAs(c, JsonReadMode::Lenient), c.lenient);
  } else {
    EXPECT_THROW(readAs(c, JsonReadMode::Lenient), ProtoParseException);
  }
  if (c.strict) {
    EXPECT_EQ(readAs(c, JsonReadMode::Strict), c.strict);
  } else {
    EXPECT_THROW(readAs(c, JsonReadMode::Strict), ProtoParseException);
  }
}

// Shared result of several spellings of the same number: 5, "5" and 5.0, under either key.
constexpr char kSeq5[] = R"({"sequenceId":5})";
// Text of a message with nothing set, which is also what remains when the lenient reader has
// skipped the only key.
constexpr char kEmpty[] = "{}";

// A task event field is found by its camelCase name or by its snake_case name, and the match is
// case-sensitive: SequenceId is an unknown key. Unknown keys are dropped in lenient mode and
// refused in strict mode. The monitor update knows only its snake_case keys, so the camelCase
// payload reads as empty or fails.
INSTANTIATE_TEST_SUITE_P(
    Keys, Proto3JsonReadTest,
    ::testing::Values(
        ReadCase{kTaskEvent, R"({"sequenceId":5})", kSeq5, kSeq5},
        ReadCase{kTaskEvent, R"({"sequence_id":5})", kSeq5, kSeq5},
        ReadCase{kTaskEvent, R"({"extra":1,"sequenceId":5})", kSeq5, nullptr},
        ReadCase{kTaskEvent, R"({"SequenceId":5})", kEmpty, nullptr},
        ReadCase{kMonitorUpdate, R"({"app_required_version":"2.1","maintenance_mode":true})",
                 R"({"app_required_version":"2.1","maintenance_mode":true})",
                 R"({"app_required_version":"2.1","maintenance_mode":true})"},
        ReadCase{kMonitorUpdate, R"({"appRequiredVersion":"2.1","maintenanceMode":true})", kEmpty,
                 nullptr}));

// Leniency does not extend to bad numbers: a value the field cannot hold fails in both modes. The
// limits are probed at the edge, so 4294967295 fits the unsigned 32-bit field and 4294967296 does
// not, and the lowest signed 64-bit value is read while one past the highest is refused. A
// fraction is accepted only if it is whole, as in 5.0. Quoted numbers may carry a minus but no
// plus, no trailing letters and no empty text.
INSTANTIATE_TEST_SUITE_P(
    Integers, Proto3JsonReadTest,
    ::testing::Values(
        ReadCase{kTaskEvent, R"({"sequenceId":"5"})", kSeq5, kSeq5},
        ReadCase{kTaskEvent, R"({"sequenceId":5.0})", kSeq5, kSeq5},
        ReadCase{kTaskEvent, R"({"sequenceId":4294967295})", R"({"sequenceId":4294967295})",
                 R"({"sequenceId":4294967295})"},
        ReadCase{kTaskEvent, R"({"sequenceId":4294967296})", nullptr, nullptr},
        ReadCase{kTaskEvent, R"({"sequenceId":-1})", nullptr, nullptr},
        ReadCase{kTaskEvent, R"({"sequenceId":"-1"})", nullptr, nullptr},
        ReadCase{kTaskEvent, R"({"sequenceId":5.5})", nullptr, nullptr},
        ReadCase{kTaskEvent, R"({"sequenceId":"5a"})", nullptr, nullptr},
        ReadCase{kTaskEvent, R"({"sequenceId":""})", nullptr, nullptr},
        ReadCase{kTaskEvent, R"({"sequenceId":"+5"})", nullptr, nullptr},
        ReadCase{kTaskEvent, R"({"sequenceId":true})", nullptr, nullptr},
        ReadCase{kTaskEvent, R"({"reminderChanged":{"offsetInMinutes":-2147483648}})",
                 R"({"reminderChanged":{"offsetInMinutes":-2147483648}})",
                 R"({"reminderChanged":{"offsetInMinutes":-2147483648}})"},
        ReadCase{kTaskEvent, R"({"reminderChanged":{"offsetInMinutes":2147483648}})", nullptr,
                 nullptr},
        ReadCase{kTalkClient, R"({"start":{"timeOffsetInMinutes":-300,"sampleRate":16000}})",
                 R"({"start":{"sampleRate":"16000","timeOffsetInMinutes":"-300"}})",
                 R"({"start":{"sampleRate":"16000","timeOffsetInMinutes":"-300"}})"},
        ReadCase{kTalkClient, R"({"start":{"timeOffsetInMinutes":"-9223372036854775808"}})",
                 R"({"start":{"timeOffsetInMinutes":"-9223372036854775808"}})",
                 R"({"start":{"timeOffsetInMinutes":"-9223372036854775808"}})"},
        ReadCase{kTalkClient, R"({"start":{"timeOffsetInMinutes":"9223372036854775808"}})",
                 nullptr, nullptr},
        ReadCase{kTalkClient, R"({"start":{"sampleRate":"-1"}})", nullptr, nullptr},
        ReadCase{kTalkClient, R"({"start":{"sampleRate":1e30}})", nullptr, nullptr}));

// An enum is read by exact name or by number and written by name. A name or number the enum lacks
// is skipped in lenient mode, leaving the field unset but its parent present, hence the empty
// taskCreated. A value that could not be an enum at all fails in both modes: true has the wrong
// kind, and 4294967296 does not fit 32 bits. Cut down to 32 bits it would become 0 and pass for
// UNSPECIFIED.
INSTANTIATE_TEST_SUITE_P(
    Enums, Proto3JsonReadTest,
    ::testing::Values(
        ReadCase{kTaskEvent, R"({"taskCreated":{"seen":"SEEN"}})",
                 R"({"taskCreated":{"seen":"SEEN"}})", R"({"taskCreated":{"seen":"SEEN"}})"},
        ReadCase{kTaskEvent, R"({"taskCreated":{"seen":1}})", R"({"taskCreated":{"seen":"SEEN"}})",
                 R"({"taskCreated":{"seen":"SEEN"}})"},
        ReadCase{kTaskEvent, R"({"taskCreated":{"seen":"MAYBE"}})", R"({"taskCreated":{}})",
                 nullptr},
        ReadCase{kTaskEvent, R"({"taskCreated":{"seen":7}})", R"({"taskCreated":{}})", nullptr},
        ReadCase{kTaskEvent, R"({"taskCreated":{"seen":"seen"}})", R"({"taskCreated":{}})",
                 nullptr},
        ReadCase{kTaskEvent, R"({"taskCreated":{"seen":true}})", nullptr, nullptr},
        ReadCase{kTaskEvent, R"({"taskCreated":{"seen":4294967296}})", nullptr, nullptr},
        // A closed enum reads the same way.
        ReadCase{kTalkClient, R"({"end":{"contextLocation":9}})", R"({"end":{}})", nullptr}));

// A value of the wrong JSON kind fails in both modes. Null is refused as a list element or map
// value, although it is accepted in place of a whole field. Base64 input may use the URL alphabet
// and leave out its padding: "-_8" decodes to the bytes FB FF and is written back as "+/8=". Map
// values follow the number rules, so a quoted "3" is read as 3.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Proto3JsonReadTest,
    ::testing::Values(
        ReadCase{kTaskEvent, R"([1])", nullptr, nullptr},
        ReadCase{kTaskEvent, R"("x")", nullptr, nullptr},
        ReadCase{kTaskEvent, R"({"uuid":5})", nullptr, nullptr},
        ReadCase{kTaskEvent, R"({"taskCreated":[]})", nullptr, nullptr},
        ReadCase{kTaskEvent, R"({"taskCreated":{"labels":"a"}})", nullptr, nullptr},
        ReadCase{kTaskEvent, R"({"taskCreated":{"labels":["a",null]}})", nullptr, nullptr},
        ReadCase{kTaskEvent, R"({"taskDeleted":{"cascade":"true"}})", nullptr, nullptr},
        ReadCase{kTalkClient, R"({"audio":{"audioFragment":"!!"}})", nullptr, nullptr},
        ReadCase{kTalkClient, R"({"audio":{"audioFragment":"-_8"}})",
                 R"({"audio":{"audioFragment":"+/8="}})", R"({"audio":{"audioFragment":"+/8="}})"},
        ReadCase{kAttachmentEvent, R"({"accessGranted":{"refCounters":{"u1":2,"u2":"3"}}})",
                 R"({"accessGranted":{"refCounters":{"u1":2,"u2":3}}})",
                 R"({"accessGranted":{"refCounters":{"u1":2,"u2":3}}})"},
        ReadCase{kAttachmentEvent, R"({"accessGranted":{"refCounters":{"u1":-1}}})", nullptr,
                 nullptr},
        ReadCase{kAttachmentEvent, R"({"accessGranted":{"refCounters":{"u1":null}}})", nullptr,
                 nullptr},
        ReadCase{kAttachmentEvent, R"({"accessGranted":{"refCounters":[1]}})", nullptr,
                 nullptr}));

// A null field counts as absent, so a null taskCreated does not select that member of the one-of.
// When two members are given, the later one stays, in nested messages as well: dateWithTime
// replaces date. Its value "x" also shows that the time is carried as plain text and not parsed.
INSTANTIATE_TEST_SUITE_P(
    NullsAndOneOfs, Proto3JsonReadTest,
    ::testing::Values(
        ReadCase{kTaskEvent, R"({"uuid":null,"taskCreated":null})", kEmpty, kEmpty},
        ReadCase{kTaskEvent, R"({"taskCreated":{"labels":null,"title":"a"}})",
                 R"({"taskCreated":{"title":"a"}})", R"({"taskCreated":{"title":"a"}})"},
        // Setting a second member of the one-of clears the first.
        ReadCase{kTaskEvent, R"({"taskCreated":{"title":"a"},"taskDeleted":{}})",
                 R"({"taskDeleted":{}})", R"({"taskDeleted":{}})"},
        ReadCase{kTaskEvent, R"({"taskCreated":{"due":{"date":"2026-12-16","dateWithTime":"x"}}})",
                 R"({"taskCreated":{"due":{"dateWithTime":"x"}}})",
                 R"({"taskCreated":{"due":{"dateWithTime":"x"}}})"}));

// A second merge keeps what it does not mention: uuid and title survive from the first. Lists are
// appended to and not replaced, so labels become x, y. A caller that wants only the new payload
// has to start from an empty message.
TEST(Proto3JsonMergeTest, NestedObjectsMergeIntoTheCurrentValue) {
  quillane::tasks::TaskEvent event;
  Proto3Json::mergeText(R"({"uuid":"t","taskCreated":{"title":"a","labels":["x"]}})", event,
                        JsonReadMode::Strict);
  Proto3Json::mergeText(R"({"taskCreated":{"labels":["y"],"boxId":"inbox"}})", event,
                        JsonReadMode::Strict);
  EXPECT_EQ(Proto3Json::writeText(event),
            R"({"uuid":"t","taskCreated":{"title":"a","labels":["x","y"],"boxId":"inbox"}})");
}

// A plain nlohmann::json keeps its keys sorted, so sequenceId comes before uuid here, unlike in
// the text. The merge takes this kind as well as the ordered one, and a quoted number in the tree
// still reads as 9.
TEST(Proto3JsonMergeTest, ReadsDecodedObjectsOfEitherJsonKind) {
  const nlohmann::json sorted = nlohmann::json(kit::parseJson(R"({"uuid":"t","sequenceId":"9"})"));
  quillane::tasks::TaskEvent event;
  Proto3Json::merge(sorted, event, JsonReadMode::Strict);
  EXPECT_EQ(event.uuid(), "t");
  EXPECT_EQ(event.sequence_id(), 9u);
}

// A syntax error must surface as ProtoParseException, so that callers have one type to catch for
// broken text and for bad values alike.
TEST(Proto3JsonMergeTest, TextThatIsNotJsonFails) {
  quillane::tasks::TaskEvent event;
  EXPECT_THROW(Proto3Json::mergeText("{\"uuid\":", event, JsonReadMode::Lenient),
               ProtoParseException);
}

TEST(Proto3JsonMergeTest, ErrorNamesTheField) {
  quillane::tasks::TaskEvent event;
  try {
    Proto3Json::mergeText(R"({"sequenceId":-1})", event, JsonReadMode::Lenient);
    FAIL() << "no error";
  } catch (const ProtoParseException& e) {
    // The error carries the full name of the field as the schema spells it, sequence_id, although
    // the payload said sequenceId.
    EXPECT_NE(std::string(e.what()).find("quillane.tasks.TaskEvent.sequence_id"),
              std::string::npos)
        << e.what();
    EXPECT_EQ(e.typeName(), "FormatException");
  }
}

// The one-pass reader refuses whatever is not one JSON value, wherever the text breaks off, and
// reads the text forms the tree reader takes.
TEST(Proto3JsonReadTextTest, RefusesMalformedAndCutShortTextAndReadsEveryEscape) {
  // One text that joins the hard parts: a surrogate pair, the short escapes, a quoted integer,
  // spaces around the punctuation, raw UTF-8, and an unknown key whose nested value must be parsed
  // in order to be skipped. That key is why the reads below are lenient.
  const std::string whole =
      R"({"uuid":"t\u00fc\ud83d\ude00","sequenceId":"12","actorUuid":"a\"b\\c\/d\b\f\n\r\t",)"
      R"( "taskCreated" : { "title" : "ü é", "labels" : [ "x" , "y" ], "reminderOffsetInMinutes" : -30,)"
      R"("seen":"UNSEEN","due":{"dateWithTime":"2026-12-16T10:00:00.000Z"}},"extra":[1,2.5e3,{"k":null},true,false]})";
  quillane::tasks::TaskEvent read;
  Proto3Json::readText(whole, read, JsonReadMode::Lenient);
  quillane::tasks::TaskEvent tree;
  Proto3Json::mergeText(whole, tree, JsonReadMode::Lenient);
  EXPECT_EQ(Proto3Json::writeText(read), Proto3Json::writeText(tree));
  // The escape 00fc becomes C3 BC. The pair d83d, de00 joins to the single code point U+1F600 and
  // becomes the four bytes F0 9F 98 80, not two three-byte sequences.
  EXPECT_EQ(read.uuid(), "t\xC3\xBC\xF0\x9F\x98\x80");
  EXPECT_EQ(read.actor_uuid(), "a\"b\\c/d\b\f\n\r\t");
  EXPECT_EQ(read.sequence_id(), 12u);
  EXPECT_EQ(read.task_created().labels_size(), 2);
  EXPECT_EQ(read.task_created().reminder_offset_in_minutes(), -30);

  // A frame cut anywhere is refused, never read in part without an error.
  for (std::size_t length = 0; length < whole.size(); ++length) {
    quillane::tasks::TaskEvent part;
    // The view ends at the cut, but the rest of the valid text still follows it in memory. The
    // reader must therefore go by the view's length; one that ran past it would find a complete
    // object and not throw.
    EXPECT_THROW(Proto3Json::readText(std::string_view(whole).substr(0, length), part, JsonReadMode::Lenient),
                 ProtoParseException)
        << "cut at " << length;
  }

  // The brackets are balanced, so the text is well-formed and is refused for its depth. It sits
  // under an unknown key, which shows that skipped values are held to a nesting limit too.
  const std::string deep = std::string(600, '[') + std::string(600, ']');
  // Lenient mode forgives unknown names, not broken JSON: a trailing comma, a leading zero, an
  // unquoted key, a raw tab in a string or text after the closing brace still fail. Raw bytes that
  // are not valid UTF-8 fail as well, among them ED A0 80, although the escaped form of that
  // surrogate is accepted below. The empty array is valid JSON but not an object.
  for (const std::string& bad : std::vector<std::string>{
           R"({"uuid":"a"} x)", R"({"uuid":"a",})", R"({"uuid" "a"})", R"({uuid:"a"})", R"({"uuid":"\x"})",
           R"({"uuid":"\u12"})", R"({"uuid":"\u12g4"})", "{\"uuid\":\"a\tb\"}", "{\"uuid\":\"\xC3\"}",
           "{\"uuid\":\"\xED\xA0\x80\"}", "{\"uuid\":\"\xFF\"}", R"({"sequenceId":01})", R"({"sequenceId":-})",
           R"({"sequenceId":1.})", R"({"sequenceId":+1})", R"({"uuid":nul})", R"({"uuid":tru})", R"([])", "",
           "   ", R"({"extra":)" + deep + "}", R"({"taskCreated":{"labels":["a",]}})", "{\"uuid\":\"a\"\0}"}) {
    quillane::tasks::TaskEvent event;
    EXPECT_THROW(Proto3Json::readText(bad, event, JsonReadMode::Lenient), ProtoParseException) << bad;
  }

  // A lone surrogate is kept in its three-byte form, as the rest of the system reads it; an
  // escaped NUL reads as U+FFFD, as the tree reader stores it.
  quillane::tasks::TaskEvent lone;
  Proto3Json::readText(R"({"uuid":"a\ud800b","actorUuid":"x\u0000y"})", lone, JsonReadMode::Lenient);
  // The literal is split because a hex escape takes in every hex digit that follows, and b is one.
  EXPECT_EQ(lone.uuid(), "a\xED\xA0\x80" "b");
  EXPECT_EQ(lone.actor_uuid(), "x\xEF\xBF\xBDy");

  // A key given twice merges both of its values in order.
  quillane::tasks::TaskEvent twice;
  // A repeated key is not an unknown one, so strict mode accepts it. The title from the second
  // value leads the output because of its field number.
  Proto3Json::readText(R"({"taskCreated":{"labels":["a"]},"taskCreated":{"labels":["b"],"title":"t"}})", twice,
                       JsonReadMode::Strict);
  EXPECT_EQ(Proto3Json::writeText(twice), R"({"taskCreated":{"title":"t","labels":["a","b"]}})");
}

// libprotobuf's own JSON utility agrees with us wherever the wire rules do not differ from it.
TEST(Proto3JsonCrossCheckTest, AgreesWithLibprotobufOnARichMessage) {
  quillane::tasks::TaskEvent event;
  event.set_uuid("t");
  event.set_sequence_id(0);
  auto* created = event.mutable_task_created();
  created->set_title("Ünïcode \"quoted\"\n");
  created->add_labels("a");
  created->add_labels("b");
  created->mutable_due()->set_date_with_time("2026-12-16T10:00:00.000Z");
  created->mutable_repetition()->mutable_days_of_week()->add_days_of_week(1);
  created->mutable_repetition()->mutable_days_of_week()->add_days_of_week(5);
  created->set_reminder_offset_in_minutes(-30);
  created->set_seen(quillane::tasks::TaskCreated::UNSEEN);

  std::string theirs;
  ASSERT_TRUE(google::protobuf::util::MessageToJsonString(event, &theirs).ok());
  // Compared as parsed trees, so differences in spacing or in the way a character is escaped do
  // not count.
  EXPECT_EQ(kit::parseJson(theirs), Proto3Json::write(event));

  quillane::tasks::TaskEvent back;
  ASSERT_TRUE(google::protobuf::util::JsonStringToMessage(Proto3Json::writeText(event), &back).ok());
  // The other direction: libprotobuf reads our text, and the comparison tells a field set to its
  // default from one not set, so sequence_id 0 must survive the trip.
  EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(event, back));
}

}  // namespace
