/*
 * Derives neighbour lookups, ordering and comparison from the virtual nodeCount, nodeAt and
 * indexOfNode, so they work over any storage. Positions are ordered by node index first and inside
 * the node only when both share it.
 */
#include "kit/editor/model/document.h"

namespace kit::editor {

NodePtr Document::nodeBefore(const QString& id) const {
    const int index = indexOfNode(id);
    // Covers the first node (0) and an absent id (-1) alike.
    return index > 0 ? nodeAt(index - 1) : nullptr;
}

NodePtr Document::nodeAfter(const QString& id) const {
    const int index = indexOfNode(id);
    // The test for a negative index matters: an absent id gives -1, and -1 + 1 would return the
    // first node.
    return index >= 0 && index + 1 < nodeCount() ? nodeAt(index + 1) : nullptr;
}

std::vector<NodePtr> Document::nodes() const {
    std::vector<NodePtr> out;
    out.reserve(std::size_t(nodeCount()));
    for (int i = 0; i < nodeCount(); ++i) out.push_back(nodeAt(i));
    return out;
}

std::vector<NodePtr> Document::nodesInside(const DocumentPosition& a, const DocumentPosition& b) const {
    int from = indexOfNode(a.nodeId);
    int to = indexOfNode(b.nodeId);
    std::vector<NodePtr> out;
    if (from < 0 || to < 0) return out;
    // Both end nodes are included, so two positions in one node give that node once.
    if (from > to) std::swap(from, to);
    for (int i = from; i <= to; ++i) out.push_back(nodeAt(i));
    return out;
}

namespace {

// Orders two positions of one node: text by offset, an upstream edge before a downstream one.
int compareInNode(const NodePosition& a, const NodePosition& b) {
    const auto* ta = std::get_if<TextNodePosition>(&a);
    const auto* tb = std::get_if<TextNodePosition>(&b);
    if (ta && tb) return ta->offset < tb->offset ? -1 : (ta->offset > tb->offset ? 1 : 0);
    const auto* ua = std::get_if<UpstreamDownstreamNodePosition>(&a);
    const auto* ub = std::get_if<UpstreamDownstreamNodePosition>(&b);
    if (ua && ub) return ua->affinity == ub->affinity ? 0 : (ua->isUpstream() ? -1 : 1);
    // Positions of different kinds have no order and count as equal, so isBefore is false both
    // ways.
    return 0;
}

}  // namespace

bool Document::isBefore(const DocumentPosition& a, const DocumentPosition& b) const {
    const int ia = indexOfNode(a.nodeId);
    const int ib = indexOfNode(b.nodeId);
    if (ia < 0 || ib < 0) return false;
    if (ia != ib) return ia < ib;
    return compareInNode(a.nodePosition, b.nodePosition) < 0;
}

std::optional<DocumentRange> Document::normalizedRange(const DocumentPosition& a, const DocumentPosition& b) const {
    // Checked here because isBefore also answers false for a missing node, which would pass for a
    // range already in order.
    if (indexOfNode(a.nodeId) < 0 || indexOfNode(b.nodeId) < 0) return std::nullopt;
    // Swaps only when b is strictly earlier; equal positions keep the order given.
    if (isBefore(b, a)) return DocumentRange{b, a};
    return DocumentRange{a, b};
}

bool Document::hasEquivalentContent(const Document& other) const {
    if (nodeCount() != other.nodeCount()) return false;
    for (int i = 0; i < nodeCount(); ++i) {
        const auto a = nodeAt(i);
        const auto b = other.nodeAt(i);
        if (a->id() != b->id() || !a->hasEquivalentContent(*b)) return false;
    }
    return true;
}

}  // namespace kit::editor
