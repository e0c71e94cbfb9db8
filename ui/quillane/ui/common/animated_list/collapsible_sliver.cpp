#include "ui/quillane/ui/common/animated_list/collapsible_sliver.h"

#include "kit/widgets/frame_scheduler.h"
#include "kit/widgets/transform_effect.h"
#include "kit/widgets/window_context.h"

#include <QVariant>

#include <vector>

namespace quillane {

CollapsibleSliver::CollapsibleSliver(kit::sliver::SliverScrollView& view, kit::sliver::WidgetSliverList::Builder builder, int count,
                                     bool collapsed, kit::Curve curve, std::function<void()> settled)
    : view_(&view), settled_(std::move(settled)), collapsed_(collapsed) {
    std::weak_ptr<bool> alive = alive_;
    model_ = std::make_unique<CollapsibleSectionModel>(collapsed, std::move(curve), [this, alive] {
        if (alive.expired()) return;
        if (!ticking_) frame();
    });
    auto fold = view.addCollapsibleList(std::move(builder), count, [this, alive] {
        if (alive.expired()) return kit::sliver::SliverCollapsibleTransition::Animation{};
        return model_->animation();
    });
    list_ = &fold.list;
    transition_ = &fold.transition;
}

CollapsibleSliver::~CollapsibleSliver() { *alive_ = false; }

void CollapsibleSliver::setCollapsed(bool collapsed) {
    collapsed_ = collapsed;
    model_->setCollapsed(collapsed);
}

// One frame of a run: the segment laid out again at the run's value, the rows dressed for it;
// frames are asked only while it runs, and once more when it has come to rest.
void CollapsibleSliver::frame() {
    if (!view_) return;
    transition_->markNeedsLayout();
    view_->layoutNow();
    dress();
    ticking_ = running();
    if (!ticking_) {
        if (settled_) settled_();
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    kit::WindowContext::of(view_).scheduler().addFrameCallback([this, alive](std::int64_t) {
        if (!alive.expired()) frame();
    });
}

void CollapsibleSliver::dress() {
    static const char* const kHeldPolicy = "collapsibleHeldFocusPolicy";
    const bool still = !running();
    const double opacity = model_->opacity();
    // The built rows only (kept-alive ones too): a long list has few.
    std::vector<QWidget*> rows;
    for (const auto& child : list_->render().children()) rows.push_back(static_cast<QWidget*>(child.handle));
    for (const auto& [index, child] : list_->render().keptAlive()) rows.push_back(static_cast<QWidget*>(child.handle));
    for (QWidget* row : rows) {
        if (!row) continue;
        kit::setFadeOpacity(row, still ? 1.0 : opacity);
        // While it runs, nothing in it takes the keyboard; at rest each row has its own policy.
        const QVariant held = row->property(kHeldPolicy);
        if (still) {
            if (held.isValid()) {
                row->setFocusPolicy(static_cast<Qt::FocusPolicy>(held.toInt()));
                row->setProperty(kHeldPolicy, QVariant());
            }
            continue;
        }
        if (!held.isValid()) row->setProperty(kHeldPolicy, static_cast<int>(row->focusPolicy()));
        row->setFocusPolicy(Qt::NoFocus);
        if (row->hasFocus()) row->clearFocus();
    }
}

}  // namespace quillane
