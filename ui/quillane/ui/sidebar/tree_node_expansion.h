#pragma once

namespace quillane {

// Whether a tree row shows its children, hides them, or has none.
enum class TreeNodeExpansion { expanded, collapsed, nonExpandable };

inline const char* treeNodeExpansionName(TreeNodeExpansion expansion) {
    switch (expansion) {
    case TreeNodeExpansion::expanded: return "TreeNodeExpansion.expanded";
    case TreeNodeExpansion::collapsed: return "TreeNodeExpansion.collapsed";
    case TreeNodeExpansion::nonExpandable: break;
    }
    return "TreeNodeExpansion.nonExpandable";
}

}  // namespace quillane
