#pragma once

#include "kit/json/json.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <optional>

namespace kit {

// One frame of the Phoenix channels protocol 2.0.0: [join_ref, ref, topic, event, payload].
struct PhoenixMessage {
    std::optional<QString> joinRef;
    std::optional<QString> ref;
    QString topic;
    QString event;
    Json payload = Json::object();
    // The payload's JSON text, not yet read, for a frame whose event is read as text (then
    // `payload` is null); empty for every other frame.
    QByteArray payloadText;

    QByteArray encode() const;
    // Fails with FormatException for text that is not a five-element array with a text topic
    // and event.
    static PhoenixMessage decode(const QByteArray& text);
    // The same, except that the payload of a frame whose event is one of `textEvents` is kept as
    // its text for its own reader (a stream's large batches are read straight into messages
    // instead of into a JSON tree first): the envelope is checked here, the payload is left to
    // that reader.
    static PhoenixMessage decode(const QByteArray& text, const QSet<QString>& textEvents);
    friend bool operator==(const PhoenixMessage&, const PhoenixMessage&) = default;
};

// The reply to a join, push or leave: "ok", "error", "timeout" (no reply in time) or what
// the server sent.
struct PhoenixReply {
    QString status;
    Json response = Json::object();

    bool isOk() const { return status == QLatin1String("ok"); }
    bool isError() const { return status == QLatin1String("error"); }
    bool isTimeout() const { return status == QLatin1String("timeout"); }
};

namespace phoenix {
inline const QString kPhoenixTopic = QStringLiteral("phoenix");
inline const QString kHeartbeat = QStringLiteral("heartbeat");
inline const QString kJoin = QStringLiteral("phx_join");
inline const QString kLeave = QStringLiteral("phx_leave");
inline const QString kReply = QStringLiteral("phx_reply");
inline const QString kClose = QStringLiteral("phx_close");
inline const QString kError = QStringLiteral("phx_error");
inline const QString kVersion = QStringLiteral("2.0.0");
}  // namespace phoenix

}  // namespace kit
