/*
 * Supplies the tutorial's step order for the platform, where a key's index is its rank, and
 * decides which of two stages draws the active step.
 */
#include "ui/quillane/ui/tutorial/coachmark_keys.h"

namespace quillane {

std::vector<CoachmarkKey> CoachmarkKeys::marchingOrder(bool macos) {
    std::vector<CoachmarkKey> order{createYourFirstList, selectNewList};
    if (macos) order.push_back(commitListSelection);
    order.insert(order.end(), {giveThisListATitle, commitListTitle, addYourFirstTask, commitYourFirstTask, openBlocktypeMenu, selectBlocktype});
    if (macos) order.push_back(commitBlocktype);
    order.push_back(youreAllDone);
    return order;
}

bool CoachmarkKeys::useRootCoachmarkStage(const std::optional<CoachmarkKey>& active) {
    // With nothing active the root stage is chosen, so exactly one of the two stages applies.
    if (!active) return true;
    return *active != addYourFirstTask && *active != commitYourFirstTask && *active != giveThisListATitle && *active != commitListTitle;
}

}  // namespace quillane
