/*
 * Writes a chat message as one line of text, its fields named and in a fixed order, with "null"
 * for optional ones that are not set.
 */
#include "ui/quillane/business_logic/messages/chat_message.h"

#include "ui/quillane/business_logic/tasks/event_sourcing/task_event.h"
#include "ui/quillane/database/row_fields.h"

#include <QStringList>

namespace quillane {

namespace {

// An unset value and the text "null" print alike, so the output is for reading and not for parsing
// back.
QString optionalText(const std::optional<QString>& value) { return value ? *value : QStringLiteral("null"); }

}  // namespace

QString ChatMessage::toString() const {
    // The message type goes through the qualified quillane::toString, because inside this member
    // the plain name would find the member itself, which takes no argument. Values are not
    // escaped: a comma in a message looks like a separator.
    const QStringList fields{QStringLiteral("id: ") + id,
                             QStringLiteral("message: ") + message,
                             QStringLiteral("displayName: ") + displayName,
                             QStringLiteral("createdAt: ") + rowvalue::text(createdAt),
                             QStringLiteral("authorId: ") + authorId,
                             QStringLiteral("isAuthorCurrentUser: ") + rowvalue::text(isAuthorCurrentUser),
                             QStringLiteral("messageType: ") + quillane::toString(messageType),
                             QStringLiteral("read: ") + rowvalue::text(read),
                             QStringLiteral("photoUrl: ") + optionalText(photoUrl),
                             QStringLiteral("attachmentId: ") + optionalText(attachmentId),
                             QStringLiteral("metadata: ") + optionalText(metadata),
                             QStringLiteral("mediaUrl: ") + optionalText(mediaUrl)};
    return QStringLiteral("ChatMessage(") + fields.join(QStringLiteral(", ")) + QStringLiteral(")");
}

}  // namespace quillane
