/*
 * Checks the owner rules with a table that asks both questions of the same spaces and teams, so
 * that the need to choose and the implied owner are seen side by side.
 */
#include "ui/quillane/ui/ownership/document_owner_selection_utils.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

TeamModel ownerTeam(const char* id) {
    TeamModel t;
    t.id = id;
    t.name = id;
    return t;
}

TEST(DocumentOwnerSelectionUtils, OwnerAndChoiceBySpaces) {
    const std::vector<TeamModel> twoTeams{ownerTeam("A"), ownerTeam("B")};
    struct Case {
        QSet<QString> disabled;
        std::vector<TeamModel> teams;
        bool mustChoose;
        std::optional<Owner> owner;
    };
    // The last two rows both yield no owner but differ in the choice: with teams A and B off the
    // user must still choose, while a user without teams is not asked.
    const Case cases[] = {
        {{}, twoTeams, false, Owner{"me", OwnerType::account}},
        {{"personal_space", "A"}, twoTeams, false, Owner{"B", OwnerType::team}},
        {{"personal_space"}, twoTeams, true, std::nullopt},
        {{"personal_space", "A", "B"}, twoTeams, true, std::nullopt},
        {{"personal_space"}, {}, false, std::nullopt},
    };
    for (const auto& c : cases) {
        const QString label = QStringList(c.disabled.values()).join(',');
        EXPECT_EQ(DocumentOwnerSelectionUtils::shouldExplicitlySelectOwnerForNewDocument(c.disabled, c.teams), c.mustChoose) << label.toStdString();
        EXPECT_EQ(DocumentOwnerSelectionUtils::determineImplicitOwner("me", c.disabled, std::nullopt, c.teams), c.owner) << label.toStdString();
    }
    // Nothing is disabled, so the account would be the owner here; the picked team B comes before
    // it.
    EXPECT_EQ(DocumentOwnerSelectionUtils::determineImplicitOwner("me", {}, QString("B"), twoTeams), (Owner{"B", OwnerType::team}));
    EXPECT_EQ(DocumentOwnerSelectionUtils::selectableOwners({"A"}, twoTeams), (std::vector<TeamModel>{ownerTeam("B")}));
}

}  // namespace
}  // namespace quillane
