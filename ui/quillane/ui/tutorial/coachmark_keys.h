#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace quillane {

// A coachmark is named by its key's text; two keys are equal when their texts are.
using CoachmarkKey = QString;

// The in-app tutorial's coachmarks, in the order the tutorial walks them.
struct CoachmarkKeys {
    static inline const QString createYourFirstList = QStringLiteral("create-your-first-list");
    static inline const QString selectNewList = QStringLiteral("select-new-list");
    static inline const QString commitListSelection = QStringLiteral("commit-list-selection");
    static inline const QString giveThisListATitle = QStringLiteral("give this list a title");
    static inline const QString commitListTitle = QStringLiteral("commit-list-title");
    static inline const QString addYourFirstTask = QStringLiteral("add-your-first-task");
    static inline const QString commitYourFirstTask = QStringLiteral("commit-your-first-task");
    static inline const QString openBlocktypeMenu = QStringLiteral("open-blocktype-menu");
    static inline const QString selectBlocktype = QStringLiteral("select-blocktype");
    static inline const QString commitBlocktype = QStringLiteral("commit-blocktype");
    static inline const QString youreAllDone = QStringLiteral("youre-all-done");

    // The order: eleven keys where the host is macOS (the two confirming steps of the desktop's
    // keyboard walk included), nine elsewhere.
    static std::vector<CoachmarkKey> marchingOrder(bool macos);

    // Whether the window's root stage draws the coachmark `active`: every one but the list
    // title's and the first task's, which the signed-in page's own stage draws.
    static bool useRootCoachmarkStage(const std::optional<CoachmarkKey>& active);
    static bool useInnerTopMostCoachmarkStage(const std::optional<CoachmarkKey>& active) {
        return !useRootCoachmarkStage(active);
    }
};

}  // namespace quillane
