#pragma once

#include "kit/json/json.h"
#include "ui/quillane/business_logic/boxes/box_values.h"
#include "ui/quillane/business_logic/event_sourcing/event_common_fields.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace quillane {

// One change of one box (`id` is the box's name), the server's whole content of a box
// (snapshot) or the note of a box's new sequence number. Stored in send jobs and crossing the
// IPC as its JSON ("BoxEvent"): every key written, empty fields as null, "runtimeType" last.
// Positions are 0-based list indexes.
class BoxEvent : public EventCommonFields {
public:
    struct Snapshot {
        std::vector<TaskInBox> tasks;
        friend bool operator==(const Snapshot&, const Snapshot&) = default;
    };
    struct SequenceIdChanged {
        friend bool operator==(const SequenceIdChanged&, const SequenceIdChanged&) = default;
    };
    struct TaskAdded {
        QString taskId;
        QString reasonInBox;
        std::int64_t position = 0;
        friend bool operator==(const TaskAdded&, const TaskAdded&) = default;
    };
    struct TaskRemoved {
        QString taskId;
        friend bool operator==(const TaskRemoved&, const TaskRemoved&) = default;
    };
    struct TaskRearranged {
        QString taskId;
        std::int64_t position = 0;
        friend bool operator==(const TaskRearranged&, const TaskRearranged&) = default;
    };
    using Case = std::variant<Snapshot, SequenceIdChanged, TaskAdded, TaskRemoved, TaskRearranged>;

    BoxEvent(Case event, QString id, std::optional<std::int64_t> sequenceId = std::nullopt,
             std::optional<zyn::UtcDateTime> timestamp = std::nullopt, std::optional<QString> origin = std::nullopt,
             std::optional<QString> actorId = std::nullopt);

    const Case& event() const { return event_; }
    template <class C>
    const C* as() const {
        return std::get_if<C>(&event_);
    }
    // Exhaustive dispatch: `visitor` must take every case.
    template <class Visitor>
    decltype(auto) map(Visitor&& visitor) const {
        return std::visit(std::forward<Visitor>(visitor), event_);
    }
    QString caseName() const;
    BoxIdentifier box() const { return BoxIdentifier::fromName(id_); }

    static QString baseName() { return QStringLiteral("BoxEvent"); }
    // The same case with the actor and time replaced (nullopt clears them).
    BoxEvent copyWith(std::optional<QString> actorId, std::optional<zyn::UtcDateTime> timestamp) const;
    BoxEvent withSequenceId(std::optional<std::int64_t> sequenceId) const;

    kit::Json toJson() const;
    // Fails with kit::CheckedFromJsonException "Invalid union type \"<x>\"!" for a tag naming no
    // case (or none), and for a missing or mistyped own key.
    static BoxEvent fromJson(const kit::Json& json);
    // "BoxEvent.<case>(id: ..., ...)" in the JSON key order.
    QString toString() const;
    // Agrees with ==.
    std::size_t hashCode() const;

    friend bool operator==(const BoxEvent&, const BoxEvent&) = default;

private:
    Case event_;
};

}  // namespace quillane
