#pragma once

#include "kit/editor/model/text_range.h"

#include <QString>

#include <optional>
#include <variant>

namespace kit::editor {

// A caret position inside a text node.
struct TextNodePosition {
    int offset = 0;
    TextAffinity affinity = TextAffinity::downstream;

    bool operator==(const TextNodePosition&) const = default;
};

// A caret position on one edge of a node without text (an image, a divider).
struct UpstreamDownstreamNodePosition {
    TextAffinity affinity = TextAffinity::upstream;

    static UpstreamDownstreamNodePosition upstream() { return {TextAffinity::upstream}; }
    static UpstreamDownstreamNodePosition downstream() { return {TextAffinity::downstream}; }
    bool isUpstream() const { return affinity == TextAffinity::upstream; }
    bool operator==(const UpstreamDownstreamNodePosition&) const = default;
};

using NodePosition = std::variant<TextNodePosition, UpstreamDownstreamNodePosition>;

QString describeNodePosition(const NodePosition& position);

// A selection within one text node; start() and end() are ordered also when it runs backwards.
struct TextNodeSelection : TextSelection {
    TextNodeSelection() = default;
    TextNodeSelection(int base, int extent, TextAffinity a = TextAffinity::downstream) : TextSelection{base, extent, a} {}
};

struct UpstreamDownstreamNodeSelection {
    UpstreamDownstreamNodePosition base;
    UpstreamDownstreamNodePosition extent;

    bool isCollapsed() const { return base == extent; }
    bool operator==(const UpstreamDownstreamNodeSelection&) const = default;
};

using NodeSelection = std::variant<TextNodeSelection, UpstreamDownstreamNodeSelection>;

bool isCollapsed(const NodeSelection& selection);

// A position in a document: a node and a position inside it.
struct DocumentPosition {
    QString nodeId;
    NodePosition nodePosition;

    // The text offset of a text position, else none.
    std::optional<int> textOffset() const;
    QString describe() const;
    bool operator==(const DocumentPosition&) const = default;
};

inline DocumentPosition textPosition(const QString& nodeId, int offset, TextAffinity affinity = TextAffinity::downstream) {
    return {nodeId, TextNodePosition{offset, affinity}};
}
inline DocumentPosition upstreamPosition(const QString& nodeId) { return {nodeId, UpstreamDownstreamNodePosition::upstream()}; }
inline DocumentPosition downstreamPosition(const QString& nodeId) {
    return {nodeId, UpstreamDownstreamNodePosition::downstream()};
}

// A selection over a document: base where it started, extent where it ends (maybe before base).
struct DocumentSelection {
    DocumentPosition base;
    DocumentPosition extent;

    static DocumentSelection collapsed(DocumentPosition position) { return {position, position}; }
    bool isCollapsed() const { return base == extent; }
    QString describe() const;
    bool operator==(const DocumentSelection&) const = default;
};

QString describeSelection(const std::optional<DocumentSelection>& selection);

// A range between two positions (start may come after end until a document orders them).
struct DocumentRange {
    DocumentPosition start;
    DocumentPosition end;

    bool isCollapsed() const { return start == end; }
    QString describe() const;
    bool operator==(const DocumentRange&) const = default;
};

}  // namespace kit::editor
