#pragma once

#include "ui/zyn_utils/lazy_sequence.h"

#include <QHash>
#include <QList>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>

namespace zyn {

// Lets tests reach the private state to check the guards that the public operations never trip.
struct OrderedChildrenForestTestAccess;

// The nesting of nodes (document ids, for lists and sublists) as a forest: every node has at
// most one parent and an ordered list of children. Invariants: a node is in the forest exactly
// when it has a children entry; it has a parent P exactly when it stands once in P's children;
// following parents always ends at a root. Node order (getNodes) is the order of addition.
//
// The member definitions live in ordered_children_forest_impl.h and are compiled once for
// QString; include that header to use another node type.
template <class T>
class OrderedChildrenForest {
public:
    struct TreeEntry {
        T child;
        int level;
        friend bool operator==(const TreeEntry&, const TreeEntry&) = default;
    };

    // Adds `node` as a root without children; false when it is already in the forest.
    bool addNode(const T& node);
    // Places `child` (new or already present) under `newParent` at `index` (default: at the end;
    // positions count before the move). Moving a node under its own descendant first lifts the
    // branch that leads there to the node's old place. True when the forest changed. Throws
    // kit::ArgumentError when newParent is not in the forest, IndexError for an index outside
    // 0..(number of newParent's children), both before any change.
    bool addChild(const T& newParent, const T& child, std::optional<qsizetype> index = std::nullopt);
    // Unlinks the node from its parent; it stays as a root with its subtree.
    bool detachFromParent(const T& node);
    // Removes the node; its children take its place (or become roots).
    bool remove(const T& node);

    // True when the node is in the forest, as a root or as some node's child.
    bool contains(const T& node) const { return children_.contains(node); }
    std::optional<T> getParent(const T& node) const;
    QList<T> getChildren(const T& node) const;
    bool hasChildren(const T& node) const;
    // Parent, grandparent, ... up to the root.
    LazySequence<T> getAncestors(const T& node) const;
    QList<T> getNodes() const { return nodes_; }
    // The subtree below `root` in pre-order, with levels from 1 for root's children; the root
    // itself is not part of it. Throws kit::StateError while walking when a node repeats.
    // Walk it while the forest is alive.
    LazySequence<TreeEntry> getTreeDepthFirst(const T& root) const;
    OrderedChildrenForest copy() const { return *this; }

    // Diagnostic form.
    QString toString() const;

    // Equal when every node has the same children in the same order; node order does not count.
    friend bool operator==(const OrderedChildrenForest& a, const OrderedChildrenForest& b) {
        return a.children_ == b.children_;
    }
    std::size_t hash() const;

private:
    friend struct OrderedChildrenForestTestAccess;

    bool reorderChild(const T& parent, const T& child, qsizetype newIndex);
    bool isAncestorOf(const T& candidate, const T& node) const;

    QList<T> nodes_;
    QHash<T, QList<T>> children_;
    QHash<T, T> parents_;
};

extern template class OrderedChildrenForest<QString>;

}  // namespace zyn

template <class T>
struct std::hash<zyn::OrderedChildrenForest<T>> {
    std::size_t operator()(const zyn::OrderedChildrenForest<T>& forest) const noexcept { return forest.hash(); }
};
