/*
 * Flattens the forest into rows by walking down from each shown root, in the order of the shown
 * ids. A list that has a parent appears only through that walk, so it gets no row when an ancestor
 * is not shown.
 */
#include "ui/quillane/ui/all_lists/list_tree_rows.h"

#include <QHash>

#include <optional>

namespace quillane {

std::vector<ListTreeRow> listTreeRows(const QStringList& shownIds, const zyn::OrderedChildrenForest<QString>* forest,
                                      const QSet<QString>& collapsedIds) {
    std::vector<ListTreeRow> rows;
    if (!forest || shownIds.isEmpty()) return rows;
    // Where each id stands among the shown lists; -1 when it stands more than once.
    QHash<QString, int> position;
    position.reserve(shownIds.size());
    for (int i = 0; i < shownIds.size(); ++i) {
        auto it = position.find(shownIds[i]);
        if (it == position.end()) position.insert(shownIds[i], i);
        else *it = -1;
    }
    // Level of the last folded or unshown entry; deeper ones are passed over. With A folded at
    // level 1, its child at level 2 is skipped, and the next entry at level 1 is looked at again.
    std::optional<int> skipLevel;
    const auto visit = [&](const QString& id, int level) {
        if (skipLevel && level > *skipLevel) return;
        const auto it = position.constFind(id);
        if (it == position.constEnd() || *it < 0) {
            skipLevel = level;
            return;
        }
        TreeNodeExpansion expansion = TreeNodeExpansion::nonExpandable;
        if (forest->hasChildren(id)) expansion = collapsedIds.contains(id) ? TreeNodeExpansion::collapsed : TreeNodeExpansion::expanded;
        rows.push_back(ListTreeRow{*it, level, expansion});
        if (expansion == TreeNodeExpansion::collapsed) skipLevel = level;
        else skipLevel.reset();
    };
    for (const QString& id : shownIds) {
        if (forest->getParent(id)) continue;
        skipLevel.reset();
        visit(id, 0);
        // A list unknown to the forest keeps its own row at level 0.
        if (!forest->contains(id)) continue;
        for (const auto& entry : forest->getTreeDepthFirst(id)) visit(entry.child, entry.level);
    }
    return rows;
}

}  // namespace quillane
