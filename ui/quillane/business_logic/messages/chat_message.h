#pragma once

#include "ui/quillane/database/column_converters.h"
#include "ui/quillane/database/message_type.h"

#include <QString>

#include <optional>

namespace quillane {

// A task chat message as the conversation shows it. No value equality: a view keeps the list it
// was given.
struct ChatMessage {
    QString id;
    QString message;
    // The author's first and last name joined by a space, trimmed; "" for an author unknown here.
    QString displayName;
    DateTime createdAt = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(0);
    QString authorId;
    bool isAuthorCurrentUser = false;
    MessageType messageType = MessageType::text;
    // An empty stored read shows as unread.
    bool read = false;
    std::optional<QString> photoUrl;
    std::optional<QString> attachmentId;
    // Filled by the task details view: the recording's metadata as JSON text, and its URL.
    std::optional<QString> metadata;
    std::optional<QString> mediaUrl;

    // "ChatMessage(id: m1, message: Hi, ..., mediaUrl: null)" in field order.
    QString toString() const;
};

}  // namespace quillane
