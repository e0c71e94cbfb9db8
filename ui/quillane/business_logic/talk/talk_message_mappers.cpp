/*
 * Translates between the dictation's own message types and the protobuf messages of the voice
 * backend, and builds the address of its socket. Outgoing variants are visited and written into
 * one ClientMessage; incoming messages are tested member by member and become the matching
 * variant. Content without a counterpart is treated in two ways: an unsupported node type throws,
 * whereas an unknown message or target becomes NoOp. TalkApi drops a message whose mapping throws,
 * but takes a NoOp as a sign of life.
 */
#include "ui/quillane/business_logic/talk/talk_message_mappers.h"

#include "kit/async/exception.h"
#include "ui/zyn_proto/proto/zynpowers/talk/v1/talk.pb.h"

#include <google/protobuf/unknown_field_set.h>

#include <QUrlQuery>

namespace quillane::talk {
namespace {

namespace wire = zynpowers::talk::v1;

wire::ClientMessage::ContextLocation wireLocation(TalkLocation location) {
    switch (location) {
    case TalkLocation::inbox: return wire::ClientMessage::CONTEXT_LOCATION_INBOX;
    case TalkLocation::today: return wire::ClientMessage::CONTEXT_LOCATION_TODAY;
    case TalkLocation::task: return wire::ClientMessage::CONTEXT_LOCATION_TASK;
    case TalkLocation::list: return wire::ClientMessage::CONTEXT_LOCATION_LIST;
    }
    // Reached only with a value outside the enumerators.
    return wire::ClientMessage::CONTEXT_LOCATION_UNSPECIFIED;
}

// The node type as sent. Enums are closed on this wire: a number the schema does not know lands
// in the message's unknown fields under the field's tag, and the field reads as unset.
template <class Message>
std::int64_t sentNodeType(const Message& message) {
    // A known value is read directly. If the backend sends 99 and the schema lacks it, this test
    // is false and the loop below finds 99 among the unknown fields, so the error can name the
    // number that was sent.
    if (message.has_node_type())
        return message.node_type();
    const google::protobuf::UnknownFieldSet& unknown = message.GetReflection()->GetUnknownFields(message);
    std::optional<std::int64_t> sent;
    for (int i = 0; i < unknown.field_count(); ++i) {
        const google::protobuf::UnknownField& field = unknown.field(i);
        // The 1 must equal the field number of node_type in each message type this template is
        // used with. The varint test skips a field with that number but another wire type, which
        // cannot hold an enum.
        if (field.number() == 1 && field.type() == google::protobuf::UnknownField::TYPE_VARINT)
            sent = static_cast<std::int64_t>(field.varint());  // the last one wins, as for a known value
    }
    // 0 stands for a node type that was not sent at all.
    return sent.value_or(0);
}

template <class Message>
TalkNodeType nodeTypeOf(const Message& message) {
    const std::int64_t sent = sentNodeType(message);
    switch (sent) {
    case wire::ServerMessage::NODE_TYPE_PARAGRAPH: return TalkNodeType::paragraph;
    case wire::ServerMessage::NODE_TYPE_TASK: return TalkNodeType::task;
    case wire::ServerMessage::NODE_TYPE_HEADING1: return TalkNodeType::heading1;
    case wire::ServerMessage::NODE_TYPE_HEADING2: return TalkNodeType::heading2;
    case wire::ServerMessage::NODE_TYPE_HEADING3: return TalkNodeType::heading3;
    case wire::ServerMessage::NODE_TYPE_BULLET_LIST: return TalkNodeType::bulletList;
    case wire::ServerMessage::NODE_TYPE_NUMBERED_LIST: return TalkNodeType::numberedList;
    case wire::ServerMessage::NODE_TYPE_DIVIDER: return TalkNodeType::divider;
    default: break;
    }
    // The exception leaves the mapper, so a single unsupported node in an UpdateTask discards the
    // whole update, not just that node.
    throw kit::ArgumentError(QString::number(sent), QStringLiteral("nodeType"),
                             QStringLiteral("Unsupported node type: %1").arg(sent));
}

QString text(const std::string& value) { return QString::fromStdString(value); }

}  // namespace

wire::ClientMessage ClientMessageMapper::operator()(const TalkClientMessage& message) const {
    wire::ClientMessage result;
    // Calling mutable_heartbeat() or mutable_abort() is enough to mark that member as present;
    // Ping and Abort carry no fields.
    std::visit(Overloaded{
                   [&](const Ping&) { result.mutable_heartbeat(); },
                   [&](const Abort&) { result.mutable_abort(); },
                   [&](const End& end) {
                       wire::ClientMessage::End* out = result.mutable_end();
                       out->set_context_location(wireLocation(end.location));
                       // Without an id the field stays unset, which the receiver can tell apart
                       // from an empty string.
                       if (end.resourceId)
                           out->set_context_uuid(end.resourceId->toStdString());
                   },
                   [&](const Audio& audio) {
                       // Passed as pointer and length, because raw audio contains zero bytes that
                       // would cut off a C string.
                       result.mutable_audio()->set_audio_fragment(audio.fragment.constData(),
                                                                  static_cast<size_t>(audio.fragment.size()));
                   },
                   [&](const Start& start) {
                       wire::ClientMessage::Start* out = result.mutable_start();
                       // Encoding and rate are constants, not read from start, so changing them in
                       // the Start message alone does not alter what is sent.
                       out->set_encoding(wire::ClientMessage::ENCODING_LINEAR16);
                       out->set_sample_rate(16000);
                       out->set_time_offset_in_minutes(start.timeOffsetInMinutes);
                       auto& device = *out->mutable_device_info();
                       for (const auto& [key, value] : start.deviceInfo.toEntries())
                           device[key.toStdString()] = value.toStdString();
                   },
               },
               message);
    return result;
}

// The first member found present decides the result, and a message with none of them falls through
// to NoOp.
TalkServerMessage ServerMessageMapper::operator()(const wire::ServerMessage& message) const {
    if (message.has_create_node()) {
        const wire::ServerMessage::CreateNode& create = message.create_node();
        CreateNode result{nodeTypeOf(create), std::nullopt};
        // An absent task_uuid stays nullopt, so the delegate can tell it from an id that was sent.
        if (create.has_task_uuid())
            result.taskId = text(create.task_uuid());
        return result;
    }
    if (message.has_append())
        return Append{text(message.append().content())};
    if (message.has_update_task()) {
        const wire::ServerMessage::UpdateTask& update = message.update_task();
        UpdateTask result{text(update.task_uuid()), text(update.title()), std::nullopt, {}};
        if (update.has_due())
            result.due = TaskDueProtoConverter::fromProto(update.due());
        // Nodes keep the order in which they were sent.
        for (const wire::ServerMessage::Node& node : update.nodes())
            result.nodes.append(TalkNode{nodeTypeOf(node), text(node.content())});
        return result;
    }
    if (message.has_remove_tasks()) {
        RemoveTasks result;
        for (const std::string& id : message.remove_tasks().task_uuids())
            result.taskIds.append(text(id));
        return result;
    }
    if (message.has_set_target()) {
        const wire::ServerMessage::SetTarget& set = message.set_target();
        switch (set.target_type()) {
        case wire::ServerMessage::TARGET_TYPE_INBOX: return SetTarget{InboxTargetIdentifier{}};
        case wire::ServerMessage::TARGET_TYPE_TODAY: return SetTarget{TodayTargetIdentifier{}};
        case wire::ServerMessage::TARGET_TYPE_LIST:
            return SetTarget{ListTargetIdentifier{text(set.target_uuid()), std::nullopt}};
        // A target type without a case is ignored rather than reported, unlike an unsupported node
        // type.
        default: return NoOp{};
        }
    }
    if (message.has_error())
        return Error{text(message.error().message())};
    if (message.has_done())
        return Done{};
    if (message.has_heartbeat())
        return Pong{};
    return NoOp{};
}

// Trailing slashes are removed first so that none is doubled: "/api/" with "talk" and "v1" gives
// "/api/talk/v1", and a bare "/" gives "/talk/v1". A slash inside a segment is escaped, so "a/b"
// becomes "a%2Fb" and remains one segment.
QUrl appendPathSegments(const QUrl& base, const QList<QString>& segments) {
    // Taken fully encoded, so that escapes already in the base path survive the round trip.
    QString path = base.path(QUrl::FullyEncoded);
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    for (const QString& segment : segments)
        path += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(segment));
    QUrl url = base;
    // StrictMode reads the path as already percent-encoded; DecodedMode would escape each "%" a
    // second time.
    url.setPath(path, QUrl::StrictMode);
    return url;
}

QUrl talkSocketUrl(const TalkSocketUrlParts& parts) {
    QUrl url = appendPathSegments(parts.base, {QStringLiteral("talk"), QStringLiteral("v1")});
    // QUrlQuery expects encoded input and leaves "+" as it is, which many servers read as a space.
    // Encoding first turns "a+b" into "a%2Bb".
    const auto encoded = [](const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("accept"), encoded(parts.contentType));
    query.addQueryItem(QStringLiteral("record"), parts.recordingEnabled ? QStringLiteral("true") : QStringLiteral("false"));
    query.addQueryItem(QStringLiteral("accept-language"), encoded(parts.language));
    query.addQueryItem(QStringLiteral("trace_id"), encoded(parts.traceId));
    query.addQueryItem(QStringLiteral("token"), encoded(parts.token));
    // Replaces any query that the base address brought along.
    url.setQuery(query);
    return url;
}

}  // namespace quillane::talk
