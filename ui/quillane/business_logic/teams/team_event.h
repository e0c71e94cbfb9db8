#pragma once

#include "kit/json/json.h"
#include "ui/quillane/business_logic/event_sourcing/event_common_fields.h"
#include "ui/zyn_utils/utc_date_time.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <variant>

namespace quillane {

// One change of one team (`id`), the server's full state of a team (snapshot) or the server's
// note of a team's new sequence number. Stored in send jobs as its JSON ("TeamEvent"): every key
// written, empty fields as null, "runtimeType" last.
class TeamEvent : public EventCommonFields {
public:
    struct Snapshot {
        QString name;
        QStringList memberIds;
        QStringList invitedMemberIds;
        QString avatarImageId;
        QString coverImageId;
        friend bool operator==(const Snapshot&, const Snapshot&) = default;
    };
    struct SequenceIdChanged {
        friend bool operator==(const SequenceIdChanged&, const SequenceIdChanged&) = default;
    };
    struct Created {
        QString name;
        QStringList memberIds;
        QString avatarImageId;
        QString coverImageId;
        friend bool operator==(const Created&, const Created&) = default;
    };
    struct Deleted {
        friend bool operator==(const Deleted&, const Deleted&) = default;
    };
    struct Undeleted {
        friend bool operator==(const Undeleted&, const Undeleted&) = default;
    };
    struct PermanentlyDeleted {
        friend bool operator==(const PermanentlyDeleted&, const PermanentlyDeleted&) = default;
    };
    struct NameChanged {
        QString name;
        friend bool operator==(const NameChanged&, const NameChanged&) = default;
    };
    struct AvatarImageChanged {
        QString attachmentId;
        friend bool operator==(const AvatarImageChanged&, const AvatarImageChanged&) = default;
    };
    struct CoverImageChanged {
        QString attachmentId;
        friend bool operator==(const CoverImageChanged&, const CoverImageChanged&) = default;
    };
    struct MemberInvited {
        QString accountId;
        friend bool operator==(const MemberInvited&, const MemberInvited&) = default;
    };
    struct MemberRemoved {
        QString accountId;
        friend bool operator==(const MemberRemoved&, const MemberRemoved&) = default;
    };
    struct InviteAccepted {
        QString accountId;
        friend bool operator==(const InviteAccepted&, const InviteAccepted&) = default;
    };
    using Case = std::variant<Snapshot, SequenceIdChanged, Created, Deleted, Undeleted, PermanentlyDeleted, NameChanged,
                              AvatarImageChanged, CoverImageChanged, MemberInvited, MemberRemoved, InviteAccepted>;

    // The fields a copy replaces: a field not given keeps its value; an optional field given as
    // nullopt inside the outer optional is cleared.
    struct Changes {
        std::optional<QString> id;
        std::optional<std::optional<QString>> origin;
        std::optional<std::optional<std::int64_t>> sequenceId;
        std::optional<std::optional<QString>> actorId;
        std::optional<std::optional<zyn::UtcDateTime>> timestamp;
        std::optional<Case> event;
    };

    TeamEvent(Case event, QString id, std::optional<std::int64_t> sequenceId = std::nullopt,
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
    // No team case is virtual: each is applied locally and sent.
    bool isVirtual() const { return false; }
    // The case's name, also its "runtimeType".
    QString caseName() const;

    static QString baseName() { return QStringLiteral("TeamEvent"); }
    TeamEvent copyWith(const Changes& changes) const;

    kit::Json toJson() const;
    // Fails with kit::CheckedFromJsonException "Invalid union type \"<x>\"!" for a tag that names
    // no case (or none), and for a key of the wrong type or a missing own key.
    static TeamEvent fromJson(const kit::Json& json);
    // "TeamEvent.<case>(id: ..., ...)" in the JSON key order.
    QString toString() const;

    friend bool operator==(const TeamEvent&, const TeamEvent&) = default;

private:
    Case event_;
};

}  // namespace quillane
