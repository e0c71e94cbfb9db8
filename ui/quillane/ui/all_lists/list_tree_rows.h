#pragma once

// The rows of a tree of lists: the All lists page and a team's lists walk the same forest, each
// with the lists it shows. Top-level lists come in the given order, each followed by the forest's
// depth-first walk below it; a collapsed list, or a list that is not shown, hides everything
// below it; a list below a parent that is not shown is never reached.

#include "ui/quillane/ui/sidebar/tree_node_expansion.h"
#include "ui/zyn_utils/ordered_children_forest.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace quillane {

struct ListTreeRow {
    int index = 0;  // into the shown ids
    int level = 0;  // 0 for a top-level list
    TreeNodeExpansion expansion = TreeNodeExpansion::nonExpandable;
    friend bool operator==(const ListTreeRow&, const ListTreeRow&) = default;
};

// `shownIds`: the shown lists in their display order. An id standing more than once among them
// gets no row (a row needs exactly one list). No forest: no rows.
std::vector<ListTreeRow> listTreeRows(const QStringList& shownIds, const zyn::OrderedChildrenForest<QString>* forest,
                                      const QSet<QString>& collapsedIds);

}  // namespace quillane
