#pragma once

#include "kit/json/json.h"
#include "ui/quillane/database/update.h"
#include "ui/zyn_utils/utc_date_time.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>

namespace quillane {

// One change of one activity-feed entry (`id`): a new entry of a kind, read, unread, deleted for
// good, or the server's note of the entry's new sequence number. The feed's events have no actor.
// Stored in send jobs as its JSON ("UpdateEvent"): every key written, empty fields as null,
// "runtimeType" last.
class UpdateEvent {
public:
    struct SequenceIdChanged {
        friend bool operator==(const SequenceIdChanged&, const SequenceIdChanged&) = default;
    };
    struct Created {
        UpdateType type;
        friend bool operator==(const Created&, const Created&) = default;
    };
    struct Read {
        friend bool operator==(const Read&, const Read&) = default;
    };
    struct Unread {
        friend bool operator==(const Unread&, const Unread&) = default;
    };
    struct DeletedPermanently {
        friend bool operator==(const DeletedPermanently&, const DeletedPermanently&) = default;
    };
    using Case = std::variant<SequenceIdChanged, Created, Read, Unread, DeletedPermanently>;

    // The fields a copy replaces: a field not given keeps its value; an optional field given as
    // nullopt inside the outer optional is cleared, except the sequence id and time of a
    // `created`, which it always has.
    struct Changes {
        std::optional<QString> id;
        std::optional<std::optional<QString>> origin;
        std::optional<std::optional<std::int64_t>> sequenceId;
        std::optional<std::optional<zyn::UtcDateTime>> timestamp;
        std::optional<UpdateType> type;
    };

    UpdateEvent(Case event, QString id, std::optional<std::int64_t> sequenceId = std::nullopt,
                std::optional<zyn::UtcDateTime> timestamp = std::nullopt, std::optional<QString> origin = std::nullopt);

    const QString& id() const { return id_; }
    const std::optional<QString>& origin() const { return origin_; }
    std::optional<std::int64_t> sequenceId() const { return sequenceId_; }
    const std::optional<zyn::UtcDateTime>& timestamp() const { return timestamp_; }
    // Always empty: the server makes the feed.
    std::optional<QString> actorId() const { return std::nullopt; }

    const Case& event() const { return event_; }
    template <class C>
    const C* as() const {
        return std::get_if<C>(&event_);
    }
    template <class Visitor>
    decltype(auto) map(Visitor&& visitor) const {
        return std::visit(std::forward<Visitor>(visitor), event_);
    }
    bool isVirtual() const { return false; }
    QString caseName() const;

    static QString baseName() { return QStringLiteral("UpdateEvent"); }
    UpdateEvent copyWith(const Changes& changes) const;

    kit::Json toJson() const;
    // Fails with kit::CheckedFromJsonException "Invalid union type \"<x>\"!" for a tag that names
    // no case (or none), and for a key of the wrong type; a `created` needs its sequence id, time
    // and type.
    static UpdateEvent fromJson(const kit::Json& json);
    // "UpdateEvent.<case>(id: ..., origin: ..., sequenceId: ..., timestamp: ...[, type: ...])"
    QString toString() const;
    std::size_t hash() const;

    friend bool operator==(const UpdateEvent&, const UpdateEvent&) = default;

private:
    QString id_;
    std::optional<QString> origin_;
    std::optional<std::int64_t> sequenceId_;
    std::optional<zyn::UtcDateTime> timestamp_;
    Case event_;
};

}  // namespace quillane
