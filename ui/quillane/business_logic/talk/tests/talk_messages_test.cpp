// The dictation stream's socket URL, the client's frames as the wire carries them, the server's
// frames as the session receives them, and the messages' log forms.
#include "ui/quillane/business_logic/talk/talk_message_mappers.h"

#include "kit/async/exception.h"
#include "ui/zyn_proto/proto/zynpowers/talk/v1/talk.pb.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace quillane::talk {
namespace {

namespace wire = zynpowers::talk::v1;

// Checks both directions of the dictation stream: the socket URL that opens it, the protobuf
// frames built from client messages, and the typed messages read from server frames. This helper
// supplies valid URL parts, and the tests vary one part at a time, mostly the language, to see
// that values cannot change the URL's structure. Mapper tests either fill protobuf messages by
// hand or parse raw bytes, the latter for input that the generated setters are not meant to
// produce. The last test fixes the log texts and the messages' own rules of equality.
TalkSocketUrlParts parts(QString language = QStringLiteral("en"), bool recording = false) {
    return TalkSocketUrlParts{QUrl(QStringLiteral("wss://voice.example.com/zynpowers")),
                              ContentType::binary(),
                              recording,
                              std::move(language),
                              QStringLiteral("0b9c3c7e-5f0c-4d7e-9a51-2f7f3c1f6d2e"),
                              QStringLiteral("eyJhbGciOi.eyJzdWIi-_~.sig")};
}

// The whole encoded URL is compared, so both the order of the keys and the escaping are fixed. The
// slash in application/proto becomes %2F, while the dots, hyphen, underscore and tilde of the
// token pass through unchanged.
TEST(TalkSocketUrlTest, KeysInOrderAndValidValuesUnchanged) {
    EXPECT_EQ(talkSocketUrl(parts()).toString(QUrl::FullyEncoded),
              QStringLiteral("wss://voice.example.com/zynpowers/talk/v1?accept=application%2Fproto&record=false"
                             "&accept-language=en&trace_id=0b9c3c7e-5f0c-4d7e-9a51-2f7f3c1f6d2e"
                             "&token=eyJhbGciOi.eyJzdWIi-_~.sig"));
    EXPECT_EQ(QUrlQuery(talkSocketUrl(parts()).query()).queryItemValue(QStringLiteral("accept"), QUrl::FullyDecoded),
              QStringLiteral("application/proto"));
    EXPECT_EQ(QUrlQuery(talkSocketUrl(parts(QStringLiteral("en"), true))).queryItemValue(QStringLiteral("record")),
              QStringLiteral("true"));
    // A base ending in "/" does not double it.
    TalkSocketUrlParts slashed = parts();
    // The base path /zynpowers/ has to give /zynpowers/talk/v1, with one slash at the joint, the
    // same path as a base without the final slash.
    slashed.base = QUrl(QStringLiteral("ws://127.0.0.1:8080/zynpowers/"));
    EXPECT_EQ(talkSocketUrl(slashed).path(), QStringLiteral("/zynpowers/talk/v1"));
}

TEST(TalkSocketUrlTest, AValueCannotAddOrReplaceKeys) {
    struct Case {
        QString language;
    };
    // Each language holds a character with a meaning of its own in a URL. Unescaped, the ampersand
    // would start a second record key, the hash would begin a fragment, and %41 would decode to
    // the letter A.
    for (const Case& c : {Case{QStringLiteral("en&record=true")}, Case{QStringLiteral("en#frag")},
                          Case{QStringLiteral("pt+BR")}, Case{QStringLiteral("fr ca")}, Case{QStringLiteral("%41")}}) {
        SCOPED_TRACE(c.language.toStdString());
        const QUrl url = talkSocketUrl(parts(c.language));
        ASSERT_TRUE(url.isValid());
        EXPECT_TRUE(url.fragment().isEmpty());
        // Splitting the encoded form keeps escapes such as %26 closed, so only real separators
        // divide the query into keys.
        const QUrlQuery query(url.query(QUrl::FullyEncoded));
        EXPECT_EQ(query.allQueryItemValues(QStringLiteral("record")), QList<QString>{QStringLiteral("false")});
        // The five keys are accept, record, accept-language, trace_id and token; a sixth would
        // mean that part of the language had become a key.
        EXPECT_EQ(query.queryItems().size(), 5);
        // Decoding once must give back the exact input. For the language %41 the percent sign
        // itself has to be escaped, as %2541, or the result here would be A.
        EXPECT_EQ(QUrl::fromPercentEncoding(query.queryItemValue(QStringLiteral("accept-language"), QUrl::FullyEncoded).toLatin1()),
                  c.language);
    }
}

TEST(TalkSocketUrlTest, PathSegmentsAreEncodedWhole) {
    const QUrl base(QStringLiteral("ws://127.0.0.1:9/zynpowers/meetings/v1"));
    // Each list entry has to stay one path segment. The slash, question mark and hash become %2F,
    // %3F and %23, so the leading dots cannot climb to the parent path and nothing spills into a
    // query or fragment.
    EXPECT_EQ(appendPathSegments(base, {QStringLiteral("../x?y#z"), QStringLiteral("stream")}).toString(QUrl::FullyEncoded),
              QStringLiteral("ws://127.0.0.1:9/zynpowers/meetings/v1/..%2Fx%3Fy%23z/stream"));
    EXPECT_EQ(appendPathSegments(base, {QStringLiteral("m-1_2"), QStringLiteral("end")}).path(),
              QStringLiteral("/zynpowers/meetings/v1/m-1_2/end"));
}

// The device details used by the Start tests; the same three values are expected again in the wire
// message's map and in the log text.
TalkDeviceInfo device() { return {QStringLiteral("1.4.0"), QStringLiteral("ThinkPad X1"), QStringLiteral("6.1.0-18-amd64")}; }

TEST(ClientMessageMapperTest, EveryCase) {
    const ClientMessageMapper map;
    EXPECT_TRUE(map(Ping{}).has_heartbeat());
    // The kind is checked as well as the presence, since the client's Ping travels under a
    // different name on the wire, heartbeat.
    EXPECT_EQ(map(Ping{}).kind_case(), wire::ClientMessage::kHeartbeat);
    EXPECT_EQ(map(Abort{}).kind_case(), wire::ClientMessage::kAbort);

    // The length is given because the first byte is zero; without it the literal would be read as
    // an empty string. The bytes 0x00 and 0xff also show that the audio is carried as raw data and
    // not as text.
    const QByteArray bytes("\x00\x01\xff\x7f", 4);
    const wire::ClientMessage audio = map(Audio{bytes});
    ASSERT_TRUE(audio.has_audio());
    EXPECT_EQ(audio.audio().audio_fragment(), std::string("\x00\x01\xff\x7f", 4));

    // A default SampleRate stands for 16000 Hz, which the wire carries as a plain number. The
    // negative offset shows that the field keeps its sign.
    const wire::ClientMessage start = map(Start{AudioEncoding::linear16, SampleRate{}, -300, device()});
    ASSERT_TRUE(start.has_start());
    EXPECT_EQ(start.start().encoding(), wire::ClientMessage::ENCODING_LINEAR16);
    EXPECT_EQ(start.start().sample_rate(), 16000u);
    EXPECT_EQ(start.start().time_offset_in_minutes(), -300);
    // The place that a dictation goes to is sent with End, so a Start must leave both context
    // fields unset.
    EXPECT_FALSE(start.start().has_context_location());
    EXPECT_FALSE(start.start().has_context_uuid());
    // The count catches an extra entry, which the three lookups by key would not notice.
    ASSERT_EQ(start.start().device_info().size(), 3u);
    EXPECT_EQ(start.start().device_info().at("app_version"), "1.4.0");
    EXPECT_EQ(start.start().device_info().at("device_model"), "ThinkPad X1");
    EXPECT_EQ(start.start().device_info().at("os_version"), "6.1.0-18-amd64");
}

TEST(ClientMessageMapperTest, EndCarriesTheLocationAndOnlyARealResource) {
    struct Case {
        End end;
        wire::ClientMessage::ContextLocation location;
        // No value here means that the field must be absent from the message, not present with an
        // empty string.
        std::optional<std::string> uuid;
    };
    const Case cases[] = {
        {End{TalkLocation::inbox, std::nullopt}, wire::ClientMessage::CONTEXT_LOCATION_INBOX, std::nullopt},
        {End{TalkLocation::today, std::nullopt}, wire::ClientMessage::CONTEXT_LOCATION_TODAY, std::nullopt},
        {End{TalkLocation::list, QStringLiteral("list-1")}, wire::ClientMessage::CONTEXT_LOCATION_LIST, "list-1"},
        {End{TalkLocation::task, QStringLiteral("task-9")}, wire::ClientMessage::CONTEXT_LOCATION_TASK, "task-9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toString(TalkClientMessage(c.end)).toStdString());
        const wire::ClientMessage message = ClientMessageMapper{}(c.end);
        ASSERT_TRUE(message.has_end());
        EXPECT_EQ(message.end().context_location(), c.location);
        // Reading an unset protobuf string gives an empty string, so only the presence check can
        // tell an absent id from an empty one.
        EXPECT_EQ(message.end().has_context_uuid(), c.uuid.has_value());
        if (c.uuid) {
            EXPECT_EQ(message.end().context_uuid(), *c.uuid);
        }
    }
}

// Reads a server frame from raw bytes. The check does not stop the test, because a fatal assertion
// cannot be used in a function that returns a value; after a failed parse the caller still gets
// the message.
wire::ServerMessage parsed(const std::string& bytes) {
    wire::ServerMessage message;
    EXPECT_TRUE(message.ParseFromString(bytes));
    return message;
}

TEST(ServerMessageMapperTest, EveryCase) {
    const ServerMessageMapper map;
    wire::ServerMessage message;
    // A message with nothing set maps to NoOp instead of failing, so a frame of no known kind can
    // be ignored.
    EXPECT_EQ(map(message), TalkServerMessage(NoOp{}));

    message.mutable_create_node()->set_node_type(wire::ServerMessage::NODE_TYPE_HEADING2);
    EXPECT_EQ(map(message), TalkServerMessage(CreateNode{TalkNodeType::heading2, std::nullopt}));
    message.mutable_create_node()->set_task_uuid("t-1");
    EXPECT_EQ(map(message), TalkServerMessage(CreateNode{TalkNodeType::heading2, QStringLiteral("t-1")}));
    // An empty task id that was set is kept as an empty string. It differs from the case above
    // where the id was never set, which gives no value.
    message.mutable_create_node()->set_task_uuid("");
    EXPECT_EQ(map(message), TalkServerMessage(CreateNode{TalkNodeType::heading2, QString()}));

    // The same message object is filled again for each kind, so every expectation from here on
    // also shows that the mapper follows the kind set last and takes nothing from the earlier
    // ones.
    message.mutable_append()->set_content("Buy milk");
    EXPECT_EQ(map(message), TalkServerMessage(Append{QStringLiteral("Buy milk")}));

    message.mutable_update_task()->set_task_uuid("t-2");
    message.mutable_update_task()->set_title("Call Bob");
    EXPECT_EQ(map(message), TalkServerMessage(UpdateTask{QStringLiteral("t-2"), QStringLiteral("Call Bob"), std::nullopt, {}}));
    // This adds to the update already in the message, so the task id and title set above are
    // expected again, now with a due date and two nodes.
    message.mutable_update_task()->mutable_due()->set_date("2026-12-31");
    auto* node = message.mutable_update_task()->add_nodes();
    node->set_node_type(wire::ServerMessage::NODE_TYPE_BULLET_LIST);
    node->set_content("first");
    // A divider has no content on the wire; its node is mapped with an empty string and is not
    // treated as malformed.
    message.mutable_update_task()->add_nodes()->set_node_type(wire::ServerMessage::NODE_TYPE_DIVIDER);
    EXPECT_EQ(map(message), TalkServerMessage(UpdateTask{QStringLiteral("t-2"), QStringLiteral("Call Bob"),
                                                          TaskDue::date(zyn::LocalDate(2026, 12, 31)),
                                                          {TalkNode{TalkNodeType::bulletList, QStringLiteral("first")},
                                                           TalkNode{TalkNodeType::divider, QString()}}}));

    message.mutable_remove_tasks()->add_task_uuids("a");
    message.mutable_remove_tasks()->add_task_uuids("b");
    EXPECT_EQ(map(message), TalkServerMessage(RemoveTasks{{QStringLiteral("a"), QStringLiteral("b")}}));

    message.mutable_error()->set_message("Quota exceeded");
    EXPECT_EQ(map(message), TalkServerMessage(Error{QStringLiteral("Quota exceeded")}));
    message.mutable_done();
    EXPECT_EQ(map(message), TalkServerMessage(Done{}));
    message.mutable_heartbeat();
    EXPECT_EQ(map(message), TalkServerMessage(Pong{}));
}

TEST(ServerMessageMapperTest, TargetsFromTheServerCarryNoIndex) {
    struct Case {
        wire::ServerMessage::TargetType type;
        TalkServerMessage expected;
    };
    // An unspecified target type becomes NoOp, so the session is not given a target that the
    // server never named.
    const Case cases[] = {
        {wire::ServerMessage::TARGET_TYPE_UNSPECIFIED, NoOp{}},
        {wire::ServerMessage::TARGET_TYPE_INBOX, SetTarget{InboxTargetIdentifier{}}},
        {wire::ServerMessage::TARGET_TYPE_TODAY, SetTarget{TodayTargetIdentifier{}}},
        {wire::ServerMessage::TARGET_TYPE_LIST, SetTarget{ListTargetIdentifier{QStringLiteral("l-7"), std::nullopt}}},
    };
    for (const Case& c : cases) {
        wire::ServerMessage message;
        message.mutable_set_target()->set_target_type(c.type);
        // The id is set for every type, though only the list target is expected to keep it; for
        // inbox and today it has to be dropped. The list target's index stays empty.
        message.mutable_set_target()->set_target_uuid("l-7");
        EXPECT_EQ(ServerMessageMapper{}(message), c.expected) << toString(c.expected).toStdString();
    }
}

// Reading an enum field whose number is unknown gives the default, so the mapper has to look among
// the unknown fields to name the number 99 in its error. A type that is missing and one sent as 0
// both report 0.
TEST(ServerMessageMapperTest, UnknownNodeTypesAndDuesWithoutAPartFail) {
    struct Case {
        const char* name;
        // Held as std::string with explicit lengths, because some frames contain zero bytes that
        // would otherwise cut the literal short.
        std::string bytes;
        QString error;
    };
    // In the first frame, 0x0a opens field 1 with 2 bytes of content, 0x08 is the tag of its field
    // 1, and 0x63 is 99. In the 300 case the number takes two bytes: 0xac gives 44 in its low
    // seven bits and 0x02 adds 2 times 128, so 44 + 256 = 300.
    const Case cases[] = {
        // createNode {nodeType: 99}: the number lands in the unknown fields of a closed enum.
        {"create 99", std::string("\x0a\x02\x08\x63", 4), QStringLiteral("Unsupported node type: 99")},
        // createNode {nodeType: 0}
        {"create unspecified", std::string("\x0a\x02\x08\x00", 4), QStringLiteral("Unsupported node type: 0")},
        // createNode {} (no node type at all)
        {"create without type", std::string("\x0a\x00", 2), QStringLiteral("Unsupported node type: 0")},
        // updateTask {nodes: [{nodeType: 300}]}
        {"sub-node 300", std::string("\x1a\x05\x22\x03\x08\xac\x02", 7), QStringLiteral("Unsupported node type: 300")},
        // updateTask {due: {}}
        {"empty due", std::string("\x1a\x02\x1a\x00", 4), QStringLiteral("TaskDue must have either date or date with time")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Mapping has to throw. The failure added on the next line is reached only when it
            // returns, and without it a mapper that accepted the frame would pass unnoticed.
            ServerMessageMapper{}(parsed(c.bytes));
            ADD_FAILURE() << "mapped";
        } catch (const kit::Exception& error) {
            EXPECT_EQ(error.message(), c.error);
        }
    }
    // A known type after an unknown one in the same field reads as the known one.
    EXPECT_EQ(ServerMessageMapper{}(parsed(std::string("\x0a\x04\x08\x63\x08\x01", 6))),
              TalkServerMessage(CreateNode{TalkNodeType::paragraph, std::nullopt}));
}

// The log forms are compared in full, so a changed field name or order shows up here. Absent
// optional values print as null.
TEST(TalkMessagesTest, LogFormsAndEquality) {
    const Start start{AudioEncoding::linear16, SampleRate{}, 60, device()};
    EXPECT_EQ(toString(TalkClientMessage(start)),
              QStringLiteral("Start{encoding: linear16, sampleRate: SampleRate{hzValue: 16000}, timeOffsetInMinutes: 60, "
                             "deviceInfo: TalkDeviceInfo{appVersion: 1.4.0, deviceInfo: {model: ThinkPad X1, osVersion: 6.1.0-18-amd64}}}"));
    // Audio prints its size and not its content, so 4096 bytes give a short line instead of a dump
    // of the recording.
    EXPECT_EQ(toString(TalkClientMessage(Audio{QByteArray(4096, 'a')})), QStringLiteral("Audio{fragment: [4096 bytes]}"));
    EXPECT_EQ(toString(TalkClientMessage(End{TalkLocation::today, std::nullopt})),
              QStringLiteral("End{location: today, resourceId: null}"));
    EXPECT_EQ(toString(TalkClientMessage(Abort{})), QStringLiteral("Abort{}"));
    EXPECT_EQ(toString(TalkClientMessage(Ping{})), QStringLiteral("Ping{}"));
    EXPECT_EQ(toString(TalkServerMessage(SetTarget{TaskTargetIdentifier{QStringLiteral("t"), 3}})),
              QStringLiteral("SetTarget{target: TaskTargetIdentifier{id: t, index: 3}}"));
    EXPECT_EQ(toString(TalkServerMessage(CreateNode{TalkNodeType::numberedList, std::nullopt})),
              QStringLiteral("CreateNode{type: numberedList, taskId: null}"));
    EXPECT_EQ(toString(TalkServerMessage(UpdateTask{QStringLiteral("t"), QStringLiteral("T"), std::nullopt,
                                                    {TalkNode{TalkNodeType::paragraph, QStringLiteral("x")}}})),
              QStringLiteral("UpdateTask{taskId: t, title: T, due: null, nodes: [TalkNode{type: paragraph, content: x}]}"));
    EXPECT_EQ(toString(TalkServerMessage(RemoveTasks{{QStringLiteral("a"), QStringLiteral("b")}})),
              QStringLiteral("RemoveTasks{taskIds: [a, b]}"));
    EXPECT_EQ(toString(TalkServerMessage(NoOp{})), QStringLiteral("NoOp{}"));

    // Starts are equal by offset and device; audio by its buffer.
    Start other = start;
    // The sample rate takes no part in equality: 8000 against 16000 still compares equal, while
    // moving the offset from 60 to 61 minutes does not.
    other.sampleRate.hzValue = 8000;
    EXPECT_EQ(TalkClientMessage(start), TalkClientMessage(other));
    other.timeOffsetInMinutes = 61;
    EXPECT_NE(TalkClientMessage(start), TalkClientMessage(other));
    // Copies of a QByteArray share one buffer, so two Audio values made from it are equal. The
    // last check builds another array with the same 16 bytes in a buffer of its own, and that one
    // must differ: equality goes by identity, not by content.
    const QByteArray buffer(16, 'x');
    EXPECT_EQ(Audio{buffer}, Audio{buffer});
    EXPECT_NE(Audio{buffer}, Audio{QByteArray(16, 'x')});
}

}  // namespace
}  // namespace quillane::talk
