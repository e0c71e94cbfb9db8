#pragma once

#include "kit/editor/model/attribution.h"
#include "kit/editor/view/editor_plugin.h"

#include <QPointer>

#include <functional>

namespace kit::editor {

// A widget placed on the bounds of the text that carries a matching attribution (a popover's
// anchor over a tag being typed): made by `builder` when such text shows, moved with it after
// each layout pass, removed when it is gone. The first matching span of the laid-out nodes
// counts.
class AttributionBoundsLayer final : public EditorLayer {
public:
    using Predicate = std::function<bool(const Attribution&)>;
    using Builder = std::function<QWidget*(QWidget* parent, const Attribution& attribution)>;

    AttributionBoundsLayer(Predicate predicate, Builder builder);
    ~AttributionBoundsLayer() override;
    void update(const DocumentEditorView& view, QWidget& host) override;
    QWidget* widget() const { return widget_; }

private:
    Predicate predicate_;
    Builder builder_;
    QPointer<QWidget> widget_;
};

}  // namespace kit::editor
