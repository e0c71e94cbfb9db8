// The meeting socket's messages: batches to the wire in capture order, acknowledgements from it
// (an unknown channel refused, anything else a no-op), the printed forms, the failures, and the
// socket's address with the meeting id and token kept in their places.
#include "ui/quillane/business_logic/meetings/meeting_messages.h"

#include "ui/zyn_proto/proto/zynpowers/meeting/v1/meeting.pb.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace quillane::meetings {
namespace {

namespace wire = zynpowers::meeting::v1;
using std::chrono::microseconds;

// The batch is checked twice: as the value fromContainers builds, then as bytes read back by the
// generated protobuf class, so the mapper's output is not judged by the project's own code.
TEST(MeetingMessagesTest, ABatchIsOneMessageInCaptureOrder) {
    const std::vector<AudioContainer> containers = {
        {AudioSource::mic, microseconds(0), {1, 2}},
        {AudioSource::mic, microseconds(1'000'000), {3}},
        {AudioSource::system, microseconds(62'500'250), {4, 5, 6}},
    };
    const AudioBatch batch = AudioBatch::fromContainers(containers);
    ASSERT_EQ(batch.batch.size(), 3u);
    EXPECT_EQ(batch.batch[2], (MeetingAudio{AudioSource::system, microseconds(62'500'250), QByteArray("\x04\x05\x06", 3)}));
    EXPECT_EQ(batch.toString(), "BatchAudio{batch: 3 fragments}");
    // 62,500,250 microseconds are 62 s and 500,250 µs, hence 0:01:02.500250: hours unpadded,
    // minutes and seconds two digits, the fraction six.
    EXPECT_EQ(batch.batch[2].toString(), "Audio{type: AudioSource.system, offset: 0:01:02.500250, fragment: 3 bytes}");

    wire::ClientMessage parsed;
    const QByteArray bytes = MeetingClientMessageMapper::serialize(batch);
    ASSERT_TRUE(parsed.ParseFromArray(bytes.constData(), int(bytes.size())));
    ASSERT_TRUE(parsed.has_audio_batch());
    // An assertion, since the loop below indexes three entries and must not run on fewer.
    ASSERT_EQ(parsed.audio_batch().audio_size(), 3);
    const wire::ChannelType channels[] = {wire::CHANNEL_TYPE_MICROPHONE, wire::CHANNEL_TYPE_MICROPHONE, wire::CHANNEL_TYPE_SYSTEM};
    for (int i = 0; i < 3; ++i) {
        const auto& audio = parsed.audio_batch().audio(i);
        EXPECT_EQ(audio.channel_type(), channels[i]);
        EXPECT_EQ(audio.offset_micros(), containers[i].timestamp.count());
        // The string is built from iterators, so length and bytes are both compared and a zero
        // byte would not cut it short.
        EXPECT_EQ(audio.audio_fragment(), std::string(containers[i].data.begin(), containers[i].data.end()));
    }
    // The socket's frame, made straight from the fragments, is the same bytes.
    EXPECT_EQ(MeetingClientMessageMapper::serialize(containers), bytes);
}

TEST(MeetingMessagesTest, AcknowledgementsFromTheWire) {
    // Builds a server frame with the generated class. The first mutable_ack() creates the
    // submessage and the second returns the same one, so both fields land in one acknowledgement.
    const auto ack = [](wire::ChannelType channel, std::int64_t offset) {
        wire::ServerMessage message;
        message.mutable_ack()->set_channel_type(channel);
        message.mutable_ack()->set_offset_micros(offset);
        return QByteArray::fromStdString(message.SerializeAsString());
    };
    EXPECT_EQ(MeetingServerMessageMapper::parse(ack(wire::CHANNEL_TYPE_MICROPHONE, 2'000'000)),
              (MeetingServerMessage{Acknowledgement{AudioSource::mic, microseconds(2'000'000)}}));
    // An offset of 5 µs shows the zero padding: without it the fraction would read as .5, half a
    // second.
    const MeetingServerMessage system = MeetingServerMessageMapper::parse(ack(wire::CHANNEL_TYPE_SYSTEM, 5));
    EXPECT_EQ(system, (MeetingServerMessage{Acknowledgement{AudioSource::system, microseconds(5)}}));
    EXPECT_EQ(toString(system), "Acknowledgement{type: system, offset: 0:00:00.000005}");
    // Caught by hand because the message matters as well as the type; a parse that returns reaches
    // ADD_FAILURE.
    try {
        MeetingServerMessageMapper::parse(ack(wire::CHANNEL_TYPE_UNSPECIFIED, 1));
        ADD_FAILURE() << "an unspecified channel was delivered";
    } catch (const kit::ArgumentError& e) {
        EXPECT_EQ(e.message(), "Unsupported audio channel type: CHANNEL_TYPE_UNSPECIFIED");
    }
    // Zero bytes are a valid protobuf message with no field set, so this parses and yields the
    // no-op rather than an error.
    EXPECT_EQ(MeetingServerMessageMapper::parse(QByteArray()), (MeetingServerMessage{MeetingNoOp{}}));
    // Each 0xff byte says another follows, so the first field's tag never ends within the three
    // bytes and parsing fails.
    EXPECT_THROW(MeetingServerMessageMapper::parse(QByteArray("\xff\xff\xff", 3)), kit::FormatException);
}

TEST(MeetingMessagesTest, FailuresPrintTheirKindAndCause) {
    // One cause serves both socket failures below; its own description, "StateError: closed",
    // follows their kind.
    const auto cause = std::make_exception_ptr(kit::StateError(QStringLiteral("closed")));
    const std::pair<std::exception_ptr, const char*> cases[] = {
        {std::make_exception_ptr(MeetingStartException(QStringLiteral("meetingUuid is null"))), "MeetingStartException: meetingUuid is null"},
        {std::make_exception_ptr(MeetingSocketConnectionException(QStringLiteral("Failed to get auth token"))),
         "MeetingSocketConnectionException: Failed to get auth token"},
        {std::make_exception_ptr(MeetingSocketSinkException(cause)), "MeetingSocketSinkException: StateError: closed"},
        {std::make_exception_ptr(MeetingSocketStreamException(cause)), "MeetingSocketStreamException: StateError: closed"},
        {std::make_exception_ptr(MeetingSubmitException(QStringLiteral("busy"))), "MeetingSubmitException: busy"},
    };
    for (const auto& [error, text] : cases)
        EXPECT_EQ(kit::describeException(error), QString::fromUtf8(text));
    // The cause comes back as the original exception, so a caller can rethrow it and still catch
    // it by type.
    EXPECT_THROW(std::rethrow_exception(MeetingSocketSinkException(cause).cause()), kit::StateError);
}

// The server's meeting id is one path segment and the token one query value, whatever they hold;
// the log's form carries no token.
TEST(MeetingMessagesTest, TheSocketAddressKeepsIdAndTokenInTheirPlaces) {
    struct Case {
        QString id;
        QString token;
        const char* url;
    };
    // The second case holds the characters that would break out: a raw "/" after ".." would climb
    // out of v1, "?" or "#" would end the path, and "&" would cut the token to "a". Dots need no
    // escape.
    const Case cases[] = {
        {"m-1", "abc.def", "wss://voice.example/base/meetings/v1/m-1/stream?token=abc.def"},
        {"../x?y#z", "a&b=c+d #e", "wss://voice.example/base/meetings/v1/..%2Fx%3Fy%23z/stream?token=a%26b%3Dc%2Bd%20%23e"},
    };
    for (const Case& c : cases) {
        // The base ends in a slash, yet the expected address has just one before "meetings".
        const QUrl url = meetingSocketUrl(QUrl(QStringLiteral("wss://voice.example/base/")), c.id, c.token);
        // Fully encoded, because the default form may decode escapes such as %20 and hide a
        // difference.
        EXPECT_EQ(url.toString(QUrl::FullyEncoded), QString::fromUtf8(c.url));
        EXPECT_EQ(QUrlQuery(url).queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded), c.token);
        const QString logged = meetingSocketUrlForLog(url);
        EXPECT_TRUE(logged.endsWith(QStringLiteral("/stream?token="))) << logged.toStdString();
        // Searches for the encoded token, the form an address would carry; the raw "a&b=c+d #e"
        // would be absent even if the token had been left in.
        EXPECT_FALSE(logged.contains(QString::fromLatin1(QUrl::toPercentEncoding(c.token))));
    }
}

}  // namespace
}  // namespace quillane::meetings
