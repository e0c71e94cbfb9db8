// The list event union: the stored JSON and text of every case, the reading rules and their
// failures, equality, hashing, the actor/time copy and the redaction of share-link tokens.
#include "ui/quillane/business_logic/document/event_sourcing/document_event.h"

#include "kit/async/exception.h"
#include "kit/json/checked_from_json_exception.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <unordered_set>

namespace quillane {
namespace {

// Builds event JSON from small fragments, reads it with DocumentEvent::fromJson and compares what
// the event writes back with the same text. One table drives the round trip of each listed case:
// JSON in, JSON out, log text, equality and hash. The later tests take single events and pin the
// defaults for missing keys, the conversion of numbers and times, the exception type per kind of
// bad input, and what copyWith and redaction change. The tests share only the constants and
// helpers at the top, so they can run in any order.
kit::Json json(const std::string& text) { return kit::parseJson(std::string_view(text)); }

// Keys stand in the order toJson writes them, because the golden test compares dumped text and not
// parsed values. There is no brace and no trailing comma: the test adds both when it joins the
// pieces.
const std::string kCommonJson =
    R"("id":"d1","origin":"undo","sequenceId":7,"actorId":"u1","timestamp":"2025-03-12T10:00:00.250Z")";
// Holds the same five values as kCommonJson in the log form, so a change to one constant needs the
// same change in the other.
const QString kCommonText = QStringLiteral("id: d1, origin: undo, sequenceId: 7, actorId: u1, timestamp: 2025-03-12T10:00:00.250Z");

// One row of the golden table. The stored form puts runtimeType last, after the own keys, so
// ownJson has to end with a comma, while ownText starts with one because it follows the common
// fields. Cases without own fields leave both empty and the joined text stays valid.
struct GoldenCase {
    const char* name;
    const char* ownJson;  // the own keys, in order, each followed by a comma
    const char* ownText;  // ", field: value" for each own field
};

// Every case with every field present: its JSON is the stored form, its text the log form.
const GoldenCase kGolden[] = {
    {"sequenceIdChanged", "", ""},
    {"created", R"("owner":{"id":"t1","type":"team"},"documentOwner":{"type":"provisional","owner":{"id":"t1","type":"team"}},"title":"Plans","emoji":"📋",)",
     ", owner: Owner{id: t1, type: OwnerType.team, hashcode: *}, documentOwner: ProvisionalDocumentOwner{owner: Owner{id: t1, type: OwnerType.team, hashcode: *}}, title: Plans, emoji: 📋"},
    {"ownershipChanged", R"("owner":{"id":"u2","type":"account"},)", ", owner: Owner{id: u2, type: OwnerType.account, hashcode: *}"},
    {"accessGranted", R"("subscriberId":"u2",)", ", subscriberId: u2"},
    {"accessRevoked", R"("subscriberId":"u2",)", ", subscriberId: u2"},
    {"shareLinkEnabled", R"("token":"tok",)", ", token: <redacted>"},
    {"shareLinkDisabled", "", ""},
    {"requestAccessWithToken", R"("token":"tok",)", ", token: <redacted>"},
    {"teamAccessGranted", R"("teamId":"t1",)", ", teamId: t1"},
    {"teamAccessRevoked", R"("teamId":"t1",)", ", teamId: t1"},
    {"archived", "", ""},
    {"unarchived", "", ""},
    {"deleted", "", ""},
    {"permanentlyDeleted", "", ""},
    {"undeleted", "", ""},
    {"titleChanged", R"("title":"New",)", ", title: New"},
    {"emojiChanged", R"("emoji":"🎯",)", ", emoji: 🎯"},
    {"coverImageChanged", R"("attachmentId":"a1",)", ", attachmentId: a1"},
    {"taskAdded", R"("taskId":"t9",)", ", taskId: t9"},
    {"taskRemoved", R"("taskId":"t9","removeRelationLocally":false,)", ", taskId: t9, removeRelationLocally: false"},
    {"seen", "", ""},
    {"showCompletedTasksChanged", R"("showCompletedTasks":true,)", ", showCompletedTasks: true"},
    {"attachmentAdded", R"("attachmentId":"a1",)", ", attachmentId: a1"},
    {"attachmentRemoved", R"("attachmentId":"a1",)", ", attachmentId: a1"},
    {"sublistAdded", R"("sublistId":"s1","followedBy":"01HZX3QK5W8M2N4P6R8T0V2X4Z",)", ", sublistId: s1, followedBy: 01HZX3QK5W8M2N4P6R8T0V2X4Z"},
    {"sublistRemoved", R"("sublistId":"s1","removeRelationLocally":true,)", ", sublistId: s1, removeRelationLocally: true"},
    {"meetingTranscriptCreated", R"("meetingId":"m1",)", ", meetingId: m1"},
    {"meetingUtteranceAdded", R"("utteranceId":"ut1","speakerId":2,"transcript":"Hello","startTime":1500,"endTime":2750,"meetingId":"m1",)",
     ", utteranceId: ut1, speakerId: 2, transcript: Hello, startTime: 1500, endTime: 2750, meetingId: m1"},
    {"meetingTranscriptEnded", R"("meetingId":"m1",)", ", meetingId: m1"},
};

// The owner's text carries a hash; the golden text marks it with "*".
QString withoutHashcodes(QString text) {
    // Matches exactly five lowercase hex digits, so a hash printed in another form stays in the
    // text and fails the comparison. All matches are replaced, which the created case needs: its
    // text holds two owners and so two hashes.
    static const QRegularExpression hashcode(QStringLiteral("hashcode: [0-9a-f]{5}"));
    return text.replace(hashcode, QStringLiteral("hashcode: *"));
}

// For the row "seen" the joined text is the common keys, a comma, nothing, then
// "runtimeType":"seen" and the closing brace. That string is both the input of fromJson and the
// expected output of toJson.
TEST(DocumentEventTest, EveryCaseWritesItsGoldenJsonAndTextAndReadsBackEqual) {
    std::unordered_set<std::size_t> hashes;
    // Pins the number of rows, so a row dropped or added by accident shows up here. A new case
    // needs its row and this number changed together.
    ASSERT_EQ(std::size(kGolden), 29u);
    for (const auto& c : kGolden) {
        const std::string text = "{" + kCommonJson + "," + c.ownJson + R"("runtimeType":")" + c.name + "\"}";
        const DocumentEvent event = DocumentEvent::fromJson(json(text));
        EXPECT_EQ(event.caseName(), QLatin1String(c.name));
        // Compares text, so a changed key order, a missing null or another time format fails even
        // where the parsed values would be equal.
        EXPECT_EQ(kit::dumpJson(event.toJson()), text);
        EXPECT_EQ(DocumentEvent::fromJson(event.toJson()), event);
        // Hashes two objects read separately, which fails if the hash depends on anything but the
        // values, such as an address.
        EXPECT_EQ(DocumentEvent::fromJson(event.toJson()).hashCode(), event.hashCode());
        // The name is plain ASCII and can go through QLatin1String, but ownText holds emoji in
        // UTF-8 and must be decoded with fromUtf8 or the texts would differ.
        EXPECT_EQ(withoutHashcodes(event.toString()),
                  QStringLiteral("DocumentEvent.") + QLatin1String(c.name) + u'(' + kCommonText + QString::fromUtf8(c.ownText) + u')');
        EXPECT_EQ(event.id(), QStringLiteral("d1"));
        EXPECT_EQ(event.sequenceId(), 7);
        EXPECT_EQ(event.timestamp(), zyn::UtcDateTime::fromIso8601String(QStringLiteral("2025-03-12T10:00:00.250Z")));
        hashes.insert(event.hashCode());
    }
    // Cases such as archived, deleted and seen have identical fields here, and accessGranted and
    // accessRevoked share their subscriber. Their hashes differ only if the case itself is mixed
    // in; the set would otherwise end up smaller than the table.
    EXPECT_EQ(hashes.size(), std::size(kGolden)) << "cases of one common part hash apart";
    EXPECT_EQ(DocumentEvent::baseName(), QStringLiteral("DocumentEvent"));
}

TEST(DocumentEventTest, ReadingRules) {
    // A bare taskRemoved: the flag defaults to true and every common field but the id is null.
    const auto removed = DocumentEvent::fromJson(json(R"({"id":"d1","runtimeType":"taskRemoved","taskId":"t1"})"));
    // Stops the test when the event is of another case, since the next lines dereference the
    // pointer.
    ASSERT_NE(removed.as<DocumentEvent::TaskRemoved>(), nullptr);
    EXPECT_TRUE(removed.as<DocumentEvent::TaskRemoved>()->removeRelationLocally);
    // Absent common fields are written as explicit nulls and the defaulted flag as true, so the
    // stored form always spells out what was assumed on reading.
    EXPECT_EQ(kit::dumpJson(removed.toJson()),
              R"({"id":"d1","origin":null,"sequenceId":null,"actorId":null,"timestamp":null,"taskId":"t1","removeRelationLocally":true,"runtimeType":"taskRemoved"})");
    // An explicit null counts as a missing key and gives the same default, true.
    EXPECT_TRUE(DocumentEvent::fromJson(json(R"({"id":"d1","runtimeType":"taskRemoved","taskId":"t1","removeRelationLocally":null})"))
                    .as<DocumentEvent::TaskRemoved>()
                    ->removeRelationLocally);

    // A created event without owners writes both as null and reads back equal.
    const auto created = DocumentEvent::created({.id = QStringLiteral("d1"), .title = QStringLiteral("L")});
    // Compares with a default-built Json, which is null: an absent owner must be written as null
    // and not as an empty object.
    EXPECT_EQ(created.toJson()["owner"], kit::Json());
    EXPECT_EQ(created.toJson()["documentOwner"], kit::Json());
    EXPECT_EQ(DocumentEvent::fromJson(created.toJson()), created);

    // Numbers keep their integer part; a microsecond time keeps its six digits.
    const auto seven = DocumentEvent::fromJson(json(R"({"id":"d","sequenceId":7.0,"runtimeType":"seen"})"));
    // The JSON number 7.0 is accepted for an integer field because it is numeric; the string "7"
    // is refused in ReadingFailures.
    EXPECT_EQ(seven.sequenceId(), 7);
    const auto utterance = DocumentEvent::fromJson(json(
        R"({"id":"d","runtimeType":"meetingUtteranceAdded","utteranceId":"u","speakerId":1.9,"transcript":"t","startTime":-5.5,"endTime":12,"meetingId":"m"})"));
    EXPECT_EQ(utterance.as<DocumentEvent::MeetingUtteranceAdded>()->speakerId, 1);
    // Conversion cuts toward zero: -5.5 becomes -5, where rounding down would give -6. In the same
    // way the speaker 1.9 above becomes 1.
    EXPECT_EQ(utterance.as<DocumentEvent::MeetingUtteranceAdded>()->startTime, -5);
    const auto micro = DocumentEvent::fromJson(json(R"({"id":"d","timestamp":"2025-03-12T10:00:00.000123Z","runtimeType":"seen"})"));
    // The 123 microseconds survive with their leading zeros, while the common timestamp, which has
    // whole milliseconds, is written with three digits.
    EXPECT_EQ(micro.toJson()["timestamp"], "2025-03-12T10:00:00.000123Z");
}

TEST(DocumentEventTest, ReadingFailures) {
    const struct {
        const char* json;
        const char* message;  // the union error's message, or nullptr for any type error
    } unions[] = {
        {R"({"id":"d1","runtimeType":"snapshot"})", "Invalid union type \"snapshot\"!"},
        {R"({"id":"d1"})", "Invalid union type \"null\"!"},
        {R"({"id":"d1","runtimeType":"robot"})", "Invalid union type \"robot\"!"},
    };
    for (const auto& c : unions) {
        try {
            DocumentEvent::fromJson(json(c.json));
            // Reached only when fromJson returned normally. An exception of a type the handler
            // below doesn't match leaves the test body and fails the test as well.
            ADD_FAILURE() << c.json;
        } catch (const kit::CheckedFromJsonException& e) {
            // The message quotes the value that was read, so a missing runtimeType is reported as
            // "null" in the same wording as an unknown name.
            EXPECT_EQ(e.message(), QLatin1String(c.message));
            EXPECT_EQ(e.className(), QStringLiteral("DocumentEvent"));
            EXPECT_EQ(e.key(), QStringLiteral("runtimeType"));
        }
    }
    // Each text breaks one rule: a required key is missing, a value has the wrong JSON type, or a
    // number is out of range. Both 1e30 and 18446744073709551615 lie above 9223372036854775807,
    // the largest signed 64-bit value, and must be refused; a plain cast could turn the second
    // into -1. For showCompletedTasks the number 1 is not taken as true.
    for (const char* text : {
             R"({"id":"d1","runtimeType":"sublistRemoved","sublistId":"s1"})",  // no default there
             R"({"id":1,"runtimeType":"seen"})",
             R"({"runtimeType":"seen"})",
             R"({"id":"d","sequenceId":"7","runtimeType":"seen"})",
             R"({"id":"d","sequenceId":1e30,"runtimeType":"seen"})",
             R"({"id":"d","sequenceId":18446744073709551615,"runtimeType":"seen"})",
             R"({"id":"d","runtimeType":"titleChanged"})",
             R"({"id":"d","runtimeType":"showCompletedTasksChanged","showCompletedTasks":1})",
             R"({"id":"d","runtimeType":"ownershipChanged","owner":null})",
             R"({"id":"d","runtimeType":"ownershipChanged","owner":"u1"})",
             R"({"id":"d","runtimeType":"created","title":"t","emoji":5})",
             R"({"id":"d","runtimeType":"meetingUtteranceAdded","utteranceId":"u","speakerId":"1","transcript":"t","startTime":1,"endTime":2,"meetingId":"m"})",
         }) {
        EXPECT_THROW(DocumentEvent::fromJson(json(text)), kit::CheckedFromJsonException) << text;
    }
    // A documentOwner of an unexpected type is reported as a StateError, so code that reads events
    // has to expect this type besides the JSON exception above.
    EXPECT_THROW(DocumentEvent::fromJson(json(R"({"id":"d","runtimeType":"created","title":"t","documentOwner":{"type":"owner"}})")),
                 kit::StateError);
    // A timestamp that is a string but not a time is a failure too and doesn't read as null.
    // EXPECT_THROW also accepts types derived from kit::Exception.
    EXPECT_THROW(DocumentEvent::fromJson(json(R"({"id":"d","timestamp":"yesterday","runtimeType":"seen"})")), kit::Exception);
}

TEST(DocumentEventTest, EqualityCopiesAndRedaction) {
    const auto time = zyn::UtcDateTime::fromIso8601String(QStringLiteral("2025-03-12T10:00:00.000Z"));
    const auto bare = DocumentEvent::titleChanged({.id = QStringLiteral("d1"), .title = QStringLiteral("T")});
    // Returns a new event with the given actor and time and leaves bare as it was, which the
    // comparison below relies on.
    const auto stamped = bare.copyWith(QStringLiteral("u1"), time);
    EXPECT_NE(stamped, bare);
    EXPECT_EQ(stamped.actorId(), QStringLiteral("u1"));
    EXPECT_EQ(stamped.timestamp(), time);
    EXPECT_EQ(stamped.as<DocumentEvent::TitleChanged>()->title, QStringLiteral("T"));
    // An empty optional of the time type clears the stored time, so the result has none although
    // stamped had one.
    EXPECT_EQ(stamped.copyWith(std::nullopt, std::optional<zyn::UtcDateTime>()).timestamp(), std::nullopt);
    // The time is part of equality down to the millisecond: 10:00:00.000 and 10:00:00.001 make
    // different events.
    EXPECT_NE(stamped.copyWith(std::nullopt, time.add(std::chrono::milliseconds(1))), stamped);
    // Owners of one team but of two kinds make two events.
    const Owner team{QStringLiteral("t1"), OwnerType::team};
    EXPECT_NE(DocumentEvent::created({.id = QStringLiteral("d"), .documentOwner = DocumentOwner::effective(team), .title = QStringLiteral("t")}),
              DocumentEvent::created({.id = QStringLiteral("d"), .documentOwner = DocumentOwner::provisional(team), .title = QStringLiteral("t")}));

    const auto enabled = DocumentEvent::shareLinkEnabled({.id = QStringLiteral("d1"), .token = QStringLiteral("secret")});
    // Redaction builds a separate JSON value. The event keeps its token, because the stored form
    // must still be able to give it back.
    const auto redacted = enabled.toRedactedJson();
    EXPECT_EQ(redacted["token"], "<redacted>");
    EXPECT_EQ(redacted["id"], "d1");
    EXPECT_EQ(enabled.toJson()["token"], "secret") << "the stored form keeps the token";
    // The walk goes into objects and arrays and replaces the values of "token" and
    // "share_link_token". The key "tokenAccessGranted" merely begins with the same word, so its
    // object stays and only the token inside it is replaced.
    const auto nested = redactShareLinkTokens(json(R"({"uuid":"d","tokenAccessGranted":{"token":"x"},"rows":[{"share_link_token":"y","title":"t"}]})"));
    EXPECT_EQ(kit::dumpJson(nested), R"({"uuid":"d","tokenAccessGranted":{"token":"<redacted>"},"rows":[{"share_link_token":"<redacted>","title":"t"}]})");
}

}  // namespace
}  // namespace quillane
