#pragma once

#include "kit/editor/model/document.h"
#include "kit/editor/model/editable.h"
#include "kit/editor/model/listener_list.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace kit::editor {

// The toolkit's document: lookups by id and index in constant time. Every change inside an
// editor transaction is journalled so that a failed transaction restores the nodes exactly.
// Inserting a node whose id is already present throws StateError.
class MutableDocument : public Document, public Editable {
public:
    explicit MutableDocument(std::vector<NodePtr> nodes = {});

    int nodeCount() const override { return int(nodes_.size()); }
    NodePtr nodeAt(int index) const override;
    NodePtr nodeById(const QString& id) const override;
    int indexOfNode(const QString& id) const override;
    kit::Subscription addListener(DocumentListener listener) override;
    const std::vector<NodePtr>* nodesInOrder() const override { return &nodes_; }

    void add(NodePtr node) { insertNodeAt(nodeCount(), std::move(node)); }
    void insertNodeAt(int index, NodePtr node);
    void insertNodeBefore(const QString& existingId, NodePtr node);
    void insertNodeAfter(const QString& existingId, NodePtr node);
    // Returns the removed node, or null when absent.
    NodePtr deleteNode(const QString& id);
    void deleteNodeAt(int index);
    void moveNode(const QString& id, int targetIndex);
    // Puts `newNode` where `oldId` stands (the new node may carry another id, not one present
    // elsewhere).
    void replaceNode(const QString& oldId, NodePtr newNode);
    void replaceAll(std::vector<NodePtr> nodes);

    // The node as it stood when the current transaction started (null when it was not there);
    // outside a transaction, the node itself.
    NodePtr nodeAtTransactionStart(const QString& id) const;

    void notifyListeners(const DocumentChangeLog& changes) const { listeners_.notify(changes); }

    // The ids of the nodes that pass `test`, one set per `owner`: read whole at the first ask,
    // then kept as nodes come, go and are replaced (inside a transaction or not, and as a
    // rolled-back one is undone), so that a reader asking after every key need not read every
    // node. `test` must answer from the node alone; a new test needs `forgetNodesWhere` first.
    using NodeTest = std::function<bool(const DocumentNode&)>;
    const QSet<QString>& idsOfNodesWhere(const void* owner, const NodeTest& test) const;
    void forgetNodesWhere(const void* owner) const { nodeSets_.erase(owner); }

    void onTransactionStart() override;
    void rollBackTransaction() override;
    void onTransactionEnd(const EditEvents& events) override;

private:
    void checkAbsent(const QString& id) const;
    void reindexFrom(int index);
    void rememberOriginal(const QString& id);
    void journal(std::function<void()> undo);
    void nodeLeft(const QString& id);
    void nodeCame(const NodePtr& node);

    std::vector<NodePtr> nodes_;
    QHash<QString, int> indexById_;
    ListenerList<DocumentChangeLog> listeners_;
    bool inTransaction_ = false;
    std::vector<std::function<void()>> undo_;
    QHash<QString, NodePtr> originals_;
    // The whole list as the transaction's first replaceAll found it: from then on a node's start
    // is the one remembered before that, else the one in it (none: it was not there), so a
    // swap of the whole list need not remember node by node.
    struct Snapshot {
        std::vector<NodePtr> nodes;
        QHash<QString, int> indexById;
    };
    std::optional<Snapshot> snapshot_;
    struct NodeSet {
        NodeTest test;
        QSet<QString> ids;
    };
    mutable std::unordered_map<const void*, NodeSet> nodeSets_;
};

}  // namespace kit::editor
