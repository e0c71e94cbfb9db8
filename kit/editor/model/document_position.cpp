/*
 * Turns positions, selections and ranges into short printed forms, each built from the one below
 * it: a node position, then the node id with it, then a pair of those. It also answers the variant
 * questions, whether a node selection is collapsed and which text offset a position has.
 */
#include "kit/editor/model/document_position.h"

namespace kit::editor {

QString describeNodePosition(const NodePosition& position) {
    // Only the upstream affinity is marked: offset 3 prints as "3^" upstream and "3" downstream.
    if (const auto* t = std::get_if<TextNodePosition>(&position))
        return QStringLiteral("%1%2").arg(t->offset).arg(t->affinity == TextAffinity::upstream ? QStringLiteral("^") : QString());
    return std::get<UpstreamDownstreamNodePosition>(position).isUpstream() ? QStringLiteral("upstream")
                                                                            : QStringLiteral("downstream");
}

bool isCollapsed(const NodeSelection& selection) {
    // Each alternative of NodeSelection must offer isCollapsed() for this to compile.
    return std::visit([](const auto& s) { return s.isCollapsed(); }, selection);
}

std::optional<int> DocumentPosition::textOffset() const {
    if (const auto* t = std::get_if<TextNodePosition>(&nodePosition)) return t->offset;
    return std::nullopt;
}

QString DocumentPosition::describe() const { return nodeId + QLatin1Char(':') + describeNodePosition(nodePosition); }

QString DocumentSelection::describe() const {
    // Equality includes affinity, so offset 3 downstream to 3 upstream prints as a selection, not
    // a caret.
    if (isCollapsed()) return QStringLiteral("caret(%1)").arg(base.describe());
    return QStringLiteral("selection(%1 -> %2)").arg(base.describe(), extent.describe());
}

QString describeSelection(const std::optional<DocumentSelection>& selection) {
    return selection ? selection->describe() : QStringLiteral("none");
}

QString DocumentRange::describe() const { return QStringLiteral("range(%1 - %2)").arg(start.describe(), end.describe()); }

}  // namespace kit::editor
