#pragma once

#include "kit/json/json.h"
#include "ui/quillane/business_logic/event_sourcing/owner.h"
#include "ui/quillane/business_logic/tasks/models/reminder_offset.h"
#include "ui/quillane/business_logic/tasks/models/task_due.h"
#include "ui/quillane/business_logic/tasks/models/task_values.h"
#include "ui/quillane/database/column_converters.h"
#include "ui/quillane/database/message_type.h"
#include "ui/quillane/database/task_values.h"
#include "ui/zyn_utils/local_date.h"
#include "ui/zyn_utils/utc_date_time.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

namespace quillane {

// The fields every task event starts with, in this order. `id` is the task's id; the event's
// own ULID travels beside the event, never inside it.
#define QUILLANE_TASK_EVENT_COMMON_FIELDS(F)   \
    F(QString, id)                             \
    F(std::optional<QString>, origin)          \
    F(std::optional<std::int64_t>, sequenceId) \
    F(std::optional<QString>, actorId)         \
    F(std::optional<DateTime>, timestamp)

// The one table of the task event's cases: case name, case struct, own fields after the
// common ones. Everything the union does (structs, ==, hash, text form, JSON, map) is generated
// from it, so a new case is one new row. The order is the order the JSON reader tests names in.
// Field kinds: a plain QString or value is required; std::optional is absent as JSON null; a
// plain `bool` reads as true when missing; a plain std::int64_t takes any JSON number, cut
// toward zero.
#define QUILLANE_TASK_EVENT_CASES(X, F)                                                          \
    X(sequenceIdChanged, SequenceIdChanged, )                                                    \
    X(created, Created,                                                                          \
      F(QString, title) F(std::optional<QString>, assigneeId) F(std::optional<TaskDue>, due)     \
          F(std::optional<ReminderOffset>, reminderOffset)                                       \
              F(std::optional<TaskRepetition>, repetition) F(std::optional<QStringList>, labels) \
                  F(std::optional<QString>, boxId) F(std::optional<ExternalSource>, externalSource) \
                      F(std::optional<QString>, scope) F(std::optional<zyn::LocalDate>, dueDate) \
                          F(std::optional<bool>, seen))                                          \
    X(ownershipChanged, OwnershipChanged, F(Owner, owner))                                       \
    X(archived, Archived, )                                                                      \
    X(unarchived, Unarchived, )                                                                  \
    X(deleted, Deleted, F(std::optional<CascadeOptions>, cascade))                               \
    X(permanentlyDeleted, PermanentlyDeleted, )                                                  \
    X(undeleted, Undeleted, )                                                                    \
    X(completed, Completed, )                                                                    \
    X(uncompleted, Uncompleted, )                                                                \
    X(titleChanged, TitleChanged, F(QString, title))                                             \
    X(assigneeChanged, AssigneeChanged, F(std::optional<QString>, assigneeId))                   \
    X(dueDateChanged, DueDateChanged,                                                            \
      F(std::optional<TaskDue>, due) F(std::optional<TaskRepetition>, repetition)                \
          F(std::optional<zyn::LocalDate>, dueDate))                                             \
    X(reminderChanged, ReminderChanged, F(std::optional<ReminderOffset>, reminderOffset))        \
    X(labelAdded, LabelAdded, F(QString, label))                                                 \
    X(labelRemoved, LabelRemoved, F(QString, label))                                             \
    X(labelsCleared, LabelsCleared, )                                                            \
    X(sourceChanged, SourceChanged, F(ExternalSource, source))                                   \
    X(sourceCleared, SourceCleared, )                                                            \
    X(subtaskAdded, SubtaskAdded, F(QString, subtaskId))                                         \
    X(subtaskRemoved, SubtaskRemoved, F(QString, subtaskId) F(bool, removeRelationLocally))      \
    X(seen, Seen, )                                                                              \
    X(subscribed, Subscribed, )                                                                  \
    X(unsubscribed, Unsubscribed, )                                                              \
    X(attachmentAdded, AttachmentAdded, F(QString, attachmentId))                                \
    X(attachmentRemoved, AttachmentRemoved, F(QString, attachmentId))                            \
    X(messageCreated, MessageCreated,                                                            \
      F(QString, messageId) F(std::optional<QString>, text) F(std::optional<QString>, attachmentId) \
          F(std::optional<QStringList>, mentionedIds))                                           \
    X(messageRead, MessageRead, F(QString, messageId))                                           \
    X(messageDeleted, MessageDeleted, F(QString, messageId))                                     \
    X(interactiveDueDateMessageCreated, InteractiveDueDateMessageCreated,                        \
      F(QString, messageId) F(QString, recipientUserId) F(std::int64_t, dueDateInSeconds))       \
    X(interactiveMessageDismissed, InteractiveMessageDismissed,                                  \
      F(QString, messageId) F(QString, choice))                                                  \
    X(individualAccessGranted, IndividualAccessGranted, F(QString, userUuid))                    \
    X(individualAccessRevoked, IndividualAccessRevoked, F(QString, userUuid))                    \
    X(teamAccessGranted, TeamAccessGranted, F(QString, teamUuid))                                \
    X(teamAccessRevoked, TeamAccessRevoked, F(QString, teamUuid))

// The kind of a task conversation message (the messages row's MessageType, stored by index):
// "MessageType.audio"
QString toString(MessageType type);

namespace task_event_detail {
// A required bool of the table defaults to true (the only one, removeRelationLocally, does).
template <class T>
T initialValue() {
    if constexpr (std::is_same_v<T, bool>) {
        return true;
    } else {
        return T{};
    }
}
// The variant of every type but the first (the case list is written with a leading comma).
template <class First, class... Rest>
struct VariantOfRest {
    using type = std::variant<Rest...>;
};
}  // namespace task_event_detail

template <class R>
class TaskEventMap;

// One change to a task, made here or received from the server: exactly one of the cases of the
// table above, immutable. The case's fields live in one shared allocation of the case's own size,
// so an event in a list costs its case, not the largest case, and a copy shares the fields.
class TaskEvent {
public:
#define QUILLANE_TE_MEMBER(type, name) type name = task_event_detail::initialValue<type>();
#define QUILLANE_TE_STRUCT(name, Type, FIELDS)                                   \
    struct Type {                                                               \
        QUILLANE_TASK_EVENT_COMMON_FIELDS(QUILLANE_TE_MEMBER)                   \
        FIELDS                                                                  \
        friend bool operator==(const Type&, const Type&) = default;             \
    };
    QUILLANE_TASK_EVENT_CASES(QUILLANE_TE_STRUCT, QUILLANE_TE_MEMBER)
#undef QUILLANE_TE_STRUCT

#define QUILLANE_TE_TYPE(name, Type, FIELDS) , std::shared_ptr<const Type>
    using Variant = typename task_event_detail::VariantOfRest<void QUILLANE_TASK_EVENT_CASES(
        QUILLANE_TE_TYPE, QUILLANE_TE_MEMBER)>::type;
#undef QUILLANE_TE_TYPE

    // The cases in table order, numbered as Variant's alternatives.
    enum class Case {
#define QUILLANE_TE_ENUM(name, Type, FIELDS) name,
        QUILLANE_TASK_EVENT_CASES(QUILLANE_TE_ENUM, QUILLANE_TE_MEMBER)
#undef QUILLANE_TE_ENUM
    };

    // The constructors, copies, comparison and destructor are compiled once, in task_event.cpp:
    // inline, each file that makes or copies an event compiled the variant's code for all cases.
#define QUILLANE_TE_CTOR(name, Type, FIELDS) \
    TaskEvent(Type value);                   \
    static TaskEvent name(Type value) { return TaskEvent(std::move(value)); }
    QUILLANE_TASK_EVENT_CASES(QUILLANE_TE_CTOR, QUILLANE_TE_MEMBER)
#undef QUILLANE_TE_CTOR
#undef QUILLANE_TE_MEMBER
    TaskEvent(const TaskEvent& other);
    TaskEvent(TaskEvent&& other) noexcept;
    TaskEvent& operator=(const TaskEvent& other);
    TaskEvent& operator=(TaskEvent&& other) noexcept;
    ~TaskEvent();

    Case kind() const { return static_cast<Case>(value_.index()); }
    // The case's name, as "runtimeType" holds it ("completed", "titleChanged", ...).
    QString caseName() const;
    static QString baseName() { return QStringLiteral("TaskEvent"); }

    const QString& id() const;
    const std::optional<QString>& origin() const;
    const std::optional<std::int64_t>& sequenceId() const;
    const std::optional<QString>& actorId() const;
    // The time with its UTC or local mark, as stored and sent between engines.
    const std::optional<DateTime>& timestampValue() const;
    // The time as a UTC instant (a local time converted), for the sync core.
    std::optional<zyn::UtcDateTime> timestamp() const;

    // The case struct when the event is of that case, else nullptr.
    template <class C>
    const C* as() const {
        const auto* held = std::get_if<std::shared_ptr<const C>>(&value_);
        return held ? held->get() : nullptr;
    }

    // Every key, absent values as null, "id" first and "runtimeType" last.
    kit::Json toJson() const;
    // Fails with kit::CheckedFromJsonException (`Invalid union type "<x>"!`, key "runtimeType",
    // class "TaskEvent") for an unknown case, with a type error for a missing required field or
    // a value of the wrong kind; nested readers' failures pass through.
    static TaskEvent fromJson(const kit::Json& json);

    // "TaskEvent.completed(id: t1, origin: null, sequenceId: 7, actorId: u1, timestamp: null)"
    QString toString() const;
    std::size_t hashCode() const;
    friend bool operator==(const TaskEvent& a, const TaskEvent& b);

    // A copy with the actor and the time replaced: std::nullopt keeps the field, an inner
    // std::nullopt clears it.
    TaskEvent copyWith(std::optional<std::optional<QString>> actorId,
                       std::optional<std::optional<DateTime>> timestamp) const;

    // Calls exactly the handler of this event's case (see TaskEventMap).
    template <class R>
    R map(const TaskEventMap<R>& handlers) const;

private:
    // Calls f with the case's fields.
    template <class F>
    decltype(auto) visitCase(F&& f) const;

    Variant value_;
};

// The case dispatch of a task event: one pure handler per case, so a new case fails to build
// until every dispatch site handles it.
template <class R>
class TaskEventMap {
public:
    virtual ~TaskEventMap() = default;
#define QUILLANE_TE_MEMBER(type, name)
#define QUILLANE_TE_HANDLER(name, Type, FIELDS) virtual R name(const TaskEvent::Type& event) const = 0;
    QUILLANE_TASK_EVENT_CASES(QUILLANE_TE_HANDLER, QUILLANE_TE_MEMBER)
#undef QUILLANE_TE_HANDLER
#undef QUILLANE_TE_MEMBER
};

template <class R>
R TaskEvent::map(const TaskEventMap<R>& handlers) const {
    switch (kind()) {
#define QUILLANE_TE_MEMBER(type, name)
#define QUILLANE_TE_DISPATCH(name, Type, FIELDS) \
    case Case::name:                             \
        return handlers.name(*as<Type>());
        QUILLANE_TASK_EVENT_CASES(QUILLANE_TE_DISPATCH, QUILLANE_TE_MEMBER)
#undef QUILLANE_TE_DISPATCH
#undef QUILLANE_TE_MEMBER
    }
    return handlers.sequenceIdChanged(*as<SequenceIdChanged>());
}

}  // namespace quillane

template <>
struct std::hash<quillane::TaskEvent> {
    std::size_t operator()(const quillane::TaskEvent& event) const noexcept { return event.hashCode(); }
};
