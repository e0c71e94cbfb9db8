#pragma once

// Which owner a new list gets without asking, when the user must choose one, and which spaces
// may be chosen. A space is a team's id or "personal_space" for the account's own lists.

#include "ui/quillane/business_logic/event_sourcing/owner.h"
#include "ui/quillane/business_logic/teams/teams_repository.h"

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace quillane {

inline constexpr char kPersonalSpaceId[] = "personal_space";

struct DocumentOwnerSelectionUtils {
    // The teams whose space is on, in the given order.
    static std::vector<TeamModel> selectableOwners(const QSet<QString>& disabledSpaces, const std::vector<TeamModel>& teams);
    // True when the user has teams, the personal space is off and not exactly one team is on.
    static bool shouldExplicitlySelectOwnerForNewDocument(const QSet<QString>& disabledSpaces, const std::vector<TeamModel>& teams);
    // The picked team; else the account while its space is on; else the only team that is on.
    // None when none of these applies (the personal space off and not exactly one team on):
    // the caller must ask, and no list is made without an owner.
    static std::optional<Owner> determineImplicitOwner(const QString& accountId, const QSet<QString>& disabledSpaces,
                                                       const std::optional<QString>& teamId, const std::vector<TeamModel>& teams);
};

}  // namespace quillane
