/*
 * Each update scans the spans of the built nodes, takes the first one that the predicate accepts
 * and the layout can measure, and keeps a single widget on it. The widget is built on the first
 * match, reused while some span matches, and deleted when a scan finds none.
 */
#include "kit/editor/view/attribution_bounds_layer.h"

#include "kit/editor/model/document.h"
#include "kit/editor/model/text_node.h"
#include "kit/editor/view/document_editor_view.h"

#include <QWidget>

namespace kit::editor {

AttributionBoundsLayer::AttributionBoundsLayer(Predicate predicate, Builder builder)
    : predicate_(std::move(predicate)), builder_(std::move(builder)) {}

AttributionBoundsLayer::~AttributionBoundsLayer() { delete widget_.data(); }

void AttributionBoundsLayer::update(const DocumentEditorView& view, QWidget& host) {
    const DocumentLayout& layout = view.documentLayout();
    for (const QString& id : view.builtNodeIds()) {
        const auto node = std::dynamic_pointer_cast<const TextNode>(layout.document().nodeById(id));
        if (!node) continue;
        for (const auto& span : node->text().spans()) {
            if (!predicate_(*span.attribution)) continue;
            // Span ends are inclusive and selection ends exclusive, hence the + 1: a span 2..4 is
            // measured from 2 to 5.
            const auto bounds = layout.rectForSelection(textPosition(id, span.start), textPosition(id, span.end + 1));
            if (!bounds) continue;
            if (!widget_) {
                widget_ = builder_(&host, *span.attribution);
                if (!widget_) return;
            }
            widget_->setGeometry(view.documentToViewport(*bounds).toAlignedRect());
            widget_->show();
            widget_->raise();
            return;
        }
    }
    // The QPointer turns null with the deletion, so the next match calls the builder again;
    // deleting null does nothing.
    delete widget_.data();
}

}  // namespace kit::editor
