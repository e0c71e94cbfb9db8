/*
 * Converts between the app's audio batches and acknowledgements and the protobuf messages on the
 * meeting socket, and builds the socket's URL. Outgoing fragments become one ClientMessage, either
 * through an AudioBatch or straight from the captured containers, and both routes end in
 * bytesOf(). Incoming bytes go through parse() and then fromWire(), which yields an
 * acknowledgement or a no-op. The two serialize() routes fill the wire fields separately, so a
 * change to the mapping has to be made in both.
 */
#include "ui/quillane/business_logic/meetings/meeting_messages.h"

#include "ui/quillane/business_logic/talk/talk_message_mappers.h"
#include "ui/zyn_proto/proto/zynpowers/meeting/v1/meeting.pb.h"

#include <google/protobuf/arena.h>

#include <cstdint>

#include <QUrlQuery>

namespace quillane::meetings {

namespace wire = zynpowers::meeting::v1;

namespace {

// "H:MM:SS.micros", as durations are printed in the logs.
QString durationText(std::chrono::microseconds offset) {
    // The sign is split off first, since division and remainder of a negative count would put a
    // minus into several fields. For example, -1'500'000 prints as "-0:00:01.500000".
    const bool negative = offset.count() < 0;
    const std::int64_t micros = negative ? -offset.count() : offset.count();
    const std::int64_t seconds = micros / 1'000'000;
    // Hours are neither padded nor wrapped at a day. For example, 3'661'000'005 microseconds give
    // 3661 seconds and print as "1:01:01.000005".
    return QStringLiteral("%1%2:%3:%4.%5")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(seconds / 3600)
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'))
        .arg(micros % 1'000'000, 6, 10, QLatin1Char('0'));
}

}  // namespace

QString MeetingAudio::toString() const {
    return QStringLiteral("Audio{type: %1, offset: %2, fragment: %3 bytes}")
        .arg(zyn::toString(type), durationText(offset))
        .arg(fragment.size());
}

// Each fragment's bytes are copied, so the batch stays valid after the containers are changed or
// freed.
AudioBatch AudioBatch::fromContainers(const std::vector<AudioContainer>& containers) {
    AudioBatch batch;
    batch.batch.reserve(containers.size());
    for (const AudioContainer& c : containers)
        batch.batch.push_back(MeetingAudio{c.source, c.timestamp,
                                           QByteArray(reinterpret_cast<const char*>(c.data.data()), qsizetype(c.data.size()))});
    return batch;
}

QString AudioBatch::toString() const { return QStringLiteral("BatchAudio{batch: %1 fragments}").arg(batch.size()); }

QString Acknowledgement::toString() const {
    return QStringLiteral("Acknowledgement{type: %1, offset: %2}").arg(zyn::audioSourceName(type), durationText(offset));
}

QString toString(const MeetingServerMessage& message) {
    if (const auto* ack = std::get_if<Acknowledgement>(&message))
        return ack->toString();
    return QStringLiteral("NoOp{}");
}

wire::ClientMessage MeetingClientMessageMapper::toWire(const AudioBatch& batch) {
    wire::ClientMessage message;
    // mutable_audio_batch() marks the field as present even if no fragment follows, so an empty
    // batch still encodes as an audio batch message.
    wire::ClientMessage::AudioBatch* out = message.mutable_audio_batch();
    for (const MeetingAudio& audio : batch.batch) {
        wire::ClientMessage::Audio* a = out->add_audio();
        a->set_channel_type(audio.type == AudioSource::mic ? wire::CHANNEL_TYPE_MICROPHONE : wire::CHANNEL_TYPE_SYSTEM);
        a->set_offset_micros(audio.offset.count());
        a->set_audio_fragment(audio.fragment.constData(), std::size_t(audio.fragment.size()));
    }
    return message;
}

namespace {

QByteArray bytesOf(const wire::ClientMessage& message) {
    // ByteSizeLong() must run first: besides the length, it stores the nested sizes that
    // SerializeWithCachedSizesToArray() relies on. The message must not change between the two
    // calls. The buffer can start uninitialized because exactly that many bytes are written.
    QByteArray bytes(static_cast<qsizetype>(message.ByteSizeLong()), Qt::Uninitialized);
    message.SerializeWithCachedSizesToArray(reinterpret_cast<std::uint8_t*>(bytes.data()));
    return bytes;
}

}  // namespace

QByteArray MeetingClientMessageMapper::serialize(const AudioBatch& batch) { return bytesOf(toWire(batch)); }

QByteArray MeetingClientMessageMapper::serialize(const std::vector<AudioContainer>& containers) {
    // A second of audio is sent every second per source: the message and its parts live in one
    // arena, and each fragment's bytes are copied once into it and once into the frame.
    google::protobuf::Arena arena;
    // The arena owns this message, so it must not be deleted by hand. bytesOf() returns a buffer
    // of its own, which outlives the arena.
    auto* message = google::protobuf::Arena::CreateMessage<wire::ClientMessage>(&arena);
    wire::ClientMessage::AudioBatch* out = message->mutable_audio_batch();
    out->mutable_audio()->Reserve(static_cast<int>(containers.size()));
    for (const AudioContainer& c : containers) {
        wire::ClientMessage::Audio* a = out->add_audio();
        a->set_channel_type(c.source == AudioSource::mic ? wire::CHANNEL_TYPE_MICROPHONE : wire::CHANNEL_TYPE_SYSTEM);
        a->set_offset_micros(c.timestamp.count());
        a->set_audio_fragment(reinterpret_cast<const char*>(c.data.data()), c.data.size());
    }
    return bytesOf(*message);
}

MeetingServerMessage MeetingServerMessageMapper::fromWire(const wire::ServerMessage& message) {
    // Protobuf keeps fields it does not know instead of failing, so a server message of a newer
    // kind also ends up here as a no-op.
    if (!message.has_ack())
        return MeetingNoOp{};
    const wire::ServerMessage::Ack& ack = message.ack();
    AudioSource source = AudioSource::mic;
    if (ack.channel_type() == wire::CHANNEL_TYPE_MICROPHONE) {
        source = AudioSource::mic;
    } else if (ack.channel_type() == wire::CHANNEL_TYPE_SYSTEM) {
        source = AudioSource::system;
    } else {
        // The number is passed along with the name because ChannelType_Name() gives an empty
        // string for a value that has no name.
        throw kit::ArgumentError(QString::number(int(ack.channel_type())), QStringLiteral("channelType"),
                                 QStringLiteral("Unsupported audio channel type: %1").arg(wire::ChannelType_Name(ack.channel_type()).c_str()));
    }
    return Acknowledgement{source, std::chrono::microseconds(ack.offset_micros())};
}

MeetingServerMessage MeetingServerMessageMapper::parse(const QByteArray& frame) {
    wire::ServerMessage message;
    if (!message.ParseFromArray(frame.constData(), int(frame.size())))
        throw kit::FormatException(QStringLiteral("Invalid meeting server message"));
    return fromWire(message);
}

QUrl meetingSocketUrl(const QUrl& base, const QString& meetingId, const QString& token) {
    QUrl url = talk::appendPathSegments(base, {QStringLiteral("meetings"), QStringLiteral("v1"), meetingId, QStringLiteral("stream")});
    QUrlQuery query;
    // The token is encoded before it is added, because QUrlQuery would take a raw '&' as a
    // separator. For example, "a+b&c=d" is added as "a%2Bb%26c%3Dd".
    query.addQueryItem(QStringLiteral("token"), QString::fromLatin1(QUrl::toPercentEncoding(token)));
    url.setQuery(query);
    return url;
}

QString meetingSocketUrlForLog(const QUrl& url) {
    QStringList items;
    // Items are read fully encoded so that they can be joined again without changing their
    // meaning. For example, "token=abc&x=1" becomes "token=&x=1".
    for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyEncoded))
        items.append(key + QLatin1Char('=') + (key == QStringLiteral("token") ? QString() : value));
    QUrl bare = url;
    // A null query removes the '?' as well, so it is added back below only when there are items.
    bare.setQuery(QString());
    QString text = bare.toString(QUrl::FullyEncoded);
    if (!items.isEmpty())
        text += QLatin1Char('?') + items.join(QLatin1Char('&'));
    return text;
}

}  // namespace quillane::meetings
