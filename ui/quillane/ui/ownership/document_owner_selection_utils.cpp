/*
 * Settles the owner of a new list from the switched-off spaces and the user's teams. Both
 * decisions count the result of the same filter, so they agree on when a single team remains.
 */
#include "ui/quillane/ui/ownership/document_owner_selection_utils.h"

namespace quillane {

std::vector<TeamModel> DocumentOwnerSelectionUtils::selectableOwners(const QSet<QString>& disabledSpaces, const std::vector<TeamModel>& teams) {
    std::vector<TeamModel> result;
    for (const auto& team : teams)
        if (!disabledSpaces.contains(team.id)) result.push_back(team);
    return result;
}

bool DocumentOwnerSelectionUtils::shouldExplicitlySelectOwnerForNewDocument(const QSet<QString>& disabledSpaces,
                                                                            const std::vector<TeamModel>& teams) {
    // With teams A and B and only the personal space off, two remain and the user must choose;
    // with A off too, B alone remains and is implied. Without teams there is nothing to choose
    // from, so the answer is false although no owner can be implied.
    return !teams.empty() && disabledSpaces.contains(QString::fromLatin1(kPersonalSpaceId)) && selectableOwners(disabledSpaces, teams).size() != 1;
}

std::optional<Owner> DocumentOwnerSelectionUtils::determineImplicitOwner(const QString& accountId, const QSet<QString>& disabledSpaces,
                                                                         const std::optional<QString>& teamId,
                                                                         const std::vector<TeamModel>& teams) {
    // A picked team is taken as it is: neither disabledSpaces nor teams is consulted, and it wins
    // even while the personal space is on.
    if (teamId) return Owner{*teamId, OwnerType::team};
    if (!disabledSpaces.contains(QString::fromLatin1(kPersonalSpaceId))) return Owner{accountId, OwnerType::account};
    const auto selectable = selectableOwners(disabledSpaces, teams);
    if (selectable.size() == 1) return Owner{selectable.front().id, OwnerType::team};
    return std::nullopt;
}

}  // namespace quillane
