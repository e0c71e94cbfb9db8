/*
 * Keeps an ordered node list together with an id-to-index table that the mutators update in step.
 * Inside a transaction each change also records an undo step, and nodes that come, go or are
 * replaced leave a record of how they stood at the start. Rollback replays the undo steps
 * backwards; a finished transaction drops the records and then tells the listeners. The cached id
 * sets follow nodes through nodeLeft and nodeCame, except in replaceAll, which clears them.
 */
#include "kit/editor/model/mutable_document.h"

#include "kit/async/exception.h"

#include <utility>

namespace kit::editor {

MutableDocument::MutableDocument(std::vector<NodePtr> nodes) {
    for (auto& node : nodes) add(std::move(node));
}

NodePtr MutableDocument::nodeAt(int index) const {
    return index >= 0 && index < int(nodes_.size()) ? nodes_[std::size_t(index)] : nullptr;
}

NodePtr MutableDocument::nodeById(const QString& id) const {
    const auto it = indexById_.constFind(id);
    return it == indexById_.constEnd() ? nullptr : nodes_[std::size_t(*it)];
}

int MutableDocument::indexOfNode(const QString& id) const { return indexById_.value(id, -1); }

kit::Subscription MutableDocument::addListener(DocumentListener listener) { return listeners_.add(std::move(listener)); }

void MutableDocument::checkAbsent(const QString& id) const {
    if (indexById_.contains(id)) throw StateError(QStringLiteral("A node with the id %1 is already in the document").arg(id));
}

// Positions before index are unaffected by the change, so only the tail is renumbered. Ids that
// left must be removed by the caller.
void MutableDocument::reindexFrom(int index) {
    for (int i = std::max(0, index); i < int(nodes_.size()); ++i) indexById_.insert(nodes_[std::size_t(i)]->id(), i);
}

void MutableDocument::journal(std::function<void()> undo) {
    if (inTransaction_) undo_.push_back(std::move(undo));
}

// test counts only at an owner's first ask; later calls return the stored set without looking at
// it. The returned reference lasts until replaceAll, its undo or forgetNodesWhere discards the
// set.
const QSet<QString>& MutableDocument::idsOfNodesWhere(const void* owner, const NodeTest& test) const {
    if (const auto it = nodeSets_.find(owner); it != nodeSets_.end()) return it->second.ids;
    NodeSet& set = nodeSets_[owner];
    set.test = test;
    for (const NodePtr& node : nodes_)
        if (test(*node)) set.ids.insert(node->id());
    return set.ids;
}

void MutableDocument::nodeLeft(const QString& id) {
    for (auto& [owner, set] : nodeSets_) set.ids.remove(id);
}

void MutableDocument::nodeCame(const NodePtr& node) {
    for (auto& [owner, set] : nodeSets_)
        if (set.test(*node)) set.ids.insert(node->id());
}

// Must run before the change. Only the first record for an id counts, and a null one means the id
// was absent at the start.
void MutableDocument::rememberOriginal(const QString& id) {
    // After a snapshot every start is read from it.
    if (inTransaction_ && !snapshot_ && !originals_.contains(id)) originals_.insert(id, nodeById(id));
}

void MutableDocument::insertNodeAt(int index, NodePtr node) {
    if (!node) throw ArgumentError(std::nullopt, QStringLiteral("node"), QStringLiteral("Must not be null"));
    checkAbsent(node->id());
    if (index < 0 || index > int(nodes_.size()))
        throw ArgumentError(QString::number(index), QStringLiteral("index"), QStringLiteral("Index outside the document"));
    const QString id = node->id();
    rememberOriginal(id);
    // Comes before the insert, which moves node away.
    nodeCame(node);
    nodes_.insert(nodes_.begin() + index, std::move(node));
    reindexFrom(index);
    journal([this, id] { deleteNode(id); });
}

void MutableDocument::insertNodeBefore(const QString& existingId, NodePtr node) {
    const int index = indexOfNode(existingId);
    if (index < 0) throw StateError(QStringLiteral("No node with the id %1 in the document").arg(existingId));
    insertNodeAt(index, std::move(node));
}

void MutableDocument::insertNodeAfter(const QString& existingId, NodePtr node) {
    const int index = indexOfNode(existingId);
    if (index < 0) throw StateError(QStringLiteral("No node with the id %1 in the document").arg(existingId));
    insertNodeAt(index + 1, std::move(node));
}

NodePtr MutableDocument::deleteNode(const QString& id) {
    const int index = indexOfNode(id);
    if (index < 0) return nullptr;
    rememberOriginal(id);
    NodePtr removed = nodes_[std::size_t(index)];
    nodes_.erase(nodes_.begin() + index);
    indexById_.remove(id);
    nodeLeft(id);
    reindexFrom(index);
    // The step holds the node and the index it had at this moment, which is right again once all
    // later changes have been undone.
    journal([this, index, removed] { insertNodeAt(index, removed); });
    return removed;
}

void MutableDocument::deleteNodeAt(int index) {
    if (const auto node = nodeAt(index)) deleteNode(node->id());
}

// targetIndex is the place in the finished list: in a, b, c, d, moving a to 2 gives b, c, a, d,
// and the undo moves it back to 0.
void MutableDocument::moveNode(const QString& id, int targetIndex) {
    const int from = indexOfNode(id);
    if (from < 0) throw StateError(QStringLiteral("No node with the id %1 in the document").arg(id));
    if (targetIndex < 0 || targetIndex >= int(nodes_.size()))
        throw ArgumentError(QString::number(targetIndex), QStringLiteral("targetIndex"), QStringLiteral("Index outside the document"));
    if (from == targetIndex) return;
    NodePtr node = nodes_[std::size_t(from)];
    nodes_.erase(nodes_.begin() + from);
    nodes_.insert(nodes_.begin() + targetIndex, std::move(node));
    reindexFrom(std::min(from, targetIndex));
    journal([this, id, from] { moveNode(id, from); });
}

void MutableDocument::replaceNode(const QString& oldId, NodePtr newNode) {
    const int index = indexOfNode(oldId);
    if (index < 0) throw StateError(QStringLiteral("No node with the id %1 in the document").arg(oldId));
    // An unchanged id is present already, held by the node being replaced, so only a different one
    // is checked.
    if (newNode->id() != oldId) checkAbsent(newNode->id());
    rememberOriginal(oldId);
    // Records that a different id was absent at the start; with an unchanged id this does nothing.
    rememberOriginal(newNode->id());
    NodePtr old = nodes_[std::size_t(index)];
    // Removal comes before insertion, here and in the set updates below: with an unchanged id the
    // other order would wipe out the new entry.
    indexById_.remove(oldId);
    indexById_.insert(newNode->id(), index);
    const QString newId = newNode->id();
    nodeLeft(oldId);
    nodeCame(newNode);
    nodes_[std::size_t(index)] = std::move(newNode);
    journal([this, newId, old] { replaceNode(newId, old); });
}

void MutableDocument::replaceAll(std::vector<NodePtr> nodes) {
    // One swap of the whole list: removing and adding node by node would reindex the nodes
    // after each one, the square of the length.
    QHash<QString, int> index;
    // The new list is checked in full while its index is built, so a null or repeated node throws
    // before the document is touched.
    index.reserve(qsizetype(nodes.size()));
    for (int i = 0; i < int(nodes.size()); ++i) {
        const NodePtr& node = nodes[std::size_t(i)];
        if (!node) throw ArgumentError(std::nullopt, QStringLiteral("node"), QStringLiteral("Must not be null"));
        if (index.contains(node->id())) throw StateError(QStringLiteral("A node with the id %1 is already in the document").arg(node->id()));
        index.insert(node->id(), i);
    }
    // Only the first swap is recorded; a later one would capture nodes put in during the
    // transaction.
    if (inTransaction_ && !snapshot_) snapshot_ = Snapshot{nodes_, indexById_};
    std::vector<NodePtr> old = std::exchange(nodes_, std::move(nodes));
    QHash<QString, int> oldIndex = std::exchange(indexById_, std::move(index));
    // A whole new list: each set is read again at its next ask.
    nodeSets_.clear();
    journal([this, old = std::move(old), oldIndex = std::move(oldIndex)] {
        nodes_ = old;
        indexById_ = oldIndex;
        nodeSets_.clear();
    });
}

NodePtr MutableDocument::nodeAtTransactionStart(const QString& id) const {
    if (!inTransaction_) return nodeById(id);
    // Asked first, because a node changed before the snapshot stands in it already changed: after
    // replacing a with another node of the same id and then swapping the list, only originals_
    // still has the first a.
    if (const auto it = originals_.constFind(id); it != originals_.constEnd()) return *it;
    if (snapshot_) {
        const auto at = snapshot_->indexById.constFind(id);
        return at == snapshot_->indexById.constEnd() ? nullptr : snapshot_->nodes[std::size_t(*at)];
    }
    // Neither recorded nor swapped out, so the current node is the one from the start.
    return nodeById(id);
}

void MutableDocument::onTransactionStart() {
    inTransaction_ = true;
    undo_.clear();
    originals_.clear();
    snapshot_.reset();
}

void MutableDocument::rollBackTransaction() {
    // Undo steps must not journal themselves.
    inTransaction_ = false;
    auto steps = std::move(undo_);
    // Strictly last to first, as each step expects the list exactly as its change left it.
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) (*it)();
    undo_.clear();
    originals_.clear();
    snapshot_.reset();
}

void MutableDocument::onTransactionEnd(const EditEvents& events) {
    // Closed before the listeners run, so nodeAtTransactionStart gives them the current node. A
    // transaction without document changes, such as one that only moves the selection, notifies
    // nobody here.
    inTransaction_ = false;
    undo_.clear();
    originals_.clear();
    snapshot_.reset();
    const auto changes = documentChangesOf(events);
    if (!changes.empty()) notifyListeners(changes);
}

}  // namespace kit::editor
