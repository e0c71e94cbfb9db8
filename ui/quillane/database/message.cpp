/*
 * Converts chat messages and integrations between SQL rows, JSON and structs, and makes changed
 * copies of messages. Columns are named in snake case and JSON keys in camel case, so fromRow and
 * fromJson each spell out their own list of names, while the order of values is the same in both.
 * A message type travels as its integer index and is checked on the way in, whichever source it
 * comes from. The field tuples and their macros follow the conversions, and copyWith closes the
 * file.
 */
#include "ui/quillane/database/message.h"

#include "kit/async/exception.h"
#include "ui/quillane/database/row_fields.h"
#include "ui/quillane/database/row_values.h"

using namespace Qt::Literals::StringLiterals;

namespace quillane {

namespace {

// Turns a stored index into the enum and refuses numbers outside it: 0 is text, 1 audio, 2
// dueDateChangeSuggested, while 3 or -1 throws. Without the check the cast would quietly yield a
// value that matches no enumerator. The upper bound is written by hand, so a new enumerator needs
// it raised, and since rows keep the index, new ones belong at the end of the enum.
MessageType messageTypeAt(std::int64_t index) {
    if (index < 0 || index > 2) {
        throw kit::ArgumentError(QString::number(index), QStringLiteral("index"), QStringLiteral("No MessageType at that index"));
    }
    return static_cast<MessageType>(index);
}

}  // namespace

Message Message::fromRow(const kit::SqlRow& row, const QString& prefix) {
    const RowReader r(row, prefix);
    // Filled by position in the order Message declares its members; several neighbours are
    // strings, so a swap would go unnoticed by the compiler. An unknown message type throws out of
    // this expression, and the caller gets no message at all.
    return {r.text("uuid"),
            r.text("task_id"),
            r.text("author_id"),
            r.boolean("is_author_current_user"),
            r.dateTime("created_at"),
            r.dateTimeOrNull("updated_at"),
            r.text("content"),
            r.booleanOrNull("read"),
            messageTypeAt(r.integer("message_type")),
            r.textOrNull("attachment_id"),
            r.textOrNull("dismiss_choice")};
}

Message Message::fromJson(const kit::Json& json) {
    const JsonReader r(json);
    // Must list the same members in the same order as fromRow, only under their JSON names.
    return {r.text("uuid"),
            r.text("taskId"),
            r.text("authorId"),
            r.boolean("isAuthorCurrentUser"),
            r.dateTime("createdAt"),
            r.dateTimeOrNull("updatedAt"),
            r.text("content"),
            r.booleanOrNull("read"),
            messageTypeAt(r.integer("messageType")),
            r.textOrNull("attachmentId"),
            r.textOrNull("dismissChoice")};
}

// The names must match those fromRow reads. The fields that can be null use the optional writers:
// read, for one, has three states, true, false and not set. The type needs an explicit cast
// because a scoped enum does not convert to an integer by itself.
Companion::ColumnValues Message::toColumns() const {
    return ColumnWriter()
        .add(u"uuid"_s, uuid)
        .add(u"task_id"_s, taskId)
        .add(u"author_id"_s, authorId)
        .add(u"is_author_current_user"_s, isAuthorCurrentUser)
        .addDateTime(u"created_at"_s, createdAt)
        .addOptionalDateTime(u"updated_at"_s, updatedAt)
        .add(u"content"_s, content)
        .addOptional(u"read"_s, read)
        .add(u"message_type"_s, static_cast<std::int64_t>(messageType))
        .addOptional(u"attachment_id"_s, attachmentId)
        .addOptional(u"dismiss_choice"_s, dismissChoice)
        .take();
}

// Writes the type as its index, so dueDateChangeSuggested goes out as 2 and messageTypeAt accepts
// it again in fromJson. Optional fields keep their key when they hold nothing.
kit::Json Message::toJson() const {
    return kit::Json{{"uuid", uuid},
                     {"taskId", taskId},
                     {"authorId", authorId},
                     {"isAuthorCurrentUser", isAuthorCurrentUser},
                     {"createdAt", zynDatabaseJson.toJson(createdAt)},
                     {"updatedAt", zynDatabaseJson.toJson(updatedAt)},
                     {"content", content},
                     {"read", zynDatabaseJson.toJson(read)},
                     {"messageType", static_cast<std::int64_t>(messageType)},
                     {"attachmentId", zynDatabaseJson.toJson(attachmentId)},
                     {"dismissChoice", zynDatabaseJson.toJson(dismissChoice)}};
}

Integration Integration::fromRow(const kit::SqlRow& row, const QString& prefix) {
    const RowReader r(row, prefix);
    // Five strings come first in a row, so only this order, not the compiler, keeps title, type,
    // icon and description apart.
    return {r.text("id"),          r.text("title"), r.text("type"), r.text("icon"), r.text("description"),
            r.integer("connected_accounts"), r.text("integration_url")};
}

Integration Integration::fromJson(const kit::Json& json) {
    const JsonReader r(json);
    return {r.text("id"),          r.text("title"), r.text("type"), r.text("icon"), r.text("description"),
            r.integer("connectedAccounts"), r.text("integrationUrl")};
}

Companion::ColumnValues Integration::toColumns() const {
    return ColumnWriter()
        .add(u"id"_s, id)
        .add(u"title"_s, title)
        .add(u"type"_s, type)
        .add(u"icon"_s, icon)
        .add(u"description"_s, description)
        .add(u"connected_accounts"_s, connectedAccounts)
        .add(u"integration_url"_s, integrationUrl)
        .take();
}

// Only connectedAccounts and integrationUrl differ in name from their columns; the other keys are
// spelled the same in both forms.
kit::Json Integration::toJson() const {
    return kit::Json{{"id", id},
                     {"title", title},
                     {"type", type},
                     {"icon", icon},
                     {"description", description},
                     {"connectedAccounts", connectedAccounts},
                     {"integrationUrl", integrationUrl}};
}

// Covers the members of Message in declaration order, which is also the order toString prints. A
// new member has to be added here too, or it will be absent from that text.
const std::tuple messageFields{QUILLANE_ROW_FIELD(Message, uuid),
                                   QUILLANE_ROW_FIELD(Message, taskId),
                                   QUILLANE_ROW_FIELD(Message, authorId),
                                   QUILLANE_ROW_FIELD(Message, isAuthorCurrentUser),
                                   QUILLANE_ROW_FIELD(Message, createdAt),
                                   QUILLANE_ROW_FIELD(Message, updatedAt),
                                   QUILLANE_ROW_FIELD(Message, content),
                                   QUILLANE_ROW_FIELD(Message, read),
                                   QUILLANE_ROW_FIELD(Message, messageType),
                                   QUILLANE_ROW_FIELD(Message, attachmentId),
                                   QUILLANE_ROW_FIELD(Message, dismissChoice)};
QUILLANE_ROW_VALUE_BEHAVIOUR(Message, messageFields)

const std::tuple integrationFields{QUILLANE_ROW_FIELD(Integration, id),
                                   QUILLANE_ROW_FIELD(Integration, title),
                                   QUILLANE_ROW_FIELD(Integration, type),
                                   QUILLANE_ROW_FIELD(Integration, icon),
                                   QUILLANE_ROW_FIELD(Integration, description),
                                   QUILLANE_ROW_FIELD(Integration, connectedAccounts),
                                   QUILLANE_ROW_FIELD(Integration, integrationUrl)};
QUILLANE_ROW_VALUE_BEHAVIOUR(Integration, integrationFields)

Message Message::copyWith(const Changes& changes) const {
    // Works on a full copy, so fields that Changes does not offer, such as updatedAt, carry over
    // unchanged; a caller that wants a new time has to set it on the result.
    auto copy = *this;
    replaceField(copy.content, changes.content);
    // This field and dismissChoice are themselves optional, so their changes come as a
    // ColumnValue, which can tell "leave it" from "set it to null". For content, which is never
    // null, a plain optional is enough: with only content given, a message whose read is true
    // keeps it true.
    replaceField(copy.read, changes.read);
    replaceField(copy.dismissChoice, changes.dismissChoice);
    return copy;
}

}  // namespace quillane
