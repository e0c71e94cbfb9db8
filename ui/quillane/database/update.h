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

class UpdateTypeWithTask;
class UpdateTypeWithList;
class UpdateTypeWithMessage;

// The kind of an activity-feed entry with its data, as the updates table stores it: the
// "runtimeType" and the kind's keys in their order. What an entry points at is read through its
// grouping (UpdateTypeWithTask, UpdateTypeWithList, UpdateTypeWithMessage below). A value never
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

    // The type seen as one of the groupings, when its kind is one of that grouping's:
    //     if (const auto withTask = type.as<UpdateTypeWithTask>()) open(withTask->taskId());
    template <class Grouping>
    std::optional<Grouping> as() const {
        if (!Grouping::includes(kind_)) return std::nullopt;
        return Grouping(*this);
    }
    // The ids of the groupings, none where the kind has no such id.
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
    friend class UpdateTypeGrouping;
    UpdateType(Kind kind, kit::Json json) : kind_(kind), json_(std::make_shared<const kit::Json>(std::move(json))) {}
    std::optional<QString> textOf(const char* key) const;
    kit::Json comparable() const;
    // The equality above, read in place (no copy of either side).
    bool sameFieldsAs(const UpdateType& other) const;

    Kind kind_;
    std::shared_ptr<const kit::Json> json_;
};

// What the three groupings of feed kinds share: the type they were taken from (sharing its
// JSON), which they compare as. Made only by UpdateType::as, so a grouping always holds one of
// its own kinds.
class UpdateTypeGrouping {
public:
    const UpdateType& type() const { return type_; }
    UpdateType::Kind kind() const { return type_.kind(); }

protected:
    explicit UpdateTypeGrouping(UpdateType type) : type_(std::move(type)) {}
    // The kind's text under key: fromJson has checked that it is one.
    QString requiredText(const char* key) const { return *type_.textOf(key); }
    std::optional<QString> optionalText(const char* key) const { return type_.textOf(key); }

    UpdateType type_;
};

// The entries about a task: new messages, mentions, assignments, completions and reminders.
class UpdateTypeWithTask : public UpdateTypeGrouping {
public:
    static constexpr bool includes(UpdateType::Kind kind) {
        return kind == UpdateType::Kind::newMessage || kind == UpdateType::Kind::newMention || kind == UpdateType::Kind::newAssignment ||
               kind == UpdateType::Kind::taskCompleted || kind == UpdateType::Kind::taskReminderChanged;
    }
    QString taskId() const { return requiredText("taskId"); }
    friend bool operator==(const UpdateTypeWithTask& a, const UpdateTypeWithTask& b) { return a.type_ == b.type_; }

private:
    friend class UpdateType;
    using UpdateTypeGrouping::UpdateTypeGrouping;
};

// The entries about a list: invitations to it and joins of it.
class UpdateTypeWithList : public UpdateTypeGrouping {
public:
    static constexpr bool includes(UpdateType::Kind kind) {
        return kind == UpdateType::Kind::newListInvite || kind == UpdateType::Kind::joinedList;
    }
    QString listId() const { return requiredText("listId"); }
    friend bool operator==(const UpdateTypeWithList& a, const UpdateTypeWithList& b) { return a.type_ == b.type_; }

private:
    friend class UpdateType;
    using UpdateTypeGrouping::UpdateTypeGrouping;
};

// The entries about a chat message: new messages and mentions. The server may leave the
// message's id out, so it may be none.
class UpdateTypeWithMessage : public UpdateTypeGrouping {
public:
    static constexpr bool includes(UpdateType::Kind kind) {
        return kind == UpdateType::Kind::newMessage || kind == UpdateType::Kind::newMention;
    }
    std::optional<QString> messageId() const { return optionalText("messageId"); }
    friend bool operator==(const UpdateTypeWithMessage& a, const UpdateTypeWithMessage& b) { return a.type_ == b.type_; }

private:
    friend class UpdateType;
    using UpdateTypeGrouping::UpdateTypeGrouping;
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
