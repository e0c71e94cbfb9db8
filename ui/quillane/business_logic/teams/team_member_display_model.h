#pragma once

#include <QHashFunctions>
#include <QString>

#include <cstddef>
#include <optional>

namespace quillane {

// A member as a team's member list shows it, from the membership and the member's user row.
struct TeamMemberDisplayModel {
    QString id;
    // The invitation is accepted and the user is active.
    bool isActiveMember = false;
    // The member is the signed-in user.
    bool isCurrentUser = false;
    QString displayName;
    std::optional<QString> photoUrl;

    friend bool operator==(const TeamMemberDisplayModel&, const TeamMemberDisplayModel&) = default;
    // Agrees with ==; an empty photo URL is not an absent one.
    std::size_t hashCode() const {
        return qHashMulti(0, id, isActiveMember, isCurrentUser, displayName, photoUrl.has_value(), photoUrl.value_or(QString()));
    }
    // "TeamMemberDisplayModel{id: u1, isActiveMember: true, isCurrentUser: false, displayName: Ada L, photoUrl: null}"
    QString toString() const {
        const auto flag = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
        return QStringLiteral("TeamMemberDisplayModel{id: %1, isActiveMember: %2, isCurrentUser: %3, displayName: %4, photoUrl: %5}")
            .arg(id, flag(isActiveMember), flag(isCurrentUser), displayName, photoUrl.value_or(QStringLiteral("null")));
    }
};

}  // namespace quillane
