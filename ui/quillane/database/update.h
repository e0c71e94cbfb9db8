#pragma once

#include "kit/json/json.h"
#include "kit/sql/sql_row.h"
#include "ui/quillane/database/column_converters.h"
#include "ui/quillane/database/companion.h"

#include <QString>

#include <cstddef>

#include <cstdint>
#include <memory>
#include <optional>

namespace quillane {

// The kind of an activity-feed entry with its data, as the updates table stores it: the
// "runtimeType" and the kind's keys in their order. Kinds that point at a task, a list or a chat
// message answer taskId(), listId() or messageId(); the others answer none. A value never
// changes once read, so copies share one JSON object: a feed's lists copy thousands of them.
class UpdateType {
public:
    enum class Kind {
        newMessage,
        newMention,
        newAssignment,
        taskCompleted,
        taskReminderChanged,
        newListInvite,
        joinedList,
        invitedToTeam,
    };

    // Checks the kind and the types of its keys; an unknown kind fails with
    // "Unknown runtimeType: <kind>".
    static UpdateType fromJson(const kit::Json& json);
    kit::Json toJson() const { return *json_; }
    QString runtimeType() const;
    Kind kind() const { return kind_; }

    // The groupings: the kinds with a task (messages, mentions, assignments, completions,
    // reminders), with a list (invitations to and joins of lists), with a chat message
    // (messages and mentions; the id itself may be empty).
    bool hasTask() const;
    bool hasList() const;
    bool hasMessage() const { return kind_ == Kind::newMessage || kind_ == Kind::newMention; }
    std::optional<QString> taskId() const;
    std::optional<QString> listId() const;
    std::optional<QString> messageId() const;
    std::optional<QString> teamId() const;
    std::optional<QString> actorId() const;
    std::optional<QString> text() const;
    // The reminder kind's {"type", "value"} object; null for the other kinds.
    kit::Json reminderOffset() const;

    // "UpdateNewMessage{taskId: t, text: x, actorId: a}": the compared fields, so a message's id
    // is not shown.
    QString toString() const;
    // Agrees with ==.
    std::size_t hash() const;

    // Same kind and fields; the message kinds leave their message id out.
    friend bool operator==(const UpdateType& a, const UpdateType& b) { return a.sameFieldsAs(b); }

private:
    UpdateType(Kind kind, kit::Json json) : kind_(kind), json_(std::make_shared<const kit::Json>(std::move(json))) {}
    std::optional<QString> textOf(const char* key) const;
    kit::Json comparable() const;
    // The equality above, read in place (no copy of either side).
    bool sameFieldsAs(const UpdateType& other) const;

    Kind kind_;
    std::shared_ptr<const kit::Json> json_;
};

// One row of the updates table (the activity feed).
struct Update {
    QString id;
    std::optional<std::int64_t> sequenceId;
    UpdateType type;
    std::optional<bool> read;
    DateTime timestamp = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(0);
    std::optional<DateTime> deletedAt;
    std::optional<bool> quickActionDone;

    bool operator==(const Update&) const = default;
    static Update fromRow(const kit::SqlRow& row, const QString& prefix = {});
    Companion::ColumnValues toColumns() const;
    // The type as the JSON text it is stored as.
    kit::Json toJson() const;
    static Update fromJson(const kit::Json& json);
    // "Row(field: value, ...)" in field order.
    QString toString() const;
    // Agrees with ==.
    std::size_t hashCode() const;
};

}  // namespace quillane
