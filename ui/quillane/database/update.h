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
#include <tuple>
#include <type_traits>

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

    // One kind's entry, made from that kind's value (UpdateNewMessage and the others below).
    template <class K>
        requires requires { K::fields(); }
    explicit UpdateType(const K& kind);

    // The type seen as one of the groupings, when its kind is one of that grouping's, or as its
    // kind's value, when it is of that kind:
    //     if (const auto withTask = type.as<UpdateTypeWithTask>()) open(withTask->taskId());
    template <class T>
    std::optional<T> as() const;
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
    // The entry of a kind from its fields, checked as fromJson checks them.
    static UpdateType ofKind(Kind kind, kit::Json fields);
    template <class K>
    static kit::Json kindFieldsJson(const K& kind);
    static kit::Json fieldJson(const QString& value) { return value.toStdString(); }
    static kit::Json fieldJson(const std::optional<QString>& value) { return value ? kit::Json(value->toStdString()) : kit::Json(); }
    static kit::Json fieldJson(const kit::Json& value) { return value; }
    void readField(const char* key, QString& out) const { out = *textOf(key); }
    void readField(const char* key, std::optional<QString>& out) const { out = textOf(key); }
    void readField(const char* key, kit::Json& out) const { out = json_->at(key); }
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

// The eight kinds as values of their own, for code that makes an entry of one kind or reads the
// fields of one:
//     const UpdateType type(UpdateNewAssignment{taskId, actorId});
//     if (const auto mention = type.as<UpdateNewMention>()) show(mention->text);
// Their fields are in the order the kind stores them (the two message kinds differ), and they
// compare as UpdateType does: the message kinds leave their message id out.
template <class Kind, class T>
struct UpdateKindField {
    const char* key;
    T Kind::*member;
};

struct UpdateNewMessage {
    static constexpr UpdateType::Kind kind = UpdateType::Kind::newMessage;
    QString taskId;
    QString actorId;
    QString text;
    std::optional<QString> messageId;
    static constexpr auto fields() {
        using F = UpdateNewMessage;
        return std::tuple{UpdateKindField<F, QString>{"taskId", &F::taskId}, UpdateKindField<F, QString>{"actorId", &F::actorId},
                          UpdateKindField<F, QString>{"text", &F::text},
                          UpdateKindField<F, std::optional<QString>>{"messageId", &F::messageId}};
    }
    friend bool operator==(const UpdateNewMessage& a, const UpdateNewMessage& b) {
        return a.taskId == b.taskId && a.actorId == b.actorId && a.text == b.text;
    }
};

struct UpdateNewMention {
    static constexpr UpdateType::Kind kind = UpdateType::Kind::newMention;
    QString taskId;
    QString text;
    QString actorId;
    std::optional<QString> messageId;
    static constexpr auto fields() {
        using F = UpdateNewMention;
        return std::tuple{UpdateKindField<F, QString>{"taskId", &F::taskId}, UpdateKindField<F, QString>{"text", &F::text},
                          UpdateKindField<F, QString>{"actorId", &F::actorId},
                          UpdateKindField<F, std::optional<QString>>{"messageId", &F::messageId}};
    }
    friend bool operator==(const UpdateNewMention& a, const UpdateNewMention& b) {
        return a.taskId == b.taskId && a.text == b.text && a.actorId == b.actorId;
    }
};

// Assignments and completions: who did it to which task.
template <UpdateType::Kind K>
struct UpdateTaskByActor {
    static constexpr UpdateType::Kind kind = K;
    QString taskId;
    QString actorId;
    static constexpr auto fields() {
        using F = UpdateTaskByActor;
        return std::tuple{UpdateKindField<F, QString>{"taskId", &F::taskId}, UpdateKindField<F, QString>{"actorId", &F::actorId}};
    }
    friend bool operator==(const UpdateTaskByActor&, const UpdateTaskByActor&) = default;
};
using UpdateNewAssignment = UpdateTaskByActor<UpdateType::Kind::newAssignment>;
using UpdateTaskCompleted = UpdateTaskByActor<UpdateType::Kind::taskCompleted>;

struct UpdateTaskReminderChanged {
    static constexpr UpdateType::Kind kind = UpdateType::Kind::taskReminderChanged;
    QString taskId;
    // {"type": "minute" | "hour" | "day" | "week", "value": n}
    kit::Json reminderOffset;
    static constexpr auto fields() {
        using F = UpdateTaskReminderChanged;
        return std::tuple{UpdateKindField<F, QString>{"taskId", &F::taskId},
                          UpdateKindField<F, kit::Json>{"reminderOffset", &F::reminderOffset}};
    }
    friend bool operator==(const UpdateTaskReminderChanged&, const UpdateTaskReminderChanged&) = default;
};

// Invitations to lists and joins of them: who did it with which list.
template <UpdateType::Kind K>
struct UpdateListByActor {
    static constexpr UpdateType::Kind kind = K;
    QString listId;
    QString actorId;
    static constexpr auto fields() {
        using F = UpdateListByActor;
        return std::tuple{UpdateKindField<F, QString>{"listId", &F::listId}, UpdateKindField<F, QString>{"actorId", &F::actorId}};
    }
    friend bool operator==(const UpdateListByActor&, const UpdateListByActor&) = default;
};
using UpdateNewListInvite = UpdateListByActor<UpdateType::Kind::newListInvite>;
using UpdateJoinedList = UpdateListByActor<UpdateType::Kind::joinedList>;

struct UpdateInvitedToTeam {
    static constexpr UpdateType::Kind kind = UpdateType::Kind::invitedToTeam;
    QString teamId;
    QString actorId;
    static constexpr auto fields() {
        using F = UpdateInvitedToTeam;
        return std::tuple{UpdateKindField<F, QString>{"teamId", &F::teamId}, UpdateKindField<F, QString>{"actorId", &F::actorId}};
    }
    friend bool operator==(const UpdateInvitedToTeam&, const UpdateInvitedToTeam&) = default;
};

template <class K>
    requires requires { K::fields(); }
UpdateType::UpdateType(const K& kind) : UpdateType(ofKind(K::kind, kindFieldsJson(kind))) {}

template <class K>
kit::Json UpdateType::kindFieldsJson(const K& kind) {
    kit::Json fields = kit::Json::object();
    std::apply([&](const auto&... field) { ((fields[field.key] = fieldJson(kind.*(field.member))), ...); }, K::fields());
    return fields;
}

template <class T>
std::optional<T> UpdateType::as() const {
    if constexpr (std::is_base_of_v<UpdateTypeGrouping, T>) {
        if (!T::includes(kind_)) return std::nullopt;
        return T(*this);
    } else {
        if (kind_ != T::kind) return std::nullopt;
        T value;
        std::apply([&](const auto&... field) { (readField(field.key, value.*(field.member)), ...); }, T::fields());
        return value;
    }
}

// The "type" column of the updates table: the kind's JSON object as text. The database's JSON
// serializer sends a row's type across the IPC in the same form.
struct UpdateTypeTypeConverter {
    static QString toSql(const UpdateType& type);
    // Fails as UpdateType::fromJson does, and with kit::FormatException for text that is not JSON.
    static UpdateType fromSql(const QString& text);
};

// A kind inside other JSON (a feed event's "type"): its object.
struct UpdateTypeJsonConverter {
    static kit::Json toJson(const UpdateType& type) { return type.toJson(); }
    static UpdateType fromJson(const kit::Json& json) { return UpdateType::fromJson(json); }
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
