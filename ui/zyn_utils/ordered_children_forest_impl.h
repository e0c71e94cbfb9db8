/*
 * Stores each parent link twice, in parents_ and in the parent's list in children_, and every
 * change has to update both. addChild does the linking, and remove calls it to move children up,
 * as addChild itself does when a move would form a cycle. nodes_ only records the order of
 * addition. The ancestor and subtree walks are lazy: they hold a pointer to the forest and read
 * its maps while they advance.
 */
#pragma once

// Member definitions of OrderedChildrenForest; see ordered_children_forest.h.

#include "ui/zyn_utils/ordered_children_forest.h"

#include "kit/async/exception.h"
#include "ui/zyn_utils/index_error.h"

#include <QDebug>
#include <QSet>

#include <type_traits>
#include <vector>

namespace zyn {
namespace forest_detail {

inline constexpr char kNotInForest[] = "is not part of the forest";
inline constexpr char kNotAChildOf[] = "is not a child of ";
inline constexpr char kCycleDetected[] = "Cycle detected in tree starting at ";

template <class T>
QString nodeText(const T& node) {
    if constexpr (std::is_convertible_v<const T&, QString>) {
        return node;
    } else if constexpr (std::is_arithmetic_v<T>) {
        return QString::number(node);
    } else {
        QString text;
        // Any other node type needs a QDebug output operator; noquote and nospace keep added
        // quotes and spaces out of the text.
        QDebug(&text).noquote().nospace() << node;
        return text;
    }
}

template <class T>
QString listText(const QList<T>& list) {
    QStringList parts;
    for (const T& node : list) parts << nodeText(node);
    return u'[' + parts.join(QStringLiteral(", ")) + u']';
}

}  // namespace forest_detail

template <class T>
bool OrderedChildrenForest<T>::addNode(const T& node) {
    // Without this test the insert below would replace the children list of a node already
    // present.
    if (children_.contains(node)) return false;
    children_.insert(node, {});
    nodes_.append(node);
    return true;
}

template <class T>
bool OrderedChildrenForest<T>::addChild(const T& newParent, const T& child, std::optional<qsizetype> index) {
    if (!children_.contains(newParent)) {
        throw kit::ArgumentError(forest_detail::nodeText(newParent), QStringLiteral("newParent"),
                                 QString::fromLatin1(forest_detail::kNotInForest));
    }
    if (newParent == child) return false;
    const qsizetype count = children_.value(newParent).size();
    const qsizetype at = index.value_or(count);
    if (at < 0 || at > count) throw IndexError(at, count, QStringLiteral("index"));

    const std::optional<T> oldParent = getParent(child);
    // A move within the same parent must leave here, since the code below would remove the child
    // first and so shift the positions that the index counts.
    if (oldParent == newParent) return reorderChild(newParent, child, at);
    if (children_.contains(child)) {
        // Moving under its own descendant: lift the branch that leads to newParent out to the
        // child's old place first, so that no cycle forms.
        for (const T& branch : children_.value(child)) {
            // isAncestorOf does not count a node as its own ancestor, so newParent itself is
            // tested separately. Example: in A > B > C > D, placing B under D finds branch C,
            // lifts it to B's place under A, and ends as A > C > D > B.
            if (branch != newParent && !isAncestorOf(branch, newParent)) continue;
            if (oldParent) {
                // Inserts the branch just before the child, which is still in the list; removing
                // the child afterwards leaves the branch in its exact place.
                addChild(*oldParent, branch, children_.value(*oldParent).indexOf(child));
            } else {
                detachFromParent(branch);
            }
            // Only one branch can lead to newParent, because a node has a single parent.
            break;
        }
        if (oldParent) children_[*oldParent].removeOne(child);
    } else {
        addNode(child);
    }
    // The insert overwrites a former parent link, so no separate erase is needed.
    parents_.insert(child, newParent);
    // The index checked at the start still holds: the steps above change the lists of the child
    // and its old parent, never that of newParent.
    children_[newParent].insert(at, child);
    return true;
}

template <class T>
bool OrderedChildrenForest<T>::reorderChild(const T& parent, const T& child, qsizetype newIndex) {
    QList<T>& siblings = children_[parent];
    const qsizetype current = siblings.indexOf(child);
    if (current < 0) {
        throw kit::ArgumentError(forest_detail::nodeText(child), QStringLiteral("child"),
                                 QString::fromLatin1(forest_detail::kNotAChildOf) + forest_detail::nodeText(parent));
    }
    // Positions count before the move, so the places just before and just after the child
    // both leave the order as it is.
    if (newIndex == current || newIndex == current + 1) return false;
    siblings.insert(newIndex, child);
    // An insertion at or before the child pushes its old copy one place right. In [a, b, c],
    // moving a to 2 gives [a, b, a, c] and removes position 0; moving c to 0 gives [c, a, b, c]
    // and removes position 3.
    siblings.removeAt(current >= newIndex ? current + 1 : current);
    return true;
}

template <class T>
bool OrderedChildrenForest<T>::isAncestorOf(const T& candidate, const T& node) const {
    for (const T& ancestor : getAncestors(node)) {
        if (ancestor == candidate) return true;
    }
    return false;
}

template <class T>
bool OrderedChildrenForest<T>::detachFromParent(const T& node) {
    const auto parent = parents_.constFind(node);
    if (parent == parents_.cend()) return false;
    // The parent is read through the iterator here, so the erase has to come after this line.
    children_[*parent].removeOne(node);
    parents_.erase(parent);
    return true;
}

template <class T>
bool OrderedChildrenForest<T>::remove(const T& node) {
    if (!children_.contains(node)) return false;
    // A copy, because the loops below take entries out of the node's own list.
    const QList<T> orphans = children_.value(node);
    if (const std::optional<T> parent = getParent(node)) {
        // The position is taken before the node is unlinked. With P: [x, n, y] and n: [a, b] it is
        // 1, and the children go in at 1 and 2, giving [x, a, b, y].
        const qsizetype position = children_.value(*parent).indexOf(node);
        detachFromParent(node);
        for (qsizetype i = 0; i < orphans.size(); ++i) addChild(*parent, orphans[i], position + i);
    } else {
        for (const T& orphan : orphans) detachFromParent(orphan);
    }
    // Comes after the children have moved: unlinking them goes through children_[node], which
    // would create the entry anew.
    children_.remove(node);
    nodes_.removeOne(node);
    return true;
}

template <class T>
std::optional<T> OrderedChildrenForest<T>::getParent(const T& node) const {
    const auto parent = parents_.constFind(node);
    if (parent == parents_.cend()) return std::nullopt;
    return *parent;
}

template <class T>
QList<T> OrderedChildrenForest<T>::getChildren(const T& node) const {
    return children_.value(node);
}

template <class T>
bool OrderedChildrenForest<T>::hasChildren(const T& node) const {
    const auto children = children_.constFind(node);
    return children != children_.cend() && !children->isEmpty();
}

template <class T>
LazySequence<T> OrderedChildrenForest<T>::getAncestors(const T& node) const {
    // The outer function runs once per walk and starts again from its own copy of the node; the
    // inner one steps up one parent per call and keeps returning nothing once it reaches a root.
    return LazySequence<T>([this, node] {
        return [this, current = node]() mutable -> std::optional<T> {
            std::optional<T> parent = getParent(current);
            if (parent) current = *parent;
            return parent;
        };
    });
}

template <class T>
LazySequence<typename OrderedChildrenForest<T>::TreeEntry> OrderedChildrenForest<T>::getTreeDepthFirst(
    const T& root) const {
    return LazySequence<TreeEntry>([this, root] {
        // Pending siblings per level, each with the position of the next one to visit.
        struct Pending {
            QList<T> nodes;
            qsizetype next = 0;
        };
        std::vector<Pending> stack;
        // Each level holds a copy of its sibling list, so a later change to the forest does not
        // disturb the list being walked.
        if (hasChildren(root)) stack.push_back({children_.value(root)});
        // The root counts as seen from the start, so a link back to it is caught too.
        QSet<T> seen{root};
        return [this, root, stack = std::move(stack), seen = std::move(seen)]() mutable -> std::optional<TreeEntry> {
            while (!stack.empty() && stack.back().next == stack.back().nodes.size()) stack.pop_back();
            if (stack.empty()) return std::nullopt;
            const T node = stack.back().nodes[stack.back().next++];
            if (seen.contains(node)) {
                throw kit::StateError(QString::fromLatin1(forest_detail::kCycleDetected) + forest_detail::nodeText(root));
            }
            seen.insert(node);
            // The level is the stack depth before the node's own children are pushed. With r: [a,
            // b] and a: [c], the walk gives a at 1, c at 2, b at 1.
            const TreeEntry entry{node, static_cast<int>(stack.size())};
            if (hasChildren(node)) stack.push_back({children_.value(node)});
            return entry;
        };
    });
}

template <class T>
QString OrderedChildrenForest<T>::toString() const {
    QStringList parentsText;
    QStringList childrenText;
    for (const T& node : nodes_) {
        if (const auto parent = getParent(node)) {
            parentsText << forest_detail::nodeText(node) + QStringLiteral(": ") + forest_detail::nodeText(*parent);
        }
        childrenText << forest_detail::nodeText(node) + QStringLiteral(": ") +
                            forest_detail::listText(children_.value(node));
    }
    // Both texts go in with one arg call, so a "%2" inside a node's text is not taken for a
    // placeholder.
    return QStringLiteral("OrderedChildrenForest{_childToParent: {%1}, _parentToChildren: {%2}}")
        .arg(parentsText.join(QStringLiteral(", ")), childrenText.join(QStringLiteral(", ")));
}

template <class T>
std::size_t OrderedChildrenForest<T>::hash() const {
    // Sum over the entries, so that node order does not change the hash.
    std::size_t sum = 0;
    // parents_ stays out of the hash, as equality compares only children_.
    for (auto entry = children_.cbegin(); entry != children_.cend(); ++entry) {
        sum += qHashMulti(0, entry.key(), entry.value());
    }
    return sum;
}

}  // namespace zyn
