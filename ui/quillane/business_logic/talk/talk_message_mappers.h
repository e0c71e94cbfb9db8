#pragma once

// Between the app's talk messages and the wire's (quillane.zynpowers.talk.v1), and the socket URL
// a dictation connects to.

#include "ui/quillane/business_logic/talk/talk_messages.h"

#include <QUrl>

namespace quillane::zynpowers::talk::v1 {
class ClientMessage;
class ServerMessage;
}  // namespace quillane::zynpowers::talk::v1

namespace quillane::talk {

// App message to wire message; stateless.
struct ClientMessageMapper {
    zynpowers::talk::v1::ClientMessage operator()(const TalkClientMessage& message) const;
};

// Wire message to app message; stateless. A message with no case, and a target of no type, are
// NoOp. An unknown node type throws kit::ArgumentError "Unsupported node type: <number>" (the
// number as sent, read back from the unknown fields), an update whose due holds neither part
// the due converter's error: the caller drops that one message.
struct ServerMessageMapper {
    TalkServerMessage operator()(const zynpowers::talk::v1::ServerMessage& message) const;
};

struct TalkSocketUrlParts {
    // The voice backend's WebSocket base, for example "wss://host/zynpowers".
    QUrl base;
    QString contentType;
    bool recordingEnabled = false;
    QString language;
    QString traceId;
    QString token;
};

// base + "/talk/v1?accept=…&record=…&accept-language=…&trace_id=…&token=…", keys in that order.
// Each value is percent-encoded, so a value holding "&", "=", "+" or "#" stays one value; the
// characters a URL query allows as they are pass unchanged.
QUrl talkSocketUrl(const TalkSocketUrlParts& parts);

// Appends `segments` to the base's path, each percent-encoded as one segment ("a/b" stays one).
QUrl appendPathSegments(const QUrl& base, const QList<QString>& segments);

}  // namespace quillane::talk
