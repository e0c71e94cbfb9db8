#pragma once

// A layout of a document's lines one below the other, each of the same height, for tests of
// what is placed beside the lines.

#include "kit/editor/input/document_layout.h"
#include "kit/editor/model/document.h"

namespace quillane::testing {

struct FixedLineLayout final : kit::editor::DocumentLayout {
    const kit::editor::Document& doc;
    qreal top = 0;
    qreal lineHeight = 20;
    FixedLineLayout(const kit::editor::Document& d, qreal top = 0, qreal lineHeight = 20) : doc(d), top(top), lineHeight(lineHeight) {}
    const kit::editor::Document& document() const override { return doc; }
    const kit::editor::DocumentComponent* componentByNodeId(const QString&) const override { return nullptr; }
    std::optional<QRectF> componentRect(const QString& nodeId) const override {
        const int index = doc.indexOfNode(nodeId);
        if (index < 0) return std::nullopt;
        return QRectF(0, top + index * lineHeight, 600, lineHeight);
    }
    QString nodeIdAtY(qreal) const override { return {}; }
};

}  // namespace quillane::testing
